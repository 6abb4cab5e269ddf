// The main window's File, Tools, Debug and Help menus and the volume bar.

#include "tests/shell/mainwindow/mainffixture.h"

#include "shell/infodialogs/about.h"
#include "shell/infodialogs/generalinfo.h"

#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

namespace mainf_test {
namespace {

using shell::kDriverCaptions;

// Fixture with a helper that dismisses the next modal dialog and notes what it saw.
class MainFMenusTest : public MainFTest {
protected:
    // Closes the modal dialog that opens next, noting its title and whether job intake
    // was stopped while it was open.
    void closeNextDialog()
    {
        // A zero-delay single shot runs from inside the dialog's own event loop, once exec() has
        // made it the active modal widget. Without it, the trigger call would block forever.
        QTimer::singleShot(0, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // With no modal dialog nothing is recorded, so dialogTitle stays empty and the test's
            // check fails.
            if (!d)
                return;
            dialogTitle = d->windowTitle().toStdString();
            // Read while the dialog is open, so tests can prove intake is stopped during it.
            intakeWhileOpen = shell::jobQueue().JobsEnabled();
            // filesText changes only when the dialog has a Files_loaded box.
            if (auto* files = d->findChild<QPlainTextEdit*>("Files_loaded"))
                filesText = files->toPlainText().toStdString();
            // reject closes the dialog, so the menu trigger returns.
            d->reject();
        });
    }
    std::string dialogTitle;
    std::string filesText;
    // Starts true, so a dialog that never opened cannot pass as one that stopped intake.
    bool intakeWhileOpen = true;
};

TEST_F(MainFMenusTest, ItemsAndWhatIsEnabledBeforeTheirWindowsExist)
{
    formLoad();
    auto caption = [](QAction* a) { return a->text().toStdString(); };
    EXPECT_EQ(caption(main->mnufile[0]), "Read TEDS");
    EXPECT_EQ(caption(main->mnufile[1]), "Exit");
    EXPECT_EQ(caption(main->mnuTools[4]), "Compile Description file");
    // Captions are compared exactly as shown, trailing and doubled spaces included.
    EXPECT_EQ(caption(main->mnuDebug[2]), "Trace ");
    EXPECT_EQ(caption(main->mnuDebug[3]), "Read Err? after send");
    EXPECT_EQ(caption(main->mnuDebug[4]), "Mixer info to  trace window");
    EXPECT_EQ(caption(main->mnuhelp[0]), "press F1 to get help");
    EXPECT_EQ(caption(main->mnuhelp[1]), "General information");
    EXPECT_EQ(caption(main->mnuhelp[2]), "About Tedsmith");
    // File and Tools wait for an interface; windows not registered leave their items off.
    EXPECT_FALSE(main->mFile->isEnabled());
    EXPECT_FALSE(main->mTools->isEnabled());
    EXPECT_FALSE(main->mnufile[0]->isEnabled());
    EXPECT_FALSE(main->mnuTools[0]->isEnabled());
    EXPECT_FALSE(main->mnuTools[4]->isEnabled());
    EXPECT_TRUE(main->mnuTools[2]->isEnabled());
    EXPECT_TRUE(main->mnuTools[5]->isEnabled());
    EXPECT_FALSE(main->mnuDebug[1]->isEnabled());
    int compiles = 0;
    // The compile action checks that intake is stopped while it runs.
    menus.actions[shell::MenuWindow::CompileDescription] = [&] {
        ++compiles;
        EXPECT_FALSE(shell::jobQueue().JobsEnabled());
    };
    // showState reads again which windows are registered and enables their items; Compile becomes
    // usable only after this.
    main->showState();
    EXPECT_TRUE(main->mnuTools[4]->isEnabled());
    main->mnuTools[4]->trigger();
    EXPECT_EQ(compiles, 1);
    // Intake is back on once the action returns.
    EXPECT_TRUE(shell::jobQueue().JobsEnabled());
}

TEST_F(MainFMenusTest, TraceAndReadErrToggle)
{
    formLoad();
    std::vector<bool> traceCalls;
    // Records each request to show or hide the trace window.
    menus.trace = [&](bool on) { traceCalls.push_back(on); };
    core::setTraceOn(false);
    main->mnuDebug[2]->trigger();
    EXPECT_TRUE(core::traceOn());
    EXPECT_TRUE(main->mnuDebug[2]->isChecked());
    main->mnuDebug[2]->trigger();
    EXPECT_FALSE(core::traceOn());
    // A third trigger turns tracing on again, so the close box below has a tick to remove.
    main->mnuDebug[2]->trigger();
    // The window's own close box unticks the item.
    main->traceWindowClosed();
    EXPECT_FALSE(main->mnuDebug[2]->isChecked());
    EXPECT_FALSE(core::traceOn());
    // Three calls from the three triggers; the close box adds none.
    EXPECT_EQ(traceCalls, (std::vector<bool>{true, false, true}));

    // Read Err? toggles ErrAfterSend and its tick together.
    main->mnuDebug[3]->trigger();
    EXPECT_TRUE(device::deviceState().ErrAfterSend);
    EXPECT_TRUE(main->mnuDebug[3]->isChecked());
    main->mnuDebug[3]->trigger();
    EXPECT_FALSE(device::deviceState().ErrAfterSend);
}

TEST_F(MainFMenusTest, MixerDumpClosesAndReopensAnOpenMixer)
{
    setting("Com port", "1");
    setting("Interface", kDriverCaptions[shell::kDriverDemo]);
    formLoad();
    // Drops the open and set calls made at load.
    mixer.calls.clear();
    // The dump closes the mixer and reopens it at the stored volume and mute.
    main->mnuDebug[4]->trigger();
    EXPECT_EQ(mixer.calls, (std::vector<std::string>{"close", "open 5000 1"}));
    // The volume bar sends its value with the mute box's state.
    mixer.calls.clear();
    // Moving the bar sends 7000 with mute still 1.
    main->VolScroll->setValue(7000);
    EXPECT_EQ(mixer.calls, (std::vector<std::string>{"set 7000 1"}));
    // Exit: the mixer restores the card and the program ends through the one way out.
    mixer.calls.clear();
    // Exit closes the mixer and ends once with code 0.
    main->mnufile[1]->trigger();
    EXPECT_EQ(mixer.calls, (std::vector<std::string>{"close"}));
    EXPECT_EQ(ended, (std::vector<int>{0}));
}

TEST_F(MainFMenusTest, AboutAndGeneralInformationAreModalWithIntakeStopped)
{
    // Set before load.
    core::coreState().ProgramVersion = "1.2.3";
    formLoad();
    // Armed before the trigger, because the trigger does not return until the dialog is closed.
    closeNextDialog();
    main->mnuhelp[2]->trigger();
    EXPECT_EQ(dialogTitle, "Tedsmith - About");
    EXPECT_FALSE(intakeWhileOpen);
    // Intake is enabled again after the dialog closes.
    EXPECT_TRUE(shell::jobQueue().JobsEnabled());
    closeNextDialog();
    main->mnuhelp[1]->trigger();
    EXPECT_EQ(dialogTitle, "Tedsmith - General information");
    EXPECT_FALSE(intakeWhileOpen);
}

TEST_F(MainFMenusTest, HelpItemOpensTheMainWindowsTopic)
{
    formLoad();
    std::vector<int> topics;
    // Records the topic ids asked for instead of opening help.
    main->showHelp = [&](int t) {
        topics.push_back(t);
        return true;
    };
    main->mnuhelp[0]->trigger();
    // 10 matches the HelpContextID checked after load.
    EXPECT_EQ(topics, (std::vector<int>{10}));
}


// The main window's help page quotes each menu caption as the menu shows it ("&&" shows one
// "&", a single "&" marks the access key and is not shown).
TEST_F(MainFMenusTest, TheHelpPageQuotesTheCaptionsAsTheMenusShowThem)
{
    formLoad();
    // The page file for topic 10 comes from the test data folder.
    const auto page = testing_support::readAll(testing_support::dataDir() / "help" / "topic-10.html");
    ASSERT_FALSE(page.empty());
    QString text = QString::fromStdString(page);
    // Undoes the three escapes the page uses, so captions holding &, > or < compare as plain text.
    text.replace("&amp;", "&").replace("&gt;", ">").replace("&lt;", "<");
    const auto shown = [](QString caption) {
        // Example: "Save &&As" keeps one "&" through the placeholder, while the access-key "&" in
        // "&File" is removed, giving "Save &As" and "File".
        caption.replace("&&", QChar(0x1));
        caption.remove('&');
        caption.replace(QChar(0x1), "&");
        return caption;
    };
    int checked = 0;
    for (QAction* top : main->menuBar()->actions()) {
        // Top-level items without a menu, and the Help menu itself, are skipped.
        if (!top->menu() || shown(top->text()) == "Help")
            continue;
        for (QAction* a : top->menu()->actions()) {
            std::vector<QAction*> items{a};
            // Goes one submenu level deep.
            if (a->menu())
                for (QAction* sub : a->menu()->actions())
                    items.push_back(sub);
            for (QAction* item : items) {
                const QString caption = shown(item->text()).trimmed();
                // Only captions whose raw text holds an "&" are checked, so items with no access
                // key and no "&&" are skipped.
                if (item->isSeparator() || caption.isEmpty() || item->text().contains("&") == false)
                    continue;
                ++checked;
                // Looks for an opening quote followed by the shown caption; no closing quote is
                // required.
                EXPECT_TRUE(text.contains("\"" + caption)) << "the page does not quote \"" << caption.toStdString() << "\" as the menu shows it";
            }
        }
    }
    // Fails if no item qualified, so an empty menu bar cannot pass.
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace mainf_test
