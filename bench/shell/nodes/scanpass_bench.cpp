// The node scan on simulated networks, all in this process on virtual time: the program's
// scan (Doscan steps with the shell's node windows, the node tree shown in a tree widget
// offscreen, the scan light, Qt's event loop run where the scan lets events run, the
// device layer, the TMEX layer) and the simulated network it searches.
//
// Discovery: the first pass, which adds every node, at 100, 500 and 1000 nodes (process
// CPU time, median of 7 at 100 nodes, of 5 above). The simulated bus takes no time of its
// own, so after each step the clock goes on by the bus time the step took, as on a real bus. Targets: CPU per node
// at 1000 nodes within 1.2x of that at 100 (linear), and below the bus time per node (a
// full tree comes as fast as the bus allows); every node in the widget at the pass end.
//
// Steady pass: every node known, none added or removed, at 10, 100 and 500 nodes. Target:
// linear, the pass at 500 nodes within 6x of the pass at 100. The device layer and the
// network alone, measured in the same run, are the reference: where their pass grows
// faster than the nodes (the simulated search is not linear), the program's may grow as
// much, times 1.2.

#include "app/nodewiring.h"
#include "device/drivers/driverstate.h"
#include "core/base/corestate.h"
#include "device/base/devicestate.h"
#include "device/onewire/onewirestate.h"
#include "device/onewire/session.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "platform/base/scopedhook.h"
#include "sim/onewire/simbackend.h"
#include "platform/onewire/tmex.h"
#include "sim/onewire/simnetwork.h"
#include "platform/qt/qtservices.h"
#include "shell/jobs/jobqueue.h"
#include "shell/nodes/doscan.h"
#include "shell/nodes/nodehost.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodetree/nodetreeview.h"
#include "shell/nodes/windowgraveyard.h"
#include "tests/kit/minimalnodewindowfactory.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/kit/virtualclock.h"

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Median CPU of runs of f, in milliseconds.
double medianCpu(int runs, const std::function<void()>& f)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const double t0 = cpuMs();
        f();
        ms.push_back(cpuMs() - t0);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// n nodes: every tenth a 1-kbit EEPROM (its window reads it once, when it is added), every
// twenty-fifth a thermometer (its window hidden: not read), the others ROM-only serial numbers.
std::string network(int n)
{
    std::string text;
    char line[64];
    for (int i = 0; i < n; ++i) {
        const char* family = i % 10 == 3 ? "2D" : i % 25 == 7 ? "10" : "01";
        std::snprintf(line, sizeof line, "node %s:%012X\n", family, 0x10000u + static_cast<unsigned>(i) * 7919u);
        text += line;
    }
    return text;
}

// The main window's part in a step: the scan light.
class Host final : public shell::StandInNodeHost {
public:
    Host() { light.setText("Scanning"); }
    void showScanLight(bool on) override { light.setVisible(on); }
    QLabel light;
};

class Bench {
public:
    Bench()
    {
        widget_.resize(400, 600);
        widget_.show();
        view_.attach(&widget_);
        auto& q = shell::jobQueue();
        q.reset();
        q.StartJobQue();
    }
    ~Bench()
    {
        shell::jobQueue().reset();
        shell::releaseAllNodes();
        view_.attach(nullptr);
        platform::resetTmex();
    }

    struct Result {
        int nodes = 0;
        double firstMs = 0;     // the first pass, which adds every node (median)
        double firstBusMs = 0;  // its bus time
        double scanMs = 0;      // a steady Doscan pass
        double searchMs = 0;    // the device layer's search pass alone
    };

    // The first pass, a step at a time, the clock going on by each step's bus time.
    void discover(platform::sim::SimNetwork& net)
    {
        for (int step = 0; step < shell::JobQueue::kMaxScanSteps; ++step) {
            const auto bus = net.busTime();
            const bool more = shell::scanOneStep();
            clock_.advance(net.busTime() - bus);
            if (!more)
                break;
        }
    }

    // Rows in the widget.
    static int rows(QTreeWidgetItem* item)
    {
        int n = 1;
        for (int i = 0; i < item->childCount(); ++i)
            n += rows(item->child(i));
        return n;
    }
    int widgetRows() const
    {
        int n = 0;
        for (int i = 0; i < widget_.topLevelItemCount(); ++i)
            n += rows(widget_.topLevelItem(i));
        return n;
    }

    bool run(int n, int firstRuns, Result& out)
    {
        platform::resetTmex();
        device::resetDeviceState();
        device::resetOneWireState();
        auto& ds = device::deviceState();
        ds.InterfaceType = device::InterfaceType::Adapter;
        ds.PortNum = 1;
        ds.PortType = 5;
        auto net = std::make_shared<platform::sim::SimNetwork>();
        net->setTranscriptEnabled(false);
        std::string error;
        if (!net->loadDescription(network(n), ".", error)) {
            std::fprintf(stderr, "network: %s\n", error.c_str());
            return false;
        }
        platform::useSimulatedNetwork(net, 5, 1);
        // The first pass adds every node (discovery); the steady passes follow.
        std::vector<double> first;
        for (int i = 0; i < firstRuns; ++i) {
            shell::releaseAllNodes();
            shell::collectDeferred();
            shell::resetScanErrors();
            QCoreApplication::processEvents();
            net->resetBusTime();
            const double t0 = cpuMs();
            discover(*net);
            shell::collectDeferred();
            first.push_back(cpuMs() - t0);
            out.firstBusMs = std::chrono::duration<double, std::milli>(net->busTime()).count();
            const int records = static_cast<int>(shell::nodesState().TrList.size());
            const int treeRows = shell::nodesState().tree.count();
            if (records != n || !box_.shown.empty() || widgetRows() != treeRows) {
                std::fprintf(stderr, "%d nodes: %d records and %d of %d tree rows in the widget after the first pass%s%s\n",
                             n, records, widgetRows(), treeRows, box_.shown.empty() ? "" : ", message: ",
                             box_.shown.empty() ? "" : box_.shown[0].prompt.c_str());
                return false;
            }
        }
        std::sort(first.begin(), first.end());
        out.firstMs = first[first.size() / 2];
        const int runs = n >= 500 ? 7 : n >= 100 ? 15 : 51;
        out.nodes = n;
        out.scanMs = medianCpu(runs, [] { shell::scanUntilPassEnds(); });
        out.searchMs = medianCpu(runs, [] {
            for (bool last = false; !last;) {
                bool found = false;
                std::string id;
                int family = 0;
                if (!device::uLAN_FindNext(found, last, id, family).value_or(false))
                    break;
            }
        });
        if (static_cast<int>(shell::nodesState().TrList.size()) != n) {
            std::fprintf(stderr, "%d nodes: the steady passes changed the list\n", n);
            return false;
        }
        return true;
    }

private:
    platform::VirtualClock clock_;
    platform::ScopedClock scoped_{clock_};
    platform::ScriptedMessageBox box_;
    platform::ScopedMessageBox scopedBox_{box_};
    QTreeWidget widget_;
    shell::NodeTreeView view_;
    Host host_;
    shell::MinimalNodeWindowFactory windows_;
    // As the program registers the node machinery, scanning on every tick.
    app::NodeWiring wiring_{{.windows = &windows_,
                             .host = &host_,
                             .collect = [](int) {},
                             .isScanning = [] { return true; },
                             .scanStep = shell::scanOneStep}};
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::ScopedHook<platform::EventPump> pump{&platform::setEventPump, platform::qtEventPump()};
    core::resetCoreState();
    std::map<int, Bench::Result> results;
    {
        Bench bench;
        for (int n : {10, 100, 500, 1000}) {
            Bench::Result r;
            if (!bench.run(n, n == 10 ? 1 : n == 100 ? 7 : 5, r))
                return 1;
            results[n] = r;
            if (n >= 100)
                std::printf("%-46s %4d nodes  CPU %8.2f ms  (%.3f ms a node; bus %.2f ms a node)\n",
                            "first scan pass (discovery)", n, r.firstMs, r.firstMs / n, r.firstBusMs / n);
        }
        for (int n : {10, 100, 500})
            std::printf("%-46s %4d nodes  CPU %8.2f ms  (%.3f ms a node; device layer and network alone %.2f ms)\n",
                        "steady scan pass", n, results[n].scanMs, results[n].scanMs / n, results[n].searchMs);
    }
    const double perNode100 = results[100].firstMs / 100, perNode1000 = results[1000].firstMs / 1000;
    const double discovery = perNode1000 / perNode100;
    const bool linear = discovery <= 1.2;
    std::printf("%-46s %.2fx  (target: linear, within 1.2x) %s\n", "discovery CPU a node, 1000 against 100 nodes",
                discovery, linear ? "ok" : "TOO SLOW");
    if (!linear)
        std::fprintf(stderr, "discovery: %.3f ms a node at 1000 nodes against %.3f at 100: it grows with the nodes\n",
                     perNode1000, perNode100);
    const double busPerNode = results[1000].firstBusMs / 1000;
    const bool busBound = perNode1000 < busPerNode;
    std::printf("%-46s %.3f  (CPU / bus time at 1000 nodes; target below 1: bus-bound) %s\n",
                "discovery CPU against the bus", perNode1000 / busPerNode, busBound ? "ok" : "TOO SLOW");
    if (!busBound)
        std::fprintf(stderr, "discovery: %.3f ms CPU a node exceeds the bus's %.3f ms a node\n", perNode1000, busPerNode);

    const double growth = results[500].scanMs / results[100].scanMs;
    const double searchGrowth = results[500].searchMs / results[100].searchMs;
    const double allowed = 1.2 * std::max(5.0, searchGrowth);
    const bool steady = growth <= allowed;
    std::printf("%-46s %.2fx  (device layer and network alone %.2fx; target: within %.2fx) %s\n",
                "growth of a steady pass from 100 to 500 nodes", growth, searchGrowth, allowed,
                steady ? "ok" : "TOO SLOW");
    if (!steady)
        std::fprintf(stderr, "steady pass: grows %.2fx from 100 to 500 nodes, more than %.2fx\n", growth, allowed);
    return linear && busBound && steady ? 0 : 1;
}
