// The TEDS window takes its own jobs only (the other targets: tests/app/wiring/jobkinds_test).

#include "editor/tedswindow/tedsf.h"
#include "shell/iface/mainjob.h"
#include "shell/nodemodels/switchmodel.h"
#include "tests/support/postable.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Postable;

static_assert(Postable<editor::TedsF, editor::TedsJob>);
static_assert(!Postable<editor::TedsF, shell::MainJob>);
static_assert(!Postable<editor::TedsF, shell::SwitchModel::Job>);
static_assert(!Postable<editor::TedsF, int>);

TEST(TedsWindowJobs, TheCompilerChecksThem) { SUCCEED(); }

} // namespace
