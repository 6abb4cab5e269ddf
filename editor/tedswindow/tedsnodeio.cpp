/*
 * Runs a TEDS window's node jobs on the document's buffer w_.doc.TedsBuf: reads with retries,
 * writes from the menu or a request, erases, a single status read and a test-pattern write. Each
 * entry point holds a MemberScope on the window while it runs. Reads leave their result in the
 * buffer and show the window again. A successful menu write, request write or erase marks the
 * window in sync and removes its transducer record, which unloads the window.
 */
#include "editor/tedswindow/tedsnodeio.h"


#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/base/trace.h"
#include "device/base/devicestate.h"
#include "device/drivers/dualswitch.h"
#include "device/drivers/memorynode.h"
#include "device/memimage/familytable.h"
#include "editor/tedswindow/editorstate.h"
#include "editor/tedswindow/memorytexts.h"
#include "editor/tedswindow/tedsf.h"
#include "shell/iface/ifacestate.h"
#include "shell/nodes/nodelist.h"

namespace editor {

namespace {

// True only for an adapter interface in analog mode; in that case the switch node's PIO is set
// before the reads and cleared after them.
bool analogThroughAdapter()
{
    return device::deviceState().InterfaceType == device::InterfaceType::Adapter && shell::ifaceState().CommMode == shell::kModeAnalog;
}

} // namespace

void TedsNodeIo::runJob(int job)
{
    switch (job) {
    case TedsJob::ReadNode: readAndShow(false); break;
    case TedsJob::ReadNodeForce: readAndShow(true); break;
    case TedsJob::WriteNode: writeFromMenu(); break;
    case TedsJob::FillMemory: erase(); break;
    case TedsJob::ShowBuffer: showBufferState(); break;
    case TedsJob::DebugWrite: debugWrite(); break;
    default: core::MsgBox("No such job in TedsF"); break;
    }
}

void TedsNodeIo::readOnce(bool ForceRomRead)
{
    const shell::NodeWindow::MemberScope reading(w_);
    device::Read_Node(w_.doc.TedsBuf, ForceRomRead);
    // The register lock belongs to this node's TEDS, not to whichever DS2430A was read last.
    w_.AppRomLocked = device::hasAppRegister(w_.doc.TedsBuf.Family) && device::deviceState().AppRomLocked;
    // Only these three statuses mark the window as in step with the node; a missing or failed read
    // leaves that mark as it was.
    if (w_.doc.TedsBuf.Status == core::TedsStatusReadOk || w_.doc.TedsBuf.Status == core::TedsStatusCrcError ||
        w_.doc.TedsBuf.Status == core::TedsStatusVirgin)
        w_.noteInSync();
}

void TedsNodeIo::readWithRetry(bool ForceRomRead)
{
    const shell::NodeWindow::MemberScope reading(w_);
    w_.parkFocus();
    // An unlisted node returns before Status is reset, so the buffer keeps its previous status and
    // id.
    if (!w_.binding.nodeListed())
        return;
    w_.doc.TedsBuf.Status = core::TedsStatusNotRead;
    const std::string switchNode = core::coreState().SwitchNodeId;
    if (analogThroughAdapter())
        device::Set_PIO_fam12(switchNode, true, false);
    platform::processEvents();
    core::Delay(50);
    int counter = 1;
    // Tries allowed: 3 through the adapter, otherwise 2, and 2 whenever the main window is hidden.
    // After the first read, a family's readTries replaces the limit when it is positive. Example:
    // an adapter with readTries 5 allows up to 5 reads.
    int limit = device::deviceState().InterfaceType == device::InterfaceType::Adapter ? 3 : 2;
    if (!tedsNeighbours().mainWindowVisible())
        limit = 2;
    w_.doc.TedsBuf.ReadNote.clear();
    // A read that comes with a note has been read again already (amplifier checksums).
    while (w_.doc.TedsBuf.Status != core::TedsStatusReadOk && w_.doc.TedsBuf.ReadNote.empty() && counter <= limit) {
        readOnce(ForceRomRead);
        if (const int tries = device::familyInfo(w_.doc.TedsBuf.Family).readTries; tries > 0)
            limit = tries;
        const std::string line = bufferStateTraceLine(w_.doc.TedsBuf.Status);
        if (!line.empty())
            core::Tracewindow(line);
        if (w_.doc.TedsBuf.Status != core::TedsStatusReadOk && w_.doc.TedsBuf.ReadNote.empty() && counter <= limit) {
            core::Tracewindow("Read retry count: " + std::to_string(counter));
            core::Delay(100);
            // Wait between tries: 100 ms, then another 100 ms, or 100·counter ms through the
            // adapter from the second try on. Example: adapter, counter 3 gives 100 + 300 = 400
            // ms.
            if (device::deviceState().InterfaceType == device::InterfaceType::Adapter && counter > 1)
                core::Delay(100 * counter);
            else
                core::Delay(100);
        }
        ++counter;
    }
    if (analogThroughAdapter())
        device::Set_PIO_fam12(switchNode, false, false);
    // The id that was read becomes the window's node id before ResetState.
    w_.ActualNodeID = w_.doc.TedsBuf.id;
    w_.ResetState();
}

void TedsNodeIo::readAndShow(bool ForceRomRead)
{
    const shell::NodeWindow::MemberScope running(w_);
    // The read addresses the window's own node id, whatever id the buffer held.
    w_.doc.TedsBuf.id = w_.ActualNodeID;
    readWithRetry(ForceRomRead);
    w_.doc.TedsChanged = false;
    w_.UpdateMenuState();
    switch (w_.doc.TedsBuf.Status) {
    case core::TedsStatusReadOk:
    case core::TedsStatusCrcError:
        w_.doc.Clearfields();
        if (w_.binding.matchTemplate()) {
            w_.binding.storeSelector();
            w_.ShowForm();
            w_.reqShow();
        } else {
            // Unknown template: the buffer and its lock state are kept in editorState for
            // ShowUnknownTemplate, and the window is not shown again here.
            editorState().LastTedsBuf = w_.doc.TedsBuf;
            editorState().LastTedsRomLocked = w_.AppRomLocked;
            w_.ShowUnknownTemplate();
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
    w_.reqShow();
}

// A single read, with no retries and no forced ROM read, only to report the buffer status.
void TedsNodeIo::showBufferState()
{
    readOnce(false);
    core::ShowMessage(bufferStateText(w_.doc.TedsBuf.Status), platform::MsgOkOnly, "");
}

void TedsNodeIo::writeFromMenu()
{
    const shell::NodeWindow::MemberScope running(w_);
    // Typed values are encoded before the node check, so the buffer holds them even when nothing
    // is written.
    w_.doc.updatebuf();
    w_.syncDocument();
    if (!w_.binding.nodeListed()) {
        core::ShowMessage("Node ID not found on the microLAN");
        return;
    }
    bool confirmed = false;
    if (!device::Write_Node(w_.doc.TedsBuf, confirmed)) {
        // The edits stay in the window for another try.
        core::ShowMessage("Writing not succeded");
        return;
    }
    // Written and verified: a new template or a remap is no unwritten work any more.
    w_.doc.TedsChanged = false;
    w_.noteInSync();
    afterWriteOrErase();
}

bool TedsNodeIo::writeForRequest(std::string* why)
{
    const shell::NodeWindow::MemberScope running(w_);
    const auto problems = w_.doc.updatebuf();
    w_.syncDocument();
    // A request's value that the field cannot hold as given: nothing is written.
    if (core::MessagesSuppressed() && !problems.empty()) {
        if (why) {
            const auto& p = problems.front();
            *why = "field \"" + w_.doc.rows[static_cast<std::size_t>(p.row)].caption + "\": " + p.result.reason +
                   ", nothing written";
        }
        return false;
    }
    if (!w_.binding.nodeListed()) {
        if (why)
            *why = "node " + w_.doc.TedsBuf.id + " not found on the microLAN, nothing written";
        return false;
    }
    // The neighbours decide whether ROM programming counts as confirmed up front.
    bool confirmed = tedsNeighbours().allowRomProgramming();
    device::WriteReport report;
    if (!device::Write_Node(w_.doc.TedsBuf, confirmed, &report)) {
        if (why)
            *why = device::failedWriteText(report);
        return false;
    }
    w_.doc.TedsChanged = false;
    w_.noteInSync();
    // Same steps as afterWriteOrErase, but no amplifier node is reselected.
    const std::string id = w_.doc.TedsBuf.id;
    w_.FormLoaded = false;
    shell::Remove_transducer(id);
    return true;
}

void TedsNodeIo::erase()
{
    const shell::NodeWindow::MemberScope running(w_);
    // A failed erase changes nothing and reports nothing here.
    if (!device::Erase_Node(w_.doc.TedsBuf))
        return;
    // The memory now holds FFh: what the window shows is no longer unwritten work.
    w_.doc.TedsChanged = false;
    w_.noteInSync();
    afterWriteOrErase();
}

void TedsNodeIo::afterWriteOrErase()
{
    // The id is copied out before FormLoaded is cleared and the record is removed.
    const std::string id = w_.doc.TedsBuf.id;
    w_.FormLoaded = false;
    // Removes this window's own record: the window is unloaded now and destroyed once
    // the job has returned; the next scan finds the node as new.
    shell::Remove_transducer(id);
    if (device::deviceState().InterfaceType == device::InterfaceType::AmplifierLink)
        tedsNeighbours().reselectAmplifierNode();
}

bool TedsNodeIo::deleteForRequest()
{
    const shell::NodeWindow::MemberScope running(w_);
    auto& n = tedsNeighbours();
    w_.doc.TedsBuf.Family = n.requestFamily();
    const int f = w_.doc.TedsBuf.Family;
    // Only erasable families are accepted; the error message names all of them.
    if (!device::familyInfo(f).erasable) {
        n.requestReport("Error: Only " + device::familyNames([](const device::FamilyInfo& i) { return i.erasable; }) +
                        " is supported for this command (Delete_memory)");
        return false;
    }
    w_.doc.TedsBuf.id = w_.ActualNodeID;
    if (w_.doc.TedsBuf.id.empty()) {
        n.requestReport("Error: Node ID is missing (Delete_memory)");
        return false;
    }
    const bool erased = device::Erase_Node(w_.doc.TedsBuf);
    // Whether or not the erase succeeded, every transducer record is removed, the last one first,
    // until TrLast() reports none.
    while (shell::TrLast() >= 0)
        shell::Remove_transducer(shell::record(shell::TrLast())->id);
    return erased;
}

void TedsNodeIo::debugWrite()
{
    const shell::NodeWindow::MemberScope running(w_);
    // Test pattern: byte i gets i, and i − 255 from 256 on (256 → 1, 300 → 45). Byte 0 is left
    // alone, and the loop stops at Size or at the buffer's end, whichever comes first.
    for (int i = 1; i <= w_.doc.TedsBuf.Size && i < static_cast<int>(w_.doc.TedsBuf.Bytes.size()); ++i)
        w_.doc.TedsBuf.Bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i < 256 ? i : i - 255);
    core::BytesToBits(w_.doc.TedsBuf);
    bool confirmed = false;
    const bool ok = device::Write_Node(w_.doc.TedsBuf, confirmed);
    if (ok)
        w_.noteInSync();
    // The result is shown whatever the outcome; only success marks the window in sync.
    core::MsgBox(w_.boolean_txt(ok));
}

} // namespace editor
