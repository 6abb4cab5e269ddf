#include "editor/tedswindow/editornodewindowfactory.h"

#include "editor/tedswindow/tedsf.h"
#include "platform/qt/cp1252.h"
#include "shell/nodes/nodelist.h"

#include <QPointer>

namespace editor {

EditorNodeWindowFactory::EditorNodeWindowFactory(shell::NodeWindowFactory& others) : others_(others) {}

EditorNodeWindowFactory::~EditorNodeWindowFactory() = default;

std::unique_ptr<shell::NodeWindow> EditorNodeWindowFactory::NewTedsF() { return std::make_unique<TedsF>(); }

shell::NodeWindow* EditorNodeWindowFactory::SharedTedsF() { return &shared(); }

TedsF& EditorNodeWindowFactory::shared()
{
    if (!shared_)
        shared_ = std::make_unique<TedsF>();
    return *shared_;
}

TedsNode& EditorNodeWindowFactory::sharedTeds() { return shared().node; }

void EditorNodeWindowFactory::openTedsFile()
{
    auto& w = shared();
    w.Open_file(w, true);
}

void EditorNodeWindowFactory::createEmptyTeds()
{
    auto& w = shared();
    w.CreateNewTEDS(w, "Not assigned", true);
}

TedsNode& EditorNodeWindowFactory::keptTeds(const TedsNode& leaving)
{
    // One kept window per node: the node's own again, unless it holds other unsaved work.
    const auto& id = leaving.doc.TedsBuf.id;
    for (auto& w : kept_)
        if (&w->node != &leaving && w->keptOrphan && w->ActualNodeID == id &&
            (!w->holdsUnsavedChanges() || w->doc.TedsBuf.Bytes == leaving.doc.TedsBuf.Bytes))
            return w->node;
    for (auto& w : kept_)
        if (!w->isVisible() && !w->keptHeld && !w->holdsUnsavedChanges())
            return w->node;
    kept_.push_back(std::make_unique<TedsF>());
    return kept_.back()->node;
}

namespace {

// "Tedsmith - TEDS - kept from <id>", or "Tedsmith - TEDS (<template>, <id>)".
std::string describe(const TedsF& w)
{
    std::string title = platform::toCp1252(w.windowTitle().trimmed());
    const std::string& id = w.doc.TedsBuf.id.empty() ? w.ActualNodeID : w.doc.TedsBuf.id;
    if (id.empty() || title.find(id) == std::string::npos) {
        std::string what = w.doc.Title;
        if (!id.empty())
            what += (what.empty() ? "" : ", ") + id;
        if (!what.empty())
            title += " (" + what + ")";
    }
    return title;
}

} // namespace

bool EditorNodeWindowFactory::mayEndProgram(std::string* keptBy)
{
    const auto refused = [keptBy](const TedsF* w) {
        if (keptBy && w)
            *keptBy = describe(*w);
        return false;
    };
    // A question lets events run: a node window may go meanwhile (its TEDS then moves to a
    // kept window, asked about in turn).
    std::vector<QPointer<TedsF>> windows;
    for (const auto& rec : shell::nodesState().TrList)
        if (auto* w = dynamic_cast<TedsF*>(rec.obj.get()); w && !w->unloaded())
            windows.emplace_back(w);
    if (shared_)
        windows.emplace_back(shared_.get());
    for (const auto& w : windows)
        if (w && !w->unloaded() && !w->mayReplaceTeds())
            return refused(w.data());
    // By index: a kept window may be added while a question is open.
    for (std::size_t i = 0; i < kept_.size(); ++i)
        if (!kept_[i]->mayReplaceTeds())
            return refused(kept_[i].get());
    return true;
}

void EditorNodeWindowFactory::releaseShared()
{
    kept_.clear();
    shared_.reset();
}

} // namespace editor
