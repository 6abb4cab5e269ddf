// The widget mirrors the node tree model whatever happens to rows that wait for their
// batch: children added to them, moved, renamed, collapsed, removed; the user's current
// row and the expansion of shown rows stay as they were when a batch comes in.
#include "tests/support/nodefakes.h"
#include "tests/support/qtapp.h"

#include "shell/nodetree/nodetreeview.h"

#include <QTreeWidget>

#include <random>

using namespace nodetest;

namespace {

using shell::NodeTree;

// Text lines of the model and of the widget in the same form: depth, text, expansion of
// a row with children.
void dumpModel(const NodeTree& m, NodeTree::Handle h, int depth, std::vector<std::string>& out)
{
    // The "+" needs children on both sides, so a leaf's expansion flag never makes the two dumps
    // differ.
    const auto& n = m.node(h);
    out.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + (n.expanded && !n.children.empty() ? "+" : "") +
                  n.text);
    for (auto c : n.children)
        dumpModel(m, c, depth + 1, out);
}
std::vector<std::string> dumpModel(const NodeTree& m)
{
    std::vector<std::string> out;
    for (auto r : m.roots())
        dumpModel(m, r, 0, out);
    return out;
}
void dumpWidget(QTreeWidgetItem* item, int depth, std::vector<std::string>& out)
{
    out.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') +
                  (item->isExpanded() && item->childCount() > 0 ? "+" : "") + item->text(0).toStdString());
    for (int i = 0; i < item->childCount(); ++i)
        dumpWidget(item->child(i), depth + 1, out);
}
std::vector<std::string> dumpWidget(QTreeWidget& w)
{
    std::vector<std::string> out;
    for (int i = 0; i < w.topLevelItemCount(); ++i)
        dumpWidget(w.topLevelItem(i), 0, out);
    return out;
}

class BatchedTree : public NodesFixture {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplication(); }
    // Walks parents up to None. The move step uses it so that a node is never put under itself or
    // its own descendant; such a pick moves it to the top level instead.
    bool inBranch(NodeTree::Handle h, NodeTree::Handle root) const
    {
        for (auto p = h; p != NodeTree::None; p = model.parent(p))
            if (p == root)
                return true;
        return false;
    }
    // The model is declared before the view, which takes its address, so it is built first and
    // destroyed last.
    NodeTree model;
    QTreeWidget widget;
    shell::NodeTreeView view{&model};
};

TEST_F(BatchedTree, TheWidgetIsTheModelWhenEachBurstEndsAndWhenAnItemIsAsked)
{
    view.attach(&widget);
    // A fixed seed makes every run perform the same sequence of operations.
    std::mt19937 rng(42);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int made = 0;
    for (int burst = 0; burst < 40; ++burst) {
        SCOPED_TRACE("burst " + std::to_string(burst));
        model.setBurst(true);
        for (int step = 0; step < 30; ++step) {
            const auto all = model.allNodes();
            // op is 0..9: three values in ten add a top-level row, and the last value only
            // advances the clock by 0..59 ms, which can let a batch's wait run out.
            const int op = pick(10);
            // any is None only when the model is empty; every operation that needs a node skips
            // then.
            const auto any = all.empty() ? NodeTree::None : all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
            switch (op) {
            case 0:
            case 1:
            case 2:
                model.add(NodeTree::None, "", "top " + std::to_string(++made));
                break;
            case 3:
                if (any != NodeTree::None)
                    model.add(any, "", "child " + std::to_string(++made));
                break;
            case 4:
                if (any != NodeTree::None)
                    model.remove(any);
                break;
            case 5:
                if (any != NodeTree::None) {
                    const auto to = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
                    // A target inside the moved node's own branch would make a cycle, so the node
                    // goes to the top level instead.
                    model.move(any, inBranch(to, any) ? NodeTree::None : to);
                }
                break;
            case 6:
                if (any != NodeTree::None)
                    model.setText(any, "renamed " + std::to_string(++made));
                break;
            case 7:
                if (any != NodeTree::None)
                    model.setExpanded(any, pick(2) == 0);
                break;
            case 8:
                if (any != NodeTree::None)
                    model.ensureVisible(any);
                break;
            default:
                clock.advance(platform::Millis(pick(60)));
                break;
            }
            // About one step in 25 asks for an item mid-burst. That must bring every waiting row
            // into the widget, so the counts and dumps must already agree.
            if (pick(25) == 0 && any != NodeTree::None && model.exists(any)) {
                ASSERT_NE(view.itemOf(any), nullptr);
                EXPECT_EQ(view.waitingRows(), 0);
                ASSERT_EQ(dumpWidget(widget), dumpModel(model)) << "step " << step;
            }
        }
        // Ending the burst must flush every waiting row.
        model.setBurst(false);
        ASSERT_EQ(view.waitingRows(), 0);
        ASSERT_EQ(dumpWidget(widget), dumpModel(model));
        // Every handle maps to an item, and that item maps back to the same handle.
        for (auto h : model.allNodes())
            ASSERT_EQ(shell::NodeTreeView::handleOf(view.itemOf(h)), h);
        // Clearing now and then keeps the tree from growing without bound over 40 bursts.
        if (model.count() > 150)
            model.clear();
    }
}

TEST_F(BatchedTree, ABatchLeavesTheCurrentRowAndTheUsersCollapseAlone)
{
    view.attach(&widget);
    const auto a = model.add(NodeTree::None, "", "A");
    const auto a1 = model.add(a, "", "A1");
    model.add(a1, "", "A1x");
    model.ensureVisible(model.children(a1).front());
    const auto b = model.add(NodeTree::None, "", "B");
    widget.setCurrentItem(view.itemOf(a1));
    // Only the widget is collapsed; the model still holds A as expanded from ensureVisible.
    view.itemOf(a)->setExpanded(false);  // the user collapses A in the widget

    model.setBurst(true);
    const auto c = model.add(NodeTree::None, "", "C");
    model.add(c, "", "C1");
    model.ensureVisible(model.children(c).front());
    const auto d = model.add(NodeTree::None, "", "D");
    // Lets the batch's wait run out before D1 is added under D, which is still waiting.
    clock.advance(shell::NodeTreeView::kBatchWait);
    model.add(d, "", "D1");  // a row under a waiting row
    model.add(NodeTree::None, "", "E");
    model.setBurst(false);

    // The batch must neither move the current row nor reopen A, while C takes its expansion from
    // the model.
    EXPECT_EQ(widget.currentItem(), view.itemOf(a1));
    EXPECT_FALSE(view.itemOf(a)->isExpanded());
    EXPECT_TRUE(view.itemOf(c)->isExpanded());
    // A, B, C, D and E make five top-level rows; B stays second, so the batch lands after the rows
    // already shown.
    EXPECT_EQ(widget.topLevelItemCount(), 5);
    EXPECT_EQ(shell::NodeTreeView::handleOf(widget.topLevelItem(1)), b);
}

// A row that comes and goes within a burst never shows; one that waits when the view is
// detached or destroyed leaves nothing behind.
TEST_F(BatchedTree, WaitingRowsSurviveDetachAndDestruction)
{
    view.attach(&widget);
    model.setBurst(true);
    // A row added and removed inside one burst, together with its child, never reaches the widget.
    const auto gone = model.add(NodeTree::None, "", "gone");
    model.add(gone, "", "gone child");
    model.remove(gone);
    model.add(NodeTree::None, "", "stays");
    // "stays" is still waiting, so the widget shows nothing yet.
    EXPECT_EQ(widget.topLevelItemCount(), 0);
    QTreeWidget other;
    // Attaching another widget builds it from the whole model, waiting rows included.
    view.attach(&other);
    EXPECT_EQ(dumpWidget(other), dumpModel(model));
    model.add(NodeTree::None, "", "late");
    // While detached, additions reach no widget; attaching again rebuilds from the model.
    view.attach(nullptr);
    model.add(NodeTree::None, "", "later");
    model.setBurst(false);
    view.attach(&widget);
    EXPECT_EQ(dumpWidget(widget), dumpModel(model));
    {
        shell::NodeTreeView second(&model);
        QTreeWidget w2;
        second.attach(&w2);
        model.setListener(&second);
        model.setBurst(true);
        model.add(NodeTree::None, "", "pending at the end");
        EXPECT_EQ(second.waitingRows(), 1);
        // The listener goes back to view before second is destroyed while its row still waits.
        model.setListener(&view);
    }
    model.setBurst(false);
    // view was not the listener when "pending at the end" was added, so only reattaching brings
    // that row in.
    view.attach(&widget);  // it missed what the other view was told
    EXPECT_EQ(dumpWidget(widget), dumpModel(model));
}

} // namespace
