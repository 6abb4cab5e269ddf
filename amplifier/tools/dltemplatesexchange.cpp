// DlTemplatesModel: the exchanges with the amplifier (table read, download and its
// check). Each holds the amplifier line while it runs.

#include "amplifier/model/confitems.h"
#include "amplifier/tools/dltemplatesmodel.h"
#include "amplifier/tools/replyline.h"
#include "amplifier/tools/utidlist.h"
#include "core/base/message.h"
#include "core/tdl/tdlstate.h"
#include "device/amplink/linehold.h"
#include "device/amplink/peloxtransport.h"
#include "shell/jobs/jobqueue.h"

namespace amplifier {

namespace {

constexpr int kTableReplyMs = 10000;

// The amplifier's table as read, or why it could not be read.
struct TableRead {
    bool ok = false;
    std::vector<std::string> utids;
    std::string failure;  // "" when ok
    bool lineFailed = false;  // the port failed; the transport has said so
};

// One item of the table: blanks, an optional sign, digits, blanks.
bool numberItem(const std::string& item)
{
    std::size_t i = 0;
    while (i < item.size() && item[i] == ' ')
        ++i;
    if (i < item.size() && (item[i] == '-' || item[i] == '+'))
        ++i;
    const std::size_t digits = i;
    while (i < item.size() && item[i] >= '0' && item[i] <= '9')
        ++i;
    const bool any = i > digits;
    while (i < item.size() && item[i] == ' ')
        ++i;
    return any && i == item.size();
}

// "@", "HEADER OFF", "TRA:TE?" and the reply line: the UTIDs the amplifier holds. The
// reply must come whole (its line end before the deadline) and be numbers separated by
// commas; anything else is no table (an empty line is an empty one).
TableRead readTable()
{
    const int faults = device::lineFaults();
    device::Pelox_Send("@");
    device::Pelox_Send("HEADER OFF");
    device::Pelox_Send("TRA:TE?");
    ReplyLine line = receiveReplyLine(kTableReplyMs);
    TableRead r;
    if (device::lineFaults() != faults) {
        r.lineFailed = true;
        return r;
    }
    if (line.none()) {
        r.failure = "The amplifier did not answer \"TRA:TE?\" " + noAnswerText(kTableReplyMs);
        return r;
    }
    std::string reply = line.text;
    if (!reply.empty() && reply.back() == '\r')
        reply.pop_back();
    bool wellFormed = line.ended;
    if (wellFormed && !reply.empty()) {
        std::size_t from = 0;
        for (;;) {
            const auto comma = reply.find(',', from);
            if (!numberItem(reply.substr(from, comma == std::string::npos ? std::string::npos : comma - from))) {
                wellFormed = false;
                break;
            }
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    }
    if (!wellFormed) {
        r.failure = "The amplifier's answer to \"TRA:TE?\" could not be read (\"" + line.text + "\")";
        return r;
    }
    while (!reply.empty()) {
        const auto n = leadingLong(reply);
        GetLong(reply);
        // A number beyond the 32-bit range names no template.
        if (n)
            r.utids.push_back(std::to_string(*n));
    }
    r.ok = true;
    return r;
}

std::string joined(const std::vector<std::string>& items, const char* separator)
{
    std::string s;
    for (const auto& i : items)
        s += (s.empty() ? "" : separator) + i;
    return s;
}

// The busy pointer on every window for the life of the object, unless it was on already.
class Hourglass {
public:
    Hourglass() : wasOn_(shell::jobQueue().HourGlass()) { shell::jobQueue().allFormsHourglass(true); }
    ~Hourglass()
    {
        if (!wasOn_)
            shell::jobQueue().allFormsHourglass(false);
    }

private:
    bool wasOn_;
};

} // namespace

void DlTemplatesModel::refuseBusyLine()
{
    core::MsgBox("The amplifier line is busy with another exchange, please try again when it has ended");
}

void DlTemplatesModel::setBusy(bool on)
{
    busy = on;
    changed();
}

void DlTemplatesModel::ReadPelox_Click()
{
    device::LineHold hold;
    if (!hold) {
        refuseBusyLine();
        return;
    }
    setBusy(true);
    Do_ReadPelox_UTID_list();
    setBusy(false);
    focusAway();
}

bool DlTemplatesModel::Do_ReadPelox_UTID_list()
{
    TableRead table;
    {
        Hourglass busyPointer;
        table = readTable();
    }
    if (!table.ok) {
        // The list stays as it was.
        if (!table.lineFailed)
            core::MsgBox(table.failure + ": the list is kept as it was.");
        return false;
    }
    clearLists();
    for (const auto& u : table.utids) {
        const int t = templateOfUtid(std::stoll(u));
        if (t >= 0)
            AddTemplateToLists(t);
    }
    changed();
    return true;
}

void DlTemplatesModel::Update_cmd_Click()
{
    focusAway();
    device::LineHold hold;
    if (!hold) {
        refuseBusyLine();
        return;
    }
    setBusy(true);
    Download_TemplateList();
    setBusy(false);
}

bool DlTemplatesModel::Download_TemplateList()
{
    const auto& lib = core::tdlState().Templates;
    // The lines to send, UTIDT 0 first, each pass in list order; a negative UTIDT never.
    std::vector<std::string> lines, sent, refused;
    for (const bool firstPass : {true, false}) {
        for (std::size_t i = 0; i < TemplateNo.size(); ++i) {
            const int t = templateAt(static_cast<int>(i));
            if (t < 0 || t >= static_cast<int>(lib.size()))
                continue;
            const auto& rec = lib[static_cast<std::size_t>(t)];
            if (firstPass ? rec.UTIDT != 0 : rec.UTIDT < 1)
                continue;
            bool ok = false;
            const std::string line = lineOf(t, &ok);
            if (!ok) {
                refused.push_back(rec.name);
                continue;
            }
            lines.push_back(line);
            sent.push_back(rec.UTID.text());
        }
    }
    const std::string refusedText =
        refused.empty() ? std::string()
                        : "These templates cannot be used by the amplifier and were not sent:\r\n" + joined(refused, "\r\n");
    // "TRA:C" alone empties the amplifier's table: only when the user says so.
    if (lines.empty()) {
        const std::string question = (refusedText.empty() ? std::string("The download list is empty") : refusedText) +
                                      "\r\n\r\nUpdating sends no template and empties the amplifier's template "
                                      "table. Empty the table?";
        if (core::MsgBox(question, platform::MsgYesNo | platform::MsgQuestion) != platform::MsgYes)
            return false;
    }
    TableRead held;
    const int faults = device::lineFaults();
    {
        Hourglass busyPointer;
        device::Pelox_Send("TRA:C");
        device::Pelox_Query_Error();
        for (const auto& line : lines) {
            if (device::lineFaults() != faults)
                break;
            device::Pelox_Send(line);
            device::Pelox_Query_Error();
        }
        if (device::lineFaults() == faults)
            held = readTable();
    }
    // A port that failed was named by the transport; the table is not known.
    if (device::lineFaults() != faults || held.lineFailed)
        return false;
    if (!refusedText.empty() && !lines.empty())
        core::MsgBox(refusedText);
    if (!held.ok) {
        core::MsgBox(held.failure + " after the download: the amplifier's template table is not known.");
        return false;
    }
    if (held.utids != sent) {
        core::MsgBox("The amplifier's template table differs from the list sent.\r\nSent: " +
                     (sent.empty() ? std::string("none") : joined(sent, ",")) + "\r\nRead back: " +
                     (held.utids.empty() ? std::string("none") : joined(held.utids, ",")));
        return false;
    }
    return true;
}

} // namespace amplifier
