/*
 * Looks up the constant family table. It offers a search by code that falls back to a default row,
 * the whole table as a span, and a sorted, joined list of names for the rows a predicate accepts.
 */
#include "device/memimage/familytable.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace device {

namespace {

using K = NodeKind;

// code, chip, record name, node text, window, pages, page size, register, erasable,
// TEDS window name, raw-view device text, read tries
constexpr FamilyInfo families[] = {
    {FamilyThermometer, "DS18S20", "Thermometer", "Thermometer", K::Thermometer, 0, 0, 0, false},
    {FamilyDS2406, "DS2406", "Switch & PROM", "", K::DualSwitch, 4, 32, 0, false,
     "DS2406", "DS2406 (Dual Addressable Switch + 1kbit ROM)"},
    {FamilyDS2430A, "DS2430A", "PROM & E2-PROM Memory", "", K::Memory, 1, 32, 8, true, "DS2430", "DS2430"},
    {FamilyDS2433, "DS2433", "E2-PROM Memory", "", K::Memory, 16, 32, 0, true, "DS2433", "DS2433 (4kbit memory)", 2},
    {FamilyDS2431, "DS2431", "E2-PROM Memory", "", K::Memory, 4, 32, 0, true, "DS2431", "DS2431 (1kbit memory)", 2},
    {FamilyAdapter9097U, "DS2502", "1kbit ROM", "not supported", K::Unsupported, 0, 0, 0, false},
    {FamilyAdapter9490R, "DS2401", "DS2401", "not supported", K::Unsupported, 0, 0, 0, false},
    {FamilySerialNo1394, "DS2502", "1kbit ROM", "DS2502 IEEE 1394 serial no.", K::Unsupported, 0, 0, 0, false},
};

// The default row, with code 0, empty texts, kind Unsupported and no pages, is what familyInfo
// returns for any code the table lacks.
constexpr FamilyInfo unknown{};

} // namespace

const FamilyInfo& familyInfo(int code)
{
    // A linear search in table order, where the first row with the code wins.
    const auto it = std::find_if(std::begin(families), std::end(families),
                                 [code](const FamilyInfo& f) { return f.code == code; });
    return it == std::end(families) ? unknown : *it;
}

std::span<const FamilyInfo> familyRows() { return families; }

std::string familyNames(bool (*pick)(const FamilyInfo&))
{
    std::vector<std::string> names;
    for (const FamilyInfo& f : families)
        if (pick(f))
            names.emplace_back(*f.tedsName ? f.tedsName : f.chip);
    std::sort(names.begin(), names.end());
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

} // namespace device
