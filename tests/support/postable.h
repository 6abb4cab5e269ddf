#pragma once
// Compile-time probes of the job queue's typed posting: whether a job of kind Job can be
// posted to a Target, and whether a bare literal can.

#include "shell/jobs/jobqueue.h"

namespace testing_support {

template <class Target, class Job>
concept Postable = requires(Target& target, Job job) { shell::jobQueue().Insert_In_JobQue(target, job, 0LL); };

template <class Target>
concept TakesALiteral = requires(Target& target) { shell::jobQueue().Insert_In_JobQue(target, 5); };

} // namespace testing_support
