/*
 * Tests of JobQueue, a first-in first-out list of posts, each made of a target, a job number and a
 * parameter. tick() or runPosted() drains the list, calling the target's DoJob and then its
 * Refresh for each job. Recorder stands in for a window: it logs "name:number:parameter" and
 * "name:refresh" into a shared vector, and an optional hook lets a job post more jobs, throw or
 * call back into the queue. Intake opens with StartJobQue. TimeoutJobQue closes it again, yet jobs
 * already queued still run. RunAtOnce adds a scheduleRun hook, so a post to an idle queue asks for
 * one later runPosted, which nextTurn() plays out.
 */
#include "shell/jobs/jobqueue.h"

#include "core/base/message.h"
#include "core/base/trace.h"
#include "platform/base/messagebox.h"
#include "tests/kit/memorytrace.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/support/testjob.h"

#include <gtest/gtest.h>

#include <stdexcept>

using shell::JobQueue;
using shell::JobParam;
using testing_support::testJob;
using testing_support::TestJob;

namespace {

struct Recorder : shell::JobsOf<TestJob> {
    JobQueue& q;
    std::string nm;
    std::vector<std::string>* log;
    // Runs after the log line with the job's number and parameter.
    std::function<void(Recorder&, int, const JobParam&)> onJob;
    // Both recorders write to the same log, so the order in which jobs from different targets run
    // is visible.
    Recorder(JobQueue& q, std::string n, std::vector<std::string>* l) : q(q), nm(std::move(n)), log(l) {}
    void DoJob(TestJob job, const JobParam& param) override
    {
        const int n = static_cast<int>(job);
        // A long long 1 prints as "1", a string "x" prints as "x", and a missing parameter prints
        // as nothing, which gives "MainF:1:".
        log->push_back(nm + ":" + std::to_string(n) + ":" + shell::paramAsText(param));
        if (onJob)
            onJob(*this, n, param);
    }
    void Refresh() override { log->push_back(nm + ":refresh"); }
    std::string name() const override { return nm; }
};

class JobQueueTest : public ::testing::Test {
protected:
    JobQueue q;
    std::vector<std::string> log;
    core::MemoryTrace trace;
    core::ScopedTrace scopedTrace{trace, true};
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scopedBox{box};
    Recorder a{q, "MainF", &log};
    Recorder b{q, "TedsF", &log};
};

TEST_F(JobQueueTest, RunsFifoWithTraceLines)
{
    q.StartJobQue();
    q.Insert_In_JobQue(a, testJob(5), 1LL);
    // After each insert, the trace gives the target, the job number and the new queue size.
    EXPECT_EQ(trace.lines.back(), "insert job in que, object:MainF subno: 5 que size now 1");
    q.Insert_In_JobQue(b, testJob(2), std::string("x"));
    q.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"MainF:5:1", "MainF:refresh", "TedsF:2:x", "TedsF:refresh"}));
    EXPECT_EQ(trace.lines[2], "done job, object:MainF subno: 5 que size now: 1");
    EXPECT_EQ(trace.lines[3], "done job, object:TedsF subno: 2 que size now: 0");
    // JobQueLast is the index of the last job, so -1 means empty and 0 means one job is waiting.
    EXPECT_EQ(q.JobQueLast(), -1);
    EXPECT_FALSE(q.HourGlass());
}

TEST_F(JobQueueTest, DroppedWhileIntakeStopped)
{
    // Before StartJobQue and after TimeoutJobQue, posts are dropped without a trace, so only the
    // single accepted insert is traced.
    q.Insert_In_JobQue(a, testJob(1));
    EXPECT_EQ(q.JobQueLast(), -1);
    q.StartJobQue();
    q.Insert_In_JobQue(a, testJob(1));
    q.TimeoutJobQue();
    q.Insert_In_JobQue(a, testJob(2));
    EXPECT_EQ(q.JobQueLast(), 0);
    EXPECT_EQ(trace.lines.size(), 1u);
    // Jobs posted before the stop still run.
    q.tick();
    EXPECT_EQ(log.front(), "MainF:1:");
}

TEST_F(JobQueueTest, SelfRepostRunsLastInSameTick)
{
    q.StartJobQue();
    int runs = 0;
    a.onJob = [&](Recorder& r, int n, const JobParam&) {
        // Job 8 reposts itself once. The repost is queued behind b's job and still runs within the
        // same tick.
        if (n == 8 && ++runs == 1)
            q.Insert_In_JobQue(r, testJob(8));
    };
    q.Insert_In_JobQue(a, testJob(8));
    q.Insert_In_JobQue(b, testJob(1));
    q.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"MainF:8:", "MainF:refresh", "TedsF:1:", "TedsF:refresh", "MainF:8:", "MainF:refresh"}));
}

TEST_F(JobQueueTest, EachJobRunsWithTheNumberAndParameterItWasPostedWith)
{
    // The first job posts many more while it runs, so the queue's storage moves under it:
    // it keeps its own parameter, and every job gets its own, not the head entry's.
    q.StartJobQue();
    const std::string own(40, '#');
    std::vector<std::string> expected{"MainF:1:" + own, "MainF:refresh"};
    auto text = [](int i) { return std::string(40, static_cast<char>('a' + i % 26)); };
    std::string afterPosting;
    a.onJob = [&](Recorder&, int n, const JobParam& param) {
        if (n != 1)
            return;
        // Odd numbers go to a and even numbers to b. text(i) repeats one letter 40 times, for
        // example i = 2 gives 40 'c's.
        for (int i = 2; i <= 100; ++i)
            q.Insert_In_JobQue(i % 2 ? a : b, testJob(i), text(i));
        // The parameter is read after all the posts, so it must still hold its own text.
        afterPosting = shell::paramAsText(param);
    };
    for (int i = 2; i <= 100; ++i) {
        const std::string who = i % 2 ? "MainF" : "TedsF";
        expected.push_back(who + ":" + std::to_string(i) + ":" + text(i));
        expected.push_back(who + ":refresh");
    }
    q.Insert_In_JobQue(a, testJob(1), own);
    q.tick();
    EXPECT_EQ(afterPosting, own);
    EXPECT_EQ(log, expected);
}

TEST_F(JobQueueTest, ScanPassRunsFirstWhileScanning)
{
    q.StartJobQue();
    int steps = 0;
    // The pass repeats scanStep until it returns false. Here it returns true, true, false, which
    // gives three scans before the job runs.
    q.isScanning = [] { return true; };
    q.scanStep = [&] {
        log.push_back("scan");
        return ++steps < 3;
    };
    q.Insert_In_JobQue(a, testJob(1));
    q.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"scan", "scan", "scan", "MainF:1:", "MainF:refresh"}));
}

TEST_F(JobQueueTest, EndlessScanIsCutShort)
{
    q.isScanning = [] { return true; };
    int steps = 0;
    // A step that never returns false is stopped at exactly kMaxScanSteps.
    q.scanStep = [&] { return ++steps > 0; };
    q.tick();
    EXPECT_EQ(steps, JobQueue::kMaxScanSteps);
}

TEST_F(JobQueueTest, FailingJobIsRemovedAndReported)
{
    q.StartJobQue();
    // The exception is caught: the failing job leaves the queue, its message goes into the message
    // box, and b's job still runs after it.
    a.onJob = [](Recorder&, int, const JobParam&) { throw std::runtime_error("bus gone"); };
    q.Insert_In_JobQue(a, testJob(3));
    q.Insert_In_JobQue(b, testJob(4));
    q.tick();
    EXPECT_EQ(q.JobQueLast(), -1);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_NE(box.shown[0].prompt.find("bus gone"), std::string::npos);
    EXPECT_EQ(log.back(), "TedsF:refresh");
}

TEST_F(JobQueueTest, JobOfDestroyedTargetIsDropped)
{
    q.StartJobQue();
    auto gone = std::make_unique<Recorder>(q, "SwitchF", &log);
    q.Insert_In_JobQue(*gone, testJob(1));
    // The target is destroyed before the tick, so its job is dropped and traced, and DoJob is
    // never called.
    gone.reset();
    q.tick();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(trace.lines.back(), "dropped job, object gone:SwitchF subno: 1");
}

TEST_F(JobQueueTest, TicksDoNotNest)
{
    q.StartJobQue();
    // A tick called from inside a job returns without running anything. Four lines means each job
    // ran once and refreshed once.
    a.onJob = [&](Recorder&, int, const JobParam&) { q.tick(); };
    q.Insert_In_JobQue(a, testJob(1));
    q.Insert_In_JobQue(b, testJob(1));
    q.tick();
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(JobQueueTest, HourglassFollowsQueue)
{
    std::vector<bool> seen;
    // The hourglass is applied on every change: on for a post, off at TimeoutJobQue even though a
    // job is still waiting, on again at StartJobQue, and off when the tick empties the queue.
    q.applyHourglass = [&](bool on) { seen.push_back(on); };
    q.StartJobQue();
    q.Insert_In_JobQue(a, testJob(1));
    EXPECT_TRUE(q.HourGlass());
    q.TimeoutJobQue();
    EXPECT_FALSE(q.HourGlass());
    q.StartJobQue();
    EXPECT_TRUE(q.HourGlass());
    q.tick();
    EXPECT_FALSE(q.HourGlass());
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

// --- A post to an idle queue runs at the next turn of the event loop ------------------

class RunAtOnce : public JobQueueTest {
protected:
    RunAtOnce()
    {
        // Each request for a run is counted. The queue always reports scanning, but one step ends
        // the pass, so a pass logs a single "scan".
        q.scheduleRun = [this] { ++asked; };
        q.isScanning = [] { return true; };
        q.scanStep = [this] {
            log.push_back("scan");
            return false;
        };
    }
    // The event loop's next turn: the run asked for, if any.
    void nextTurn()
    {
        // A run happens only when a request is pending, which models one event for each request.
        if (asked > done) {
            done = asked;
            q.runPosted();
        }
    }
    int asked = 0;
    int done = 0;
};

TEST_F(RunAtOnce, APostToTheIdleQueueAsksOnceAndRunsWithoutAScanPass)
{
    q.StartJobQue();
    q.Insert_In_JobQue(a, testJob(3));
    q.Insert_In_JobQue(b, testJob(0));
    // Two posts give only one request, because only the post into an empty queue asks.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(q.HourGlass());
    nextTurn();
    // The log has no "scan", because runPosted does no scan pass.
    EXPECT_EQ(log, (std::vector<std::string>{"MainF:3:", "MainF:refresh", "TedsF:0:", "TedsF:refresh"}));
    EXPECT_EQ(q.JobQueLast(), -1);
    EXPECT_FALSE(q.HourGlass());
    // The next post asks again; the periodic tick still scans.
    q.Insert_In_JobQue(a, testJob(1));
    EXPECT_EQ(asked, 2);
    nextTurn();
    // A later tick with an empty queue still logs its single scan.
    q.tick();
    EXPECT_EQ(log.back(), "scan");
}

TEST_F(RunAtOnce, JobsRunInTheOrderATickRunsThem)
{
    // Jobs that post jobs (one of them for itself, as job 8 does) and one posted while
    // intake is stopped: the same order from a run at once and from a tick's drain.
    auto scenario = [this](bool atOnce) {
        log.clear();
        q.reset();
        // The same scenario runs once with a tick and once with a run. For the tick variant
        // scheduleRun is null, so requests are counted only in the second scenario, which gives
        // asked = 1.
        q.scheduleRun = atOnce ? std::function<void()>([this] { ++asked; }) : nullptr;
        q.StartJobQue();
        int reposts = 0;
        a.onJob = [&](Recorder& r, int n, const JobParam&) {
            if (n == 8 && ++reposts == 1)
                q.Insert_In_JobQue(r, testJob(8));
            if (n == 5)
                q.Insert_In_JobQue(b, testJob(4), 2LL);
        };
        b.onJob = [&](Recorder&, int n, const JobParam&) {
            if (n == 1) {
                q.TimeoutJobQue();
                q.Insert_In_JobQue(a, testJob(9));
                q.StartJobQue();
            }
        };
        q.Insert_In_JobQue(a, testJob(8));
        q.Insert_In_JobQue(a, testJob(5), std::string("p"));
        q.Insert_In_JobQue(b, testJob(1));
        if (atOnce)
            nextTurn();
        else
            q.tick();
        a.onJob = nullptr;
        b.onJob = nullptr;
        return log;
    };
    // With scanning off, a tick adds no scan lines, so the two logs can be compared directly.
    q.isScanning = [] { return false; };
    const auto fromTick = scenario(false);
    const auto atOnce = scenario(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(atOnce, fromTick);
    // Jobs 8, 5 and 1 run in the order posted. Then come 8's repost and the 4 that job 5 posted
    // for b. The 9 that b posted while intake was closed never runs.
    EXPECT_EQ(fromTick, (std::vector<std::string>{"MainF:8:", "MainF:refresh", "MainF:5:p", "MainF:refresh", "TedsF:1:",
                                                  "TedsF:refresh", "MainF:8:", "MainF:refresh", "TedsF:4:2",
                                                  "TedsF:refresh"}));
}

TEST_F(RunAtOnce, IntakeRulesAreThoseOfATick)
{
    q.StartJobQue();
    q.Insert_In_JobQue(a, testJob(1));
    q.TimeoutJobQue();
    q.Insert_In_JobQue(a, testJob(2));
    // The post made while intake is closed is dropped and asks for no run.
    EXPECT_EQ(asked, 1);
    // Posted before the stop: runs, with the hourglass on again for it.
    std::vector<bool> seen;
    q.applyHourglass = [&](bool on) { seen.push_back(on); };
    nextTurn();
    EXPECT_EQ(log, (std::vector<std::string>{"MainF:1:", "MainF:refresh"}));
    // Stopping turned the hourglass off. The run turns it on again for the job still waiting and
    // off when it is done.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // While intake is stopped nothing is posted, so nothing asks for a run.
    q.Insert_In_JobQue(a, testJob(3));
    EXPECT_EQ(asked, 1);
}

TEST_F(RunAtOnce, ATickThatComesFirstRunsTheWaitingJobsBeforeItsPass)
{
    q.StartJobQue();
    q.Insert_In_JobQue(a, testJob(3));
    int steps = 0;
    q.scanStep = [&] {
        log.push_back("scan");
        // A click while the pass runs: drained after the pass, asks for no run.
        if (++steps == 1)
            q.Insert_In_JobQue(b, testJob(0));
        return steps < 2;
    };
    q.tick();
    // The tick first runs the waiting job 3, then the two-step pass, then the job posted during
    // the pass. asked stays at 1 because a post made during a tick asks for nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"MainF:3:", "MainF:refresh", "scan", "scan", "TedsF:0:", "TedsF:refresh"}));
    EXPECT_EQ(asked, 1);
    // The run asked for comes late and finds nothing to do.
    log.clear();
    nextTurn();
    EXPECT_TRUE(log.empty());
}

TEST_F(RunAtOnce, RunsNeverNest)
{
    q.StartJobQue();
    a.onJob = [&](Recorder&, int, const JobParam&) {
        // Inside a job, ticking() is true, and both runPosted and tick return without running
        // anything, so each job runs once.
        EXPECT_TRUE(q.ticking());
        q.runPosted();
        q.tick();
    };
    q.Insert_In_JobQue(a, testJob(1));
    q.Insert_In_JobQue(b, testJob(1));
    nextTurn();
    EXPECT_EQ(log, (std::vector<std::string>{"MainF:1:", "MainF:refresh", "TedsF:1:", "TedsF:refresh"}));
    EXPECT_FALSE(q.ticking());
    // A post inside a run asks for nothing: the run drains it.
    EXPECT_EQ(asked, 1);
}

TEST_F(RunAtOnce, WhenNoTickWaitsForTheRunningTickToReturn)
{
    q.StartJobQue();
    std::vector<std::string> order;
    // When no tick is running, the callback runs at once. Registered from inside a job, it waits
    // until the tick returns, so it sees ticking() as false and its post asks for a new run (asked
    // = 2) instead of being drained by the tick that just ended.
    q.whenNoTick([&] { order.push_back("idle"); });
    a.onJob = [&](Recorder&, int, const JobParam&) {
        q.whenNoTick([&] {
            order.push_back("after");
            EXPECT_FALSE(q.ticking());
            q.Insert_In_JobQue(b, testJob(7));
        });
        order.push_back("job");
    };
    q.Insert_In_JobQue(a, testJob(1));
    q.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"idle", "job", "after"}));
    // What it posted waits for the run it asked for.
    EXPECT_EQ(q.JobQueLast(), 0);
    EXPECT_EQ(asked, 2);
    nextTurn();
    EXPECT_EQ(log.back(), "TedsF:refresh");
    EXPECT_EQ(q.JobQueLast(), -1);
}

} // namespace
