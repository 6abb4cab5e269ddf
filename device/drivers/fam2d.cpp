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

// An 8-byte row: ending offset 7, read back with its CRC16 (E/S read from the node, so a
// partial byte or an earlier copy shows), 10 ms to copy; other bytes at the right
// address are a protected page.
constexpr ScratchpadUnit rowUnit{RowSize, 0x07, true, 10, true};

UnitCopy copyRow(const MemImage& mi, int a) { return copyThroughScratchpad(mi, a, rowUnit); }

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
