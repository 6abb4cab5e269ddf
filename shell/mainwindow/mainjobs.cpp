/*
 * Drives the main window's job queue. The 1000 ms timer tick and the zero-delay runs of posted
 * jobs both go through runQueue, which turns a core::ProgramEnd thrown by a job into end() and
 * then puts the models' state back into the window through show_. doJob dispatches the window's
 * numbered jobs to the interface model, its modes or the host, and post keeps at most one job 8
 * waiting. The ending_ flag latches the way out: once end has run, neither ticks nor posted runs
 * do anything.
 */
#include "shell/mainwindow/mainjobs.h"

#include "core/base/message.h"
#include "shell/iface/ifacestate.h"
#include "shell/iface/neighbourwindows.h"
#include "shell/nodes/doscan.h"

#include <QCursor>
#include <QGuiApplication>

namespace shell {

MainJobs::MainJobs(JobsOf<MainJob>& window, Iface& iface, MainHost& host, std::function<void()> show)
    : window_(window), iface_(iface), host_(&host), show_(std::move(show))
{
    timer_.setInterval(1000);
    // The timer is the connection's context object, so the connection goes away with timer_ and no
    // tick can reach a destroyed MainJobs.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
}

bool MainJobs::scanning() { return ifaceState().CommMode == kModeScanning; }

void MainJobs::scheduleRun()
{
    // A zero-delay single shot runs once control returns to the event loop; with timer_ as context
    // it is dropped if this object is destroyed first.
    QTimer::singleShot(0, &timer_, [this] { runPosted(); });
}

void MainJobs::applyHourglass(bool on)
{
    // Switching on pushes a wait cursor only when none is set; switching off pops every stacked
    // override cursor, however many were pushed.
    if (on && !QGuiApplication::overrideCursor())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (!on)
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
}

void MainJobs::tick() { runQueue([] { jobQueue().tick(); }); }

void MainJobs::runPosted() { runQueue([] { jobQueue().runPosted(); }); }

void MainJobs::runQueue(const std::function<void()>& run)
{
    // After end() nothing more runs, whether from the timer or from a pending single shot.
    if (ending_)
        return;
    try {
        run();
    } catch (const core::ProgramEnd& end) {
        this->end(end.exitCode);
    }
    // The controls are refreshed even when the run ended the program.
    show_();
}

void MainJobs::doJob(MainJob job, const JobParam& jobParam, NodeTree::Handle selected)
{
    // Every job takes its parameter as an int.
    const int param = static_cast<int>(paramAsInteger(jobParam));
    switch (job) {
    case MainJob::RescanAll:
        // Drop every node and scan again.
        host_->updateNodes();
        break;
    case MainJob::SetCommMode:
        iface_.modes.SetMode(param);
        break;
    case MainJob::SelectTreeNode:
        host_->selectTreeNode(selected);
        break;
    case MainJob::EnableTree:
        iface_.treeEnabled = true;
        break;
    case MainJob::SetInterface:
        iface_.Set_IF(param);
        break;
    case MainJob::ScanUnlessRefilled:
        // Behind the request's job 1, whose pass has just refilled the list: no second pass.
        scanUnlessRefilled();
        break;
    case MainJob::SetCommModeOptions:
        iface_.modes.SetModeO(param);
        break;
    case MainJob::ScanAndShowServer:
        job8();
        break;
    case MainJob::ActivateInterface:
        iface_.ActivateIF();
        break;
    // An unknown job only shows the message; the controls are still refreshed below.
    default:
        core::MsgBox("No such job in MainF");
        break;
    }
    show_();
}

void MainJobs::job8()
{
    // Runs after the jobs the activation posted: while others wait, go behind them.
    if (jobQueue().JobQueLast() > 0) {
        inJob8_ = true;
        post(MainJob::ScanAndShowServer, 0LL);
        inJob8_ = false;
        return;
    }
    scanUntilPassEnds();
    requestServerWindow().show();
}

void MainJobs::post(MainJob subno, JobParam param)
{
    auto& q = jobQueue();
    if (subno == MainJob::ScanAndShowServer) {
        // At most one job 8 waits; the running one does not count.
        const auto& que = q.JobQue();
        // While job 8 re-posts itself, the queue's first entry is skipped: the running one does
        // not count.
        const std::size_t first = inJob8_ ? 1 : 0;
        for (std::size_t i = first; i < que.size(); ++i)
            if (que[i].subno == static_cast<int>(MainJob::ScanAndShowServer) && que[i].target() == &window_)
                return;
    }
    q.Insert_In_JobQue(window_, subno, std::move(param));
}

void MainJobs::end(int exitCode)
{
    if (ending_)
        return;
    // The flag is set before any step, so a call to end() made while these steps run returns at
    // once.
    ending_ = true;
    timer_.stop();
    jobQueue().TimeoutJobQue();
    requestServerWindow().unload();
    iface_.modes.closeSound();
    host_->endProgram(exitCode);
}

} // namespace shell
