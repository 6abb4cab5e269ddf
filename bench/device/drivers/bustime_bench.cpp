// Bus time of the memory drivers' jobs on the simulated network (adapter branch,
// standard speed), against the fewest bus operations a correct job needs, from the
// chips' datasheets: reset with presence 960 us, time slot 65 us (a byte 520 us), one
// directed search per job proving that the node answered, Match ROM before each further
// command. A copy unit (DS2433 page, DS2431 row, DS2430A memory) is written to the
// scratchpad, read back (DS2431 with its CRC16) and copied (4 bytes; DS2430A 2), each
// after Match ROM, then programmed for the chip's tPROG (DS2433 5 ms, DS2431 and DS2430A
// 10 ms); the written pages are read back once. A write of more than one page that must
// read as a failed checksum when cut copies one unit more. A paged write first reads the
// node's memory, since only units that differ from what the node holds now are copied;
// unchanged content sends nothing more.
// Exits 1, naming the job, when a graded job takes more than 1.10 times its minimum.

#include "bench/support/patternimage.h"
#include "device/base/devicestate.h"
#include "device/drivers/fam12.h"
#include "device/drivers/fam14.h"
#include "device/drivers/fam23.h"
#include "device/drivers/fam2d.h"
#include "device/onewire/onewirestate.h"
#include "platform/base/clock.h"
#include "sim/onewire/simbackend.h"
#include "sim/onewire/simds2430.h"
#include "sim/onewire/simdualswitch.h"
#include "sim/onewire/simscratcheeprom.h"
#include "tests/kit/virtualclock.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace platform::sim;

constexpr double Reset = 960;      // reset and presence, us
constexpr double Byte = 8 * 65.0;  // one byte, us
constexpr double Match = Reset + 9 * Byte;
constexpr double Search = Reset + Byte + 64 * 3 * 65.0;  // reset, F0h, 64 bit triplets

// A read job: the search, Match ROM, the command and its bytes.
constexpr double readJob(int bytes) { return Search + Match + bytes * Byte; }

struct Result {
    std::string name;
    double busUs;
    double minimumUs;
    bool ok;
    bool graded;  // held to the 1.10 limit
};

class Bench {
public:
    Bench()
    {
        device::resetDeviceState();
        device::resetOneWireState();
        device::DeviceState& ds = device::deviceState();
        ds.InterfaceType = device::InterfaceType::Adapter;
        ds.PortNum = 1;
        ds.PortType = 5;
        net_->setTranscriptEnabled(false);
        platform::useSimulatedNetwork(net_, 5, 1);
    }

    template <class Node>
    Node& plug(std::uint8_t family)
    {
        net_->clearNodes();
        auto node = std::make_shared<Node>(RomCode::make(family, 0x00C0FFEE));
        net_->addNode(node);
        return *node;
    }

    // The node of mi read into a fresh image by read.
    static device::MemImage readBack(const device::MemImage& mi, const std::function<void(device::MemImage&)>& read)
    {
        device::MemImage back;
        back.RomId = mi.RomId;
        read(back);
        return back;
    }

    void run(const std::string& name, double minimumUs, bool graded, const std::function<bool()>& job)
    {
        net_->resetBusTime();
        const bool ok = job();
        results_.push_back({name, static_cast<double>(net_->busTime().count()), minimumUs, ok, graded});
    }

    int print() const
    {
        int failures = 0;
        std::printf("%-46s %10s %11s %7s\n", "job", "bus ms", "minimum ms", "ratio");
        for (const Result& r : results_) {
            // A job whose minimum is no bus time at all must take none.
            const double ratio = r.minimumUs > 0 ? r.busUs / r.minimumUs : (r.busUs > 0 ? 99.0 : 1.0);
            const bool over = r.graded && ratio > 1.10;
            failures += over || !r.ok;
            std::printf("%-46s %10.1f %11.1f %7.3f%s%s\n", r.name.c_str(), r.busUs / 1000, r.minimumUs / 1000, ratio,
                        r.graded ? "" : "  (for information)", !r.ok ? "  FAILED" : over ? "  OVER 1.10" : "");
        }
        for (const Result& r : results_) {
            if (!r.ok)
                std::fprintf(stderr, "%s: the job failed\n", r.name.c_str());
            else if (r.graded && r.busUs > 1.10 * r.minimumUs)
                std::fprintf(stderr, "%s: %.1f ms of bus time, more than 1.10 x the minimum %.1f ms\n", r.name.c_str(),
                             r.busUs / 1000, r.minimumUs / 1000);
        }
        return failures;
    }

private:
    platform::VirtualClock clock_;
    platform::ScopedClock scoped_{clock_};
    std::shared_ptr<SimNetwork> net_ = std::make_shared<SimNetwork>();
    std::vector<Result> results_;
};

// The minimum of a paged write of units copy units and readBack bytes read back.
// unitUs: one unit written, read back and copied with its Match ROMs and tPROG.
double pagedWrite(double unitUs, int units, int readBack)
{
    return units == 0 ? 0 : Search + units * unitUs + Match + (3 + readBack) * Byte;
}

// A node that holds old, read before the write of mi (as the TEDS editor writes).
template <class Node>
device::MemImage knownWrite(Node& node, const device::MemImage& old, device::MemImage mi)
{
    const auto count = static_cast<std::size_t>(old.byteCount());
    std::copy(old.Data.begin() + 1, old.Data.begin() + 1 + static_cast<std::ptrdiff_t>(count), node.memory().begin());
    mi.DeviceKnown = true;
    mi.DeviceData = old.Data;
    return mi;
}

// One byte of page 2 (in its third 8-byte row) changed, with the page's checksum.
device::MemImage oneByteChanged(const device::MemImage& old)
{
    device::MemImage mi = old;
    mi.Data[static_cast<std::size_t>(old.PageSize + 20)] ^= 0x5A;
    device::Set_Page_Checksums(mi);
    return mi;
}

template <class Node>
void pagedJobs(Bench& b, std::uint8_t family, const char* chip, int pages, double unitUs, int unitsPerPage,
               bool (*write)(device::MemImage&), void (*read)(device::MemImage&))
{
    auto& n = b.plug<Node>(family);
    const int bytes = pages * 32;
    const int units = pages * unitsPerPage;
    const std::string name(chip);
    // Every write first reads what the node holds now (another program may have written it).
    const double learn = Match + (3 + bytes) * Byte;
    {
        device::MemImage mi = bench_support::patternImage(n.rom().nodeId(), pages, 32, 3);
        b.run(name + " write, " + std::to_string(pages) + " pages, node unknown", pagedWrite(unitUs, units + 1, bytes) + learn,
              true, [&] { return write(mi); });
        b.run(name + " read, " + std::to_string(bytes) + " bytes", readJob(3 + bytes), true,
              [&] { return Bench::readBack(mi, read).ReadOK; });
    }
    const device::MemImage old = bench_support::patternImage(n.rom().nodeId(), pages, 32, 5);
    {
        device::MemImage mi = knownWrite(n, old, bench_support::patternImage(n.rom().nodeId(), pages, 32, 11));
        b.run(name + " TEDS write, every page changed", pagedWrite(unitUs, units + 1, bytes) + learn, true,
              [&] { return write(mi); });
    }
    {
        // DS2431: the byte's row and the checksum's row.
        device::MemImage mi = knownWrite(n, old, oneByteChanged(old));
        b.run(name + " TEDS write, one byte changed", pagedWrite(unitUs, unitsPerPage > 1 ? 2 : 1, 32) + learn, true,
              [&] { return write(mi); });
    }
    {
        device::MemImage mi = knownWrite(n, old, old);
        b.run(name + " TEDS write, unchanged", readJob(3 + bytes), true, [&] { return write(mi); });
    }
}

} // namespace

int main()
{
    Bench b;

    // DS2433, per page: write (3 + 32 bytes), read back (4 + 32), copy (4 bytes, 5 ms).
    pagedJobs<SimDs2433>(b, 0x23, "DS2433", 16, 3 * Match + (35 + 36 + 4) * Byte + 5000, 1, device::Write_fam23,
                         device::Read_fam23);
    // DS2431, per 8-byte row: write (3 + 8), read back with CRC16 (4 + 8 + 2), copy (4 bytes, 10 ms).
    pagedJobs<SimDs2431>(b, 0x2D, "DS2431", 4, 3 * Match + (11 + 14 + 4) * Byte + 10000, 4, device::Write_fam2D,
                         device::Read_fam2D);
    {
        auto& n = b.plug<SimDualSwitch>(0x12);
        device::MemImage mi = bench_support::patternImage(n.rom().nodeId(), 4, 32, 7);
        // The node read to find what is programmed, the first byte with its command (4 bytes,
        // CRC16, 480 us pulse, byte read back), every further byte with its CRC16, pulse and
        // read-back, and the node read again.
        const double program = 2 * readJob(3 + 128) + Search + Match + 7 * Byte + 480 + 127 * (4 * Byte + 480);
        b.run("DS2406 programming, 128 bytes", program, false, [&] { return device::Write_fam12(mi); });
        b.run("DS2406 read, 128 bytes", readJob(3 + 128), true, [&] { return Bench::readBack(mi, device::Read_fam12).ReadOK; });
    }
    {
        auto& n = b.plug<SimDs2430>(0x14);
        device::MemImage mi = bench_support::patternImage(n.rom().nodeId(), 1, 32, 9);
        // Status (3 bytes), write scratchpad (2 + 32), read it back (2 + 32), copy (2 bytes,
        // 10 ms), each after Match ROM; then the data memory read back.
        const double write = Search + Match + 3 * Byte + 3 * Match + (34 + 34 + 2) * Byte + 10000 + readJob(34) - Search;
        bool confirmed = false;
        b.run("DS2430A write, 32 bytes", write, true, [&] { return device::Write_fam14(mi, confirmed); });
        device::MemImage same = mi;
        same.DeviceKnown = true;
        same.DeviceData = mi.Data;
        b.run("DS2430A TEDS write, unchanged", 0, true, [&] { return device::Write_fam14(same, confirmed); });
        // Status (3 bytes), register (2 + 8), data memory (2 + 32).
        b.run("DS2430A read, 40 bytes", readJob(3) + 2 * Match + (10 + 34) * Byte, true, [&] {
            const auto back = Bench::readBack(mi, [](device::MemImage& m) { device::Read_fam14(m, true); });
            return back.ReadOK && back.PageSize == 40;
        });
        b.run("DS2430A read, 32 bytes", readJob(3) + Match + 34 * Byte, true, [&] {
            const auto back = Bench::readBack(mi, [](device::MemImage& m) { device::Read_fam14(m, false); });
            return back.ReadOK && back.PageSize == 32;
        });
    }
    return b.print() == 0 ? 0 : 1;
}
