/*
 * Mirrors a NodeTree into a QTreeWidget by registering as the tree's listener and keeping a map
 * from handle to item. Each item stores its handle under kHandleRole, which lets handleOf map a
 * widget row back to the tree. During a burst, new top-level rows wait in pending_ and are added
 * in batches: when the single-shot timer fires, when a batch has waited batchWait, when the burst
 * ends, or when a call needs the widget complete. Expansion is copied from the model only after an
 * item sits in the widget.
 */
#include "shell/nodetree/nodetreeview.h"

#include "platform/qt/cp1252.h"
#include "shell/nodes/nodelist.h"

#include <QList>

#include <algorithm>

namespace shell {

namespace {
constexpr int kHandleRole = Qt::UserRole + 1;

// A row is one line: line breaks of a text show as spaces.
QString rowText(const std::string& text)
{
    QString s = platform::fromCp1252(text);
    for (QChar& c : s)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return s;
}
} // namespace

// A null model means the node list's tree.
NodeTreeView::NodeTreeView(NodeTree* model) : model_(model ? model : &nodesState().tree)
{
    model_->setListener(this);
    batchTimer_.setSingleShot(true);
    QObject::connect(&batchTimer_, &QTimer::timeout, [this] { showPending(); });
}

NodeTreeView::~NodeTreeView()
{
    // Pending items are not yet owned by the widget, so they are deleted here after the listener
    // has been detached.
    model_->setListener(nullptr);
    dropPending();
}

platform::Micros NodeTreeView::batchWait(int rows)
{
    // The wait grows with the number of rows but never falls below kBatchWait.
    return std::max<platform::Micros>(kBatchWait, kBatchWaitPerRow * rows);
}

void NodeTreeView::attach(QTreeWidget* widget)
{
    widget_ = widget;
    // Rows of one height: the widget takes the first row's height for all of them.
    if (widget_)
        widget_->setUniformRowHeights(true);
    rebuild();
}

NodeTree::Handle NodeTreeView::handleOf(const QTreeWidgetItem* item)
{
    if (!item)
        return NodeTree::None;
    bool ok = false;
    const int h = item->data(0, kHandleRole).toInt(&ok);
    return ok ? h : NodeTree::None;
}

QTreeWidgetItem* NodeTreeView::find(NodeTree::Handle h) const
{
    auto it = items_.find(h);
    return it == items_.end() ? nullptr : it->second;
}

QTreeWidgetItem* NodeTreeView::itemOf(NodeTree::Handle h) const
{
    // Flushes any held rows first, so that the item returned is in the widget.
    showPending();
    return find(h);
}

QTreeWidgetItem* NodeTreeView::makeItem(NodeTree::Handle h)
{
    auto* item = new QTreeWidgetItem;
    item->setData(0, kHandleRole, h);
    item->setText(0, rowText(model_->node(h).text));
    // items_ also maps items that are still pending.
    items_[h] = item;
    return item;
}

void NodeTreeView::insertItem(NodeTree::Handle h, QTreeWidgetItem* item)
{
    const NodeTree::Handle p = model_->parent(h);
    // A parent without an item leaves the row at the top level.
    if (p != NodeTree::None)
        if (QTreeWidgetItem* pi = find(p)) {
            pi->addChild(item);
            return;
        }
    // A top-level row goes after the waiting ones.
    showPending();
    widget_->addTopLevelItem(item);
}

// Only unmaps the item and its descendants; deleting the item is the caller's task, and Qt then
// deletes the children with it.
void NodeTreeView::forget(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    items_.erase(handleOf(item));
}

void NodeTreeView::applyExpansion(QTreeWidgetItem* item) const
{
    std::vector<QTreeWidgetItem*> stack{item};
    while (!stack.empty()) {
        QTreeWidgetItem* it = stack.back();
        stack.pop_back();
        const NodeTree::Handle h = handleOf(it);
        if (model_->exists(h))
            it->setExpanded(model_->node(h).expanded);
        for (int i = 0; i < it->childCount(); ++i)
            stack.push_back(it->child(i));
    }
}

void NodeTreeView::showPending() const
{
    batchTimer_.stop();
    if (pending_.empty() || !widget_)
        return;
    // The rows are added in a single call, in the order in which they were held.
    const QList<QTreeWidgetItem*> items(pending_.begin(), pending_.end());
    pending_.clear();
    widget_->addTopLevelItems(items);
    // Expansion only takes once an item sits in the widget.
    for (QTreeWidgetItem* item : items)
        applyExpansion(item);
}

void NodeTreeView::dropPending()
{
    batchTimer_.stop();
    for (QTreeWidgetItem* item : pending_)
        delete item;
    pending_.clear();
}

void NodeTreeView::rebuild()
{
    dropPending();
    items_.clear();
    if (!widget_)
        return;
    widget_->clear();
    // allNodes lists each parent before its children, so a parent's item exists when its children
    // are inserted.
    for (NodeTree::Handle h : model_->allNodes())
        insertItem(h, makeItem(h));
    // Expansion only takes once an item sits in the widget.
    for (const auto& [h, item] : items_)
        item->setExpanded(model_->node(h).expanded);
}

void NodeTreeView::nodeAdded(NodeTree::Handle h)
{
    if (!widget_)
        return;
    QTreeWidgetItem* item = makeItem(h);
    // Only top-level rows added during a burst are held back; child rows go straight in.
    if (model_->parent(h) != NodeTree::None || !model_->burst()) {
        insertItem(h, item);
        return;
    }
    const auto now = platform::clock().now();
    const platform::Micros wait = batchWait(model_->count());
    // The first held row starts the batch and its timer. A later addition flushes early once the
    // batch has waited wait, even before the timer fires.
    if (pending_.empty()) {
        batchStart_ = now;
        batchTimer_.start(std::chrono::ceil<platform::Millis>(wait));
    }
    pending_.push_back(item);
    if (now - batchStart_ >= wait)
        showPending();
}

void NodeTreeView::nodeRemoved(NodeTree::Handle h)
{
    QTreeWidgetItem* item = find(h);
    if (!widget_ || !item)
        return;
    // The item is taken out of pending_ before being deleted so that it is not shown later.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), item), pending_.end());
    forget(item);
    delete item;
}

void NodeTreeView::nodeChanged(NodeTree::Handle h)
{
    QTreeWidgetItem* item = find(h);
    if (!widget_ || !item)
        return;
    const auto& n = model_->node(h);
    item->setText(0, rowText(n.text));
    item->setExpanded(n.expanded);
}

void NodeTreeView::nodeMoved(NodeTree::Handle h)
{
    QTreeWidgetItem* item = find(h);
    if (!widget_ || !item)
        return;
    const auto waiting = std::find(pending_.begin(), pending_.end(), item);
    // The item is taken from wherever it sits: under its parent, in the held rows, or at the
    // widget's top level.
    if (QTreeWidgetItem* old = item->parent())
        old->removeChild(item);
    else if (waiting != pending_.end())
        pending_.erase(waiting);
    else
        widget_->takeTopLevelItem(widget_->indexOfTopLevelItem(item));
    insertItem(h, item);
    // A taken item loses its expansion state in the widget.
    applyExpansion(item);
}

void NodeTreeView::treeCleared()
{
    dropPending();
    items_.clear();
    if (widget_)
        widget_->clear();
}

void NodeTreeView::burstEnded() { showPending(); }

} // namespace shell
