/*
 * Tests of the interface setup menu, in both directions: from stored settings to the checked and
 * enabled state of menu items and to device state, and from menu clicks back to stored settings.
 * Each test starts from the fixture's empty settings file and writes only the keys it needs.
 * load() then replays startup in a fixed order: loadStartState, then GetDefault, which reports
 * whether every stored choice was found, then Interface_setup_done, which enables what those
 * choices allow. Driver items are addressed by their index in kDriverCaptions or by the named
 * constants.
 */
#include "tests/shell/iface/ifacefixture.h"

namespace iface_test {
namespace {

using shell::kDriverCaptions;

class SetupMenuTest : public IfaceTest {
protected:
    // What loading does with the settings: apply them, then enable what they allow.
    bool load()
    {
        model.loadStartState();
        const bool all = model.GetDefault();
        model.menu.Interface_setup_done();
        return all;
    }
    const shell::SetupMenu& m() const { return model.menu; }
};

TEST_F(SetupMenuTest, NoSettingsLeavesEverythingUnchosen)
{
    // With nothing stored, no driver is checked (-1), no port is checked, and the activate item
    // stays disabled and keeps its bare caption.
    EXPECT_FALSE(load());
    EXPECT_EQ(m().checkedDriver(), -1);
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(m().mnuIF_p_Com[i].checked);
    EXPECT_FALSE(m().MnuSetupIF[0].enabled);
    EXPECT_EQ(m().MnuSetupIF[0].caption, "Activate interface");
    EXPECT_FALSE(m().mnuIF_p_startup[1].enabled);
    EXPECT_FALSE(m().MnuSetupIF[4].visible);
    EXPECT_TRUE(m().MnuSetupIF[1].enabled);
    EXPECT_FALSE(m().mnuIF_p_Driver[shell::kDriverDefault].visible);
    // Loading selects "Normal" and so saves it.
    EXPECT_TRUE(model.modes.obSpeed[0].value);
    EXPECT_EQ(stored("ComSpeed"), "0");
    EXPECT_EQ(device::deviceState().PortType, -1);
}

TEST_F(SetupMenuTest, ComPortWithoutInterfaceIsNotAllFound)
{
    setting("Com port", "2");
    setting("IF Active at startup", "1");
    // A port alone is not a complete setup: load reports false, and the startup items stay
    // disabled while no driver is checked.
    EXPECT_FALSE(load());
    EXPECT_TRUE(m().mnuIF_p_Com[2].checked);
    EXPECT_EQ(device::deviceState().PortNum, 2);
    EXPECT_EQ(m().checkedDriver(), -1);
    EXPECT_FALSE(m().MnuSetupIF[0].enabled);
    EXPECT_FALSE(m().mnuIF_p_startup[1].enabled);
    EXPECT_FALSE(m().mnuIF_p_startup[2].enabled);
}

TEST_F(SetupMenuTest, StoredChoicesAreAppliedWithoutSaving)
{
    setting("Com port", "3");
    setting("Interface", "Dallas DS9097U");
    setting("IF Active at startup", "1");
    setting("T-block Server Active at startup", "0");
    EXPECT_TRUE(load());
    EXPECT_TRUE(m().driverChecked(shell::kDriverDS9097U));
    // Driver 3 gives port type 5 (see the table below). The Tag holds the driver index as text,
    // and the caption appends ":  " followed by the driver's caption.
    EXPECT_EQ(device::deviceState().PortType, 5);
    EXPECT_EQ(device::deviceState().PortNum, 3);
    EXPECT_EQ(m().MnuSetupIF[0].caption, "Activate interface :  Dallas DS9097U");
    EXPECT_EQ(m().MnuSetupIF[0].Tag, "3");
    EXPECT_TRUE(m().MnuSetupIF[0].enabled);
    EXPECT_TRUE(m().mnuIF_p_startup[1].checked);
    EXPECT_TRUE(m().mnuIF_p_startup[1].enabled);
    EXPECT_FALSE(m().mnuIF_p_startup[2].checked);
    EXPECT_TRUE(m().mnuIF_p_startup[2].enabled);
}

TEST_F(SetupMenuTest, UnknownDriverCaptionChecksNothing)
{
    setting("Com port", "1");
    setting("Interface", "Dallas DS1410E");
    // The key exists, so load reports true, but the caption matches no driver, so nothing is
    // checked and ActivateIF posts no job.
    EXPECT_TRUE(load());
    EXPECT_EQ(m().checkedDriver(), -1);
    EXPECT_TRUE(m().MnuSetupIF[0].Tag.empty());
    EXPECT_FALSE(m().MnuSetupIF[0].enabled);
    // Nothing to activate.
    model.ActivateIF();
    EXPECT_TRUE(host.jobs.empty());
}

TEST_F(SetupMenuTest, StartupValuesOtherThanOneAreUnchecked)
{
    setting("Com port", "1");
    setting("Interface", kDriverCaptions[2]);
    // Only the value "1" checks a startup item, so "2" leaves the interface item unchecked.
    setting("IF Active at startup", "2");
    setting("T-block Server Active at startup", "1");
    load();
    EXPECT_FALSE(m().mnuIF_p_startup[1].checked);
    EXPECT_TRUE(m().mnuIF_p_startup[2].checked);
}

TEST_F(SetupMenuTest, ComSpeedOtherThanZeroSelectsRelaxedAndSavesTwo)
{
    struct Row {
        const char* stored;
        int option;
        const char* saved;
    };
    // Any stored value other than "0" selects option 1 and rewrites the value as "2". For example,
    // "-1" selects option 1 and is stored as "2". Each row builds a new model, so the previous
    // row's choice does not carry over.
    for (const Row& r : {Row{"7", 1, "2"}, Row{"2", 1, "2"}, Row{"0", 0, "0"}, Row{"-1", 1, "2"}}) {
        SCOPED_TRACE(r.stored);
        shell::Iface fresh(host, port);
        setting("ComSpeed", r.stored);
        fresh.GetDefault();
        EXPECT_TRUE(fresh.modes.obSpeed[static_cast<std::size_t>(r.option)].value);
        EXPECT_FALSE(fresh.modes.obSpeed[static_cast<std::size_t>(1 - r.option)].value);
        EXPECT_EQ(stored("ComSpeed"), r.saved);
    }
}

TEST_F(SetupMenuTest, DriverTableSetsPortType)
{
    struct Row {
        int item;
        int portType;  // after choosing it, starting from 9
    };
    // The port type is reset to 9 before each row, so rows 1 and 4 show a driver that leaves it
    // unchanged. The others set it, for example item 5 sets 6.
    for (const Row& r : {Row{0, 1}, Row{1, 9}, Row{2, 1}, Row{3, 5}, Row{4, 9}, Row{5, 6}}) {
        SCOPED_TRACE(r.item);
        device::deviceState().PortType = 9;
        model.menu.SetDriver(kDriverCaptions[static_cast<std::size_t>(r.item)], false);
        EXPECT_EQ(device::deviceState().PortType, r.portType);
        EXPECT_EQ(model.menu.checkedDriver(), r.item);
        EXPECT_EQ(model.menu.MnuSetupIF[0].Tag, std::to_string(r.item));
    }
}

TEST_F(SetupMenuTest, ChoosingTheUsbDriverWithoutPortTakesCom1)
{
    load();
    // No port has been chosen yet, so choosing this driver checks and stores port 1.
    model.mnuIF_p_Driver_Click(shell::kDriverDS9490R);
    EXPECT_TRUE(m().mnuIF_p_Com[1].checked);
    EXPECT_EQ(device::deviceState().PortNum, 1);
    EXPECT_EQ(stored("Com port"), "1");
    EXPECT_EQ(stored("Interface"), "Dallas DS9490R");
    EXPECT_TRUE(m().MnuSetupIF[0].enabled);
    EXPECT_TRUE(m().mnuIF_p_startup[1].enabled);
    // Not active yet: choosing a driver activates nothing.
    EXPECT_TRUE(host.jobs.empty());
}

TEST_F(SetupMenuTest, DriverAndPortClicksAreSavedWithTheAccessKey)
{
    load();
    // A port without a driver leaves activation disabled. Choosing a driver afterwards enables it,
    // and a later port click moves the check from 4 to 2.
    model.mnuIF_p_Com_Click(4);
    EXPECT_FALSE(m().MnuSetupIF[0].enabled);
    model.mnuIF_p_Driver_Click(shell::kDriverDemo);
    EXPECT_EQ(stored("Com port"), "4");
    // The stored caption keeps the menu's '&' marker.
    EXPECT_EQ(stored("Interface"), "Z&Q Demo adaptor type RV3308");
    EXPECT_TRUE(m().MnuSetupIF[0].enabled);
    model.mnuIF_p_Com_Click(2);
    EXPECT_FALSE(m().mnuIF_p_Com[4].checked);
    EXPECT_TRUE(m().mnuIF_p_Com[2].checked);
}

TEST_F(SetupMenuTest, StartupItemsKeepEachOtherConsistent)
{
    setting("Com port", "1");
    setting("Interface", kDriverCaptions[2]);
    load();
    // Checking the server item also checks the interface item, and unchecking the interface item
    // unchecks the server item as well. Both changes are stored.
    model.mnuIF_p_startup_Click(2);
    EXPECT_TRUE(m().mnuIF_p_startup[1].checked);
    EXPECT_TRUE(m().mnuIF_p_startup[2].checked);
    EXPECT_EQ(stored("IF Active at startup"), "1");
    EXPECT_EQ(stored("T-block Server Active at startup"), "1");
    model.mnuIF_p_startup_Click(1);
    EXPECT_FALSE(m().mnuIF_p_startup[1].checked);
    EXPECT_FALSE(m().mnuIF_p_startup[2].checked);
    EXPECT_EQ(stored("IF Active at startup"), "0");
    EXPECT_EQ(stored("T-block Server Active at startup"), "0");
    // Index 3 is neither startup item, so the stored value does not change.
    model.menu.SetActiveAtStartup(3, true, true);
    EXPECT_EQ(stored("IF Active at startup"), "0");
}

TEST_F(SetupMenuTest, SetupItemClicksClearTheTrace)
{
    int shown = 0;
    // This local window only counts how many times it is shown.
    struct Server final : shell::RequestServerWindow {
        int* shown;
        void show() override { ++*shown; }
        void unload() override {}
    } server;
    server.shown = &shown;
    {
        // The hook lives only inside this block, so it is removed before the checks run.
        platform::ScopedHook<shell::RequestServerWindow*> serverHook{&shell::setRequestServerWindow, &server};
        model.MnuSetupIF_Click(4);
        model.MnuSetupIF_Click(2);
    }
    // Setup item 4 shows the server window once, and each of the two clicks clears the trace.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(host.traceClears, 2);
}

} // namespace
} // namespace iface_test
