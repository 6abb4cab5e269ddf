#include "device/drivers/fam2d.h"

#include "core/base/message.h"
#include "device/drivers/busblock.h"
#include "device/drivers/pagedwrite.h"
#include "device/onewire/byteio.h"
#include "device/onewire/session.h"

#include <string>

namespace device {

namespace {

constexpr int RowSize = 8;
constexpr int RowEndStatus = 0x07;  // ending offset 7, no partial byte
constexpr int CopyPullupMs = 10;

// One 8-byte row at memory address a through the scratchpad: written, read back with
// its CRC16 (E/S read from the node, so a partial byte or an earlier copy shows), and
// copied only when it holds exactly the row. Refused: the scratchpad held other bytes
// at the right address, as a protected page makes it.
UnitCopy copyRow(const MemImage& mi, int a)
{
    sendCommandAndData({0x0F, a & 0xFF, (a >> 8) & 0xFF}, mi, a + 1, a + RowSize);

    uLAN_Access();
    const Scratchpad pad = readScratchpad(mi, a, RowEndStatus, RowSize, true);
    if (pad != Scratchpad::Holds)
        return pad == Scratchpad::WrongData ? UnitCopy::Refused : UnitCopy::NotSent;
    return copyScratchpad(a, RowEndStatus, CopyPullupMs) ? UnitCopy::Done : UnitCopy::Unconfirmed;
}

// Tells the user why a page did not take its data.
void reportProtection(int page)
{
    uLAN_Access();
    command({0xF0, 0x80 + page - 1, 0x00});
    MemImage b;
    b.Data.assign(2, 0);
    readData(b, 1, 1);
    const std::string where = "Data memory in page " + std::to_string(page - 1) + " of DS2431, ";
    if (b.Data[1] == 0x55)
        core::MsgBox(where + "is write protected !", platform::MsgOkOnly, "");
    else if (b.Data[1] == 0xAA)
        core::MsgBox(where + "is in EPROM mode !", platform::MsgOkOnly, "");
}

const PagedChip chip{RowSize, copyRow, reportProtection};

} // namespace

void Read_fam2D(MemImage& mi) { readMemoryPages(mi, familyInfo(FamilyDS2431).pages); }

bool Write_fam2D_Page(MemImage& mi, int page) { return writePage(mi, page, chip); }

bool Write_fam2D(MemImage& mi) { return writePages(mi, chip); }

} // namespace device
