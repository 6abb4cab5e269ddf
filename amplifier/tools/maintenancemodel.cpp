/*
 * Model of the serial-number window. ReqWriteSerialno_Click confirms and checks the text, then
 * posts job 0 to the job queue; the queue later calls DoJob, which runs Write_Serialno. The text
 * is checked again at write time, because SerialNo can change between posting and running. The
 * write holds the amplifier line for the whole command sequence and the check's reply.
 */
#include "amplifier/tools/maintenancemodel.h"

#include "amplifier/tools/replyline.h"

#include "core/base/message.h"
#include "device/amplink/linehold.h"
#include "device/amplink/peloxtransport.h"
#include "platform/base/messagebox.h"
#include "platform/serial/serialport.h"
#include "shell/jobs/jobqueue.h"

namespace amplifier {

namespace {

constexpr int kCheckReplyMs = 10000;

} // namespace

MaintenanceModel::MaintenanceModel(ToolView* view) : view_(view) {}

MaintenanceModel::~MaintenanceModel() { detachFromQueue(); }

void MaintenanceModel::Form_Load()
{
    HelpContextID = 29;
    // The hook is optional; when unset, loading does not switch links.
    if (switchToAmplifierLink)
        switchToAmplifierLink();
    if (auto* port = device::peloxPort())
        port->setInputLen(0);
    changed();
}

std::string MaintenanceModel::serialRefusal(const std::string& text)
{
    // A six-character text such as "123456" is refused here before any character is looked at.
    if (static_cast<int>(text.size()) != kSerialLength)
        return "Wrong length";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Lower-case 'a' (97) passes, while 'e' (101) is refused.
        if (c < 32 || c > 99)
            return std::string("A serial number holds only characters with a code from 32 to 99 (digits, capitals, ") +
                   "blanks and most signs): \"" + ch + "\" cannot be written";
    }
    return "";
}

void MaintenanceModel::ReqWriteSerialno_Click()
{
    if (core::MsgBox("Are you sure ?", platform::MsgOkCancel) != platform::MsgOK)
        return;
    if (const auto why = serialRefusal(SerialNo); !why.empty()) {
        core::MsgBox(why);
        return;
    }
    shell::jobQueue().Insert_In_JobQue(*this, WriteSerialJob::WriteSerial, 0LL);
    focusAway();
}

void MaintenanceModel::DoJob(WriteSerialJob job, const shell::JobParam&)
{
    if (job != WriteSerialJob::WriteSerial) {
        core::MsgBox("No such job in Pelox_MaintenanceF");
        return;
    }
    Write_Serialno();
}

void MaintenanceModel::Write_Serialno()
{
    const std::string serial = SerialNo;
    // SerialNo may have been edited after the job was posted, so it is copied and checked again.
    if (const auto why = serialRefusal(serial); !why.empty()) {
        core::MsgBox(why);
        return;
    }
    device::LineHold hold;
    if (!hold) {
        core::MsgBox("The amplifier line is busy with another exchange; the serial number was not written");
        return;
    }
    device::Pelox_Send("ATAC_RESET_SERIAL_NUMBER");
    for (const char ch : serial) {
        const int code = static_cast<unsigned char>(ch);
        // Each character goes as its decimal code, e.g. 'A' sends "ATAC_WRITE_SERIAL_NUMBER 65".
        device::Pelox_Send("ATAC_WRITE_SERIAL_NUMBER " + std::string(code < 10 ? "0" : "") + std::to_string(code));
    }
    // The old answer is cleared and shown as cleared before the check, which can wait up to ten
    // seconds.
    Answer.clear();
    changed();
    device::Pelox_Send("ATAC_PROGRAM_SERIAL_NUMBER?");
    const ReplyLine reply = receiveReplyLine(kCheckReplyMs);
    Answer = "Answer to the serial number check: " + (reply.none() ? noAnswerText(kCheckReplyMs) : reply.text);
    changed();
}

} // namespace amplifier
