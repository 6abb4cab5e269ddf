/*
 * Resets the editor layer after the shell layer and runs the TEDS window's modal dialogs through a
 * replaceable runner.
 */
#include "editor/tedswindow/editorstate.h"

#include "shell/state/shelllayer.h"

#include <QDialog>

namespace editor {

namespace {

std::function<void(QDialog&)>& modalRunner()
{
    static std::function<void(QDialog&)> run;
    return run;
}

} // namespace

void resetEditorLayer()
{
    shell::resetShellLayer();
    resetEditorState();
}

void setModalRunner(std::function<void(QDialog&)> run) { modalRunner() = std::move(run); }

// With no runner set, or after an empty one is set, the dialog runs through QDialog::exec.
void runModal(QDialog& dialog)
{
    if (modalRunner())
        modalRunner()(dialog);
    else
        dialog.exec();
}

} // namespace editor
