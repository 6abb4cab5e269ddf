#pragma once
// The TEDS windows' part of the editor's state: the state of the nodes' TEDS
// (tedsnodestate.h), the reset of the editor layer, and how a modal window of the TEDS
// window is run.

#include "editor/tedsnode/tedsnodestate.h"

#include <functional>

class QDialog;

namespace editor {

// The editor's state after every state of the layers below (shell, device, core, platform).
void resetEditorLayer();

// How a modal window of the TEDS window is run (tests answer it without a loop). The
// default is QDialog::exec.
void setModalRunner(std::function<void(QDialog&)> run);
void runModal(QDialog& dialog);

} // namespace editor
