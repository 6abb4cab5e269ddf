#pragma once
// What the page writers of the scratchpad EEPROMs share.

#include "device/memimage/memimage.h"

namespace device {

// The page (1-based) is one of the image's pages and the image holds all its bytes.
bool pageInImage(const MemImage& mi, int page);
// The page (1-based) equals what the node held when it was read, so nothing is sent.
bool pageUnchanged(const MemImage& mi, int page);
// How the copy of one unit through the scratchpad ended.
enum class UnitCopy {
    Done,         // the node reported the copy done
    NotSent,      // the scratchpad did not hold the unit at its address: nothing copied
    Refused,      // as NotSent, with other bytes at the right address (a protected page)
    Unconfirmed,  // the copy was sent and the node did not report it done
};

// How a chip takes one unit through its scratchpad.
struct ScratchpadUnit {
    int size;             // bytes of one unit
    int endStatus;        // E/S once the unit is in: ending offset, no partial byte
    bool withCrc;         // the read back ends with the inverted CRC16
    int copyPullupMs;     // the pull-up held while the node copies
    bool showsRefusal;    // other bytes at the right address mean a protected page
};
// One unit at memory address a: image.Data[a + 1 .. a + size] written to the scratchpad
// ([0F TA1 TA2] and the bytes), read back, and copied with the authorisation only when
// the scratchpad holds exactly the unit at its own address (another address would write
// its data over another unit). The node is selected and addressed by the job.
UnitCopy copyThroughScratchpad(const MemImage& image, int a, const ScratchpadUnit& unit);

// The chip's own part of a paged write.
struct PagedChip {
    int unitSize;  // bytes the node copies at once; 0: a whole page
    // Copies image.Data[a + 1 .. a + unit] to memory address a through the scratchpad of
    // the node the job selected and addressed.
    UnitCopy (*copyUnit)(const MemImage& image, int a);
    // Tells the user why the page (1-based) did not take its data, the node selected;
    // nullptr: nothing to tell.
    void (*pageRefused)(int page);
};

// Writes one page (1-based): the units that differ from what the node held (all when
// that is not known), then the page read back. True when the node holds the page.
bool writePage(MemImage& mi, int page, const PagedChip& chip);
// Writes the image: of each page only the units that differ from what the node holds
// (all when that is not known), each page tried up to twice; false at the first page
// that fails both tries. Pages are read back in runs of neighbouring pages, and what
// a read shows is what the node holds from then on. A write of more than one unit is
// ordered so that a cut one reads back as a failed checksum: a single page with its
// checksum unit last when every step on the way fails its checksum; otherwise the
// first changed page goes first with a checksum byte that makes it fail in every state
// its units can be left in, the other pages follow, and that page's checksum unit comes
// again last. driverState().lastWrite says how far it got.
bool writePages(MemImage& mi, const PagedChip& chip);

} // namespace device
