/*
 * Drives the TEDS of one node window. A TedsNode registers itself per window so of and ofRecord
 * can find it, and bind links it to a node record and reads, matches and shows the TEDS. The read,
 * write and erase paths run inside the window's MemberScope, and a successful write or erase
 * removes the node's record so the next scan reads it anew. Values a request sets are bracketed by
 * a snapshot that endRequestValues restores when they were never written. A node that leaves with
 * unwritten edits hands its TEDS to an owner the registered keeper supplies.
 */
#include "editor/tedsnode/tedsnode.h"

#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/base/trace.h"
#include "core/teds/nodelistimage.h"
#include "device/base/devicestate.h"
#include "device/drivers/dualswitch.h"
#include "device/drivers/memorynode.h"
#include "device/memimage/familytable.h"
#include "editor/tedsnode/memorytexts.h"
#include "editor/tedsnode/tedsnodestate.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "shell/iface/ifacestate.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/nodewindow.h"

#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace editor {

namespace {

// True only for an adapter interface in analog mode; readWithRetry then turns the switch node's
// PIO on before reading and off afterwards.
bool analogThroughAdapter()
{
    return device::deviceState().InterfaceType == device::InterfaceType::Adapter && shell::ifaceState().CommMode == shell::kModeAnalog;
}

std::function<TedsNode*(const TedsNode&)>& keptOwner()
{
    // Empty until setKeptTedsOwner sets it; while empty, keepOrphaned finds no home and the TEDS
    // is reported lost.
    static std::function<TedsNode*(const TedsNode&)> keeper;
    return keeper;
}

// Every owner and the node window it is shown in.
std::vector<std::pair<const shell::NodeWindow*, TedsNode*>>& owners()
{
    static std::vector<std::pair<const shell::NodeWindow*, TedsNode*>> list;
    return list;
}

} // namespace

TedsNode::TedsNode(shell::NodeWindow& window, TedsNodeView& view) : window_(window), view_(view)
{
    // Registered for the object's lifetime; the destructor removes every entry pointing at this
    // object.
    owners().emplace_back(&window, this);
}

TedsNode::~TedsNode()
{
    auto& list = owners();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& e) { return e.second == this; }), list.end());
}

TedsNode* TedsNode::of(const shell::NodeWindow& w)
{
    // Returns the first owner registered for that window, or nullptr.
    for (const auto& [window, owner] : owners())
        if (window == &w)
            return owner;
    return nullptr;
}

TedsNode* TedsNode::ofRecord(int index) { return of(shell::recordWindow(index)); }

void setKeptTedsOwner(std::function<TedsNode*(const TedsNode& leaving)> keeper) { keptOwner() = std::move(keeper); }

void TedsNode::nodeGone()
{
    // Typed rows are committed first so endRequestValues and unwritten judge what the window
    // really holds.
    view_.viewCommitTypedRows();
    // What a running request set and did not write ends here (the request dropped the node).
    endRequestValues();
    if (unwritten())
        keepOrphaned();
}

void TedsNode::keepOrphaned()
{
    // A keeper that returns nullptr or this object itself means no home: nothing is copied and the
    // message says the TEDS is lost.
    TedsNode* home = keptOwner() ? keptOwner()(*this) : nullptr;
    const std::string id = doc.TedsBuf.id;
    if (home && home != this) {
        // An owner of its own takes the TEDS with the user's edits, not linked to a node.
        home->view_.viewKeptFrom(id);
        home->view_.viewResetState();
        home->doc.TedsBuf = doc.TedsBuf;
        home->doc.TedsManufacturerId = doc.TedsManufacturerId;
        home->doc.setActualTemplate(doc.ActualTemplate());
        home->doc.AppRomLocked = doc.AppRomLocked;
        // The copy is marked unlinked and changed, kept under the departed node's id.
        home->doc.LinkedToNode = false;
        home->doc.TedsChanged = true;
        home->doc.ActualNodeID = id;
        home->FormLoaded = true;
        home->FileName = FileName;
        home->takeWorkOf(*this);
        home->doc.Clearfields();
        home->doc.FormatFields(doc.ActualTemplate());
        home->showForm();
        home->view_.viewUpdateMenuState();
    }
    core::logTracewindow("Node " + id + " is gone with unwritten TEDS changes");
    // Told once the scan or job that removed the node has finished.
    std::weak_ptr<void> kept = home ? home->watch() : std::weak_ptr<void>();
    // singleShot with 0 holds the message back until the event loop runs again, after the current
    // scan or job; the weak pointer from watch() tells it then whether home still exists.
    QTimer::singleShot(0, [kept, home, id] {
        const bool held = !kept.expired();
        // The node left the network, or the node list was dropped for a new scan.
        core::ShowMessage("The node " + id + " was dropped from the node list. Its TEDS with the changes that were not written " +
                          (held ? "is kept in a TEDS window of its own: save it with File > \"Save TEDS as\" and read it into "
                                  "the node's window once the node is listed again."
                                : "is lost."));
        // home is dereferenced only while the weak pointer has not expired.
        if (!kept.expired())
            home->view_.viewShow();
    });
}

void TedsNode::showForm()
{
    doc.ShowForm();
    view_.viewFormShown();
}

int TedsNode::ownRecord() const
{
    // Index of the first TrList record with this TEDS's id, -1 when there is none.
    const auto& list = shell::nodesState().TrList;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == doc.TedsBuf.id)
            return static_cast<int>(i);
    return -1;
}

bool TedsNode::nodeListed() const
{
    // Only found is used; the handle NodeInList fills is dropped.
    shell::NodeTree::Handle h = shell::NodeTree::None;
    bool found = false;
    shell::NodeInList(doc.TedsBuf.id, h, found);
    return found;
}

// Sets NodeState to 1 for not read, read error, virgin or an unmatched template, and to 2 for a
// CRC error. After a good read it sets 0 past kManufacturerIdLast, 4 for selector 1 and 3 from 16
// up; selectors 0 and 2 to 15 leave the caller's value. A missing record throws out_of_range,
// which is logged here, while ProgramEnd passes through.
void TedsNode::bind(int index, std::int32_t& NodeState)
{
    try {
        shell::TrRecord* rec = shell::record(index);
        if (!rec)
            throw std::out_of_range("node index " + std::to_string(index) + " not in the node list");
        nodeObject = rec->obj.get();
        if (!FormLoaded)
            view_.viewLoadForm();
        doc.LinkedToNode = true;
        doc.TedsChanged = false;
        view_.viewUpdateMenuState();
        doc.TedsBuf.id = rec->id;
        doc.TedsBuf.Family = rec->family;
        if (doc.TedsBuf.Status == -1)
            core::ShowMessage("Program error : form for TEDS not loaded");
        // Memory already read correctly is not read again.
        if (doc.TedsBuf.Status != core::TedsStatusReadOk)
            readWithRetry(false);
        auto& stored = editorState().NodeTeds;
        // Grows the store to hold the index, e.g. index 3 in a store of 2 gives 4 entries, then
        // keeps a copy of the buffer there.
        if (stored.size() <= static_cast<std::size_t>(index))
            stored.resize(static_cast<std::size_t>(index) + 1);
        stored[static_cast<std::size_t>(index)] = doc.TedsBuf;
        const int status = doc.TedsBuf.Status;
        if (status == core::TedsStatusReadOk || status == core::TedsStatusCrcError) {
            doc.Clearfields();
            // When no template fits, the buffer is kept as the last unknown TEDS and the form is
            // not shown.
            if (!matchTemplate()) {
                editorState().LastTedsBuf = doc.TedsBuf;
                editorState().LastTedsRomLocked = doc.AppRomLocked;
                view_.viewSyncDocument();
                NodeState = 1;
                return;
            }
            storeSelector();
        }
        showForm();
        switch (status) {
        case core::TedsStatusNotRead:
        case core::TedsStatusReadError:
        case core::TedsStatusVirgin:
            NodeState = 1;
            break;
        case core::TedsStatusCrcError:
            NodeState = 2;
            break;
        case core::TedsStatusReadOk: {
            const int k = ownRecord();
            // The selector of the node's own record wins; with no record the TEDS's manufacturer
            // id is used.
            const int selector = k >= 0 ? shell::record(k)->selector : doc.TedsManufacturerId;
            // Every manufacturer id a TEDS can hold is known; beyond them the memory is not defined.
            if (selector > kManufacturerIdLast) {
                NodeState = 0;
                core::ShowMessage("TEDS selector type not known : " + std::to_string(doc.TedsManufacturerId));
            } else if (selector == 1) {
                NodeState = 4;
            } else if (selector >= 16) {
                NodeState = 3;
            }
            break;
        }
        default:
            break;
        }
    } catch (const core::ProgramEnd&) {
        throw;
    } catch (const std::exception& e) {
        core::logTracewindow(std::string("Error in Sub 'Inititiate' of TedsF: ") + e.what());
    }
}

bool TedsNode::matchTemplate()
{
    // GetTemplate may change t; whatever it leaves is stored back, and a miss sets the not-found
    // title.
    int t = doc.ActualTemplate();
    const bool found = doc.GetTemplate(t);
    doc.setActualTemplate(t);
    if (!found) {
        doc.Title = kTemplateNotFound;
        view_.viewSyncDocument();
    }
    return found;
}

void TedsNode::storeSelector()
{
    // Only the record of this very node: a node that is gone changes no other record.
    const int k = ownRecord();
    if (k >= 0)
        shell::record(k)->selector = doc.TedsManufacturerId;
}

void TedsNode::makeNodeList()
{
    // Cleared first, so after either error the node list is empty.
    auto& out = shell::nodesState().Node_list;
    out.clear();
    const core::DecodedNodeList list = core::decodeNodeList(doc.TedsBuf.Bytes, doc.TedsBuf.Size);
    if (!list.header || doc.TedsBuf.Status == core::TedsStatusCrcError) {
        core::ShowMessage("Error in Nodelist - TEDS form");
        return;
    }
    // The node's own id is left out of the list.
    for (const auto& id : list.ids)
        if (id != doc.TedsBuf.id)
            out.push_back(id);
    if (list.truncated)
        core::ShowMessage("The node list names " + std::to_string(list.count - 1) + " further nodes; its memory holds " +
                          std::to_string(list.ids.size()) + ".");
}


void TedsNode::readOnce(bool ForceRomRead)
{
    const shell::NodeWindow::MemberScope reading(window_);
    // After the read, the device state's lock flag is taken only for families with an application
    // register.
    device::Read_Node(doc.TedsBuf, ForceRomRead);
    // The register lock belongs to this node's TEDS, not to whichever DS2430A was read last.
    doc.AppRomLocked = device::hasAppRegister(doc.TedsBuf.Family) && device::deviceState().AppRomLocked;
    // noteInSync is not called after not read or a read error.
    if (doc.TedsBuf.Status == core::TedsStatusReadOk || doc.TedsBuf.Status == core::TedsStatusCrcError ||
        doc.TedsBuf.Status == core::TedsStatusVirgin)
        noteInSync();
}

void TedsNode::readWithRetry(bool ForceRomRead)
{
    const shell::NodeWindow::MemberScope reading(window_);
    view_.viewParkFocus();
    // A node that is not listed returns at once, leaving status and ActualNodeID as they were.
    if (!nodeListed())
        return;
    doc.TedsBuf.Status = core::TedsStatusNotRead;
    const std::string switchNode = core::coreState().SwitchNodeId;
    if (analogThroughAdapter())
        device::Set_PIO_fam12(switchNode, true, false);
    platform::processEvents();
    core::Delay(50);
    int counter = 1;
    // Allows 3 tries through an adapter and 2 otherwise, and 2 whenever the main window is hidden.
    // After each read, a family's readTries, when above 0, replaces the limit.
    int limit = device::deviceState().InterfaceType == device::InterfaceType::Adapter ? 3 : 2;
    if (!tedsNeighbours().mainWindowVisible())
        limit = 2;
    doc.TedsBuf.ReadNote.clear();
    // A read that comes with a note has been read again already (amplifier checksums).
    while (doc.TedsBuf.Status != core::TedsStatusReadOk && doc.TedsBuf.ReadNote.empty() && counter <= limit) {
        readOnce(ForceRomRead);
        if (const int tries = device::familyInfo(doc.TedsBuf.Family).readTries; tries > 0)
            limit = tries;
        const std::string line = bufferStateTraceLine(doc.TedsBuf.Status);
        if (!line.empty())
            core::Tracewindow(line);
        // The retry line and pause also follow a failed last try, since counter is compared before
        // it grows. The pause is 200 ms, except on an adapter from the second try on, where it is
        // 100 + 100×counter ms, e.g. 300 ms at counter 2.
        if (doc.TedsBuf.Status != core::TedsStatusReadOk && doc.TedsBuf.ReadNote.empty() && counter <= limit) {
            core::Tracewindow("Read retry count: " + std::to_string(counter));
            core::Delay(100);
            if (device::deviceState().InterfaceType == device::InterfaceType::Adapter && counter > 1)
                core::Delay(100 * counter);
            else
                core::Delay(100);
        }
        ++counter;
    }
    if (analogThroughAdapter())
        device::Set_PIO_fam12(switchNode, false, false);
    doc.ActualNodeID = doc.TedsBuf.id;
    view_.viewResetState();
}

void TedsNode::readAndShow(bool ForceRomRead)
{
    const shell::NodeWindow::MemberScope running(window_);
    // The buffer's id is set back to the window's node before reading.
    doc.TedsBuf.id = doc.ActualNodeID;
    readWithRetry(ForceRomRead);
    // TedsChanged is cleared whatever the read gave.
    doc.TedsChanged = false;
    view_.viewUpdateMenuState();
    switch (doc.TedsBuf.Status) {
    case core::TedsStatusReadOk:
    case core::TedsStatusCrcError:
        doc.Clearfields();
        if (matchTemplate()) {
            storeSelector();
            showForm();
            view_.viewShow();
        } else {
            // When no template fits, the buffer is kept as the last unknown TEDS and the
            // unknown-template view takes over instead of the form.
            editorState().LastTedsBuf = doc.TedsBuf;
            editorState().LastTedsRomLocked = doc.AppRomLocked;
            view_.viewShowUnknownTemplate();
        }
        return;
    case core::TedsStatusNotRead:
        core::ShowMessage("Node ID not found on the microLAN");
        break;
    case core::TedsStatusReadError:
        core::ShowMessage("error reading node");
        break;
    case core::TedsStatusVirgin:
        core::ShowMessage("node contains FF's indicating never used ");
        break;
    default:
        break;
    }
    view_.viewShow();
}

void TedsNode::showBufferState()
{
    readOnce(false);
    core::ShowMessage(bufferStateText(doc.TedsBuf.Status), platform::MsgOkOnly, "");
}

void TedsNode::writeFromMenu()
{
    const shell::NodeWindow::MemberScope running(window_);
    // updatebuf's problem list is not looked at here, unlike in writeForRequest.
    doc.updatebuf();
    view_.viewSyncDocument();
    if (!nodeListed()) {
        core::ShowMessage("Node ID not found on the microLAN");
        return;
    }
    bool confirmed = false;
    if (!device::Write_Node(doc.TedsBuf, confirmed)) {
        // The edits stay in the window for another try.
        core::ShowMessage("Writing not succeded");
        return;
    }
    // Written and verified: a new template or a remap is no unwritten work any more.
    doc.TedsChanged = false;
    noteInSync();
    afterWriteOrErase();
}

// Field problems stop the write only while messages are suppressed. why, when given, gets the
// first problem, the missing node or the write report's text.
bool TedsNode::writeForRequest(bool allowRomProgramming, std::string* why)
{
    const shell::NodeWindow::MemberScope running(window_);
    const auto problems = doc.updatebuf();
    view_.viewSyncDocument();
    // A request's value that the field cannot hold as given: nothing is written.
    if (core::MessagesSuppressed() && !problems.empty()) {
        if (why) {
            const auto& p = problems.front();
            *why = "field \"" + doc.rows[static_cast<std::size_t>(p.row)].caption + "\": " + p.result.reason +
                   ", nothing written";
        }
        return false;
    }
    if (!nodeListed()) {
        if (why)
            *why = "node " + doc.TedsBuf.id + " not found on the microLAN, nothing written";
        return false;
    }
    // The caller's permission is what Write_Node gets as the confirmation.
    bool confirmed = allowRomProgramming;
    device::WriteReport report;
    if (!device::Write_Node(doc.TedsBuf, confirmed, &report)) {
        if (why)
            *why = device::failedWriteText(report);
        return false;
    }
    doc.TedsChanged = false;
    noteInSync();
    const std::string id = doc.TedsBuf.id;
    // Unlike afterWriteOrErase, this does not reselect the amplifier node.
    FormLoaded = false;
    shell::Remove_transducer(id);
    return true;
}

void TedsNode::erase()
{
    const shell::NodeWindow::MemberScope running(window_);
    if (!device::Erase_Node(doc.TedsBuf))
        return;
    // The memory now holds FFh: what the window shows is no longer unwritten work.
    doc.TedsChanged = false;
    noteInSync();
    afterWriteOrErase();
}

void TedsNode::afterWriteOrErase()
{
    const std::string id = doc.TedsBuf.id;
    // Cleared so that a later bind loads the form again.
    FormLoaded = false;
    // Removes this window's own record: the window is unloaded now and destroyed once
    // the job has returned; the next scan finds the node as new.
    shell::Remove_transducer(id);
    if (device::deviceState().InterfaceType == device::InterfaceType::AmplifierLink)
        tedsNeighbours().reselectAmplifierNode();
}

bool TedsNode::deleteForRequest()
{
    const shell::NodeWindow::MemberScope running(window_);
    auto& n = tedsNeighbours();
    doc.TedsBuf.Family = n.requestFamily();
    const int f = doc.TedsBuf.Family;
    // The family comes from the request, not from the buffer. Only families the table marks
    // erasable are accepted, and the error names them all.
    if (!device::familyInfo(f).erasable) {
        n.requestReport("Error: Only " + device::familyNames([](const device::FamilyInfo& i) { return i.erasable; }) +
                        " is supported for this command (Delete_memory)");
        return false;
    }
    doc.TedsBuf.id = doc.ActualNodeID;
    if (doc.TedsBuf.id.empty()) {
        n.requestReport("Error: Node ID is missing (Delete_memory)");
        return false;
    }
    const bool erased = device::Erase_Node(doc.TedsBuf);
    // Every record is removed, last first, whether or not the erase worked; the result is the
    // erase's alone.
    while (shell::TrLast() >= 0)
        shell::Remove_transducer(shell::record(shell::TrLast())->id);
    return erased;
}

void TedsNode::debugWrite()
{
    const shell::NodeWindow::MemberScope running(window_);
    // Bytes 1 to Size are set to their index, wrapping from 256 on: 255 stays 255, 256 becomes 1,
    // 300 becomes 45. Byte 0 is untouched and the loop stops short of the end of Bytes.
    for (int i = 1; i <= doc.TedsBuf.Size && i < static_cast<int>(doc.TedsBuf.Bytes.size()); ++i)
        doc.TedsBuf.Bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i < 256 ? i : i - 255);
    core::BytesToBits(doc.TedsBuf);
    bool confirmed = false;
    const bool ok = device::Write_Node(doc.TedsBuf, confirmed);
    if (ok)
        noteInSync();
    core::MsgBox(ok ? "True" : "False");
}

void TedsNode::beforeRequestValue()
{
    // Only the first value of a request takes the snapshot; left stays empty until
    // afterRequestValue.
    if (beforeRequest_)
        return;
    view_.viewCommitTypedRows();
    beforeRequest_ = BeforeRequest{doc.TedsBuf, doc.TedsManufacturerId, doc.ActualTemplate(), doc.TedsChanged, {}};
}

void TedsNode::afterRequestValue()
{
    if (!beforeRequest_)
        return;
    // Encoded now, as a question or a write would encode it.
    view_.viewCommitTypedRows();
    // left holds the bytes after the request's latest change; endRequestValues compares against
    // it.
    beforeRequest_->left = doc.TedsBuf.Bytes;
}

void TedsNode::endRequestValues()
{
    if (!beforeRequest_)
        return;
    // The snapshot is taken out and cleared before the checks, so every call ends the request's
    // bracket.
    const BeforeRequest before = std::move(*beforeRequest_);
    beforeRequest_.reset();
    view_.viewCommitTypedRows();
    // Written (the node holds them), or typed over since: nothing of the request's is left.
    if (!unwritten() || doc.TedsBuf.Bytes != before.left)
        return;
    // When the TEDS is still unwritten and unchanged since the request, its bytes, manufacturer
    // id, template and changed flag return to their state before the request, and the fields are
    // rebuilt.
    doc.TedsBuf = before.buf;
    doc.TedsManufacturerId = before.manufacturerId;
    doc.setActualTemplate(before.actualTemplate);
    doc.TedsChanged = before.changed;
    doc.Clearfields();
    doc.FormatFields(before.actualTemplate);
    showForm();
    view_.viewUpdateMenuState();
}

int TedsNode::requestValue(const std::string& name, const std::string& index, const std::string& value, bool noValue,
                           std::string& why)
{
    beforeRequestValue();
    // why is handed to updateTAG to fill, and its code is returned as it is.
    const int code = doc.updateTAG(name, index, value, noValue, &why);
    afterRequestValue();
    view_.viewSyncDocument();
    return code;
}

bool TedsNode::requestNewTeds(const core::Currency& utid)
{
    beforeRequestValue();
    const bool ok = doc.CreateNewTEDS_force(utid);
    afterRequestValue();
    view_.viewSyncDocument();
    return ok;
}

} // namespace editor
