/*
 * Reads reply lines from the amplifier transport and words the log text for silence. A read counts
 * as complete when the transport's SerialTimer deadline had not yet passed after it.
 */
#include "amplifier/tools/replyline.h"

#include "core/base/message.h"
#include "device/amplink/peloxtransport.h"

namespace amplifier {

bool lastWaitEnded() { return !core::DeadlinePassed(device::transportState().SerialTimer); }

ReplyLine receiveReplyLine(int timeoutMs)
{
    ReplyLine r;
    r.text = device::Pelox_Receive(timeoutMs);
    r.ended = lastWaitEnded();
    return r;
}

std::string noAnswerText(int timeoutMs)
{
    const int s = timeoutMs / 1000;
    // For 2500 ms, s = 2 and 2000 ≠ 2500, so the text is "2500 ms".
    const std::string span = s * 1000 == timeoutMs ? std::to_string(s) + " s" : std::to_string(timeoutMs) + " ms";
    return "(no answer within " + span + ")";
}

} // namespace amplifier
