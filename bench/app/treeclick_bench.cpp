// Click to window shown: the main window and the TEDS windows of the program, offscreen, on
// the shipped demo network with the real timers and event loop (wall time), registered as
// the program registers them (node machinery, main-window hooks, the template dialog). The
// adaptor is activated as a user would; once the scan has filled the tree, the bridge
// sensor's "TEDS" record is clicked 15 times, at different moments of the queue's 1000 ms
// tick, its window hidden again after each. Target: every click answered within 100 ms.
// The TEDS stays the same, so the clicks after the first search the library no more.
// Waits sleep in the event loop (no CPU of their own).

#include "app/mainwindowhooks.h"
#include "app/nodewiring.h"
#include "device/drivers/driverstate.h"
#include "core/base/corestate.h"
#include "core/lists/listsstate.h"
#include "core/lists/manufacturerlist.h"
#include "core/tdl/tdlstate.h"
#include "core/tdl/templateparser.h"
#include "editor/createremap/newremaptemplate.h"
#include "editor/model/templatematcher.h"
#include "editor/tedswindow/editornodewindowfactory.h"
#include "platform/base/clock.h"
#include "platform/base/scopedhook.h"
#include "platform/qt/qtservices.h"
#include "shell/iface/iface.h"
#include "shell/mainwindow/mainf.h"
#include "shell/jobs/jobqueue.h"
#include "shell/mainwindow/mainjobs.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/windowgraveyard.h"
#include "sim/onewire/simbackend.h"
#include "sim/onewire/simnetwork.h"
#include "shell/nodewindows/shellnodewindowfactory.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kTargetMs = 100;
constexpr int kClicks = 15;
const char* kBridge = "190000005CA6572D";  // bridge sensor TEDS on a DS2431

// Lets events run until done() or the timeout, sleeping in the event loop between looks
// of step each; false at the timeout.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout,
             std::chrono::milliseconds step = std::chrono::milliseconds(10))
{
    const auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        platform::clock().pause(step);
    }
    return true;
}

QTreeWidgetItem* tedsRecord(QTreeWidget* tree)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).contains(kBridge) && (*it)->childCount() == 1 && (*it)->child(0)->text(0) == "TEDS")
            return (*it)->child(0);
    return nullptr;
}

QWidget* bridgeWindow()
{
    const int k = shell::NodeIndexFromId(kBridge);
    return k < 0 ? nullptr : dynamic_cast<QWidget*>(shell::record(k)->obj.get());
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform's notes on what it cannot do are no measurement.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (!text.startsWith("This plugin does not support"))
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    QApplication qapp(argc, argv);
    platform::ScopedHook<platform::EventPump> pump{&platform::setEventPump, platform::qtEventPump()};
    const fs::path dir = fs::temp_directory_path() / ("tedsmith-click-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto& core = core::coreState();
    core.ProgramFolder = TS_DATA_DIR;
    core.IniPath = dir / "QT8061_Inifile.txt";
    core::listsState().FieldTagList = std::make_unique<core::Fieldtags>(fs::path(TS_DATA_DIR));
    core::ParseTemplateFile("IEEE_Templates.tdl");
    core::ReadManufacturerList(fs::path(TS_DATA_DIR) / "ManufacturerList.xdl", core::listsState().Manufacturers);
    auto net = std::make_shared<platform::sim::SimNetwork>();
    std::string error;
    if (!net->loadFile(fs::path(TS_DATA_DIR) / "demo-network.txt", error)) {
        std::fprintf(stderr, "network: %s\n", error.c_str());
        return 1;
    }
    platform::useSimulatedNetwork(net);
    shell::ShellNodeWindowFactory others;
    editor::EditorNodeWindowFactory windows(others);

    int rc = 0;
    {
        // As the program registers them: the node machinery, the template dialog every match
        // prepares, the main window's hooks from construction and its queue's from Form_Load.
        app::NodeWiring nodes{{.windows = &windows}};
        editor::NewRemapTemplate templateDialog;
        platform::ScopedHook<editor::TemplateDialogHook*> dialogHook{&editor::setTemplateDialogHook, &templateDialog};
        shell::MainF main;
        app::MainWindowHooks mainHooks(main);
        main.endProgram = [](int) {};
        app::MainWindowQueueHooks queueHooks(main);
        main.Form_Load();
        main.show();
        main.mnuIF_p_Com[1]->trigger();
        main.mnuIF_p_Driver[shell::kDriverDemo]->trigger();
        main.MnuSetupIF[0]->trigger();
        QTreeWidgetItem* item = nullptr;
        if (!waitFor([&] { return (item = tedsRecord(main.TRTreeView)) != nullptr; }, std::chrono::seconds(30))) {
            std::fprintf(stderr, "the scan did not show the bridge sensor's TEDS within 30 s (%d tree rows, mode %s)\n",
                         main.TRTreeView->topLevelItemCount(), shell::MainJobs::scanning() ? "scanning" : "not scanning");
            rc = 1;
        }
        std::vector<double> ms;
        std::uint64_t searches = 0;
        for (int i = 0; i < kClicks && rc == 0; ++i) {
            // A different moment of the tick each time.
            waitFor([] { return false; }, std::chrono::milliseconds(137 + 61 * i % 400));
            item = tedsRecord(main.TRTreeView);
            if (!item) {
                std::fprintf(stderr, "the bridge sensor left the tree\n");
                rc = 1;
                break;
            }
            main.TRTreeView->scrollToItem(item);
            const QPoint at = main.TRTreeView->visualItemRect(item).center();
            if (i == 1)
                searches = editor::TemplateMatcher::searches();
            const auto t0 = Clock::now();
            QTest::mouseClick(main.TRTreeView->viewport(), Qt::LeftButton, {}, at);
            if (!waitFor([] { return bridgeWindow() && bridgeWindow()->isVisible(); }, std::chrono::seconds(5),
                         std::chrono::milliseconds(1))) {
                std::fprintf(stderr, "click %d: no window\n", i + 1);
                rc = 1;
                break;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            bridgeWindow()->hide();
        }
        if (rc == 0) {
            searches = editor::TemplateMatcher::searches() - searches;
            std::sort(ms.begin(), ms.end());
            const bool ok = ms.back() <= kTargetMs;
            std::printf("%-44s min %7.1f ms  median %7.1f ms  max %7.1f ms  (%d clicks, target <= %.0f ms) %s\n",
                        "tree click to TEDS window shown", ms.front(), ms[ms.size() / 2], ms.back(), kClicks,
                        kTargetMs, ok ? "ok" : "TOO SLOW");
            std::printf("%-44s %llu  (target 0: the TEDS did not change) %s\n", "library searches after the first click",
                        static_cast<unsigned long long>(searches), searches == 0 ? "ok" : "TOO MANY");
            rc = ok && searches == 0 ? 0 : 1;
        }
        shell::jobQueue().reset();
        shell::releaseAllNodes();
        shell::collectDeferred();
        shell::destroyDeferredNow();
    }
    windows.releaseShared();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
