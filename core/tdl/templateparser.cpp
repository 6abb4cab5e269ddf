/*
 * Reads a description file into the shared template library. ParseTemplateFile reads the file
 * once, runs the validation check, tests the first-line version and hands the lines to a
 * TemplateParser. run first counts each template's fields, selectors and abstract lines so that
 * each list is reserved once, then parses line by line: lines starting with '%' are fields, and
 * the rest are commands. TEMPLATE opens a record at TemplateParseLast in TdlState, the commands
 * between change that record and the bit address, and ENDTEMPLATE derives its length, default
 * manufacturer and UTID. Any std::exception from a line ends the program through fatal.
 */
#include "core/tdl/templateparser.h"

#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/base/textfile.h"
#include "core/base/tokenizers.h"
#include "core/numeric/numberrules.h"
#include "core/tdl/tdlnumbers.h"
#include "core/tdl/tdlstate.h"
#include "core/tdl/utidmath.h"
#include "core/validation/validation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace core {

// The file's first line must equal this text byte for byte; otherwise ParseTemplateFile ignores
// the file.
const char* const kDescriptionLanguageVersion = "Description Language Version 0.2.6";

namespace tdl {

namespace {

// Unlike joinCrLf, this puts CR LF only between the parts, so a message has no line end after it:
// {"a","b"} gives "a\r\nb".
std::string joinCrLfNoEnd(std::initializer_list<std::string> parts)
{
    std::string out;
    bool first = true;
    for (const auto& p : parts) {
        if (!first)
            out += "\r\n";
        out += p;
        first = false;
    }
    return out;
}

// The highest bit address that advance lets a template reach.
constexpr int kAddressMax = 32767;

// The line without its leading blanks and tabs: the compiler keeps the tabs of indented
// macro calls.
std::string_view withoutIndent(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    return line.substr(start);
}

// The word a command line begins with, as NextToken(" ") cuts it.
std::string_view commandWord(std::string_view text) { return text.substr(0, text.find(' ')); }

enum class Command {
    Other,
    None,  // reserves no bits and changes nothing
    Template,
    Address,
    Align,
    Ugid,
    Utidt,
    Utid,
    Group,
    Spacing,
    Selector,
    Match,
    Abstract,
    EndTemplate,
};

// The command of a word, in any letter case.
Command commandOf(std::string_view word)
{
    // ENDTEMPLATE, at 11 letters, is the longest keyword; a longer word is Other before any copy
    // is made, so the fixed buffer is never overrun.
    constexpr std::size_t kLongest = 11;
    if (word.size() > kLongest)
        return Command::Other;
    char buf[kLongest];
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        buf[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view w(buf, word.size());
    // Switching on the length first compares each word only with keywords of that length; ROM,
    // END, UNIT and CRC8 are accepted as None.
    switch (w.size()) {
    case 3:
        return w == "ROM" || w == "END" ? Command::None : Command::Other;
    case 4:
        return w == "UTID"   ? Command::Utid
               : w == "UGID" ? Command::Ugid
               : w == "UNIT" || w == "CRC8" ? Command::None
                                            : Command::Other;
    case 5:
        return w == "UTIDT"   ? Command::Utidt
               : w == "GROUP" ? Command::Group
               : w == "MATCH" ? Command::Match
               : w == "ALIGN" ? Command::Align
                              : Command::Other;
    case 7:
        return w == "SPACING" ? Command::Spacing : w == "ADDRESS" ? Command::Address : Command::Other;
    case 8:
        return w == "SELECTOR"   ? Command::Selector
               : w == "ABSTRACT" ? Command::Abstract
               : w == "TEMPLATE" ? Command::Template
                                 : Command::Other;
    case 11:
        return w == "ENDTEMPLATE" ? Command::EndTemplate : Command::Other;
    default:
        return Command::Other;
    }
}

} // namespace

TemplateParser::TemplateParser(std::string fileName, bool validated) : file_(std::move(fileName)), validated_(validated) {}

void TemplateParser::run(const std::vector<std::string_view>& lines)
{
    // Counting has to come before the parse, because reserveRoom reads the counts as each TEMPLATE
    // line is reached.
    countRooms(lines);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        lineNo_ = static_cast<int>(i) + 1;
        lineIndex_ = i;
        try {
            parseLine(lines[i]);
        } catch (const std::exception&) {
            // Any std::exception from a line shows the fatal message and ends the program, so
            // parsing stops at the first failing line.
            fatal();
        }
    }
    // A template still open at the end of the file is dropped with a message, just as one left
    // open by a new TEMPLATE is.
    if (open_) {
        dropUnfinishedTemplate();
    }
    auto& st = tdlState();
    // Keeps templates 0 .. TemplateParseLast plus one spare empty record and trims any other
    // slots: with TemplateParseLast 4 the size becomes 6.
    st.Templates.resize(static_cast<std::size_t>(st.TemplateParseLast + 2));
    st.TemplateLast = st.TemplateParseLast;
    libraryChanged();
}

// A template's lists grow one element at a time; counted ahead, each is allocated once at
// its size. The count only sizes the lists: the parse itself decides what they hold.
void TemplateParser::countRooms(const std::vector<std::string_view>& lines)
{
    rooms_.clear();
    nextRoom_ = 0;
    Room* room = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view text = withoutIndent(lines[i]);
        if (!text.empty() && text[0] == '%') {
            if (room)
                room->fields += 1;
            continue;
        }
        switch (commandOf(commandWord(text))) {
        case Command::Template:
            // The room records the index of its TEMPLATE line so that reserveRoom can find it by
            // lineIndex_.
            rooms_.push_back({i, 0, 0, 0, false});
            room = &rooms_.back();
            break;
        case Command::EndTemplate:
            if (room)
                room->ended = true;
            // Lines after ENDTEMPLATE count toward no room until the next TEMPLATE.
            room = nullptr;
            break;
        case Command::Selector:
        case Command::Match:
            if (room)
                room->selectors += 1;
            break;
        case Command::Abstract:
            if (room)
                room->abstracts += 1;
            break;
        default:
            break;
        }
    }
    // This file's templates and the spare record after them; a template that is never
    // ended is dropped, so a file of TEMPLATE lines alone reserves nothing.
    const auto ended = std::count_if(rooms_.begin(), rooms_.end(), [](const Room& r) { return r.ended; });
    auto& st = tdlState();
    // Example: with 3 templates loaded (TemplateParseLast 2) and 2 ended in this file, 2+2+2 = 6
    // are reserved: the loaded ones, the spare and the new ones.
    st.Templates.reserve(static_cast<std::size_t>(st.TemplateParseLast + 2) + static_cast<std::size_t>(ended));
}

void TemplateParser::reserveRoom(TemplateRecord& rec)
{
    // Rooms are in line order and TEMPLATE lines are reached in the same order, so the cursor only
    // moves forward; a TEMPLATE line without a room reserves nothing.
    while (nextRoom_ < rooms_.size() && rooms_[nextRoom_].line < lineIndex_)
        ++nextRoom_;
    if (nextRoom_ == rooms_.size() || rooms_[nextRoom_].line != lineIndex_)
        return;
    const Room& r = rooms_[nextRoom_];
    rec.fields.reserve(static_cast<std::size_t>(r.fields));
    rec.selectors.reserve(static_cast<std::size_t>(r.selectors));
    rec.abstractLines.reserve(static_cast<std::size_t>(r.abstracts));
}

void TemplateParser::parseLine(std::string_view line)
{
    const std::string_view text = withoutIndent(line);
    // Field lines need an open template; outside one they are reported once and skipped.
    if (!text.empty() && text[0] == '%') {
        if (!needTemplate())
            return;
        rest_ = text.substr(1);
        fieldLine();
    } else {
        commandLine(text);
    }
}

void TemplateParser::commandLine(std::string_view text)
{
    rest_ = text;
    const std::string_view word = NextToken(" ", rest_);
    // Empty lines, lines starting with # or *, and VALIDATION_ commands in any letter case are
    // skipped; substr(0, 11) also takes words shorter than 11 letters.
    if (word.empty() || word[0] == '#' || word[0] == '*' || upperEquals(word.substr(0, 11), "VALIDATION_"))
        return;
    const Command command = commandOf(word);
    switch (command) {
    case Command::Other:
        // An unknown command is reported, but parsing goes on.
        unknownCommand(upper(std::string(word)));
        return;
    case Command::None:
        return;
    case Command::Template:
        beginTemplate(rest_);
        return;
    case Command::Address:
        address_ = notNegative(valInt(NextToken(" ", rest_)), "address");
        return;
    case Command::Align: {
        const int n = valInt(NextToken(" ", rest_));
        if (n <= 0)
            throw TdlError("ALIGN needs a positive number");
        // Rounds up to the next multiple: address 13 with ALIGN 8 advances 3 bits to 16, and an
        // address that is already aligned stays where it is.
        if (address_ % n != 0)
            advance((address_ / n + 1) * n - address_);
        return;
    }
    default:
        break;
    }
    // The commands that change the open template.
    if (!needTemplate())
        return;
    auto& rec = current();
    switch (command) {
    case Command::Ugid:
        rec.UGID = toCurrency(NextToken(" ", rest_));
        break;
    case Command::Utidt:
        rec.UTIDT = valInt(NextToken(" ", rest_));
        break;
    case Command::Utid:
        rec.UTID = toCurrency(NextToken(" ", rest_));
        break;
    case Command::Group: {
        rec.groupLast = -1;
        rec.groupBreaks.clear();
        // The values are running sums: "GROUP 3,5" stores breaks 3 and 8, and resetting groupLast
        // to -1 makes each GROUP line replace the earlier breaks.
        double total = 0;
        // A separator with nothing after it ends the list ("3,5," has two values).
        while (!rest_.empty() && rest_ != ",") {
            total += numeric::Val(NextToken(",", rest_));
            if (rec.groupLast + 1 >= kGroupBreaksMax)
                throw TdlError("too many group breaks");
            const auto v = numeric::CInt(total);
            if (!v)
                throw TdlError("Overflow");
            rec.groupBreaks[static_cast<std::size_t>(++rec.groupLast)] = *v;
        }
        break;
    }
    case Command::Spacing:
        if (rec.groupLast + 1 >= kGroupBreaksMax)
            throw TdlError("too many group breaks");
        // SPACING puts a break after the fields read so far: with fieldLast 4 the break is 5.
        rec.groupBreaks[static_cast<std::size_t>(++rec.groupLast)] = rec.fieldLast + 1;
        break;
    case Command::Selector:
    case Command::Match: {
        TemplateSelector sel;
        if (command == Command::Selector) {
            const auto a = selectorArgs(rest_);
            // SELECTOR sits at the current address and reserves its width in bits; MATCH gives its
            // own address and reserves nothing.
            sel = {address_, a.width, a.match};
        } else {
            const auto a = matchArgs(rest_);
            sel = {a.address, a.width, a.match};
        }
        if (rec.selectorLast + 1 >= kSelectorsMax)
            throw TdlError("too many selectors");
        rec.selectors[static_cast<std::size_t>(++rec.selectorLast)] = sel;
        if (command == Command::Selector)
            advance(sel.width);
        break;
    }
    case Command::Abstract:
        // abstractCount grows along with abstractLines, and each entry holds the rest of the line
        // after the command word.
        rec.abstractLines.emplace_back(rest_);
        rec.abstractCount += 1;
        break;
    default:
        // Only ENDTEMPLATE reaches here, because the first switch has already returned for every
        // other command.
        endTemplate();
        break;
    }
}

void TemplateParser::dropUnfinishedTemplate()
{
    MsgBox(joinCrLfNoEnd({"Error in Template Description file", "  Filename    : " + file_, "  Title       : " + current().name,
                          "  ENDTEMPLATE missing, template ignored", "  in line  : " + std::to_string(lineNo_)}));
    dropOpenTemplate();
}

void TemplateParser::beginTemplate(std::string_view title)
{
    // A TEMPLATE line that arrives while a template is open drops the open one with a message
    // before the new one starts.
    if (open_) {
        dropUnfinishedTemplate();
    }
    auto& st = tdlState();
    st.TemplateParseLast += 1;
    // The vector only grows here, so a slot left empty by a dropped template is reused.
    if (st.Templates.size() < static_cast<std::size_t>(st.TemplateParseLast + 1))
        st.Templates.resize(static_cast<std::size_t>(st.TemplateParseLast + 1));
    TemplateRecord rec;
    rec.name = title;
    rec.file = file_;
    rec.validated = validated_;
    // reserveRoom relies on lineIndex_ still pointing at this TEMPLATE line.
    reserveRoom(rec);
    st.Templates[static_cast<std::size_t>(st.TemplateParseLast)] = std::move(rec);
    libraryChanged();
    // The bit addresses of each template start at 0.
    address_ = 0;
    manufacturerSeen_ = false;
    open_ = true;
}

void TemplateParser::endTemplate()
{
    auto& rec = current();
    rec.manufacturerInSelector = false;
    rec.defaultManufacturerId = 0;
    // A selector counts only when it holds both the first and the last bit of the manufacturer
    // field; the field's value is then cut from the match. Example: a field at bits 4..7 in a
    // selector at 0..15 matching 0x1234 gives floor(0x1234 / 16) & 0xF = 3. When several selectors
    // qualify, the last one wins.
    if (manufacturerSeen_) {
        const auto& f = rec.fields[static_cast<std::size_t>(rec.manufacturerField)];
        const int fa = f.bitAddress, fe = f.bitAddress + f.bitCount - 1;
        for (int k = 0; k <= rec.selectorLast; ++k) {
            const auto& s = rec.selectors[static_cast<std::size_t>(k)];
            const int a = s.bitAddress, e = s.bitAddress + s.width - 1;
            if (fa >= a && fa <= e && fe >= a && fe <= e) {
                // A bit count of 32 or more would overflow the mask built below, so it is
                // rejected.
                if (f.bitCount > 31)
                    throw TdlError("Overflow");
                const double shifted = std::floor(static_cast<double>(s.match) / std::ldexp(1.0, fa - a));
                const auto mask = static_cast<std::int32_t>((std::int64_t{1} << f.bitCount) - 1);
                rec.manufacturerInSelector = true;
                rec.defaultManufacturerId = static_cast<std::int32_t>(shifted) & mask;
            }
        }
    }
    // A template's length is the bit address reached at ENDTEMPLATE.
    rec.lengthBits = address_;
    // The UTID starts from UTIDT and adds each selector's match, in selector order, at a shift
    // that grows by each selector's width; this replaces any value a UTID line set.
    auto utid = Currency::fromInteger(rec.UTIDT).value();
    int shift = kUtidFirstShift;
    for (int k = 0; k <= rec.selectorLast; ++k) {
        const auto& s = rec.selectors[static_cast<std::size_t>(k)];
        utid = utidAdd(utid, s.match, shift);
        shift += s.width;
    }
    rec.UTID = utid;
    lastName_ = rec.name;
    open_ = false;
}

void TemplateParser::dropOpenTemplate()
{
    auto& st = tdlState();
    // The slot is cleared rather than erased, so it stays in place as the spare record that the
    // next TEMPLATE reuses.
    st.Templates[static_cast<std::size_t>(st.TemplateParseLast)] = TemplateRecord{};
    st.TemplateParseLast -= 1;
    libraryChanged();
    open_ = false;
}

bool TemplateParser::needTemplate()
{
    if (open_)
        return true;
    // Only the first stray line of a parse is reported, so a file with many stray lines gives one
    // message.
    if (!strayReported_) {
        strayReported_ = true;
        MsgBox(joinCrLfNoEnd({"Error in Template Description file", "  Filename    : " + file_,
                              "  Line outside TEMPLATE ... ENDTEMPLATE ignored",
                              "  in line  : " + std::to_string(lineNo_)}));
    }
    return false;
}

TemplateRecord& TemplateParser::current()
{
    auto& st = tdlState();
    // at() throws std::out_of_range when TemplateParseLast names no slot.
    return st.Templates.at(static_cast<std::size_t>(st.TemplateParseLast));
}

void TemplateParser::advance(int bits)
{
    // advance refuses to pass kAddressMax: 8 more bits at address 32760 throws.
    if (address_ + bits > kAddressMax)
        throw TdlError("Overflow: bit address beyond " + std::to_string(kAddressMax));
    address_ += bits;
}

std::string TemplateParser::currentName() const
{
    if (open_) {
        const auto& st = tdlState();
        return st.Templates.at(static_cast<std::size_t>(st.TemplateParseLast)).name;
    }
    // Outside a template, messages name the last template that was ended.
    return lastName_;
}

void TemplateParser::unknownCommand(const std::string& command)
{
    MsgBox(joinCrLfNoEnd({"Error in Template Description file", "  Filename    : " + file_,
                          "  Title       : " + currentName(), "  Command  : " + command + " not known",
                          "  in line  : " + std::to_string(lineNo_)}));
}

void TemplateParser::fatal()
{
    MsgBox(joinCrLfNoEnd({"Error in template description file: " + file_ + " near line : " + std::to_string(lineNo_),
                          std::string(rest_), "", "Please report to " + SupportAddress(),
                          "Please remove this file and start again, program will close now to avoid unpredictable results"}));
    // Throwing ProgramEnd ends the program instead of letting the parse go on.
    throw ProgramEnd{1};
}

} // namespace tdl

void ParseTemplateFile(const std::string& fileName)
{
    const auto path = coreState().ProgramFolder / fileName;
    int score = 0;
    // Read once: the validation check and the parse take the same lines, as views into
    // the file's bytes.
    const auto bytes = readFileBytes(path);
    std::optional<std::vector<std::string_view>> lines;
    if (bytes)
        lines = splitLineViews(*bytes);
    // When the file cannot be read, ValidateFile still checks the path before the unreadable file
    // ends the program.
    const bool validated = lines ? ValidateFileLines(path, *lines, score) : ValidateFile(path, false, true, score);
    if (!lines) {
        MsgBox("Error in template description file: " + fileName + " near line : 0" + "\r\n\r\n" + "Please report to " +
               SupportAddress() + "\r\n" +
               "Please remove this file and start again, program will close now to avoid unpredictable results");
        throw ProgramEnd{1};
    }
    // A file with another first line is ignored with a message and does not end the program,
    // unlike an unreadable file.
    if (lines->empty() || (*lines)[0] != kDescriptionLanguageVersion) {
        MsgBox("Wrong version of Description Language, file: " + fileName + "\r\n" + "file ignored");
        return;
    }
    // The parser lives only for this call, so its address and open state never carry over to the
    // next file, while the library does.
    tdl::TemplateParser(fileName, validated).run(*lines);
}

} // namespace core
