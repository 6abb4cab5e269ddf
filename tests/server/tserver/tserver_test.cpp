// The window T_server over its engine: captions, what its controls do, the poll timer
// and the log on show, and the close box.

#include "server/tserver/tserver.h"

#include "core/base/corestate.h"
#include "core/base/settings.h"
#include "platform/base/clock.h"
#include "platform/qt/cp1252.h"
#include "shell/jobs/jobqueue.h"
#include "shell/state/shelllayer.h"
#include "tests/support/freshstate.h"
#include "tests/support/qtapp.h"
#include "tests/support/quietserverhost.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testsupport.h"
#include "tests/support/widgetfit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The program around the window, and the box the window's own messages go to.
struct Outer final : testing_support::QuietServerHost, platform::MessageBoxService {
    // Outer plays both roles the window needs, the host program and the message box, so each test
    // passes it twice and then reads back whether the main window was hidden, whether the program
    // was ended and which messages were raised.
    bool mainWindowVisible() override { return mainVisible; }
    void setMainWindowVisible(bool v) override { mainVisible = v; }
    void endProgram() override { ++ended; }
    // Each prompt is recorded and 0 is returned without waiting, and the other two arguments are
    // ignored, so a message from the window never blocks a test.
    int show(const std::string& prompt, int, const std::string&) override
    {
        messages.push_back(prompt);
        return 0;
    }
    bool mainVisible = true;
    int ended = 0;
    std::vector<std::string> messages;
};

// Every test gets a fresh shell layer and its own temporary folder, used as both program folder
// and settings file, so a working folder stored by one test never reaches the next.
class TServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplication(); }
    void SetUp() override
    {
        core::coreState().ProgramFolder = dir.path();
        core::coreState().IniPath = dir / "settings.txt";
        // Intake of the shared job queue is opened before any window is built, so anything the
        // window posts during the test is taken in.
        shell::jobQueue().StartJobQue();
    }
    testing_support::FreshState<shell::resetShellLayer> fresh;
    testing_support::TempDir dir;
    Outer outer;
};

TEST_F(TServerTest, ShowsTheSettingsAndSwitchesThePollTimer)
{
    core::Inifile_CreateKeyWithValue(core::coreState().IniPath, "T-block workdir", dir.path().string());
    // The stored time has a comma as its decimal mark.
    core::Inifile_CreateKeyWithValue(core::coreState().IniPath, "T-block pooltime", "0,25");
    server::T_server w(outer, outer);
    w.showServer();
    EXPECT_EQ(w.windowTitle(), "Tedsmith - T-block server");
    EXPECT_EQ(w.workdir->text().toStdString(), dir.path().string() + "/");
    // The field shows 0.25 s with one decimal, as "0.3", while the timer below runs on the exact
    // 250 ms.
    EXPECT_EQ(w.PoolTime->text(), "0.3");
    EXPECT_EQ(w.PoolTime->toolTip(), "0.1 sec to 65.5 sec");
    EXPECT_EQ(w.T_block_Server->text(), "Enable server");
    EXPECT_FALSE(w.T_block_Server->isChecked());
    EXPECT_FALSE(w.ServerTimer->isActive());
    // Ticking the box starts the poll timer at the stored 0.25 s, which is 250 ms, and the engine
    // is then expected to report suppressing.
    QTest::mouseClick(w.T_block_Server, Qt::LeftButton);
    EXPECT_TRUE(w.ServerTimer->isActive());
    EXPECT_EQ(w.ServerTimer->interval(), 250);
    EXPECT_TRUE(w.engine.suppressing());
    // A typed time is applied while typing and shown in its committed form afterwards.
    w.PoolTime->setFocus();
    w.PoolTime->clear();
    // The interval follows the keystrokes before Return: "2,5" already gives 2500 ms, and Return
    // only rewrites the field with a point.
    QTest::keyClicks(w.PoolTime, "2,5");
    EXPECT_EQ(w.ServerTimer->interval(), 2500);
    QTest::keyClick(w.PoolTime, Qt::Key_Return);
    EXPECT_EQ(w.PoolTime->text(), "2.5");
    QTest::mouseClick(w.T_block_Server, Qt::LeftButton);
    EXPECT_FALSE(w.ServerTimer->isActive());
}

TEST_F(TServerTest, LogButtonsAndTheCloseBox)
{
    server::T_server w(outer, outer);
    w.showServer();
    // The working folder is set on the engine directly, so the acknowledgement file further down
    // lands in the temporary folder.
    w.engine.WorkingDir = dir.path().string() + "/";
    w.engine.addLog("first");
    w.engine.addLog("second");
    // Each log line arrives in the box with its own trailing newline.
    EXPECT_EQ(w.status->toPlainText(), "first\nsecond\n");
    // Lines are appended, and the box keeps the log's last ones.
    for (std::size_t i = 0; i < server::kLogLinesMax + 500; ++i)
        w.engine.addLog("line " + std::to_string(i));
    // After kLogLinesMax + 500 lines the box may hold kLogLinesMax lines plus the empty block
    // after the last newline, and it must end with the newest line, number kLogLinesMax + 499.
    EXPECT_LE(w.status->blockCount(), static_cast<int>(server::kLogLinesMax) + 1);
    EXPECT_TRUE(w.status->toPlainText().endsWith(
        QString::fromStdString("line " + std::to_string(server::kLogLinesMax + 499) + "\n")));
    QTest::mouseClick(w.cbClearLog, Qt::LeftButton);
    EXPECT_TRUE(w.status->toPlainText().isEmpty());
    QTest::mouseClick(w.acknowledge, Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(dir / "TEDS_ack.txt"));
    // Browse chooses a folder, an empty one too.
    const std::filesystem::path requests = dir / "requests";
    std::filesystem::create_directories(requests);
    // Only one answer is scripted, so the second Browse further down gets no folder, which the
    // window handles like Cancel.
    testing_support::ScriptedFileDialogs dialogs;
    dialogs.choose(requests);
    QTest::mouseClick(w.Browse, Qt::LeftButton);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, platform::FileDialogKind::Folder);
    EXPECT_EQ(dialogs.requests[0].title, "Select working directory for T-block server");
    // The dialog opens on the current working folder with its trailing slash, and the chosen
    // folder is shown with a slash added.
    EXPECT_EQ(dialogs.requests[0].initialDir, dir.path().string() + "/");
    EXPECT_EQ(w.workdir->text().toStdString(), requests.string() + "/");
    // front() is streamed only when the expectation fails, that is when messages is non-empty, so
    // an empty vector is never read.
    EXPECT_TRUE(outer.messages.empty()) << outer.messages.front();
    // Cancel leaves it.
    QTest::mouseClick(w.Browse, Qt::LeftButton);
    EXPECT_EQ(w.workdir->text().toStdString(), requests.string() + "/");
    // Unticking "TEDS editor visible" hides the main window; closing then ends the program.
    QTest::mouseClick(w.EditorVisible, Qt::LeftButton);
    EXPECT_FALSE(outer.mainVisible);
    // The main window is hidden at this point, so closing ends the program exactly once, stores
    // the working folder in the settings and leaves the engine unloaded.
    w.close();
    EXPECT_EQ(outer.ended, 1);
    std::string saved;
    core::Inifile_Read_String_Value(core::coreState().IniPath, "T-block workdir", saved);
    EXPECT_EQ(saved, requests.string() + "/");
    EXPECT_FALSE(w.engine.loaded);
}

TEST_F(TServerTest, ASecondWindowOnTheFolderSaysAnotherProgramServesIt)
{
    core::Inifile_CreateKeyWithValue(core::coreState().IniPath, "T-block workdir", dir.path().string());
    server::T_server first(outer, outer);
    first.showServer();
    EXPECT_FALSE(first.servedBy->isVisible());
    Outer other;
    // The second window gets its own Outer, so its messages and visibility changes stay apart from
    // those of the first window.
    server::T_server second(other, other);
    second.showServer();
    // The expected line is kServedElsewhere, then the folder with a slash, then a fixed tail. It
    // must show in the label and also in the log.
    const std::string line = server::kServedElsewhere + dir.path().string() + "/, this program does not serve it";
    EXPECT_TRUE(second.servedBy->isVisible());
    EXPECT_EQ(second.servedBy->text().toStdString(), line);
    EXPECT_TRUE(second.status->toPlainText().contains(QString::fromStdString(line)));
    // Its manual ack touches nothing there.
    QTest::mouseClick(second.acknowledge, Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(dir / "TEDS_ack.txt"));
    // The first one closed, the second serves the folder at its next poll.
    first.unloadServer();
    QTest::mouseClick(second.T_block_Server, Qt::LeftButton);
    second.engine.ServerTimer_Timer();
    EXPECT_FALSE(second.servedBy->isVisible());
    QTest::mouseClick(second.acknowledge, Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(dir / "TEDS_ack.txt"));
}


// The line that another program serves the folder reads on a light and on a dark desktop.
TEST_F(TServerTest, TheServedElsewhereLineReadsOnALightAndADarkDesktop)
{
    core::Inifile_CreateKeyWithValue(core::coreState().IniPath, "T-block workdir", dir.path().string());
    server::T_server first(outer, outer);
    first.showServer();
    // One pass uses the light palette and one the dark palette. The optional builds the dark
    // palette only in the second pass and drops it when that pass ends.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::optional<testing_support::ScopedDarkPalette> palette;
        if (dark)
            palette.emplace();
        Outer other;
        server::T_server second(other, other);
        second.showServer();
        ASSERT_TRUE(second.servedBy->isVisible());
        second.servedBy->ensurePolished();
        // textContrast must reach 4.5, the usual minimum contrast ratio for body text.
        EXPECT_GE(testing_support::textContrast(*second.servedBy), 4.5);
        // The second window gives up its state before the next pass builds another one, so each
        // pass again meets only the first window's hold.
        second.unloadServer();
    }
    first.unloadServer();
}

} // namespace
