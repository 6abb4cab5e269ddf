/*
 * Keeps unwritten TEDS work from being lost without the user's answer. closeKept handles a kept
 * orphan's close box through mayReplace. mayReplace first encodes rows still being typed, so that
 * they count as changes, and shows the window before it asks.
 */
#include "editor/tedswindow/tedskeeper.h"

#include "core/base/message.h"
#include "editor/tedswindow/tedsf.h"
#include "platform/base/messagebox.h"

namespace editor {

bool TedsKeeper::mayReplace()
{
    const shell::NodeWindow::MemberScope asking(w_);
    w_.commitTypedRows();
    if (!w_.node.unsaved())
        return true;
    // The user sees which TEDS is meant.
    w_.reqShow();
    const auto& doc = w_.doc;
    const std::string id = doc.TedsBuf.id.empty() ? std::string("without node") : doc.TedsBuf.id;
    const std::string title = doc.Title.empty() ? std::string() : " \"" + doc.Title + "\"";
    const int answer = core::MsgBox("The TEDS" + title + " (" + id +
                                        ") holds changes that were neither written to the node nor saved in a file.\r\n\r\n"
                                        "Save them in a file first?",
                                    platform::MsgYesNoCancel | platform::MsgExclamation, "Tedsmith");
    // Yes lets the TEDS go only if saving to a file succeeds; a failed save keeps it.
    if (answer == platform::MsgYes)
        return w_.SaveTedsFile();
    return answer == platform::MsgNo;
}

bool TedsKeeper::closeKept()
{
    // Returns true once it has handled an orphan's close box, even when the user cancels and the
    // window stays.
    if (!orphan || !w_.FormLoaded)
        return false;
    // Its TEDS is nowhere else: closing lets it go only on the user's answer.
    if (mayReplace()) {
        held = false;
        w_.node.noteKept();
        w_.ResetState();
        w_.hide();
    }
    return true;
}

} // namespace editor
