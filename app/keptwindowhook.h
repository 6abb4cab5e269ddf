#pragma once
// Registers the factory's kept owners (each shown in a kept window) as where the TEDS of
// a node that went with unwritten changes is kept, for as long as the object lives.
// Header only, so the tests that build the factory register it the same way.

#include "editor/tedsnode/tedsnode.h"
#include "editor/tedswindow/editornodewindowfactory.h"
#include "platform/base/scopedhook.h"

#include <functional>

namespace app {

class KeptWindowHook {
public:
    explicit KeptWindowHook(editor::EditorNodeWindowFactory& factory)
        : hook_(&editor::setKeptTedsOwner,
                [&factory](const editor::TedsNode& leaving) { return &factory.keptTeds(leaving); })
    {
    }

private:
    platform::ScopedHook<std::function<editor::TedsNode*(const editor::TedsNode&)>> hook_;
};

} // namespace app
