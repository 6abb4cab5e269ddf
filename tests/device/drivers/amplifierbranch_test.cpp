// The DS2431 read and write through an amplifier's 1-Wire master: the simulated
// amplifier on an in-memory serial line, on virtual time.
#include "amplifierchannel.h"

#include "device/drivers/memorynode.h"
#include "sim/onewire/simscratcheeprom.h"

using namespace drivertest;
using platform::sim::SimDs2431;

namespace {

// Connects the serial port straight to the simulated amplifier chain, with no line between them,
// and opens it; each test then starts with a reachable node on amplifier 1, channel 2.
class ThroughAmplifier : public AmplifierChannel {
protected:
    ThroughAmplifier()
    {
        port.attach(&chain);
        EXPECT_TRUE(port.setPortOpen(true));
    }
};

// Runs once with each layout, using a different byte pattern for each, so the second write really
// changes the node's contents.
TEST_P(ThroughAmplifier, DS2431WriteThenReadGivesTheSameBytes)
{
    for (bool draft : {false, true}) {
        core::TedsBuf tb = image(*node, draft, draft ? 11 : 5);
        bool confirmed = false;
        ASSERT_TRUE(device::Write_Node(tb, confirmed)) << draft;
        // RawImage counts from 1, so its entries 1 to 128 must match node memory bytes 0 to 127.
        for (int i = 1; i <= 128; ++i)
            ASSERT_EQ(node->memory()[static_cast<std::size_t>(i - 1)], tb.RawImage[static_cast<std::size_t>(i)]) << i;

        core::TedsBuf back = blank(*node);
        device::Read_Node(back, false);
        EXPECT_TRUE(back.ReadOK);
        EXPECT_EQ(back.Status, core::TedsStatusReadOk);
        EXPECT_EQ(back.DraftLayout, draft);
        EXPECT_EQ(tedsBytes(back), tedsBytes(tb));
    }
    // A good write and read put up no message box, and the last thing the chain received was "MLAN
    // OFF".
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(chain.lines().back(), "MLAN OFF");
}

TEST_P(ThroughAmplifier, ProtectedPageFailsAndErasedNodeReadsVirgin)
{
    // The node has not been written yet, so its first read is expected to report a virgin node.
    core::TedsBuf tb = blank(*node);
    device::Read_Node(tb, false);
    EXPECT_EQ(tb.Status, core::TedsStatusVirgin);

    node->setProtection(2, SimDs2431::Protection::WriteProtected);
    tb = image(*node, false);
    bool confirmed = false;
    EXPECT_FALSE(device::Write_Node(tb, confirmed));
    const std::string text = "Data memory in page 2 of DS2431, is write protected !";
    // The protected-page prompt is expected to appear exactly twice during a single failed write.
    EXPECT_EQ(box.prompts(), (std::vector<std::string>{text, text}));

    node->setProtection(2, SimDs2431::Protection::Open);
    box.clear();
    EXPECT_TRUE(device::Write_Node(tb, confirmed));
    EXPECT_TRUE(device::Erase_Node(tb));
    // After the erase, every one of the 128 data bytes must read as 0xFF.
    EXPECT_TRUE(std::all_of(node->memory().begin(), node->memory().begin() + 128, [](auto v) { return v == 0xFF; }));
}

TEST_P(ThroughAmplifier, CopyThatNeverCompletesIsNoSuccess)
{
    node->faults().copyNeverCompletes = true;
    core::TedsBuf tb = image(*node, false);
    bool confirmed = false;
    EXPECT_FALSE(device::Write_Node(tb, confirmed));
    // A copy that never finishes must fail the write and also leave the buffer marked as not read.
    EXPECT_FALSE(tb.ReadOK);
}

TEST_P(ThroughAmplifier, ScratchpadThatReadsBackDifferentOrARefusedCopyIsNoSuccess)
{
    // The first pass makes the scratchpad read back wrong; the second reads back correctly but
    // refuses the copy. In both, no copy may land and memory byte 0 keeps its erased 0xFF.
    for (bool differs : {true, false}) {
        node->faults().scratchpadDiffers = differs;
        node->faults().refuseCopy = !differs;
        core::TedsBuf tb = image(*node, false);
        bool confirmed = false;
        EXPECT_FALSE(device::Write_Node(tb, confirmed)) << differs;
        EXPECT_EQ(node->copies(), 0) << differs;
        EXPECT_EQ(node->memory()[0], 0xFF) << differs;
    }
}

TEST_P(ThroughAmplifier, AnEmptyChannelIsNeitherAVirginNodeNorAnErasedOne)
{
    // With the node gone the channel is empty. Status is preset to ReadOk, so the read is shown to
    // reset it to NotRead rather than leave the stale value.
    channelNet().removeNode(node->rom());
    core::TedsBuf tb = blank(*node);
    tb.Status = core::TedsStatusReadOk;
    device::Read_Node(tb, false);
    EXPECT_FALSE(tb.ReadOK);
    EXPECT_EQ(tb.Status, core::TedsStatusNotRead);

    EXPECT_FALSE(device::Erase_Node(tb));
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Write not succeded"});
}

TEST_P(ThroughAmplifier, NodeUnpluggedHalfwayFailsWriteAndErase)
{
    core::TedsBuf tb = image(*node, false);
    node->faults().vanishAfterSlots = 2500;  // within page 2
    bool confirmed = false;
    EXPECT_FALSE(device::Write_Node(tb, confirmed));
    EXPECT_FALSE(tb.ReadOK);

    // A fresh node with the same id, written in full, then leaving during the erase.
    auto fresh = std::make_shared<SimDs2431>(node->rom());
    // The new node has the same ROM as the removed one, so the same buffer can be written to it.
    channelNet().addNode(fresh);
    ASSERT_TRUE(device::Write_Node(tb, confirmed));
    fresh->faults().vanishAfterSlots = 2500;
    box.clear();
    EXPECT_FALSE(device::Erase_Node(tb));
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Write not succeded"});
}

TEST_P(ThroughAmplifier, BitErrorsInAMemoryReadAreReadAgain)
{
    const core::TedsBuf written = image(*node, false);
    core::TedsBuf tb = written;
    bool confirmed = false;
    ASSERT_TRUE(device::Write_Node(tb, confirmed));

    // A clean read: its time slots; the memory's 128 bytes are its last ones.
    core::TedsBuf clean = blank(*node);
    const std::uint64_t perRead = slotsOfRead(clean);
    ASSERT_EQ(clean.Status, core::TedsStatusReadOk);
    // A slot of memory byte 10, bit 3.
    const std::uint64_t flip = perRead - 128 * 8 + 9 * 8 + 4;

    struct Case {
        int failingReads;
        int reads;
        int status;
    };
    for (const Case c : {Case{1, 2, core::TedsStatusReadOk}, Case{2, 3, core::TedsStatusReadOk},
                         Case{3, 3, core::TedsStatusCrcError}}) {
        for (int k = 0; k < c.failingReads; ++k)
            channelNet().flipBitAfter(flip + static_cast<std::uint64_t>(k) * perRead);
        core::TedsBuf back = blank(*node);
        EXPECT_EQ(slotsOfRead(back), static_cast<std::uint64_t>(c.reads) * perRead) << c.failingReads;
        EXPECT_EQ(back.Status, c.status) << c.failingReads;
        if (c.status == core::TedsStatusReadOk) {
            EXPECT_EQ(tedsBytes(back), tedsBytes(written));
            EXPECT_EQ(back.ReadNote, "");
        } else {
            EXPECT_EQ(back.ReadNote, "Checksum failed in each of 3 reads through the amplifier: the values may be wrong");
        }
    }
    EXPECT_TRUE(box.shown.empty());
}

// Each test runs twice: MultiDrop with addressing on, and SingleNode with addressing off.
INSTANTIATE_TEST_SUITE_P(Masters, ThroughAmplifier, masterModes(), modeRowName);

} // namespace
