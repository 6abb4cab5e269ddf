/*
 * Runs the main window against a simulated network of two nodes. The tests cover activation
 * through the demo adaptor, ticks that set the scanning mode and then fill the node tree, the F5
 * refresh, scans in paused mode, mode option clicks and the mute box. A separate test checks text
 * contrast under a dark palette. Each test starts with chooseDemoAndActivate() or formLoad() and
 * then advances with tick(). After activation, the first tick sets the mode and the second brings
 * the two nodes into the tree.
 */
#include "tests/shell/mainwindow/mainffixture.h"

#include "sim/onewire/simthermometer.h"
#include "tests/support/widgetfit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QAbstractButton>

namespace mainf_test {
namespace {

using platform::sim::RomCode;

// Clicks a button on its indicator, as a user would.
void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

class MainFScanTest : public MainFTest {
protected:
    MainFScanTest()
    {
        // Two nodes of different families, so a full scan gives two top-level items.
        network()->addNode(platform::sim::makeNode(RomCode::make(0x10, 0x080C1A22)));
        network()->addNode(platform::sim::makeNode(RomCode::make(0x01, 0x0A0B0C)));
    }
};

TEST_F(MainFScanTest, ActivatingTheDemoNetworkFillsTheTree)
{
    chooseDemoAndActivate();
    // Activation hides its own menu item.
    EXPECT_FALSE(main->MnuSetupIF[0]->isVisible());
    tick();
    EXPECT_TRUE(main->ModeO[1]->isChecked());
    EXPECT_EQ(shell::ifaceState().CommMode, shell::kModeScanning);
    EXPECT_TRUE(main->TRTreeView->isEnabled());
    EXPECT_EQ(main->TRTreeView->toolTip(), "press F5 to refresh tree");
    tick();
    EXPECT_EQ(topLevelItems(), 2);
    // TrLast is the last index, so 1 means two entries.
    EXPECT_EQ(shell::TrLast(), 1);
    EXPECT_TRUE(main->SimulatedLabel->isVisible());
    EXPECT_FALSE(main->SimulatedLabel->text().isEmpty());
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(MainFScanTest, ItsTextStandsOutOfItsLightBackgroundUnderADarkPalette)
{
    const testing_support::ScopedDarkPalette dark;
    chooseDemoAndActivate();
    tick();
    ASSERT_TRUE(main->SimulatedLabel->isVisible());
    const std::vector<std::pair<const char*, const QWidget*>> texts = {
        {"simulated network", main->SimulatedLabel}, {"tree caption", main->Label1},  {"editor name", main->Editor_text},
        {"speed frame", main->Frame1},              {"mode frame", main->Frame2},    {"mode", main->ModeO[1]},
        {"speed", main->obSpeed[0]},                {"mute", main->Vol_mute},
    };
    for (const auto& [name, w] : texts) {
        SCOPED_TRACE(name);
        // Each text must reach a contrast ratio of at least 4.5 against its own background.
        EXPECT_GE(testing_support::textContrast(*w), 4.5);
    }
    // The menu bar draws its captions in the button text colour on the window's background.
    const QPalette& bar = main->menuBar()->palette();
    EXPECT_GE(testing_support::contrastRatio(bar.color(QPalette::ButtonText), bar.color(QPalette::Window)), 4.5);
}

TEST_F(MainFScanTest, F5EmptiesTheTreeAndTheNextScanBringsTheNodesBack)
{
    formLoad();
    // Key 116 (F5) on a freshly loaded window leaves an empty tree empty.
    main->Form_KeyDown(116, 0);
    EXPECT_EQ(topLevelItems(), 0);

    chooseDemoAndActivate();
    tick();
    tick();
    ASSERT_EQ(topLevelItems(), 2);
    // Key 115 leaves the tree alone.
    main->Form_KeyDown(115, 0);
    EXPECT_EQ(topLevelItems(), 2);
    main->Form_KeyDown(116, 0);
    EXPECT_EQ(topLevelItems(), 0);
    // -1 shows that the node list itself is emptied, not just the view.
    EXPECT_EQ(shell::TrLast(), -1);
    // The next tick scans and brings both nodes back.
    tick();
    EXPECT_EQ(topLevelItems(), 2);
    EXPECT_EQ(shell::TrLast(), 1);
}

TEST_F(MainFScanTest, PausedScansOnlyInsideJobs)
{
    chooseDemoAndActivate();
    tick();
    click(main->ModeO[0]);
    tick();
    ASSERT_EQ(shell::ifaceState().CommMode, shell::kModePaused);
    // In paused mode, the tick after F5 does not scan, so the tree stays empty.
    main->Form_KeyDown(116, 0);
    tick();
    EXPECT_EQ(topLevelItems(), 0);
    // The scan job still scans in paused mode.
    shell::jobQueue().Insert_In_JobQue(*main, shell::MainJob::ScanUnlessRefilled, 0LL);
    tick();
    EXPECT_EQ(topLevelItems(), 2);
    // Job 1 drops every node and scans again: new items for the same nodes.
    const QTreeWidgetItem* before = main->TRTreeView->topLevelItem(0);
    shell::jobQueue().Insert_In_JobQue(*main, shell::MainJob::RescanAll, 0LL);
    tick();
    EXPECT_EQ(topLevelItems(), 2);
    EXPECT_NE(main->TRTreeView->topLevelItem(0), before);
}

TEST_F(MainFScanTest, ClickingAModeOptionPostsOnlyOnAChange)
{
    chooseDemoAndActivate();
    tick();
    const int before = shell::jobQueue().JobQueLast();
    // Clicking the option that is already checked posts nothing.
    click(main->ModeO[1]);
    EXPECT_EQ(shell::jobQueue().JobQueLast(), before);
    EXPECT_TRUE(main->ModeO[1]->isChecked());
    click(main->ModeO[2]);
    // A real change posts exactly one job.
    EXPECT_EQ(shell::jobQueue().JobQueLast(), before + 1);
    EXPECT_TRUE(main->ModeO[2]->isChecked());
    EXPECT_FALSE(main->ModeO[1]->isChecked());

    mixer.calls.clear();
    const auto start = clock.elapsed();
    tick();
    // Switching to analog takes at least 250 ms of the fixture's clock.
    EXPECT_GE(clock.elapsed() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(shell::ifaceState().CommMode, shell::kModeAnalog);
    EXPECT_FALSE(main->Vol_mute->isChecked());
    ASSERT_FALSE(mixer.calls.empty());
    // Analog mode unticks mute and sends the unchanged volume 5000 with mute 0.
    EXPECT_EQ(mixer.calls.back(), "set 5000 0");
}

TEST_F(MainFScanTest, TheMuteBoxReachesTheMixer)
{
    chooseDemoAndActivate();
    mixer.calls.clear();
    click(main->Vol_mute);
    EXPECT_FALSE(main->Vol_mute->isChecked());
    // Unticking mute sends the current volume at once, with no tick.
    EXPECT_EQ(mixer.calls, (std::vector<std::string>{"set 5000 0"}));
}

} // namespace
} // namespace mainf_test
