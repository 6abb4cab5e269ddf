/*
 * Keeps the node list (TrList) and the node tree in step: each node gets a top-level tree node, an
 * id node and one record node per record, and every record node's Tag holds its record's index.
 * New_Transducer builds the first two levels and calls NewTrRecord, which appends the records,
 * creates their windows through the registered factory and sets the tree texts. If any step
 * throws, the records and the tree branch for that id are taken back and the error is passed on.
 * Removal goes through removeRecordAt, which renumbers every Tag above the removed index so that
 * Tags keep matching TrList positions. The list, tree, counters and grouping index live in the one
 * NodesState that nodesState() returns, and setNodeWindowFactory must be called before any node is
 * added.
 */
#include "shell/nodes/nodelist.h"

#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/validation/validation.h"
#include "shell/nodes/doscan.h"
#include "shell/nodes/familytable.h"
#include "shell/nodes/nodehost.h"
#include "shell/nodes/nodewindowfactory.h"
#include "shell/nodes/windowgraveyard.h"

#include <algorithm>
#include <stdexcept>

namespace shell {

namespace {

// Set by setNodeWindowFactory; nodeWindowFactory throws while it is null.
NodeWindowFactory* g_factory = nullptr;

// A window call let events run and the record it was made for is gone.
void requireRecord(int k, const NodeWindow* w)
{
    // Checks both that index k still exists and that it still holds w: if the record was removed
    // and another shifted into k, the bounds check passes but the pointer comparison fails.
    const TrRecord* r = record(k);
    if (!r || r->obj.get() != w)
        throw NodeListChanged();
}

// Both kinds of Key share the tree's one key map, so the distinct prefixes let the top-level node
// and the id node of the same id coexist.
std::string idKey(const std::string& id) { return "id" + id; }
std::string rootKey(const std::string& id) { return "root" + id; }

// Counts over the whole list, including a record just appended, so a result of 1 means that record
// is the only one of its family.
int countFamily(int family)
{
    const auto& list = nodesState().TrList;
    return static_cast<int>(std::count_if(list.begin(), list.end(), [family](const TrRecord& r) { return r.family == family; }));
}

// Removes record k and its window; Tags above k move down by one.
void removeRecordAt(int k)
{
    auto& s = nodesState();
    // An index outside 0 .. TrLast() does nothing.
    if (k < 0 || k > TrLast())
        return;
    auto& core = core::coreState();
    if (!core.SwitchNodeId.empty() && s.TrList[k].id == core.SwitchNodeId)
        core.SwitchNodeId.clear();
    // The window is moved out before the erase so that erasing the record does not destroy it; it
    // is handed to deferDelete instead.
    std::unique_ptr<NodeWindow> w = std::move(s.TrList[k].obj);
    s.TrList.erase(s.TrList.begin() + k);
    noteRecordRemoved();
    // Tags hold record indices, so every Tag above k shifts down: with records 0..4 and k = 2,
    // Tags 3 and 4 become 2 and 3, while 0, 1 and 2 stay. Empty Tags and "root" are skipped
    // because tagValue would read them as 0.
    for (NodeTree::Handle h : s.tree.allNodes()) {
        const std::string& tag = s.tree.node(h).tag;
        if (tag.empty() || tag == "root")
            continue;
        const int v = tagValue(tag);
        if (v > k)
            s.tree.setTag(h, std::to_string(v - 1));
    }
    if (w)
        deferDelete(std::move(w));
}

// The id node must already exist; New_Transducer creates it before NewTrRecord runs. The new
// record node becomes LastNode.
NodeTree::Handle addRecordNode(const std::string& id, int k)
{
    auto& s = nodesState();
    const NodeTree::Handle idNode = s.tree.findKey(idKey(id));
    const NodeTree::Handle h = s.tree.add(idNode, "", "");
    s.LastNode = h;
    s.tree.setTag(h, std::to_string(k));
    return h;
}

// Appends the node's records at the end of the list, starting at k = TrLast() + 1, and builds
// their windows according to the family kind. Expects LastNode to be the id node, which
// New_Transducer sets up.
void NewTrRecord(const std::string& id, int family)
{
    auto& s = nodesState();
    NodeWindowFactory& factory = nodeWindowFactory();
    const int k = TrLast() + 1;
    {
        TrRecord r;
        r.id = id;
        r.lives = s.LivesInit;
        r.aging = true;
        r.family = family;
        s.TrList.push_back(std::move(r));
    }
    // Done before addRecordNode replaces LastNode: the id node's Tag becomes k, the index of the
    // node's first record.
    s.tree.setTag(s.LastNode, std::to_string(k));
    const NodeTree::Handle recNode = addRecordNode(id, k);
    const std::string name = familyRecordName(family);
    s.TrList[k].name = name;

    switch (familyKind(family)) {
    case FamilyKind::Thermometer:
        s.TrList[k].obj = factory.NewTemperatureF();
        s.TrList[k].state = TrStateFunction;
        s.tree.setText(recNode, recordNodeText(family, 0));
        break;
    case FamilyKind::DualSwitch: {
        // Inititiate can let events run, so the record is checked with requireRecord before st is
        // stored. A NodeListChanged thrown there unwinds through New_Transducer's catch.
        NodeWindow* w = (s.TrList[k].obj = factory.NewTedsF()).get();
        std::int32_t st = 0;
        w->Inititiate(k, st);
        requireRecord(k, w);
        s.TrList[k].state = st;
        s.tree.setText(recNode, recordNodeText(family, st));
        // The switch of the same node.
        const int m = TrLast() + 1;
        // A second record with the same id: it does not age, and it holds the switch family, name
        // and text.
        TrRecord sw;
        sw.id = id;
        sw.lives = s.LivesInit;
        sw.aging = false;
        sw.family = kSwitchRecordFamily;
        sw.state = TrStateFunction;
        sw.name = kSwitchRecordName;
        s.TrList.push_back(std::move(sw));
        const NodeTree::Handle swNode = addRecordNode(id, m);
        NodeWindow* sww = (s.TrList[m].obj = factory.NewSwitchF()).get();
        s.tree.setText(swNode, kSwitchNodeText);
        sww->Inititiate(m);
        // Both records are checked again because the events run by the switch window's Inititiate
        // could drop either of them.
        requireRecord(m, sww);
        requireRecord(k, w);
        // A selector of 16 or more marks a TEDS with a title, and the top-level node then takes
        // the window's title.
        if (s.TrList[k].selector >= 16)
            UpdateTRName(id, w->Title());
        break;
    }
    case FamilyKind::Memory: {
        NodeWindow* w = (s.TrList[k].obj = factory.NewTedsF()).get();
        std::int32_t st = 0;
        w->Inititiate(k, st);
        requireRecord(k, w);
        // A memory node is renamed only when its TEDS was read (state TrStateTeds) and carries a
        // title.
        if (st == TrStateTeds && s.TrList[k].selector >= 16)
            UpdateTRName(id, w->Title());
        s.TrList[k].state = st;
        s.tree.setText(recNode, recordNodeText(family, st));
        break;
    }
    case FamilyKind::Unsupported: {
        NodeWindow* w = (s.TrList[k].obj = factory.NewNotSupportedF()).get();
        // The label shows only the family's low byte as two hex digits.
        w->setFamilyCodeLabel("Family code h" + core::ByteToHex2(static_cast<unsigned>(family) & 0xFF));
        s.tree.setText(recNode, recordNodeText(family, 0));
        auto& core = core::coreState();
        // Only when this is the sole record of that adapter family and the host reports the driver
        // checked is the node renamed and remembered as the adapter.
        if (family == FamilyAdapter9097U && countFamily(family) == 1 && nodeHost().ds9097uDriverChecked()) {
            UpdateTRName(id, kAdapter9097UTitle);
            s.tree.setText(recNode, kAdapterChipText);
            core.AdapterId9097U = id;
        } else if (family == FamilyAdapter9490R && countFamily(family) == 1 && nodeHost().ds9490rDriverChecked()) {
            UpdateTRName(id, kAdapter9490RTitle);
            s.tree.setText(recNode, kAdapterChipText);
            core.AdapterId9490R = id;
        }
        break;
    }
    }
    // LastNode is the last record node added, so its parent is the id node, which is labelled with
    // the first record's name followed by the id in brackets.
    s.tree.setText(s.tree.parent(s.LastNode), name + " (" + id + ")");
}

} // namespace

void setNodeWindowFactory(NodeWindowFactory* factory) { g_factory = factory; }

NodeWindowFactory& nodeWindowFactory()
{
    if (!g_factory)
        throw std::runtime_error("no node window factory registered");
    return *g_factory;
}

NodesState& nodesState()
{
    // Created on first use; every function here shares this one instance.
    static NodesState s;
    return s;
}

void noteRecordFieldChange() { ++nodesState().recordFieldChanges; }

// Clearing TrList destroys the windows at once through their unique_ptrs, without calling Unload.
// LivesInit and the grouping index are also set back to their defaults.
void resetNodesState()
{
    auto& s = nodesState();
    s.TrList.clear();
    s.tree.clear();
    s.LastNode = NodeTree::None;
    s.Node_list.clear();
    s.LivesInit = 4;
    noteRecordRemoved();
    s.grouping = GroupingIndex{};
}

// Returns -1 for an empty list because size 0 minus 1 is -1.
int TrLast() { return static_cast<int>(nodesState().TrList.size()) - 1; }

TrRecord* record(int index)
{
    auto& list = nodesState().TrList;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return &list[index];
}

NodeWindow& recordWindow(int index)
{
    auto* r = record(index);
    // A window that has been unloaded counts as missing.
    if (!r || !r->obj || r->obj->unloaded())
        throw std::logic_error("node " + std::to_string(index) + " has no window");
    return *r->obj;
}

// Unknown handles, empty Tags and "root" give -1. A numeric Tag is also checked against the list
// bounds, so a Tag of 7 with 5 records gives -1.
int recordIndexOfNode(NodeTree::Handle h)
{
    const auto& t = nodesState().tree;
    if (!t.exists(h))
        return -1;
    const std::string& tag = t.node(h).tag;
    if (tag.empty() || tag == "root")
        return -1;
    const int k = tagValue(tag);
    return record(k) ? k : -1;
}

void New_Transducer(const std::string& name, const std::string& idRef, int family, NodeTree::Handle& index)
{
    // idRef may refer into a record that the rollback removes, so the id is copied first.
    const std::string id = idRef;
    auto& s = nodesState();
    NodeTree::Handle top = NodeTree::None;
    try {
        // add throws for a "root" Key already in use. A node already in the list therefore fails
        // here, before anything has been added, and the first branch of the catch rethrows.
        top = s.tree.add(NodeTree::None, rootKey(id), name);
        s.LastNode = top;
        s.tree.setTag(top, "root");
        s.LastNode = s.tree.add(top, idKey(id), "");
        index = s.LastNode;
        NewTrRecord(id, family);
        const auto& core = core::coreState();
        // Adapter and switch nodes are left collapsed; every other node has its ancestors expanded
        // so that it is visible.
        if (id != core.AdapterId9097U && id != core.SwitchNodeId && id != core.AdapterId9490R)
            s.tree.ensureVisible(s.LastNode);
    } catch (...) {
        // Nothing was added when the top-level node could not be.
        if (top == NodeTree::None) {
            index = NodeTree::None;
            throw;
        }
        // Walks the list downwards so that the shift done by each removal does not skip a record
        // of the same id.
        for (int k = TrLast(); k >= 0; --k)
            if (s.TrList[k].id == id)
                removeRecordAt(k);
        s.tree.remove(top);
        auto& core = core::coreState();
        // Clears any adapter id that NewTrRecord set for this node.
        if (core.AdapterId9097U == id)
            core.AdapterId9097U.clear();
        if (core.AdapterId9490R == id)
            core.AdapterId9490R.clear();
        s.LastNode = NodeTree::None;
        index = NodeTree::None;
        throw;
    }
}

void NodeInList(const std::string& id, NodeTree::Handle& index, bool& found)
{
    const auto& t = nodesState().tree;
    found = false;
    index = NodeTree::None;
    const NodeTree::Handle h = t.findKey(idKey(id));
    if (h == NodeTree::None)
        return;
    // Because of this check, an id node moved under another node's top-level node is still found,
    // since it stays on the second level.
    const NodeTree::Handle p = t.parent(h);
    // Only the first two levels hold id nodes.
    if (p == NodeTree::None || t.parent(p) != NodeTree::None)
        return;
    index = h;
    found = true;
}

// Linear search that returns the first match, which is the node's first record.
int NodeIndexFromId(const std::string& id)
{
    const auto& list = nodesState().TrList;
    for (int k = 0; k < static_cast<int>(list.size()); ++k)
        if (list[k].id == id)
            return k;
    core::ShowMessage("Error should not occure: ID not found in Database, please report to " + core::SupportAddress());
    return -1;
}

void Remove_transducer(const std::string& idRef)
{
    // idRef may be a record's own id, which the removal moves.
    const std::string id = idRef;
    auto& s = nodesState();
    NodeTree::Handle idx;
    bool found;
    NodeInList(id, idx, found);
    if (found) {
        // Once the tree is grouped, the top-level node can hold several id nodes, and the records
        // of every one of them are removed.
        const NodeTree::Handle top = s.tree.parent(idx);
        for (NodeTree::Handle S : std::vector<NodeTree::Handle>(s.tree.children(top))) {
            for (NodeTree::Handle R : std::vector<NodeTree::Handle>(s.tree.children(S))) {
                // Each Tag is read again inside the loop because every removal renumbers the Tags
                // above it.
                const int k = recordIndexOfNode(R);
                if (k >= 0)
                    removeRecordAt(k);
            }
        }
        s.tree.remove(top);
        // LastNode may have been inside the removed branch.
        if (s.LastNode != NodeTree::None && !s.tree.exists(s.LastNode))
            s.LastNode = NodeTree::None;
    }
    // Records of that id that have no tree node.
    for (int k = TrLast(); k >= 0; --k)
        if (s.TrList[k].id == id)
            removeRecordAt(k);
}

// Always removes the id of the first record. If record 0 still has that id afterwards, it is
// removed directly so that the loop advances. n counts ids, not records: a dual-switch node with
// two records counts as one.
int removeAllTransducers()
{
    int n = 0;
    while (TrLast() >= 0) {
        const std::string id = nodesState().TrList[0].id;
        Remove_transducer(id);
        if (TrLast() >= 0 && nodesState().TrList[0].id == id)
            removeRecordAt(0);
        ++n;
    }
    noteAllNodesDropped();
    return n;
}

void releaseAllNodes()
{
    auto& s = nodesState();
    // Each window is unloaded before clear() destroys the records; destroyDeferredNow then
    // disposes of the windows that earlier removals handed to deferDelete.
    for (TrRecord& r : s.TrList)
        if (r.obj)
            r.obj->Unload();
    s.TrList.clear();
    s.tree.clear();
    s.LastNode = NodeTree::None;
    s.Node_list.clear();
    noteRecordRemoved();
    destroyDeferredNow();
}

// Renames the node's top-level node; an id that is not in the tree changes nothing.
void UpdateTRName(const std::string& id, const std::string& text)
{
    NodeTree::Handle idx;
    bool found;
    NodeInList(id, idx, found);
    if (found)
        nodesState().tree.setText(nodesState().tree.parent(idx), text);
}

std::string GetTRName(const std::string& id)
{
    NodeTree::Handle idx;
    bool found;
    NodeInList(id, idx, found);
    if (!found)
        return "Transducer not found";
    const auto& t = nodesState().tree;
    return t.node(t.parent(idx)).text;
}

// Searches the record nodes under every id node of the group. The first node whose text matches
// decides the result: if its Tag names no record, the function returns false without trying later
// nodes. obj is left unchanged when the result is false.
bool GetTedsObject(const std::string& id, const std::string& text, NodeWindow*& obj)
{
    NodeTree::Handle idx;
    bool found;
    NodeInList(id, idx, found);
    if (!found)
        return false;
    const auto& t = nodesState().tree;
    for (NodeTree::Handle S : t.children(t.parent(idx))) {
        for (NodeTree::Handle R : t.children(S)) {
            if (t.node(R).text != text)
                continue;
            const int k = recordIndexOfNode(R);
            if (k < 0)
                return false;
            obj = nodesState().TrList[k].obj.get();
            return true;
        }
    }
    return false;
}

} // namespace shell
