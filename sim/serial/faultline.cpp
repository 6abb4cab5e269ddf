/*
 * Places scripted faults between the host and a far-end SerialDevice. Host characters go to far_
 * one at a time. The far end's output is pulled through pass(), where armed rules may drop,
 * duplicate, flip, delay, slow or cut each character before emit() queues it by time in out_. A
 * rule arms when the host's recent output ends with afterHost. It then waits until the far end's
 * output since arming ends with afterFar, and for skip more characters. sentBy() hands out what is
 * due; after a hang-up nothing passes until plugBack().
 */
#include "sim/serial/faultline.h"

#include <algorithm>

namespace platform {

namespace {

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Only the end of what passed is ever compared.
void keepTail(std::string& s)
{
    // Past 512 characters only the last 256 are kept, which bounds memory while patterns of up to
    // 256 characters still match.
    constexpr std::size_t kKeep = 256;
    if (s.size() > 2 * kKeep)
        s.erase(0, s.size() - kKeep);
}

} // namespace

FaultLine& FaultLine::add(Rule rule)
{
    Armed a;
    // An empty afterHost arms the rule at once; an empty afterFar needs no far-end match.
    a.armed = rule.afterHost.empty();
    a.farMatched = rule.afterFar.empty();
    a.rule = std::move(rule);
    rules_.push_back(std::move(a));
    return *this;
}

void FaultLine::plugBack()
{
    hungUp_ = false;
    out_.clear();
}

void FaultLine::spend(Armed& a)
{
    a.done = true;
    ++fired_;
}

void FaultLine::hostWrote(const std::string& bytes, TimePoint at)
{
    if (hungUp_)
        return;
    for (char c : bytes) {
        // What the far end has sent until now comes before anything this character arms.
        pull(at);
        hostSeen_ += c;
        keepTail(hostSeen_);
        for (auto& a : rules_) {
            // A rule arms at most once. Stray queues its text at the host's time and is spent
            // before this character reaches far_.
            if (a.armed || a.done || !endsWith(hostSeen_, a.rule.afterHost))
                continue;
            a.armed = true;
            if (a.rule.fault == Fault::Stray) {
                for (char s : a.rule.text)
                    emit(s, at);
                spend(a);
            }
        }
        far_.hostWrote(std::string(1, c), at);
    }
}

void FaultLine::pull(TimePoint now)
{
    while (!hungUp_) {
        // Takes far-end output at its own due times, so each character passes with the time it was
        // sent; the final sentBy(now) collects what is due by now.
        const auto due = far_.nextDue();
        if (!due || *due > now)
            break;
        const std::string s = far_.sentBy(*due);
        if (s.empty())
            break;
        for (char c : s)
            pass(c, *due);
    }
    if (hungUp_)
        return;
    for (char c : far_.sentBy(now))
        pass(c, now);
}

void FaultLine::pass(char c, TimePoint t)
{
    if (hungUp_)
        return;
    int copies = 1;
    for (auto& a : rules_) {
        // Rules act in the order they were added; a Flip changes c for later rules and a Delay
        // moves t for them.
        if (!a.armed || a.done || hungUp_)
            continue;
        if (!a.farMatched) {
            a.farSeen += c;
            keepTail(a.farSeen);
            a.farMatched = endsWith(a.farSeen, a.rule.afterFar);
            continue;
        }
        if (a.rule.skip > 0) {
            --a.rule.skip;
            continue;
        }
        switch (a.rule.fault) {
        case Fault::Stray:
            break;
        case Fault::Drop:
            copies = 0;
            if (--a.rule.count == 0)
                spend(a);
            break;
        case Fault::Duplicate:
            // Two Duplicate rules give four copies; a Drop anywhere leaves zero, since copies only
            // multiply.
            copies *= 2;
            if (--a.rule.count == 0)
                spend(a);
            break;
        case Fault::Flip:
            c = static_cast<char>(static_cast<unsigned char>(c) ^ a.rule.mask);
            spend(a);
            break;
        case Fault::Delay:
            t += a.rule.delay;
            if (--a.rule.count == 0)
                spend(a);
            break;
        case Fault::Trickle:
            // The gap stays after the rule is spent: from now on every emitted character follows
            // the previous one by at least this much.
            trickle_ = a.rule.delay;
            spend(a);
            break;
        case Fault::HangUp:
            hungUp_ = true;
            out_.clear();
            spend(a);
            return;
        }
    }
    for (int i = 0; i < copies; ++i)
        emit(c, t);
}

void FaultLine::emit(char c, TimePoint t)
{
    // Example: with a 2 ms trickle and the last character at 10 ms, one at 10.5 ms goes out at 12
    // ms. Even with no trickle, nothing is queued before the latest character, so a delayed one
    // holds back those after it.
    t = std::max(t, last_ + trickle_);
    last_ = std::max(last_, t);
    // Kept in time order; characters of one time in the order they came.
    const auto at = std::upper_bound(out_.begin(), out_.end(), t, [](TimePoint v, const auto& e) { return v < e.first; });
    out_.insert(at, {t, c});
}

std::string FaultLine::sentBy(TimePoint now)
{
    pull(now);
    std::string s;
    while (!out_.empty() && out_.front().first <= now) {
        s += out_.front().second;
        out_.pop_front();
    }
    return s;
}

std::optional<TimePoint> FaultLine::nextDue() const
{
    // After a hang-up nothing is due, even when far_ still has output.
    if (hungUp_)
        return std::nullopt;
    std::optional<TimePoint> due;
    if (!out_.empty())
        due = out_.front().first;
    if (const auto far = far_.nextDue(); far && (!due || *far < *due))
        due = *far;
    return due;
}

} // namespace platform
