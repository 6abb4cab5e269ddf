// Field lines of a description file: "%TAG[suffix],"title",ACCESS,bits,TYPE,parameters".

#include "core/base/message.h"
#include "core/base/textfile.h"
#include "core/base/tokenizers.h"
#include "core/lists/listsstate.h"
#include "core/numeric/numberrules.h"
#include "core/tdl/tdlnumbers.h"
#include "core/tdl/templateparser.h"

namespace core::tdl {

namespace {

// The access word in any letter case: "ID" 0, "CAL" 1, "USR" 2, anything else 3.
int accessClass(std::string_view word)
{
    // upperEquals upper-cases the word, so "usr", "Usr" and "USR" all give 2; an empty or misspelt
    // word gives 3 and raises no error.
    if (upperEquals(word, "ID"))
        return 0;
    if (upperEquals(word, "CAL"))
        return 1;
    if (upperEquals(word, "USR"))
        return 2;
    return 3;
}

} // namespace

void TemplateParser::fieldLine()
{
    auto& rec = current();
    // The limit is checked before fieldLast moves, so a template holds at most kFieldsMax fields;
    // one more shows a message and throws TdlError.
    if (rec.fieldLast + 1 >= kFieldsMax) {
        MsgBox("Too many fields in template: " + rec.name);
        throw TdlError("too many fields");
    }
    const int index = ++rec.fieldLast;
    // A slot below stored() may hold a field from an earlier use of the record, so it is reset to
    // a default field and no old value survives.
    const bool fresh = static_cast<std::size_t>(index) >= rec.fields.stored();
    auto& f = rec.fields[static_cast<std::size_t>(index)];
    if (!fresh)
        f = TemplateField{};

    const std::string_view tag = NextCommaItem(rest_);
    // A bracket splits "%VOLT[2]" into tagName "VOLT" and tagSuffix "[2]": the suffix keeps its
    // bracket, and both parts are upper-cased.
    const auto bracket = tag.find('[');
    if (bracket != std::string_view::npos) {
        f.tagSuffix = upper(std::string(tag.substr(bracket)));
        f.tagName = upper(std::string(tag.substr(0, bracket)));
    } else {
        f.tagName = upper(std::string(tag));
    }
    const auto& tags = listsState().FieldTagList;
    // Without a loaded tag list every tag counts as unknown, and an unknown tag ends the program
    // through unknownTag.
    f.tag = tags ? tags->FindbyName(f.tagName) : nullptr;
    if (!f.tag)
        unknownTag(f.tagName);

    f.title = std::string(QuotedText(rest_));
    f.access = accessClass(NextWord(rest_));
    // The field starts at the current bit address, and advance then moves past its bits, so
    // consecutive field lines lie back to back; a count above 32767 is rejected before notNegative
    // checks the sign.
    f.bitAddress = address_;
    const std::int32_t bits = toLong(NextToken(",", rest_));
    if (bits > 32767)
        throw TdlError("Overflow: bit count " + std::to_string(bits));
    f.bitCount = notNegative(bits, "bit count");
    advance(f.bitCount);
    f.setType(upper(std::string(NextWord(rest_))));
    fieldParameters(f);
}

void TemplateParser::fieldParameters(TemplateField& f)
{
    const FieldKindRow* row = fieldKindRow(f.kind);
    // Unknown has no row: the error is shown and the rest of the line stays unread, but the field
    // is kept and parsing goes on.
    if (!row) {
        unknownType(f);
        return;
    }
    switch (row->parameters) {
    case FieldParameters::None:
        break;
    case FieldParameters::Format:
        f.format = std::string(QuotedText(rest_));
        break;
    case FieldParameters::FactorsFormatUnit:
        f.p1 = numeric::Val(NextToken(",", rest_));
        f.p2 = numeric::Val(NextToken(",", rest_));
        f.format = std::string(QuotedText(rest_));
        f.unit = std::string(QuotedText(rest_));
        break;
    case FieldParameters::FormatUnit:
        f.format = std::string(QuotedText(rest_));
        f.unit = std::string(QuotedText(rest_));
        break;
    }
    // Only the first Manufacturer field of a template is recorded; endTemplate later checks
    // whether a selector covers its bits.
    if (f.kind == FieldKind::Manufacturer && !manufacturerSeen_) {
        manufacturerSeen_ = true;
        current().manufacturerField = current().fieldLast;
    }
}

void TemplateParser::unknownTag(const std::string& tagName)
{
    const std::string quoted = "\"%" + tagName + "\"";
    MsgBox("Tagname: " + quoted + " in desciptionfile: " + file_ + "\r\n" + "does not exist in taglistfile: TagList.xdl" +
           "\r\n\r\n" + "If Tagname: " + quoted + " is ok, then add it in taglistfile: TagList.xdl");
    throw ProgramEnd{1};
}

void TemplateParser::unknownType(const TemplateField& f)
{
    MsgBox("Error in Template Description file\r\n  Filename    : " + file_ + "\r\n  Title       : " + current().name +
           "\r\n  Description : " + f.title + "\r\n  Field type  : " + f.typeKeyword + " not known" +
           "\r\n  in line  : " + std::to_string(lineNo_) + "\r\n\r\n" + std::string(rest_));
}

} // namespace core::tdl
