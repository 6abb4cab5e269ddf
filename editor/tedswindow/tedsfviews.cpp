// TedsF: the jobs, the dialogs and the raw memory view.

#include "editor/tedswindow/tedsf.h"

#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/base/trace.h"
#include "core/tdl/tdlstate.h"
#include "core/teds/memoryfile.h"
#include "editor/infowindow/tedsinfof.h"
#include "editor/tedswindow/editorstate.h"
#include "editor/tedsnode/memorytexts.h"
#include "platform/qt/cp1252.h"
#include "shell/jobs/jobqueue.h"

#include <QLabel>
#include <QLineEdit>
#include <QWindow>

namespace editor {

void TedsF::DoJob(TedsJob job, const shell::JobParam&)
{
    // Each job goes to the node; an unknown job only shows a message.
    const MemberScope running(*this);
    switch (job) {
    case TedsJob::ReadNode: node.readAndShow(false); break;
    case TedsJob::ReadNodeForce: node.readAndShow(true); break;
    case TedsJob::WriteNode: node.writeFromMenu(); break;
    case TedsJob::FillMemory: node.erase(); break;
    case TedsJob::ShowBuffer: node.showBufferState(); break;
    case TedsJob::DebugWrite: node.debugWrite(); break;
    default: core::MsgBox("No such job in TedsF"); break;
    }
}

void TedsF::CreateNewTEDS(shell::NodeWindow& obj, const std::string& idText, bool notLinkedToNode)
{
    // If the keeper refuses to let the current TEDS be replaced, the window keeps its TEDS and its
    // binding.
    if (!mayReplaceTeds())
        return;
    // The window is bound to obj before the new TEDS is built for it.
    nodeObject = &obj;
    commands.newTedsFor(idText, notLinkedToNode);
}

void TedsF::fileMenu(int item) { files.run(item); }

bool TedsF::runTemplateDialog(int mode)
{
    return tedsNeighbours().runTemplateDialog(mode, doc, window()->windowHandle());
}

void TedsF::showTransferFunction()
{
    TransferFunction w(this);
    const auto& lib = core::tdlState();
    const int t = doc.ActualTemplate();
    // A template index outside the library leaves the dialog's title unset.
    if (t >= 0 && t < static_cast<int>(lib.Templates.size()))
        w.Title->setText(platform::fromCp1252(lib.Templates[static_cast<std::size_t>(t)].name));
    w.NodeID->setText(platform::fromCp1252(ActualNodeID));
    auto& q = shell::jobQueue();
    // Job intake is paused while the modal dialog runs.
    q.TimeoutJobQue();
    runModal(w);
    q.StartJobQue();
}

void TedsF::DoDebug_Click()
{
    core::Tracewindow("Linked to a note is " + boolean_txt(doc.LinkedToNode));
    core::Tracewindow("TedsF_loaded is " + boolean_txt(core::coreState().TedsF_loaded));
    core::Tracewindow("FormLoaded is " + boolean_txt(FormLoaded));
    core::Tracewindow("TedsBuf.id is " + doc.TedsBuf.id);
    core::Tracewindow("ActualNodeID is " + ActualNodeID);
    core::Tracewindow("");
    tedsNeighbours().showTraceWindow();
    parkFocus();
}

void TedsF::ShowUnknownTemplate()
{
    const MemberScope running(*this);
    core::TedsBuf copy;
    bool locked = AppRomLocked;
    // A Size below 1 means the window holds no TEDS, so the last buffer kept in the editor state
    // is shown, together with its lock. Otherwise the rows are encoded into the buffer first.
    if (doc.TedsBuf.Size < 1) {
        copy = editorState().LastTedsBuf;
        locked = editorState().LastTedsRomLocked;
    } else {
        doc.updatebuf();
        syncDocument();
        copy = doc.TedsBuf;
    }
    // The header's bit count and ROM part follow from the buffer's family, layout and lock.
    const RawViewHeader h = rawViewHeader(copy.Family, copy.DraftLayout, locked);
    core::MemoryDumpText(h.text, copy, h.bitCount, h.withRom);
}

void TedsF::UpdateInfo()
{
    TedsInfoF info(this);
    // The dialog's current note text is passed in CP-1252 to build the info it then shows.
    info.fill(tedsInfoFor(doc.ActualTemplate(), ActualNodeID, platform::toCp1252(info.Note->text())));
    auto& q = shell::jobQueue();
    q.TimeoutJobQue();
    runModal(info);
    q.StartJobQue();
}

} // namespace editor
