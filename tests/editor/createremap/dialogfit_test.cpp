// The create and remap dialog on a desktop's screen with the shipped library as the
// program loads it: the longest template and group titles show whole in the closed boxes,
// their lists and the abstract's title, and the dialog stays on the screen.

#include "core/base/corestate.h"
#include "core/tdl/tdlstate.h"
#include "editor/createremap/newremaptemplate.h"
#include "editor/infowindow/abstractcontrol.h"
#include "editor/tedswindow/editorstate.h"
#include "platform/qt/cp1252.h"
#include "tests/editor/library/shippedtemplates.h"
#include "tests/support/freshstate.h"
#include "tests/support/qtapp.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualservices.h"
#include "tests/support/widgetfit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace {

using editor::NewRemapModel;

class DialogFit : public ::testing::Test, protected testing_support::VirtualServices {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplicationOnScreen(1920, 1080); }

    DialogFit()
    {
        library_attack::loadShippedLibrary();
        core::coreState().IniPath = dir / "settings.txt";
        box.clear();
        dialog = std::make_unique<editor::NewRemapTemplate>();
    }

    // The position among entries of the text widest in the box's font.
    static int widest(const QComboBox& c, const std::vector<std::string>& entries)
    {
        const QFontMetrics fm(c.font());
        int best = -1, width = -1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int w = fm.horizontalAdvance(platform::fromCp1252(entries[i]));
            if (w > width) {
                width = w;
                best = static_cast<int>(i);
            }
        }
        return best;
    }
    void expectOnScreen()
    {
        testing_support::settleLayouts();
        const QRect avail = dialog->screen()->availableGeometry();
        EXPECT_LE(dialog->frameGeometry().width(), avail.width());
        EXPECT_LE(dialog->frameGeometry().height(), avail.height());
    }

    testing_support::FreshState<editor::resetEditorLayer> fresh;
    testing_support::TempDir dir;
    editor::TedsDocument doc;
    std::unique_ptr<editor::NewRemapTemplate> dialog;  // made over the loaded lists
};

TEST_F(DialogFit, TheLongestTitlesShowWholeInCreateMode)
{
    ASSERT_GT(core::tdlState().TemplateLast, 1000);
    dialog->Initiate(NewRemapModel::CreateMode, doc);
    dialog->show();
    dialog->model.chooseGroup(0);
    const int t = widest(*dialog->SelectTemplate, dialog->model.templateEntries());
    dialog->model.chooseTemplate(t);
    expectOnScreen();
    ASSERT_EQ(dialog->model.ReadTemplateSelector(), t);
    const std::string& title = core::tdlState().Templates[static_cast<std::size_t>(t)].name;
    SCOPED_TRACE(title);
    EXPECT_EQ(dialog->SelectTemplate->currentText(), platform::fromCp1252(title));
    EXPECT_TRUE(testing_support::showsWhole(*dialog->SelectTemplate));
    EXPECT_TRUE(testing_support::showsWhole(*dialog->Abstract1->AbstractTitle));
    EXPECT_TRUE(testing_support::popupShowsWhole(*dialog->SelectTemplate));
    // Whole where it fits: the tooltip is the box's own.
    EXPECT_EQ(dialog->SelectTemplate->toolTip(), "Select template");

    // The widest group title, and the lists of manufacturers and of manufacturer fields.
    const int g = widest(*dialog->UgidSelector, dialog->model.ugidEntries());
    dialog->model.chooseGroup(g);
    expectOnScreen();
    EXPECT_TRUE(testing_support::showsWhole(*dialog->UgidSelector));
    EXPECT_TRUE(testing_support::popupShowsWhole(*dialog->UgidSelector));
    EXPECT_TRUE(testing_support::popupShowsWhole(*dialog->Manufacturers));
    EXPECT_TRUE(testing_support::popupShowsWhole(*dialog->ManufacturerField));
    EXPECT_TRUE(testing_support::showsWhole(*dialog->ManufacturerField));
}

TEST_F(DialogFit, TheLongestTitleShowsWholeInRemapMode)
{
    NewRemapModel create;
    create.Initiate(NewRemapModel::CreateMode, doc);
    create.chooseGroup(0);
    const int t = widest(*dialog->SelectTemplate, create.templateEntries());
    create.chooseTemplate(t);
    ASSERT_TRUE(create.Command1_Click());
    ASSERT_EQ(doc.ActualTemplate(), t);
    dialog->Initiate(NewRemapModel::RemapMode, doc);
    dialog->show();
    expectOnScreen();
    EXPECT_EQ(dialog->model.ReadTemplateSelector(), t);
    EXPECT_TRUE(testing_support::showsWhole(*dialog->SelectTemplate));
    EXPECT_TRUE(testing_support::showsWhole(*dialog->Abstract1->AbstractTitle));
}

} // namespace
