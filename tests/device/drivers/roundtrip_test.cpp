// Every memory family in both layouts: what is written reads back the same, through
// the TMEX layer on the simulated network.
#include "driverfixture.h"

#include "device/drivers/memorynode.h"
#include "tests/support/testsupport.h"
#include "sim/onewire/simds2430.h"
#include "sim/onewire/simdualswitch.h"
#include "sim/onewire/simscratcheeprom.h"

using namespace drivertest;
using platform::sim::SimDs2430;
using platform::sim::SimDs2431;
using platform::sim::SimDs2433;
using platform::sim::SimDualSwitch;

namespace {

// One row per family and layout: draft selects the draft layout, and size is the TEDS byte count
// that image() must produce and that the read must report back. Each draft row expects 8 bytes
// fewer than the same family's other row.
struct LayoutRow {
    const char* name;
    int family;
    bool draft;
    int size;
};

// Lets gtest print a row as its name in failure output instead of its raw bytes.
void PrintTo(const LayoutRow& r, std::ostream* os) { *os << r.name; }

class RoundTrip : public DriverFixture, public ::testing::WithParamInterface<LayoutRow> {};

// The image is written, then read into a fresh blank buffer. The round trip must keep the layout
// flag, the size, the TEDS bytes and the raw image.
TEST_P(RoundTrip, WriteThenReadGivesTheSameBytesAndReadOk)
{
    const LayoutRow& row = GetParam();
    platform::sim::SimNode& node = addFamily(row.family);
    core::TedsBuf tb = image(node, row.draft);
    ASSERT_EQ(tb.Size, row.size);

    bool confirmed = true;
    ASSERT_TRUE(device::Write_Node(tb, confirmed));
    // The streamed prompt is only evaluated when the expectation fails, so front() is read only
    // when shown is not empty.
    EXPECT_TRUE(box.shown.empty()) << box.shown.front().prompt;
    EXPECT_TRUE(tb.ReadOK);

    core::TedsBuf back = blank(node);
    device::Read_Node(back, false);
    EXPECT_EQ(back.Status, core::TedsStatusReadOk);
    EXPECT_TRUE(back.ReadOK);
    EXPECT_EQ(back.DraftLayout, row.draft);
    EXPECT_EQ(back.Size, row.size);
    EXPECT_EQ(tedsBytes(back), tedsBytes(tb));
    // The raw image kept after the write is what the node now holds.
    EXPECT_EQ(back.RawImage, tb.RawImage);
    EXPECT_TRUE(box.shown.empty());
}

// The name lambda turns each row's name into the test name, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Families, RoundTrip,
                         ::testing::Values(LayoutRow{"DS2406", 0x12, false, 124}, LayoutRow{"DS2406_P1451", 0x12, true, 116},
                                           LayoutRow{"DS2430A", 0x14, false, 39},
                                           LayoutRow{"DS2430A_P1451", 0x14, true, 31},
                                           LayoutRow{"DS2433", 0x23, false, 496},
                                           LayoutRow{"DS2433_P1451", 0x23, true, 488},
                                           LayoutRow{"DS2431", 0x2D, false, 124},
                                           LayoutRow{"DS2431_P1451", 0x2D, true, 116}),
                         [](const auto& info) { return std::string(info.param.name); });

class Reads : public DriverFixture {};

// Each family starts erased. The read must succeed (ReadOK) yet report Virgin, which is distinct
// from NotRead.
TEST_F(Reads, ErasedNodesReadAsVirgin)
{
    for (platform::sim::SimNode* node : std::initializer_list<platform::sim::SimNode*>{
             &add<SimDs2431>(0x2D, 1), &add<SimDs2433>(0x23, 2), &add<SimDs2430>(0x14, 3), &add<SimDualSwitch>(0x12, 4)}) {
        core::TedsBuf tb = blank(*node);
        device::Read_Node(tb, false);
        EXPECT_TRUE(tb.ReadOK) << node->typeName();
        EXPECT_EQ(tb.Status, core::TedsStatusVirgin) << node->typeName();
    }
}

// The page checksum is written correctly and then broken in the simulated memory. The read itself
// still succeeds, so ReadOK stays true while the status is CrcError.
TEST_F(Reads, ABrokenPageChecksumIsACrcError)
{
    SimDs2431& node = add<SimDs2431>(0x2D);
    core::TedsBuf tb = image(node, false);
    bool confirmed = false;
    ASSERT_TRUE(device::Write_Node(tb, confirmed));
    node.memory()[40] ^= 0x10;  // page 2

    core::TedsBuf back = blank(node);
    device::Read_Node(back, false);
    EXPECT_TRUE(back.ReadOK);
    EXPECT_EQ(back.Status, core::TedsStatusCrcError);
}

// The transcript is cleared before the first read so that slotAfter finds that read's command. The
// second read is assumed to send the same slot sequence, so slot + 5 falls inside the same data
// byte.
TEST_F(Reads, AFlippedBitOnTheBusIsACrcErrorNeverReadOk)
{
    SimDs2433& node = add<SimDs2433>(0x23);
    core::TedsBuf tb = image(node, false);
    bool confirmed = false;
    ASSERT_TRUE(device::Write_Node(tb, confirmed));

    core::TedsBuf back = blank(node);
    net->clearTranscript();
    device::Read_Node(back, false);
    ASSERT_EQ(back.Status, core::TedsStatusReadOk);
    // A bit of data byte 70 (page 3), past the read command and its address.
    const long long slot = slotAfter({0xF0, 0x00, 0x00}, 0, 3 + 69);
    ASSERT_GT(slot, 0);

    net->flipBitAfter(slot + 5);
    device::Read_Node(back, false);
    EXPECT_TRUE(back.ReadOK);
    EXPECT_EQ(back.Status, core::TedsStatusCrcError);
}

// Status is preset to ReadOk to prove the read overwrites it. An absent node fails silently. An
// unknown family fails with one message.
TEST_F(Reads, AbsentNodeAndUnknownFamilyAreNotRead)
{
    SimDs2431& node = add<SimDs2431>(0x2D);
    core::TedsBuf gone = blank(node);
    gone.Status = core::TedsStatusReadOk;
    net->removeNode(node.rom());
    device::Read_Node(gone, false);
    EXPECT_FALSE(gone.ReadOK);
    EXPECT_EQ(gone.Status, core::TedsStatusNotRead);
    EXPECT_TRUE(box.shown.empty());

    core::TedsBuf other;
    other.id = "5E0000000000AB10";
    other.Family = 0x10;
    device::Read_Node(other, false);
    EXPECT_EQ(other.Status, core::TedsStatusNotRead);
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Device family not known"});
}

// At 8 slots per byte, 12 bytes is 96 slots; 16 more lets two data bytes through before the node
// drops out. The rest reads as 1s, like an erased node, yet it must be reported NotRead, not
// Virgin.
TEST_F(Reads, ANodeThatLeavesRightAfterSelectionIsNotAVirgin)
{
    SimDs2431& node = add<SimDs2431>(0x2D);
    // Selection and the read command pass; then the node is gone.
    node.faults().vanishAfterSlots = 8 * (1 + 8 + 3) + 16;
    core::TedsBuf tb = blank(node);
    device::Read_Node(tb, false);
    EXPECT_FALSE(tb.ReadOK);
    EXPECT_EQ(tb.Status, core::TedsStatusNotRead);
}

class Writes : public DriverFixture {};

// The second write gets the buffer just read from the node. The node's copy count must not change.
TEST_F(Writes, AnImageEqualToTheNodeCopiesNothing)
{
    SimDs2431& node = add<SimDs2431>(0x2D);
    core::TedsBuf tb = image(node, false);
    bool confirmed = false;
    ASSERT_TRUE(device::Write_Node(tb, confirmed));
    core::TedsBuf again = blank(node);
    device::Read_Node(again, false);

    const int copies = node.copies();
    net->clearTranscript();
    EXPECT_TRUE(device::Write_Node(again, confirmed));
    // What the node holds is read again, nothing is written.
    EXPECT_EQ(node.copies(), copies);
}

// One changed byte costs exactly one more copy (17 becomes 18). The read back confirms that the
// other pages kept their bytes.
TEST_F(Writes, OnlyTheChangedPageIsCopied)
{
    SimDs2433& node = add<SimDs2433>(0x23);
    core::TedsBuf tb = image(node, false);
    bool confirmed = false;
    ASSERT_TRUE(device::Write_Node(tb, confirmed));
    // Every page, and page 1 twice: first with a checksum that fails, last with its own.
    ASSERT_EQ(node.copies(), 17);

    core::TedsBuf edit = blank(node);
    device::Read_Node(edit, false);
    edit.Bytes[200] ^= 0x5A;  // page 7
    ASSERT_TRUE(device::Write_Node(edit, confirmed));
    EXPECT_EQ(node.copies(), 18);

    core::TedsBuf back = blank(node);
    device::Read_Node(back, false);
    EXPECT_EQ(back.Status, core::TedsStatusReadOk);
    EXPECT_EQ(tedsBytes(back), tedsBytes(edit));
}

// The first write must not call the file check at all. Once AllFilesValid is cleared, the next
// write calls it exactly once.
TEST_F(Writes, FilesAreCheckedOnlyWhenNotKnownValid)
{
    SimDs2431& node = add<SimDs2431>(0x2D);
    core::TedsBuf tb = image(node, false);
    bool confirmed = false;
    ASSERT_TRUE(device::Write_Node(tb, confirmed));
    EXPECT_EQ(files.calls, 0);

    core::coreState().AllFilesValid = false;
    tb = image(node, false, 9);
    ASSERT_TRUE(device::Write_Node(tb, confirmed));
    EXPECT_EQ(files.calls, 1);
    EXPECT_FALSE(files.lastAsk);
    EXPECT_TRUE(device::driverState().ValidationResult);
}

// When the file check fails, the write stops before any bus traffic: nothing is sent, the node
// keeps FFh, and one prompt is shown.
TEST_F(Writes, FailedFileCheckWritesNothing)
{
    SimDs2431& node = add<SimDs2431>(0x2D);
    core::TedsBuf tb = image(node, false);
    tb.TemplateIndex = 5;  // no such template: not validated
    files.result = false;
    net->clearTranscript();
    bool confirmed = false;
    EXPECT_FALSE(device::Write_Node(tb, confirmed));
    EXPECT_EQ(files.calls, 1);
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Validation of files failed, please validate, and try again"});
    EXPECT_TRUE(sentBytes().empty());
    EXPECT_EQ(node.memory()[1], 0xFF);
}

// With the file gate removed, the template library checks the program folder directly. A file
// without a validation line blocks the write. Once that file is deleted, the same buffer writes
// successfully.
TEST_F(Writes, WithoutAGateTheTemplateLibraryChecksTheProgramFolder)
{
    platform::ScopedHook<device::FileValidation*> noGate{&device::setFileValidation, nullptr, &files};
    testing_support::TempDir folder;
    core::coreState().ProgramFolder = folder.path();
    folder.write("Broken.xdl", "no validation line\r\n");
    SimDs2431& node = add<SimDs2431>(0x2D);
    core::TedsBuf tb = image(node, false);
    tb.TemplateIndex = -1;
    bool confirmed = false;
    EXPECT_FALSE(device::Write_Node(tb, confirmed));
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Validation of files failed, please validate, and try again"});
    EXPECT_EQ(node.copies(), 0);

    std::filesystem::remove(folder / "Broken.xdl");
    EXPECT_TRUE(device::Write_Node(tb, confirmed));
}

// Unlike Read_Node, which shows "Device family not known" for family 0x10, the write returns false
// and shows no prompt.
TEST_F(Writes, AFamilyWithoutDriverIsFalseWithoutMessage)
{
    core::TedsBuf tb;
    tb.id = "5E0000000000AB10";
    tb.Family = 0x10;
    tb.TemplateIndex = 0;
    bool confirmed = true;
    EXPECT_FALSE(device::Write_Node(tb, confirmed));
    EXPECT_TRUE(box.shown.empty());
}

} // namespace
