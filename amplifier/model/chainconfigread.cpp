/*
 * Reads the whole amplifier chain. ReadPeloxConfig holds the hourglass and the ErrAfterSend switch
 * in a scope guard and wakes the chain with AutoTurnOn. It then has every amplifier drop its
 * address and gives out addresses 1, 2, ... until one is not taken, then calls readConf for each
 * address that was given out. readConf checks the "Iden?" and "conf?" answers item by item before
 * ChannelRead reads the channels and the record is stored in amplifierState(). Each stage compares
 * device::lineFaults() with its value at the start to notice a failed port. A bad answer or a
 * failed line leaves the tree under the incomplete label.
 */
#include "amplifier/model/chainconfigread.h"

#include "amplifier/model/channelread.h"
#include "amplifier/model/confitems.h"
#include "amplifier/model/peloxmodel.h"

#include "core/base/message.h"
#include "core/base/trace.h"
#include "device/amplink/peloxtransport.h"
#include "device/base/devicestate.h"
#include "platform/serial/serialport.h"
#include "shell/jobs/jobqueue.h"

#include <cctype>
#include <limits>

namespace amplifier {

namespace {

constexpr int kReplyMs = 10000;
// Milliseconds: the wait for an answer to the wake test "s_b?", the window for an echo of the "@"
// burst, and the pause that always follows the burst.
constexpr int kWakeTestMs = 100;
constexpr int kBurstEchoMs = 10;
constexpr int kWakePauseMs = 10000;
// Chain addresses are two digits.
constexpr int kLastAddress = 99;
// The heading of the tree, and the same after a read that stopped short.
constexpr const char* kConfigurationLabel = "Configuration";
constexpr const char* kIncompleteLabel = "Configuration (incomplete: read again)";

// Pads with a zero below ten: 7 gives "07", 42 stays "42".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Hourglass and the Err? switch as they were, whatever way the read ends.
class ChainReadScope {
public:
    // Saves the hourglass state and ErrAfterSend before forcing the hourglass on and ErrAfterSend
    // off for the read.
    ChainReadScope() : hourglass_(shell::jobQueue().HourGlass()), errAfterSend_(device::deviceState().ErrAfterSend)
    {
        shell::jobQueue().allFormsHourglass(true);
        device::deviceState().ErrAfterSend = false;
    }
    ~ChainReadScope()
    {
        // The hourglass is cleared only if it was off on entry, so a caller's own hourglass stays
        // on.
        restoreErrAfterSend();
        if (!hourglass_)
            shell::jobQueue().allFormsHourglass(false);
    }
    // Called early by ReadPeloxConfig once addressing is done, and again by the destructor; both
    // write the same saved value.
    void restoreErrAfterSend() { device::deviceState().ErrAfterSend = errAfterSend_; }
    ChainReadScope(const ChainReadScope&) = delete;
    ChainReadScope& operator=(const ChainReadScope&) = delete;

private:
    bool hourglass_;
    bool errAfterSend_;
};

// A configuration number as the record holds it (16 bits); a value outside is clamped
// with a trace line.
std::int16_t confNumber(std::int32_t v, int amplifierNo, const char* what)
{
    // A value inside the int16 range is cast unchanged; 40000 is traced and stored as 32767, and
    // -40000 as -32768.
    constexpr std::int32_t lo = std::numeric_limits<std::int16_t>::min(), hi = std::numeric_limits<std::int16_t>::max();
    if (v >= lo && v <= hi)
        return static_cast<std::int16_t>(v);
    core::logTracewindow("Amplifier " + std::to_string(amplifierNo) + ": " + what + " " + std::to_string(v) +
                         " out of range, taken as " + std::to_string(v < lo ? lo : hi));
    return static_cast<std::int16_t>(v < lo ? lo : hi);
}

// One message for an answer not of the expected form; the chain read stops after it.
void badReply(int n, const std::string& what)
{
    core::logTracewindow("Amplifier " + std::to_string(n) + " " + what);
    core::MsgBox("Amplifier " + std::to_string(n) + " " + what + ".\r\n" +
                 "Check the cabling of the amplifiers and read again (Configuration > Read).");
}

// The number of items GetStr would take off text.
int countItems(std::string text)
{
    // Works on a copy, so the caller's text is untouched. The loop relies on GetStr shortening
    // text on each call. Empty text gives 0.
    int n = 0;
    while (!text.empty()) {
        GetStr(text);
        ++n;
    }
    return n;
}

// The next count items of text are numbers (blanks, a sign, digits, a decimal part).
bool numbersAhead(std::string text, int count)
{
    // Each item may have leading blanks, an optional sign, at least one digit, and an optional
    // point with digits, then only blanks. " -12.5 " and "1." pass. "+", ".5" and "1e3" fail.
    for (int i = 0; i < count; ++i) {
        const std::string item = GetStr(text);
        const auto b = item.find_first_not_of(' ');
        if (b == std::string::npos)
            return false;
        std::size_t k = b + (item[b] == '-' || item[b] == '+' ? 1 : 0);
        const std::size_t digits = k;
        while (k < item.size() && std::isdigit(static_cast<unsigned char>(item[k])))
            ++k;
        if (k == digits)
            return false;
        if (k < item.size() && item[k] == '.')
            while (++k < item.size() && std::isdigit(static_cast<unsigned char>(item[k])))
                ;
        if (item.find_first_not_of(' ', k) != std::string::npos)
            return false;
    }
    return true;
}

} // namespace

void ChainConfigRead::ReadPeloxConfig()
{
    ChainReadScope scope;
    // Baseline fault count: lineFailed becomes true once the transport counts any new fault during
    // this read.
    const int faults = device::lineFaults();
    const auto lineFailed = [&] { return device::lineFaults() != faults; };
    // When the line cannot be opened, the tree and records are not cleared; only the label
    // changes.
    if (!device::openLine()) {
        // The adapter is still away: what is shown stays, marked.
        m_.ConfigurationLabel = kIncompleteLabel;
        m_.changed();
        return;
    }
    m_.ConfigurationLabel = kConfigurationLabel;
    m_.ClearDB();
    // A temporary "Working ... " root under number 0; showWindow lets it be painted while the read
    // blocks.
    m_.InsertPeloxroot(0, "Working ... ");
    m_.showWindow();

    bool complete = true;
    AutoTurnOn();
    if (!lineFailed()) {
        // The reset commands go out only if the wake did not fail the line.
        device::Pelox_Send("@");
        device::Pelox_Send("HEADER OFF");
        device::Pelox_Send("PELOX00 IDRESET");
    }
    int n = 0;
    std::string answer;
    auto outcome = device::AddressOutcome::NoAnswer;
    // n counts the addresses taken. With three amplifiers, addresses 1 to 3 are taken and address
    // 4 gets NoAnswer, so n is 3. The loop also stops at 99 with outcome still Taken, or on a line
    // failure.
    while (!lineFailed() && n < kLastAddress &&
           (outcome = device::Pelox_Assign_Address_Checked(n + 1, &answer)) == device::AddressOutcome::Taken)
        ++n;

    // Clears the "Working" root before identification. ErrAfterSend goes back to the caller's
    // setting so that readConf's exchanges run under it.
    m_.ClearDB();
    scope.restoreErrAfterSend();
    if (lineFailed()) {
        complete = false;
    } else if (outcome == device::AddressOutcome::WrongAnswer) {
        // n + 1 is the address whose answer was wrong, not the last one taken.
        badReply(n + 1, "answered its address with \"" + answer + "\", not \"PELOX" + twoDigits(n + 1) + "\"");
        complete = false;
    } else if (n < 1) {
        core::MsgBox("Could not assign any Pelox");
    } else {
        // NotResponding skips only that amplifier; BadReply or LineFailed stops the read, leaving
        // the nodes added so far.
        for (int a = 1; a <= n && complete; ++a) {
            const Conf result = readConf(a, true);
            if (result == Conf::BadReply || result == Conf::LineFailed) {
                complete = false;
                break;
            }
            if (result != Conf::Read)
                continue;
            // Channel nodes are built from the stored record. InsertPeloxCh also sets
            // AmplifierCount to a, and visibleId follows the newest node.
            const int count = amplifierState().amplifier(a)->ChannelCount;
            for (int ch = 1; ch <= count; ++ch) {
                const auto& c = *amplifierState().amplifier(a)->channel(ch);
                m_.InsertPeloxCh(a, ch, c.Description, c.Unit);
                m_.tree.visibleId = m_.LastNode;
            }
        }
    }
    if (!complete) {
        // What is shown stays, marked; nothing more goes out on a line that failed or garbles.
        m_.ConfigurationLabel = kIncompleteLabel;
        m_.changed();
        return;
    }
    // AmplifierCount is set only by InsertPeloxCh, so a chain whose amplifiers have no channels
    // selects nothing. Node 1 is then the first root, and the click handler acts on ClickedNode.
    if (device::deviceState().AmplifierCount >= 1 && device::deviceState().SelectedAmplifier == 0 && m_.tree.count() > 0) {
        m_.tree.selectedId = m_.tree.node(1).id;
        m_.ClickedNode = m_.tree.selectedId;
        m_.click_At_PeloxTreeView();
    }
    m_.changed();
}

void ChainConfigRead::AutoTurnOn()
{
    const int faults = device::lineFaults();
    device::Pelox_Send("s_b?");
    // Any answer within 100 ms, or a new line fault, means no wake burst is sent.
    if (!device::Pelox_Receive(kWakeTestMs).empty() || device::lineFaults() != faults)
        return;
    auto* port = device::peloxPort();
    // With no port or a closed one, no burst goes out, but the 10 ms wait and the 10 s pause still
    // run.
    const bool up = port && port->PortOpen();
    if (up)
        port->setOutBufferCount(0);
    const auto deadline = core::MakeDeadline(kBurstEchoMs);
    // Pending input is dropped before the burst, so anything arriving in the window comes after
    // it.
    device::transportState().pendingInput.clear();
    if (up) {
        port->Input();
        port->setInputLen(0);
    }
    core::Tracewindow("Send @@@@@@@@@@@@@@@@@@@@ to Pelox or 6188");
    if (up)
        port->Output(std::string(20, '@'));
    // Waits until the 10 ms deadline passes or input arrives; with the port down it only waits out
    // the deadline.
    while (!core::DeadlinePassed(deadline) && !(up && port->InBufferCount() > 0))
        platform::awaitInput(up ? port : nullptr, deadline.at);
    if (up)
        port->setInputLen(0);
    // The pause runs whenever the burst step is reached, echo or not.
    core::Delay(kWakePauseMs);
}

ChainConfigRead::Conf ChainConfigRead::readConf(int n, bool addToTree)
{
    const int faults = device::lineFaults();
    const auto lineFailed = [&] { return device::lineFaults() != faults; };
    // "conf?" below carries no address and goes to the amplifier addressed by this command.
    device::Pelox_Send("PELOX" + twoDigits(n) + " Iden?");
    std::string iden = device::Pelox_Receive(kReplyMs);
    if (lineFailed())
        return Conf::LineFailed;
    if (iden.empty()) {
        core::MsgBox("Pelox not responding");
        return Conf::NotResponding;
    }
    device::Pelox_Send("conf?");
    std::string reply = device::Pelox_Receive(kReplyMs);
    if (lineFailed())
        return Conf::LineFailed;
    if (reply.empty()) {
        core::MsgBox("Pelox not responding");
        return Conf::NotResponding;
    }
    // Kept whole for the error message, because GetStr consumes reply.
    const std::string fullReply = reply;

    // The identification: "PELOX" nn, the type, the serial number.
    const std::string idenName = GetStr(iden);
    const std::string idenType = GetStr(iden);
    const std::string idenSerial = GetStr(iden);
    if (idenName != "PELOX" + twoDigits(n)) {
        badReply(n, "answered the identification with \"" + idenName + "\"");
        return Conf::BadReply;
    }

    AmplifierRecord amp;
    // Counted before anything is taken off, so the count covers serial, type, the seven numbers
    // and all channel items.
    int items = countItems(reply);
    amp.SerialNumber = GetStr(reply);
    amp.TypeText = GetStr(reply);
    // An identification without a serial skips the cross-check with the configuration.
    if (!idenSerial.empty() && (idenSerial != amp.SerialNumber || idenType != amp.TypeText)) {
        badReply(n, "is \"" + idenType + "\" serial no. " + idenSerial + ", its configuration names \"" + amp.TypeText +
                        "\" serial no. " + amp.SerialNumber);
        return Conf::BadReply;
    }
    if (!is618x(amp.TypeText) && !is6188Variant(amp.TypeText)) {
        badReply(n, "reports the unknown type \"" + amp.TypeText + "\"");
        return Conf::BadReply;
    }
    constexpr int kNumbers = 7;
    // The seven numbers are checked on a copy before GetLong consumes them.
    if (items < 2 + kNumbers || !numbersAhead(reply, kNumbers)) {
        badReply(n, "sent a configuration without its numbers: \"" + fullReply + "\"");
        return Conf::BadReply;
    }
    amp.ConfValue1 = confNumber(GetLong(reply), n, "configuration value 1");
    amp.ConfValue2 = confNumber(GetLong(reply), n, "configuration value 2");
    amp.ConfValue3 = confNumber(GetLong(reply), n, "configuration value 3");
    amp.FirmwareMajor = confNumber(GetLong(reply), n, "firmware major");
    amp.FirmwareMinor = confNumber(GetLong(reply), n, "firmware minor");
    amp.FirmwareBuild = confNumber(GetLong(reply), n, "firmware build");
    const std::int32_t reported = GetLong(reply);
    // The seventh number is the channel count. A 6188 always gets kMaxChannels whatever it
    // reports.
    int count = is6188(amp.TypeText) ? kMaxChannels : reported;
    // A negative count is taken as 0 and one above kMaxChannels as kMaxChannels, with a trace
    // line.
    if (count > kMaxChannels || count < 0) {
        core::logTracewindow("Amplifier " + std::to_string(n) + ": " + std::to_string(reported) +
                             " channels reported, " + std::to_string(count < 0 ? 0 : kMaxChannels) + " taken");
        count = count < 0 ? 0 : kMaxChannels;
    }
    amp.ChannelCount = static_cast<std::int16_t>(count);
    // Every channel sends its items, and nothing follows them.
    const int expected = count * ChannelRead::itemsPerChannel(amp.TypeText);
    items -= 2 + kNumbers;
    if (items != expected || !ChannelRead::inputCodesPresent(amp, reply)) {
        badReply(n, "sent a configuration of " + std::to_string(items) + " channel items for " + std::to_string(count) +
                        " channels (" + std::to_string(expected) + " expected)");
        return Conf::BadReply;
    }

    // Works on a copy; the model's unit list changes only when the read reaches the end.
    std::vector<std::string> units = m_.PeloxunitItems;
    ChannelRead::readChannels(amp, reply, units);
    // The channel reading sends commands of its own, so the line is checked again.
    if (lineFailed())
        return Conf::LineFailed;
    if (addToTree)
        m_.InsertPeloxroot(n, amp.TypeText + " Serial no.: " + amp.SerialNumber);
    auto& list = amplifierState().Amplifiers;
    // The list grows to hold index n, and index 0 stays the placeholder record left by ClearDB.
    if (static_cast<int>(list.size()) <= n)
        list.resize(static_cast<std::size_t>(n) + 1);
    list[static_cast<std::size_t>(n)] = amp;
    m_.PeloxunitItems = units;
    m_.changed();
    return Conf::Read;
}

} // namespace amplifier
