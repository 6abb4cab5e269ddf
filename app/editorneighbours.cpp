/*
 * Serves the TEDS windows' requests to their neighbours by passing each one to the held startup
 * windows, trace host, amplifier window host, template dialog or request server.
 */
#include "app/editorneighbours.h"

#include "amplifier/peloxf/peloxf.h"
#include "app/amplifierwindowhost.h"
#include "app/serverbridge.h"
#include "app/startupwindows.h"
#include "core/base/trace.h"
#include "editor/createremap/newremaptemplate.h"
#include "shell/jobs/jobqueue.h"
#include "shell/trace/debugf.h"

#include <QWindow>

namespace app {

EditorNeighbours::EditorNeighbours(StartupWindows& windows, shell::TraceHost& trace, AmplifierWindowHost& amplifier,
                                   editor::NewRemapTemplate& templateDialog, ServerBridge& server)
    : windows_(windows), trace_(trace), amplifier_(amplifier), templateDialog_(templateDialog), server_(server)
{
}

bool EditorNeighbours::runTemplateDialog(int mode, editor::TedsDocument& doc, QWindow* above)
{
    templateDialog_.Initiate(mode, doc);
    // Above the window it works for (the dialog itself outlives every TEDS window).
    templateDialog_.winId();
    if (auto* handle = templateDialog_.windowHandle(); handle && above)
        handle->setTransientParent(above);
    editor::runModal(templateDialog_);
    // The dialog is hidden after its modal run and used again on later calls, so GotTemplate
    // reports this run's choice.
    templateDialog_.hide();
    return templateDialog_.GotTemplate();
}

bool EditorNeighbours::mainWindowVisible() { return windows_.main() && windows_.main()->isVisible(); }

void EditorNeighbours::showTraceWindow()
{
    // With tracing off, the trace window is left as it is.
    if (core::traceOn())
        trace_.setTrace(true);
}

void EditorNeighbours::reselectAmplifierNode()
{
    // Without an amplifier window nothing is posted.
    if (auto* w = amplifier_.window())
        shell::jobQueue().Insert_In_JobQue(w->model(), amplifier::AmplifierJob::SelectClickedNode, 0LL);
}

int EditorNeighbours::requestFamily() { return static_cast<int>(server_.engine().RequestFamily); }


void EditorNeighbours::requestReport(const std::string& line) { server_.engine().requestReport(line); }

} // namespace app
