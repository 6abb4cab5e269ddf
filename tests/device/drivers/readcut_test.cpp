// A read cut off at any moment (the node leaves the bus, the rest reads as 1s) is never a
// TEDS read ok with other bytes than the node holds, through every adapter (the USB
// bridge reads the 512 bytes of a DS2433 in blocks longer than its buffers).
#include "driverfixture.h"

#include "device/drivers/memorynode.h"
#include "sim/onewire/simscratcheeprom.h"

using namespace drivertest;
using platform::sim::SimDs2431;
using platform::sim::SimDs2433;
using platform::sim::SimScratchEeprom;

namespace {

struct ReadRow {
    const char* name;
    std::uint8_t family;
};

void PrintTo(const ReadRow& r, std::ostream* os) { *os << r.name; }

class ReadCut : public DriverFixture, public ::testing::WithParamInterface<ReadRow> {};

TEST_P(ReadCut, IsTheTedsOrNoTedsWhereverTheNodeLeaves)
{
    SimScratchEeprom& node = addEeprom(GetParam().family);
    core::TedsBuf written = image(node, false, 11);
    bool confirmed = false;
    ASSERT_TRUE(device::Write_Node(written, confirmed));
    const std::uint64_t start = net->slotCount();
    {
        core::TedsBuf tb = blank(node);
        device::Read_Node(tb, false);
        ASSERT_EQ(tb.Status, core::TedsStatusReadOk);
        ASSERT_EQ(tedsBytes(tb), tedsBytes(written));
    }
    const std::uint64_t slots = net->slotCount() - start;
    ASSERT_GT(slots, 100u);
    for (std::uint64_t at = 1; at < slots + 16; at += 37) {
        SCOPED_TRACE("the node leaves after slot " + std::to_string(at) + " of " + std::to_string(slots));
        node.setConnected(true);
        node.faults().vanishAfterSlots = at;
        core::TedsBuf tb = blank(node);
        device::Read_Node(tb, false);
        node.faults().vanishAfterSlots.reset();
        if (tb.Status == core::TedsStatusReadOk) {
            ASSERT_EQ(tedsBytes(tb), tedsBytes(written));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ReadCut, ::testing::Values(ReadRow{"DS2431", 0x2D}, ReadRow{"DS2433", 0x23}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
