#pragma once
// A reply line from the amplifier line, with whether it came whole: the transport
// returns an empty text both for an empty line and for silence, and a text without
// its line end when the deadline cut it off; these tell them apart.

#include <string>

namespace amplifier {

struct ReplyLine {
    std::string text;
    bool ended = false;  // its line end came before the deadline
    // Nothing came before the deadline.
    bool none() const { return !ended && text.empty(); }
};

// One reply line (device::Pelox_Receive) with its outcome.
ReplyLine receiveReplyLine(int timeoutMs);
// The transport's last wait for a line ended before its deadline.
bool lastWaitEnded();
// "(no answer within 10 s)" for a deadline of 10000 ms.
std::string noAnswerText(int timeoutMs);

} // namespace amplifier
