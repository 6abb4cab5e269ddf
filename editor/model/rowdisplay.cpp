/*
 * Keeps the grid's view state: whether values or descriptions are shown, the last lock state, and
 * a copy of the bytes the rows were decoded from. Its functions fill the rows from a template and
 * an image. TedsDocument calls them in this order: clear, format, lock, decode, then markCurrent.
 * The encoding pass only runs once markCurrent has recorded the bytes.
 */
#include "editor/model/rowdisplay.h"

#include "core/base/message.h"
#include "editor/model/fieldtypes.h"

#include <algorithm>

namespace editor {

namespace {
// Rows 0 to 4 hold the basic TEDS.
constexpr int kBasicTedsRows = 5;
} // namespace

// In the description view the box shows the description, so the tooltip shows the value. Otherwise
// any notice left by the encoding pass goes above the description.
std::string RowDisplay::shownTooltip(const TedsRow& r) const
{
    if (descriptionView_)
        return r.value;
    return r.notice.empty() ? r.description : r.notice + "\n" + r.description;
}

void RowDisplay::clear(Rows& rows)
{
    // Every row is reset to its defaults. The grid is then marked as not current, so no encoding
    // pass runs until markCurrent.
    for (auto& r : rows)
        r = TedsRow{};
    current_ = false;
}

// A null template leaves the rows as they are. Rows past fieldLast keep what clear left.
void RowDisplay::format(Rows& rows, const core::TemplateRecord* t)
{
    if (!t)
        return;
    int nextGroup = 0;
    const int last = std::min(t->fieldLast, kRowCount - 1);
    for (int k = 0; k <= last; ++k) {
        auto& r = rows[static_cast<std::size_t>(k)];
        r.visible = true;
        r.caption = t->fields[static_cast<std::size_t>(k)].title;
        r.groupGap = false;
        // Breaks are consumed strictly in order, so they must be ascending field indices. With
        // breaks {3, 8}, rows 3 and 8 get a gap. With {8, 3}, only row 8 gets one.
        if (nextGroup <= t->groupLast && nextGroup < core::kGroupBreaksMax &&
            t->groupBreaks[static_cast<std::size_t>(nextGroup)] == k) {
            r.groupGap = true;
            ++nextGroup;
        }
    }
}

// The state is always stored, but only these three states change row locks. ReadOnly leaves only
// access-2 rows editable and locks the node id. Editing opens access 0 to 2 and unlocks the node
// id. Descriptions locks every row and the node id. Any other state leaves every lock as it was.
// basicLocked applies in every state.
void RowDisplay::lock(Rows& rows, bool& nodeIdLocked, const core::TemplateRecord* t, int state, bool basicLocked)
{
    lockState_ = state;
    const int last = t ? std::min(t->fieldLast, kRowCount - 1) : -1;
    auto access = [&](int k) { return t->fields[static_cast<std::size_t>(k)].access; };
    if (state == LockReadOnly || state == LockEditing || state == LockDescriptions) {
        nodeIdLocked = state != LockEditing;
        for (int k = 0; k <= last; ++k) {
            bool editable = false;
            if (state == LockReadOnly)
                editable = access(k) == 2;
            else if (state == LockEditing)
                editable = access(k) >= 0 && access(k) <= 2;
            rows[static_cast<std::size_t>(k)].locked = !editable;
        }
    }
    // The basic TEDS of a DS2430A whose application register is locked cannot change.
    if (basicLocked)
        for (int k = 0; k < kBasicTedsRows; ++k)
            rows[static_cast<std::size_t>(k)].locked = true;
}

void RowDisplay::decode(Rows& rows, const core::TemplateRecord& t, core::TedsBuf& teds, const std::string& title,
                        ManufacturerLevels* levels)
{
    const int last = std::min(t.fieldLast, kRowCount - 1);
    for (int k = 0; k <= last; ++k) {
        const auto& f = t.fields[static_cast<std::size_t>(k)];
        auto& r = rows[static_cast<std::size_t>(k)];
        const FieldType* type = fieldType(f.kind);
        if (!type) {
            core::ShowMessage("Unknown type: " + f.typeKeyword, 0, "");
            // Because decoded equals value, updatebuf sees this row as unedited and skips it.
            r.decoded = r.value;  // a pass reports the row only once it is edited
            r.hasDecoded = true;
            continue;
        }
        const FieldContext c{f, k, teds, title, levels};
        if (auto text = type->decode(c)) {
            r.value = *text;
            r.decoded = *text;
            r.hasDecoded = true;
        } else {
            // A nullopt leaves the old text and clears hasDecoded, so updatebuf encodes this row
            // on every pass.
            r.hasDecoded = false;
        }
        // Without a tooltip the previous description stays.
        if (auto tip = type->tooltip(c))
            r.description = *tip;
    }
}

void RowDisplay::markCurrent(const std::vector<std::uint8_t>& bytes)
{
    // Keeps its own copy, so a later comparison with the image's bytes shows whether the rows
    // still match it.
    bytes_ = bytes;
    current_ = true;
}

} // namespace editor
