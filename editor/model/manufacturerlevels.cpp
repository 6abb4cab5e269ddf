/*
 * Derives a template's manufacturer levels, one per MANUFACTURER field, in field order. It maps a
 * field index back to its level and finds a manufacturer's id by name in the shared manufacturer
 * list.
 */
#include "editor/model/manufacturerlevels.h"

#include "core/base/textfile.h"
#include "core/lists/listsstate.h"
#include "core/tdl/tdlstate.h"

namespace editor {

ManufacturerLevels manufacturerLevelsOf(const core::TemplateRecord& t)
{
    ManufacturerLevels lv;
    for (int k = 0; k <= t.fieldLast && k < core::kFieldsMax; ++k) {
        const auto& f = t.fields[static_cast<std::size_t>(k)];
        if (f.kind != core::FieldKind::Manufacturer)
            continue;
        // Each MANUFACTURER field takes the next ManuLevelLast and a list entry numbered one above
        // it. Both vectors are grown to ManuLevelLast + 2, so a slot one past the last level
        // always exists. The new level records its field index k and an index of 1.
        ++lv.ManuLevelLast;
        lv.entries.push_back(std::to_string(lv.ManuLevelLast + 1) + ". " + f.title);
        lv.ManuLevelField.resize(static_cast<std::size_t>(lv.ManuLevelLast) + 2, 0);
        lv.ManuLevelIndex.resize(static_cast<std::size_t>(lv.ManuLevelLast) + 2, 0);
        lv.ManuLevelIndex[static_cast<std::size_t>(lv.ManuLevelLast)] = 1;
        lv.ManuLevelField[static_cast<std::size_t>(lv.ManuLevelLast)] = k;
    }
    return lv;
}

// Linear search. A field that is not at any manufacturer level returns ManuLevelLast + 1, one past
// the last level.
int Manu_Level(const ManufacturerLevels& levels, int fieldIndex)
{
    for (int k = 0; k <= levels.ManuLevelLast; ++k)
        if (levels.ManuLevelField[static_cast<std::size_t>(k)] == fieldIndex)
            return k;
    return levels.ManuLevelLast + 1;
}

ManufacturerLevels manufacturerLevelsOf(int templateIndex)
{
    const auto& st = core::tdlState();
    // A negative index, one past TemplateLast (the node-list pseudo-template) or one past the
    // vector gives empty levels.
    if (templateIndex < 0 || templateIndex > st.TemplateLast || templateIndex >= static_cast<int>(st.Templates.size()))
        return ManufacturerLevels{};
    return manufacturerLevelsOf(st.Templates[static_cast<std::size_t>(templateIndex)]);
}

// Case-insensitive substring match, and the first entry that contains the name wins: "abc" matches
// "XABCY". As a side effect, the list's selection moves to that entry. The result is -1 when
// nothing matches or when the id table is shorter than the list.
long getManufacturerCode(const std::string& name)
{
    auto& lists = core::listsState();
    const std::string wanted = core::upper(name);
    for (int p = 0; p < lists.Manufacturers.ListCount(); ++p) {
        if (core::upper(lists.Manufacturers.List(p)).find(wanted) == std::string::npos)
            continue;
        lists.Manufacturers.setListIndex(p);
        return p < static_cast<int>(lists.ManufacturerIds.size()) ? lists.ManufacturerIds[static_cast<std::size_t>(p)] : -1;
    }
    return -1;
}

} // namespace editor
