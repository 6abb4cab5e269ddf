/*
 * Consumes the channel part of a "conf?" answer into the record's 1-based channels. For a 6188
 * variant it then runs the transducer search, and last it asks each channel for its sensitivity
 * and unit. itemsPerChannel and inputCodesPresent let the caller check the answer's shape before
 * readChannels consumes it.
 */
#include "amplifier/model/channelread.h"

#include "amplifier/model/confitems.h"
#include "core/base/message.h"
#include "device/amplink/peloxtransport.h"

namespace amplifier {

namespace {
constexpr int kReplyMs = 10000;
}

void ChannelRead::readChannels(AmplifierRecord& amp, std::string& reply, std::vector<std::string>& units)
{
    readConfItems(amp, reply);
    if (is6188Variant(amp.TypeText))
        setUpChannels6188(amp);
    readSensitivities(amp, units);
}

// Only 618x types give four items; every other type gives two.
int ChannelRead::itemsPerChannel(const std::string& typeText) { return is618x(typeText) ? 4 : 2; }

// reply is taken by value, so the check consumes nothing. Each channel's first item must be
// non-empty and not begin with a blank; its remaining items are skipped.
bool ChannelRead::inputCodesPresent(const AmplifierRecord& amp, std::string reply)
{
    const int per = itemsPerChannel(amp.TypeText);
    for (int ch = 1; ch <= amp.ChannelCount; ++ch) {
        const std::string item = GetStr(reply);
        if (item.empty() || item[0] == ' ')
            return false;
        for (int i = 1; i < per; ++i)
            GetStr(reply);
    }
    return true;
}

void ChannelRead::readConfItems(AmplifierRecord& amp, std::string& reply)
{
    const bool fourItems = is618x(amp.TypeText);
    for (int ch = 1; ch <= amp.ChannelCount; ++ch) {
        auto& c = *amp.channel(ch);
        const std::string item = GetStr(reply);
        // The code is the item up to its first blank: "CC1 x" gives "CC1", and an item with no
        // blank is kept whole.
        c.InputCode = item.substr(0, item.find(' '));
        c.ConfItem2 = GetStr(reply);
        // Two-item types leave ConfItem3 and ConfItem4 as the record had them.
        if (fourItems) {
            c.ConfItem3 = GetStr(reply);
            c.ConfItem4 = GetStr(reply);
        }
    }
}

void ChannelRead::setUpChannels6188(const AmplifierRecord& amp)
{
    // Inputs other than the transducer inputs are switched off while the amplifier
    // looks for its transducers.
    auto pass = [&](const char* command) {
        // Each command's answer is read and dropped, waiting up to 10 s per channel.
        for (int ch = 1; ch <= amp.ChannelCount; ++ch) {
            const auto& code = amp.Channels[static_cast<std::size_t>(ch)].InputCode;
            if (code == "CC1" || code == "CC1_L" || code == "P1" || code == "P1_L")
                continue;
            device::Pelox_Send("I_C_" + std::to_string(ch) + command);
            device::Pelox_Receive(kReplyMs);
        }
    };
    pass(":di");
    device::Pelox_Send("A_I_C:t_i");
    device::Pelox_Receive(kReplyMs);
    pass(":en");
}

void ChannelRead::readSensitivities(AmplifierRecord& amp, std::vector<std::string>& units)
{
    for (int ch = 1; ch <= amp.ChannelCount; ++ch) {
        auto& c = *amp.channel(ch);
        c.Description = inputDescription(c.InputCode);
        device::Pelox_Send("I_C_" + std::to_string(ch) + ":t_s?");
        std::string reply = device::Pelox_Receive(kReplyMs);
        // The first item is the value; what remains of the answer is the unit, and "n/a" if
        // nothing remains.
        c.SensValue = leadingValue(GetStr(reply));
        c.Unit = reply.empty() ? "n/a" : reply;
        core::AddItemIfMissing(units, c.Unit);
    }
}

} // namespace amplifier
