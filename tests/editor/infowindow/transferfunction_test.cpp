// The transfer-function window: its controls and its one menu, "dummy".

#include "editor/infowindow/tedsinfof.h"
#include "tests/support/qtapp.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

TEST(TransferFunction, ShowsItsMenuAndPlaceholders)
{
    // A Qt application object has to exist before any widget is built, so this call comes before
    // the window is constructed.
    testing_support::ensureApplication();
    editor::TransferFunction w;
    EXPECT_EQ(w.windowTitle(), "Tedsmith - Transfer function");
    // The menu bar is fetched from the window's layout; a failed cast leaves null, which the next
    // assertion catches.
    auto* bar = qobject_cast<QMenuBar*>(w.layout()->menuBar());
    ASSERT_NE(bar, nullptr);
    const auto menus = bar->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.front()->text(), "dummy");
    ASSERT_NE(w.mnuview, nullptr);
    EXPECT_EQ(w.mnuview->objectName(), "mnuview");
    EXPECT_EQ(w.mnuview->menuAction(), menus.front());
    EXPECT_EQ(w.ActTemp->text(), "23 ");
    EXPECT_EQ(w.Title->text(), "Template title");
}

} // namespace
