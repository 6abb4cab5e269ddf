// The EEPROM writers copy only the units (DS2433 page, DS2431 row, DS2430A memory)
// that differ from what the node holds, the guard of a write of several pages costing
// one unit; a write cut at any copy says how far it got, and what it says is what the
// node reads.
#include "driverfixture.h"

#include "device/drivers/fam14.h"
#include "device/drivers/fam23.h"
#include "device/drivers/fam2d.h"
#include "device/drivers/memorynode.h"
#include "device/memimage/memimage.h"
#include "sim/onewire/simds2430.h"
#include "sim/onewire/simscratcheeprom.h"
#include "tests/support/patternimage.h"

using namespace drivertest;
using platform::sim::SimDs2430;
using platform::sim::SimDs2431;
using platform::sim::SimDs2433;

namespace {

struct CopyRow {
    const char* name;
    std::uint8_t family;
    std::vector<int> changedAt;  // memory addresses whose byte changes (page checksums follow)
    std::vector<int> copies;     // the copies' target addresses in order (DS2430A: 0)
};

void PrintTo(const CopyRow& r, std::ostream* os) { *os << r.name; }

// The start of every unit (8-byte row, 32-byte page) of the memory, then the first one
// again.
std::vector<int> everyUnit(int memorySize, int unitSize)
{
    std::vector<int> v;
    for (int a = 0; a < memorySize; a += unitSize)
        v.push_back(a);
    v.push_back(0x00);
    return v;
}

// A byte in every row (or page) of the memory.
std::vector<int> byteIn(int units, int unitSize, int at = 3)
{
    std::vector<int> v;
    for (int u = 0; u < units; ++u)
        v.push_back(u * unitSize + at);
    return v;
}

class UnitCopies : public DriverFixture, public ::testing::WithParamInterface<CopyRow> {
protected:
    // An image of the node's memory with a pattern and right page checksums.
    static device::MemImage pattern(const platform::sim::SimNode& node, int seed)
    {
        const int pages = node.rom().family() == 0x23 ? 16 : node.rom().family() == 0x2D ? 4 : 1;
        return testing_support::patternImage(node.rom().nodeId(), pages, 32, seed);
    }
    bool write(device::MemImage& mi)
    {
        bool confirmed = false;
        switch (GetParam().family) {
        case 0x14:
            return device::Write_fam14(mi, confirmed);
        case 0x23:
            return device::Write_fam23(mi);
        default:
            return device::Write_fam2D(mi);
        }
    }
};

TEST_P(UnitCopies, CopiesOnlyWhatDiffersFromTheNode)
{
    const CopyRow& row = GetParam();
    platform::sim::SimNode& node = addFamily(GetParam().family);
    const device::MemImage old = pattern(node, 5);
    setContents(node, std::vector<std::uint8_t>(old.Data.begin() + 1, old.Data.end()));
    device::MemImage mi = old;
    for (int a : row.changedAt)
        mi.Data[static_cast<std::size_t>(a + 1)] ^= 0x5A;
    device::Set_Page_Checksums(mi);
    mi.DeviceKnown = true;
    mi.DeviceData = old.Data;

    net->clearTranscript();
    EXPECT_TRUE(write(mi));
    EXPECT_EQ(copiedAddresses(), row.copies);
    EXPECT_EQ(contents(node), std::vector<std::uint8_t>(mi.Data.begin() + 1, mi.Data.end()));
    // Nothing to copy: the DS2430A sends nothing at all; a paged EEPROM only reads what
    // the node holds now.
    if (row.copies.empty() && row.family == 0x14) {
        EXPECT_TRUE(net->transcript().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, UnitCopies,
    ::testing::Values(
        // The byte's row, then its page's checksum row: every step fails the checksum.
        CopyRow{"DS2431OneByte", 0x2D, {0x35}, {0x30, 0x20}},
        CopyRow{"DS2431OneByteInTheChecksumRow", 0x2D, {0x23}, {0x20}},
        // Page 1 with a failing checksum (its checksum row and the changed row), page 3's
        // two rows, then page 1's checksum row alone.
        CopyRow{"DS2431TwoPagesGuarded", 0x2D, {0x0A, 0x52}, {0x00, 0x08, 0x40, 0x50, 0x00}},
        CopyRow{"DS2431EveryRowGuarded", 0x2D, byteIn(16, 8), everyUnit(128, 8)},
        CopyRow{"DS2431Unchanged", 0x2D, {}, {}},
        CopyRow{"DS2433OneByte", 0x23, {0x45}, {0x40}},
        CopyRow{"DS2433TwoPagesGuarded", 0x23, {0x05, 0x45}, {0x00, 0x40, 0x00}},
        CopyRow{"DS2433EveryPageGuarded", 0x23, byteIn(16, 32), everyUnit(512, 32)},
        CopyRow{"DS2433Unchanged", 0x23, {}, {}},
        // The whole memory is one unit.
        CopyRow{"DS2430AOneByte", 0x14, {0x05}, {0}},
        CopyRow{"DS2430AEveryByte", 0x14, byteIn(32, 1, 0), {0}},
        CopyRow{"DS2430AUnchanged", 0x14, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A DS2431 page whose changed rows could pass the checksum on the way (one row's bytes
// swapped: its sum stays) is guarded as a write of several pages is.
TEST_F(DriverFixture, ARowChangeThatKeepsThePageSumIsGuarded)
{
    SimDs2431& node = add<SimDs2431>(0x2D);
    device::MemImage old;
    old.RomId = node.rom().nodeId();
    old.Pages = 4;
    old.PageSize = 32;
    old.dimension();
    for (int i = 1; i <= 128; ++i)
        old.Data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    device::Set_Page_Checksums(old);
    std::copy(old.Data.begin() + 1, old.Data.end(), node.memory().begin());
    device::MemImage mi = old;
    std::swap(mi.Data[0x11], mi.Data[0x12]);  // row 2 of page 1: the sum stays
    mi.Data[0x04] ^= 0x01;                     // row 0 too, the checksum follows
    device::Set_Page_Checksums(mi);
    mi.DeviceKnown = true;
    mi.DeviceData = old.Data;

    net->clearTranscript();
    EXPECT_TRUE(device::Write_fam2D(mi));
    // Row 2 alone would pass with the old row 0; row 0 alone too: row 0 goes first with a
    // checksum that fails either way.
    EXPECT_EQ(copiedAddresses(), (std::vector<int>{0x00, 0x10, 0x00}));
}

// Where a write is cut, in slots from the last bit of a copy command: six bytes before
// the end of the scratchpad read back before it (Match ROM and the command come between),
// right after the command (the copy runs, unconfirmed), after the byte that confirms it.
constexpr int InReadBack = -8 * (6 + 9 + 4);
constexpr int cutsAround[] = {InReadBack, 0, 8};

// What the node reads after a write, told apart.
enum class Reads { Old, New, FailedChecksum, Other };

struct CutRow {
    const char* name;
    std::uint8_t family;
    std::vector<int> tedsBytes;  // the TEDS bytes the edit changes
};

void PrintTo(const CutRow& r, std::ostream* os) { *os << r.name; }

class CutAtEachCopy : public DriverFixture, public ::testing::WithParamInterface<CutRow> {
protected:
    // Read with the node back on the bus.
    core::TedsBuf readBack(platform::sim::SimNode& node)
    {
        node.setConnected(true);
        return DriverFixture::readBack(node);
    }
};

TEST_P(CutAtEachCopy, SaysHowFarItGotAndTheNodeReadsAsSaid)
{
    platform::sim::SimNode& node = addFamily(GetParam().family);
    const bool draft = GetParam().family == 0x14;
    bool confirmed = false;
    core::TedsBuf first = image(node, draft, 3);
    ASSERT_TRUE(device::Write_Node(first, confirmed));
    const auto old = contents(node);
    const core::TedsBuf before = readBack(node);
    ASSERT_EQ(before.Status, core::TedsStatusReadOk);
    core::TedsBuf edit = before;
    for (int i : GetParam().tedsBytes)
        edit.Bytes[static_cast<std::size_t>(i)] ^= 0x5A;
    core::BytesToBits(edit);

    // A whole write shows where its copies go.
    core::TedsBuf probe = edit;
    net->clearTranscript();
    ASSERT_TRUE(device::Write_Node(probe, confirmed));
    const auto copies = copiesSent();
    ASSERT_FALSE(copies.empty());
    const auto news = contents(node);

    for (std::size_t k = 0; k < copies.size(); ++k) {
        for (int after : cutsAround) {
            const long long at = copies[k].slot + after;
            SCOPED_TRACE("copy " + std::to_string(k) + ", cut after slot " + std::to_string(at));
            setContents(node, old);
            node.setConnected(true);
            core::TedsBuf tb = readBack(node);
            ASSERT_EQ(tb.Status, core::TedsStatusReadOk);
            tb.Bytes = edit.Bytes;
            core::BytesToBits(tb);
            node.faults().vanishAfterSlots = static_cast<std::uint64_t>(at);
            device::WriteReport report;
            EXPECT_FALSE(device::Write_Node(tb, confirmed, &report));
            node.faults().vanishAfterSlots.reset();
            const std::string said = device::failedWriteText(report);
            SCOPED_TRACE(said);

            const core::TedsBuf back = readBack(node);
            Reads reads = Reads::Other;
            if (back.Status == core::TedsStatusCrcError)
                reads = Reads::FailedChecksum;
            else if (back.Status == core::TedsStatusReadOk && tedsBytes(back) == tedsBytes(before))
                reads = Reads::Old;
            else if (back.Status == core::TedsStatusReadOk && tedsBytes(back) == tedsBytes(edit))
                reads = Reads::New;
            ASSERT_NE(reads, Reads::Other) << "a TEDS with right checksums and mixed content";

            EXPECT_TRUE(report.known);
            const auto now = contents(node);
            if (!report.sent) {
                EXPECT_EQ(now, old);
            }
            // The pages told reached hold their new bytes.
            EXPECT_LE(report.reached, pagesHoldingEdit(old, news, now));
            const bool toldIncomplete = said.find("is left with an incomplete TEDS") != std::string::npos;
            const bool toldMaybe = said.find("may be left with an incomplete TEDS") != std::string::npos;
            if (reads == Reads::FailedChecksum) {
                EXPECT_TRUE(toldIncomplete || toldMaybe);
            }
            if (toldIncomplete) {
                EXPECT_EQ(reads, Reads::FailedChecksum);
            }
            EXPECT_EQ(said.rfind("nothing reached the node", 0) == 0, !report.sent);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, CutAtEachCopy,
                         ::testing::Values(CutRow{"DS2431OneByte", 0x2D, {40}}, CutRow{"DS2431TwoPages", 0x2D, {5, 70}},
                                           CutRow{"DS2433OneByte", 0x23, {40}},
                                           CutRow{"DS2433ThreePages", 0x23, {5, 100, 400}},
                                           CutRow{"DS2430AOneByte", 0x14, {7}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The DS2431 edit of two pages cut at each of its copies: what the answer says.
TEST_F(DriverFixture, ADs2431WriteOfTwoPagesCutAtEachCopySaysWhatTheNodeHolds)
{
    SimDs2431& node = add<SimDs2431>(0x2D);
    bool confirmed = false;
    core::TedsBuf first = image(node, false, 3);
    ASSERT_TRUE(device::Write_Node(first, confirmed));
    const auto old = node.memory();
    core::TedsBuf edit = blank(node);
    device::Read_Node(edit, false);
    // Page 1's second row, page 3's third.
    edit.Bytes[10] ^= 0x5A;
    edit.Bytes[80] ^= 0x5A;
    core::BytesToBits(edit);
    core::TedsBuf probe = edit;
    net->clearTranscript();
    ASSERT_TRUE(device::Write_Node(probe, confirmed));
    const auto copies = copiesSent();
    ASSERT_EQ(copiedAddresses(), (std::vector<int>{0x00, 0x08, 0x40, 0x50, 0x00}));

    const std::string left = "; the node is left with an incomplete TEDS, which fails its checksum until it is written again";
    const std::string mayBe = "; the node may be left with an incomplete TEDS, which fails its checksum until it is written again";
    struct Cut {
        std::size_t copy;
        int after;  // slots from the copy's last bit: see cutsAround
        std::string text;
        core::TedsStatus reads;
    };
    const auto failed = core::TedsStatusCrcError;
    const auto ok = core::TedsStatusReadOk;
    const Cut cuts[] = {
        {0, InReadBack, "nothing reached the node", ok},
        {0, 0, "0 of 2 changed pages reached the node" + mayBe, failed},
        {0, 8, "0 of 2 changed pages reached the node" + left, failed},
        {1, 0, "0 of 2 changed pages reached the node" + left, failed},
        {2, 8, "0 of 2 changed pages reached the node" + left, failed},
        {3, InReadBack, "0 of 2 changed pages reached the node" + left, failed},
        {3, 0, "0 of 2 changed pages reached the node, one more may have" + left, failed},
        {3, 8, "0 of 2 changed pages reached the node, one more may have" + left, failed},
        {4, InReadBack, "1 of 2 changed pages reached the node" + left, failed},
        {4, 0, "1 of 2 changed pages reached the node, one more may have" + mayBe, ok},
        {4, 8, "1 of 2 changed pages reached the node, one more may have", ok},
    };
    for (const Cut& cut : cuts) {
        const long long at = copies[cut.copy].slot + cut.after;
        SCOPED_TRACE("copy " + std::to_string(cut.copy) + ", cut after slot " + std::to_string(at));
        node.memory() = old;
        node.setConnected(true);
        core::TedsBuf tb = blank(node);
        device::Read_Node(tb, false);
        tb.Bytes = edit.Bytes;
        core::BytesToBits(tb);
        node.faults().vanishAfterSlots = static_cast<std::uint64_t>(at);
        device::WriteReport report;
        EXPECT_FALSE(device::Write_Node(tb, confirmed, &report));
        node.faults().vanishAfterSlots.reset();
        node.setConnected(true);
        EXPECT_EQ(device::failedWriteText(report), cut.text);
        core::TedsBuf back = blank(node);
        device::Read_Node(back, false);
        EXPECT_EQ(back.Status, cut.reads);
    }
}

} // namespace
