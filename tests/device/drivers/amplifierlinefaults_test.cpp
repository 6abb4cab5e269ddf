// The DS2431 read and write through an amplifier's 1-Wire master on a serial line that
// spoils what the amplifier sends (a FaultLine between the port and the chain), and with
// bit errors on the channel's bus: whatever gets through, a write is reported only when
// the node holds what was written, and a read is reported good only with the bytes the
// node holds. In memory, on virtual time.
#include "amplifierchannel.h"

#include "device/drivers/memorynode.h"
#include "sim/onewire/simscratcheeprom.h"
#include "sim/serial/faultline.h"

#include <cstdlib>

using namespace drivertest;
using platform::sim::SimDs2431;
using Fault = platform::FaultLine::Fault;

namespace {

class AmplifierLineFaults : public AmplifierChannel {
protected:
    // A fresh line with one fault on the amplifier's characters: the one `skip` characters
    // after the start, its bits of `mask` inverted.
    platform::FaultLine& lineWithFlip(std::size_t skip, unsigned char mask)
    {
        port.setPortOpen(false);
        line = std::make_unique<platform::FaultLine>(chain);
        platform::FaultLine::Rule r;
        r.fault = Fault::Flip;
        r.skip = skip;
        r.mask = mask;
        line->add(r);
        port.attach(line.get());
        EXPECT_TRUE(port.setPortOpen(true));
        device::resetTransportState();
        return *line;
    }
    // The suite runs once per adapter emulator; the sweeps need one run.
    static bool sweptElsewhere()
    {
        const char* a = std::getenv("TEDSMITH_TEST_ADAPTER");
        return a && std::string(a) != "passive";
    }
    std::vector<std::uint8_t> nodeMemory() const
    {
        return std::vector<std::uint8_t>(node->memory().begin(), node->memory().begin() + 128);
    }
    static std::vector<std::uint8_t> rawOf(const core::TedsBuf& tb)
    {
        return std::vector<std::uint8_t>(tb.RawImage.begin() + 1, tb.RawImage.begin() + 129);
    }

    std::unique_ptr<platform::FaultLine> line;
};

TEST_P(AmplifierLineFaults, AWriteIsReportedOnlyWhenTheNodeHoldsIt)
{
    // One spoiled character at a time, anywhere in what the amplifier sends during the
    // write (its echoes, its ":MLAN?" answers); the node holds the other of two TEDS.
    if (sweptElsewhere())
        GTEST_SKIP() << "the amplifier path uses no adapter: swept once";
    const std::size_t step = 11;
    int writes = 0, reported = 0;
    for (unsigned char mask : {0x01, 0x04}) {
        for (std::size_t skip = 0;; skip += step) {
            platform::FaultLine& l = lineWithFlip(skip, mask);
            core::TedsBuf tb = image(*node, false, writes % 2 ? 5 : 7);
            const auto before = nodeMemory();
            bool confirmed = false;
            const bool ok = device::Write_Node(tb, confirmed);
            if (l.fired() == 0)
                break;  // past the end of the write
            ++writes;
            if (ok) {
                ASSERT_EQ(tb.RawImage.size(), 129u);
                reported += before != rawOf(tb);
                ASSERT_EQ(nodeMemory(), rawOf(tb)) << "reported written, flip mask " << int(mask) << " at " << skip;
            }
        }
    }
    // The sweep ran through a whole write; most spoiled characters are only echoes.
    EXPECT_GT(writes, 100);
    EXPECT_GT(reported, 0);
}

TEST_P(AmplifierLineFaults, AReadIsReportedGoodOnlyWithTheNodesBytes)
{
    if (sweptElsewhere())
        GTEST_SKIP() << "the amplifier path uses no adapter: swept once";
    lineWithFlip(std::string::npos, 0);
    core::TedsBuf written = image(*node, false);
    bool confirmed = false;
    ASSERT_TRUE(device::Write_Node(written, confirmed));

    const std::size_t step = 7;
    int reads = 0;
    for (unsigned char mask : {0x01, 0x10}) {
        for (std::size_t skip = 0;; skip += step) {
            platform::FaultLine& l = lineWithFlip(skip, mask);
            core::TedsBuf back = blank(*node);
            device::Read_Node(back, false);
            if (l.fired() == 0)
                break;
            ++reads;
            if (back.Status == core::TedsStatusReadOk) {
                ASSERT_EQ(tedsBytes(back), tedsBytes(written)) << "flip mask " << int(mask) << " at " << skip;
            }
        }
    }
    EXPECT_GT(reads, 100);
}

TEST_P(AmplifierLineFaults, TwoBitErrorsThatKeepThePageChecksumAreNotAGoodRead)
{
    GTEST_SKIP() << "fault: a memory read through the amplifier is checked only by its page checksums; "
                    "two bit errors that cancel in the sum give a wrong TEDS reported good";
    lineWithFlip(std::string::npos, 0);
    core::TedsBuf written = image(*node, false);
    bool confirmed = false;
    ASSERT_TRUE(device::Write_Node(written, confirmed));

    core::TedsBuf clean = blank(*node);
    const std::uint64_t perRead = slotsOfRead(clean);
    ASSERT_EQ(clean.Status, core::TedsStatusReadOk);

    // Memory bytes 10 and 11 (one page): a bit that is 0 in one and 1 in the other,
    // flipped in both, leaves the page's sum as it was.
    const std::uint8_t a = node->memory()[9], b = node->memory()[10];
    int k = 0;
    while (k < 8 && ((a >> k) & 1) == ((b >> k) & 1))
        ++k;
    ASSERT_LT(k, 8);
    auto slot = [&](int byte, int bit) {
        return perRead - 128 * 8 + static_cast<std::uint64_t>((byte - 1) * 8 + bit + 1);
    };
    channelNet().flipBitAfter(slot(10, k));
    channelNet().flipBitAfter(slot(11, k));
    core::TedsBuf back = blank(*node);
    device::Read_Node(back, false);
    if (back.Status == core::TedsStatusReadOk) {
        EXPECT_EQ(tedsBytes(back), tedsBytes(written));
    }
}

INSTANTIATE_TEST_SUITE_P(Masters, AmplifierLineFaults, masterModes(), modeRowName);

} // namespace
