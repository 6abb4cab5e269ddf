/*
 * Stores the tree as a map from handle to Node, each node holding its ordered child list, with a
 * separate list of top-level handles and a map from Key to handle that keeps non-empty Keys
 * unique. Every structural change (adding, removing, moving, clearing, or changing a Tag or Key)
 * increases version_, whereas text and expansion changes only notify the listener. Mutators notify
 * the optional Listener only after the tree has been updated, so a listener that reads the tree
 * sees the new state.
 */
#include "shell/nodes/nodetree.h"

#include <algorithm>
#include <cctype>

namespace shell {

// Examples: " 12abc" gives 12, "-3" gives -3, and "root" or "" give 0. Reading stops once the
// value reaches 1000000000.
int tagValue(const std::string& tag)
{
    // Leading digits only, as a numeric conversion of text reads them.
    std::size_t i = 0;
    while (i < tag.size() && tag[i] == ' ')
        ++i;
    bool neg = false;
    if (i < tag.size() && (tag[i] == '-' || tag[i] == '+'))
        neg = tag[i++] == '-';
    long long v = 0;
    bool any = false;
    while (i < tag.size() && std::isdigit(static_cast<unsigned char>(tag[i])) && v < 1000000000LL) {
        v = v * 10 + (tag[i++] - '0');
        any = true;
    }
    if (!any)
        return 0;
    return static_cast<int>(neg ? -v : v);
}

const NodeTree::Node& NodeTree::node(Handle h) const
{
    auto it = nodes_.find(h);
    if (it == nodes_.end())
        throw NodeTreeError("Element not found");
    return it->second;
}

NodeTree::Node& NodeTree::mut(Handle h)
{
    auto it = nodes_.find(h);
    if (it == nodes_.end())
        throw NodeTreeError("Element not found");
    return it->second;
}

// None stands for the top level, whose order is kept in roots_.
std::vector<NodeTree::Handle>& NodeTree::siblingsOf(Handle parent)
{
    return parent == None ? roots_ : mut(parent).children;
}

// Every check happens before anything changes, so a throw leaves the tree as it was. Handles come
// from the ever-increasing next_ counter.
NodeTree::Handle NodeTree::add(Handle parent, const std::string& key, const std::string& text)
{
    if (parent != None && !exists(parent))
        throw NodeTreeError("Element not found");
    if (!key.empty() && keys_.count(key))
        throw NodeTreeError("Key is not unique in collection");
    const Handle h = next_++;
    Node n;
    n.handle = h;
    n.parent = parent;
    n.key = key;
    n.text = text;
    nodes_.emplace(h, std::move(n));
    siblingsOf(parent).push_back(h);
    ++version_;
    if (!key.empty())
        keys_[key] = h;
    if (listener_)
        listener_->nodeAdded(h);
    return h;
}

// Recursive and children first. It neither unlinks from the parent nor counts a version, because
// remove does both once for the whole branch.
void NodeTree::erase(Handle h)
{
    const Node& n = node(h);
    for (Handle c : std::vector<Handle>(n.children))
        erase(c);
    if (!n.key.empty())
        keys_.erase(n.key);
    nodes_.erase(h);
}

void NodeTree::remove(Handle h)
{
    if (!exists(h))
        return;
    // The node is unlinked from its parent's child list before its branch is erased.
    auto& sib = siblingsOf(node(h).parent);
    sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    erase(h);
    ++version_;
    if (listener_)
        listener_->nodeRemoved(h);
}

void NodeTree::clear()
{
    // next_ is not reset, so handles stay unique across clears.
    nodes_.clear();
    roots_.clear();
    keys_.clear();
    ++version_;
    if (listener_)
        listener_->treeCleared();
}

void NodeTree::move(Handle h, Handle newParent)
{
    if (!exists(h) || (newParent != None && !exists(newParent)))
        throw NodeTreeError("Element not found");
    // Walks up from newParent; meeting h means the node would become its own ancestor.
    for (Handle p = newParent; p != None; p = node(p).parent)
        if (p == h)
            throw NodeTreeError("Invalid move");
    auto& old = siblingsOf(node(h).parent);
    old.erase(std::remove(old.begin(), old.end(), h), old.end());
    mut(h).parent = newParent;
    siblingsOf(newParent).push_back(h);
    ++version_;
    if (listener_)
        listener_->nodeMoved(h);
}

NodeTree::Handle NodeTree::findKey(const std::string& key) const
{
    auto it = keys_.find(key);
    return it == keys_.end() ? None : it->second;
}

NodeTree::Handle NodeTree::firstChild(Handle h) const
{
    const auto& c = children(h);
    return c.empty() ? None : c.front();
}

// Preorder traversal: each node comes before its children, which keep their sibling order.
void NodeTree::collect(Handle h, std::vector<Handle>& out) const
{
    out.push_back(h);
    for (Handle c : node(h).children)
        collect(c, out);
}

std::vector<NodeTree::Handle> NodeTree::allNodes() const
{
    std::vector<Handle> out;
    out.reserve(nodes_.size());
    for (Handle r : roots_)
        collect(r, out);
    return out;
}

void NodeTree::setText(Handle h, const std::string& text)
{
    mut(h).text = text;
    if (listener_)
        listener_->nodeChanged(h);
}

// Only an actual change increases the version; the listener is not told, since Tags are not shown.
void NodeTree::setTag(Handle h, const std::string& tag)
{
    Node& n = mut(h);
    if (n.tag != tag) {
        n.tag = tag;
        ++version_;
    }
}

void NodeTree::setKey(Handle h, const std::string& key)
{
    Node& n = mut(h);
    if (n.key == key)
        return;
    // The uniqueness check comes before the old Key is released, so a throw leaves the node's Key
    // unchanged.
    if (!key.empty() && keys_.count(key))
        throw NodeTreeError("Key is not unique in collection");
    if (!n.key.empty())
        keys_.erase(n.key);
    n.key = key;
    if (!key.empty())
        keys_[key] = h;
    ++version_;
}

void NodeTree::setExpanded(Handle h, bool on)
{
    Node& n = mut(h);
    if (n.expanded == on)
        return;
    n.expanded = on;
    if (listener_)
        listener_->nodeChanged(h);
}

// The listener is told only when a burst ends, so that it can show the rows it held back.
void NodeTree::setBurst(bool on)
{
    if (burst_ == on)
        return;
    burst_ = on;
    if (!on && listener_)
        listener_->burstEnded();
}

void NodeTree::ensureVisible(Handle h)
{
    // Starts at the parent, so the node itself keeps its own expansion state.
    for (Handle p = parent(h); p != None; p = node(p).parent)
        setExpanded(p, true);
}

} // namespace shell
