// Memory writes and reads through the DS2480B behind a USB serial bridge that hands the
// chip's answers over late and in other pieces than the chip sent them: a byte a packet,
// or held by the bridge's latency timer so that one command's answer arrives with the
// next one's.

#include "device/drivers/fam23.h"
#include "device/drivers/fam2d.h"
#include "device/memimage/memimage.h"
#include "device/onewire/session.h"
#include "platform/adapters/ds2480bbackend.h"
#include "platform/base/clock.h"
#include "platform/onewire/tmex.h"
#include "sim/adapters/ds2480bemu.h"
#include "sim/adapters/emulatedadapter.h"
#include "sim/onewire/simnetwork.h"
#include "sim/onewire/simscratcheeprom.h"
#include "sim/serial/memoryserialport.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/kit/virtualclock.h"
#include "tests/support/simadapter.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace platform::sim;
using platform::emu::PulseReplies;

// The line between the backend's port and the emulated chip as a USB serial bridge makes
// it: a byte the chip sent reaches the host `latency` after it came (the bridge's latency
// timer), at most `perPacket` bytes in one packet and one packet per `gap` (0: all there
// are). The chip's own timing is unchanged; every byte arrives, in order.
class BridgedLine final : public platform::SerialDevice {
public:
    // chip must outlive the line, because only a reference to it is kept. A perPacket of 0 means
    // packets have no size limit.
    BridgedLine(platform::SerialDevice& chip, int perPacket, platform::Micros latency, platform::Micros gap)
        : chip_(chip), perPacket_(perPacket), latency_(latency), gap_(gap)
    {
    }
    void hostWrote(const std::string& bytes, platform::TimePoint at) override
    {
        // Bytes the chip sent before this write are collected first, so they are stamped with
        // times before the write and not mixed with its answer.
        collect(at);
        chip_.hostWrote(bytes, at);
    }
    void lineSettings(const platform::LineSettings& s) override { chip_.lineSettings(s); }
    void hostBreak(platform::TimePoint at) override
    {
        collect(at);
        // A break drops every byte the bridge still holds, so none of them reaches the host after
        // the break.
        held_.clear();
        chip_.hostBreak(at);
    }
    std::string sentBy(platform::TimePoint now) override
    {
        collect(now);
        std::string out;
        while (!held_.empty()) {
            // A packet leaves at the later of two times: the first held byte's arrival plus the
            // latency, or the last packet plus the gap. Example with latency 0 and gap 1 ms: three
            // bytes arriving together at t go out at t, t+1 ms and t+2 ms.
            const platform::TimePoint batch = std::max(held_.front().second + latency_, lastPacket_ + gap_);
            if (batch > now)
                break;
            // A packet takes at most perPacket bytes, and only bytes whose own latency has run out
            // by the packet's time. Later bytes wait for a following packet.
            for (int n = 0; !held_.empty() && (perPacket_ == 0 || n < perPacket_) && held_.front().second + latency_ <= batch; ++n) {
                out += static_cast<char>(held_.front().first);
                held_.pop_front();
            }
            lastPacket_ = batch;
        }
        return out;
    }

private:
    // What the chip sent up to now, each byte with the moment it reached the bridge.
    void collect(platform::TimePoint now)
    {
        // The chip is polled in 100 µs steps between the last poll and now. Each byte is stamped
        // close to when the chip sent it, not at the time of the caller's late poll.
        for (platform::TimePoint t = seen_ + kStep; t < now; t += kStep)
            take(chip_.sentBy(t), t);
        take(chip_.sentBy(now), now);
        // max keeps seen_ from going backwards if a call comes with an earlier time.
        seen_ = std::max(seen_, now);
    }
    void take(const std::string& bytes, platform::TimePoint at)
    {
        for (char c : bytes)
            held_.emplace_back(static_cast<std::uint8_t>(c), at);
    }
    static constexpr platform::Micros kStep{100};
    platform::SerialDevice& chip_;
    int perPacket_;
    platform::Micros latency_, gap_;
    // A FIFO of the chip's bytes that the host has not yet received, each with its arrival time at
    // the bridge.
    std::deque<std::pair<std::uint8_t, platform::TimePoint>> held_;
    // seen_ is the last time the chip was polled. lastPacket_ is when the last packet went up and
    // is what the gap counts from.
    platform::TimePoint seen_{}, lastPacket_{};
};

device::MemImage patternImage(const std::string& id, int pages, int seed)
{
    device::MemImage mi;
    mi.RomId = id;
    mi.Pages = pages;
    mi.PageSize = 32;
    mi.RomUsed = false;
    // The fill loop indexes Data from 1 to byteCount, so dimension() must run first. The page
    // checksums are set only after the data is final.
    mi.dimension();
    for (int i = 1; i <= mi.byteCount(); ++i)
        mi.Data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 53 + seed) % 251);
    device::Set_Page_Checksums(mi);
    return mi;
}

struct Line {
    const char* name;
    int perPacket;
    platform::Micros latency;
    platform::Micros gap;
    // This value is handed to the emulated chip through setPulseReplies.
    PulseReplies replies;
};
// Lets gtest print a parameter by its name.
void PrintTo(const Line& l, std::ostream* os) { *os << l.name; }

class Ds2480bLineShapes : public ::testing::TestWithParam<Line> {
protected:
    // The first run, on the Simulated adapter, counts the copies the write makes and uses that
    // count as the reference. The second run does the same write and read through the DS2480B
    // behind a BridgedLine shaped by the parameter.
    template <class Node, class Write, class Read>
    void check(int family, int pages, Write write, Read read)
    {
        // The copies the write makes on the simulated network's own backend.
        int want = 0;
        {
            testing_support::selectAdapterPort();
            auto net = std::make_shared<SimNetwork>();
            auto node = std::make_shared<Node>(RomCode::make(family, 0x2480));
            net->addNode(node);
            platform::emu::serveEmulated(platform::emu::AdapterKind::Simulated, net, 5, 1);
            device::MemImage mi = patternImage(node->rom().nodeId(), pages, 3);
            ASSERT_TRUE(write(mi));
            want = node->copies();
            // The registry is cleared so the second run's backend registration starts from
            // nothing.
            platform::resetTmex();
        }
        testing_support::selectAdapterPort();
        auto net = std::make_shared<SimNetwork>();
        auto node = std::make_shared<Node>(RomCode::make(family, 0x2480));
        net->addNode(node);
        auto chip = std::make_shared<platform::emu::Ds2480bEmu>(net);
        chip->setPulseReplies(GetParam().replies);
        BridgedLine line(*chip, GetParam().perPacket, GetParam().latency, GetParam().gap);
        auto backend =
            std::make_shared<platform::Ds2480bBackend>(std::make_unique<platform::MemorySerialPort>(&line), 1);
        platform::registerBackend(5, 1, backend);

        // One session is opened and closed before breaks are counted. Breaks sent while the port
        // first comes up are therefore not counted as restarts.
        device::uLAN_SelectNode_Access(node->rom().nodeId());
        device::uLAN_End();
        const long breaks = chip->counters().breaks;
        device::MemImage mi = patternImage(node->rom().nodeId(), pages, 3);
        const bool written = write(mi);
        const std::string error = platform::portErrorText(5, 1);
        device::MemImage back = patternImage(mi.RomId, pages, 0);
        read(back);
        const int copies = node->copies();
        const long pullups = chip->bitPullups();
        const long restarts = chip->counters().breaks - breaks;
        const auto errors = chip->protocolErrors();
        const auto memory = node->memory();
        // All results are copied out and the registry is reset before any ASSERT runs. An early
        // return from a failed ASSERT then cannot skip the reset while line and chip are still
        // referenced.
        platform::resetTmex();

        ASSERT_TRUE(written) << error << ::testing::PrintToString(box.prompts());
        EXPECT_EQ(copies, want);
        // Each copy must have had exactly one strong pull-up on the chip.
        EXPECT_EQ(pullups, copies);
        EXPECT_EQ(restarts, 0) << error;
        EXPECT_TRUE(back.ReadOK);
        EXPECT_EQ(back.Data, mi.Data);
        for (int i = 0; i < pages * 32; ++i)
            ASSERT_EQ(memory[static_cast<std::size_t>(i)], mi.Data[static_cast<std::size_t>(i + 1)]) << i;
        EXPECT_EQ(box.prompts(), std::vector<std::string>{});
        EXPECT_EQ(errors, std::vector<std::string>{});
    }

    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scopedBox{box};
};

TEST_P(Ds2480bLineShapes, Ds2433WriteAndReadBack)
{
    // 16 pages of 32 bytes: 512 bytes.
    check<SimDs2433>(0x23, 16, device::Write_fam23, device::Read_fam23);
}

TEST_P(Ds2480bLineShapes, Ds2431WriteAndReadBack)
{
    // 4 pages of 32 bytes: 128 bytes.
    check<SimDs2431>(0x2D, 4, device::Write_fam2D, device::Read_fam2D);
}

// Example "latency16ms": every answer byte reaches the host 16 ms after the chip sent it. All
// bytes due at that time arrive in one packet.
INSTANTIATE_TEST_SUITE_P(
    DS2480B, Ds2480bLineShapes,
    ::testing::Values(Line{"bytePerPacket", 1, platform::Micros(0), platform::Micros(1'000), PulseReplies::Apart},
                      Line{"bytePerPacketMerged", 1, platform::Micros(0), platform::Micros(1'000), PulseReplies::Merged},
                      Line{"latency2ms", 0, platform::Micros(2'000), platform::Micros(0), PulseReplies::Apart},
                      Line{"latency16ms", 0, platform::Micros(16'000), platform::Micros(0), PulseReplies::Apart},
                      Line{"latency16msMerged", 0, platform::Micros(16'000), platform::Micros(0), PulseReplies::Merged},
                      Line{"twoBytesPer3ms", 2, platform::Micros(1'000), platform::Micros(3'000), PulseReplies::Merged}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
