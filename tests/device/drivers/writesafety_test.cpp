// A write reported done means the node holds the whole new TEDS: also when the node's
// memory changed after it was read (another program wrote it), and when a copy the node
// confirms did not take. A failed write leaves the old TEDS, the new one or a failed
// checksum, and its answer says which.
#include "driverfixture.h"

#include "device/drivers/memorynode.h"
#include "sim/onewire/simds2430.h"
#include "sim/onewire/simscratcheeprom.h"

#include <set>

using namespace drivertest;
using platform::sim::SimDs2430;
using platform::sim::SimDs2431;
using platform::sim::SimDs2433;
using platform::sim::SimNode;

namespace {

// The raw image a TEDS packs into, as the node would hold it.
std::vector<std::uint8_t> packed(const core::TedsBuf& tb)
{
    device::MemImage mi;
    device::Build_MemImage(const_cast<core::TedsBuf&>(tb), mi);
    return std::vector<std::uint8_t>(mi.Data.begin() + 1, mi.Data.end());
}

struct ChangedRow {
    const char* name;
    std::uint8_t family;
    int editedByte;            // the TEDS byte the user edits
    std::vector<int> foreign;  // memory addresses another program changed after the read
};

void PrintTo(const ChangedRow& r, std::ostream* os) { *os << r.name; }

class ChangedSinceRead : public DriverFixture, public ::testing::WithParamInterface<ChangedRow> {};

// Another program writes a TEDS of its own (right checksums) between the read and the
// write; the edit touches other units. Done must mean the node holds the edit.
TEST_P(ChangedSinceRead, AWriteReportedDoneLeavesTheEditOnTheNode)
{
    const ChangedRow& row = GetParam();
    SimNode& node = addFamily(GetParam().family);
    const bool draft = row.family == 0x14;
    bool confirmed = false;
    core::TedsBuf first = image(node, draft, 3);
    ASSERT_TRUE(device::Write_Node(first, confirmed));

    core::TedsBuf tb = blank(node);
    device::Read_Node(tb, false);
    ASSERT_EQ(tb.Status, core::TedsStatusReadOk);

    // The other program's TEDS: the same with other bytes at the addresses, checksums right.
    core::TedsBuf theirs = tb;
    auto mem = packed(theirs);
    for (int a : row.foreign)
        mem[static_cast<std::size_t>(a)] ^= 0x33;
    device::MemImage other;
    device::Build_MemImage(theirs, other);
    std::copy(mem.begin(), mem.end(), other.Data.begin() + 1);
    if (row.family == 0x14 && !draft)
        device::Set_fam14_Checksum(other);
    else
        device::Set_Page_Checksums(other);
    setContents(node, std::vector<std::uint8_t>(other.Data.begin() + 1, other.Data.end()));

    tb.Bytes[static_cast<std::size_t>(row.editedByte)] ^= 0x5A;
    core::BytesToBits(tb);
    const core::TedsBuf edit = tb;
    device::WriteReport report;
    const bool done = device::Write_Node(tb, confirmed, &report);

    core::TedsBuf back = blank(node);
    device::Read_Node(back, false);
    if (done) {
        EXPECT_EQ(contents(node), packed(edit)) << "a write reported done left bytes the node held before it";
        EXPECT_EQ(tedsBytes(back), tedsBytes(edit));
    } else {
        // Failed: the node reads as theirs, ours or a failed checksum.
        const bool failedSum = back.Status == core::TedsStatusCrcError;
        const bool ours = back.Status == core::TedsStatusReadOk && tedsBytes(back) == tedsBytes(edit);
        const bool same = contents(node) == std::vector<std::uint8_t>(other.Data.begin() + 1, other.Data.end());
        EXPECT_TRUE(failedSum || ours || same) << device::failedWriteText(report);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, ChangedSinceRead,
    ::testing::Values(
        // The edit in page 1, the other program's change in page 3.
        ChangedRow{"DS2431OtherPage", 0x2D, 5, {0x45}},
        // The edit in page 1's second row, the other change in its fourth row.
        ChangedRow{"DS2431OtherRowSamePage", 0x2D, 10, {0x1A}},
        ChangedRow{"DS2433OtherPage", 0x23, 5, {0x105}},
        ChangedRow{"DS2433OtherPages", 0x23, 40, {0x45, 0x1E5}},
        ChangedRow{"DS2430A", 0x14, 5, {0x15}}),
    [](const auto& info) { return std::string(info.param.name); });

// A scratchpad EEPROM whose chosen copies end as a finished copy does (the done pattern)
// while the memory keeps its old bytes: a worn or marginal cell.
class ForgetfulEeprom final : public platform::sim::SimScratchEeprom {
public:
    ForgetfulEeprom(std::uint8_t family, std::uint64_t serial)
        : SimScratchEeprom(platform::sim::RomCode::make(family, serial), family == 0x23 ? 512 : 0x90,
                           family == 0x23 ? 32 : 8, platform::sim::Micros(family == 0x23 ? 5000 : 10000))
    {
        if (family == 0x2D) {
            std::fill(memory_.begin() + 0x80, memory_.begin() + 0x85, 0x00);
            memory_[0x85] = 0x55;
        }
    }
    std::string typeName() const override { return rom().family() == 0x23 ? "DS2433" : "DS2431"; }
    // Copies counted from 0; those in forget do not change the memory.
    std::set<int> forget;
    int copiesSeen = 0;

protected:
    bool copyAllowed() const override
    {
        if (rom().family() == 0x23)
            return ta_ < memory_.size() && (es_ & 0x1F) >= (ta_ & 0x1F);
        return (ta_ & 0x07) == 0 && (es_ & 0x07) == 0x07 && ta_ < 0x80;
    }
    bool crcAfterReadScratchpad() const override { return rom().family() == 0x2D; }
    bool fullRowsOnly() const override { return rom().family() == 0x2D; }
    std::uint16_t targetAddressMask() const override { return rom().family() == 0x23 ? 0x01FF : 0xFFFF; }
    void operationDone(int op) override
    {
        if (forget.count(copiesSeen++) != 0)
            sendRepeating(0xAA);
        else
            SimScratchEeprom::operationDone(op);
    }
};

// A write of an edit checked afterwards: the node reads as the old TEDS, the new one or a
// failed checksum; a done write left the new bytes, a failed one reached no more pages than
// it says, and an incomplete TEDS is told as such.
class WriteCheck : public DriverFixture {
protected:
    struct Edit {
        const core::TedsBuf& before;  // the TEDS read before the write
        const core::TedsBuf& edit;
        const std::vector<std::uint8_t>& old;   // the node's memory before
        const std::vector<std::uint8_t>& news;  // the node's memory with the edit
    };
    void expectOldNewOrFailedSum(SimNode& node, bool done, const device::WriteReport& report, const std::string& said,
                                 const Edit& e)
    {
        core::TedsBuf back = blank(node);
        device::Read_Node(back, false);
        const bool failedSum = back.Status == core::TedsStatusCrcError;
        const bool isOld = back.Status == core::TedsStatusReadOk && tedsBytes(back) == tedsBytes(e.before);
        const bool isNew = back.Status == core::TedsStatusReadOk && tedsBytes(back) == tedsBytes(e.edit);
        EXPECT_TRUE(failedSum || isOld || isNew) << "a TEDS with right checksums and mixed content";
        if (done) {
            EXPECT_EQ(contents(node), e.news);
            return;
        }
        EXPECT_LE(report.reached, pagesHoldingEdit(e.old, e.news, contents(node)));
        if (said.find("is left with an incomplete TEDS") != std::string::npos) {
            EXPECT_TRUE(failedSum);
        }
        if (failedSum) {
            EXPECT_NE(said.find("incomplete TEDS"), std::string::npos);
        }
    }
};

struct ForgetRow {
    const char* name;
    std::uint8_t family;
    std::vector<int> tedsBytes;  // the TEDS bytes the edit changes
};

void PrintTo(const ForgetRow& r, std::ostream* os) { *os << r.name; }

class ForgottenCopy : public WriteCheck, public ::testing::WithParamInterface<ForgetRow> {};

// Each copy of a write in turn confirmed by the node but not taken: the write is done only
// when the node holds the edit; a failed one leaves the old TEDS, the new one or a failed
// checksum, and what its answer says of the node is so.
TEST_P(ForgottenCopy, NeverReportsDoneOrAMixedTedsAsGood)
{
    auto nodePtr = std::make_shared<ForgetfulEeprom>(GetParam().family, 0x77);
    net->addNode(nodePtr);
    ForgetfulEeprom& node = *nodePtr;
    bool confirmed = false;
    core::TedsBuf first = image(node, false, 3);
    ASSERT_TRUE(device::Write_Node(first, confirmed));
    const auto old = contents(node);
    core::TedsBuf before = blank(node);
    device::Read_Node(before, false);
    ASSERT_EQ(before.Status, core::TedsStatusReadOk);
    core::TedsBuf edit = before;
    for (int i : GetParam().tedsBytes)
        edit.Bytes[static_cast<std::size_t>(i)] ^= 0x5A;
    core::BytesToBits(edit);

    core::TedsBuf probe = edit;
    node.copiesSeen = 0;
    ASSERT_TRUE(device::Write_Node(probe, confirmed));
    const int copies = node.copiesSeen;
    ASSERT_GT(copies, 0);
    const auto news = contents(node);

    for (int k = 0; k < copies; ++k) {
        SCOPED_TRACE("copy " + std::to_string(k) + " of " + std::to_string(copies) + " forgotten");
        setContents(node, old);
        core::TedsBuf tb = blank(node);
        device::Read_Node(tb, false);
        tb.Bytes = edit.Bytes;
        core::BytesToBits(tb);
        node.copiesSeen = 0;
        node.forget = {k};
        device::WriteReport report;
        const bool done = device::Write_Node(tb, confirmed, &report);
        node.forget.clear();
        const std::string said = done ? std::string("done") : device::failedWriteText(report);
        SCOPED_TRACE(said);
        expectOldNewOrFailedSum(node, done, report, said, {before, edit, old, news});
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ForgottenCopy,
                         ::testing::Values(ForgetRow{"DS2431OneByte", 0x2D, {40}},
                                           ForgetRow{"DS2431TwoRowsOnePage", 0x2D, {2, 12}},
                                           ForgetRow{"DS2431ThreePages", 0x2D, {5, 40, 100}},
                                           ForgetRow{"DS2433OneByte", 0x23, {40}},
                                           ForgetRow{"DS2433ThreePages", 0x23, {5, 100, 400}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

struct ProtectedRow {
    const char* name;
    int page;  // 0..3
    SimDs2431::Protection protection;
    bool copyProtected;  // 84h set: protected pages refuse the copy itself
    bool clearBitsOnly;  // the edit only clears bits (what EPROM mode lets through)
};

void PrintTo(const ProtectedRow& r, std::ostream* os) { *os << r.name; }

class ProtectedPage : public WriteCheck, public ::testing::WithParamInterface<ProtectedRow> {};

// A DS2431 holding a TEDS, one of its pages protected after it was written; an edit of
// three pages: the node reads as the old TEDS, the new one or a failed checksum, and the
// answer says which.
TEST_P(ProtectedPage, LeavesOldNewOrAFailedChecksumAndSaysSo)
{
    const ProtectedRow& row = GetParam();
    SimDs2431& node = add<SimDs2431>(0x2D);
    bool confirmed = false;
    core::TedsBuf first = image(node, false, 3);
    ASSERT_TRUE(device::Write_Node(first, confirmed));
    node.setProtection(row.page, row.protection);
    if (row.copyProtected)
        node.memory()[0x84] = 0x55;
    const auto old = contents(node);
    core::TedsBuf before = blank(node);
    device::Read_Node(before, false);
    ASSERT_EQ(before.Status, core::TedsStatusReadOk);
    core::TedsBuf edit = before;
    for (int i : {5, 40, 70})
        edit.Bytes[static_cast<std::size_t>(i)] = row.clearBitsOnly ? (edit.Bytes[static_cast<std::size_t>(i)] & 0xF0)
                                                                    : (edit.Bytes[static_cast<std::size_t>(i)] ^ 0x5A);
    core::BytesToBits(edit);
    const auto news = packed(edit);

    core::TedsBuf tb = edit;
    device::WriteReport report;
    const bool done = device::Write_Node(tb, confirmed, &report);
    const std::string said = done ? std::string("done") : device::failedWriteText(report);
    SCOPED_TRACE(said);
    // The register row never changes.
    EXPECT_EQ(node.protection(row.page), row.protection);
    expectOldNewOrFailedSum(node, done, report, said, {before, edit, old, news});
    if (!done && said.rfind("nothing reached the node", 0) == 0) {
        EXPECT_EQ(contents(node), old);
    }
}

using P = SimDs2431::Protection;
INSTANTIATE_TEST_SUITE_P(
    Pages, ProtectedPage,
    ::testing::Values(ProtectedRow{"FirstWriteProtected", 0, P::WriteProtected, false, false},
                      ProtectedRow{"SecondWriteProtected", 1, P::WriteProtected, false, false},
                      ProtectedRow{"ThirdWriteProtected", 2, P::WriteProtected, false, false},
                      ProtectedRow{"SecondWriteAndCopyProtected", 1, P::WriteProtected, true, false},
                      ProtectedRow{"FirstEprom", 0, P::EpromMode, false, false},
                      ProtectedRow{"SecondEprom", 1, P::EpromMode, false, false},
                      ProtectedRow{"FirstEpromClearing", 0, P::EpromMode, false, true},
                      ProtectedRow{"ThirdEpromClearing", 2, P::EpromMode, false, true},
                      ProtectedRow{"ThirdEpromClearingCopyProtected", 2, P::EpromMode, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
