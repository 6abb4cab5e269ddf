/*
 * Tests core::ShowMessage, the waits and two small helpers. With no suppressor installed, a
 * message goes to a scripted box that returns queued answers and records each prompt and title.
 * With a MessageSuppressor hooked in whose suppressing() is true, nothing is shown, each call
 * returns a fixed answer for its button set and a line is added to the suppressor's log. The wait
 * tests install a VirtualClock through ScopedClock, so delays advance virtual time and take no
 * real time.
 */
#include "core/base/message.h"
#include "platform/base/scopedhook.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/kit/virtualclock.h"

#include <gtest/gtest.h>

namespace {

// suppressing() just returns enabled, so a test can switch suppression off without removing the
// hook; addLog keeps every line so tests can count and compare them.
struct FakeServer : core::MessageSuppressor {
    bool enabled = true;
    std::vector<std::string> log;
    bool suppressing() override { return enabled; }
    void addLog(const std::string& t) override { log.push_back(t); }
};

class MessageTest : public ::testing::Test {
protected:
    platform::ScriptedMessageBox box;
    // For the fixture's lifetime, message boxes go to box, which answers from its queue and
    // records what it was shown.
    platform::ScopedMessageBox scoped{box};
    FakeServer server;
};

TEST_F(MessageTest, ShownWhenNoServer)
{
    box.queue(platform::MsgCancel);
    EXPECT_EQ(core::ShowMessage("Hello", platform::MsgOkCancel, "T"), platform::MsgCancel);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].prompt, "Hello");
    EXPECT_EQ(box.shown[0].title, "T");
}

TEST_F(MessageTest, SuppressedWhileServerEnabled)
{
    platform::ScopedHook<core::MessageSuppressor*> serverHook{&core::setMessageSuppressor, &server};
    // Each button set gets a fixed answer: OK for the plain and titled calls, Yes for YesNo, Abort
    // for AbortRetryIgnore and Cancel for RetryCancel.
    EXPECT_EQ(core::ShowMessage("Read failed", 16, "Tedsmith"), platform::MsgOK);
    EXPECT_EQ(core::ShowMessage("No title"), platform::MsgOK);
    EXPECT_EQ(core::ShowMessage("Sure?", platform::MsgYesNo), platform::MsgYes);
    EXPECT_EQ(core::ShowMessage("Retry?", platform::MsgAbortRetryIgnore), platform::MsgAbort);
    EXPECT_EQ(core::ShowMessage("Retry?", platform::MsgRetryCancel), platform::MsgCancel);
    EXPECT_TRUE(box.shown.empty());
    ASSERT_EQ(server.log.size(), 5u);
    // The log line is "MsgBox suppressed: " followed by the title, a comma and the prompt, or by
    // the prompt alone when there is no title.
    EXPECT_EQ(server.log[0], "MsgBox suppressed: Tedsmith, Read failed");
    EXPECT_EQ(server.log[1], "MsgBox suppressed: No title");
    EXPECT_TRUE(core::MessagesSuppressed());
}

TEST_F(MessageTest, ShownAgainWhenServerDisabled)
{
    platform::ScopedHook<core::MessageSuppressor*> serverHook{&core::setMessageSuppressor, &server};
    // The hook stays installed, but suppressing() now returns false, so the box is shown and
    // nothing is logged.
    server.enabled = false;
    core::ShowMessage("Visible");
    EXPECT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(server.log.empty());
}

TEST(Waits, DelayOnVirtualTime)
{
    platform::VirtualClock vc;
    platform::ScopedClock sc(vc);
    core::Delay(10000);
    // Delay(10000) moves the virtual clock by at least 10000 ms and by less than 10 ms beyond
    // that.
    EXPECT_GE(vc.elapsed(), platform::Millis(10000));
    EXPECT_LT(vc.elapsed(), platform::Millis(10010));
}

TEST(Waits, DeadlineStrictlyAfter)
{
    platform::VirtualClock vc;
    platform::ScopedClock sc(vc);
    auto d = core::MakeDeadline(1000);
    vc.advance(platform::Millis(1000));
    // At exactly 1000 ms the deadline has not passed; one microsecond later it has.
    EXPECT_FALSE(core::DeadlinePassed(d));
    vc.advance(platform::Micros(1));
    EXPECT_TRUE(core::DeadlinePassed(d));
}

TEST(Waits, DelayAcrossMidnight)
{
    // Monotonic time: a wait that starts just before midnight ends after its length.
    platform::VirtualClock vc;
    // 86399 s is one second before midnight, so 2000 ms later the time of day wraps to about 1.0
    // s.
    vc.setTimeOfDay(86399.0);
    platform::ScopedClock sc(vc);
    const auto t0 = vc.now();
    core::Delay(2000);
    EXPECT_GE(vc.now() - t0, platform::Millis(2000));
    EXPECT_NEAR(vc.timeOfDay(), 1.0, 0.01);
}

TEST(Waits, ZeroAndNegativeReturnAtOnce)
{
    platform::VirtualClock vc;
    platform::ScopedClock sc(vc);
    core::Delay(0);
    core::Delay(-5);
    // This deadline lies 5000 ms in the past, so the call returns without advancing the clock.
    core::DelayUntil(vc.now() - platform::Millis(5000), 100);
    EXPECT_EQ(vc.elapsed(), platform::Micros(0));
}

TEST(SmallHelpers, ByteToHex2AndAddItem)
{
    EXPECT_EQ(core::ByteToHex2(0), "00");
    // Upper-case hex, always two digits: 171 gives "AB" and 10 gives "0A".
    EXPECT_EQ(core::ByteToHex2(171), "AB");
    EXPECT_EQ(core::ByteToHex2(10), "0A");
    std::vector<std::string> l{"a"};
    core::AddItemIfMissing(l, "a");
    EXPECT_EQ(l.size(), 1u);
    core::AddItemIfMissing(l, "");
    EXPECT_EQ(l.size(), 2u);
    // The match is case-sensitive: "A" is added beside "a", and an empty string counts as an item
    // too.
    core::AddItemIfMissing(l, "A");
    EXPECT_EQ(l.size(), 3u);
}

} // namespace
