/*
 * Holds the single table of field types, one row per FieldKind, stored at the index equal to the
 * kind's value. A compile-time check makes sure every row sits at its enumerator's position and
 * has decode, encode and tooltip functions. fieldType can therefore index the table directly, and
 * callers can call those three functions without checking them for null. Two helpers compute how
 * many characters fit in a field and whether a template has a field that runs to the end of
 * memory.
 */
#include "editor/model/fieldtypes.h"

#include "editor/model/fieldcodecs.h"

#include <algorithm>
#include <array>

namespace editor {

namespace {

using namespace fieldcodecs;

using K = core::FieldKind;
using C = FieldContent;

// The one table, in the order of the field kinds.
constexpr std::array<FieldType, core::kFieldKindCount> kTypes = {{
    {K::ConRelRes, C::Value, decodeConRelRes, encodeConRelRes, lookupConRelRes, tooltipConRelRes, listConRelRes},
    {K::ConRes, C::Value, decodeConRes, encodeConRes, lookupConRes, tooltipConRes, listConRes},
    {K::Single, C::Value, decodeSingle, encodeSingle, lookupSingle, tooltipSingle, listSingle},
    {K::Manufacturer, C::Value, decodeManufacturer, encodeNothing, lookupUnsigned, tooltipManufacturer},
    {K::Unint, C::Value, decodeUnint, encodeUnint, lookupUnsigned, tooltipUnint},
    {K::Chr5, C::Characters, decodeChr5, encodeChr5, nullptr, tooltipChr5},
    {K::Date, C::Value, decodeDate, encodeDate, nullptr, tooltipDate},
    {K::MdefRefType, C::Value, decodeMdef, encodeMdef, nullptr, tooltipMdef},
    {K::Direction, C::Value, decodeDirection, encodeDirection, nullptr, tooltipDirection},
    {K::Binary, C::Bytes, decodeBinary, encodeBinary, nullptr, tooltipBinary},
    {K::Sign, C::Value, decodeSign, encodeSign, nullptr, tooltipSign},
    {K::Ascii, C::Characters, decodeAscii, encodeAscii, lookupAscii, tooltipAscii},
    {K::Ascii7Bit, C::Characters, decodeAscii7, encodeAscii7, lookupAscii7, tooltipAscii7},
}};

// Row i must carry kind i. Only lookup and listing may be null; for example, Manufacturer has no
// listing and Date has no lookup.
constexpr bool oneRowPerKind()
{
    for (std::size_t i = 0; i < kTypes.size(); ++i)
        if (kTypes[i].kind != static_cast<K>(i) || !kTypes[i].decode || !kTypes[i].encode || !kTypes[i].tooltip)
            return false;
    return true;
}
static_assert(oneRowPerKind(), "one row per field kind, in the order of the enumerators");

} // namespace

// A bitsPerChar of 0 or below returns 0 and avoids a division by zero. Worked example: Size 32
// bytes gives 256 bits; with bitAddress 200, 56 bits are left. Asking for 80 bits at 8 bits per
// character gives 10, which does not fit in 7, so the result is 7. Asking for 40 bits gives 5, and
// asking for 0 bits gives 7.
int AllocateFieldSize(const core::TedsBuf& tb, int bitAddress, int bits, int bitsPerChar)
{
    if (bitsPerChar <= 0)
        return 0;
    const int available = std::max(tb.Size * 8 - bitAddress, 0);
    // Both sides are whole characters, so a bit count that is not a multiple of bitsPerChar is
    // rounded down. A negative bit count passes the test and is clamped to 0.
    if (bits != 0 && available / bitsPerChar >= bits / bitsPerChar)
        return std::max(bits / bitsPerChar, 0);
    return available / bitsPerChar;
}

// Only fields up to fieldLast are scanned, capped at kFieldsMax. A field of unknown kind has no
// type and never counts.
bool runsToEndOfMemory(const core::TemplateRecord& t)
{
    for (int k = 0; k <= t.fieldLast && k < core::kFieldsMax; ++k) {
        const auto& f = t.fields[static_cast<std::size_t>(k)];
        const FieldType* type = fieldType(f.kind);
        if (f.bitCount == 0 && type && type->content != FieldContent::Value)
            return true;
    }
    return false;
}

// Any value past the table, such as a kind the table lacks, gets nullptr.
const FieldType* fieldType(core::FieldKind kind)
{
    const auto i = static_cast<std::size_t>(kind);
    return i < kTypes.size() ? &kTypes[i] : nullptr;
}

} // namespace editor
