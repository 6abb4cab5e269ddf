#pragma once
// A node's TEDS without a window: its owner (TedsNode) with a view that draws nothing and
// counts what it was asked to show, for tests that drive a TEDS as the request server and
// the node tree do. Header only.

#include "editor/tedsnode/tedsnode.h"
#include "shell/nodes/nodewindow.h"

#include <cstdint>
#include <string>

namespace testing_support {

class HeadlessTeds final : public shell::NodeWindow, private editor::TedsNodeView {
public:
    editor::TedsNode node{*this, *this};

    void Inititiate(int index) override
    {
        std::int32_t state = 0;
        node.bind(index, state);
    }
    void Inititiate(int index, std::int32_t& state) override { node.bind(index, state); }
    void reqShow() override { ++shows; }
    bool Visible() const override { return shows > 0; }
    std::string name() const override { return "TedsF"; }
    std::string Title() const override { return node.doc.Title; }
    void MakeNodeListfrombuf() override { node.makeNodeList(); }

    int shows = 0;
    int forms = 0;  // the matched template's fields shown
    int rawViews = 0;
    std::string keptFrom;

private:
    void viewLoadForm() override {}
    void viewSyncDocument() override {}
    void viewUpdateMenuState() override {}
    void viewShowForm() override { ++forms; }
    void viewShowUnknownTemplate() override { ++rawViews; }
    void viewResetState() override {}
    void viewParkFocus() override {}
    void viewShow() override { ++shows; }
    void viewCommitTypedRows() override {}
    void viewKeptFrom(const std::string& id) override { keptFrom = id; }
};

} // namespace testing_support
