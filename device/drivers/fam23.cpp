#include "device/drivers/fam23.h"

#include "device/drivers/busblock.h"
#include "device/drivers/pagedwrite.h"
#include "device/onewire/byteio.h"
#include "device/onewire/session.h"

namespace device {

namespace {

constexpr int PageEndStatus = 0x1F;  // ending offset 31, no partial byte
constexpr int CopyPullupMs = 6;
constexpr int PageSize = 32;

// One page at memory address a through the scratchpad: written, read back and copied
// only when the scratchpad holds the page at the page's own address (another address
// would write the page's data over another page).
UnitCopy copyPage(const MemImage& mi, int a)
{
    sendCommandAndData({0x0F, a & 0xFF, (a >> 8) & 0xFF}, mi, a + 1, a + PageSize);
    uLAN_Access();
    if (readScratchpad(mi, a, PageEndStatus, PageSize, false) != Scratchpad::Holds)
        return UnitCopy::NotSent;
    return copyScratchpad(a, PageEndStatus, CopyPullupMs) ? UnitCopy::Done : UnitCopy::Unconfirmed;
}

const PagedChip chip{PageSize, copyPage, nullptr};

} // namespace

void Read_fam23(MemImage& mi) { readMemoryPages(mi, familyInfo(FamilyDS2433).pages); }

bool Write_fam23_Page(MemImage& mi, int page) { return writePage(mi, page, chip); }

bool Write_fam23(MemImage& mi) { return writePages(mi, chip); }

} // namespace device
