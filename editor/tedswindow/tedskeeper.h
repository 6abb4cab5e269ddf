#pragma once
// Unwritten work of a TEDS window as the user meets it (what is unwritten is the TEDS
// owner's, TedsNode): a TEDS whose changes exist nowhere else is never replaced or let go
// without the user's answer. A node that goes with unwritten changes leaves its TEDS with
// an owner of its own (TedsNode::nodeGone), shown in a window of its own (the kept
// orphan), which nothing else loads into and whose close box asks before letting it go.

namespace editor {

class TedsF;

class TedsKeeper {
public:
    explicit TedsKeeper(TedsF& window) : w_(window) {}
    TedsKeeper(const TedsKeeper&) = delete;
    TedsKeeper& operator=(const TedsKeeper&) = delete;

    // Before the TEDS is replaced or let go: with unsaved changes the window is shown and
    // the user asked (Yes: saved in a file first, No: let go, Cancel: kept). True when it
    // may go. Unanswered (the request server's quiet mode) counts as Cancel.
    bool mayReplace();
    // The close box of a kept orphan: lets it go on the user's answer. False when the
    // window keeps no orphan (the close box does what it does for any window).
    bool closeKept();

    // The window keeps the TEDS of a node that went with unwritten changes: it belongs to
    // no node and nothing else loads into it.
    bool orphan = false;
    // The kept TEDS has not been let go by the user yet (until the close box lets it go, the
    // window is not handed to another node that goes, even while it waits to be shown).
    bool held = false;

private:
    TedsF& w_;
};

} // namespace editor
