#pragma once
// TedsNode, the owner of one node's TEDS, without widgets: the document, its binding to
// the node record (Inititiate's binding: the read with retries, the TEDS stored for the
// node's index, the template matched, the node's state for the node list), the node I/O
// (read with retries, write, erase; a write or erase the driver verified drops the
// node's record, so the next scan finds the node as new) and the unwritten work (the
// changes that never reached the node, and the values a request set). A view (the TEDS
// window) shows it through TedsNodeView; everything else addresses the owner.

#include "editor/model/tedsdocument.h"
#include "editor/tedsnode/unwrittenwork.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {
class NodeWindow;
}

namespace editor {

// What the owner asks of the view that shows its TEDS.
class TedsNodeView {
public:
    virtual ~TedsNodeView() = default;
    // The view set to no node (the window's Form_Load).
    virtual void viewLoadForm() = 0;
    // The document shown again; the menu state worked out and shown again.
    virtual void viewSyncDocument() = 0;
    virtual void viewUpdateMenuState() = 0;
    // The document was laid out as what it is (TedsDocument::ShowForm: the matched
    // template's fields, a node list or nothing): the view shows it.
    virtual void viewFormShown() = 0;
    // The raw memory view of a TEDS without a template.
    virtual void viewShowUnknownTemplate() = 0;
    virtual void viewResetState() = 0;
    // The focus away from the value boxes (what they hold is encoded).
    virtual void viewParkFocus() = 0;
    // The view shown in front.
    virtual void viewShow() = 0;
    // What the value boxes hold reaches the document.
    virtual void viewCommitTypedRows() = 0;
    // The view keeps the TEDS of node id, which went with unwritten changes: retitled, it
    // belongs to no node and nothing else loads into it until the user lets it go.
    virtual void viewKeptFrom(const std::string& id) = 0;
};

class TedsNode {
public:
    // window: the node window the TEDS is shown in (kept alive while a member runs).
    TedsNode(shell::NodeWindow& window, TedsNodeView& view);
    ~TedsNode();
    TedsNode(const TedsNode&) = delete;
    TedsNode& operator=(const TedsNode&) = delete;

    // The owner of the TEDS shown in w; nullptr for a node window without one.
    static TedsNode* of(const shell::NodeWindow& w);
    // The owner of the TEDS of record index (TrList); nullptr when the record's window shows
    // none, std::logic_error when the record or its window is missing or unloaded.
    static TedsNode* ofRecord(int index);

    TedsDocument doc;
    // Bound to a node record and not yet unloaded by a write or an erase.
    bool FormLoaded = true;
    shell::NodeWindow* nodeObject = nullptr;  // the window of the record bound to
    // The node a request selected.
    std::string SelectedNodeID;
    // The short name of the file the TEDS was last read from or saved in.
    std::string FileName;
    // Expires with the owner (for holders that may outlive it).
    std::weak_ptr<void> watch() const { return alive_; }

    // --- Binding to the node record ---------------------------------------------------
    // Binds to TrList(index), reads the node unless its TEDS was read, and reports in
    // NodeState: 1 not assigned (or no template), 2 CRC error, 3 TEDS, 4 node list.
    void bind(int index, std::int32_t& NodeState);
    // Template matching on the document; the title tells a TEDS without one.
    bool matchTemplate();
    // The TEDS's manufacturer id into the record of this very node.
    void storeSelector();
    // Record index of the TEDS's node, -1 when it is not listed.
    int ownRecord() const;
    // The TEDS's node is in the node list.
    bool nodeListed() const;
    // The node list's Node_list from the node-list memory read.
    void makeNodeList();

    // --- Node I/O ------------------------------------------------------------------------
    // Reads until the node answers with a good TEDS or the tries are used up (the analog
    // switch of the demo adaptor set around it, fewer tries for paged memories or a hidden
    // main window).
    void readWithRetry(bool forceRomRead);
    // Reads, then shows the TEDS, the raw view, or why there is none.
    void readAndShow(bool forceRomRead);
    // One read, its state told in a message.
    void showBufferState();
    // Encodes the edits and writes them; a failed write keeps them for another try.
    void writeFromMenu();
    // A request's write; allowRomProgramming: the request may program the DS2430A
    // application register. *why (when given) says why not: the field whose value does not
    // fit (in server mode nothing is then written), or how far a failed write got.
    bool writeForRequest(bool allowRomProgramming, std::string* why);
    // Fills the memory with FFh.
    void erase();
    // The request's erase of the node of its family; every record is dropped after it.
    bool deleteForRequest();
    // Writes a counting pattern (Debug).
    void debugWrite();

    // --- Unwritten work ----------------------------------------------------------------
    // The TEDS holds changes that never reached the node (edits, a new template, a file).
    bool unwritten() const { return work_.unwritten(doc); }
    // ... and that exist nowhere else (see UnwrittenWork::unsaved).
    bool unsaved() const { return work_.unsaved(doc); }
    // The node holds what the document holds.
    void noteInSync() { work_.noteInSync(doc); }
    // The TEDS as it stands exists elsewhere (a file read or saved, a new empty TEDS).
    void noteKept() { work_.noteKept(doc); }
    // Takes over where the TEDS of another owner exists (a kept orphan's).
    void takeWorkOf(const TedsNode& other) { work_ = other.work_; }
    // The node went: the values a running request set and did not write end; unwritten
    // changes (the typed ones included) go to the owner the kept hook names, or the user is
    // told they are lost.
    void nodeGone();

    // Values a request sets (the request server). They are the request's: what it does
    // not write ends with it. Before a request sets a value the TEDS is noted (once per
    // request); after, what the request left.
    void beforeRequestValue();
    void afterRequestValue();
    // The request ended: when the TEDS holds the values it left and they did not reach the
    // node, the TEDS noted before it is shown again. A TEDS typed into since keeps what it
    // holds (that is a person's edit).
    void endRequestValues();
    // A request's value into a field (TedsDocument::updateTAG) and a request's new TEDS of
    // the template its UTID names (TedsDocument::CreateNewTEDS_force), each with the TEDS
    // noted before it and what it left after it.
    int requestValue(const std::string& name, const std::string& index, const std::string& value, bool noValue,
                     std::string& why);
    bool requestNewTeds(const core::Currency& utid);

private:
    // The document laid out as what it is, then shown by the view.
    void showForm();
    void readOnce(bool forceRomRead);
    void keepOrphaned();
    void afterWriteOrErase();

    shell::NodeWindow& window_;
    TedsNodeView& view_;
    UnwrittenWork work_;
    // The TEDS before the request's first value, and the bytes its last value left.
    struct BeforeRequest {
        core::TedsBuf buf;
        int manufacturerId = 0;
        int actualTemplate = 0;
        bool changed = false;
        std::vector<std::uint8_t> left;
    };
    std::optional<BeforeRequest> beforeRequest_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Where the unwritten TEDS of a node that went is kept: an owner of its own (shown in a
// window of its own), one per node, never one that holds other unsaved work. The
// argument is the owner the TEDS leaves. Empty or returning nullptr: nowhere, the user
// is told it is lost.
void setKeptTedsOwner(std::function<TedsNode*(const TedsNode& leaving)> keeper);

} // namespace editor
