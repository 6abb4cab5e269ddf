/*
 * Checks how the main window ends. Closing it or choosing Exit unloads the server window, closes
 * the mixer, calls the end hook once with 0 and stops the job timer. The mayEnd hook can hold back
 * Exit and the close box but is not asked by EndProgram. Also covers startup with a stored
 * amplifier interface whose serial port is missing, and opening that link through the serial
 * control.
 */
#include "tests/shell/mainwindow/mainffixture.h"

#include "device/amplink/peloxtransport.h"

#include <QRadioButton>
#include <QTimer>

namespace mainf_test {
namespace {

using shell::kDriverCaptions;

// Adds nothing to the shared fixture.
class MainFShutdownTest : public MainFTest {};

TEST_F(MainFShutdownTest, ClosingTheWindowUnloadsTheServerClosesTheMixerAndEnds)
{
    setting("Com port", "1");
    setting("Interface", kDriverCaptions[shell::kDriverDemo]);
    formLoad();
    main->show();
    mixer.calls.clear();
    // Closing the window unloads the server and closes the demo adaptor's mixer.
    main->close();
    EXPECT_EQ(server.calls, (std::vector<std::string>{"unload"}));
    EXPECT_EQ(mixer.calls, (std::vector<std::string>{"close"}));
    EXPECT_EQ(ended, (std::vector<int>{0}));
    // The job timer must stop, so no job runs after the end.
    EXPECT_FALSE(main->ProcessJobQue->isActive());
}

TEST_F(MainFShutdownTest, ExitAndTheCloseBoxEndOnlyWhenUnwrittenWorkMayGo)
{
    formLoad();
    main->show();
    int asked = 0;
    bool mayGo = false;
    // mayEnd is asked on each attempt; while it returns false the window stays open and the timer
    // keeps running.
    main->mayEnd = [&] {
        ++asked;
        return mayGo;
    };
    main->mnufile_Click(1);  // File > "Exit"
    main->close();           // the close box
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(server.calls.empty());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->ProcessJobQue->isActive());

    mayGo = true;
    main->mnufile_Click(1);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(ended, (std::vector<int>{0}));
    // A request that ends the program does not ask.
    asked = 0;
    main->EndProgram(0);
    EXPECT_EQ(asked, 0);
}

TEST_F(MainFShutdownTest, ClosingWithoutServerWindowOrMixerStillEnds)
{
    // No server window is registered for this test.
    platform::ScopedHook<shell::RequestServerWindow*> noServer{&shell::setRequestServerWindow, nullptr, &server};
    formLoad();
    main->Form_QueryUnload();
    // This second end request adds nothing: ended keeps a single 0.
    main->EndProgram(3);
    EXPECT_TRUE(mixer.calls.empty());
    EXPECT_EQ(ended, (std::vector<int>{0}));
}

TEST_F(MainFShutdownTest, AStoredInterfaceWhosePortCannotOpenNoLongerEndsTheProgram)
{
    setting("Com port", "4");
    setting("Interface", kDriverCaptions[shell::kDriverPelox]);
    setting("IF Active at startup", "1");
    // The serial port for Com4 is reported missing before load.
    serial->setMissing(true);
    formLoad();
    main->postInitialize();
    tick();
    tick();
    ASSERT_EQ(box.shown.size(), 1u);
    // rfind at position 0 tests that the one box begins with "Com4 (".
    EXPECT_EQ(box.shown[0].prompt.rfind("Com4 (", 0), 0u) << box.shown[0].prompt;
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(server.calls.empty());
    EXPECT_TRUE(shell::jobQueue().JobsEnabled());
    EXPECT_TRUE(main->MnuSetupIF[0]->isEnabled());
    EXPECT_TRUE(main->MnuSetupIF[0]->isVisible());
    // The interface stays None, and the activation item stays usable for another try.
    EXPECT_EQ(device::deviceState().InterfaceType, device::InterfaceType::None);
    // The user picks a port that works.
    serial->setMissing(false);
    main->MnuSetupIF[0]->trigger();
    tick();
    EXPECT_EQ(device::deviceState().InterfaceType, device::InterfaceType::AmplifierLink);
    // Success adds no box.
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(MainFShutdownTest, AmplifierLinkThroughTheWindowsSerialControl)
{
    setting("Com port", "2");
    setting("Interface", kDriverCaptions[shell::kDriverPelox]);
    formLoad();
    main->MnuSetupIF[0]->trigger();
    tick();
    EXPECT_TRUE(serial->PortOpen());
    EXPECT_EQ(serial->CommPort(), 2);
    // The link opens at 9600 baud, no parity, 8 data bits and 1 stop bit.
    EXPECT_EQ(serial->Settings(), "9600,n,8,1");
    EXPECT_EQ(device::deviceState().InterfaceType, device::InterfaceType::AmplifierLink);
    // The scanning option is off for the amplifier link, and paused is checked.
    EXPECT_FALSE(main->ModeO[1]->isEnabled());
    EXPECT_TRUE(main->ModeO[0]->isChecked());
    EXPECT_TRUE(ended.empty());
    // The amplifier transport writes on the same control.
    device::Pelox_Send("");
    serial->clearWritten();
    shell::amplifierWindow().Wakeup_Pelox();
    // The wakeup's first character must be "M".
    EXPECT_EQ(serial->written().substr(0, 1), "M");
}

} // namespace
} // namespace mainf_test
