#pragma once
// A serial line that fails as real ones do, between the host and a far end (the
// simulated amplifier chain, an adapter emulator): it relays both directions and spoils
// what the far end sends by rules. Each rule is armed once the host has sent text ending
// with `afterHost` ("" = armed from the start) and, when `afterFar` is set, once the far
// end has then sent text ending with it; `skip` characters later its fault begins.
//
// Faults on what the far end sends:
//   Stray     a line (`text`) arrives the moment the rule is armed, ahead of anything the
//             far end sends after that (a chatty device, a late status line)
//   Drop      `count` characters are lost
//   Duplicate `count` characters arrive twice
//   Flip      one character arrives with the bits of `mask` inverted
//   Delay     `count` characters arrive `delay` later, and what follows not before them
//             (a late echo, a late reply)
//   Trickle   from there on the characters arrive at least `delay` apart
//   HangUp    the far end goes, as a pulled USB adapter: nothing more arrives, what the
//             host writes is lost, the line reports hungUp() until plugBack()
// Each rule fires once; they act in the order they were added.

#include "sim/serial/memoryserialport.h"

#include <deque>
#include <string>
#include <vector>

namespace platform {

class FaultLine final : public SerialDevice {
public:
    enum class Fault { Stray, Drop, Duplicate, Flip, Delay, Trickle, HangUp };
    struct Rule {
        Fault fault = Fault::Drop;
        std::string afterHost;
        std::string afterFar;
        std::size_t skip = 0;
        std::size_t count = 1;
        unsigned char mask = 0;
        Micros delay{0};
        std::string text;
    };

    explicit FaultLine(SerialDevice& far) : far_(far) {}
    FaultLine& add(Rule rule);
    // The adapter is back: the line works again (rules that fired stay spent).
    void plugBack();
    // How many rules have fired.
    int fired() const { return fired_; }

    // SerialDevice
    void hostWrote(const std::string& bytes, TimePoint at) override;
    std::string sentBy(TimePoint now) override;
    void lineSettings(const LineSettings& s) override { far_.lineSettings(s); }
    void hostBreak(TimePoint at) override { far_.hostBreak(at); }
    std::optional<TimePoint> nextDue() const override;
    bool hungUp() const override { return hungUp_; }

private:
    struct Armed {
        Rule rule;
        bool armed = false;
        bool farMatched = false;
        bool done = false;
        std::string farSeen;
    };
    void pull(TimePoint now);
    void pass(char c, TimePoint t);
    void emit(char c, TimePoint t);
    void spend(Armed& a);

    SerialDevice& far_;
    std::vector<Armed> rules_;
    std::string hostSeen_;
    std::deque<std::pair<TimePoint, char>> out_;
    Micros trickle_{0};
    TimePoint last_{};
    bool hungUp_ = false;
    int fired_ = 0;
};

} // namespace platform
