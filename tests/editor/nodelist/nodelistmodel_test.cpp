// The node-list generator without a network: the image it builds, the devices it
// collects from the node table, and the list editing by keys, clipboard and dragging.

#include "editor/nodelist/nodelistmodel.h"

#include "core/base/corestate.h"
#include "platform/base/messagebox.h"
#include "shell/jobs/jobqueue.h"
#include "shell/nodes/nodelist.h"
#include "shell/state/shelllayer.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/support/freshstate.h"

#include <gtest/gtest.h>

namespace {

using editor::NodeListModel;

// Stands in for the window: the clipboard is a plain string that the tests set and read, and the
// window counts as hidden.
struct FakeView final : editor::NodeListView {
    std::string clipboardText() override { return clipboard; }
    void setClipboardText(const std::string& text) override { clipboard = text; }
    bool windowVisible() override { return false; }
    void parkFocus() override {}
    void modelChanged() override {}
    std::string clipboard;
};

// Each test gets a fresh model on an emptied shell layer, with message boxes answered from box and
// the clipboard held by view.
class NodeListModelTest : public ::testing::Test {
protected:
    NodeListModelTest()
    {
        shell::jobQueue().StartJobQue();
        m.Form_Load();
    }
    // Appends one record to the node table that networkDevices reads; aging defaults to true, and
    // false marks the second record of an id.
    void record(const std::string& id, int family, bool aging = true)
    {
        shell::TrRecord r;
        r.id = id;
        r.family = family;
        r.aging = aging;
        shell::nodesState().TrList.push_back(std::move(r));
    }
    // Builds the image for target into Bytes, numbered from 1 so that Bytes.size() is Size + 1; a
    // refused build records a test failure but still returns the buffer.
    core::TedsBuf image(int family, const std::string& target = "0000000000000123")
    {
        core::TedsBuf tb;
        EXPECT_TRUE(m.buildImage(target, family, tb));
        return tb;
    }

    // Members are built in order and torn down in reverse: fresh comes first so its reset spans
    // the whole test, and view precedes m so the pointer m holds stays valid for m's whole life.
    testing_support::FreshState<shell::resetShellLayer> fresh;
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scoped{box};
    FakeView view;
    NodeListModel m{&view};
};

TEST_F(NodeListModelTest, AnEntryIsStoredInOneWireOrder)
{
    m.addNode("A1B2C3D4E5F60712");
    m.ieee_version_Click(1);
    const auto tb = image(0x23);
    const std::vector<std::uint8_t> entry(tb.Bytes.begin() + 4, tb.Bytes.begin() + 12);
    // The id is stored with its byte pairs reversed, family code first: "A1B2C3D4E5F60712" becomes
    // 12 07 F6 E5 D4 C3 B2 A1 at bytes 4 to 11, after the three header bytes.
    EXPECT_EQ(entry, (std::vector<std::uint8_t>{0x12, 0x07, 0xF6, 0xE5, 0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(tb.id, "0000000000000123");
    EXPECT_EQ(tb.Family, 0x23);
    EXPECT_FALSE(tb.DraftLayout);
    // The bit array has room for all 496 bytes yet stays all clear, since buildImage is expected
    // to fill Bytes only.
    EXPECT_EQ(tb.Bits.size(), 8u * 496);
    EXPECT_EQ(std::count(tb.Bits.begin(), tb.Bits.end(), true), 0);
}

TEST_F(NodeListModelTest, TwoEntriesFillTheRestWithFFInEitherLayout)
{
    m.addNode("A1B2C3D4E5F60712");
    m.addNode("0102030405060710");
    struct Row {
        int option;
        int size;
    };
    // Option 1 picks the new layout (496 bytes for family 0x23), option 0 the older one (488).
    for (const Row row : {Row{1, 496}, Row{0, 488}}) {
        SCOPED_TRACE(row.option);
        m.ieee_version_Click(row.option);
        const auto tb = image(0x23);
        ASSERT_EQ(tb.Size, row.size);
        ASSERT_EQ(tb.Bytes.size(), static_cast<std::size_t>(row.size) + 1);
        // Header bytes 1 to 3 are 01, 00 and the entry count plus one, so two entries give 03.
        EXPECT_EQ(tb.Bytes[1], 0x01);
        EXPECT_EQ(tb.Bytes[2], 0x00);
        EXPECT_EQ(tb.Bytes[3], 0x03);
        EXPECT_EQ(tb.Bytes[12], 0x10);  // second entry, family code first
        EXPECT_EQ(tb.Bytes[19], 0x01);
        // Entry two covers bytes 12 to 19; every byte after it up to Size must be FF.
        for (int i = 20; i <= row.size; ++i)
            ASSERT_EQ(tb.Bytes[static_cast<std::size_t>(i)], 0xFF) << i;
    }
}

TEST_F(NodeListModelTest, SizeAndRoomFollowTheFamilyAndTheLayout)
{
    struct Row {
        int family;
        bool oldLayout;
        int size;
        int room;
    };
    // Room is how many 8-byte entries fit after the three header bytes, floor((Size - 3) / 8):
    // (496 - 3) / 8 gives 61 and (39 - 3) / 8 gives 4; each older layout is 8 bytes shorter and so
    // holds one entry less.
    const Row rows[] = {
        {0x12, false, 124, 15}, {0x12, true, 116, 14}, {0x14, false, 39, 4}, {0x14, true, 31, 3},
        {0x23, false, 496, 61}, {0x23, true, 488, 60}, {0x2D, false, 124, 15}, {0x2D, true, 116, 14},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.family << (r.oldLayout ? " old" : " new"));
        m.ieee_version_Click(r.oldLayout ? 0 : 1);
        m.ClearNodeList();
        for (int k = 0; k < r.room; ++k)
            m.addNode("00000000000000" + std::string(1, static_cast<char>('A' + k % 6)) + "0");
        const auto tb = image(r.family);
        EXPECT_EQ(tb.Size, r.size);
        EXPECT_EQ(tb.Bytes[3], r.room + 1);
        // One entry past room must be refused, with nothing written into the buffer.
        m.addNode("0000000000000010");
        core::TedsBuf refused;
        EXPECT_FALSE(m.buildImage("0000000000000123", r.family, refused));
        EXPECT_TRUE(refused.Bytes.empty());
    }
}

TEST_F(NodeListModelTest, NetworkDevicesLeaveOutAdaptorNodesAndTheSwitchsSecondRecord)
{
    // networkDevices is expected to drop the records whose id is the switch's or the adaptor's,
    // and to list 412 once although it has two records; the order follows the node table.
    core::coreState().SwitchNodeId = "0000000000000112";
    core::coreState().AdapterId9490R = "0000000000000281";
    record("0000000000000112", 0x12);
    record("0000000000000323", 0x23);
    record("0000000000000412", 0x12);
    record("0000000000000412", 0x12, false);
    record("0000000000000281", 0x81);
    record("0000000000000510", 0x10);
    const std::vector<std::string> devices{"0000000000000323", "0000000000000412", "0000000000000510"};
    EXPECT_EQ(NodeListModel::networkDevices(), devices);
    // "Add nodes" twice lists every device twice; "Read nodes" starts afresh.
    m.AddNodes();
    m.AddNodes();
    // Each AddNodes call appends all three devices again, so two calls give 2 × 3 = 6.
    EXPECT_EQ(m.ID_list.size(), 6u);
    m.ReadNodes();
    EXPECT_EQ(m.ID_list, devices);
}

TEST_F(NodeListModelTest, KeysEditTheListThroughTheClipboard)
{
    for (const char* id : {"A", "B", "C"})
        m.addNode(id);
    // Paste goes before the selected entry, or to the end; blanks around it go.
    view.clipboard = " P1\r\n";
    m.ListIndex = 1;
    // " P1\r\n" is trimmed to "P1" and goes before index 1, the selected "B".
    m.ID_list_KeyDown(NodeListModel::KeyV, NodeListModel::ShiftCtrl);
    EXPECT_EQ(m.ID_list, (std::vector<std::string>{"A", "P1", "B", "C"}));
    m.ListIndex = -1;
    view.clipboard = "P2";
    // With no selection (-1), Insert pastes at the end.
    m.ID_list_KeyDown(NodeListModel::KeyInsert, 0);
    EXPECT_EQ(m.ID_list.back(), "P2");
    // V without Ctrl pastes nothing.
    m.ID_list_KeyDown(NodeListModel::KeyV, 0);
    EXPECT_EQ(m.ID_list.size(), 5u);

    // Delete keeps the selection on the entry that moved up; on the last entry it
    // leaves none.
    m.ListIndex = 1;
    // Removing index 1 shifts "B" up into it, so the selection stays at 1.
    m.ID_list_KeyDown(NodeListModel::KeyDelete, 0);
    EXPECT_EQ(m.ID_list, (std::vector<std::string>{"A", "B", "C", "P2"}));
    EXPECT_EQ(m.ListIndex, 1);
    m.ListIndex = 3;
    // Back deletes like Delete; removing the last entry leaves nothing to select, hence -1.
    m.ID_list_KeyDown(NodeListModel::KeyBack, 0);
    EXPECT_EQ(m.ID_list, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(m.ListIndex, -1);

    // Copy and cut.
    m.ListIndex = 0;
    // Copy leaves the list as it was; only the clipboard changes.
    m.ID_list_KeyDown(NodeListModel::KeyC, NodeListModel::ShiftCtrl);
    EXPECT_EQ(view.clipboard, "A");
    EXPECT_EQ(m.ID_list.size(), 3u);
    m.ListIndex = 2;
    m.ID_list_KeyDown(NodeListModel::KeyX, NodeListModel::ShiftCtrl);
    EXPECT_EQ(view.clipboard, "C");
    EXPECT_EQ(m.ID_list, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(m.ListIndex, -1);
}

TEST_F(NodeListModelTest, DraggingCarriesTheEntryAlongAndDoubleClickAsksBeforeRemoving)
{
    for (const char* id : {"A", "B", "C", "D"})
        m.addNode(id);
    m.ListIndex = 0;
    m.ID_list_MouseDown();
    // While dragging, each move carries the dragged entry to the row under the pointer: A goes to
    // 1 (B A C D), then to 2 (B C A D).
    m.ID_list_MouseMove(1);
    m.ID_list_MouseMove(2);
    m.ID_list_MouseMove(-1);  // off the list: nothing
    EXPECT_EQ(m.ID_list, (std::vector<std::string>{"B", "C", "A", "D"}));
    m.ID_list_MouseUp();
    m.ID_list_MouseMove(3);  // no drag any more
    // MouseUp ends the drag, so DragIndex is back at -1 and later moves change nothing.
    EXPECT_EQ(m.DragIndex, -1);
    EXPECT_EQ(m.ID_list[3], "D");

    m.ListIndex = 1;
    box.queue(platform::MsgNo);
    // Index 1 now holds "C"; answering No keeps it, and Yes removes it.
    m.ID_list_DblClick();
    EXPECT_EQ(m.ID_list.size(), 4u);
    box.queue(platform::MsgYes);
    m.ID_list_DblClick();
    EXPECT_EQ(m.ID_list, (std::vector<std::string>{"B", "A", "D"}));
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].prompt, "Remove from list ?");
    // Only the low three bits, the button set, are compared.
    EXPECT_EQ(box.shown[0].buttons & 7, platform::MsgYesNo);
}

TEST_F(NodeListModelTest, ButtonsQueueTheScanBeforeTheirJob)
{
    m.PrgDevice_Click();
    m.CbAddNodes_Click();
    m.ReadList_Click();
    std::vector<int> jobs;
    for (const auto& e : shell::jobQueue().JobQue()) {
        EXPECT_EQ(e.target(), &m);
        jobs.push_back(e.subno);
    }
    // Each button queues job 1 before its own job: 0 for writing, 2 for adding, 3 for reading;
    // every entry targets m.
    EXPECT_EQ(jobs, (std::vector<int>{1, 0, 1, 2, 1, 3}));
    // An unknown job says so.
    shell::jobQueue().reset();
    shell::jobQueue().StartJobQue();
    // 9 matches no NodeListJob, so running it must show the error box instead.
    shell::jobQueue().Insert_In_JobQue(m, static_cast<editor::NodeListJob>(9), 0LL);
    shell::jobQueue().Do_and_remove_job();
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Error: No such job in NodelistF"});
}

} // namespace
