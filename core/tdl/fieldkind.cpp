/*
 * Maps each field kind to its upper-case type keyword and to the parameters that follow that
 * keyword on a field line. One table is indexed by the enumerator's value, so a lookup by kind is
 * a direct index, while a lookup by keyword scans the rows. A compile-time check keeps the table
 * in enumerator order.
 */
#include "core/tdl/fieldkind.h"

#include <array>

namespace core {

namespace {

using K = FieldKind;
using P = FieldParameters;

// In the order of the enumerators.
constexpr std::array<FieldKindRow, kFieldKindCount> kRows = {{
    {K::ConRelRes, "CONRELRES", P::FactorsFormatUnit},
    {K::ConRes, "CONRES", P::FactorsFormatUnit},
    {K::Single, "SINGLE", P::FormatUnit},
    {K::Manufacturer, "MANUFACTURER", P::None},
    {K::Unint, "UNINT", P::Format},
    {K::Chr5, "CHR5", P::None},
    {K::Date, "DATE", P::None},
    {K::MdefRefType, "MDEF_REF-TYPE", P::None},
    {K::Direction, "DIRECTION", P::None},
    {K::Binary, "BINARY", P::None},
    {K::Sign, "SIGN", P::None},
    {K::Ascii, "ASCII", P::None},
    {K::Ascii7Bit, "ASCII-7BIT", P::None},
}};

constexpr bool inEnumOrder()
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].kind != static_cast<K>(i) || kRows[i].keyword.empty())
            return false;
    return true;
}
// The build fails when a row is out of place or has an empty keyword, because fieldKindRow indexes
// the table by the enumerator value.
static_assert(inEnumOrder(), "one row per field kind, in the order of the enumerators");

} // namespace

const FieldKindRow* fieldKindRow(FieldKind kind)
{
    const auto i = static_cast<std::size_t>(kind);
    return i < kRows.size() ? &kRows[i] : nullptr;
}

FieldKind fieldKindOf(std::string_view keyword)
{
    for (const auto& r : kRows)
        if (r.keyword == keyword)
            return r.kind;
    return K::Unknown;
}

} // namespace core
