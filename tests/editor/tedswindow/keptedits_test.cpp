// TEDS changes that were neither written nor saved, on every way a user or a request can
// lose them, through the real main window and TEDS windows on the shipped demo network: a
// value typed and not left, several nodes dropped at once or one after the other, a node that
// leaves the network and comes back, the shared window's File and Tools replacements, the
// kept window's own File and Template menus, the end of the program (File > "Exit", the close
// box, a save that does not happen) and the request server's quiet mode.

#include "app/editorwiring.h"
#include "app/keptwindowhook.h"
#include "app/resetallstate.h"
#include "platform/base/scopedhook.h"
#include "tests/shell/mainwindow/mainffixture.h"

#include "app/amplifierwindowhost.h"
#include "app/serverbridge.h"
#include "editor/tedswindow/editorstate.h"
#include "tests/support/requestclient.h"

#include "core/base/settings.h"
#include "core/lists/listsstate.h"
#include "core/tdl/tdlstate.h"
#include "core/tdl/templateparser.h"
#include "core/teds/memoryfile.h"
#include "device/drivers/driverstate.h"
#include "editor/tedswindow/editornodewindowfactory.h"
#include "editor/tedswindow/editorstate.h"
#include "editor/tedswindow/tedsf.h"
#include "editor/tedswindow/tedsmenus.h"
#include "shell/jobs/jobqueue.h"
#include "shell/nodes/nodehost.h"
#include "sim/onewire/simscratcheeprom.h"
#include "tests/kit/minimalnodewindowfactory.h"
#include "tests/support/nodewindowrelease.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/shippedtemplates.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

const std::string kBridge1k = "190000005CA6572D";  // bridge sensor TEDS on a DS2431
const std::string kAccel = "A900000091E4D223";     // accelerometer TEDS on a DS2433

struct Neighbours final : editor::StandInTedsNeighbours {
    bool runTemplateDialog(int mode, editor::TedsDocument& doc, QWindow*) override
    {
        dialogs.push_back(mode);
        if (mode == 0 && createTemplate >= 0)
            return doc.GetNewTemplate(createTemplate);
        return false;
    }
    // The running request's family, as the program's neighbours read it from the server.
    int requestFamily() override { return engine ? static_cast<int>(engine->RequestFamily) : 0; }
    std::vector<int> dialogs;
    int createTemplate = -1;
    server::RequestEngine* engine = nullptr;
};

struct Quiet final : core::MessageSuppressor {
    bool suppressing() override { return on; }
    void addLog(const std::string& text) override { log.push_back(text); }
    bool on = true;
    std::vector<std::string> log;
};

class KeptEdits : public mainf_test::MainFTestOf<app::resetAllState> {
protected:
    KeptEdits()
    {
        testing_support::readShippedTemplates();
        // As the program wires the main window's File, Tools and end.
        menus.actions[shell::MenuWindow::OpenTedsFile] = [this] { windows.openTedsFile(); };
        menus.actions[shell::MenuWindow::CreateEmptyTeds] = [this] { windows.createEmptyTeds(); };
        main->mayEnd = [this] { return windows.mayEndProgram(); };
        std::string error;
        EXPECT_TRUE(network()->loadFile(testing_support::dataDir() / "demo-network.txt", error)) << error;
    }
    ~KeptEdits() override
    {
        // The node windows go while the factory and the hooks are still there.
        testing_support::releaseNodeWindows();
        windows.releaseShared();
    }

    // The node's TEDS window, opened from the tree.
    editor::TedsF* open(const std::string& id)
    {
        QTreeWidgetItem* item = tedsItem(id);
        if (!item)
            return nullptr;
        clickItem(item);
        const int k = shell::NodeIndexFromId(id);
        auto* w = k < 0 ? nullptr : dynamic_cast<editor::TedsF*>(shell::record(k)->obj.get());
        return w && w->isVisible() ? w : nullptr;
    }
    static int rowOf(const editor::TedsF& w, const std::string& caption)
    {
        for (int k = 0; k < editor::kRowCount; ++k)
            if (w.doc.rows[static_cast<std::size_t>(k)].visible && w.doc.rows[static_cast<std::size_t>(k)].caption == caption)
                return k;
        return -1;
    }
    // Types text into the row's box; leave: the box loses the focus afterwards.
    static void type(editor::TedsF& w, const std::string& caption, const std::string& text, bool leave = true)
    {
        if (w.menus.mnuTemplate[editor::TemplateReadOnly].checked)
            w.mnuTemplate[editor::TemplateReadOnly]->trigger();
        const int k = rowOf(w, caption);
        ASSERT_GE(k, 0) << caption;
        QLineEdit* box = w.Col2[k];
        ASSERT_FALSE(box->isReadOnly()) << caption;
        box->selectAll();
        QTest::keyClicks(box, QString::fromStdString(text));
        if (leave) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &out);
        }
    }
    static std::string value(const editor::TedsF& w, const std::string& caption)
    {
        const int k = rowOf(w, caption);
        return k < 0 ? "<no row>" : w.doc.rows[static_cast<std::size_t>(k)].value;
    }
    // The kept windows that hold value in row caption.
    std::vector<editor::TedsF*> keptWith(const std::string& caption, const std::string& v)
    {
        std::vector<editor::TedsF*> out;
        for (const auto& w : windows.keptWindows())
            if (w && w->keptOrphan && value(*w, caption) == v)
                out.push_back(w.get());
        return out;
    }
    void pressF5()
    {
        main->Form_KeyDown(116, 0);
        shell::collectDeferred();
        QCoreApplication::processEvents();
    }
    std::vector<std::string> questions() const
    {
        std::vector<std::string> out;
        for (const auto& s : box.shown)
            if ((s.buttons & 7) == platform::MsgYesNoCancel)
                out.push_back(s.prompt);
        return out;
    }
    // The shared window with a TEDS read from the shipped file and one value typed.
    editor::TedsF& sharedWithEdit(const std::string& serial)
    {
        files.choose(testing_support::dataDir() / "demo-bridge.tds");
        main->mnufile_Click(0);
        editor::TedsF& w = windows.shared();
        type(w, "Serial number", serial);
        return w;
    }

    shell::MinimalNodeWindowFactory others;
    editor::EditorNodeWindowFactory windows{others};
    app::KeptWindowHook windowsKept{windows};
    Neighbours neighbours;
    testing_support::ScriptedFileDialogs files;
    // The TEDS windows in place of the fixture's plain ones, the drivers seeing the node list.
    platform::ScopedHook<shell::NodeWindowFactory*> windowsHook{&shell::setNodeWindowFactory, &windows, &factory};
    platform::ScopedHook<device::DriverNodeList*> driverNodes{&device::setDriverNodeList, &shell::driverNodeList()};
    app::EditorWiring editorWiring{{.neighbours = &neighbours}};
};

TEST_F(KeptEdits, AValueTypedAndNotLeftSurvivesTheDrop)
{
    chooseDemoAndActivate();
    editor::TedsF* w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    type(*w, "Serial number", "4711", /*leave=*/false);
    pressF5();
    const auto kept = keptWith("Serial number", "4711");
    ASSERT_EQ(kept.size(), 1u) << "typed text lost";
    EXPECT_TRUE(kept[0]->isVisible());
    EXPECT_EQ(kept[0]->Col2[rowOf(*kept[0], "Serial number")]->text().toStdString(), "4711");
}

TEST_F(KeptEdits, NodesDroppedTogetherOrInTurnEachKeepAWindowOfTheirOwn)
{
    chooseDemoAndActivate();
    editor::TedsF* a = open(kBridge1k);
    ASSERT_NE(a, nullptr);
    type(*a, "Serial number", "4711");
    editor::TedsF* b = open(kAccel);
    ASSERT_NE(b, nullptr);
    type(*b, "Serial number", "4712");
    pressF5();
    ASSERT_EQ(keptWith("Serial number", "4711").size(), 1u);
    ASSERT_EQ(keptWith("Serial number", "4712").size(), 1u);
    EXPECT_TRUE(keptWith("Serial number", "4711")[0]->isVisible());
    EXPECT_TRUE(keptWith("Serial number", "4712")[0]->isVisible());

    // The node is back: edited and dropped again, twice; the first kept window is closed with
    // Cancel in between (it stays), and nothing replaces what an earlier drop kept.
    for (const std::string serial : {"1111", "2222"}) {
        editor::TedsF* again = open(kBridge1k);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(value(*again, "Serial number"), "0") << "the node's own TEDS";
        type(*again, "Serial number", serial);
        auto first = keptWith("Serial number", "4711");
        ASSERT_EQ(first.size(), 1u);
        box.queue(platform::MsgCancel);
        first[0]->close();
        EXPECT_TRUE(first[0]->isVisible());
        pressF5();
        EXPECT_EQ(keptWith("Serial number", serial).size(), 1u) << serial;
    }
    EXPECT_EQ(keptWith("Serial number", "4711").size(), 1u);
    EXPECT_EQ(keptWith("Serial number", "4712").size(), 1u);
    EXPECT_EQ(keptWith("Serial number", "1111").size(), 1u);
}

TEST_F(KeptEdits, ANodeThatLeavesTheNetworkAndComesBackLeavesItsEditsKept)
{
    chooseDemoAndActivate();
    editor::TedsF* w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    type(*w, "Serial number", "4711", /*leave=*/false);
    const auto rom = platform::sim::RomCode::fromNodeId(kBridge1k);
    ASSERT_TRUE(rom);
    auto gone = network()->removeNode(*rom);
    ASSERT_NE(gone, nullptr);
    for (int n = 0; n < 10 && shell::NodeIndexFromId(kBridge1k) >= 0; ++n)
        tick();
    shell::collectDeferred();
    ASSERT_LT(shell::NodeIndexFromId(kBridge1k), 0);
    auto kept = keptWith("Serial number", "4711");
    ASSERT_EQ(kept.size(), 1u);

    network()->addNode(gone);
    editor::TedsF* back = open(kBridge1k);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, kept[0]);
    EXPECT_EQ(value(*back, "Serial number"), "0");
    EXPECT_EQ(keptWith("Serial number", "4711").size(), 1u);
}

TEST_F(KeptEdits, AWrittenEditIsNotKeptAndOneWhoseWriteFailedIs)
{
    chooseDemoAndActivate();
    editor::TedsF* w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    type(*w, "Serial number", "4711", /*leave=*/false);
    box.clear();
    w->mnuNode[editor::NodeWrite]->trigger();
    shell::jobQueue().runPosted();  // the write job alone: a tick would scan the node back in
    shell::collectDeferred();
    QCoreApplication::processEvents();
    ASSERT_LT(shell::NodeIndexFromId(kBridge1k), 0) << "not written";
    EXPECT_TRUE(keptWith("Serial number", "4711").empty()) << "a written TEDS kept as unwritten";
    for (const auto& p : box.prompts())
        EXPECT_EQ(p.find("dropped"), std::string::npos) << p;

    // The node goes between the edit and the write.
    w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(value(*w, "Serial number"), "4711");
    type(*w, "Serial number", "4712");
    const auto rom = platform::sim::RomCode::fromNodeId(kBridge1k);
    auto gone = network()->removeNode(*rom);
    ASSERT_NE(gone, nullptr);
    box.clear();
    w->mnuNode[editor::NodeWrite]->trigger();
    tick();
    for (int n = 0; n < 10 && shell::NodeIndexFromId(kBridge1k) >= 0; ++n)
        tick();
    shell::collectDeferred();
    QCoreApplication::processEvents();
    EXPECT_EQ(keptWith("Serial number", "4712").size(), 1u);
}

TEST_F(KeptEdits, TextStillInItsBoxCountsForTheQuestions)
{
    chooseDemoAndActivate();
    editor::TedsF* w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    type(*w, "Serial number", "4711", /*leave=*/false);
    box.clear();
    box.queue(platform::MsgCancel);
    main->mnufile_Click(1);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_TRUE(ended.empty());

    editor::TedsF& s = sharedWithEdit("1");
    type(s, "Serial number", "4712", /*leave=*/false);
    neighbours.createTemplate = 0;
    box.clear();
    box.queue(platform::MsgCancel);
    main->mnuTools_Click(0);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_EQ(s.Col2[rowOf(s, "Serial number")]->text().toStdString(), "4712");
}

TEST_F(KeptEdits, AKeptWindowLetGoServesTheNextNodeUnderItsName)
{
    chooseDemoAndActivate();
    editor::TedsF* a = open(kBridge1k);
    ASSERT_NE(a, nullptr);
    type(*a, "Serial number", "4711");
    pressF5();
    auto kept = keptWith("Serial number", "4711");
    ASSERT_EQ(kept.size(), 1u);
    editor::TedsF* k = kept[0];
    EXPECT_NE(k->windowTitle().toStdString().find(kBridge1k), std::string::npos);
    box.clear();
    box.queue(platform::MsgNo);
    k->close();
    EXPECT_FALSE(k->isVisible());

    editor::TedsF* b = open(kAccel);
    ASSERT_NE(b, nullptr);
    type(*b, "Serial number", "4712");
    pressF5();
    kept = keptWith("Serial number", "4712");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0]->windowTitle().toStdString().find(kAccel), std::string::npos)
        << kept[0]->windowTitle().toStdString();
    EXPECT_EQ(kept[0]->doc.TedsBuf.id, kAccel);
    EXPECT_TRUE(kept[0]->isVisible());
}

TEST_F(KeptEdits, FilesReadIntoNodesDroppedTogetherKeepOneWindowEach)
{
    // Unwritten, but read from a file: each still gets a window of its own when its node goes.
    chooseDemoAndActivate();
    for (const std::string& id : {kBridge1k, kAccel}) {
        editor::TedsF* w = open(id);
        ASSERT_NE(w, nullptr);
        files.choose(testing_support::dataDir() / "demo-bridge.tds");
        w->mnuFile_Click(0);
        ASSERT_TRUE(w->hasUnwrittenChanges()) << id;
    }
    pressF5();
    std::vector<std::string> from;
    for (const auto& k : windows.keptWindows())
        if (k->isVisible())
            from.push_back(k->windowTitle().toStdString());
    ASSERT_EQ(from.size(), 2u) << "the message says each TEDS is kept in a window of its own";
    EXPECT_NE(from[0], from[1]);
}

TEST_F(KeptEdits, TheSharedWindowAsksBeforeFileOrCreateReplacesItsTeds)
{
    chooseDemoAndActivate();
    editor::TedsF& w = sharedWithEdit("4711");
    ASSERT_EQ(value(w, "Serial number"), "4711");
    neighbours.createTemplate = 0;

    // Cancel: nothing opens, nothing changes.
    const auto dialogsBefore = files.requests.size();
    box.clear();
    box.queue(platform::MsgCancel);
    main->mnufile_Click(0);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_EQ(files.requests.size(), dialogsBefore);
    EXPECT_EQ(value(w, "Serial number"), "4711");

    box.clear();
    box.queue(platform::MsgCancel);
    main->mnuTools_Click(0);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_TRUE(neighbours.dialogs.empty());
    EXPECT_EQ(value(w, "Serial number"), "4711");

    // Yes, then the save dialog cancelled: as Cancel.
    box.clear();
    box.queue(platform::MsgYes);
    files.cancel();
    main->mnuTools_Click(0);
    EXPECT_TRUE(neighbours.dialogs.empty());
    EXPECT_EQ(value(w, "Serial number"), "4711");

    // Yes, then a save that fails (no such folder): as Cancel.
    box.clear();
    box.queue(platform::MsgYes);
    files.choose(dir / "no-such-folder" / "x.tds");
    main->mnuTools_Click(0);
    EXPECT_TRUE(neighbours.dialogs.empty());
    EXPECT_EQ(value(w, "Serial number"), "4711");
}

TEST_F(KeptEdits, TheKeptWindowsOwnMenusAskBeforeTheyReplaceIt)
{
    chooseDemoAndActivate();
    editor::TedsF* w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    type(*w, "Serial number", "4711");
    pressF5();
    auto kept = keptWith("Serial number", "4711");
    ASSERT_EQ(kept.size(), 1u);
    editor::TedsF& k = *kept[0];

    const auto dialogsBefore = files.requests.size();
    box.clear();
    box.queue(platform::MsgCancel);
    k.mnuFile_Click(0);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_EQ(files.requests.size(), dialogsBefore);
    EXPECT_EQ(value(k, "Serial number"), "4711");

    neighbours.createTemplate = 0;
    box.clear();
    box.queue(platform::MsgCancel);
    k.mnuTemplate_Click(editor::TemplateNew);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_EQ(value(k, "Serial number"), "4711");
    EXPECT_TRUE(k.keptOrphan);
}

TEST_F(KeptEdits, TheEndAsksAndASaveThatDoesNotHappenKeepsTheProgram)
{
    chooseDemoAndActivate();
    editor::TedsF* w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    type(*w, "Serial number", "4711");
    pressF5();
    ASSERT_EQ(keptWith("Serial number", "4711").size(), 1u);

    box.clear();
    box.queue(platform::MsgCancel);
    main->mnufile_Click(1);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_TRUE(ended.empty());

    // The close box; Yes, then the save dialog cancelled.
    box.clear();
    box.queue(platform::MsgYes);
    files.cancel();
    main->close();
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(keptWith("Serial number", "4711").size(), 1u);

    // Yes and a file: saved, then ended.
    box.clear();
    box.queue(platform::MsgYes);
    files.choose(dir / "kept.tds");
    main->mnufile_Click(1);
    ASSERT_EQ(ended.size(), 1u);
    core::TedsBuf saved;
    ASSERT_TRUE(core::LoadMemoryFile(saved, dir / "kept.tds"));
}

TEST_F(KeptEdits, QuietModeKeepsEverything)
{
    chooseDemoAndActivate();
    editor::TedsF* w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    type(*w, "Serial number", "4711");
    Quiet quiet;
    platform::ScopedHook<core::MessageSuppressor*> quietHook{&core::setMessageSuppressor, &quiet};
    pressF5();
    ASSERT_EQ(keptWith("Serial number", "4711").size(), 1u);

    editor::TedsF& s = sharedWithEdit("4712");
    ASSERT_EQ(value(s, "Serial number"), "4712");
    neighbours.createTemplate = 0;
    main->mnuTools_Click(0);
    main->mnufile_Click(0);
    EXPECT_EQ(value(s, "Serial number"), "4712");
    main->mnufile_Click(1);
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(keptWith("Serial number", "4711").size(), 1u);
}

// The program's request server in front of the main window, serving a working directory.
class KeptEditsServed : public KeptEdits {
protected:
    KeptEditsServed()
    {
        setting("T-block workdir", work.path().string() + "/");
        setting("T-block server enabled", "1");
        setting("T-block server EditorVisible", "1");
        setting("T-block pooltime", "0.1");
    }

    // One request, served to its end (the ack file gone).
    bool serve(const std::vector<std::string>& lines)
    {
        client.send(testing_support::RequestClient::requestText(lines));
        return client.waitForAnswer(std::chrono::seconds(30), [this] {
            if (ended.empty()) {
                bridge->engine().ServerTimer_Timer();
                tick();
            }
        });
    }
    // The unwritten edit of a node that the next request's rescan drops.
    void editBridgeSensor()
    {
        chooseDemoAndActivate();
        editor::TedsF* w = open(kBridge1k);
        ASSERT_NE(w, nullptr);
        type(*w, "Serial number", "4711");
        bridge = std::make_unique<app::ServerBridge>([this] { return main.get(); }, windows, amplifier);
        bridge->show();
    }

    testing_support::TempDir work;
    testing_support::RequestClient client{work.path()};
    app::AmplifierWindowHost amplifier;
    std::unique_ptr<app::ServerBridge> bridge;
};

TEST_F(KeptEditsServed, ARequestsRescanKeepsTheEditAndExitDoesNotThrowItAway)
{
    editBridgeSensor();
    ASSERT_TRUE(serve({"FAMILY 35", "LISTFULLTEDS"}));
    QCoreApplication::processEvents();
    ASSERT_EQ(keptWith("Serial number", "4711").size(), 1u);

    ASSERT_TRUE(serve({"EXIT"}));
    EXPECT_TRUE(ended.empty()) << "the program ended with a TEDS whose changes were neither written nor saved";
    EXPECT_EQ(keptWith("Serial number", "4711").size(), 1u);
    EXPECT_NE(bridge->engine().status.find("EXIT"), std::string::npos)
        << "the activity log does not say why the program goes on:\n" << bridge->engine().status;
    // The answer names the window that holds them.
    const auto answer = client.responseLines();
    EXPECT_NE(std::find(answer.begin(), answer.end(),
                        "Error: EXIT not carried out: a TEDS window holds changes that were neither written nor saved: "
                        "\"Tedsmith - TEDS - kept from " + kBridge1k + "\""),
              answer.end())
        << testing::PrintToString(answer);

    // Once the TEDS is saved, EXIT ends the program.
    files.choose(dir / "kept.tds");
    ASSERT_TRUE(keptWith("Serial number", "4711")[0]->SaveTedsFile());
    ASSERT_TRUE(serve({"EXIT"}));
    EXPECT_EQ(ended.size(), 1u);
}

// The bridge sensor's node window, its values as the node holds them.
class RequestValues : public KeptEditsServed {
protected:
    void SetUp() override
    {
        chooseDemoAndActivate();
        bridge = std::make_unique<app::ServerBridge>([this] { return main.get(); }, windows, amplifier);
        bridge->show();
        neighbours.engine = &bridge->engine();
        ASSERT_TRUE(serve({"NODEID " + kBridge1k, "LISTFULLTEDS"}));
        nodeSerial = serialOnNode();
        ASSERT_NE(nodeSerial, "<no window>");
    }
    void TearDown() override { neighbours.engine = nullptr; }
    std::string serialOnNode()
    {
        const int k = shell::NodeIndexFromId(kBridge1k);
        auto* w = k < 0 ? nullptr : dynamic_cast<editor::TedsF*>(shell::record(k)->obj.get());
        return w ? value(*w, "Serial number") : "<no window>";
    }
    std::size_t keptCount() const
    {
        std::size_t n = 0;
        for (const auto& w : windows.keptWindows())
            n += w && w->keptHeld ? 1 : 0;
        return n;
    }
    std::string nodeSerial;
};

TEST_F(RequestValues, ValuesARequestDidNotWriteEndWithItAndExitIsCarriedOut)
{
    // No WRITETEDS; a value the field refuses (nothing written); a new TEDS from a UTID not written.
    const std::vector<std::vector<std::string>> requests = {
        {"NODEID " + kBridge1k, "%SerialNumber=\"4711\""},
        {"NODEID " + kBridge1k, "%SerialNumber=\"4712\"", "%SerialNumber=\"99999999999\"", "WRITETEDS"},
        {"NODEID " + kBridge1k, "UTID 919106", "%SerialNumber=\"4713\""},
    };
    for (const auto& lines : requests) {
        SCOPED_TRACE(lines.back());
        ASSERT_TRUE(serve(lines));
        QCoreApplication::processEvents();
        EXPECT_EQ(serialOnNode(), nodeSerial) << "the window still shows the request's value";
    }
    ASSERT_TRUE(serve({"FAMILY 45", "LISTFULLTEDS"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(keptCount(), 0u);
    ASSERT_TRUE(serve({"EXIT"}));
    EXPECT_EQ(ended.size(), 1u) << bridge->engine().status;
}

// DELETE_MEMORY drops every node while the request's values on another node are unwritten:
// they are the request's, so no window keeps them and no message says they are kept.
TEST_F(RequestValues, ValuesOfANodeDroppedByTheRequestItselfAreNotKept)
{
    box.clear();
    ASSERT_TRUE(serve({"NODEID " + kBridge1k, "%SerialNumber=\"4711\"", "NODEID " + kAccel, "DELETE_MEMORY"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(client.responseLines().back(), "Request completed successfully") << bridge->engine().status;
    EXPECT_EQ(keptCount(), 0u);
    EXPECT_TRUE(keptWith("Serial number", "4711").empty());
    EXPECT_EQ(bridge->engine().status.find("dropped from the node list"), std::string::npos) << bridge->engine().status;
    ASSERT_TRUE(serve({"EXIT"}));
    EXPECT_EQ(ended.size(), 1u) << bridge->engine().status;
}

TEST_F(RequestValues, AHundredRequestsLeaveNoWindowBehind)
{
    const auto topLevel = QApplication::topLevelWidgets().size();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(serve({"NODEID " + kBridge1k, "%SerialNumber=\"" + std::to_string(1000 + i) + "\""})) << i;
    // The dropped nodes' windows destroyed, as the program's next turn does.
    shell::collectDeferred();
    shell::destroyDeferredNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(keptCount(), 0u);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevel);
    EXPECT_EQ(serialOnNode(), nodeSerial);
}

TEST_F(RequestValues, AGoodWriteAfterARequestsValuesThenExitEndsTheProgram)
{
    ASSERT_TRUE(serve({"NODEID " + kBridge1k, "%SerialNumber=\"4711\""}));
    ASSERT_TRUE(serve({"NODEID " + kBridge1k, "%SerialNumber=\"4712\"", "WRITETEDS"}));
    EXPECT_EQ(client.responseLines().back(), "OK") << bridge->engine().status;
    EXPECT_EQ(serialOnNode(), "4712");
    ASSERT_TRUE(serve({"EXIT"}));
    EXPECT_EQ(ended.size(), 1u) << bridge->engine().status;
}

TEST_F(KeptEditsServed, RequestsLeaveTheSharedWindowsEditAlone)
{
    editBridgeSensor();
    editor::TedsF& s = sharedWithEdit("4712");
    ASSERT_EQ(value(s, "Serial number"), "4712");
    ASSERT_TRUE(serve({"FAMILY 35", "DELETE_MEMORY"}));
    ASSERT_TRUE(serve({"FAMILY 35", "UTID 919106", "%SerialNumber=\"1\"", "WRITETEDS"}));
    EXPECT_EQ(value(s, "Serial number"), "4712") << bridge->engine().status;
    EXPECT_EQ(s.Col2[rowOf(s, "Serial number")]->text().toStdString(), "4712");
}

TEST_F(KeptEditsServed, ClosingTheServerWindowOverAHiddenMainWindowAsksFirst)
{
    editBridgeSensor();
    bridge->window().EditorVisible->click();
    ASSERT_FALSE(main->isVisible());
    box.clear();
    box.queue(platform::MsgCancel);
    bridge->window().close();
    EXPECT_FALSE(questions().empty()) << "nothing asked";
    EXPECT_TRUE(ended.empty()) << "the program ended with a TEDS whose changes were neither written nor saved";
    if (ended.empty()) {
        EXPECT_TRUE(main->isVisible() || bridge->window().isVisible()) << "the program goes on without a window";
    }

    box.clear();
    box.queue(platform::MsgNo);
    if (!bridge->window().isVisible())
        main->close();
    else
        bridge->window().close();
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(RequestValues, AWriteTheNodeRefusesLeavesNoValueBehindAndExitIsCarriedOut)
{
    std::shared_ptr<platform::sim::SimDs2431> chip;
    for (const auto& n : network()->nodes())
        if (n->rom().nodeId() == kBridge1k)
            chip = std::dynamic_pointer_cast<platform::sim::SimDs2431>(n);
    ASSERT_NE(chip, nullptr);
    for (int page = 0; page < 4; ++page)
        chip->setProtection(page, platform::sim::SimDs2431::Protection::WriteProtected);
    ASSERT_TRUE(serve({"NODEID " + kBridge1k, "%SerialNumber=\"4714\"", "WRITETEDS"}));
    EXPECT_NE(client.responseLines().back(), "OK") << bridge->engine().status;
    ASSERT_TRUE(serve({"FAMILY 45", "LISTFULLTEDS"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(serialOnNode(), nodeSerial) << "the window still shows the refused write's value";
    std::size_t kept = 0;
    for (const auto& w : windows.keptWindows())
        kept += w && (w->keptHeld || w->keptOrphan) ? 1 : 0;
    EXPECT_EQ(kept, 0u);
    ASSERT_TRUE(serve({"EXIT"}));
    EXPECT_EQ(ended.size(), 1u) << bridge->engine().status;
}

// A person's edit kept from a node, then a request's own unwritten values on that node:
// one kept window, the person's value in it, and EXIT still refused naming it.
TEST_F(KeptEditsServed, ARequestsValuesOnANodeWithAKeptEditLeaveOneKeptWindow)
{
    editBridgeSensor();
    ASSERT_TRUE(serve({"FAMILY 35", "LISTFULLTEDS"}));
    QCoreApplication::processEvents();
    ASSERT_EQ(keptWith("Serial number", "4711").size(), 1u);
    ASSERT_TRUE(serve({"NODEID " + kBridge1k, "%SerialNumber=\"4799\""}));
    ASSERT_TRUE(serve({"FAMILY 35", "LISTFULLTEDS"}));
    QCoreApplication::processEvents();
    std::size_t kept = 0;
    for (const auto& w : windows.keptWindows())
        kept += w && (w->keptHeld || w->keptOrphan) ? 1 : 0;
    EXPECT_EQ(kept, 1u);
    EXPECT_EQ(keptWith("Serial number", "4711").size(), 1u);
    EXPECT_TRUE(keptWith("Serial number", "4799").empty());
    ASSERT_TRUE(serve({"EXIT"}));
    EXPECT_TRUE(ended.empty());
    const auto answer = client.responseLines();
    EXPECT_NE(std::find(answer.begin(), answer.end(),
                        "Error: EXIT not carried out: a TEDS window holds changes that were neither written nor saved: "
                        "\"Tedsmith - TEDS - kept from " + kBridge1k + "\""),
              answer.end())
        << testing::PrintToString(answer);
}

// The read-only tick of a kept window and of a window shown again after its close box is the
// lock its grid has.
TEST_F(KeptEdits, KeptAndReshownWindowsTickAsTheirGridIsLocked)
{
    chooseDemoAndActivate();
    const auto tickIsLock = [](const editor::TedsF& w, const char* path) {
        SCOPED_TRACE(path);
        const bool locked = w.doc.lockState() == editor::LockReadOnly;
        EXPECT_EQ(w.mnuTemplate[editor::TemplateReadOnly]->isChecked(), locked);
        EXPECT_EQ(w.LbL_RS->isReadOnly(), locked);
    };
    editor::TedsF* w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    type(*w, "Serial number", "4711");
    tickIsLock(*w, "edited");
    pressF5();
    const auto kept = keptWith("Serial number", "4711");
    ASSERT_EQ(kept.size(), 1u);
    tickIsLock(*kept[0], "kept");

    // Editing mode, the close box, the tree again.
    w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    w->mnuTemplate[editor::TemplateReadOnly]->trigger();
    ASSERT_NE(w->doc.lockState(), editor::LockReadOnly);
    w->close();
    w = open(kBridge1k);
    ASSERT_NE(w, nullptr);
    tickIsLock(*w, "shown again");
}

// Answers every message with answer, after running during() at the first question (a scan or
// a key that drops the node while the question is up).
struct AnswerAfter final : platform::MessageBoxService {
    int show(const std::string& prompt, int buttons, const std::string&) override
    {
        prompts.push_back(prompt);
        if ((buttons & 7) == platform::MsgYesNoCancel && during) {
            auto f = std::move(during);
            during = nullptr;
            f();
        }
        return answer;
    }
    int answer = platform::MsgCancel;
    std::function<void()> during;
    std::vector<std::string> prompts;
};

// Node > "Read node" asks; the node is dropped (F5, a scan, a request) while the question is
// up: Cancel keeps the edit, and no answer reads another node's TEDS over it or loses it.
TEST_F(KeptEdits, ANodeDroppedWhileReadNodeAsksLosesNothing)
{
    chooseDemoAndActivate();
    for (const int answer : {platform::MsgCancel, platform::MsgNo}) {
        SCOPED_TRACE(answer);
        const std::string serial = answer == platform::MsgCancel ? "4711" : "4712";
        editor::TedsF* w = open(kBridge1k);
        ASSERT_NE(w, nullptr);
        type(*w, "Serial number", serial);
        AnswerAfter asker;
        asker.answer = answer;
        asker.during = [this] {
            main->Form_KeyDown(116, 0);
            shell::collectDeferred();
        };
        {
            platform::ScopedHook<platform::MessageBoxService*> asking{&platform::setMessageBox, &asker, &box};
            w->mnuNode_Click(editor::NodeRead);
            for (int n = 0; n < 5; ++n)
                tick();
            shell::collectDeferred();
            QCoreApplication::processEvents();
        }
        ASSERT_FALSE(asker.prompts.empty());
        if (answer == platform::MsgCancel) {
            EXPECT_EQ(keptWith("Serial number", serial).size(), 1u) << "the edit answered Cancel is gone";
        }
        // Whatever the answer, the node comes back with its own TEDS.
        editor::TedsF* again = open(kBridge1k);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(value(*again, "Serial number"), "0");
        for (const auto& k : windows.keptWindows())
            if (k && k->keptOrphan)
                k->hide();
    }
}

} // namespace
