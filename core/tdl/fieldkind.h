#pragma once
// The field types of the template language: one enumerator and one row per type keyword.
// The parser gives each field its kind; the editor's codecs (editor/model/fieldtypes)
// keep a row per kind in the same order. A new type is one enumerator here, one row in
// each of the two tables.

#include <cstddef>
#include <string_view>

namespace core {

enum class FieldKind {
    ConRelRes,
    ConRes,
    Single,
    Manufacturer,
    Unint,
    Chr5,
    Date,
    MdefRefType,
    Direction,
    Binary,
    Sign,
    Ascii,
    Ascii7Bit,
    Unknown,  // a keyword the language does not know (last: no row)
};

// Kinds with a row, Unknown excluded.
inline constexpr std::size_t kFieldKindCount = static_cast<std::size_t>(FieldKind::Unknown);

// What a field line carries after its type keyword.
enum class FieldParameters {
    None,
    Format,                   // "format"
    FormatUnit,               // "format","unit"
    FactorsFormatUnit,        // p1,p2,"format","unit"
};

struct FieldKindRow {
    FieldKind kind;
    std::string_view keyword;  // upper case, as the description files write it
    FieldParameters parameters;
};

// The row of a kind; nullptr for Unknown.
const FieldKindRow* fieldKindRow(FieldKind kind);
// The kind of an upper-case type keyword; Unknown when no row has it.
FieldKind fieldKindOf(std::string_view keyword);

} // namespace core
