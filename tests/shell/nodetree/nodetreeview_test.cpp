#include "tests/support/nodefakes.h"
#include "tests/support/qtapp.h"

#include "shell/nodetree/nodetreeview.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace nodetest;

namespace {

// The widget's tree as indented text lines, "+" marking expanded items.
void dump(QTreeWidgetItem* item, int depth, std::vector<std::string>& out)
{
    out.push_back(std::string(depth * 2, ' ') + (item->isExpanded() ? "+" : "") + item->text(0).toStdString());
    for (int i = 0; i < item->childCount(); ++i)
        dump(item->child(i), depth + 1, out);
}

std::vector<std::string> dump(QTreeWidget& w)
{
    std::vector<std::string> out;
    for (int i = 0; i < w.topLevelItemCount(); ++i)
        dump(w.topLevelItem(i), 0, out);
    return out;
}

class TreeView : public NodesFixture {
protected:
    static void SetUpTestSuite()
    {
        testing_support::ensureApplication();
    }
};

TEST_F(TreeView, WidgetFollowsTheModel)
{
    QTreeWidget widget;
    shell::NodeTreeView view;
    view.attach(&widget);

    const std::string list = nodeId(0x2D, 1), temp = nodeId(0x10, 2);
    factory.memories[list] = {4, 1, "", {temp}};
    add(list, 0x2D);
    add(temp, 0x10);
    EXPECT_EQ(dump(widget), (std::vector<std::string>{
                                "+New node", "  +E2-PROM Memory (" + list + ")", "    Nodelist",
                                "+New node", "  +Thermometer (" + temp + ")", "    Thermometer"}));

    shell::ConcatTransducers();
    EXPECT_EQ(dump(widget), (std::vector<std::string>{"+New node", "  +E2-PROM Memory (" + list + ")", "    Nodelist",
                                                      "  +Thermometer (" + temp + ")", "    Thermometer"}));
    QTreeWidgetItem* tempItem = widget.topLevelItem(0)->child(1);
    EXPECT_EQ(shell::NodeTreeView::handleOf(tempItem), idNode(temp));
    EXPECT_EQ(view.itemOf(idNode(temp)), tempItem);

    shell::UpdateTRName(list, "Caf\xE9 sensor");  // Windows-1252 text
    EXPECT_EQ(widget.topLevelItem(0)->text(0), QString::fromUtf8("Caf\u00e9 sensor"));

    shell::Remove_transducer(temp);
    EXPECT_EQ(widget.topLevelItemCount(), 0);
    EXPECT_EQ(view.itemOf(idNode(list)), nullptr);
}

TEST_F(TreeView, AttachShowsWhatTheModelAlreadyHolds)
{
    core::coreState().SwitchNodeId = nodeId(0x12, 1);
    add(nodeId(0x12, 1), 0x12);
    add(nodeId(0x23, 2), 0x23);
    QTreeWidget widget;
    shell::NodeTreeView view;
    view.attach(&widget);
    const auto lines = dump(widget);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "New node");  // the switch node stays collapsed
    EXPECT_EQ(lines[4], "+New node");
    tree().clear();
    EXPECT_EQ(widget.topLevelItemCount(), 0);
}

// Rows of one height still show every text whole: each row is one line as tall as the
// font, whatever its text (a line break shows as a space).
TEST_F(TreeView, EveryRowIsOneWholeLine)
{
    shell::NodeTree model;
    QTreeWidget widget;
    widget.resize(300, 400);
    shell::NodeTreeView view(&model);
    view.attach(&widget);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_TRUE(widget.uniformRowHeights());
    const auto top = model.add(shell::NodeTree::None, "a", "");
    const auto id = model.add(top, "b", "IEEE 1451.4 Bridge sensor, acceleration m/s\xB2, Single range (190000005CA6572D)");
    model.add(id, "", "TEDS");
    const auto two = model.add(shell::NodeTree::None, "c", "Two\r\nlines");
    model.add(two, "", "g");
    model.setExpanded(top, true);
    model.setExpanded(id, true);
    model.setExpanded(two, true);
    model.setText(top, "Transducer \xC4\xD6\xDC");
    const int line = QFontMetrics(widget.font()).height();
    int rows = 0;
    for (QTreeWidgetItemIterator it(&widget); *it; ++it, ++rows) {
        const QString text = (*it)->text(0);
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains('\n') || text.contains('\r'));
        EXPECT_GE(widget.visualItemRect(*it).height(), line);
    }
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(widget.topLevelItem(1)->text(0), "Two  lines");
    EXPECT_EQ(model.node(two).text, "Two\r\nlines");  // the model keeps its text
}

// During a burst of additions new top-level rows come in batches, in the model's order,
// with their branches and expansion: after the batch's wait on the clock, when the burst
// ends, when an item is asked for, or when the event loop has waited for them.
TEST_F(TreeView, NewTopLevelRowsComeInBatchesDuringABurst)
{
    shell::NodeTree model;
    QTreeWidget widget;
    shell::NodeTreeView view(&model);
    view.attach(&widget);
    const auto node = [&](const std::string& name) {
        const auto t = model.add(shell::NodeTree::None, "root" + name, name);
        const auto i = model.add(t, "id" + name, "id " + name);
        model.add(i, "", "rec " + name);
        model.ensureVisible(model.children(i).front());
        return t;
    };
    const auto texts = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < widget.topLevelItemCount(); ++i)
            out.push_back(widget.topLevelItem(i)->text(0).toStdString());
        return out;
    };
    using Rows = std::vector<std::string>;

    node("A");  // no burst: at once
    EXPECT_EQ(texts(), Rows{"A"});
    model.setBurst(true);
    node("B");
    const auto c = node("C");
    model.setText(c, "C'");
    EXPECT_EQ(texts(), Rows{"A"});
    EXPECT_EQ(view.waitingRows(), 2);
    clock.advance(shell::NodeTreeView::kBatchWait);
    node("D");  // its batch's first row has waited long enough
    EXPECT_EQ(texts(), (Rows{"A", "B", "C'", "D"}));
    const QTreeWidgetItem* b = widget.topLevelItem(1);
    ASSERT_EQ(b->childCount(), 1);
    EXPECT_TRUE(b->isExpanded());
    EXPECT_TRUE(b->child(0)->isExpanded());
    EXPECT_EQ(b->child(0)->child(0)->text(0), "rec B");

    // A waiting row removed never shows; a node moved to the top level comes after the waiting ones.
    const auto e = node("E");
    node("F");
    model.remove(e);
    model.move(model.firstChild(c), shell::NodeTree::None);
    EXPECT_EQ(texts(), (Rows{"A", "B", "C'", "D", "F", "id C"}));
    EXPECT_EQ(view.waitingRows(), 0);

    // Asking for an item shows the waiting rows.
    const auto g = node("G");
    EXPECT_EQ(view.waitingRows(), 1);
    ASSERT_NE(view.itemOf(g), nullptr);
    EXPECT_EQ(widget.indexOfTopLevelItem(view.itemOf(g)), 6);

    // The end of the burst shows them.
    node("H");
    model.setBurst(false);
    EXPECT_EQ(texts().back(), "H");

    // No further row and no end: the event loop shows them after the wait.
    model.setBurst(true);
    node("I");
    EXPECT_EQ(view.waitingRows(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.waitingRows() == 0; }, 5000));
    EXPECT_EQ(texts().back(), "I");

    // The wait grows with the tree, so that the layouts take a share of the time that does not.
    EXPECT_EQ(shell::NodeTreeView::batchWait(10), shell::NodeTreeView::kBatchWait);
    EXPECT_EQ(shell::NodeTreeView::batchWait(30000), std::chrono::seconds(3));

    // Cleared with rows waiting: nothing left over.
    node("J");
    model.clear();
    EXPECT_EQ(view.waitingRows(), 0);
    EXPECT_EQ(widget.topLevelItemCount(), 0);
}

} // namespace
