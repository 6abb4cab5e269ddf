/*
 * Connects the request server to the rest of the program. The constructor creates the T_server
 * window and registers its engine in front of the message box, as the message suppressor and as
 * the request server window, each through a hook that lasts as long as the bridge. The ServerHost
 * methods forward the engine's calls to the main window, the TEDS owner of a record, the factory's
 * shared TEDS, the node-list generator or the amplifier window. They throw a logic_error where a
 * record has no TEDS owner or no generator exists.
 */
#include "app/serverbridge.h"

#include "amplifier/peloxf/peloxf.h"
#include "app/amplifierwindowhost.h"

#include "core/base/message.h"
#include "editor/nodelist/nodelistmodel.h"
#include "editor/tedswindow/editornodewindowfactory.h"
#include "editor/model/fulltedslisting.h"
#include "editor/tedsnode/tedsnode.h"
#include "shell/jobs/jobqueue.h"
#include "shell/mainwindow/mainf.h"
#include "shell/nodes/nodelist.h"

#include <stdexcept>

namespace app {

namespace {

// The owner of the TEDS of a record; a window of another kind has none.
editor::TedsNode& teds(int record, const char* member)
{
    auto* t = editor::TedsNode::ofRecord(record);
    // The message names the record's window and the member that asked, e.g. "<window> has no
    // updateTAG".
    if (!t)
        throw std::logic_error(shell::recordWindow(record).name() + " has no " + member);
    return *t;
}

// The node-list generator, created and loaded on first use.
editor::NodeListModel& generator()
{
    auto* g = editor::nodeListF();
    if (!g)
        throw std::logic_error("no node-list generator");
    return *g;
}

} // namespace

// Members are built in declaration order: window_ before box_ (which takes its engine), and the
// hooks last. They are destroyed in reverse, so every hook is removed before the box and window it
// points at go.
ServerBridge::ServerBridge(std::function<shell::MainF*()> main, editor::EditorNodeWindowFactory& windows,
                           AmplifierWindowHost& amplifier)
    : main_(std::move(main)), windows_(windows), amplifier_(amplifier),
      window_(std::make_unique<server::T_server>(*this, platform::messageBox())),
      // The window's own messages go to the box this one is put in front of.
      box_(std::make_unique<server::SuppressingMessageBox>(platform::messageBox(), window_->engine)),
      boxHook_(&platform::setMessageBox, box_.get(), &box_->inner()),
      suppressorHook_(&core::setMessageSuppressor, &window_->engine),
      serverWindowHook_(&shell::setRequestServerWindow, this)
{
}

ServerBridge::~ServerBridge() = default;

void ServerBridge::show() { window_->showServer(); }

void ServerBridge::unload() { window_->unloadServer(); }

bool ServerBridge::mainWindowVisible()
{
    auto* m = main_();
    return m && m->isVisible();
}

void ServerBridge::setMainWindowVisible(bool visible)
{
    if (auto* m = main_())
        m->setVisible(visible);
}

bool ServerBridge::amplifierLinkChosen()
{
    auto* m = main_();
    // False while the main window does not exist yet.
    return m && m->iface().menu.mnuIF_p_Driver[1].checked;
}

void ServerBridge::postMainJob(shell::MainJob job, int param)
{
    if (auto* m = main_())
        shell::jobQueue().Insert_In_JobQue(*m, job, static_cast<long long>(param));
}

void ServerBridge::rescanAmplifierChannel()
{
    if (auto* w = amplifier_.window())
        shell::jobQueue().Insert_In_JobQue(w->model(), amplifier::AmplifierJob::ReadChannelTeds, 0LL);
}

bool ServerBridge::mayEndProgram(std::string& keptBy) { return windows_.mayEndProgram(&keptBy); }

void ServerBridge::endProgram()
{
    // Inside a job the tick ends the program once the job has unwound.
    if (shell::jobQueue().ticking())
        throw core::ProgramEnd{0};
    if (auto* m = main_())
        m->EndProgram(0);
}

void ServerBridge::bindNode(int record)
{
    if (auto* t = editor::TedsNode::ofRecord(record)) {
        // A fresh state of 0 is passed on each call, and its value after bind is not used.
        std::int32_t state = 0;
        t->bind(record, state);
    } else {
        // A record without a TEDS owner is initiated through its record window instead.
        shell::recordWindow(record).Inititiate(record);
    }
}

int ServerBridge::updateTAG(int record, const std::string& name, const std::string& index,
                            const std::string& value, bool noValue, std::string& why)
{
    auto& t = teds(record, "updateTAG");
    noteRequestTeds(t);
    return t.requestValue(name, index, value, noValue, why);
}

bool ServerBridge::CreateNewTEDS_force(int record, const core::Currency& utid)
{
    auto& t = teds(record, "CreateNewTEDS_force");
    noteRequestTeds(t);
    return t.requestNewTeds(utid);
}

void ServerBridge::noteRequestTeds(editor::TedsNode& t)
{
    // A TEDS is noted once per live owner. An entry whose watch expired does not count, so an
    // owner at the same address is noted anew.
    for (const auto& r : requestTeds_)
        if (r.owner == &t && !r.alive.expired())
            return;
    requestTeds_.push_back({&t, t.watch()});
}

void ServerBridge::endRequestValues()
{
    // Moving the list out first leaves requestTeds_ empty while owners end their values, so a note
    // made meanwhile starts the next request's list. clear then makes the moved-from vector surely
    // empty.
    auto noted = std::move(requestTeds_);
    requestTeds_.clear();
    // Owners whose watch expired since they were noted are skipped.
    for (const auto& r : noted)
        if (!r.alive.expired())
            r.owner->endRequestValues();
}

std::vector<std::string> ServerBridge::appendFullTEDS(int record, bool prefix)
{
    return editor::appendFullTEDS(teds(record, "appendFullTEDS").doc, prefix);
}

bool ServerBridge::WriteNode_s(int record, bool allowRomProgramming, std::string& why)
{
    return teds(record, "WriteNode_s").writeForRequest(allowRomProgramming, &why);
}

std::string ServerBridge::ActualNodeID() { return windows_.sharedTeds().doc.ActualNodeID; }

void ServerBridge::setActualNodeID(const std::string& id) { windows_.sharedTeds().doc.ActualNodeID = id; }

void ServerBridge::setSelectedNodeID(const std::string& id) { windows_.sharedTeds().SelectedNodeID = id; }

bool ServerBridge::Delete_memory() { return windows_.sharedTeds().deleteForRequest(); }

std::optional<core::TedsBuf> ServerBridge::storedTeds(int record)
{
    if (auto* t = editor::TedsNode::ofRecord(record))
        return t->doc.TedsBuf;
    // Records without a TEDS owner have no stored TEDS.
    return std::nullopt;
}

void ServerBridge::ClearNodeList() { generator().ClearNodeList(); }

void ServerBridge::addNode(const std::string& id) { generator().addNode(id); }

void ServerBridge::AddNodes() { generator().AddNodes(); }

void ServerBridge::ReadNodes() { generator().ReadNodes(); }

std::vector<std::string> ServerBridge::nodeListIds() { return generator().ID_list; }

void ServerBridge::setAllowROMprg(bool allow) { generator().allowROMprg = allow; }

bool ServerBridge::DO_PrgDevice(const std::string& id) { return generator().DO_PrgDevice(id); }

bool ServerBridge::Select_Channel(int n)
{
    auto* w = amplifier_.window();
    // False without an amplifier window.
    return w && w->model().Select_Channel(n);
}

} // namespace app
