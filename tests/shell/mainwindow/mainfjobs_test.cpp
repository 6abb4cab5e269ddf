/*
 * Drives the main window's job handler through the shared job queue. Jobs are posted with
 * Insert_In_JobQue or by startup and menu paths, and tick() runs them. Each test then checks the
 * jobs done in order (doneJobs), the message boxes shown, whether the queue is empty (JobQueLast()
 * of -1) and the interface and mode state. Every test that uses setting() gives its settings
 * before formLoad(), so that load reads them. Other tests cover the menu state after load, the
 * demo adaptor's mixer, unloading a TEDS window and scan error reporting.
 */
#include "tests/shell/mainwindow/mainffixture.h"
#include "tests/support/testjob.h"

#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QCheckBox>

#include <algorithm>
#include <stdexcept>

namespace mainf_test {
namespace {

using shell::kDriverCaptions;

// Adds nothing to the shared fixture; it only groups these tests under their own suite name.
class MainFJobsTest : public MainFTest {};

TEST_F(MainFJobsTest, UnknownJobNumbersShowAPlainMessage)
{
    formLoad();
    auto& q = shell::jobQueue();
    // Numbers 0 and 10 are cast in with no named job behind them, and each must be answered with
    // its own box.
    q.Insert_In_JobQue(*main, static_cast<shell::MainJob>(0), 0LL);
    q.Insert_In_JobQue(*main, static_cast<shell::MainJob>(10), 0LL);
    tick();
    // Two unknown jobs give two boxes, each with the bare prompt, no buttons flag and an empty
    // title.
    ASSERT_EQ(box.shown.size(), 2u);
    for (const auto& m : box.shown) {
        EXPECT_EQ(m.prompt, "No such job in MainF");
        EXPECT_EQ(m.buttons, 0);
        EXPECT_EQ(m.title, "");
    }
    // -1 as the last index means nothing is left queued. Unknown jobs must neither open an
    // interface nor leave paused mode.
    EXPECT_EQ(q.JobQueLast(), -1);
    EXPECT_EQ(device::deviceState().InterfaceType, device::InterfaceType::None);
    EXPECT_EQ(shell::ifaceState().CommMode, shell::kModePaused);
}

TEST_F(MainFJobsTest, ServerStartRunsAfterTheActivationJobs)
{
    network();
    setting("Com port", "1");
    setting("Interface", kDriverCaptions[shell::kDriverDS9097E]);
    setting("IF Active at startup", "1");
    setting("T-block Server Active at startup", "1");
    formLoad();
    // postInitialize posts the jobs chosen by the two "at startup" settings, and they only run at
    // the next tick.
    main->postInitialize();
    tick();
    // Job 8 runs twice. The first time, activation jobs are still waiting and it goes behind them;
    // the second time it starts the server, so server.calls holds a single show.
    EXPECT_EQ(doneJobs(), (std::vector<std::string>{"MainF:9", "MainF:5", "MainF:8", "MainF:2", "MainF:2",
                                                     "MainF:4", "MainF:8"}));
    EXPECT_EQ(server.calls, (std::vector<std::string>{"show"}));
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(MainFJobsTest, AtMostOneServerStartWaits)
{
    network();
    setting("Com port", "1");
    setting("Interface", kDriverCaptions[shell::kDriverDS9097E]);
    setting("T-block Server Active at startup", "1");
    formLoad();
    // Two activations in a row queue two activation runs, yet only one server start job may wait.
    main->iface().ActivateIF();
    main->iface().ActivateIF();
    const auto& que = shell::jobQueue().JobQue();
    // subno is the job number that doneJobs prints after "MainF:".
    EXPECT_EQ(std::count_if(que.begin(), que.end(), [](const auto& e) { return e.subno == 8; }), 1);
    tick();
    // Each time job 8 goes behind the waiting jobs it is the only job 8 in the queue.
    EXPECT_EQ(doneJobs(), (std::vector<std::string>{"MainF:5", "MainF:8", "MainF:5", "MainF:2", "MainF:2", "MainF:4",
                                                     "MainF:8", "MainF:2", "MainF:2", "MainF:4", "MainF:8"}));
    // The server is shown once despite the two activations.
    EXPECT_EQ(server.calls, (std::vector<std::string>{"show"}));
}

TEST_F(MainFJobsTest, StartupWithoutTheInterfaceItemPostsNothing)
{
    setting("Com port", "1");
    setting("Interface", kDriverCaptions[shell::kDriverDS9097E]);
    formLoad();
    // With neither startup setting given, nothing is posted, not even the server start.
    main->postInitialize();
    EXPECT_EQ(shell::jobQueue().JobQueLast(), -1);
}

TEST_F(MainFJobsTest, AFailingJobIsRemovedAndReportedOnce)
{
    formLoad();
    // A switch node id is set so that SetCommMode reaches Set_PIO_fam12, which is replaced below
    // by a stub that throws.
    core::coreState().SwitchNodeId = "5A0000000123AB12";
    main->iface().modes.Set_PIO_fam12 = [](const std::string&, bool, bool) {
        throw std::runtime_error("switch node did not answer");
    };
    shell::jobQueue().Insert_In_JobQue(*main, shell::MainJob::SetCommMode, 1LL);
    tick();
    ASSERT_EQ(box.shown.size(), 1u);
    // The box must carry the exception's text.
    EXPECT_NE(box.shown[0].prompt.find("switch node did not answer"), std::string::npos);
    EXPECT_EQ(shell::jobQueue().JobQueLast(), -1);
    // A second tick proves the failed job was removed and not retried.
    tick();
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(MainFJobsTest, LoadWithComPortButNoInterfaceDisablesActivation)
{
    // A COM port but no interface: activation and both startup items stay off and unticked,
    // although the settings ask for them.
    setting("Com port", "2");
    setting("IF Active at startup", "1");
    setting("T-block Server Active at startup", "1");
    formLoad();
    EXPECT_FALSE(main->MnuSetupIF[0]->isEnabled());
    for (int i = 1; i <= 2; ++i) {
        EXPECT_FALSE(main->mnuIF_p_startup[i]->isEnabled());
        EXPECT_FALSE(main->mnuIF_p_startup[i]->isChecked());
    }
    // mnuIF_p_Com is indexed by port number, so port 2 ticks entry 2.
    EXPECT_TRUE(main->mnuIF_p_Com[2]->isChecked());
    EXPECT_TRUE(main->MnuSetupIF[1]->isEnabled());
    EXPECT_FALSE(main->MnuSetupIF[4]->isVisible());
    EXPECT_EQ(main->TRTreeView->toolTip(), "No interface selected");
    for (auto* o : main->ModeO)
        EXPECT_FALSE(o->isEnabled());
    EXPECT_FALSE(main->mFile->isEnabled());
    // With no ComSpeed setting, the first speed option is chosen.
    EXPECT_TRUE(main->obSpeed[0]->isChecked());
    // 10 is also the topic whose page the menus tests read as topic-10.html.
    EXPECT_EQ(main->HelpContextID, 10);
    EXPECT_TRUE(shell::jobQueue().JobsEnabled());
}

TEST_F(MainFJobsTest, LoadWithTheDemoAdaptorShowsTheSoundControls)
{
    setting("Com port", "3");
    setting("Interface", kDriverCaptions[shell::kDriverDemo]);
    // ComSpeed 7 must end up as the second speed option, obSpeed[1].
    setting("ComSpeed", "7");
    formLoad();
    EXPECT_EQ(main->MnuSetupIF[0]->text(), "Activate interface :  Z&Q Demo adaptor type RV3308");
    EXPECT_TRUE(main->MnuSetupIF[0]->isEnabled());
    EXPECT_TRUE(main->mnuIF_p_Driver[shell::kDriverDemo]->isChecked());
    EXPECT_FALSE(main->mnuIF_p_Driver[shell::kDriverDefault]->isVisible());
    EXPECT_TRUE(main->obSpeed[1]->isChecked());
    // The demo adaptor opens the mixer at 5000 with mute ticked; each mixer call is recorded with
    // the volume and the mute flag.
    EXPECT_EQ(main->VolScroll->value(), 5000);
    EXPECT_TRUE(main->Vol_mute->isChecked());
    EXPECT_FALSE(main->ModeO[2]->isHidden());
    EXPECT_FALSE(main->Vol_mute->isHidden());
    EXPECT_EQ(mixer.calls, (std::vector<std::string>{"open 5000 1", "set 5000 1"}));
    // Search sessions lay the panel out again and leave the mixer alone.
    main->Set_CommModeWindow();
    main->Set_CommModeWindow();
    // The count stays at the two calls made during load.
    EXPECT_EQ(mixer.calls.size(), 2u);
}

TEST_F(MainFJobsTest, UnloadTEDSHidesTheWindowAndDropsItsJobs)
{
    // A stub node window writes its state through pointers, because the test reads destroyed after
    // the object is gone.
    struct Window final : shell::JobsOf<testing_support::TestJob, shell::NodeWindow> {
        bool* hidden;
        bool* destroyed;
        int* jobs;
        Window(bool* h, bool* d, int* j) : hidden(h), destroyed(d), jobs(j) {}
        ~Window() override { *destroyed = true; }
        void Inititiate(int) override {}
        void reqShow() override {}
        bool Visible() const override { return !*hidden; }
        void DoJob(testing_support::TestJob, const shell::JobParam&) override { ++*jobs; }
        std::string name() const override { return "TedsF"; }
        void onUnload() override { *hidden = true; }
    };
    bool hidden = false, destroyed = false;
    int jobs = 0;
    formLoad();
    auto window = std::make_unique<Window>(&hidden, &destroyed, &jobs);
    // One job waits for the window when it is unloaded; jobs stays 0 after the tick because that
    // job is dropped.
    shell::jobQueue().Insert_In_JobQue(*window, testing_support::testJob(1), 0LL);
    std::unique_ptr<shell::NodeWindow> w = std::move(window);
    // UnloadTEDS hides the window through onUnload and empties the owning pointer.
    main->UnloadTEDS(w);
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(hidden);
    tick();
    EXPECT_EQ(jobs, 0);
    EXPECT_EQ(shell::jobQueue().JobQueLast(), -1);
    // The window is destroyed only when deferred deletions are collected.
    shell::collectDeferred();
    EXPECT_TRUE(destroyed);
    main->UnloadTEDS(w);  // already empty: nothing happens
    EXPECT_EQ(w, nullptr);
}

TEST_F(MainFJobsTest, AScanErrorIsReportedOncePerActivation)
{
    // A bus whose every search step throws, so each scan attempt fails the same way.
    struct FailingBus final : shell::ScanBus {
        shell::SearchStep findNext() override { throw std::runtime_error("adapter vanished"); }
        std::optional<shell::TemperatureReading> readTemperature(int) override { return std::nullopt; }
    } bus;
    // Installs bus through setScanBus for the scope of this test.
    platform::ScopedHook<shell::ScanBus*> busHook{&shell::setScanBus, &bus};
    setting("Com port", "1");
    setting("Interface", kDriverCaptions[shell::kDriverDS9097E]);
    formLoad();
    main->MnuSetupIF[0]->trigger();
    // Several ticks in scanning mode meet the same error, yet only one box may appear.
    for (int i = 0; i < 3; ++i)
        tick();
    ASSERT_EQ(shell::ifaceState().CommMode, shell::kModeScanning);
    // The prompt names the failing routine, then a blank line, then the exception text.
    EXPECT_EQ(box.prompts(), (std::vector<std::string>{"Error in Sub 'Doscan'\r\n\r\nError: adapter vanished"}));
    // Choosing another adapter activates it again: the error is news again, once.
    main->mnuIF_p_Driver[shell::kDriverDS9097U]->trigger();
    tick();
    tick();
    // One new box for the new activation, two in all.
    EXPECT_EQ(box.shown.size(), 2u);
}

TEST_F(MainFJobsTest, ModeJobsFromOtherWindows)
{
    formLoad();
    auto& q = shell::jobQueue();
    // The options job with 2 is seen done as job 7 followed by job 2; it leaves option 2 ticked
    // and the mode analog.
    q.Insert_In_JobQue(*main, shell::MainJob::SetCommModeOptions, 2LL);
    tick();
    EXPECT_TRUE(main->ModeO[2]->isChecked());
    EXPECT_EQ(shell::ifaceState().CommMode, shell::kModeAnalog);
    EXPECT_EQ(doneJobs(), (std::vector<std::string>{"MainF:7", "MainF:2"}));
}

TEST_F(MainFJobsTest, JobOneCallsTheNodeListGeneratorsUpdate)
{
    formLoad();
    int updates = 0;
    // UpdateNodes is a replaceable hook, and RescanAll must call it exactly once.
    main->UpdateNodes = [&updates] { ++updates; };
    shell::jobQueue().Insert_In_JobQue(*main, shell::MainJob::RescanAll, 0LL);
    tick();
    EXPECT_EQ(updates, 1);
}

} // namespace
} // namespace mainf_test
