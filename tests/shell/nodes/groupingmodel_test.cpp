// Grouping of node-list transducers against a plain model of the scan and the node list
// written here: every step re-walks the top-level nodes in order and tries each whose
// first record holds a node list that has not grouped, as the node list's rules say.
// Nodes arrive in any order, leave and come back, lists change while the grouping is
// known, windows store selectors, F5 comes in between; tree and records must match the
// model after every step.

#include "app/nodewiring.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "platform/base/scopedhook.h"
#include "shell/jobs/jobqueue.h"
#include "shell/nodes/doscan.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/nodewindowfactory.h"
#include "shell/nodes/windowgraveyard.h"
#include "shell/state/shelllayer.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/kit/virtualclock.h"
#include "tests/support/freshstate.h"
#include "tests/support/nodewindowrelease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace shell;

// What a node's memory holds.
struct Memory {
    int selector = -1;               // 1: node list, 16 or more: TEDS with a title
    std::vector<std::string> list;   // ids of a node list (the holder's own may be among them)
    std::string title;
};

std::map<std::string, Memory>& memories()
{
    static std::map<std::string, Memory> m;
    return m;
}

// Called inside a window's Inititiate / MakeNodeListfrombuf: events that run there.
std::function<void(const std::string& id)>& onInit()
{
    static std::function<void(const std::string&)> f;
    return f;
}
std::function<void(const std::string& id)>& onMakeList()
{
    static std::function<void(const std::string&)> f;
    return f;
}

struct FakeTeds final : NodeWindow {
    std::string id;
    Memory buf;  // what the window read
    bool shown = false;
    std::string name() const override { return "TedsF"; }
    void Inititiate(int index) override
    {
        std::int32_t s = 0;
        Inititiate(index, s);
    }
    void Inititiate(int index, std::int32_t& state) override
    {
        TrRecord* r = record(index);
        ASSERT_NE(r, nullptr);
        id = r->id;
        buf = memories()[id];
        if (onInit())
            onInit()(id);
        // The record may have moved while events ran; bind to the index as told.
        if (TrRecord* again = record(index); again && again->id == id)
            again->selector = buf.selector;
        if (buf.selector == 1)
            state = TrStateNodeList;
        else if (buf.selector >= 16)
            state = TrStateTeds;
        else
            state = TrStateNotAssigned;
    }
    void reqShow() override { shown = true; }
    bool Visible() const override { return shown; }
    std::string Title() const override { return buf.title; }
    void MakeNodeListfrombuf() override
    {
        auto& nl = nodesState().Node_list;
        nl.clear();
        if (onMakeList())
            onMakeList()(id);
        for (auto& e : buf.list)
            if (e != id)
                nl.push_back(e);
    }
};

struct FakePlain final : NodeWindow {
    std::string name() const override { return "Not_SupportedF"; }
    void Inititiate(int) override {}
    void reqShow() override {}
    bool Visible() const override { return false; }
};

struct Factory final : NodeWindowFactory {
    std::unique_ptr<NodeWindow> NewTemperatureF() override { return std::make_unique<FakePlain>(); }
    std::unique_ptr<NodeWindow> NewSwitchF() override { return std::make_unique<FakePlain>(); }
    std::unique_ptr<NodeWindow> NewTedsF() override { return std::make_unique<FakeTeds>(); }
    std::unique_ptr<NodeWindow> NewNotSupportedF() override { return std::make_unique<FakePlain>(); }
    NodeWindow* SharedTedsF() override { return nullptr; }
};

// The bus the scan sees: a pass over the present ids in their order, then its end.
struct ScriptBus final : ScanBus {
    std::vector<std::string> present;
    std::size_t pos = 0;
    SearchStep lastStep;
    SearchStep findNext() override
    {
        SearchStep s;
        s.ok = true;
        if (pos < present.size()) {
            s.found = true;
            s.id = present[pos];
            s.family = std::stoi(s.id.substr(14, 2), nullptr, 16);
            ++pos;
        } else {
            s.last = true;
            pos = 0;
        }
        lastStep = s;
        return s;
    }
    std::optional<TemperatureReading> readTemperature(int) override { return std::nullopt; }
};

// ---- The model ---------------------------------------------------------------------

struct MRec {
    std::string id;
    int family = 0;
    bool aging = true;
    int lives = 4;
    int selector = -1;
    bool grouped = false;
    Memory buf;
};

struct MTop {
    std::string text;
    std::vector<std::string> ids;
};

struct Model {
    std::vector<MRec> recs;
    std::vector<MTop> tops;

    int firstRecord(const std::string& id) const
    {
        for (std::size_t i = 0; i < recs.size(); ++i)
            if (recs[i].id == id)
                return static_cast<int>(i);
        return -1;
    }
    int topOf(const std::string& id) const
    {
        for (std::size_t t = 0; t < tops.size(); ++t)
            for (auto& i : tops[t].ids)
                if (i == id)
                    return static_cast<int>(t);
        return -1;
    }
    void add(const std::string& id, int family)
    {
        MTop t{"New node", {id}};
        MRec r;
        r.id = id;
        r.family = family;
        if (family == 0x12 || family == 0x14 || family == 0x23 || family == 0x2D) {
            r.buf = memories()[id];
            r.selector = r.buf.selector;
            if (r.selector >= 16)
                t.text = r.buf.title;
        }
        recs.push_back(r);
        if (family == 0x12) {
            MRec sw;
            sw.id = id;
            sw.family = 18;
            sw.aging = false;
            recs.push_back(sw);
        }
        tops.push_back(t);
    }
    void removeNode(const std::string& id)
    {
        int t = topOf(id);
        if (t < 0)
            return;
        std::set<std::string> ids(tops[t].ids.begin(), tops[t].ids.end());
        tops.erase(tops.begin() + t);
        recs.erase(std::remove_if(recs.begin(), recs.end(), [&](const MRec& r) { return ids.count(r.id) != 0; }),
                   recs.end());
    }
    void concat()
    {
        for (std::size_t t = 0; t < tops.size(); ++t) {
            if (tops[t].ids.empty())
                continue;
            int k = firstRecord(tops[t].ids.front());
            if (k < 0 || recs[k].selector != 1 || recs[k].grouped)
                continue;
            std::vector<std::string> list;
            for (auto& e : recs[k].buf.list)
                if (e != recs[k].id)
                    list.push_back(e);
            bool all = true;
            for (auto& e : list)
                all = all && topOf(e) >= 0;
            if (!all)
                continue;
            recs[k].grouped = true;
            std::string dstTop = tops[t].ids.front();
            for (auto& e : list) {
                int from = topOf(e);
                int to = topOf(dstTop);
                if (from < 0 || from == to)
                    continue;  // already in the group
                auto& src = tops[from].ids;
                src.erase(std::find(src.begin(), src.end(), e));
                tops[to].ids.push_back(e);
                if (src.empty())
                    tops.erase(tops.begin() + from);
            }
            int to = topOf(dstTop);
            for (auto& i : tops[to].ids) {
                int r = firstRecord(i);
                if (r >= 0 && recs[r].selector >= 16) {
                    tops[to].text = recs[r].buf.title;
                    break;
                }
            }
            return;
        }
    }
    // One scan step with what the bus answered.
    void step(const SearchStep& s)
    {
        if (s.ok) {
            if (s.found) {
                int r = topOf(s.id) >= 0 ? firstRecord(s.id) : -1;
                if (r >= 0)
                    recs[r].lives = 4;
                else
                    add(s.id, s.family);
            } else {
                if (s.last)
                    for (auto& r : recs)
                        if (r.lives > 0 && r.aging)
                            --r.lives;
                for (auto& r : recs)
                    if (r.lives == 0) {
                        removeNode(std::string(r.id));
                        break;
                    }
            }
        }
        concat();
    }
    void dropAll()
    {
        recs.clear();
        tops.clear();
    }
    std::string snapshot() const
    {
        std::ostringstream o;
        for (auto& t : tops) {
            o << "[" << t.text << ":";
            for (auto& i : t.ids) {
                o << " " << i << "#" << firstRecord(i) << "(";
                for (std::size_t r = 0; r < recs.size(); ++r)
                    if (recs[r].id == i)
                        o << r << ",";
                o << ")";
            }
            o << "]\n";
        }
        for (auto& r : recs)
            o << r.id << " sel " << r.selector << (r.grouped ? " grouped" : "") << " lives " << r.lives << "\n";
        return o.str();
    }
};

// The real node list in the same form.
std::string realSnapshot()
{
    const auto& tree = nodesState().tree;
    std::ostringstream o;
    for (auto top : tree.roots()) {
        o << "[" << tree.node(top).text << ":";
        for (auto idn : tree.children(top)) {
            std::string key = tree.node(idn).key;
            o << " " << (key.rfind("id", 0) == 0 ? key.substr(2) : key) << "#" << tree.node(idn).tag << "(";
            for (auto rn : tree.children(idn))
                o << tree.node(rn).tag << ",";
            o << ")";
        }
        o << "]\n";
    }
    for (int i = 0; i <= TrLast(); ++i) {
        const TrRecord& r = *record(i);
        o << r.id << " sel " << int(r.selector) << (bool(r.grouped) ? " grouped" : "") << " lives " << r.lives
          << "\n";
    }
    return o.str();
}

// Every record has one record node whose Tag is its index, every id node's Tag is its
// node's first record, no top-level node is empty, no record is left without a node.
void checkConsistent()
{
    const auto& tree = nodesState().tree;
    std::map<int, int> seen;
    for (auto top : tree.roots()) {
        EXPECT_FALSE(tree.children(top).empty()) << "empty top-level node " << tree.node(top).text;
        for (auto idn : tree.children(top)) {
            std::string id = tree.node(idn).key.substr(2);
            int first = -1;
            for (int i = 0; i <= TrLast(); ++i)
                if (record(i)->id == id) {
                    first = i;
                    break;
                }
            EXPECT_EQ(tagValue(tree.node(idn).tag), first) << id;
            for (auto rn : tree.children(idn)) {
                int k = tagValue(tree.node(rn).tag);
                ++seen[k];
                ASSERT_NE(record(k), nullptr) << "record node names no record";
                EXPECT_EQ(record(k)->id, id);
            }
        }
    }
    for (int i = 0; i <= TrLast(); ++i)
        EXPECT_EQ(seen[i], 1) << "record " << i << " (" << record(i)->id << ") has " << seen[i] << " record nodes";
}

struct GroupingModel : ::testing::Test {
    testing_support::FreshState<resetShellLayer> fresh;
    platform::VirtualClock clock;
    platform::ScopedClock scopedClock{clock};
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scopedBox{box};
    Factory factory;
    ScriptBus bus;
    Model model;
    platform::ScopedHook<std::function<void()>> timer{jobQueue().enableTimer, [] {}};
    app::NodeWiring wiring{{.windows = &factory, .driverNodes = nullptr, .scanBus = &bus}};

    GroupingModel()
    {
        memories().clear();
        onInit() = nullptr;
        onMakeList() = nullptr;
        jobQueue().StartJobQue();
    }
    ~GroupingModel() override
    {
        // The node windows go while the factory and the hooks are still there.
        testing_support::releaseNodeWindows();
        onInit() = nullptr;
        onMakeList() = nullptr;
    }

    void step()
    {
        bool more = false;
        Doscan(more);
        model.step(bus.lastStep);
        collectDeferred();
    }
    void pass()
    {
        for (std::size_t i = 0; i <= bus.present.size(); ++i)
            step();
    }
    // Real and model agree, and the real list is consistent.
    void same(const std::string& where)
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(realSnapshot(), model.snapshot());
        checkConsistent();
    }
    TrRecord* rec(const std::string& id)
    {
        for (int i = 0; i <= TrLast(); ++i)
            if (record(i)->id == id)
                return record(i);
        return nullptr;
    }
    FakeTeds* window(const std::string& id)
    {
        TrRecord* r = rec(id);
        return r ? dynamic_cast<FakeTeds*>(r->obj.get()) : nullptr;
    }
    // The window reads its memory again (a click, Read node): its selector is stored.
    void reread(const std::string& id)
    {
        FakeTeds* w = window(id);
        ASSERT_NE(w, nullptr);
        int k = static_cast<int>(rec(id) - record(0));
        std::int32_t s = 0;
        w->Inititiate(k, s);
        int m = model.firstRecord(id);
        model.recs[m].buf = memories()[id];
        model.recs[m].selector = model.recs[m].buf.selector;
    }
};

std::string nid(int n, int family = 0x2D)
{
    char b[17];
    std::snprintf(b, sizeof b, "%02X%012X%02X", (n * 37) & 0xFF, n, family);
    return b;
}

Memory listOf(std::vector<std::string> ids) { return Memory{1, std::move(ids), ""}; }
Memory teds(const std::string& title) { return Memory{20, {}, title}; }

TEST_F(GroupingModel, ListedNodesBeforeAndAfterTheHolderInEveryOrder)
{
    const std::string h = nid(1), a = nid(2), b = nid(3, 0x01), c = nid(4);
    memories()[h] = listOf({a, b, c});
    memories()[a] = teds("Accelerometer");
    memories()[c] = teds("Second title");
    std::vector<std::string> order{h, a, b, c};
    std::sort(order.begin(), order.end());
    do {
        SCOPED_TRACE(testing::Message() << order[0] << " " << order[1] << " " << order[2] << " " << order[3]);
        resetNodesState();
        model.dropAll();
        bus.present.clear();
        bus.pos = 0;
        // One node more per pass.
        for (auto& id : order) {
            bus.present.push_back(id);
            pass();
            same("after " + id);
        }
        EXPECT_EQ(nodesState().tree.roots().size(), 1u);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(GroupingModel, ListWrittenWhileTheGroupingIsKnown)
{
    const std::string h = nid(1), a = nid(2), b = nid(3), c = nid(4);
    memories()[h] = listOf({a, b});
    memories()[a] = teds("A");
    bus.present = {h, a, c};
    pass();
    pass();
    same("waiting for b");
    ASSERT_FALSE(bool(rec(h)->grouped));
    // The holder's memory now lists a and c; the window reads it again.
    memories()[h] = listOf({a, c});
    reread(h);
    step();
    same("after the new list was read");
    EXPECT_TRUE(bool(rec(h)->grouped));
}

TEST_F(GroupingModel, ListInTheWindowChangedWithoutItsSelectorBeingStored)
{
    // The window's image changes (a memory file read into it) and its selector is not
    // stored again: grouping follows what the window now holds.
    const std::string h = nid(1), a = nid(2), b = nid(3);
    memories()[h] = listOf({a, b});
    bus.present = {h, a};
    pass();
    pass();
    same("waiting for b");
    window(h)->buf.list = {a};
    model.recs[model.firstRecord(h)].buf.list = {a};
    step();
    same("after the window's image changed");
    EXPECT_TRUE(bool(rec(h)->grouped));
}

TEST_F(GroupingModel, SelectorWrittenByAWindow)
{
    const std::string h = nid(1), a = nid(2);
    memories()[h] = Memory{-1, {a}, ""};  // not a node list yet
    bus.present = {h, a};
    pass();
    same("no list");
    // The window stores a node-list selector (a node list was written and read).
    rec(h)->selector = 1;
    model.recs[model.firstRecord(h)].selector = 1;
    step();
    same("selector stored");
    EXPECT_TRUE(bool(rec(h)->grouped));
    // And back: a grouped record whose selector changes stays grouped.
    rec(h)->selector = 20;
    model.recs[model.firstRecord(h)].selector = 20;
    step();
    same("selector changed after grouping");
}

TEST_F(GroupingModel, MemberLeavesAndComesBack)
{
    const std::string h = nid(1), a = nid(2), b = nid(3);
    memories()[h] = listOf({a, b});
    memories()[b] = teds("Bee");
    bus.present = {h, a, b};
    pass();
    same("grouped");
    bus.present = {h, b};  // a unplugged
    for (int i = 0; i < 5; ++i) {
        pass();
        same("a gone, pass " + std::to_string(i));
    }
    bus.present = {a, h, b};
    for (int i = 0; i < 3; ++i) {
        pass();
        same("a back, pass " + std::to_string(i));
    }
    // The holder leaves.
    bus.present = {a, b};
    for (int i = 0; i < 5; ++i) {
        pass();
        same("holder gone, pass " + std::to_string(i));
    }
}

TEST_F(GroupingModel, TwoHoldersListingTheSameNode)
{
    const std::string h1 = nid(1), h2 = nid(2), a = nid(3);
    memories()[h1] = listOf({a});
    memories()[h2] = listOf({a});
    memories()[a] = teds("Shared");
    bus.present = {h1, h2, a};
    for (int i = 0; i < 3; ++i) {
        pass();
        same("pass " + std::to_string(i));
    }
}

TEST_F(GroupingModel, HolderListingAnotherGroupsHolder)
{
    const std::string h1 = nid(1), h2 = nid(2), a = nid(3), b = nid(4);
    memories()[h1] = listOf({h2, b});
    memories()[h2] = listOf({a});
    memories()[a] = teds("Inner");
    bus.present = {h2, a, h1, b};
    for (int i = 0; i < 3; ++i) {
        pass();
        same("pass " + std::to_string(i));
    }
}

TEST_F(GroupingModel, ListsOfNoEntryOnlyItselfDuplicatesAndMany)
{
    std::vector<std::string> many;
    for (int i = 10; i < 10 + 61; ++i)
        many.push_back(nid(i, i % 3 ? 0x2D : 0x01));
    const std::string h0 = nid(1), hs = nid(2), hd = nid(3), hm = nid(4), x = nid(5);
    memories()[h0] = listOf({});
    memories()[hs] = listOf({hs});
    memories()[hd] = listOf({x, x, hd, x});
    memories()[hm] = listOf(many);
    bus.present = {h0, hs, hd, x, hm};
    for (int i = 0; i < 2; ++i) {
        pass();
        same("pass " + std::to_string(i));
    }
    // The many arrive in reverse order, one per pass for the first few.
    for (auto it = many.rbegin(); it != many.rend(); ++it)
        bus.present.push_back(*it);
    for (int i = 0; i < 3; ++i) {
        pass();
        same("many, pass " + std::to_string(i));
    }
}

TEST_F(GroupingModel, F5AndReadNodesInTheMiddle)
{
    const std::string h = nid(1), a = nid(2), b = nid(3);
    memories()[h] = listOf({a, b});
    bus.present = {a, h, b};
    step();
    step();
    same("two added");
    removeAllTransducers();
    model.dropAll();
    same("F5");
    pass();
    pass();
    same("after F5");
    removeAllTransducers();
    model.dropAll();
    bus.pos = 0;
    pass();
    same("read nodes");
}

// Random networks, lists and events; the model after every step.
TEST_F(GroupingModel, RandomScansMatchTheModel)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        resetNodesState();
        model.dropAll();
        memories().clear();
        bus.present.clear();
        bus.pos = 0;
        std::vector<std::string> ids;
        for (int i = 0; i < 9; ++i)
            ids.push_back(nid(100 + i, i % 4 == 3 ? 0x01 : (i == 5 ? 0x12 : 0x2D)));
        auto randomList = [&] {
            std::vector<std::string> l;
            int n = static_cast<int>(rng() % 4);
            for (int i = 0; i < n; ++i)
                l.push_back(rng() % 8 == 0 ? nid(999) : ids[rng() % ids.size()]);
            return l;
        };
        for (auto& id : ids) {
            switch (rng() % 3) {
            case 0:
                memories()[id] = listOf(randomList());
                break;
            case 1:
                memories()[id] = teds("T" + id.substr(0, 4));
                break;
            default:
                memories()[id] = Memory{};
            }
        }
        for (int op = 0; op < 120 && !HasFailure(); ++op) {
            int what = static_cast<int>(rng() % 20);
            const std::string& id = ids[rng() % ids.size()];
            if (what == 0) {  // plug in or out
                auto it = std::find(bus.present.begin(), bus.present.end(), id);
                if (it != bus.present.end())
                    bus.present.erase(it);
                else
                    bus.present.insert(bus.present.begin() + rng() % (bus.present.size() + 1), id);
                if (bus.pos > bus.present.size())
                    bus.pos = bus.present.size();
            } else if (what == 1 && memories()[id].selector == 1 && window(id)) {  // list rewritten, read again
                memories()[id] = listOf(randomList());
                reread(id);
            } else if (what == 2 && memories()[id].selector == 1 && rec(id)) {
                // list written by the generator: the node goes and the scan finds it again
                memories()[id] = listOf(randomList());
                Remove_transducer(id);
                model.removeNode(id);
            } else if (what == 3 && rec(id) && window(id)) {  // a window stores another selector
                int v = rng() % 2 ? 1 : 20;
                rec(id)->selector = v;
                model.recs[model.firstRecord(id)].selector = v;
            } else if (what == 4 && rng() % 4 == 0) {  // F5
                removeAllTransducers();
                model.dropAll();
            } else {
                step();
            }
            same("op " + std::to_string(op));
        }
    }
}

// Events that run inside a window's members while the scan groups: a message box in the
// node-list read or in a new node's Inititiate, during which the user presses F5, a node
// goes, or another is added. Nothing may crash, the list stays consistent, and the
// passes after it end as a fresh scan of the same network would.
enum class During { F5, RemoveHolder, RemoveOther, RemoveListed, AddOther };

void duringEvent(GroupingModel& f, During what, bool inMakeList, bool emptyList)
{
    SCOPED_TRACE(testing::Message() << "event " << static_cast<int>(what) << (inMakeList ? " in list read" : " in Inititiate")
                                    << (emptyList ? ", empty list" : ""));
    resetNodesState();
    f.model.dropAll();
    memories().clear();
    const std::string h = nid(1), a = nid(2), o = nid(3), h2 = nid(4), n = nid(5);
    memories()[h] = listOf(emptyList ? std::vector<std::string>{} : std::vector<std::string>{a});
    memories()[h2] = listOf({nid(77)});  // never complete: tried at every step
    memories()[a] = teds("Acc");
    f.bus.present = {h2, o, a, h, n};
    f.bus.pos = 0;
    int fired = 0;
    auto event = [&, what](const std::string& who) {
        if (who != h || fired)
            return;
        ++fired;
        switch (what) {
        case During::F5:
            removeAllTransducers();
            break;
        case During::RemoveHolder:
            Remove_transducer(h);
            break;
        case During::RemoveOther:
            Remove_transducer(h2);
            break;
        case During::RemoveListed:
            Remove_transducer(a);
            break;
        case During::AddOther: {
            NodeTree::Handle idx = NodeTree::None;
            New_Transducer("New node", nid(6, 0x01), 0x01, idx);
            break;
        }
        }
    };
    if (inMakeList)
        onMakeList() = event;
    else
        onInit() = event;
    for (int i = 0; i < 12; ++i) {
        bool more = false;
        Doscan(more);
        collectDeferred();
        checkConsistent();
    }
    onMakeList() = nullptr;
    onInit() = nullptr;
    EXPECT_EQ(fired, 1);
    // Four passes later every node is there once, grouped as a fresh scan groups it.
    for (int i = 0; i < 4; ++i)
        f.pass();
    std::string after = realSnapshot();
    Model fresh;
    for (int p = 0; p < 2; ++p)
        for (std::size_t i = 0; i <= f.bus.present.size(); ++i) {
            SearchStep s;
            s.ok = true;
            if (i < f.bus.present.size()) {
                s.found = true;
                s.id = f.bus.present[i];
                s.family = std::stoi(s.id.substr(14, 2), nullptr, 16);
            } else {
                s.last = true;
            }
            fresh.step(s);
        }
    auto shape = [](const std::string& snap) {
        // Tree part only; lives and indices depend on the history.
        std::string out;
        std::istringstream in(snap);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '[') {
                std::string l;
                for (std::size_t i = 0; i < line.size(); ++i) {
                    if (line[i] == '#') {
                        while (i < line.size() && line[i] != ')')
                            ++i;
                        continue;
                    }
                    l += line[i];
                }
                out += l + "\n";
            }
        std::vector<std::string> lines;
        std::istringstream in2(out);
        for (std::string line; std::getline(in2, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        std::string sorted;
        for (auto& l : lines)
            sorted += l + "\n";
        return sorted;
    };
    std::string want = shape(fresh.snapshot());
    std::string got = shape(after);
    // A node added by the event is not on the bus: it ages out within the passes above.
    EXPECT_EQ(got, want);
}

TEST_F(GroupingModel, EventsInsideWindowMembersDuringTheScan)
{
    for (During w : {During::F5, During::RemoveHolder, During::RemoveOther, During::RemoveListed, During::AddOther})
        for (bool inMakeList : {true, false})
            for (bool emptyList : {false, true}) {
                duringEvent(*this, w, inMakeList, emptyList);
                if (HasFailure())
                    return;
            }
}

} // namespace

namespace {

// The tree's version only grows: a cleared tree built up again to the same size is not
// the tree an index was taken over.
TEST(NodeTreeVersion, GrowsAcrossClearAndRebuild)
{
    NodeTree t;
    auto a = t.add(NodeTree::None, "rootA", "a");
    t.add(a, "idA", "");
    const auto v = t.version();
    t.clear();
    EXPECT_GT(t.version(), v);
    auto b = t.add(NodeTree::None, "rootB", "b");
    t.add(b, "idB", "");
    EXPECT_GT(t.version(), v);
    const auto w = t.version();
    t.setTag(b, "root");
    EXPECT_GT(t.version(), w);
}

// The holder's grouping is known (its list incomplete), then the whole list is dropped
// and built again to the same shape with the holder at another place: the grouping is
// tried on the new tree.
TEST_F(GroupingModel, ListDroppedAndBuiltAgainToTheSameShape)
{
    const std::string h = nid(1), a = nid(2), b = nid(3);
    memories()[h] = listOf({b});
    bus.present = {h, a};
    pass();
    same("holder waits for b");
    // Dropped and rebuilt without a step in between: a first, then the holder.
    resetNodesState();
    model.dropAll();
    NodeTree::Handle idx = NodeTree::None;
    New_Transducer("New node", a, 0x2D, idx);
    model.add(a, 0x2D);
    New_Transducer("New node", h, 0x2D, idx);
    model.add(h, 0x2D);
    memories()[h] = listOf({a});
    reread(h);
    ConcatTransducers();
    model.concat();
    same("rebuilt");
    EXPECT_TRUE(bool(rec(h)->grouped));
}

} // namespace
