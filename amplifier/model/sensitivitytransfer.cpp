/*
 * Writes a sensitivity to the selected channel, reads it back, and holds the TEDS sensitivity
 * until it is written. setTsens stores the TEDS value and its unit. TsensToPelox sets the unit
 * through TedsUnit2Pelox and posts job 2, which the model's DoJob passes to UpdateSens2Pelox.
 * UpdateSens2Pelox sends "T_S", asks "T_S?", shows the read-back in the record, tree and controls,
 * and warns when it differs from what was written.
 */
#include "amplifier/model/sensitivitytransfer.h"

#include "amplifier/model/confitems.h"
#include "amplifier/model/peloxmodel.h"

#include "core/base/message.h"
#include "core/base/trace.h"
#include "core/codecs/sinumber.h"
#include "core/numeric/numberrules.h"
#include "device/amplink/peloxtransport.h"
#include "device/base/devicestate.h"
#include "shell/jobs/jobqueue.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace amplifier {

namespace {
constexpr int kReadBackMs = 10000;
}

bool readBackMatches(double written, const std::string& writtenUnit, double read, const std::string& readUnit)
{
    // Units are compared trimmed and uppercased, so " mV/PA" matches "MV/PA".
    const auto trimmedUpper = [](const std::string& t) {
        const auto b = t.find_first_not_of(' ');
        const auto e = t.find_last_not_of(' ');
        std::string u = b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
        for (auto& ch : u)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return u;
    };
    if (trimmedUpper(writtenUnit) != trimmedUpper(readUnit))
        return false;
    // The amplifier keeps a few significant digits: half a step of the third one.
    return std::fabs(read - written) <= 0.005 * std::fabs(written) + 1e-15;
}

std::string Comma2Point(std::string text)
{
    // "1,5" becomes "1.5".
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

std::string sensitivityText(double value, const std::string& unit)
{
    return core::FormatSiNumber(value, "0.00p", false, 0) + " " + unit;
}

void SensitivityTransfer::setTsens(double sens, const std::string& unit)
{
    m_.TedsSens = sens;
    m_.TedsUnit = unit;
    m_.TedsSensKnown = true;
    m_.TSensitivity = sensitivityText(sens, unit);
    m_.changed();
}

void SensitivityTransfer::TsensToPelox(bool force)
{
    // Unforced, it writes only in mode 0 (Plug && Play).
    if (!force && m_.ModeIndex != 0)
        return;
    if (!m_.TedsSensKnown) {
        core::logTracewindow("Sensitivity not written: the TEDS gives none");
        return;
    }
    m_.TedsUnit2Pelox(m_.TedsUnit);
    shell::jobQueue().Insert_In_JobQue(m_, AmplifierJob::WriteTedsSensitivity, 0LL);
}

void SensitivityTransfer::TedsUnit2Pelox(const std::string& unit)
{
    const std::string u = peloxUnitOf(unit);
    core::AddItemIfMissing(m_.PeloxunitItems, u);
    m_.PeloxunitText = u;
    m_.changed();
}

void SensitivityTransfer::UpdateSens2Pelox(double value, const std::string& unit)
{
    const auto& ds = device::deviceState();
    auto* amp = amplifierState().amplifier(ds.SelectedAmplifier);
    auto* c = amp ? amp->channel(ds.SelectedChannel) : nullptr;
    // Without a selected channel there is nothing to address ("I_C_0" is no input).
    if (!c) {
        core::logTracewindow("Sensitivity not written: no channel selected");
        return;
    }
    const std::string ch = std::to_string(ds.SelectedChannel);
    const std::string written = Comma2Point(core::numeric::generalNumber(value));
    // Value and unit go out with no blank between them.
    device::Pelox_Send("I_C_" + ch + ":T_S " + written + unit);
    device::Pelox_Send("I_C_" + ch + ":T_S?");
    std::string reply = device::Pelox_Receive(kReadBackMs);
    // An empty read-back leaves the record and controls as they were.
    if (reply.empty()) {
        core::MsgBox("Error reading Pelox empty line received");
        return;
    }
    // The first item is the value and the rest of the answer is the unit.
    c->SensValue = leadingValue(GetStr(reply));
    c->Unit = reply;
    m_.Sensitivity = core::FormatSiNumber(c->SensValue, "0.00p", false, 0);
    core::AddItemIfMissing(m_.PeloxunitItems, c->Unit);
    m_.PeloxunitText = c->Unit;
    // The channel's own node (a selection by number leaves the tree's selection as it was).
    if (const int index = ChannelSelection::channelNodeIndex(m_.tree, ds.SelectedAmplifier, ds.SelectedChannel))
        m_.tree.setText(index, ch + ": " + c->Description + ", unit: " + c->Unit);
    // "MLAN OFF" is sent after every write that got a read-back.
    m_.Wakeup_Pelox();
    m_.changed();
    // The read-back is what is shown; one that is not what was written is said.
    if (!readBackMatches(value, unit, c->SensValue, c->Unit))
        core::MsgBox("Amplifier " + std::to_string(ds.SelectedAmplifier) + " channel " + ch + " reports " +
                     core::numeric::generalNumber(c->SensValue) + " " + c->Unit + " after " + written + " " + unit +
                     " was written");
}

} // namespace amplifier
