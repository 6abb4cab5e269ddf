// Request turnaround of the running program in wall time: from the ack file created to the
// ack file gone, for a LISTFULLTEDS of the accelerometer's TEDS (DS2433) on the shipped demo
// network, in Scanning mode (the mode after "Activate interface") with a 0.1 s poll.
// Target: the poll wait (at most the poll time) + what the request's jobs must spend + 100 ms.
// The jobs must spend one search pass over the network with a TEDS read of each memory node,
// each read after its 50 ms start wait; that is measured in process on the same network on
// virtual time (the waits), and the simulated bus time is shown beside it: the simulated
// bus of the program takes no wall time, so it is not in the target.
// A loaded machine keeps the program waiting for a core: the time its main thread spent
// ready but queued (from /proc/<pid>/schedstat) is measured in the same run and taken off
// each turnaround before it is held against the target; the plain wall times are shown too.

#include "core/base/message.h"
#include "core/base/settings.h"
#include "core/teds/tedsbuf.h"
#include "device/base/devicestate.h"
#include "device/drivers/memorynode.h"
#include "device/memimage/familytable.h"
#include "device/onewire/session.h"
#include "platform/base/clock.h"
#include "sim/onewire/simbackend.h"
#include "sim/onewire/simnetwork.h"
#include "tests/kit/virtualclock.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPollMs = 100;
constexpr int kStartWaitMs = 50;  // before each TEDS read

struct Needed {
    double waitsMs = 0;  // the waits the jobs make (wall time)
    double busMs = 0;    // simulated bus time (no wall time)
    int reads = 0;
};

// One search pass over the demo network and a TEDS read of every memory node found, each
// after its start wait, on virtual time.
Needed needed()
{
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto net = std::make_shared<platform::sim::SimNetwork>();
    std::string error;
    if (!net->loadFile(fs::path(TS_DATA_DIR) / "demo-network.txt", error)) {
        std::fprintf(stderr, "network: %s\n", error.c_str());
        std::exit(1);
    }
    auto& ds = device::deviceState();
    ds.InterfaceType = device::InterfaceType::Adapter;
    ds.PortNum = 1;
    ds.PortType = 5;
    platform::useSimulatedNetwork(net, 5, 1);
    net->resetBusTime();
    Needed n;
    std::vector<std::pair<std::string, int>> found;
    for (bool done = false; !done;) {
        bool any = false;
        std::string rom;
        int family = 0;
        if (!device::uLAN_FindNext(any, done, rom, family).value_or(false) || !any)
            break;
        found.emplace_back(rom, family);
    }
    for (const auto& [id, family] : found) {
        if (device::familyInfo(family).pages == 0)
            continue;
        core::Delay(kStartWaitMs);
        core::TedsBuf tb;
        tb.id = id;
        tb.Family = family;
        device::Read_Node(tb, false);
        ++n.reads;
    }
    n.waitsMs = std::chrono::duration<double, std::milli>(clock.elapsed()).count();
    n.busMs = std::chrono::duration<double, std::milli>(net->busTime()).count();
    platform::resetTmex();
    return n;
}

struct Program {
    fs::path root = fs::temp_directory_path() / ("tedsmith-bench-" + std::to_string(::getpid()));
    fs::path work = root / "work";
    pid_t pid = -1;

    Program()
    {
        for (const auto* d : {"program", "profile/Morvelund/QT8061", "work", "net"})
            fs::create_directories(root / d);
        fs::copy_file(TS_BINARY, root / "program" / "tedsmith");
        for (const char* f : {"TagList.xdl", "ManufacturerList.xdl", "IEEE_Templates.tdl"})
            fs::copy_file(fs::path(TS_DATA_DIR) / f, root / "program" / f);
        fs::copy_file(fs::path(TS_DATA_DIR) / "demo-bridge.tds", root / "net" / "demo-bridge.tds");
        fs::copy_file(fs::path(TS_DATA_DIR) / "demo-network.txt", root / "net" / "net.txt");
        const fs::path ini = root / "profile/Morvelund/QT8061/QT8061_Inifile.txt";
        core::Inifile_CreateKeyWithValue(ini, "Com port", 1);
        core::Inifile_CreateKeyWithValue(ini, "Interface", "Dallas DS9097U");
        core::Inifile_CreateKeyWithValue(ini, "IF Active at startup", 1);
        core::Inifile_CreateKeyWithValue(ini, "T-block Server Active at startup", 1);
        core::Inifile_CreateKeyWithValue(ini, "T-block workdir", work.string() + "/");
        core::Inifile_CreateKeyWithValue(ini, "T-block server enabled", 1);
        core::Inifile_CreateKeyWithValue(ini, "T-block pooltime", "0.1");
        pid = ::fork();
        if (pid == 0) {
            if (::chdir((root / "program").c_str()) != 0)
                ::_exit(127);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::setenv("AllUsersProfile", (root / "profile").c_str(), 1);
            ::setenv("TEDSMITH_NO_DIALOGS", "1", 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("TEDSMITH_SIMNET", (root / "net" / "net.txt").c_str(), 1);
            ::execl("./tedsmith", "./tedsmith", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Program()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The program's main thread: nanoseconds run and waited for a core so far; false when
    // the system does not tell.
    bool schedstat(double& runNs, double& queuedNs) const
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
        return static_cast<bool>(in >> runNs >> queuedNs);
    }
    // Milliseconds from the ack created to the ack gone; negative after 30 s. queuedMs: of
    // that, the time the program waited for a core (-1: not known); cpuMs its CPU.
    double request(const std::string& lines, double* queuedMs = nullptr, double* cpuMs = nullptr)
    {
        double run0 = 0, queued0 = 0, run1 = 0, queued1 = 0;
        const bool known = schedstat(run0, queued0);
        std::ofstream(work / "TEDS_req.tmp", std::ios::trunc) << "T-block server request file version 1.0.0\r\n" << lines;
        fs::rename(work / "TEDS_req.tmp", work / "TEDS_req.txt");
        const auto t0 = Clock::now();
        std::ofstream(work / "TEDS_ack.txt").close();
        while (fs::exists(work / "TEDS_ack.txt")) {
            if (Clock::now() - t0 > std::chrono::seconds(30))
                return -1;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const bool after = known && schedstat(run1, queued1);
        if (queuedMs)
            *queuedMs = after ? (queued1 - queued0) / 1e6 : -1;
        if (cpuMs)
            *cpuMs = after ? (run1 - run0) / 1e6 : -1;
        return ms;
    }
};

} // namespace

int main()
{
    const Needed need = needed();
    Program program;
    // Serving once an ack alone is answered (an ack before the window loaded is dropped).
    for (int i = 0; i < 100; ++i) {
        if (program.request("") < 0) {
            std::fprintf(stderr, "the program does not answer\n");
            return 1;
        }
        if (fs::exists(program.work / "TEDS_res.txt"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::vector<double> wall, net, queued, cpu;
    bool loadKnown = true;
    for (int i = 0; i < 10; ++i) {
        // Acks at different moments of the poll and of the scan's 1000 ms tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(37 * i % 230));
        double q = -1, c = -1;
        const double t = program.request("FAMILY 35\r\nLISTFULLTEDS\r\n", &q, &c);
        if (t < 0) {
            std::fprintf(stderr, "request %d not answered within 30 s\n", i);
            return 1;
        }
        loadKnown = loadKnown && q >= 0;
        wall.push_back(t);
        net.push_back(q >= 0 ? t - q : t);
        queued.push_back(std::max(q, 0.0));
        cpu.push_back(std::max(c, 0.0));
    }
    if (!loadKnown)
        std::fprintf(stderr, "/proc/%d/schedstat is not readable: the wall times are held against the target as they are\n",
                     static_cast<int>(program.pid));
    for (auto* v : {&wall, &net, &queued, &cpu})
        std::sort(v->begin(), v->end());
    const double target = kPollMs + need.waitsMs + 100;
    const bool ok = net.back() <= target;
    std::printf("%-44s min %7.1f ms  median %7.1f ms  max %7.1f ms  (10 runs, wall time less the time the program "
                "waited for a core; target <= %.0f ms: poll %d + one pass with %d TEDS reads %.0f (their start waits; "
                "simulated bus %.1f ms takes no wall time) + 100) %s\n",
                "request turnaround, LISTFULLTEDS, demo network", net.front(), net[net.size() / 2], net.back(), target,
                kPollMs, need.reads, need.waitsMs, need.busMs, ok ? "ok" : "TOO SLOW");
    std::printf("%-44s min %7.1f ms  median %7.1f ms  max %7.1f ms  (waited for a core: max %.1f ms; program CPU: "
                "median %.1f ms)\n",
                "  as wall time", wall.front(), wall[wall.size() / 2], wall.back(), queued.back(), cpu[cpu.size() / 2]);
    if (!ok)
        std::fprintf(stderr, "request turnaround: %.1f ms beyond the waits for a core, target %.0f ms\n", net.back(),
                     target);
    return ok ? 0 : 1;
}
