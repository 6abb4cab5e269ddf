// The amplifier tool windows as the program opens them: the terminal and the
// serial-number window loaded once (one switch to the amplifier link each) and hidden
// on close, the terminal's log kept over a second opening from the menu, and the download
// window shown modally by the amplifier window's job 7 and released afterwards.

#include "app/amplifiertoolshost.h"
#include "app/amplifierwindowhost.h"

#include "amplifier/peloxf/peloxf.h"
#include "amplifier/toolwindows/peloxdltemplates.h"
#include "amplifier/toolwindows/peloxmaintenancef.h"
#include "amplifier/toolwindows/peloxtest.h"
#include "app/resetallstate.h"
#include "core/tdl/tdlstate.h"
#include "device/base/devicestate.h"
#include "platform/base/messagebox.h"
#include "platform/base/scopedhook.h"
#include "shell/jobs/jobqueue.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/support/freshstate.h"
#include "tests/support/qtapp.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The switch hook is counted: each tool window's first load switches to the amplifier link once,
// so two loads give two switches.
TEST(AmplifierToolsHost, TerminalAndMaintenanceLoadOnceAndHideOnClose)
{
    testing_support::ensureApplication();
    testing_support::FreshState<app::resetAllState> fresh;
    app::AmplifierToolsHost host;
    int switches = 0;
    host.switchToAmplifierLink = [&] { ++switches; };

    host.Pelox_test();
    auto* terminal = host.terminal();
    ASSERT_NE(terminal, nullptr);
    EXPECT_TRUE(terminal->isVisible());
    // On load the terminal preselects "S_B?" out of its 8 command entries.
    EXPECT_EQ(terminal->Send_Recieve_Pelox->currentText(), "S_B?");
    EXPECT_EQ(terminal->Send_Recieve_Pelox->count(), 8);
    EXPECT_TRUE(device::deviceState().PeloxTestOpen);
    // The model keeps the received text with CRLF; sync shows it in the widget with bare newlines.
    terminal->model().Text2 = "From Pelox : x\r\n";
    terminal->sync();
    EXPECT_EQ(terminal->Text2->toPlainText(), "From Pelox : x\n");
    // Closing only hides the window: the host returns the same object and the log survives the
    // second opening.
    terminal->close();
    EXPECT_FALSE(terminal->isVisible());
    host.Pelox_test();
    EXPECT_EQ(host.terminal(), terminal);
    EXPECT_TRUE(terminal->isVisible());
    EXPECT_EQ(terminal->model().Text2, "From Pelox : x\r\n");
    EXPECT_EQ(terminal->Text2->toPlainText(), "From Pelox : x\n");

    host.Pelox_MaintenanceF();
    auto* maintenance = host.maintenance();
    ASSERT_NE(maintenance, nullptr);
    EXPECT_EQ(maintenance->SerialNo->text(), "0000000");
    EXPECT_EQ(maintenance->windowTitle(), "Tedsmith - Pelox Maintenance");
    maintenance->SerialNo->setText("1234567");
    // The typed serial number outlives the close, because the window is kept rather than rebuilt.
    maintenance->close();
    host.Pelox_MaintenanceF();
    EXPECT_EQ(host.maintenance(), maintenance);
    EXPECT_EQ(maintenance->SerialNo->text(), "1234567");
    EXPECT_EQ(switches, 2);
}

TEST(AmplifierToolsHost, DownloadWindowIsModalFromJob7AndReleased)
{
    testing_support::ensureApplication();
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scopedBox(box);
    testing_support::FreshState<app::resetAllState> fresh;
    auto& q = shell::jobQueue();
    q.StartJobQue();

    app::AmplifierWindowHost host;
    platform::ScopedHook<shell::AmplifierWindow*> amplifierHook{&shell::setAmplifierWindow, &host};
    shell::amplifierWindow().show();
    // Showing the window queued its first chain read; the queue is reset and restarted so only the
    // job queued by the tools menu runs.
    q.reset();
    q.StartJobQue();
    host.window()->model().mnuTools_Click(0);

    bool sawWindow = false, intakeStopped = false;
    // The single shot runs inside the modal loop entered by q.tick(). It records the dialog and
    // whether job intake was stopped, then rejects the dialog to end that loop.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<amplifier::Pelox_DL_Templates*>(QApplication::activeModalWidget());
        sawWindow = w != nullptr;
        intakeStopped = !q.JobsEnabled();
        if (w) {
            EXPECT_EQ(w->windowTitle(), "Tedsmith - Pelox, 6188 Download Templates");
            w->reject();
        }
    });
    q.tick();
    EXPECT_TRUE(sawWindow);
    EXPECT_TRUE(intakeStopped);
    // Once the modal dialog has ended, job intake is enabled again and no modal widget remains.
    EXPECT_TRUE(q.JobsEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // An empty library: nothing qualifies.
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"No templates applies !, please exit"});

    // The window is unloaded while the hook still points at the host.
    shell::amplifierWindow().unload();
}

} // namespace
