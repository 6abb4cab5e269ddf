/*
 * Tears down node windows in order: jobs naming them are cleared first, then windows are unloaded,
 * dropped and destroyed immediately.
 */
#include "tests/support/nodewindowrelease.h"

#include "shell/jobs/jobqueue.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/windowgraveyard.h"

namespace testing_support {

void releaseNodeWindows()
{
    shell::jobQueue().reset();
    shell::releaseAllNodes();  // each window unloads first
    shell::resetNodesState();
    shell::collectDeferred();
    shell::destroyDeferredNow();
}

} // namespace testing_support
