#pragma once
// The amplifier serial-line transport: command lines with the amplifiers' character
// echo consumed, reply lines, the chain address exchange and the ":MLAN" 1-Wire
// pass-through to the selected amplifier channel (device::deviceState():
// SelectedAmplifier, SelectedChannel, ErrAfterSend).
//
// Every wait runs on platform::clock(), so tests can run the transport on virtual time.
// Line framing: a command line is its text and one LF; a reply line ends with LF.

#include "core/base/message.h"

#include <string>

namespace platform {
class SerialPort;
}

namespace device {

// The line the transport uses. The main window registers its serial port once;
// with none registered (or a closed port) the line is silent: nothing is sent and
// every reply is empty after its time-out. The caller keeps ownership.
void setPeloxPort(platform::SerialPort* port);
platform::SerialPort* peloxPort();

struct TransportState {
    // The one deadline that all waits of the transport use in turn.
    core::Deadline SerialTimer{};
    // Characters already taken from the port behind the LF of a reply line; they
    // count as waiting input until the next read takes them or a send drops them.
    std::string pendingInput;
    // The last command's line end was not cleanly echoed (its echo missed, or other
    // input came first): a bare LF before the reply is that echo, not an empty reply.
    bool skipLineEnd = false;
    // Why the port failed ("" while the line works). The port is closed then; every
    // read returns "" at once and the next send opens it again.
    std::string lineFault;
    // How often the port failed; callers compare it around an exchange.
    int lineFaults = 0;
};
TransportState& transportState();
// Clears the state (the registered port stays).
void resetTransportState();

// A port that fails while the transport uses it (a hang-up, EIO: a USB adapter pulled)
// ends the exchange at once: the port is closed, one message names it and says what to
// do, and every read returns "" without waiting until a send has opened it again.
//
// Sends cmd and LF, one character at a time, each echo awaited (up to 100 ms) and dropped.
// Input that is not the echo of the character sent (a stray line) is dropped as well.
// An empty cmd sends nothing (the output buffer is still cleared).
void Pelox_Send(std::string cmd);
// As Pelox_Send, without the LF.
void Pelox_Send_NoTerm(const std::string& cmd);
// One reply line without its LF, cut at the first LF; empty when nothing came within
// timeoutMs. Without an LF before the time-out, everything received is returned.
std::string Pelox_Receive(int timeoutMs);
// What arrived until count characters were received or the time-out passed.
std::string Pelox_Receive_Count(int count, int timeoutMs);
// When ErrAfterSend is on: sends "Err?" and traces the answer.
void Pelox_Query_Error();
// The address exchange "PELOX00 IDNUM" & nn (n formatted "00"). Only the answer
// "PELOX" & nn is sent back to be confirmed; any other answer is not (the lone LF ends
// the exchange) and is WrongAnswer. reply (optional) receives the characters the
// amplifier sent in answer.
enum class AddressOutcome {
    Taken,       // the amplifier confirmed address n with "OK"
    NoAnswer,    // nobody answered: the chain ends before n
    Refused,     // the right name came, then no "OK"
    WrongAnswer, // the answer was not "PELOX" & nn
    LineFailed,  // the port failed
};
AddressOutcome Pelox_Assign_Address_Checked(int n, std::string* reply = nullptr);
// True when the outcome is Taken.
bool Pelox_Assign_Address(int n, std::string* reply = nullptr);
// Opens a port that a failure closed. False, with one message naming the port and
// counted as a failure, when it still cannot be opened; true otherwise.
bool openLine();
// The number of port failures so far (TransportState::lineFaults).
int lineFaults();

// The ":MLAN" line for a payload of hex digits on channel SelectedChannel, e.g.
// I_C_3:MLAN 12, "058081000085" for payload 8081000085 on channel 3.
std::string Mlan_Line(const std::string& payload, int channel);
// Sends the ":MLAN" line for payload; sends nothing while no amplifier is selected.
void Mlan_Send(const std::string& payload);
// The ":MLAN?" reply in the plain form: count, comma, double quote, hex digits,
// double quote (the header form is unwrapped to it); "" when no amplifier is selected
// or the reply holds no data.
std::string Mlan_Answer();
// Mlan_Send(payload), the query line "I_C_" & channel & ":MLAN?", Mlan_Answer().
std::string Mlan_Transaction(const std::string& payload);

} // namespace device
