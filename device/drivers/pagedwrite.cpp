#include "device/drivers/pagedwrite.h"

#include "device/drivers/busblock.h"
#include "device/drivers/driverstate.h"
#include "device/onewire/byteio.h"
#include "device/onewire/onewiremaster.h"
#include "device/onewire/session.h"
#include "platform/base/onewirecrc.h"

#include <algorithm>
#include <set>

namespace device {

bool pageInImage(const MemImage& mi, int page)
{
    return page >= 1 && page <= mi.Pages && mi.PageSize > 0 &&
           static_cast<int>(mi.Data.size()) >= page * mi.PageSize + 1;
}

bool pageUnchanged(const MemImage& mi, int page)
{
    const int base = (page - 1) * mi.PageSize;
    return mi.DeviceKnown && sameBytes(mi.Data, mi.DeviceData, base + 1, base + mi.PageSize);
}

namespace {

constexpr int ReadMemory = 0xF0;
constexpr int WriteScratchpad = 0x0F;
constexpr int ReadScratchpad = 0xAA;
constexpr int CopyScratchpad = 0x55;
constexpr std::uint8_t CopyDone = 0xAA;  // alternating 1s and 0s after a finished copy

unsigned sumOf(const ByteArray& data, int first, int last)
{
    unsigned sum = 0;
    for (int i = first; i <= last; ++i)
        sum += data[static_cast<std::size_t>(i)];
    return sum;
}

// Reads memory bytes a + 1 .. a + n (image indexes) of the addressed node into bytes[1 .. n].
bool readMemory(int a, int n, ByteArray& bytes)
{
    MemImage check;
    check.Data.assign(static_cast<std::size_t>(n) + 1, 0);
    commandAndRead({ReadMemory, a & 0xFF, (a >> 8) & 0xFF}, check, 1, n);
    bytes = std::move(check.Data);
    return !ioFailed();
}

// One write of a paged EEPROM: what the node holds, unit by unit, as far as it is known
// (from what it held when read, from copies it confirmed, from what it was read back
// holding), and what the node confirmed for the report.
class PagedWriter {
public:
    PagedWriter(MemImage& mi, const PagedChip& chip) : mi_(mi), chip_(chip)
    {
        unit_ = chip.unitSize;
        if (unit_ <= 0 || unit_ > mi.PageSize || mi.PageSize % unit_ != 0)
            unit_ = mi.PageSize;
        perPage_ = mi.PageSize / unit_;
        const int units = mi.Pages * perPage_;
        node_.assign(mi.Data.size(), 0);
        known_.assign(static_cast<std::size_t>(units), false);
        sentFinal_.assign(static_cast<std::size_t>(units), false);
        unverified_.assign(static_cast<std::size_t>(units), false);
        reached_.assign(static_cast<std::size_t>(mi.Pages) + 1, false);
        if (mi.DeviceKnown && mi.DeviceData.size() >= mi.Data.size()) {
            std::copy(mi.DeviceData.begin(), mi.DeviceData.begin() + static_cast<std::ptrdiff_t>(mi.Data.size()),
                      node_.begin());
            known_.assign(known_.size(), true);
        }
    }

    // The whole image, guarded.
    bool writeAll(WriteReport& report)
    {
        // Units are skipped only where the node holds them now: another program may have
        // written it since it was read.
        bool ok = learnAll();
        changed_ = pagesToWrite();
        report.changed = static_cast<int>(changed_.size());
        ok = ok && (changed_.empty() || writeChanged());
        tell(report);
        return ok;
    }

    // One page, tried once.
    bool writeOne(int page)
    {
        if (unitsToCopy(mi_, page).empty())
            return true;
        if (!copyPage(mi_, page))
            return false;
        return verify(mi_, {page}).empty();
    }

private:
    int firstUnit(int page) const { return (page - 1) * perPage_; }
    int address(int u) const { return u * unit_; }
    bool holds(const MemImage& image, int u) const
    {
        return known_[static_cast<std::size_t>(u)] &&
               sameBytes(image.Data, node_, address(u) + 1, address(u) + unit_);
    }
    // The units of the page that differ from what the node holds, ascending.
    std::vector<int> unitsToCopy(const MemImage& image, int page) const
    {
        std::vector<int> units;
        for (int u = firstUnit(page); u < firstUnit(page) + perPage_; ++u)
            if (!holds(image, u))
                units.push_back(u);
        return units;
    }
    // The page's bytes with the units in news taken from image, the rest as the node holds them.
    unsigned sumWith(const MemImage& image, int page, const std::vector<int>& news) const
    {
        unsigned sum = 0;
        for (int u = firstUnit(page); u < firstUnit(page) + perPage_; ++u) {
            const bool isNew = std::find(news.begin(), news.end(), u) != news.end();
            sum += sumOf(isNew ? image.Data : node_, address(u) + 1, address(u) + unit_);
        }
        return sum;
    }

    std::vector<int> pagesToWrite() const
    {
        std::vector<int> pages;
        for (int page = 1; page <= mi_.Pages; ++page)
            if (!unitsToCopy(mi_, page).empty())
                pages.push_back(page);
        return pages;
    }
    int unitsOf(const std::vector<int>& pages) const
    {
        int units = 0;
        for (int page : pages)
            units += static_cast<int>(unitsToCopy(mi_, page).size());
        return units;
    }
    // The guarded page: the first whose checksum unit changes, so that its mend is one copy.
    int guardPage() const
    {
        for (int page : changed_)
            if (!holds(mi_, firstUnit(page)))
                return page;
        return changed_.front();
    }

    // One unit: the node's copy of it is the whole write. The same when the new page
    // would fail its checksum anyway (an erase): there is nothing to guard.
    bool guardNeeded() const
    {
        if (unitsOf(changed_) <= 1)
            return false;
        const int base = (guardPage() - 1) * mi_.PageSize;
        return sumOf(mi_.Data, base + 1, base + mi_.PageSize) % 256 == 0;
    }

    bool writeChanged()
    {
        if (!guardNeeded())
            return writeBatch(changed_, mi_);
        const int g = guardPage();
        guarded_ = true;
        if (changed_.size() == 1 && orderedSafely(g)) {
            checksumLast_ = true;
            completing_ = true;
            return writeBatch(changed_, mi_);
        }
        MemImage guard = mi_;
        poison(guard, g);
        if (!writeBatch({g}, guard))
            return false;
        std::vector<int> others;
        for (int page : changed_)
            if (page != g)
                others.push_back(page);
        if (!writeBatch(others, mi_))
            return false;
        completing_ = true;
        return writeBatch({g}, mi_);
    }

    // The page's changed units with its checksum unit last: every state on the way, some
    // of them new and the rest as the node holds them, fails the page checksum.
    bool orderedSafely(int page) const
    {
        std::vector<int> order = unitsToCopy(mi_, page);
        if (!order.empty() && order.front() == firstUnit(page))
            std::rotate(order.begin(), order.begin() + 1, order.end());
        std::vector<int> news;
        for (std::size_t k = 0; k + 1 < order.size(); ++k) {
            news.push_back(order[k]);
            if (sumWith(mi_, page, news) % 256 == 0)
                return false;
        }
        return true;
    }

    // Page g of guard gets the checksum byte that makes the page fail whichever of its
    // units the node holds in new form, copied in ascending order (the rest as it holds them).
    void poison(MemImage& guard, int g) const
    {
        const int base = (g - 1) * guard.PageSize;
        std::set<unsigned> forbidden;
        std::vector<int> news;
        for (int u = firstUnit(g); u < firstUnit(g) + perPage_; ++u) {
            news.push_back(u);
            // The checksum byte (page byte 1) left out: it is the one to choose.
            forbidden.insert(checksumFor(sumWith(guard, g, news) - guard.Data[static_cast<std::size_t>(base + 1)]));
        }
        unsigned c = 0;
        while (forbidden.count(c))
            ++c;
        guard.Data[static_cast<std::size_t>(base + 1)] = static_cast<std::uint8_t>(c);
    }

    // Reads the page from the node to know what it holds.
    // What the node holds now, every page in one read; false when it cannot be read.
    bool learnAll()
    {
        known_.assign(known_.size(), false);
        if (!openNode(mi_.RomId))
            return false;
        ByteArray bytes;
        const int n = mi_.Pages * mi_.PageSize;
        bool ok = readMemory(0, n, bytes);
        if (ok && mayBeCut(bytes, 1, n))
            ok = stillPresent();
        uLAN_End();
        if (ok)
            for (int page = 1; page <= mi_.Pages; ++page)
                learn(bytes, (page - 1) * mi_.PageSize, page);
        return ok;
    }
    // The node holds the page as bytes[from + 1 .. from + PageSize] of a read.
    void learn(const ByteArray& bytes, int from, int page)
    {
        const int base = (page - 1) * mi_.PageSize;
        for (int i = 1; i <= mi_.PageSize; ++i)
            node_[static_cast<std::size_t>(base + i)] = bytes[static_cast<std::size_t>(from + i)];
        for (int u = firstUnit(page); u < firstUnit(page) + perPage_; ++u) {
            known_[static_cast<std::size_t>(u)] = true;
            unverified_[static_cast<std::size_t>(u)] = false;
        }
    }
    // A read back failed: the copies the node confirmed since the last read are to be made again.
    void forgetCopies(int page)
    {
        for (int u = firstUnit(page); u < firstUnit(page) + perPage_; ++u)
            if (unverified_[static_cast<std::size_t>(u)])
                known_[static_cast<std::size_t>(u)] = false;
    }

    // The pages of image, each tried up to twice: copied, then read back in runs.
    bool writeBatch(const std::vector<int>& pages, const MemImage& image)
    {
        std::vector<int> tries(static_cast<std::size_t>(mi_.Pages) + 1, 0);
        std::vector<int> todo = pages;
        while (!todo.empty()) {
            std::vector<int> copied;
            for (int page : todo) {
                if (unitsToCopy(image, page).empty()) {
                    noteHeld(image, page);
                    continue;
                }
                while (!copyPage(image, page))
                    if (++tries[static_cast<std::size_t>(page)] >= 2)
                        return false;
                copied.push_back(page);
            }
            todo.clear();
            for (int page : verify(image, copied)) {
                if (++tries[static_cast<std::size_t>(page)] >= 2)
                    return false;
                todo.push_back(page);
            }
        }
        return true;
    }

    // Copies the units of the page that differ from what the node holds, in one job.
    bool copyPage(const MemImage& image, int page)
    {
        std::vector<int> units = unitsToCopy(image, page);
        if (checksumLast_ && !units.empty() && units.front() == firstUnit(page))
            std::rotate(units.begin(), units.begin() + 1, units.end());
        // The scratchpad read back, with its address and status, proves that the node answered.
        if (!openNode(mi_.RomId, NodeProof::Reply))
            return false;
        bool ok = true;
        bool refused = false;
        for (int u : units) {
            if (u != units.front())
                uLAN_Access();
            const UnitCopy c = chip_.copyUnit(image, address(u));
            const auto k = static_cast<std::size_t>(u);
            if (c == UnitCopy::Done || c == UnitCopy::Unconfirmed) {
                sent_ = true;
                if (sameBytes(image.Data, mi_.Data, address(u) + 1, address(u) + unit_))
                    sentFinal_[k] = true;
                if (completing_ && u == units.back()) {
                    completingSent_ = true;
                    completingConfirmed_ = c == UnitCopy::Done;
                }
            }
            if (c == UnitCopy::Done) {
                std::copy(image.Data.begin() + address(u) + 1, image.Data.begin() + address(u) + unit_ + 1,
                          node_.begin() + address(u) + 1);
                known_[k] = true;
                unverified_[k] = true;
                landed_ = true;
                continue;
            }
            if (c == UnitCopy::Unconfirmed)
                known_[k] = false;
            refused = c == UnitCopy::Refused;
            ok = false;
            break;
        }
        ok = ok && !ioFailed();
        if (refused && chip_.pageRefused)
            chip_.pageRefused(page);
        uLAN_End();
        return ok;
    }

    // Reads the pages back, neighbours in one read; what is read is what the node holds.
    // The pages that do not hold image's bytes.
    std::vector<int> verify(const MemImage& image, const std::vector<int>& pages)
    {
        std::vector<int> wrong;
        std::size_t i = 0;
        while (i < pages.size()) {
            std::size_t j = i;
            while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1)
                ++j;
            const int first = pages[i];
            const int n = (pages[j] - first + 1) * mi_.PageSize;
            const int base = (first - 1) * mi_.PageSize;
            ByteArray bytes;
            const bool read = openNode(mi_.RomId, NodeProof::Reply) && readMemory(base, n, bytes);
            const auto matches = [&](int page) {
                const int from = (page - first) * mi_.PageSize;
                return read && sameBytes(ByteArray(bytes.begin() + from, bytes.end()),
                                         ByteArray(image.Data.begin() + base + from, image.Data.end()), 1,
                                         mi_.PageSize);
            };
            // A read that matches is the node's answer. One that does not, or that may have
            // been cut off (the node left: FFh from then on), counts once the node still answers.
            bool answered = read && !mayBeCut(bytes, 1, n);
            for (std::size_t k = i; k <= j && answered; ++k)
                answered = matches(pages[k]);
            if (read && !answered)
                answered = stillPresent();
            for (std::size_t k = i; k <= j; ++k) {
                const int page = pages[k];
                const int from = (page - first) * mi_.PageSize;
                const bool erased = allErased(image.Data, base + from + 1, base + from + mi_.PageSize);
                if (matches(page) && (answered || !erased)) {
                    learn(bytes, from, page);
                    noteHeld(image, page);
                    continue;
                }
                wrong.push_back(page);
                if (!answered) {
                    forgetCopies(page);
                    continue;
                }
                learn(bytes, from, page);
                // A page that did not take its data: the chip may tell why.
                if (chip_.pageRefused)
                    chip_.pageRefused(page);
            }
            uLAN_End();
            i = j + 1;
        }
        return wrong;
    }

    void noteHeld(const MemImage& image, int page)
    {
        const int base = (page - 1) * mi_.PageSize;
        if (sameBytes(image.Data, mi_.Data, base + 1, base + mi_.PageSize))
            reached_[static_cast<std::size_t>(page)] = true;
    }

    void tell(WriteReport& report) const
    {
        report.sent = sent_;
        report.reached = 0;
        report.mayHave = 0;
        for (int page : changed_) {
            if (reached_[static_cast<std::size_t>(page)]) {
                ++report.reached;
                continue;
            }
            bool may = false;
            bool can = true;
            for (int u = firstUnit(page); u < firstUnit(page) + perPage_; ++u) {
                const auto k = static_cast<std::size_t>(u);
                may = may || sentFinal_[k];
                can = can && (holds(mi_, u) || (!known_[k] && sentFinal_[k]));
            }
            report.mayHave += may && can ? 1 : 0;
        }
        const bool everyPage = report.reached == report.changed;
        report.incomplete = guarded_ && !everyPage && landed_ && !completingSent_;
        report.maybeIncomplete = guarded_ && !everyPage && sent_ && !report.incomplete && !completingConfirmed_;
    }

    MemImage& mi_;
    const PagedChip& chip_;
    int unit_ = 0;
    int perPage_ = 1;
    ByteArray node_;                // what the node holds, indexed as Data
    std::vector<bool> known_;       // per unit: node_ holds it
    std::vector<bool> sentFinal_;   // per unit: a copy of its new bytes was sent
    std::vector<bool> unverified_;  // per unit: known from a confirmed copy, not read back yet
    std::vector<bool> reached_;     // per page: read back holding its new bytes
    std::vector<int> changed_;
    bool guarded_ = false;          // every state on the way fails a checksum
    bool checksumLast_ = false;
    bool completing_ = false;       // the copies under way complete the write
    bool completingSent_ = false;
    bool completingConfirmed_ = false;
    bool landed_ = false;           // the node confirmed a copy
    bool sent_ = false;
};

enum class Scratchpad {
    Holds,      // the bytes sent, at the target address
    WrongPlace, // another address or status, or the node did not answer
    WrongData,  // right address, other bytes (a protected page) or a wrong CRC
};
// Reads the scratchpad back ([AA FF FF FF] and what follows): it holds what was sent
// when it names the target address a with the ending status es (no partial byte, no
// copy yet) and the n bytes that follow equal mi.Data[a + 1 .. a + n]. withCrc: the
// inverted CRC16 of the command and everything read follows and must be right. On the
// amplifier link nothing more is read once the address is wrong; the adapter reads it
// all in one exchange.
Scratchpad readScratchpad(const MemImage& mi, int a, int es, int n, bool withCrc)
{
    MemImage pad;
    const int count = n + (withCrc ? 2 : 0);
    pad.Data.assign(static_cast<std::size_t>(count) + 1, 0);
    const bool merged = oneWireMaster().mergesBlocks();
    const ByteArray status = merged ? commandAndRead({ReadScratchpad, 0xFF, 0xFF, 0xFF}, pad, 1, count)
                                    : command({ReadScratchpad, 0xFF, 0xFF, 0xFF});
    if (ioFailed() || status.size() < 4 || status[1] != (a & 0xFF) || status[2] != ((a >> 8) & 0xFF) ||
        status[3] != es)
        return Scratchpad::WrongPlace;
    if (!merged)
        readData(pad, 1, count);
    if (ioFailed())
        return Scratchpad::WrongPlace;
    if (!sameBytes(pad.Data, ByteArray(mi.Data.begin() + a, mi.Data.end()), 1, n))
        return Scratchpad::WrongData;
    if (!withCrc)
        return Scratchpad::Holds;
    ByteArray covered{static_cast<std::uint8_t>(ReadScratchpad), status[1], status[2], status[3]};
    covered.insert(covered.end(), pad.Data.begin() + 1, pad.Data.begin() + 1 + n);
    const auto crc = static_cast<std::uint16_t>(~platform::crc16(covered) & 0xFFFF);
    const bool crcRight = pad.Data[static_cast<std::size_t>(n + 1)] == (crc & 0xFF) &&
                          pad.Data[static_cast<std::size_t>(n + 2)] == (crc >> 8);
    return crcRight ? Scratchpad::Holds : Scratchpad::WrongData;
}

// Copies the scratchpad with the authorisation [55 TA1 TA2 E/S], holds the pull-up for
// ms and reads the byte that follows: true when the node reports the copy done (AAh).
bool copyScratchpad(int a, int es, int ms)
{
    uLAN_Access();
    commandThenPullup({CopyScratchpad, a & 0xFF, (a >> 8) & 0xFF, es}, ms);
    const std::uint8_t done = Touch_Byte(0xFF);
    return !ioFailed() && done == CopyDone;
}

} // namespace

UnitCopy copyThroughScratchpad(const MemImage& image, int a, const ScratchpadUnit& unit)
{
    sendCommandAndData({WriteScratchpad, a & 0xFF, (a >> 8) & 0xFF}, image, a + 1, a + unit.size);
    uLAN_Access();
    const Scratchpad pad = readScratchpad(image, a, unit.endStatus, unit.size, unit.withCrc);
    if (pad != Scratchpad::Holds)
        return pad == Scratchpad::WrongData && unit.showsRefusal ? UnitCopy::Refused : UnitCopy::NotSent;
    return copyScratchpad(a, unit.endStatus, unit.copyPullupMs) ? UnitCopy::Done : UnitCopy::Unconfirmed;
}

bool writePage(MemImage& mi, int page, const PagedChip& chip)
{
    if (!pageInImage(mi, page))
        return false;
    return PagedWriter(mi, chip).writeOne(page);
}

bool writePages(MemImage& mi, const PagedChip& chip)
{
    WriteReport& report = driverState().lastWrite;
    report = WriteReport{};
    report.known = true;
    if (mi.PageSize <= 0 || mi.Pages <= 0 || static_cast<int>(mi.Data.size()) < mi.byteCount() + 1)
        return false;
    return PagedWriter(mi, chip).writeAll(report);
}

} // namespace device
