// A USB-serial adapter pulled in the middle of a chain read, then plugged back: the
// program's port is a real tty ("Com7", TEDSMITH_COM7) whose far end, a pseudo-terminal
// serving the simulated chain through a FaultLine, closes mid-reply and comes back as a
// new pseudo-terminal under the same port number. Real time on the system clock; the
// waits are counted through the event pump, which every wait step runs.

#include "chainline.h"

#include "amplifier/model/amplifierrecord.h"
#include "amplifier/model/peloxmodel.h"
#include "core/base/trace.h"
#include "device/base/devicestate.h"
#include "platform/base/messagebox.h"
#include "shell/jobs/jobqueue.h"
#include "tests/kit/memorytrace.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/support/freshstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

using namespace platform::sim;
using chain_line::chainOf;
using Fault = platform::FaultLine::Fault;
using Lines = std::vector<std::string>;

namespace {

// A chain read runs a few hundred wait steps; a wait that spins runs thousands a second.
constexpr long kSpinning = 20000;

class PulledAdapter : public ::testing::Test {
protected:
    PulledAdapter()
    {
        shell::jobQueue().StartJobQue();
        auto c = chainOf("amplifier Type 6180\nserial 0000101\nchannels 2\n"
                         "amplifier Type 6181\nserial 0000102\nchannels 1\n");
        chain_line::quickLine(c);
        chain = std::make_unique<AmplifierChain>(c);
        line = std::make_unique<platform::FaultLine>(*chain);
        server = std::make_unique<AmplifierPtyServer>(*line);
    }
    ~PulledAdapter() override
    {
        port.setPortOpen(false);
        halt();
        unsetenv("TEDSMITH_COM7");
    }
    // A new pseudo-terminal, named by TEDSMITH_COM7.
    void plugIn()
    {
        std::string error;
        ASSERT_TRUE(server->open(error)) << error;
        setenv("TEDSMITH_COM7", server->slavePath().c_str(), 1);
        stop = false;
        thread = std::thread([this] { server->serve(stop); });
    }
    void halt()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
    Lines treeTexts() const { return chain_line::treeTexts(model); }

    testing_support::FreshState<amplifier::resetAmplifierLayer> fresh;
    std::unique_ptr<AmplifierChain> chain;
    std::unique_ptr<platform::FaultLine> line;
    std::unique_ptr<AmplifierPtyServer> server;
    std::atomic<bool> stop{false};
    std::thread thread;
    platform::TermiosSerialPort port;
    amplifier::PeloxModel model;
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox boxScope{box};
    core::MemoryTrace trace;
    core::ScopedTrace tracing{trace, true};
    long waits = 0;
    platform::ScopedHook<platform::EventPump> pump{&platform::setEventPump, [this](platform::Millis maxWait) {
                                                       if (++waits > kSpinning)
                                                           throw std::runtime_error("the wait spins");
                                                       if (maxWait.count() > 0)
                                                           std::this_thread::sleep_for(maxWait);
                                                   }};
};

TEST_F(PulledAdapter, HangUpMidReplyEndsTheReadAndTheNextReadOpensThePortAgain)
{
    // Ten characters into the first "conf?" reply the adapter goes.
    platform::FaultLine::Rule pull;
    pull.fault = Fault::HangUp;
    pull.afterHost = "conf?\n";
    pull.skip = 10;
    line->add(pull);
    plugIn();
    port.setCommPort(7);
    ASSERT_TRUE(port.setPortOpen(true)) << port.lastError();
    platform::ScopedHook<platform::SerialPort*> portHook{&device::setPeloxPort, &port};

    model.ReadPeloxConfig();
    const long firstRead = waits;
    const auto shown = box.prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Com7"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("hung up"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("Configuration > Read"), std::string::npos) << shown[0];
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(model.tree.count(), 0);
    EXPECT_EQ(model.ConfigurationLabel, "Configuration (incomplete: read again)");
    EXPECT_LT(firstRead, kSpinning);

    // Plugged back: a new tty under the same port number; Configuration > Read.
    halt();
    ASSERT_TRUE(server->closed());
    line->plugBack();
    plugIn();
    box.clear();
    model.ReadPeloxConfig();
    EXPECT_TRUE(box.shown.empty()) << box.prompts()[0];
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.devicePath(), server->slavePath());
    const Lines tree = {"Amplifier 1: Type 6180 Serial no.: 0000101", "1: Coravex, unit: V/V", "2: Coravex, unit: V/V",
                        "Amplifier 2: Type 6181 Serial no.: 0000102", "1: Coravex, unit: V/V"};
    EXPECT_EQ(treeTexts(), tree);
    EXPECT_EQ(model.ConfigurationLabel, "Configuration");
}

} // namespace
