// The chain read and the sensitivity write on a line that fails as real ones do: a
// FaultLine between the port and the simulated chain flips, cuts, delays or inserts
// characters. A reply not of the expected form stops the read with one message naming
// the amplifier; what is shown stays, marked incomplete; a stray line or a late echo is
// not taken for the reply. Each case runs on both lines (in memory on virtual time, and
// a pseudo-terminal on real time).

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

using namespace std::chrono_literals;
using namespace platform::sim;
using amplifier::amplifierState;
using chain_line::chainOf;
using chain_line::rule;
using chain_line::kTwoAmplifiers;
using chain_line::kTwoAmplifiersTree;
using Fault = platform::FaultLine::Fault;
using Rule = platform::FaultLine::Rule;
using Lines = std::vector<std::string>;

namespace {

const Lines kFirstOnly(kTwoAmplifiersTree.begin(), kTwoAmplifiersTree.begin() + 3);
constexpr const char* kIncomplete = "Configuration (incomplete: read again)";


template <class Line>
class ChainFaults : public ::testing::Test {
protected:
    ChainFaults() { shell::jobQueue().StartJobQue(); }

    void read(const std::string& description, std::vector<Rule> faults)
    {
        line.faults = std::move(faults);
        line.start(chainOf(description));
        model.Form_Load();
        runJobs(); // the chain read Form_Load posts
    }
    Lines treeTexts() const { return chain_line::treeTexts(model); }
    // One message, naming amplifier n and telling to read again.
    void expectOneMessageFor(int n, const std::string& part)
    {
        const auto p = box.prompts();
        ASSERT_EQ(p.size(), 1u) << (p.empty() ? "" : p[0]);
        EXPECT_EQ(p[0].rfind("Amplifier " + std::to_string(n) + " ", 0), 0u) << p[0];
        EXPECT_NE(p[0].find(part), std::string::npos) << p[0];
        EXPECT_NE(p[0].find("read again"), std::string::npos) << p[0];
        EXPECT_EQ(model.ConfigurationLabel, kIncomplete);
    }
    static void runJobs() { chain_line::runJobs(); }

    testing_support::FreshState<amplifier::resetAmplifierLayer> fresh;
    Line line;
    amplifier::PeloxModel model;
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox boxScope{box};
    core::MemoryTrace trace;
    core::ScopedTrace tracing{trace, true};
};

using Lines_ = ::testing::Types<chain_line::MemoryLine, chain_line::PtyLine>;
TYPED_TEST_SUITE(ChainFaults, Lines_);

TYPED_TEST(ChainFaults, AnotherAddressThanAskedStopsTheReadWithAMessage)
{
    // "PELOX02" arrives as "PELOX07" (two bits flipped).
    Rule flip = rule(Fault::Flip, "PELOX00 IDNUM02", "PELOX0");
    flip.mask = '2' ^ '7';
    this->read(kTwoAmplifiers, {flip});
    this->expectOneMessageFor(2, "\"PELOX07\", not \"PELOX02\"");
    EXPECT_EQ(this->model.tree.count(), 0);
    EXPECT_EQ(amplifierState().Amplifiers.size(), 1u);
    const Lines heard = this->line.chain().lines();
    // The wrong name was never sent back to be confirmed, and nothing followed.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "conf?"), 0);
    EXPECT_EQ(this->line.chain().amplifier(2).address(), 0);
}

TYPED_TEST(ChainFaults, CutOrFlippedConfigurationReplyNamesTheAmplifier)
{
    // Faults on the second amplifier's "conf?" reply "0000102,Type 6181,1,0,0,2,0,0,2,
    // "CC1 CCLD, 4 mA","AC, 0.1 Hz",ON,10,"CC1 CCLD, 4 mA","AC, 0.1 Hz",ON,10".
    struct Row {
        const char* name;
        Rule fault;
        const char* part;
    };
    auto flip = [](const char* afterFar, char from, char to) {
        Rule r = rule(Fault::Flip, "conf?\n", afterFar);
        r.mask = static_cast<unsigned char>(from ^ to);
        return r;
    };
    auto cut = [](const char* afterFar, std::size_t n) {
        Rule r = rule(Fault::Drop, "conf?\n", afterFar);
        r.count = n;
        return r;
    };
    const Row rows[] = {
        {"channel items cut", cut("ON,10", 30), "channel items"},
        {"count 2 read as 3", flip("2,0,0,", '2', '3'), "channel items"},
        {"count 2 read as 0", flip("2,0,0,", '2', '0'), "channel items"},
        {"a separating comma lost", flip("ON", ',', 'l'), "channel items"},
        {"type flipped", flip("Type 618", '1', '9'), "Type 6189"},
        {"serial flipped", flip("000010", '2', '3'), "serial no. 0000103"},
        {"numbers cut", cut("Type 6181,", 14), "numbers"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto fault = r.fault;
        // The second "conf?" of the read.
        fault.afterHost = "PELOX02 Iden?\nconf?\n";
        this->box.clear();
        this->read(kTwoAmplifiers, {fault});
        this->expectOneMessageFor(2, r.part);
        EXPECT_EQ(this->treeTexts(), kFirstOnly);
        // Amplifier 2 has no record; nothing was stored from the reply.
        EXPECT_EQ(amplifierState().Amplifiers.size(), 2u);
        EXPECT_EQ(device::deviceState().SelectedAmplifier, 0);
        this->line.stop();
    }
}

TYPED_TEST(ChainFaults, UnknownTypeGivesAMessageAndNoNode)
{
    this->read("amplifier Type 7000\nserial 77\namplifier Type 6180\nserial 78\nchannels 1\n", {});
    this->expectOneMessageFor(1, "unknown type \"Type 7000\"");
    EXPECT_EQ(this->model.tree.count(), 0);
}

TYPED_TEST(ChainFaults, StrayLineAfterACommandIsNotItsReply)
{
    // A status line arrives right after "conf?" and right after "Iden?", before the echo
    // of their line ends.
    Rule stray = rule(Fault::Stray, "PELOX02 Iden?\n");
    stray.text = "0.99,V/PA\n";
    Rule strayConf = rule(Fault::Stray, "conf?\n");
    strayConf.text = "0.99,V/PA\n";
    this->read(kTwoAmplifiers, {stray, strayConf});
    EXPECT_TRUE(this->box.shown.empty()) << this->box.prompts()[0];
    EXPECT_EQ(this->treeTexts(), kTwoAmplifiersTree);
    EXPECT_EQ(this->model.ConfigurationLabel, "Configuration");
}

TYPED_TEST(ChainFaults, LateEchoOfTheLineEndIsNotAnEmptyReply)
{
    // The echo of the LF of "conf?" comes 150 ms late, missing its 100 ms wait, and the
    // reply behind it.
    Rule late = rule(Fault::Delay, "conf?\n");
    late.delay = 150ms;
    this->read(kTwoAmplifiers, {late});
    EXPECT_TRUE(this->box.shown.empty()) << this->box.prompts()[0];
    EXPECT_EQ(this->treeTexts(), kTwoAmplifiersTree);
}

TYPED_TEST(ChainFaults, SensitivityReadBackIsTheAmplifiersOwn)
{
    // A stray line right after the first read-back command; then a read-back that differs.
    Rule stray = rule(Fault::Stray, "I_C_1:T_S?\n");
    stray.text = "0.5,V/PA\n";
    Rule flip = rule(Fault::Flip, "MLAN OFF\nI_C_1:T_S 0.0102V/M/S2\nI_C_1:T_S?\n", "0.01");
    flip.mask = '0' ^ '1';
    this->read("amplifier Type 6180\nchannels 1\nsensitivity 1 0.5 V/PA\n", {stray, flip});
    this->model.PeloxTreeView_NodeClick(2);
    this->runJobs();
    auto write = [&] {
        this->model.Sensitivity = "10.2m";
        this->model.PeloxunitText = "V/M/S2";
        this->model.Sens2Pelox_Click();
        this->runJobs();
    };
    this->box.clear();
    write();
    EXPECT_TRUE(this->box.shown.empty()) << this->box.prompts()[0];
    EXPECT_EQ(this->model.Sensitivity, "10.20m");
    EXPECT_EQ(this->model.PeloxunitText, "V/M/S2");
    EXPECT_EQ(this->model.tree.node(2).text, "1: Coravex, unit: V/M/S2");

    // The amplifier answers 0.0112 (a flipped bit): shown, and said.
    write();
    EXPECT_EQ(this->model.Sensitivity, "11.20m");
    EXPECT_EQ(this->box.prompts(), Lines{"Amplifier 1 channel 1 reports 0.0112 V/M/S2 after 0.0102 V/M/S2 was written"});
}

} // namespace
