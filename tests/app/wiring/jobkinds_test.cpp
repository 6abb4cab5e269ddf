// Which jobs the queue takes for which target, checked by the compiler: each target takes
// the jobs of its own kind; another target's job or a plain number does not compile.

#include "amplifier/model/peloxmodel.h"
#include "amplifier/tools/maintenancemodel.h"
#include "amplifier/tools/peloxtestmodel.h"
#include "core/base/trace.h"
#include "editor/nodelist/nodelistmodel.h"
#include "editor/tedswindow/tedscommands.h"
#include "server/engine/requestengine.h"
#include "shell/jobs/jobqueue.h"
#include "shell/mainwindow/mainf.h"
#include "shell/nodewindows/notsupportedf.h"
#include "shell/nodewindows/switchf.h"
#include "shell/nodewindows/temperaturef.h"
#include "tests/kit/memorytrace.h"
#include "tests/support/postable.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Postable;
using testing_support::TakesALiteral;

// Every target, its own kind.
static_assert(Postable<shell::MainF, shell::MainJob>);
static_assert(Postable<shell::JobsOf<shell::MainJob>, shell::MainJob>);  // as MainJobs holds it
static_assert(Postable<shell::SwitchF, shell::SwitchModel::Job>);
static_assert(Postable<editor::NodeListModel, editor::NodeListJob>);
static_assert(Postable<server::RequestEngine, server::ServerJob>);
static_assert(Postable<amplifier::PeloxModel, amplifier::AmplifierJob>);
static_assert(Postable<amplifier::PeloxTestModel, amplifier::PeloxTestJob>);
static_assert(Postable<amplifier::MaintenanceModel, amplifier::WriteSerialJob>);

// Another target's job.
static_assert(!Postable<shell::MainF, amplifier::AmplifierJob>);
static_assert(!Postable<shell::MainF, editor::TedsJob>);
static_assert(!Postable<amplifier::PeloxModel, amplifier::PeloxTestJob>);
static_assert(!Postable<amplifier::PeloxTestModel, amplifier::AmplifierJob>);
static_assert(!Postable<server::RequestEngine, editor::NodeListJob>);
static_assert(!Postable<editor::NodeListModel, server::ServerJob>);
static_assert(!Postable<amplifier::MaintenanceModel, amplifier::PeloxTestJob>);

// A plain number, of any type, or a literal.
static_assert(!Postable<shell::MainF, int>);
static_assert(!Postable<shell::MainF, long long>);
static_assert(!Postable<shell::SwitchF, int>);
static_assert(!TakesALiteral<shell::MainF>);
static_assert(!TakesALiteral<editor::NodeListModel>);
static_assert(!TakesALiteral<amplifier::PeloxModel>);

// Windows without jobs take none; a TEDS window reached as a plain node window or job
// target takes none either (the TEDS window itself: tests/editor/tedswindow/jobkinds_test).
static_assert(!Postable<shell::TemperatureF, shell::MainJob>);
static_assert(!Postable<shell::Not_SupportedF, editor::TedsJob>);
static_assert(!TakesALiteral<shell::TemperatureF>);
static_assert(!Postable<shell::NodeWindow, editor::TedsJob>);
static_assert(!Postable<shell::JobTarget, shell::MainJob>);

// A job kind is a scoped enum over int.
enum Loose : int { LooseJob = 1 };
enum class Wide : long long { WideJob = 1 };
static_assert(shell::JobKind<shell::MainJob>);
static_assert(!shell::JobKind<Loose>);
static_assert(!shell::JobKind<Wide>);
static_assert(!shell::JobKind<int>);

TEST(JobKinds, TheQueueKeepsAndTracesTheJobsNumber)
{
    core::MemoryTrace trace;
    core::ScopedTrace scoped{trace, true};
    auto& q = shell::jobQueue();
    q.reset();
    q.StartJobQue();
    amplifier::PeloxTestModel model;
    model.SendLF_Click();
    ASSERT_EQ(q.JobQueLast(), 0);
    EXPECT_EQ(q.JobQue()[0].subno, 4);
    EXPECT_EQ(trace.lines.back(), "insert job in que, object:Pelox_test subno: 4 que size now 1");
    q.reset();
}

} // namespace
