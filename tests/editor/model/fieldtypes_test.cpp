// Field types through the document: what a field shows, that a pass without edits keeps
// its bits, what a typed text stores and shows, and the description texts.

#include "tests/editor/model/doctestenv.h"

namespace {

using doctest::FieldSpec;

// Fixture for the field tests, using doc, box, addTemplate and field inherited from
// doctest::DocTest. Each test builds a small template library and then reads back the shown rows
// and the recorded messages.
class FieldTypes : public doctest::DocTest {
protected:
    // Template of one field at bit 0 over a 16-byte image holding rawHex there, shown.
    void show(const FieldSpec& spec, const std::string& rawHex, int size = 16)
    {
        const int t = addTemplate("T", {spec});
        // The image is sized before HexToBits writes into it, so the field's bits land inside a
        // buffer of size bytes.
        doc.TedsBuf.dimension(size);
        std::string hex = rawHex;
        ASSERT_TRUE(core::HexToBits(hex, 0, spec.bits, doc.TedsBuf));
        doc.setActualTemplate(t);
        // Id 31 lies in the 17 to 16381 range that DisplayByManufacturerId shows as Display::Grid,
        // so ShowForm decodes the field into rows[0] instead of showing a special-case or
        // not-defined text.
        doc.TedsManufacturerId = 31;
        doc.ShowForm();
    }
    // The hex comes out in whole bytes, as the tables expect: 9 or 12 bits give four digits, and 1
    // bit gives two.
    std::string rawHex(int bits) const { return core::BitsToHexString(doc.TedsBuf, 0, bits); }
};

// One row per encoding: the bits, the text they decode to, and whether parsing that text gives the
// same bits back.
struct KeepCase {
    FieldSpec spec;
    std::string raw;     // field bits as hex
    std::string shown;   // value text
    bool retypeKeeps;    // typing the shown text again stores the same bits
};

// Each case checks three things. The bits must decode to the expected text, a pass over the
// untouched row must write back identical bytes, and the shown text typed again must store the
// expected bits.
TEST_F(FieldTypes, ShownTextAndPassWithoutEditKeepBits)
{
    // Worked numbers for the CONRES rows: with 9 bits, start 0.1 and step 0.1, code 0x18 = 24
    // gives 0.1 + 24 x 0.1 = 2.5V. Code 0x1FF, all nine bits set, shows N/A rather than 51.2V.
    // DATE counts days from January 1, 1998, so 0x016E = 366 is January 2, 1999. ASCII stores the
    // first character in the low byte.
    const std::vector<KeepCase> cases = {
        {{"UNINT", 8, 0, 0, "0"}, "00", "0", true},
        {{"UNINT", 8, 0, 0, "0"}, "FF", "255", true},
        {{"UNINT", 32, 0, 0, "0"}, "80000000", "2147483648", true},
        {{"UNINT", 32, 0, 0, "0"}, "FFFFFFFF", "4294967295", true},
        {{"UNINT", 64, 0, 0, "0"}, "FFFFFFFFFFFFFFFF", "18446744073709551615", true},
        {{"UNINT", 64, 0, 0, ""}, "0123456789ABCDEF", "81985529216486895", true},
        {{"UNINT", 12, 0, 0, "hex"}, "0ABC", "0ABC", true},
        {{"CONRES", 9, 0.1, 0.1, "0.0", "V"}, "0018", "2.5V", true},
        {{"CONRES", 9, 0.1, 0.1, "0.0", "V"}, "01FF", "N/A", true},
        {{"CONRES", 4, 0, 0.15, "0.0"}, "03", "0.5", true},
        {{"CONRES", 1, 2, 1, "0", "V"}, "00", "2V", true},
        {{"CONRES", 1, 2, 1, "0", "V"}, "01", "N/A", true},
        {{"CONRELRES", 8, 0.1, 0.1, "rp", "g"}, "FF", "N/A", true},
        {{"CONRELRES", 16, 5E-7, 0.00015, "rp", "V"}, "03E8", "674.9nV", true},
        {{"SINGLE", 32, 0, 0, "0.000"}, "3FC00000", "1.500", true},
        {{"SINGLE", 32, 0, 0, "0.000", "V"}, "7FC00000", "NaNV", true},
        {{"SINGLE", 32, 0, 0, "0.000"}, "7F800000", "Infinity", true},
        {{"SINGLE", 32, 0, 0, "0.000"}, "FF800000", "-Infinity", true},
        {{"SINGLE", 32, 0, 0, "0.000"}, "00000001", "0.000", false},   // denormal: kept unless typed
        {{"SINGLE", 32, 0, 0, "0.000"}, "3F9E0610", "1.235", false},   // 1.2345678 shown rounded
        // The general form: the fewest digits that read back as the same single.
        {{"SINGLE", 32, 0, 0, "", "V"}, "3DCCCCCD", "0.1V", true},
        {{"SINGLE", 32, 0, 0, "", "V"}, "7F7FFFFF", "3.4028235E+38V", true},    // the largest single
        {{"SINGLE", 32, 0, 0, "", "V"}, "FF7FFFFF", "-3.4028235E+38V", true},
        {{"SINGLE", 32, 0, 0, "", "V"}, "15AE43FD", "7.038531E-26V", true},     // not through a double
        {{"SINGLE", 32, 0, 0, "", "1/\xB0" "C"}, "3B801132", "0.0039083 1/\xB0" "C", true},  // a unit that is no digit
        {{"SINGLE", 32, 0, 0, "", "1/\xB0" "C"}, "00000000", "0 1/\xB0" "C", true},
        {{"CONRES", 4, 0, 1, "0", "1/s"}, "03", "3 1/s", true},
        {{"CHR5", 10}, "039B", ",.", true},                            // codes 27, 28
        {{"CHR5", 10}, "03DD", "/_", true},                            // codes 29, 30
        {{"CHR5", 15}, "0000", " ", true},
        {{"CHR5", 15}, "7C21", "AA", false},  // A A then the stop code 31; typed, the third is a blank
        {{"ASCII", 24}, "204241", "AB", true},                         // "AB" and a blank
        {{"ASCII", 16}, "0000", "", false},                            // code 0: no text
        {{"ASCII-7BIT", 14}, "34C8", "Hi", true},
        {{"DATE", 16}, "0000", "January 1, 1998", true},
        {{"DATE", 16}, "016E", "January 2, 1999", true},
        {{"DATE", 16}, "0BFC", "May 27, 2006", true},
        {{"MDEF_REF-TYPE", 8}, "09", "KM501 (1 mV/pC)", true},
        {{"MDEF_REF-TYPE", 8}, "0B", " 11", true},
        {{"DIRECTION", 2}, "02", "Z", true},
        {{"DIRECTION", 3}, "05", "5", false},  // no text of its own: shown as the number
        {{"SIGN", 1}, "01", "-1", true},
        {{"SIGN", 2}, "02", "2", false},
        {{"BINARY", 8}, "5A", "Not yet supported", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec.type + " " + c.raw);
        // The library and the document are reset for every case, so no template or row from an
        // earlier case carries over and the case's field is rows[0].
        core::resetTdlState();
        doc = editor::TedsDocument{};
        show(c.spec, c.raw);
        EXPECT_EQ(doc.rows[0].value, c.shown);
        const auto before = doc.TedsBuf.Bytes;
        // hasDecoded is still set from ShowForm here. The lossy cases (denormal, rounded single,
        // stop code) must still write back identical bytes at the next check, which shows the pass
        // keeps the bits rather than reparsing the text.
        doc.updatebuf();
        EXPECT_EQ(doc.TedsBuf.Bytes, before);
        EXPECT_EQ(doc.rows[0].value, c.shown);
        // The streamed text is only evaluated when the check fails, that is when shown is not
        // empty, so front() then has an element.
        EXPECT_TRUE(box.shown.empty()) << box.prompts().front();
        // With hasDecoded cleared, updatebuf parses the text. For example, 3F9E0610 shown as 1.235
        // then stores the bits of 1.235, so the bytes differ and retypeKeeps is false for that
        // case.
        doc.rows[0].hasDecoded = false;  // as if typed again
        doc.updatebuf();
        EXPECT_EQ(doc.TedsBuf.Bytes == before, c.retypeKeeps) << rawHex(c.spec.bits);
        // A shown text that stores as typed says nothing; one that does not is told.
        if (c.retypeKeeps) {
            EXPECT_TRUE(box.shown.empty()) << box.prompts().front();
        }
        // Cleared so the next case's empty-box checks start from nothing.
        box.clear();
    }
}

// One typed text per row: the bits before and after, the redisplayed text, and the one message
// expected, if any.
struct EditCase {
    FieldSpec spec;
    std::string raw;      // bits before
    std::string typed;
    std::string stored;   // bits after, hex
    std::string shown;    // redisplayed text
    std::string message;  // "" for none
};

TEST_F(FieldTypes, TypedTextStoresAndRedisplays)
{
    const std::string notNumber = "Not a valid number, not changed !";
    // These cases show the rounding and range rules. UNINT rounds halves to even ("2.5" stores 2,
    // "3.5" stores 4) and clamps out-of-range input to the nearer end with a message. CONRES
    // clamps to code 510 (51.1V) because 511 is N/A, and 51.13 rounds to that same code silently.
    // A CONRELRES code k is start x (1 + 2 x tolerance)^k, so 0.12 is code 1, since 0.1 x 1.2 =
    // 0.12. A step of 0, or a start of 0, leaves the field unchanged.
    const std::vector<EditCase> cases = {
        {{"UNINT", 8, 0, 0, "0"}, "07", "300", "FF", "255", "\"300\" is out of range (0 to 255), 255 stored"},
        {{"UNINT", 8, 0, 0, "0"}, "07", "2.5", "02", "2", ""},
        {{"UNINT", 8, 0, 0, "0"}, "07", "3.5", "04", "4", ""},
        {{"UNINT", 8, 0, 0, "0"}, "07", "-4", "00", "0", "\"-4\" is out of range (0 to 255), 0 stored"},
        {{"UNINT", 11, 0, 0, "0"}, "0007", "99999999", "07FF", "2047",
         "\"99999999\" is out of range (0 to 2047), 2047 stored"},
        {{"UNINT", 11, 0, 0, "0"}, "0007", "1e400", "07FF", "2047", "\"1e400\" is out of range (0 to 2047), 2047 stored"},
        {{"UNINT", 8, 0, 0, "0"}, "07", "abc", "07", "7", notNumber},
        {{"UNINT", 32, 0, 0, "0"}, "00", "4294967295", "FFFFFFFF", "4294967295", ""},
        {{"UNINT", 32, 0, 0, "0"}, "00", "3000000000", "B2D05E00", "3000000000", ""},
        {{"UNINT", 12, 0, 0, "hex"}, "0000", "abc", "0ABC", "0ABC", ""},
        {{"UNINT", 12, 0, 0, "hex"}, "0123", "XYZ", "0123", "0123", notNumber},
        {{"UNINT", 12, 0, 0, "hex"}, "0000", "1FFF", "0FFF", "0FFF", "overflow in hex when creating binary image"},
        {{"CONRES", 9, 0.1, 0.1, "0.0", "V"}, "0000", "2.46", "0018", "2.5V", ""},
        {{"CONRES", 9, 0.1, 0.1, "0.0", "V"}, "0000", "N/A", "01FF", "N/A", ""},
        {{"CONRES", 9, 0.1, 0.1, "0.0", "V"}, "0000", "1k", "01FE", "51.1V",  // the range's end, not N/A
         "\"1k\" is out of range (100m to 51.1V), 51.1V stored"},
        {{"CONRES", 9, 0.1, 0.1, "0.0", "V"}, "0005", "abc", "0000", "0.1V", "\"abc\" is not a number, 0.1V stored"},
        {{"CONRES", 9, 0.1, 0.1, "0.0", "V"}, "0005", "51.13", "01FE", "51.1V", ""},  // rounds to the last code
        {{"CONRES", 8, 0, 0.01, "0.00", "mm\xB2"}, "00", "1.17mm\xB2", "75", "1.17mm\xB2", ""},
        {{"CONRES", 8, 0, 0.01, "0.00", "mm\xB2"}, "00", "1.17 mm\xB2", "75", "1.17mm\xB2", ""},
        {{"CONRES", 8, 1, 0, "0.0"}, "05", "3", "05", "1.0", "Error in CONRES field parameters, start and step = 1, 0, field not changed"},
        {{"CONRELRES", 8, 0.1, 0.1, "rp", "m\xB3"}, "00", "0.12m\xB3", "01", "120mm\xB3", ""},
        {{"CONRELRES", 8, 0, 0.1, "rp"}, "05", "3", "05", "0.00", "Error in CONRELRES field parameters, start and tolerance = 0, 0.1, field not changed"},
        {{"SINGLE", 32, 0, 0, "0.000"}, "00000000", "1,5", "3FC00000", "1.500", ""},
        {{"SINGLE", 32, 0, 0, "0.000"}, "3FC00000", "abc", "00000000", "0.000", "\"abc\" is not a number, 0.000 stored"},
        {{"SINGLE", 32, 0, 0, "0.000"}, "00000000", "1e39", "7F800000", "Infinity",
         "\"1e39\" is out of range (single precision, up to 3.4028235E+38), Infinity stored"},
        {{"SINGLE", 32, 0, 0, "0.000"}, "00000000", "nan", "7FC00000", "NaN", ""},
        {{"SINGLE", 32, 0, 0, "", "1/\xB0" "C\xB2"}, "00000000", "-5.775E-7 1/\xB0" "C\xB2", "B51B057F",
         "-5.775E-07 1/\xB0" "C\xB2", ""},
        {{"SINGLE", 32, 0, 0, "", "1/\xB0" "C"}, "00000000", "11/\xB0" "C", "3F800000", "1 1/\xB0" "C", ""},  // the unit is taken off
        {{"SINGLE", 32, 0, 0, "", "V"}, "00000000", "3.4028235E+38", "7F7FFFFF", "3.4028235E+38V", ""},
        {{"SINGLE", 32, 0, 0, "", "V"}, "00000000", "3.5E+38", "7F800000", "InfinityV",
         "\"3.5E+38\" is out of range (single precision, up to 3.4028235E+38), InfinityV stored"},
        {{"CHR5", 10}, "0000", "ab", "0041", "AB", ""},
        {{"CHR5", 10}, "0000", "_/", "03BE", "_/", ""},
        {{"CHR5", 15}, "0000", "abcdefghijklmnop", "0C41", "ABC", "\"ABCDEFGHIJKLMNOP\" is 16 characters long, the field holds 3, ABC stored"},
        {{"CHR5", 15}, "0000", "A\xE9", "03E1", "A", "\"\xE9\" cannot be written as CHR5, A stored"},
        {{"DATE", 16}, "0000", "May 27, 2006", "0BFC", "May 27, 2006", ""},
        {{"DATE", 16}, "0000", "27-05-2006", "0BFC", "May 27, 2006", ""},
        {{"DATE", 16}, "0000", "1990-01-01", "0000", "January 1, 1998",
         "\"1990-01-01\" is out of range (January 1, 1998 to June 6, 2177), January 1, 1998 stored"},
        {{"DATE", 16}, "0001", "soon", "0001", "January 2, 1998",
         "Not a valid date, date not changed !\r\nuse day-month-year (ex. 27-05-2006)"},
        {{"MDEF_REF-TYPE", 8}, "00", "kv503", "03", "KV503", ""},
        {{"MDEF_REF-TYPE", 8}, "00", "km501 (10 mv/pc)", "0A", "KM501 (10 mV/pC)", ""},
        {{"MDEF_REF-TYPE", 8}, "00", "42.7", "2A", " 42", ""},
        {{"MDEF_REF-TYPE", 8}, "05", "xyz", "05", "KV505", notNumber},
        {{"DIRECTION", 2}, "00", "y", "01", "Y", ""},
        {{"DIRECTION", 2}, "00", "q", "03", "n/a", "\"q\" is no direction (X, Y, Z or n/a), n/a stored"},
        {{"DIRECTION", 2}, "00", "n/a", "03", "n/a", ""},
        {{"SIGN", 1}, "01", "+1", "00", "+1", ""},
        {{"SIGN", 1}, "01", "1", "00", "+1", ""},
        {{"SIGN", 1}, "00", "x", "01", "-1", "\"x\" is no sign (+1 or -1), -1 stored"},
        {{"ASCII", 24}, "000000", "ABCD", "434241", "ABC", "\"ABCD\" is 4 characters long, the field holds 3, ABC stored"},
        {{"ASCII", 24}, "000000", "AB   ", "204241", "AB", ""},  // blanks past the field are no loss
        {{"ASCII", 24}, "434241", "", "202020", " ", ""},
        {{"ASCII-7BIT", 14}, "0000", "\xE9", "107F", "",  // clamped to 127, the stop code
         "\"\xE9\" cannot be written as ASCII-7BIT, an empty text stored"},
        {{"BINARY", 8}, "5A", "00", "5A", "Not yet supported", ""},
    };
    // Setup mirrors the first table test: a reset library and a fresh document per case, with the
    // field as rows[0].
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec.type + " '" + c.typed + "'");
        core::resetTdlState();
        doc = editor::TedsDocument{};
        show(c.spec, c.raw);
        // Messages from ShowForm are dropped, so only what commitRow reports is checked.
        box.clear();
        // commitRow parses the typed text into the bits and redisplays the row in one step.
        // setRowValue, used below, only takes effect at the next updatebuf.
        doc.commitRow(0, c.typed);
        EXPECT_EQ(rawHex(c.spec.bits), c.stored);
        EXPECT_EQ(doc.rows[0].value, c.shown);
        if (c.message.empty()) {
            EXPECT_TRUE(box.shown.empty()) << box.prompts().front();
        } else {
            // Asserted first, so shown[0] exists on the next line.
            ASSERT_EQ(box.shown.size(), 1u);
            EXPECT_EQ(box.shown[0].prompt, c.message);
        }
        box.clear();
    }
}

// The first row's text cannot be parsed. Its message must not stop updatebuf from storing the two
// rows after it.
TEST_F(FieldTypes, RefusedRowDoesNotStopThePass)
{
    const int t = addTemplate("T", {{"UNINT", 8, 0, 0, "0"}, {"UNINT", 8, 0, 0, "0"}, {"SIGN", 1}});
    doc.TedsBuf.dimension(4);
    doc.setActualTemplate(t);
    doc.TedsManufacturerId = 31;
    doc.ShowForm();
    doc.setRowValue(0, "oops");
    doc.setRowValue(1, "12");
    doc.setRowValue(2, "-1");
    doc.updatebuf();
    ASSERT_EQ(box.shown.size(), 1u);
    // The refused text leaves the field's bits as they were, and the row is redisplayed from them.
    EXPECT_EQ(field(0, 8), 0u);
    EXPECT_EQ(doc.rows[0].value, "0");
    EXPECT_EQ(field(8, 8), 12u);
    // "-1" stores the sign bit 1, as in the SIGN cases of the table above.
    EXPECT_EQ(field(16, 1), 1u);
    EXPECT_EQ(doc.TedsBuf.Bytes[2], 12);
}

// An unknown keyword is reported once by ShowForm, and the field after it is still decoded.
TEST_F(FieldTypes, UnknownTypeIsReportedAndTheRestShown)
{
    const int t = addTemplate("T", {{"FOO", 8}, {"UNINT", 8, 0, 0, "0"}});
    doc.TedsBuf.dimension(4);
    // Writes 9 into bits 8 to 15, the UNINT field's bits.
    core::Val2Bits(9, 8, 8, doc.TedsBuf);
    doc.setActualTemplate(t);
    doc.TedsManufacturerId = 31;
    doc.ShowForm();
    ASSERT_EQ(box.prompts(), std::vector<std::string>{"Unknown type: FOO"});
    EXPECT_EQ(doc.rows[1].value, "9");
    box.clear();
    doc.commitRow(0, "1");
    // Committing to the unknown row produces two prompts, and only the first one's text is fixed
    // here.
    ASSERT_EQ(box.prompts().size(), 2u);
    EXPECT_EQ(box.prompts()[0], "Field type should not occure FOO");
}

// fieldType has one entry for each FieldKind below kFieldKindCount, each carrying its own kind.
// FieldKind::Unknown gets nullptr, so callers must check for it.
TEST(FieldTypeTable, OneRowPerKindFoundByItsKind)
{
    for (std::size_t i = 0; i < core::kFieldKindCount; ++i) {
        const auto kind = static_cast<core::FieldKind>(i);
        const editor::FieldType* type = editor::fieldType(kind);
        ASSERT_NE(type, nullptr) << i;
        EXPECT_EQ(type->kind, kind) << i;
    }
    EXPECT_EQ(editor::fieldType(core::FieldKind::Unknown), nullptr);
}

TEST(FieldTypeTable, TextFieldsOfBitCountZeroRunToTheEndOfMemory)
{
    // Only the text kinds and BINARY run to the end of the memory when their bit count is 0. Any
    // non-zero bit count turns this off for every keyword.
    for (const auto& [keyword, runs] : std::vector<std::pair<std::string, bool>>{
             {"ASCII", true}, {"ASCII-7BIT", true}, {"CHR5", true}, {"BINARY", true}, {"UNINT", false}, {"DATE", false}}) {
        core::TemplateRecord t;
        // A last-field index of 0 makes fields[0] the template's last field, the one
        // runsToEndOfMemory checks.
        t.fieldLast = 0;
        t.fields[0].setType(keyword);
        t.fields[0].bitCount = 0;
        EXPECT_EQ(editor::runsToEndOfMemory(t), runs) << keyword;
        t.fields[0].bitCount = 8;
        EXPECT_FALSE(editor::runsToEndOfMemory(t)) << keyword;
    }
}

// The description texts are built from the type, the bit count and the part of the field that fits
// the image.
TEST_F(FieldTypes, Descriptions)
{
    struct Case {
        FieldSpec spec;
        int size;
        int at;  // bit address (a spacer field fills the bits before it)
        std::string tooltip;
    };
    // Worked examples: ASCII over 20 bits holds two 8-bit characters (16 bits), leaving 4 unused.
    // Placed at bit 24 of a 2-byte image, it starts past the end and holds 0. CONRES over 4 bits
    // with step 0.5 reaches code 14, 7.0V, since code 15 is N/A. CONRELRES code 254 gives 0.1 x
    // 1.2^254, about 1.29e19, shown as 12943046T.
    const std::vector<Case> cases = {
        {{"UNINT", 8, 0, 0, "0", "V"}, 16, 0, "0 to 255 V step size 1 - 8 bits"},
        {{"UNINT", 1, 0, 0, "0", ""}, 16, 0, "0 to 1  step size 1 - 1 bit"},
        {{"CHR5", 10}, 16, 0, "Capital letters only, max. 2 chars - 10 bits"},
        {{"CHR5", 5}, 16, 0, "Capital letters only, max. 1 char - 5 bits"},
        {{"ASCII", 20}, 16, 0, "ASCII char, max. 2 chars - 16 bits ,  unused bits =  4"},
        {{"ASCII", 16}, 2, 24, "ASCII char, max. 0 chars - 0 bits ,  unused bits =  0"},
        {{"ASCII-7BIT", 14}, 16, 0, "ASCII-7bit char, max. 2 chars - 14 bits ,  unused bits =  0"},
        {{"CONRES", 4, 0, 0.5, "0.0", "V"}, 16, 0, "0.00 to 7.0V (step size 500m) - 4 bits"},
        {{"CONRELRES", 8, 0.1, 0.1, "rp", "g"}, 16, 0, "100m to 12943046Tg (resolution 10%) - 8 bits"},
        {{"MANUFACTURER", 14}, 16, 0, "Enumeration of manufacturer, (use Remap to change) - 14 bits"},
        {{"DATE", 16}, 16, 0, "Date format (mmmm d, yyyy) - 16 bits"},
        {{"MDEF_REF-TYPE", 8}, 16, 0, "Specific function 0 - 255 - 8 bits"},
        {{"DIRECTION", 2}, 16, 0, "Direction x, y, z or n/a - 2 bits"},
        {{"BINARY", 8}, 16, 0, "HEX - 8 bits"},
        {{"SIGN", 1}, 16, 0, "Sign +1 or -1 - 1 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec.type);
        core::resetTdlState();
        doc = editor::TedsDocument{};
        std::vector<FieldSpec> fields;
        // A spacer UNINT field of c.at bits puts the case's field at bit c.at.
        if (c.at > 0)
            fields.push_back({"UNINT", c.at, 0, 0, "0"});
        fields.push_back(c.spec);
        const int t = addTemplate("T", fields);
        doc.TedsBuf.dimension(c.size);
        doc.setActualTemplate(t);
        doc.TedsManufacturerId = 31;
        doc.ShowForm();
        // The case's field is the last row, whether or not a spacer comes before it.
        EXPECT_EQ(doc.rows[fields.size() - 1].description, c.tooltip);
        box.clear();
    }
}

TEST_F(FieldTypes, ChargeAmplifierShowsVoltsPerPicocoulomb)
{
    // The template name selects the V/pC display, as in the full listing's charge amplifier case.
    // Code 0 is the start, 1e9 V/C, and 1e9 x 1e-12 = 1e-3 V/pC, shown as 1.00mV/pC.
    const int t = addTemplate("Charge amplifier", {{"CONRELRES", 8, 1e9, 0.01, "0.00p", "V/C"}});
    doc.TedsBuf.dimension(4);
    doc.setActualTemplate(t);
    doc.TedsManufacturerId = 31;
    doc.ShowForm();
    EXPECT_EQ(doc.rows[0].value, "1.00mV/pC");
    doc.commitRow(0, "1.02mV/pC");  // 1.02e-3 x 1e12 = 1.02e9 V/C: code 1
    EXPECT_EQ(field(0, 8), 1u);
}

} // namespace
