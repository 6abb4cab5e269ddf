#pragma once
// The serial line between the program and a simulated amplifier chain, in two forms
// that the chain-read tests run on alike: an in-memory port on virtual time, and a
// real pseudo-terminal served by a thread on real time. Either registers its port as
// the transport's line. Between the port and the chain sits a FaultLine with the rules
// a test sets in `faults` before start (none: a clean line).

#include "amplifier/model/peloxmodel.h"
#include "device/amplink/peloxtransport.h"
#include "platform/base/scopedhook.h"
#include "platform/serial/termiosserialport.h"
#include "sim/amplifier/amplifierptyserver.h"
#include "sim/amplifier/amplifiersimconfig.h"
#include "sim/serial/faultline.h"
#include "sim/serial/memoryserialport.h"
#include "shell/jobs/jobqueue.h"
#include "tests/kit/virtualclock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace chain_line {

using namespace platform::sim;

// The chain a description gives; a description that does not parse fails the test.
inline AmplifierSimConfig chainOf(const std::string& description)
{
    AmplifierSimConfig c;
    std::string error;
    EXPECT_TRUE(parseAmplifierSimConfig(description, "/", c, error)) << error;
    return c;
}

// Two amplifiers of two channels each, and the tree a read of them shows.
constexpr const char* kTwoAmplifiers = "amplifier Type 6180\nserial 0000101\nchannels 2\n"
                                       "amplifier Type 6181\nserial 0000102\nchannels 2\n";
inline const std::vector<std::string> kTwoAmplifiersTree = {
    "Amplifier 1: Type 6180 Serial no.: 0000101", "1: Coravex, unit: V/V", "2: Coravex, unit: V/V",
    "Amplifier 2: Type 6181 Serial no.: 0000102", "1: Coravex, unit: V/V", "2: Coravex, unit: V/V"};

// A fault on what the chain sends once the host has sent afterHost and the chain then
// afterFar.
inline platform::FaultLine::Rule rule(platform::FaultLine::Fault f, std::string afterHost, std::string afterFar = "",
                                      std::size_t skip = 0)
{
    platform::FaultLine::Rule r;
    r.fault = f;
    r.afterHost = std::move(afterHost);
    r.afterFar = std::move(afterFar);
    r.skip = skip;
    return r;
}

// Runs the queued jobs, the ones they post included.
inline void runJobs()
{
    auto& q = shell::jobQueue();
    while (q.JobQueLast() >= 0)
        q.Do_and_remove_job();
}

// The texts of the amplifier tree, top to bottom.
inline std::vector<std::string> treeTexts(const amplifier::PeloxModel& model)
{
    std::vector<std::string> t;
    for (int i = 1; i <= model.tree.count(); ++i)
        t.push_back(model.tree.node(i).text);
    return t;
}

// Fast line timings for the real-time line.
inline void quickLine(AmplifierSimConfig& c)
{
    c.line.echoDelay = platform::Micros(200);
    c.line.replyDelay = platform::Micros(500);
    c.line.charInterval = platform::Micros(100);
}

class MemoryLine {
public:
    static constexpr bool kRealTime = false;
    // May be called again for a fresh chain.
    void start(AmplifierSimConfig c)
    {
        port_.setPortOpen(false);
        chain_ = std::make_unique<AmplifierChain>(c);
        line_ = std::make_unique<platform::FaultLine>(*chain_);
        for (const auto& r : faults)
            line_->add(r);
        port_.attach(line_.get());
        ASSERT_TRUE(port_.setPortOpen(true));
        if (!portHook_)
            portHook_.emplace(&device::setPeloxPort, &port_);
    }
    // The chain, once nothing runs on the far end any more.
    AmplifierChain& chain() { return *chain_; }
    platform::FaultLine& line() { return *line_; }
    void stop() {}

    std::vector<platform::FaultLine::Rule> faults;

private:
    platform::VirtualClock clock_;
    platform::ScopedClock scoped_{clock_};
    platform::MemorySerialPort port_;
    std::unique_ptr<AmplifierChain> chain_;
    std::unique_ptr<platform::FaultLine> line_;
    std::optional<platform::ScopedHook<platform::SerialPort*>> portHook_;  // from the first start
};

class PtyLine {
public:
    static constexpr bool kRealTime = true;
    // May be called again for a fresh chain.
    void start(AmplifierSimConfig c)
    {
        stop();
        port_.setPortOpen(false);
        stop_ = false;
        quickLine(c);
        chain_ = std::make_unique<AmplifierChain>(c);
        line_ = std::make_unique<platform::FaultLine>(*chain_);
        for (const auto& r : faults)
            line_->add(r);
        server_ = std::make_unique<AmplifierPtyServer>(*line_);
        std::string error;
        ASSERT_TRUE(server_->open(error)) << error;
        thread_ = std::thread([this] { server_->serve(stop_); });
        port_.setDevicePath(server_->slavePath());
        ASSERT_TRUE(port_.setPortOpen(true)) << port_.lastError();
        if (!portHook_)
            portHook_.emplace(&device::setPeloxPort, &port_);
    }
    AmplifierChain& chain()
    {
        stop();
        return *chain_;
    }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    ~PtyLine()
    {
        portHook_.reset();
        port_.setPortOpen(false);
        stop();
    }

    std::vector<platform::FaultLine::Rule> faults;

private:
    std::unique_ptr<AmplifierChain> chain_;
    std::unique_ptr<platform::FaultLine> line_;
    std::unique_ptr<AmplifierPtyServer> server_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    platform::TermiosSerialPort port_;
    std::optional<platform::ScopedHook<platform::SerialPort*>> portHook_;  // from the first start
};

} // namespace chain_line
