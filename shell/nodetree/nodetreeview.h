#pragma once
// Mirrors the node tree model into a QTreeWidget (the main window's TRTreeView). The
// model stays the truth; the widget follows every change. Each item carries the
// handle of its model node.
//
// Rows are one line each and of one height: the widget need not measure every row's
// text when a row comes or changes. A new top-level row costs the widget a layout of
// every row; during a burst of additions (a scan pass finding node after node) new
// top-level rows are therefore put into the widget in batches, all of them when the
// burst ends. The first row of a batch waits batchWait(): kBatchWait, or longer in a
// large tree (kBatchWaitPerRow for each row), so that the layouts take a share of the
// time that does not grow with the tree. It waits on the clock, or in the event loop
// when no further row comes. itemOf() shows the waiting rows first.

#include "platform/base/clock.h"
#include "shell/nodes/nodetree.h"

#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <map>
#include <vector>

namespace shell {

class NodeTreeView final : public NodeTree::Listener {
public:
    static constexpr platform::Millis kBatchWait{100};
    static constexpr platform::Micros kBatchWaitPerRow{100};

    // Mirrors model (nodesState().tree when none is given).
    explicit NodeTreeView(NodeTree* model = nullptr);
    ~NodeTreeView() override;
    NodeTreeView(const NodeTreeView&) = delete;
    NodeTreeView& operator=(const NodeTreeView&) = delete;

    // Shows the model in widget (its items are replaced); nullptr detaches.
    void attach(QTreeWidget* widget);
    QTreeWidget* widget() const { return widget_; }

    // The model node of an item, NodeTree::None for none.
    static NodeTree::Handle handleOf(const QTreeWidgetItem* item);
    // The item of a model node, in the widget (waiting rows are shown first).
    QTreeWidgetItem* itemOf(NodeTree::Handle h) const;
    // Top-level rows that wait for their batch.
    int waitingRows() const { return static_cast<int>(pending_.size()); }
    // How long the first row of a batch waits in a tree of that many rows.
    static platform::Micros batchWait(int rows);

    // NodeTree::Listener
    void nodeAdded(NodeTree::Handle h) override;
    void nodeRemoved(NodeTree::Handle h) override;
    void nodeChanged(NodeTree::Handle h) override;
    void nodeMoved(NodeTree::Handle h) override;
    void treeCleared() override;
    void burstEnded() override;

private:
    QTreeWidgetItem* makeItem(NodeTree::Handle h);
    QTreeWidgetItem* find(NodeTree::Handle h) const;
    void insertItem(NodeTree::Handle h, QTreeWidgetItem* item);
    void forget(QTreeWidgetItem* item);
    void rebuild();
    // Puts the waiting top-level rows into the widget, with their expansion.
    void showPending() const;
    void dropPending();
    // Expansion of item and its branch as the model has it (only takes in the widget).
    void applyExpansion(QTreeWidgetItem* item) const;

    NodeTree* model_;
    QPointer<QTreeWidget> widget_;
    std::map<NodeTree::Handle, QTreeWidgetItem*> items_;
    mutable std::vector<QTreeWidgetItem*> pending_;  // owned until shown
    platform::TimePoint batchStart_{};
    mutable QTimer batchTimer_;  // shows a batch no further row has come to
};

} // namespace shell
