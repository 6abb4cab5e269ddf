#pragma once
// Anything that takes jobs from the queue. A target that runs jobs derives from
// JobsOf<Job>: the queue accepts only that enum's jobs for it and calls its DoJob with the
// job and parameter it was posted with, then Refresh().

#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace shell {

// A job's parameter: empty, a number or a text, stored as posted.
using JobParam = std::variant<std::monostate, long long, double, std::string>;

long long paramAsInteger(const JobParam& p);
std::string paramAsText(const JobParam& p);

class JobTarget {
public:
    JobTarget() : alive_(std::make_shared<JobTarget*>(this)) {}
    virtual ~JobTarget() = default;
    JobTarget(const JobTarget&) = delete;
    JobTarget& operator=(const JobTarget&) = delete;

    virtual void Refresh() {}
    // The window's name as the program spells it ("MainF", "TedsF").
    virtual std::string name() const = 0;

    // A handle that turns empty when the target is destroyed.
    std::weak_ptr<JobTarget*> handle() const { return alive_; }

protected:
    // From now on the queue treats the target as gone: its queued jobs are dropped.
    void detachFromQueue() { alive_.reset(); }

private:
    std::shared_ptr<JobTarget*> alive_;
};

// A job kind: a scoped enum over int (the queue and the traces keep the number).
template <class Job>
concept JobKind = std::is_enum_v<Job> && !std::is_convertible_v<Job, int> &&
                  std::is_same_v<std::underlying_type_t<Job>, int>;

// A target that runs the jobs of enum Job. Base is JobTarget or a class derived from it
// (a node window derives from JobsOf<ItsJob, NodeWindow>).
template <JobKind Job, class Base = JobTarget>
    requires std::is_base_of_v<JobTarget, Base>
class JobsOf : public Base {
public:
    using JobType = Job;
    using Jobs = JobsOf;
    using Base::Base;

    virtual void DoJob(Job job, const JobParam& param) = 0;
};

// Target T takes jobs of kind Job.
template <class T, class Job>
concept TakesJob = JobKind<Job> && std::is_base_of_v<JobTarget, T> && std::is_same_v<typename T::JobType, Job>;

} // namespace shell
