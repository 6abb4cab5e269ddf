/*
 * Reads and writes a node whose 32-byte data memory can sit behind an 8-byte register that is
 * locked once. Read_fam14 builds either a 32-byte image or a 40-byte one with the register in
 * Data[1..8] and the data memory after it. Write_fam14 fills the register scratchpad while the
 * register is unlocked, then the data scratchpad, then copies, and reads the node back to compare.
 * The register is locked only after that comparison passes. Each write resets
 * driverState().lastWrite and records in it how far the write got.
 */
#include "device/drivers/fam14.h"

#include "core/base/message.h"
#include "device/drivers/busblock.h"
#include "device/drivers/confirmation.h"
#include "device/drivers/driverstate.h"
#include "device/onewire/byteio.h"
#include "device/onewire/session.h"

namespace device {

namespace {

// The third byte of a status read equals this only when the register is locked; any other value
// counts as unlocked.
constexpr std::uint8_t LockedStatus = 0xFC;
// The chip's programming time for a copy or a lock (tPROG).
constexpr int CopyPullupMs = 10;

void message(const std::string& text) { core::ShowMessage(text, platform::MsgOkOnly, ""); }

// Status register of the selected node.
std::uint8_t readStatus()
{
    command({0x66, 0x00});
    return Touch_Byte(0xFF);
}

// The locked register of the selected node equals the image's Data[1 .. 8].
bool registerHolds(const MemImage& mi)
{
    // Index 0 is unused, so the register lands in Data[1..8], where the image keeps it.
    MemImage reg;
    reg.Data.assign(9, 0);
    uLAN_Access();
    command({0xC3, 0x00});
    readData(reg, 1, 8);
    // An I/O failure counts as a mismatch even when the bytes read happen to match.
    return !ioFailed() && sameBytes(reg.Data, mi.Data, 1, 8);
}

// Locks the register of the node with what its register scratchpad holds; true when
// the node then reports it locked and its register holds the image's Data[1 .. 8].
bool lockRegister(const MemImage& mi)
{
    if (!openNode(mi.RomId))
        return false;
    // A register that is already locked is not programmed again; only its contents are checked.
    bool locked = command({0x66, 0x00, 0xFF})[2] == LockedStatus;
    if (!locked) {
        uLAN_Access();
        // The lock programs EEPROM cells: the line stays powered as after a copy.
        commandThenPullup({0x5A, 0xA5}, CopyPullupMs);
        uLAN_Access();
        locked = readStatus() == LockedStatus && !ioFailed();
    }
    locked = locked && registerHolds(mi);
    uLAN_End();
    return locked;
}

} // namespace

void Read_fam14(MemImage& mi, bool fullImage)
{
    mi.Pages = 1;
    mi.ChecksumOK = false;
    mi.RomUsed = false;
    if (!openNode(mi.RomId)) {
        mi.ReadOK = false;
        return;
    }
    mi.RomUsed = command({0x66, 0x00, 0xFF})[2] == LockedStatus;

    int base;
    // The 40-byte layout is chosen unless the node id is the short-image id or a partial read
    // finds the register unlocked. For example, fullImage false on a locked node still gives 40
    // bytes.
    if (mi.RomId == kFam14ShortImageId || (!fullImage && !mi.RomUsed)) {
        mi.PageSize = 32;
        mi.Data.assign(33, 0);
        base = 1;
    } else {
        mi.PageSize = 40;
        mi.Data.assign(41, 0);
        uLAN_Access();
        command({0xC3, 0x00});
        readData(mi, 1, 8);
        base = 9;
    }
    uLAN_Access();
    command({0xF0, 0x00});
    readData(mi, base, base + 31);
    bool ok = !ioFailed();
    // Bytes that may show a cut-off read are accepted only if the node still answers.
    if (ok && mayBeCut(mi.Data, 1, mi.PageSize))
        ok = stillPresent();
    uLAN_End();
    mi.ReadOK = ok;
}

std::optional<bool> fam14RegisterLocked(const std::string& RomId)
{
    if (!openNode(RomId))
        return std::nullopt;
    const bool locked = command({0x66, 0x00, 0xFF})[2] == LockedStatus;
    const bool failed = ioFailed();
    uLAN_End();
    if (failed)
        return std::nullopt;
    return locked;
}

bool Write_fam14(MemImage& mi, bool& confirmed)
{
    if (mi.RomUsed && mi.PageSize != 40) {
        core::MsgBox("Error in allocated memory size, please report error in Write_fam14, ID 0.4.68",
                     platform::MsgOkOnly, "");
        return false;
    }
    if (!mi.RomUsed && mi.PageSize != 32) {
        core::MsgBox("Error in allocated memory size, please report error in Write_fam14, ID 0.4.70",
                     platform::MsgOkOnly, "");
        return false;
    }
    const int size = mi.PageSize;
    // Data[0] is unused, so the image must reach index size.
    if (static_cast<int>(mi.Data.size()) < size + 1)
        return false;
    // The node copies its whole memory at once: it holds the old image or the new one.
    WriteReport& report = driverState().lastWrite;
    report = WriteReport{};
    report.known = true;
    // An image equal to what the node is known to hold writes nothing and leaves changed at 0.
    if (mi.DeviceKnown && sameBytes(mi.Data, mi.DeviceData, 1, size))
        return true;
    report.changed = 1;

    MemImage back;
    // back keeps the RomId, so the same node can be read back after the copy.
    Copy_MemImage(mi, back);

    bool locked = false;
    // When the node cannot be opened nothing is sent, and the read-back below decides the result.
    if (openNode(mi.RomId)) {
        locked = readStatus() == LockedStatus;
        if (!mi.RomUsed && locked) {
            message("ROM allready used, the selected format requires that the ROM is not used");
            uLAN_End();
            return false;
        }
        if (mi.RomUsed && locked && !registerHolds(mi)) {
            // The data memory is left alone: it would no longer match the register.
            message("Comparing ROM failed");
            uLAN_End();
            return false;
        }
        // confirmed is passed both ways: true on entry skips the question, and the answer goes
        // back to the caller.
        if (mi.RomUsed && !locked && !confirmed) {
            confirmed = confirmProgramming("Are you sure you will Write and Lock the ROM ?", ConfirmBox::Wrapper);
            if (!confirmed) {
                uLAN_End();
                return false;
            }
        }
        if (mi.RomUsed && !locked) {
            uLAN_Access();
            command({0x99, 0x00});
            sendData(mi, 1, 8);
        }
        uLAN_Access();
        command({0x0F, 0x00});
        if (mi.RomUsed)
            sendData(mi, 9, 40);
        else
            sendData(mi, 1, 32);
        uLAN_Access();
        report.sent = true;
        // This is set before the copy command because the node may hold the new bytes even if the
        // exchange fails afterwards.
        report.mayHave = 1;
        commandThenPullup({0x55, 0xA5}, CopyPullupMs);
        uLAN_End();
    }

    // Reading with fullImage equal to RomUsed gives the 40-byte layout for a ROM image, so the
    // register bytes are compared too.
    Read_fam14(back, mi.RomUsed);
    if (!back.ReadOK) {
        message("Comparing failed");
        return false;
    }
    if (mi.RomUsed && locked && !sameBytes(back.Data, mi.Data, 1, 8)) {
        message("Comparing ROM failed");
        return false;
    }
    // For example, a 40-byte ROM image written to the short-image id reads back as 32 bytes and
    // fails here.
    if (back.PageSize != mi.PageSize) {
        message("Number of bytes to program does not match");
        return false;
    }
    if (!sameBytes(back.Data, mi.Data, 1, size)) {
        message("Comparing failed");
        return false;
    }
    report.reached = 1;
    report.mayHave = 0;
    // The lock comes last, after the data memory is verified, and only when the register was
    // unlocked and the write was confirmed.
    if (confirmed && mi.RomUsed && !locked && !lockRegister(mi)) {
        message("Comparing ROM failed");
        return false;
    }
    return true;
}

} // namespace device
