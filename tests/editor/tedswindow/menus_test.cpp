// The TEDS window's menus: the plain state rules, and what a linked, an unlinked, a
// node-list and an unknown-template window show.

#include "tedsfixture.h"

#include "editor/tedswindow/tedsmenus.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

using namespace teds_test;
using editor::TedsMenus;

// Collects the visible flag of each Node menu item in menu order, so one vector comparison checks
// the whole menu at once; the length follows mnuNode, which the node-list test below expects to
// hold six items.
std::vector<bool> visibleNodeItems(const TedsMenus& m)
{
    std::vector<bool> v;
    for (const auto& i : m.mnuNode)
        v.push_back(i.visible);
    return v;
}

// The captions are compared character for character, including the "Transfere" spelling and the
// "not in use:" prefix, so any change to the caption text fails here.
TEST(TedsMenus, CaptionsAsTheProgramSpellsThem)
{
    const TedsMenus m;
    EXPECT_EQ(m.mnuFile[0].caption, "Read TEDS");
    EXPECT_EQ(m.mnuFile[4].caption, "Save TEDS as rtf document");
    EXPECT_EQ(m.mnuNode[1].caption, "Read node (force rom read)");
    EXPECT_EQ(m.mnuNode[3].caption, "not in use:  Write and lock ROM (page 0)");
    EXPECT_EQ(m.mnuNode[5].caption, "Fill node with FF (EE-PROM)");
    EXPECT_EQ(m.mnuTemplate[2].caption, "Show Transfere function");
}

// Each row is a binding plus a trace flag, run on a fresh TedsMenus after load(), so no state
// carries over from the previous row.
TEST(TedsMenus, UpdateMenuStateByBinding)
{
    struct Row { const char* name; bool linked; bool trace; };
    for (const Row r : {Row{"linked", true, false}, Row{"unlinked", false, false}, Row{"linked, trace on", true, true}}) {
        SCOPED_TRACE(r.name);
        TedsMenus m;
        m.load();
        m.UpdateMenuState(r.linked, r.trace);
        // The Node menu shows only when linked. Force-read and write-lock stay hidden in every
        // row. "Get ID" follows the link but stays enabled. The debug item follows the trace flag
        // alone.
        EXPECT_EQ(m.nodeVisible, r.linked);
        EXPECT_FALSE(m.mnuNode[editor::NodeReadForce].visible);
        EXPECT_FALSE(m.mnuNode[editor::NodeWriteLock].visible);
        EXPECT_EQ(m.mnuNode[editor::NodeGetId].visible, r.linked);
        EXPECT_TRUE(m.mnuNode[editor::NodeGetId].enabled);
        EXPECT_TRUE(m.mnuNode[editor::NodeFill].visible);
        EXPECT_TRUE(m.mnuNode[editor::NodeWrite].enabled);
        EXPECT_TRUE(m.mnuTemplate[editor::TemplateReadOnly].enabled);
        EXPECT_EQ(m.doDebugVisible, r.trace);
    }
}

// Here the description view is set before UpdateMenuState, and the state update still greys the
// read-only item.
TEST(TedsMenus, TheDescriptionViewGreysReadOnlyMode)
{
    TedsMenus m;
    m.setDescription(true);
    m.UpdateMenuState(true, false);
    EXPECT_FALSE(m.mnuTemplate[editor::TemplateReadOnly].enabled);
    // reset() brings back the read-only item both checked and enabled, and it also clears the
    // description view.
    m.reset();
    EXPECT_TRUE(m.mnuTemplate[editor::TemplateReadOnly].checked);
    EXPECT_TRUE(m.mnuTemplate[editor::TemplateReadOnly].enabled);
    EXPECT_FALSE(m.mnuTemplate[editor::TemplateShowDescription].checked);
}

TEST(TedsMenus, ANodeListKeepsOnlyTheFillItem)
{
    TedsMenus m;
    m.UpdateMenuState(true, false);
    m.hideForNodeList();
    EXPECT_FALSE(m.fileVisible);
    EXPECT_FALSE(m.templateVisible);
    EXPECT_TRUE(m.nodeVisible);
    // Of the six Node items, only the sixth, the fill item, stays visible after hideForNodeList;
    // the File and Template menus go entirely.
    EXPECT_EQ(visibleNodeItems(m), (std::vector<bool>{false, false, false, false, false, true}));
    // Without the fill item the whole Node menu goes.
    TedsMenus n;
    // With the fill item already hidden, hideForNodeList has nothing left to show, so it hides the
    // Node menu itself; reset() afterwards restores all three menus.
    n.mnuNode[editor::NodeFill].visible = false;
    n.hideForNodeList();
    EXPECT_FALSE(n.nodeVisible);
    n.reset();
    EXPECT_TRUE(n.fileVisible && n.nodeVisible && n.templateVisible);
}

// The windows themselves: what the menu bar shows.
class WindowMenus : public TedsWindowTest {
protected:
    // A menu's presence in the menu bar is read from its menuAction, not from the QMenu popup's
    // own visibility.
    static bool shown(QMenu* m) { return m->menuAction()->isVisible(); }
};

// The demo switch node is linked, so all three menus show. Force-read and write-lock stay hidden
// as in the plain rules, and the transfer-function item is hidden for this template.
TEST_F(WindowMenus, ALinkedTedsWindow)
{
    loadDemo();
    scan();
    editor::TedsF* w = window(kSwitch);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(shown(w->mnuFileMenu));
    EXPECT_TRUE(shown(w->mnuNodeMenu));
    EXPECT_TRUE(shown(w->mnuTemplateMenu));
    EXPECT_TRUE(w->mnuNode[editor::NodeRead]->isVisible());
    EXPECT_FALSE(w->mnuNode[editor::NodeReadForce]->isVisible());
    EXPECT_FALSE(w->mnuNode[editor::NodeWriteLock]->isVisible());
    EXPECT_TRUE(w->mnuNode[editor::NodeGetId]->isEnabled());
    EXPECT_TRUE(w->mnuTemplate[editor::TemplateReadOnly]->isChecked());
    EXPECT_FALSE(w->mnuTemplate[editor::TemplateTransfer]->isVisible());
    // 36 is the help context of a TEDS window; the node-list window below expects 42.
    EXPECT_EQ(w->HelpContextID, 36);
    EXPECT_EQ(w->windowTitle(), " Tedsmith - TEDS");
}

TEST_F(WindowMenus, TheSharedWindowWithoutANodeHasNoNodeMenu)
{
    // The shared window has no bound node, so the argument-free UpdateMenuState hides the Node
    // menu and the node id reads "Not assigned".
    editor::TedsF& w = factory.shared();
    w.UpdateMenuState();
    EXPECT_FALSE(shown(w.mnuNodeMenu));
    EXPECT_EQ(w.ActualNodeID, "Not assigned");
}

TEST_F(WindowMenus, CreateNewTedsRunsTheDialogForTheNodeOfATreeKey)
{
    editor::TedsF& w = factory.shared();
    // The "id" prefix of a tree key is stripped, so the buffer holds k4k. Dialog 0 runs once, the
    // window is not marked loaded, and job intake is enabled again afterwards.
    w.CreateNewTEDS(w, std::string("id") + k4k);
    EXPECT_EQ(w.doc.TedsBuf.id, k4k);
    EXPECT_EQ(neighbours.dialogs, std::vector<int>{0});
    EXPECT_FALSE(core::coreState().TedsF_loaded);
    EXPECT_TRUE(shell::jobQueue().JobsEnabled());
    // Any other text is taken as it is; an unlinked TEDS marks the shared window loaded.
    w.CreateNewTEDS(w, "Not assigned", true);
    EXPECT_EQ(w.doc.TedsBuf.id, "Not assigned");
    EXPECT_TRUE(core::coreState().TedsF_loaded);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowMenus, ANodeListWindowHidesItsMenus)
{
    loadDemo();
    scan();
    editor::TedsF* w = window(k1k);
    ASSERT_NE(w, nullptr);
    // The k1k window holds a node list, so File and Template are hidden and the Node menu keeps
    // only the fill item; its help context is 42, not 36.
    EXPECT_EQ(w->doc.TedsManufacturerId, 1);
    EXPECT_FALSE(shown(w->mnuFileMenu));
    EXPECT_FALSE(shown(w->mnuTemplateMenu));
    EXPECT_TRUE(shown(w->mnuNodeMenu));
    EXPECT_FALSE(w->mnuNode[editor::NodeRead]->isVisible());
    EXPECT_TRUE(w->mnuNode[editor::NodeFill]->isVisible());
    EXPECT_EQ(w->HelpContextID, 42);
    // The display: the count and the other nodes of the transducer.
    EXPECT_EQ(w->doc.rows[0].caption, "No. of nodes in transducer");
    // The count "3" includes the holder itself, rows 1 and 2 name nodes 2 and 3, and row 3 is
    // hidden, so the grid ends after the listed nodes.
    EXPECT_EQ(w->doc.rows[0].value, "3");
    EXPECT_EQ(w->doc.rows[1].caption, "Node no. 2,  Node ID:");
    EXPECT_EQ(w->doc.rows[2].caption, "Node no. 3,  Node ID:");
    EXPECT_FALSE(w->doc.rows[3].visible);
    // Read while the scan added it, before the transducer was grouped.
    EXPECT_EQ(w->doc.Title, "New node (Nodelist)");
    EXPECT_EQ(w->LbL_RS->toolTip(), "Nodelist's node ID");
    EXPECT_EQ(w->LblCRC256->text(), "OK");
    // 24 header bits plus 64 bits for each of the two further ids gives 152 bits.
    EXPECT_EQ(w->nodeListTemplate.lengthBits, 24 + 64 * 2);
    // After the window's job 0 runs, both the document title and the TitleBox carry the grouped
    // transducer's template name with the "(Nodelist)" suffix.
    runJob(*w, 0);
    EXPECT_EQ(w->doc.Title, "IEEE 1451.4 Accelerometer (Nodelist)");
    EXPECT_EQ(w->TitleBox->text().toStdString(), "IEEE 1451.4 Accelerometer (Nodelist)");
    // ResetState brings the menus back.
    w->ResetState();
    EXPECT_TRUE(shown(w->mnuFileMenu));
    EXPECT_TRUE(shown(w->mnuTemplateMenu));
}

TEST_F(WindowMenus, AnUnknownTemplateWindowStaysHiddenAndShowsTheRawView)
{
    loadDemo();
    scan();
    // The demo DS2430A holds a basic TEDS that no shipped template describes.
    editor::TedsF* w = window(kApp);
    ASSERT_NE(w, nullptr);
    // No template matched, so the TEDS is not shown, the tree record stays not-assigned, and the
    // buffer is remembered as the last unknown TEDS.
    EXPECT_EQ(w->doc.Title, "Template not found");
    EXPECT_FALSE(w->doc.TedsShown);
    EXPECT_EQ(shell::record(index(kApp))->state, shell::TrStateNotAssigned);
    EXPECT_EQ(editor::editorState().LastTedsBuf.id, kApp);
    box.clear();
    // Job 0 shows the raw view once, as a message box that begins with the device header.
    runJob(*w, 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].prompt.rfind("TEDS Device = DS2430 (Application ROM not used)", 0), 0u);
    EXPECT_FALSE(w->isVisible());
    // Even an explicit show request leaves this window hidden.
    w->reqShow();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(WindowMenus, NodeMenuItemsPostTheirJobs)
{
    loadDemo();
    scan();
    editor::TedsF* w = window(kSwitch);
    auto& q = shell::jobQueue();
    // Read resets the buffer status to not-read and posts a single job with subno 0 at the queue's
    // index 0.
    w->mnuNode_Click(editor::NodeRead);
    EXPECT_EQ(w->doc.TedsBuf.Status, core::TedsStatusNotRead);
    ASSERT_EQ(q.JobQueLast(), 0);
    EXPECT_EQ(q.head().subno, 0);
    // reset plus StartJobQue empties the queue between clicks, so head() is always the job of the
    // latest click.
    q.reset();
    q.StartJobQue();
    w->doc.TedsBuf.Status = core::TedsStatusReadOk;
    // Write leaves the status unchanged and posts subno 2.
    w->mnuNode_Click(editor::NodeWrite);
    EXPECT_EQ(w->doc.TedsBuf.Status, core::TedsStatusReadOk);
    EXPECT_EQ(q.head().subno, 2);
    q.reset();
    q.StartJobQue();
    box.clear();
    w->mnuNode_Click(editor::NodeWriteLock);
    // Write-lock posts no job (JobQueLast is -1) and only shows a message.
    EXPECT_EQ(q.JobQueLast(), -1);
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"should not occoure"});
    // "Get actual Node ID" puts the bound node's id back into the box.
    w->doc.setNodeIdText("0000000000000000");
    w->mnuNode_Click(editor::NodeGetId);
    EXPECT_EQ(w->LbL_RS->text().toStdString(), kSwitch);
}

TEST_F(WindowMenus, TemplateMenuWindowsRunModalWithIntakeStopped)
{
    loadDemo();
    scan();
    editor::TedsF* w = window(kSwitch);
    bool intakeDuring = true;
    // The hook replaces the modal runner for this scope only, recording each dialog's title and
    // whether job intake was enabled while it ran.
    platform::ScopedHook<std::function<void(QDialog&)>> runner{&editor::setModalRunner,
                                                              [&](QDialog& d) {
                                                                  modals.push_back(d.windowTitle().toStdString());
                                                                  intakeDuring = shell::jobQueue().JobsEnabled();
                                                              },
                                                              recordModal};
    w->mnuTemplate_Click(editor::TemplateInfo);
    EXPECT_EQ(modals, std::vector<std::string>{"Tedsmith - TEDS information"});
    // Intake is off while the dialog runs and enabled again after it closes.
    EXPECT_FALSE(intakeDuring);
    EXPECT_TRUE(shell::jobQueue().JobsEnabled());
    w->mnuTemplate_Click(editor::TemplateTransfer);
    EXPECT_EQ(modals.back(), "Tedsmith - Transfer function");
    // Read-only mode off: the calibration rows become editable, the class-3 rows not.
    w->mnuTemplate_Click(editor::TemplateReadOnly);
    EXPECT_FALSE(w->mnuTemplate[editor::TemplateReadOnly]->isChecked());
    EXPECT_EQ(w->doc.lockState(), editor::LockEditing);
    // The description view greys read-only mode and locks every row.
    w->mnuTemplate_Click(editor::TemplateShowDescription);
    EXPECT_FALSE(w->mnuTemplate[editor::TemplateReadOnly]->isEnabled());
    EXPECT_EQ(w->doc.lockState(), editor::LockDescriptions);
    EXPECT_TRUE(w->doc.descriptionView());
    // The second click leaves the description view and returns to LockEditing, the state it had
    // before, because read-only mode was already off.
    w->mnuTemplate_Click(editor::TemplateShowDescription);
    EXPECT_EQ(w->doc.lockState(), editor::LockEditing);
    EXPECT_FALSE(w->doc.descriptionView());
    w->ResetState();
    // ResetState returns to read-only mode with the item checked.
    EXPECT_EQ(w->doc.lockState(), editor::LockReadOnly);
    EXPECT_TRUE(w->mnuTemplate[editor::TemplateReadOnly]->isChecked());
}

} // namespace
