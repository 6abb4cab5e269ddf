// The amplifier line pulled (the far end hangs up, as a USB-serial adapter unplugged) at
// each point of the amplifier window's exchanges: the exchange ends at once with one
// message naming the port, the port is closed, a read while the adapter stays away costs
// no time-outs and says so once, and once it is back Configuration > Read works again.
// In memory, on virtual time; the time from the hang-up to the end is measured on it.

#include "chainline.h"

#include "amplifier/model/amplifierrecord.h"
#include "amplifier/model/peloxmodel.h"
#include "core/base/trace.h"
#include "device/base/devicestate.h"
#include "platform/base/messagebox.h"
#include "platform/base/scopedhook.h"
#include "shell/jobs/jobqueue.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/tedsfields.h"
#include "shell/nodes/windowgraveyard.h"
#include "tests/kit/memorytrace.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/support/freshstate.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace platform::sim;
using chain_line::chainOf;
using chain_line::kTwoAmplifiers;
using chain_line::kTwoAmplifiersTree;
using Fault = platform::FaultLine::Fault;
using Rule = platform::FaultLine::Rule;
using Lines = std::vector<std::string>;

namespace {

// An exchange that ends at once waits at most one echo (100 ms) after the hang-up.
constexpr platform::Micros kAtOnce = 250ms;

Rule hangUp(std::string afterHost, std::string afterFar = "", std::size_t skip = 0)
{
    return chain_line::rule(Fault::HangUp, std::move(afterHost), std::move(afterFar), skip);
}

class HungUpLine : public ::testing::Test {
protected:
    HungUpLine()
    {
        shell::jobQueue().StartJobQue();
        device::deviceState().InterfaceType = device::InterfaceType::AmplifierLink;
    }
    ~HungUpLine() override
    {
        clock().removeObserver(observer);
        shell::jobQueue().reset();
        shell::resetNodesState();
        shell::collectDeferred();
    }
    platform::VirtualClock& clock() { return dynamic_cast<platform::VirtualClock&>(platform::clock()); }

    void start(const std::string& description, std::vector<Rule> faults)
    {
        line.faults = std::move(faults);
        line.start(chainOf(description));
        hungAt.reset();
        clock().removeObserver(observer);
        observer = clock().addObserver([this](platform::TimePoint t) {
            if (!hungAt && line.line().hungUp())
                hungAt = t;
        });
    }
    // Configuration > Read, run to its end.
    void read()
    {
        model.mnuPelox_Click();
        runJobs();
    }
    static void runJobs() { chain_line::runJobs(); }
    Lines treeTexts() const { return chain_line::treeTexts(model); }
    // Exactly one message, about the port.
    void expectOneMessageAboutThePort()
    {
        const auto p = box.prompts();
        ASSERT_EQ(p.size(), 1u) << testing::PrintToString(p);
        EXPECT_NE(p[0].find("Com1"), std::string::npos) << p[0];
        EXPECT_NE(p[0].find("Configuration > Read"), std::string::npos) << p[0];
    }

    testing_support::FreshState<amplifier::resetAmplifierLayer> fresh;
    platform::ScopedHook<std::function<void(int)>> collect{&shell::setCollectScheduler, [](int) {}};
    chain_line::MemoryLine line;
    amplifier::PeloxModel model;
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox boxScope{box};
    core::MemoryTrace trace;
    core::ScopedTrace tracing{trace, true};
    long waits = 0;
    platform::ScopedHook<platform::EventPump> pump{&platform::setEventPump, [this](platform::Millis) { ++waits; }};
    int observer = 0;
    std::optional<platform::TimePoint> hungAt;
};

TEST_F(HungUpLine, AtEachPointOfAChainReadOneMessageAndTheReadEndsAtOnce)
{
    struct Row {
        const char* name;
        Rule fault;
    };
    const Row rows[] = {
        {"echo of the wake test", hangUp("s_")},
        {"address answer", hangUp("PELOX00 IDNUM01", "", 3)},
        {"address confirmation", hangUp("PELOX00 IDNUM01PELOX01", "", 1)},
        {"second address", hangUp("PELOX00 IDNUM02")},
        {"echo of the identification", hangUp("PELOX01 Id")},
        {"between the identification and conf?", hangUp("PELOX01 Iden?\n", "\n")},
        {"sensitivity reply", hangUp("I_C_2:t_s?\n", "", 3)},
        {"second amplifier's conf? reply", hangUp("PELOX02 Iden?\nconf?\n", "", 20)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        box.clear();
        start(kTwoAmplifiers, {r.fault});
        read();
        ASSERT_TRUE(hungAt.has_value());
        EXPECT_LT(clock().now() - *hungAt, kAtOnce);
        expectOneMessageAboutThePort();
        EXPECT_FALSE(device::peloxPort()->PortOpen());
        EXPECT_NE(treeTexts(), kTwoAmplifiersTree);

        // The adapter stays away: Configuration > Read says so once and costs no time;
        // what is shown stays, marked.
        const Lines shown = treeTexts();
        box.clear();
        const auto before = clock().now();
        const long waitsBefore = waits;
        read();
        EXPECT_LT(clock().now() - before, kAtOnce);
        EXPECT_LT(waits - waitsBefore, 100);
        expectOneMessageAboutThePort();
        EXPECT_EQ(treeTexts(), shown);
        EXPECT_EQ(model.ConfigurationLabel, "Configuration (incomplete: read again)");

        // Back under the same name.
        line.line().plugBack();
        box.clear();
        read();
        EXPECT_TRUE(box.shown.empty()) << box.prompts()[0];
        EXPECT_EQ(treeTexts(), kTwoAmplifiersTree);
        EXPECT_EQ(model.ConfigurationLabel, "Configuration");
    }
}

TEST_F(HungUpLine, EveryPullIsToldOnce)
{
    // Pulled, back, pulled again at another point, back: each pull one message.
    start(kTwoAmplifiers, {hangUp("conf?\n", "", 4)});
    for (int pull = 1; pull <= 3; ++pull) {
        SCOPED_TRACE(pull);
        box.clear();
        read();
        expectOneMessageAboutThePort();
        line.line().plugBack();
        line.line().add(hangUp(pull == 1 ? "PELOX02 Iden?" : "I_C_1:t_s?\n", "", 2));
    }
    box.clear();
    read();
    expectOneMessageAboutThePort();
    line.line().plugBack();
    box.clear();
    read();
    EXPECT_TRUE(box.shown.empty()) << box.prompts()[0];
    EXPECT_EQ(treeTexts(), kTwoAmplifiersTree);
}

TEST_F(HungUpLine, PulledDuringAScanThroughTheAmplifier)
{
    // A channel selected, its TEDS looked for through the ":MLAN" pass-through; the
    // adapter goes in the middle of the first ":MLAN?" answer, or of a payload's echo.
    for (const char* point : {"MLAN?\n", "MLAN 1"}) {
        SCOPED_TRACE(point);
        start("amplifier Type 6181\nchannels 2\n", {hangUp(point, "", 3)});
        read();
        ASSERT_TRUE(box.shown.empty()) << box.prompts()[0];
        model.mnuMode_Click(0);
        model.PeloxTreeView_NodeClick(3);
        runJobs();
        ASSERT_TRUE(hungAt.has_value());
        EXPECT_LT(clock().now() - *hungAt, kAtOnce);
        expectOneMessageAboutThePort();
        EXPECT_FALSE(device::peloxPort()->PortOpen());
        EXPECT_EQ(shell::TrLast(), -1);
        box.clear();
        line.line().plugBack();
        read();
        EXPECT_TRUE(box.shown.empty()) << box.prompts()[0];
    }
}

} // namespace
