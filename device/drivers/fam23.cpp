#include "device/drivers/fam23.h"

#include "device/drivers/busblock.h"
#include "device/drivers/pagedwrite.h"
#include "device/onewire/byteio.h"
#include "device/onewire/session.h"

namespace device {

namespace {

constexpr int PageSize = 32;

// A whole page at once: ending offset 31, no CRC, 6 ms to copy.
constexpr ScratchpadUnit pageUnit{PageSize, 0x1F, false, 6, false};

UnitCopy copyPage(const MemImage& mi, int a) { return copyThroughScratchpad(mi, a, pageUnit); }

const PagedChip chip{PageSize, copyPage, nullptr};

} // namespace

void Read_fam23(MemImage& mi) { readMemoryPages(mi, familyInfo(FamilyDS2433).pages); }

bool Write_fam23_Page(MemImage& mi, int page) { return writePage(mi, page, chip); }

bool Write_fam23(MemImage& mi) { return writePages(mi, chip); }

} // namespace device
