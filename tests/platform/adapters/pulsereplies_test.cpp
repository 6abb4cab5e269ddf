// Memory writes through the DS2480B while the two answers of a copy's pull-up (the last
// bit's answer when its slot ends, the pulse response when the pull-up ends) reach the
// host apart, merged into one read, or late because the host stalls between its reads.
// Every timing: the copies the job makes on the simulated network's own backend (each unit
// once), the write done, the node reading back the image, the adapter never restarted.

#include "device/drivers/fam23.h"
#include "device/drivers/fam2d.h"
#include "device/memimage/memimage.h"
#include "device/onewire/session.h"
#include "platform/base/clock.h"
#include "sim/adapters/emulatedadapter.h"
#include "sim/onewire/simscratcheeprom.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/kit/virtualclock.h"
#include "tests/support/patternimage.h"
#include "tests/support/simadapter.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::sim;
using platform::emu::PulseReplies;

// The virtual clock of a host that stalls: every wait lasts `stall` longer than asked.
class StallingClock final : public platform::Clock {
public:
    StallingClock(platform::VirtualClock& base, platform::Micros stall) : base_(base), stall_(stall) {}
    platform::TimePoint now() override { return base_.now(); }
    double timeOfDay() override { return base_.timeOfDay(); }
    void pause(platform::Micros d) override { base_.pause(d + stall_); }

private:
    platform::VirtualClock& base_;
    platform::Micros stall_;
};

using testing_support::patternImage;

struct Timing {
    const char* name;
    PulseReplies replies;
    platform::Micros stall;
};
void PrintTo(const Timing& t, std::ostream* os) { *os << t.name; }

// A write job and its read-back over one adapter, on a fresh network with one blank node.
struct WriteRun {
    bool written = false;
    int copies = 0;        // copies the node made
    long bitPullups = 0;   // single bits with a pull-up the DS2480B ran
    long breaks = 0;       // DS2480B restarts after the first
    std::vector<std::uint8_t> memory;
    device::MemImage readBack;
    std::string error;
    std::vector<std::string> protocolErrors;
};

template <class Node, class Write, class Read>
WriteRun runWrite(platform::emu::AdapterKind kind, PulseReplies replies, const device::MemImage& image,
                  std::uint64_t serial, int family, Write write, Read read)
{
    WriteRun r;
    testing_support::selectAdapterPort();
    auto net = std::make_shared<SimNetwork>();
    auto node = std::make_shared<Node>(RomCode::make(family, serial));
    net->addNode(node);
    auto adapter = platform::emu::serveEmulated(kind, net, 5, 1);
    if (adapter.ds2480b)
        adapter.ds2480b->setPulseReplies(replies);
    // The adapter started once, as at the program's first job.
    device::uLAN_SelectNode_Access(node->rom().nodeId());
    device::uLAN_End();
    const long breaks = adapter.serialEmu ? adapter.serialEmu->counters().breaks : 0;
    device::MemImage mi = image;
    mi.RomId = node->rom().nodeId();
    r.written = write(mi);
    r.error = platform::portErrorText(5, 1);
    r.copies = node->copies();
    if (adapter.ds2480b) {
        r.bitPullups = adapter.ds2480b->bitPullups();
        r.breaks = adapter.serialEmu->counters().breaks - breaks;
    }
    r.readBack = patternImage(mi.RomId, image.Pages, image.PageSize, 0);
    read(r.readBack);
    r.memory = node->memory();
    r.protocolErrors = adapter.protocolErrors();
    platform::resetTmex();
    return r;
}

class PulseReplyTimings : public ::testing::TestWithParam<Timing> {
protected:
    // The write over the simulated network's own backend, then through the DS2480B at
    // this timing: the same copies, the write done, the image read back, no restart.
    template <class Node, class Write, class Read>
    void check(int family, int pages, Write write, Read read)
    {
        const device::MemImage image = patternImage("", pages, 32, 7);
        const WriteRun ref = runWrite<Node>(platform::emu::AdapterKind::Simulated, GetParam().replies, image, 0x1451,
                                            family, write, read);
        ASSERT_TRUE(ref.written);
        ASSERT_GE(ref.copies, pages);
        const WriteRun r = runWrite<Node>(platform::emu::AdapterKind::Ds2480b, GetParam().replies, image, 0x1451,
                                          family, write, read);
        ASSERT_TRUE(r.written) << r.error << ::testing::PrintToString(box.prompts());
        EXPECT_EQ(r.copies, ref.copies);
        EXPECT_EQ(r.bitPullups, ref.copies);  // a copy's pull-up each, none other
        EXPECT_EQ(r.breaks, 0) << r.error;
        EXPECT_TRUE(r.readBack.ReadOK);
        EXPECT_EQ(r.readBack.Data, image.Data);
        for (int i = 0; i < pages * 32; ++i)
            ASSERT_EQ(r.memory[static_cast<std::size_t>(i)], image.Data[static_cast<std::size_t>(i + 1)]) << i;
        EXPECT_EQ(box.prompts(), std::vector<std::string>{});
        EXPECT_EQ(r.protocolErrors, std::vector<std::string>{});
    }

    platform::VirtualClock base;
    StallingClock clock{base, GetParam().stall};
    platform::ScopedClock scoped{clock};
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scopedBox{box};
};

TEST_P(PulseReplyTimings, Ds2433WriteCopiesEachUnitOnce)
{
    check<SimDs2433>(0x23, 16, device::Write_fam23, device::Read_fam23);
}

TEST_P(PulseReplyTimings, Ds2431WriteCopiesEachUnitOnce)
{
    check<SimDs2431>(0x2D, 4, device::Write_fam2D, device::Read_fam2D);
}

INSTANTIATE_TEST_SUITE_P(DS2480B, PulseReplyTimings,
                         ::testing::Values(Timing{"apart", PulseReplies::Apart, platform::Micros(0)},
                                           Timing{"merged", PulseReplies::Merged, platform::Micros(0)},
                                           Timing{"hostStalls", PulseReplies::Apart, platform::Micros(40'000)},
                                           Timing{"mergedAndStalls", PulseReplies::Merged, platform::Micros(25'000)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
