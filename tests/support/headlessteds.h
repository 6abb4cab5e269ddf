#pragma once
// A node's TEDS without a window: its owner (TedsNode) with a view that draws nothing and
// counts what it was asked to show, for tests that drive a TEDS as the request server and
// the node tree do; and a node-window factory that gives memory nodes such an owner.
// Header only.

#include "editor/tedsnode/tedsnode.h"
#include "shell/nodes/nodewindow.h"
#include "shell/nodes/nodewindowfactory.h"

#include <cstdint>
#include <memory>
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
    void viewFormShown() override { ++forms; }
    void viewShowUnknownTemplate() override { ++rawViews; }
    void viewResetState() override {}
    void viewParkFocus() override {}
    void viewShow() override { ++shows; }
    void viewCommitTypedRows() override {}
    void viewKeptFrom(const std::string& id) override { keptFrom = id; }
};

// The node windows of another factory, except that a memory node's TEDS has no window.
class HeadlessTedsFactory final : public shell::NodeWindowFactory {
public:
    explicit HeadlessTedsFactory(shell::NodeWindowFactory& windows) : windows_(windows) {}
    std::unique_ptr<shell::NodeWindow> NewTemperatureF() override { return windows_.NewTemperatureF(); }
    std::unique_ptr<shell::NodeWindow> NewSwitchF() override { return windows_.NewSwitchF(); }
    std::unique_ptr<shell::NodeWindow> NewTedsF() override { return std::make_unique<HeadlessTeds>(); }
    std::unique_ptr<shell::NodeWindow> NewNotSupportedF() override { return windows_.NewNotSupportedF(); }
    shell::NodeWindow* SharedTedsF() override { return windows_.SharedTedsF(); }

private:
    shell::NodeWindowFactory& windows_;
};

} // namespace testing_support
