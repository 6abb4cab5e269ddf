#include "device/amplink/peloxtransport.h"

#include "core/base/trace.h"
#include "device/base/devicestate.h"
#include "platform/serial/serialport.h"

#include <cmath>

namespace device {

namespace {

constexpr int kEchoWaitMs = 100;
constexpr int kAfterSendMs = 50;
constexpr int kAfterMlanMs = 100;
constexpr int kMlanReplyMs = 10000;
constexpr int kErrReplyMs = 10000;
platform::SerialPort* port_ = nullptr;
TransportState state_;

// Everything below treats a missing or closed port as a silent line.
bool lineUp() { return port_ && port_->PortOpen(); }

// A port that failed is closed and named once; the exchange it was in ends.
void lineDown(const std::string& why)
{
    const std::string name = "Com" + std::to_string(port_->CommPort());
    port_->setPortOpen(false);
    state_.pendingInput.clear();
    state_.lineFault = name + ": " + why;
    ++state_.lineFaults;
    core::logTracewindow("Line failed: " + state_.lineFault);
    core::ShowMessage("The amplifier line on " + name + " stopped answering: " + why + ".\r\n" +
                      "Check the cable and the adapter, then read again (Configuration > Read).");
}

// True when the line is down: a port that failed before, or fails now.
bool failed()
{
    if (!state_.lineFault.empty())
        return true;
    if (!lineUp())
        return false;
    const std::string why = port_->deviceError();
    if (why.empty())
        return false;
    lineDown(why);
    return true;
}

// A send opens a port that a failure closed (the adapter may be back).
void reopenAfterFault()
{
    if (state_.lineFault.empty() || !port_)
        return;
    if (port_->PortOpen() || port_->setPortOpen(true)) {
        core::logTracewindow("Line open again: Com" + std::to_string(port_->CommPort()));
        state_.lineFault.clear();
    }
}

int waiting()
{
    return static_cast<int>(state_.pendingInput.size()) + (lineUp() ? port_->InBufferCount() : 0);
}

std::string takeInput()
{
    std::string s = std::move(state_.pendingInput);
    state_.pendingInput.clear();
    if (lineUp())
        s += port_->Input();
    return s;
}

void arm(int ms) { state_.SerialTimer = core::MakeDeadline(ms); }
bool expired() { return core::DeadlinePassed(state_.SerialTimer); }
// One step of a wait on the armed deadline: sleeps until input arrives (or a short
// slice ends), window events running.
void idle() { platform::awaitInput(lineUp() ? port_ : nullptr, state_.SerialTimer.at); }

enum class Echo { Clean, AfterOtherInput, Missed };

// Waits up to 100 ms for the echo of c; input that is not the echo is dropped into `dropped`.
Echo awaitEcho(char c, std::string& dropped)
{
    arm(kEchoWaitMs);
    bool other = false;
    for (;;) {
        if (failed())
            return Echo::Missed;
        if (lineUp() && port_->InBufferCount() > 0) {
            const std::string got = port_->Input(); // one character (InputLen 1)
            if (!got.empty() && got[0] == c)
                return other ? Echo::AfterOtherInput : Echo::Clean;
            dropped += got;
            other = true;
            if (expired())
                return Echo::Missed;
            continue;
        }
        if (expired())
            return Echo::Missed;
        idle();
    }
}

// Steps 5 to 9 of a send: drop stale input, then each character with its echo.
void sendEchoed(const std::string& text)
{
    takeInput();
    state_.skipLineEnd = false;
    if (failed())
        return;
    if (lineUp())
        port_->setInputLen(1);
    std::string dropped;
    Echo last = Echo::Clean;
    for (char c : text) {
        if (lineUp())
            port_->Output(std::string(1, c));
        last = awaitEcho(c, dropped);
        if (!state_.lineFault.empty())
            break;
    }
    if (lineUp())
        port_->setInputLen(0);
    if (!dropped.empty())
        core::Tracewindow("Dropped (no echo): " + dropped);
    if (!state_.lineFault.empty())
        return;
    // The LF's own echo may still come (late, or behind a stray line that ended with LF).
    state_.skipLineEnd = !text.empty() && text.back() == '\n' && last != Echo::Clean;
    core::Delay(kAfterSendMs);
}

void clearOutput()
{
    if (lineUp())
        port_->setOutBufferCount(0);
}

// The first input of a reply: one bare LF is the late echo of the command's line end.
void skipEchoedLineEnd(std::string& reply)
{
    if (!state_.skipLineEnd || reply.empty())
        return;
    if (reply[0] == '\n')
        reply.erase(0, 1);
    state_.skipLineEnd = false;
}

// Reads until an LF or the deadline already armed; the line is cut at its first LF
// and what followed it stays waiting. A failed port ends it at once with "".
std::string readLine()
{
    std::string reply;
    for (;;) {
        if (failed())
            return "";
        reply += takeInput();
        skipEchoedLineEnd(reply);
        if (reply.find('\n') != std::string::npos || expired())
            break;
        idle();
    }
    const auto lf = reply.find('\n');
    if (lf != std::string::npos) {
        state_.pendingInput = reply.substr(lf + 1) + state_.pendingInput;
        reply.erase(lf);
    }
    return reply;
}

std::string twoDigits(int n)
{
    if (n >= 0 && n < 10)
        return "0" + std::to_string(n);
    if (n < 0 && n > -10)
        return "-0" + std::to_string(-n);
    return std::to_string(n);
}

// Len / 2, halves to the even neighbour.
int halfRoundedEven(std::size_t len) { return static_cast<int>(std::nearbyint(static_cast<double>(len) / 2.0)); }

} // namespace

void setPeloxPort(platform::SerialPort* port) { port_ = port; }
platform::SerialPort* peloxPort() { return port_; }

TransportState& transportState() { return state_; }
void resetTransportState() { state_ = TransportState{}; }

void Pelox_Send(std::string cmd)
{
    reopenAfterFault();
    clearOutput();
    if (cmd.empty())
        return;
    core::Tracewindow("Send: " + cmd);
    cmd += '\n';
    sendEchoed(cmd);
}

void Pelox_Send_NoTerm(const std::string& cmd)
{
    reopenAfterFault();
    clearOutput();
    if (cmd.empty())
        return;
    core::Tracewindow("Send noTE: " + cmd);
    sendEchoed(cmd);
}

std::string Pelox_Receive(int timeoutMs)
{
    arm(timeoutMs);
    const std::string reply = readLine();
    core::Tracewindow("reci: " + reply);
    if (core::traceOn())
        Pelox_Query_Error();
    return reply;
}

std::string Pelox_Receive_Count(int count, int timeoutMs)
{
    arm(timeoutMs);
    std::string reply;
    bool more = true;
    while (!expired() && more) {
        if (failed()) {
            reply.clear();
            break;
        }
        // Counts what this call has read already, so characters that trickle in
        // end the wait as soon as count of them are there.
        more = static_cast<int>(reply.size()) + waiting() < count;
        reply += takeInput();
        skipEchoedLineEnd(reply);
        if (more)
            idle();
        else
            platform::processEvents();
    }
    core::Tracewindow("reci: " + reply);
    if (core::traceOn())
        Pelox_Query_Error();
    return reply;
}

void Pelox_Query_Error()
{
    if (!deviceState().ErrAfterSend || !state_.lineFault.empty())
        return;
    Pelox_Send("Err?");
    arm(kErrReplyMs);
    const std::string answer = readLine();
    core::Tracewindow("received: " + answer);
}

AddressOutcome Pelox_Assign_Address_Checked(int n, std::string* replyOut)
{
    const int faults = state_.lineFaults;
    const std::string name = "PELOX" + twoDigits(n);
    Pelox_Send_NoTerm("PELOX00 IDNUM" + twoDigits(n));
    const std::string reply = Pelox_Receive_Count(7, 300);
    if (replyOut)
        *replyOut = reply;
    if (state_.lineFaults != faults)
        return AddressOutcome::LineFailed;
    if (!reply.empty()) {
        // Only the name asked for is confirmed: another name (a flipped bit, another
        // amplifier) would give an address the chain read does not expect.
        if (reply != name) {
            core::logTracewindow("Address " + twoDigits(n) + ": answer \"" + reply + "\" is not " + name);
            Pelox_Send_NoTerm("\n");
            return state_.lineFaults != faults ? AddressOutcome::LineFailed : AddressOutcome::WrongAnswer;
        }
        Pelox_Send_NoTerm(reply);
        const std::string scratch = Pelox_Receive_Count(2, 10000);
        const bool ok = scratch == "OK";
        Pelox_Send_NoTerm("\n");
        if (state_.lineFaults != faults)
            return AddressOutcome::LineFailed;
        return ok ? AddressOutcome::Taken : AddressOutcome::Refused;
    }
    // Nobody took the address: "PELOX01" & " Iden?" as one line. The raw part must
    // have left the port (and its echo come back) before the send below clears the
    // output buffer and drops the input.
    clearOutput();
    const std::string raw = "PELOX01";
    if (lineUp())
        port_->Output(raw);
    arm(kEchoWaitMs);
    while (!expired() && !failed() && lineUp() &&
           (port_->OutBufferCount() > 0 || port_->InBufferCount() < static_cast<int>(raw.size())))
        idle();
    Pelox_Send(" Iden?");
    Pelox_Receive(500);
    return state_.lineFaults != faults ? AddressOutcome::LineFailed : AddressOutcome::NoAnswer;
}

bool Pelox_Assign_Address(int n, std::string* replyOut)
{
    return Pelox_Assign_Address_Checked(n, replyOut) == AddressOutcome::Taken;
}

int lineFaults() { return state_.lineFaults; }

bool openLine()
{
    reopenAfterFault();
    if (state_.lineFault.empty() || !port_)
        return true;
    const std::string name = "Com" + std::to_string(port_->CommPort());
    ++state_.lineFaults;
    core::logTracewindow("Line still down: " + name);
    core::ShowMessage("The amplifier line on " + name + " cannot be opened: " + port_->lastError() + ".\r\n" +
                      "Plug the adapter in, then read again (Configuration > Read).");
    return false;
}

std::string Mlan_Line(const std::string& payload, int channel)
{
    return "I_C_" + std::to_string(channel) + ":MLAN " + std::to_string(payload.size() + 2) + ", \"" +
           core::ByteToHex2(static_cast<unsigned>(halfRoundedEven(payload.size()) & 0xFF)) + payload + "\"";
}

void Mlan_Send(const std::string& payload)
{
    const auto& ds = deviceState();
    if (ds.SelectedAmplifier < 1)
        return;
    Pelox_Send(Mlan_Line(payload, ds.SelectedChannel));
    core::Delay(kAfterMlanMs);
}

std::string Mlan_Answer()
{
    const auto& ds = deviceState();
    if (ds.SelectedAmplifier < 1)
        return "";
    std::string answer = Pelox_Receive(kMlanReplyMs);
    const std::string prefix = "I_C_" + std::to_string(ds.SelectedChannel) + ":MLAN";
    if (answer.compare(0, prefix.size(), prefix) != 0)
        return answer; // the plain form
    // Header form: prefix, blanks, count, comma, (blanks,) quoted hex digits.
    std::size_t i = prefix.size();
    while (i < answer.size() && answer[i] == ' ')
        ++i;
    long m = 0;
    while (i < answer.size() && answer[i] >= '0' && answer[i] <= '9' && m < 100000)
        m = m * 10 + (answer[i++] - '0');
    const auto quote = answer.find('"', i);
    if (m == 0 || quote == std::string::npos)
        return "";
    std::string hex = answer.substr(quote + 1, static_cast<std::size_t>(m));
    if (const auto close = hex.find('"'); close != std::string::npos)
        hex.erase(close);
    return std::to_string(m) + ",\"" + hex + "\"";
}

std::string Mlan_Transaction(const std::string& payload)
{
    Mlan_Send(payload);
    Pelox_Send("I_C_" + std::to_string(deviceState().SelectedChannel) + ":MLAN?");
    return Mlan_Answer();
}

} // namespace device
