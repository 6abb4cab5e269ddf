// Template library timings in process: parsing the shipped library (every .tdl file) and a
// synthetic library of 1000 templates again and again, and start-up up to the shown main
// window. Targets: each parse under 100 ms; the main window up no later than 200 ms after the
// 2000 ms splash. Times are the CPU time of this thread (a loaded machine stretches the wall
// time, not the work); the wall times are shown beside them.
// The parse as a fresh program does it at its start: startupparse_bench.

#include "app/library.h"
#include "app/mainwindowhooks.h"
#include "bench/support/syntheticlibrary.h"
#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/base/textfile.h"
#include "core/lists/listsstate.h"
#include "core/startup/startup.h"
#include "core/tdl/tdlstate.h"
#include "core/tdl/templateparser.h"
#include "platform/base/messagebox.h"
#include "platform/base/scopedhook.h"
#include "platform/qt/qtservices.h"
#include "shell/mainwindow/mainf.h"
#include "tests/kit/scriptedmessagebox.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double millisSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Minimum and median CPU of runs of f, in milliseconds; before each run, untimed, the
// library of the last run is dropped. False when the median misses the limit.
bool timeRuns(const char* what, int runs, const std::function<void()>& f, double limit)
{
    std::vector<double> ms, wall;
    for (int i = 0; i < runs; ++i) {
        core::resetTdlState();
        const auto t0 = Clock::now();
        const double c0 = threadCpuMs();
        f();
        ms.push_back(threadCpuMs() - c0);
        wall.push_back(millisSince(t0));
    }
    std::sort(ms.begin(), ms.end());
    std::sort(wall.begin(), wall.end());
    const bool ok = ms[ms.size() / 2] < limit;
    std::printf("%-44s min %7.1f ms  median %7.1f ms  (CPU, %d runs, target < %.0f ms; wall median %.1f ms) %s\n", what,
                ms.front(), ms[ms.size() / 2], runs, limit, wall[wall.size() / 2], ok ? "ok" : "TOO SLOW");
    if (!ok)
        std::fprintf(stderr, "%s: median %.1f ms of CPU, target < %.0f ms\n", what, ms[ms.size() / 2], limit);
    return ok;
}

// Every description file of folder, in the order start-up takes them.
void parseLibrary(const fs::path& folder)
{
    core::coreState().ProgramFolder = folder;
    for (const auto& f : core::matchFiles(folder, "*.TDL"))
        core::ParseTemplateFile(f.filename().string());
}

// The program's start-up with the real library operations and the real main window.
class BenchUi final : public core::StartupUi {
public:
    void showSplash() override {}
    void hideSplash() override
    {
        splashGone = Clock::now();
        splashGoneCpu = threadCpuMs();
    }
    void showMainWindow() override
    {
        main = std::make_unique<shell::MainF>();
        mainHooks = std::make_unique<app::MainWindowHooks>(*main);
        queueHooks = std::make_unique<app::MainWindowQueueHooks>(*main);
        main->Form_Load();
        main->show();
        main->parkFocus();
        QApplication::processEvents();
        mainShown = Clock::now();
        mainShownCpu = threadCpuMs();
    }
    void postInitialize() override { main->postInitialize(); }
    void setNoHelp() override {}

    std::unique_ptr<shell::MainF> main;
    std::unique_ptr<app::MainWindowHooks> mainHooks;
    std::unique_ptr<app::MainWindowQueueHooks> queueHooks;
    Clock::time_point splashGone, mainShown;
    double splashGoneCpu = 0, mainShownCpu = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const fs::path data = TS_DATA_DIR;
    const fs::path temp = fs::temp_directory_path() / ("tedsmith-bench-" + std::to_string(::getpid()));
    fs::create_directories(temp / "profile");
    ::setenv("AllUsersProfile", (temp / "profile").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scoped{box};
    core::resetCoreState();
    core::resetListsState();
    core::listsState().FieldTagList = std::make_unique<core::Fieldtags>(data);

    bool ok = timeRuns("parse the shipped library", 20, [&] { parseLibrary(data); }, 100);
    std::printf("  %d templates\n", core::TemplatesLoaded());
    if (core::TemplatesLoaded() < 1000) {
        std::fprintf(stderr, "the shipped library gave %d templates\n", core::TemplatesLoaded());
        ok = false;
    }

    const fs::path synthetic = temp / "synthetic";
    fs::create_directories(synthetic);
    core::writeFileAtomic(synthetic / "Synthetic.tdl", bench_support::syntheticLibrary());
    ok = timeRuns("parse synthetic library of 1000 templates", 20, [&] { parseLibrary(synthetic); }, 100) && ok;
    std::printf("  %d templates\n", core::TemplatesLoaded());
    if (core::TemplatesLoaded() != 1000) {
        std::fprintf(stderr, "the synthetic library gave %d templates, not 1000\n", core::TemplatesLoaded());
        ok = false;
    }

    {
        QApplication qapp(argc, argv);
        platform::ScopedHook<platform::EventPump> pump{&platform::setEventPump, platform::qtEventPump()};
        app::LibraryGate gate;
        platform::ScopedHook<core::SaveValidationGate*> gateHook(&core::setSaveValidationGate, &gate);
        core::resetCoreState();
        core::resetTdlState();
        core::resetListsState();
        core::coreState().ProgramFolder = data;
        BenchUi ui;
        const auto t0 = Clock::now();
        const auto res = core::Main({"tedsmith"}, ui, app::templateLibrary());
        const double splash = std::chrono::duration<double, std::milli>(ui.splashGone - t0).count();
        const double shown = std::chrono::duration<double, std::milli>(ui.mainShown - t0).count();
        // After the splash's 2000 ms: the main window's own work, in CPU time.
        const double after = ui.mainShownCpu - ui.splashGoneCpu;
        const bool up = res.showWindow && ui.main;
        const bool fast = up && splash >= 2000 - 1 && after < 200;
        std::printf("%-44s %7.1f ms (splash gone at %.1f ms, then %.1f ms CPU to the shown window; target: 2000 ms "
                    "splash + < 200 ms) %s\n",
                    "start-up to the shown main window", shown, splash, after, fast ? "ok" : "TOO SLOW");
        if (!up)
            std::fprintf(stderr, "start-up did not show the main window\n");
        else if (!fast)
            std::fprintf(stderr, "start-up: splash gone at %.1f ms, main window %.1f ms of CPU later\n", splash, after);
        ok = ok && fast;
        ui.main.reset();
    }
    for (const auto& m : box.shown)
        std::fprintf(stderr, "message: %s\n", m.prompt.c_str());
    fs::remove_all(temp);
    return box.shown.empty() && ok ? 0 : 1;
}
