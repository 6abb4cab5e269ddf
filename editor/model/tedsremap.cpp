/*
 * Switches a TEDS document to another library template and, for a remap, carries the old field
 * values over by tag. GetNewTemplate does the core work. It checks that the template fits the node
 * and that a locked ROM allows it, then resizes and zeroes the buffer and formats the rows. It
 * then writes the selector values and manufacturer bits, puts back any locked basic TEDS bits and
 * shows the form. CreateNewTEDS_force loads the first template with a given UTID, telling the
 * optional dialog hook first. Remap_Template saves the old tags and texts before GetNewTemplate
 * clears them, then lists whatever found no place.
 */
#include "editor/model/tedsremap.h"

#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/lists/listsstate.h"
#include "core/tdl/tdlstate.h"
#include "core/teds/bitfields.h"
#include "core/teds/memoryfile.h"
#include "device/memimage/familytable.h"
#include "device/memimage/memimage.h"
#include "device/memimage/tedspacking.h"
#include "editor/model/fieldtypes.h"
#include "editor/model/tedsdocument.h"

#include <algorithm>
#include <vector>

namespace editor {

namespace {

// Set through setTemplateDialogHook and null until then; CreateNewTEDS_force skips the hook call
// while it is null.
TemplateDialogHook* dialogHook = nullptr;

// Width the report pads field names to, so the values line up in one column.
constexpr int kRemapNameWidth = 50;
// Bits of the basic TEDS at the start of the image; with a locked application ROM these keep what
// the register holds.
constexpr int kBasicTedsBits = 64;

std::string tagOf(const core::TemplateField& f) { return f.tag ? f.tag->name : f.tagName; }

// Pads a name shorter than kRemapNameWidth with blanks, then adds the value and CRLF: the 5-letter
// name "Model" gets 45 blanks, so its value starts at column 51. Longer names are not cut.
std::string reportLine(std::string name, const std::string& value)
{
    if (name.size() < kRemapNameWidth)
        name.append(kRemapNameWidth - name.size(), ' ');
    return name + value + "\r\n";
}

bool isTextType(core::FieldKind kind)
{
    const FieldType* type = fieldType(kind);
    return type && type->content == FieldContent::Characters;
}

// The manufacturer id of list position p (0 when there is none).
std::int32_t idAt(int p)
{
    const auto& ids = core::listsState().ManufacturerIds;
    return (p >= 0 && p < static_cast<int>(ids.size())) ? ids[static_cast<std::size_t>(p)] : 0;
}

} // namespace

void setTemplateDialogHook(TemplateDialogHook* hook) { dialogHook = hook; }
TemplateDialogHook* templateDialogHook() { return dialogHook; }

// Loads the first record up to TemplateLast whose UTID equals utid, skipping empty records, and
// gives the new TEDS the document's actual node id. Returns true once such a record is found, even
// when GetNewTemplate then refuses it, and false when none matches.
bool TedsRemap::CreateNewTEDS_force(const core::Currency& utid)
{
    const auto& st = core::tdlState();
    for (int t = 0; t <= st.TemplateLast && t < static_cast<int>(st.Templates.size()); ++t) {
        const auto& rec = st.Templates[static_cast<std::size_t>(t)];
        if (TemplateMatcher::isEmptyRecord(rec) || rec.UTID != utid)
            continue;
        doc_.TedsBuf.id = doc_.ActualNodeID;
        if (dialogHook)
            dialogHook->prepareForTemplate(doc_, t, false);
        GetNewTemplate(t);
        return true;
    }
    return false;
}

bool TedsRemap::GetNewTemplate(int t)
{
    const auto* rec = TemplateMatcher::templateAt(t);
    if (!rec || t > core::tdlState().TemplateLast)
        return false;
    // A UTIDT below 2 marks the V0.9 (draft) layout, which has its own usable byte count.
    const bool draft = rec->UTIDT < 2;
    const bool romLocked = doc_.AppRomLocked && doc_.LinkedToNode && device::hasAppRegister(doc_.TedsBuf.Family);
    std::vector<bool> basic;
    if (romLocked) {
        const auto& bits = doc_.TedsBuf.Bits;
        // Copied here because Bits is reassigned and zeroed below; at most 64 bits, fewer when the
        // buffer is shorter.
        basic.assign(bits.begin(), bits.begin() + std::min<std::ptrdiff_t>(kBasicTedsBits, doc_.TedsBuf.bitCount()));
        if (draft) {
            core::ShowMessage(
                "It's not possible to change this template to V0.9 format, because the ROM memory is locked", 0, "");
            return false;
        }
    }
    if (doc_.LinkedToNode && rec->lengthBits > 8 * device::Get_Usable_Bytes(doc_.TedsBuf.Family, draft)) {
        core::ShowMessage("Requested TEDS too large for this node - no change made", 0, "");
        return false;
    }
    doc_.setActualTemplate(t);
    doc_.TedsBuf.DraftLayout = draft;
    device::Set_Usable_Bytes(doc_.TedsBuf);
    // Not a node's memory (a TEDS for a file): a text that runs to the end of the memory
    // gets the bytes a memory file holds.
    if (doc_.TedsBuf.Size == 0 && runsToEndOfMemory(*rec))
        doc_.TedsBuf.Size = core::kMemoryFileBytes;
    // Grows the size to whole bytes covering the template: 100 bits give (100 - 1) / 8 + 1 = 13
    // bytes.
    if (8 * doc_.TedsBuf.Size < rec->lengthBits)
        doc_.TedsBuf.Size = (rec->lengthBits - 1) / 8 + 1;
    // Bytes gets one entry more than Size; both arrays start zeroed, so bits the template leaves
    // unset read 0.
    doc_.TedsBuf.Bytes.assign(static_cast<std::size_t>(doc_.TedsBuf.Size) + 1, 0);
    doc_.TedsBuf.Bits.assign(static_cast<std::size_t>(doc_.TedsBuf.Size) * 8, false);
    doc_.TedsBuf.ReadOK = false;
    doc_.TedsBuf.TemplateIndex = t;
    doc_.NodeIdText = doc_.TedsBuf.id.empty() ? std::string(kNoNodeText) : doc_.TedsBuf.id;
    doc_.Clearfields();
    doc_.FormatFields(t);
    // Selector values go in first so the image is recognised as this template; the manufacturer
    // bits follow, and the locked basic bits overwrite both.
    for (int k = 0; k <= rec->selectorLast && k < core::kSelectorsMax; ++k) {
        const auto& s = rec->selectors[static_cast<std::size_t>(k)];
        core::Val2Bits(static_cast<std::uint32_t>(s.match), s.bitAddress, s.width, doc_.TedsBuf);
    }
    // A negative level writes every manufacturer level.
    UpdateManufactorBits(-1);
    // The locked basic TEDS stays as the register holds it, manufacturer included.
    if (romLocked) {
        for (std::size_t i = 0; i < basic.size() && i < doc_.TedsBuf.Bits.size(); ++i)
            doc_.TedsBuf.Bits[i] = basic[i];
        core::BitsToBytes(doc_.TedsBuf);
    }
    // The id the TEDS now holds, as a read of it would find.
    if (doc_.levels().ManuLevelLast >= 0) {
        doc_.TedsManufacturerId = doc_.manufacturerFromBits();
    } else {
        const int selected = core::listsState().Manufacturers.ListIndex();
        doc_.TedsManufacturerId = selected >= 0 ? idAt(selected) : 0;
        if (doc_.TedsManufacturerId == 0)
            doc_.TedsManufacturerId = 4096;
    }
    doc_.TedsBuf.Status = core::TedsStatusNotRead;
    core::BitsToBytes(doc_.TedsBuf);
    doc_.ShowForm();
    return true;
}

// Writes the manufacturer id into the bits of one level, or of every level when level is negative.
// A single level refuses a read-only row, but the all-levels call ignores that lock. Level 0 takes
// the template's default id when the template fixes its manufacturer. Every other level takes the
// id at the list selection and is skipped when nothing is selected. ManuLevelIndex[0] records the
// list position used, and the grid's current state is put back afterwards.
void TedsRemap::UpdateManufactorBits(int level)
{
    auto& lv = doc_.levels();
    const auto* rec = TemplateMatcher::templateAt(doc_.ActualTemplate());
    const bool all = level < 0;
    if (all)
        level = 0;
    if (!rec || level > lv.ManuLevelLast)
        return;  // no such level: nothing to write
    const int field = lv.ManuLevelField[static_cast<std::size_t>(level)];
    if (!all && doc_.rows[static_cast<std::size_t>(field)].locked) {
        core::ShowMessage("Field is \"read only\", please clear \"read only\" and try again", 0, "");
        return;
    }
    const int selected = core::listsState().Manufacturers.ListIndex();
    const bool fixed = rec->manufacturerInSelector;
    if (level == 0)
        lv.ManuLevelIndex[0] = fixed ? core::ManufacturerIndexFromId(rec->defaultManufacturerId) : selected;
    const bool wasCurrent = doc_.gridIsCurrent();
    const int first = all ? 0 : level;
    const int last = all ? lv.ManuLevelLast : level;
    for (int l = first; l <= last; ++l) {
        // A template that fixes its manufacturer keeps it, whatever the list shows.
        if (selected < 0 && !(l == 0 && fixed))
            continue;  // nothing chosen: nothing to write
        const std::int32_t id = (l == 0 && fixed) ? rec->defaultManufacturerId : idAt(selected);
        const auto& f = rec->fields[static_cast<std::size_t>(lv.ManuLevelField[static_cast<std::size_t>(l)])];
        core::Val2Bits(id, f.bitAddress, f.bitCount, doc_.TedsBuf);
    }
    doc_.keepGridCurrent(wasCurrent);
}

// Loads template t and moves the old rows' values to new rows with the same tag. t is in-out:
// asking for the current template again switches to the target of the previous remap, and t then
// holds that index. A message is shown and nothing changes when t is out of range, too large for
// the node, or still the current template.
void TedsRemap::Remap_Template(int& t)
{
    const auto& st = core::tdlState();
    const auto* target = TemplateMatcher::templateAt(t);
    if (!target || t > st.TemplateLast)
        return;
    if (doc_.LinkedToNode &&
        target->lengthBits > 8 * device::Get_Usable_Bytes(doc_.TedsBuf.Family, target->UTIDT < 2)) {
        core::MsgBox("Requested TEDS too large for this node - no change made");
        return;
    }
    auto& last = core::coreState().LastRemapTemplate;
    if (t == doc_.ActualTemplate() && last != -1)
        t = last;
    if (t == doc_.ActualTemplate()) {
        core::MsgBox("Source and distination is the same");
        return;
    }
    last = t;

    // The old fields' tags and value texts (never the descriptions of the other view).
    std::vector<std::string> names;
    std::vector<std::string> values;
    // Only a library template gives tags; otherwise names stays empty and nothing is carried or
    // reported.
    if (const auto* old = doc_.hasLibraryTemplate() ? TemplateMatcher::templateAt(doc_.ActualTemplate()) : nullptr) {
        // Rows are capped at kRowCount, so fields past it are neither carried nor reported.
        const int f = std::min(old->fieldLast, kRowCount - 1);
        for (int i = 0; i <= f; ++i) {
            names.push_back(tagOf(old->fields[static_cast<std::size_t>(i)]));
            values.push_back(doc_.rows[static_cast<std::size_t>(i)].value);
        }
    }
    // This clears the rows, which is why their tags and values were saved above.
    if (!GetNewTemplate(t))
        return;

    // Each old field goes to the first new field of its tag not yet taken. A field in the
    // locked basic TEDS of a DS2430A keeps what the register holds.
    const auto& now = *TemplateMatcher::templateAt(doc_.ActualTemplate());
    const int n = std::min(now.fieldLast, kRowCount - 1);
    std::vector<bool> taken(static_cast<std::size_t>(n) + 1, false);
    // With the ROM locked, new fields that start in the first 64 bits are marked taken, so no old
    // value lands in them.
    if (doc_.AppRomLocked && doc_.LinkedToNode && device::hasAppRegister(doc_.TedsBuf.Family))
        for (int j = 0; j <= n; ++j)
            taken[static_cast<std::size_t>(j)] = now.fields[static_cast<std::size_t>(j)].bitAddress < kBasicTedsBits;
    std::string report;
    std::vector<std::pair<int, std::size_t>> carried;  // new field, old field
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Two old fields with the same tag fill successive new fields with that tag. An old field
        // with an empty tag, or with no free match, goes to the report with its value.
        int j = 0;
        if (!names[i].empty())
            for (; j <= n; ++j)
                if (!taken[static_cast<std::size_t>(j)] && tagOf(now.fields[static_cast<std::size_t>(j)]) == names[i])
                    break;
        if (!names[i].empty() && j <= n) {
            taken[static_cast<std::size_t>(j)] = true;
            doc_.setRowValue(j, values[i]);
            carried.emplace_back(j, i);
        } else {
            report += reportLine(names[i], values[i]);
        }
    }
    // Writes the rows into the buffer; the row texts compared below are the ones left after this
    // write.
    doc_.updatebuf();
    // A text the new field holds only in part: what it could not take is listed too.
    for (const auto& [j, i] : carried) {
        if (!isTextType(now.fields[static_cast<std::size_t>(j)].kind))
            continue;
        const std::string& kept = doc_.rows[static_cast<std::size_t>(j)].value;
        const std::string& was = values[i];
        // Only a kept text that is a strict prefix of the old one counts as cut: "ABCDEFGH" kept
        // as "ABCDE" reports "FGH". A cut-off tail of blanks alone is not reported.
        if (kept.size() >= was.size() || was.compare(0, kept.size(), kept) != 0)
            continue;
        const std::string lost = was.substr(kept.size());
        if (lost.find_first_not_of(' ') != std::string::npos)
            report += reportLine(names[i], lost);
    }
    if (!report.empty())
        core::MsgBox("Fields not remapped:\r\n" + report);
}

} // namespace editor
