// The tick of Template > "Read only mode" is the grid's lock, on every way a TEDS window
// is opened or filled: a node bound by the scan, Node > "Read node", Tools > "Create empty
// TEDS" through the real create dialog, Template > "New TEDS template" and "Remap TEDS",
// File > "Read TEDS", a request's new TEDS, and the user's own toggle; each from the read
// only mode and from the editing mode.

#include "core/base/corestate.h"
#include "core/lists/listsstate.h"
#include "core/lists/manufacturerlist.h"
#include "editor/createremap/newremaptemplate.h"
#include "tests/editor/tedswindow/tedsfixture.h"
#include "tests/support/scripteddialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace teds_test;

// The program's create/remap dialog, run as a user runs it: a template picked (for a
// remap one other than the TEDS has) and the command button clicked.
struct RealDialog final : editor::StandInTedsNeighbours {
    bool runTemplateDialog(int mode, editor::TedsDocument& doc, QWindow*) override
    {
        dialog->Initiate(mode, doc);
        if (mode == editor::NewRemapModel::CreateMode) {
            dialog->model.chooseGroup(0);
            dialog->model.chooseTemplate(create);
        } else {
            const int entries = static_cast<int>(dialog->model.templateEntries().size());
            for (int p = 0; p < entries && dialog->model.ReadTemplateSelector() == doc.ActualTemplate(); ++p)
                dialog->model.chooseTemplate(p);
        }
        dialog->Command1->click();
        return dialog->GotTemplate();
    }
    std::unique_ptr<editor::NewRemapTemplate> dialog;
    int create = 0;
};

class ReadOnlyTick : public TedsWindowTest {
protected:
    ReadOnlyTick()
    {
        core::coreState().IniPath = dir / "QT8061_Inifile.txt";
        core::ReadManufacturerList(testing_support::dataDir() / "ManufacturerList.xdl", core::listsState().Manufacturers);
        real.dialog = std::make_unique<editor::NewRemapTemplate>();
        loadDemo();
        scan();
        real.create = window(k4k)->ActualTemplate();
        box.clear();
    }

    // The tick as the menu shows it and as the menu state holds it, against the grid: the
    // node-id box takes typing only in the editing mode.
    static void expectTickIsLock(const editor::TedsF& w, const char* path)
    {
        SCOPED_TRACE(path);
        ASSERT_TRUE(w.doc.TedsShown);
        ASSERT_NE(w.doc.lockState(), editor::LockDescriptions);
        const bool locked = w.doc.lockState() == editor::LockReadOnly;
        EXPECT_EQ(w.LbL_RS->isReadOnly(), locked);
        EXPECT_EQ(w.mnuTemplate[editor::TemplateReadOnly]->isChecked(), locked);
        EXPECT_EQ(w.menus.mnuTemplate[editor::TemplateReadOnly].checked, locked);
        EXPECT_TRUE(w.mnuTemplate[editor::TemplateReadOnly]->isEnabled());
    }
    // The user leaves the read only mode, as from the menu.
    static void editing(editor::TedsF& w)
    {
        if (w.mnuTemplate[editor::TemplateReadOnly]->isChecked())
            w.mnuTemplate[editor::TemplateReadOnly]->trigger();
        ASSERT_EQ(w.doc.lockState(), editor::LockEditing);
    }

    RealDialog real;
    platform::ScopedHook<editor::TedsNeighbours*> realHook{&editor::setTedsNeighbours, &real, &neighbours};
    testing_support::TempDir dir;
    testing_support::ScriptedFileDialogs files;
};

TEST_F(ReadOnlyTick, EveryWayATedsWindowIsFilled)
{
    editor::TedsF* w = window(k4k);
    ASSERT_NE(w, nullptr);
    expectTickIsLock(*w, "bound by the scan");
    editing(*w);
    expectTickIsLock(*w, "toggled by the user");

    for (bool fromEditing : {false, true}) {
        SCOPED_TRACE(fromEditing ? "from the editing mode" : "from the read only mode");
        // The mode to start from; a TEDS that would be asked about is let go.
        const auto before = [&](editor::TedsF& win) {
            box.clear();
            if (fromEditing && win.doc.TedsShown)
                editing(win);
            if (win.holdsUnsavedChanges())
                box.queue(platform::MsgNo);
        };
        before(*w);
        runJob(*w, editor::TedsJob::ReadNode);
        expectTickIsLock(*w, "Node > Read node, as a job");

        // Tools > "Create empty TEDS" in the shared window (never shown in the first round).
        editor::TedsF& shared = factory.shared();
        before(shared);
        shared.CreateNewTEDS(shared, "Not assigned", true);
        ASSERT_TRUE(real.dialog->GotTemplate());
        expectTickIsLock(shared, "Create empty TEDS");

        before(shared);
        files.choose(testing_support::dataDir() / "demo-bridge.tds");
        ASSERT_TRUE(shared.Open_file(shared, true));
        expectTickIsLock(shared, "File > Read TEDS");

        before(*w);
        w->mnuTemplate_Click(editor::TemplateNew);
        expectTickIsLock(*w, "Template > New TEDS template");

        before(*w);
        box.clear();
        w->mnuTemplate_Click(editor::TemplateRemap);
        expectTickIsLock(*w, "Template > Remap TEDS");

        // A request's new TEDS, as the server reaches the window.
        before(shared);
        const auto& t = core::tdlState().Templates[static_cast<std::size_t>(real.create)];
        ASSERT_TRUE(shared.doc.CreateNewTEDS_force(t.UTID));
        shared.syncDocument();
        expectTickIsLock(shared, "request CreateNewTEDS_force");

        // The menu's read of the node puts the window back for the next round.
        before(*w);
        w->mnuNode_Click(editor::NodeRead);
        shell::jobQueue().tick();
        expectTickIsLock(*w, "Node > Read node");
    }
}

} // namespace
