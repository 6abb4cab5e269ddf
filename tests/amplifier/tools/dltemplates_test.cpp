// The template download window's model against the simulated chain: the download in
// two passes and its check, the table read back, the busy line, the download list and
// its UTID list files, the dump.

#include "toolsenv.h"

#include "amplifier/tools/dltemplatesmodel.h"
#include "core/base/textfile.h"
#include "device/amplink/linehold.h"

using namespace tools_test;

namespace {

const std::string kLineA = "TRA:TE \"1234,1,22,15,0,8,25,40,4,2,60,16\",1.0000000E-03,5.0000000E-02,V/PA";

// Fake view: counts beeps and hides, reports the window as never visible, and records only the
// changes of the model's busy flag.
struct RecordingView final : amplifier::DlTemplatesView {
    // Null until the fixture's constructor sets it. Any modelChanged call before then records
    // nothing.
    amplifier::DlTemplatesModel* model = nullptr;
    std::vector<bool> busyStates;
    int beeps = 0;
    int hides = 0;
    void beep() override { ++beeps; }
    void hideWindow() override { ++hides; }
    bool windowVisible() override { return false; }
    void parkFocus() override {}
    void modelChanged() override
    {
        // A value is pushed only when it differs from the last one recorded, so repeated
        // notifications collapse. One download yields {false, true, false}, however often the
        // model notifies.
        if (model && (busyStates.empty() || busyStates.back() != model->busy))
            busyStates.push_back(model->busy);
    }
};

} // namespace

class DlTemplates : public ToolsTest {
protected:
    // Library of five templates at indexes 0 to 4. Only the first four qualify, so every offered
    // list below has four entries.
    DlTemplates()
    {
        // 0 A UTIDT 0, 1 B UTIDT 2, 2 C UTIDT 1, 3 D UTIDT 0, 4 N without serial number.
        auto n = workedExample(999, 0, "Bridge N");
        // Clearing the tag of field 2 is what keeps Bridge N out of SelectTemplate while it stays
        // in the library.
        n.fields[2].tag.reset();
        setLibrary({workedExample(1234, 0, "Accel A"), workedExample(5678, 2, "Mic B"),
                    workedExample(4321, 1, "Force C"), workedExample(1111, 0, "Accel D"), n});
        // view is declared before model, so &view is already valid when model is built with it.
        // Only the back pointer has to be set here.
        view.model = &model;
    }
    // Each test opens through here, so the simulated chain exists before Form_Load and Initiate(1)
    // run. more is appended after the amplifier line of the chain description.
    void open(const std::string& type = "Type 6180", const std::string& more = "")
    {
        startChain(type, more);
        model.Form_Load();
        model.Initiate(1);
    }
    // Positions index the offered list, not the library. For example, position 2 is Force C.
    void add(std::initializer_list<int> positions)
    {
        for (int p : positions) {
            model.SelectTemplate_Click(p);
            model.AddToList_cmd_Click();
        }
    }

    RecordingView view;
    // Must stay declared after view, which its initialiser points to.
    amplifier::DlTemplatesModel model{&view};
};

TEST_F(DlTemplates, LoadOffersQualifyingTemplates)
{
    open();
    EXPECT_EQ(model.SelectTemplate, (Lines{"Accel A", "Mic B", "Force C", "Accel D"}));
    // Offered position to library index. It is the identity here because the one non-qualifying
    // template is last.
    EXPECT_EQ(model.SelectTemplateMap, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(model.Pelox_ID, "Amplifier No. 1: Type 6180, Serial no.: 0000001");
    EXPECT_EQ(model.Label1, "List of templates to be downloaded to Pelox");
    // On load the first offered template's title and abstract are shown. A click on position 2
    // switches them.
    EXPECT_EQ(model.AbstractTitle, "Accel A");
    EXPECT_EQ(model.TemplateAbstract, "Accel A first line\r\nsecond line");
    model.SelectTemplate_Click(2);
    EXPECT_EQ(model.AbstractTitle, "Force C");

    auto lone = workedExample(7, 0, "Lone");
    // A single template whose field 3 tag is cleared leaves nothing to offer.
    lone.fields[3].tag.reset();
    setLibrary({lone});
    // Built without a view.
    amplifier::DlTemplatesModel none;
    none.Form_Load();
    EXPECT_TRUE(none.SelectTemplate.empty());
    EXPECT_EQ(box.prompts(), Lines{"No templates applies !, please exit"});
    // With an empty offer the add button adds nothing.
    none.AddToList_cmd_Click(); // nothing to add
    EXPECT_TRUE(none.TemplatesInPelox.empty());
}

TEST_F(DlTemplates, DownloadSendsUtidt0FirstAndChecksTheTable)
{
    open();
    add({1, 0, 2, 3});
    EXPECT_EQ(model.TemplatesInPelox, (Lines{"Mic B", "Accel A", "Force C", "Accel D"}));
    // UTIDs are right-aligned in 16 columns: 12 blanks plus the four digits of 5678.
    EXPECT_EQ(model.UTIDinPelox[0], "            5678");
    model.Update_cmd_Click();
    // No message box at all. On failure the first prompt is printed.
    EXPECT_TRUE(box.shown.empty()) << box.shown.front().prompt;
    // 1234 and 1111 (UTIDT 0) go first. 5678 and 4321 follow in list order, not sorted by UTIDT.
    EXPECT_EQ(table(), (Lines{"1234", "1111", "5678", "4321"}));
    // TRA:C clears the table, then one TRA:TE line per template, then the read-back sequence "@",
    // HEADER OFF, TRA:TE?.
    const Lines expected = {"TRA:C",
                            kLineA,
                            "TRA:TE \"1111,1,22,15,0,8,25,40,4,2,60,16\",1.0000000E-03,5.0000000E-02,V/PA",
                            "TRA:TE \"5678,0,22,15,0,8,25,40,4,2,60,16\",1.0000000E-03,5.0000000E-02,V/PA",
                            "TRA:TE \"4321,1,22,15,0,8,25,40,4,2,60,16\",1.0000000E-03,5.0000000E-02,V/PA",
                            "@",
                            "HEADER OFF",
                            "TRA:TE?"};
    EXPECT_EQ(heard(), expected);
    // Busy while it ran, free afterwards.
    EXPECT_EQ(view.busyStates, (std::vector<bool>{false, true, false}));
    // After the download the line is released and the hourglass is off.
    EXPECT_FALSE(device::lineHeld());
    EXPECT_FALSE(shell::jobQueue().HourGlass());
}

TEST_F(DlTemplates, DownloadWithErrQueriesAnd6188SerialField)
{
    // With ErrAfterSend an Err? follows each download line, but not the read-back commands.
    device::deviceState().ErrAfterSend = true;
    open("ZQ6188A");
    EXPECT_EQ(model.Label1, "List of templates to be downloaded to Pelox"); // Model6188 is the window's to set
    add({0});
    model.Update_cmd_Click();
    // The 6188 line carries two more fields (",100,24") than the 6180 line kLineA.
    EXPECT_EQ(heard(), (Lines{"TRA:C", "Err?",
                              "TRA:TE \"1234,1,22,15,0,8,25,40,4,2,60,16,100,24\",1.0000000E-03,5.0000000E-02,V/PA",
                              "Err?", "@", "HEADER OFF", "TRA:TE?"}));
    EXPECT_EQ(table(), Lines{"1234"});
}

TEST_F(DlTemplates, NonQualifyingTemplatesAreNeverSent)
{
    open();
    // Puts the non-qualifying template at library index 4 straight into the list, bypassing the
    // offer.
    model.AddTemplateToLists(4); // as a read-back could list it
    add({0});
    model.Update_cmd_Click();
    // Such a template is named in a message and never sent. Only Accel A goes out.
    EXPECT_EQ(box.prompts(),
              Lines{"These templates cannot be used by the amplifier and were not sent:\r\nBridge N"});
    EXPECT_EQ(heard(), (Lines{"TRA:C", kLineA, "@", "HEADER OFF", "TRA:TE?"}));
}

TEST_F(DlTemplates, TableThatDiffersAfterTheDownloadIsReported)
{
    // A muted amplifier never answers the read-back, so the table is reported as unknown.
    open("Type 6180", "mute\n");
    add({0, 3});
    model.Update_cmd_Click();
    EXPECT_EQ(box.prompts(), Lines{"The amplifier did not answer \"TRA:TE?\" (no answer within 10 s) after the "
                                   "download: the amplifier's template table is not known."});

    // An answer that is not the table sent.
    box.clear();
    line.start(chainOf("amplifier Type 6180\n"));
    // The amplifier's TRA:TE handling is replaced by one that answers nothing. The table read back
    // is then empty ("none") and differs from the list 1234,1111 still in the window.
    line.chain().amplifier(1).addCommand("TRA:TE", [](auto&, const std::string&) { return std::nullopt; });
    model.Update_cmd_Click();
    EXPECT_EQ(box.prompts(), Lines{"The amplifier's template table differs from the list sent.\r\n"
                                   "Sent: 1234,1111\r\nRead back: none"});
}

TEST_F(DlTemplates, FailedReadKeepsTheListAndSaysSo)
{
    struct Case {
        const char* name;
        // Description lines appended after the amplifier line of the chain.
        std::string chain;  // description lines after the amplifier
        std::string message;
    };
    const Case cases[] = {
        {"muted", "mute\n", "The amplifier did not answer \"TRA:TE?\" (no answer within 10 s)"},
        {"cut off", "templates 1234,1111\nlineend none\n", "The amplifier's answer to \"TRA:TE?\" could not be read (\"1234,1111\")"},
        {"garbled", "templates 1234,1111\n", "The amplifier's answer to \"TRA:TE?\" could not be read (\"12#4,1\xF1" "11\")"},
    };
    for (const auto& c : cases) {
        box.clear();
        open("Type 6180", c.chain);
        // Only the garbled case replaces the TRA:TE? answer, with bytes that are not digits. The
        // message quotes them as received.
        if (std::string(c.name) == "garbled")
            line.chain().amplifier(1).addCommand("TRA:TE?", [](auto&, const std::string&) {
                return std::optional<std::string>("12#4,1\xF1" "11");
            });
        add({1, 2});
        model.ReadPelox_Click();
        // TemplateNo holds library indexes: 1 for Mic B and 2 for Force C.
        EXPECT_EQ(model.TemplatesInPelox, (Lines{"Mic B", "Force C"})) << c.name;
        EXPECT_EQ(model.TemplateNo, (Lines{"1", "2"})) << c.name;
        EXPECT_EQ(box.prompts(), Lines{c.message + ": the list is kept as it was."}) << c.name;
        // Busy is cleared and the line released on every failure path.
        EXPECT_FALSE(model.busy);
        EXPECT_FALSE(device::lineHeld());
    }
}

TEST_F(DlTemplates, UpdateThatWouldOnlyEmptyTheTableAsksFirst)
{
    // The amplifier starts out holding 1234 and 1111.
    open("Type 6180", "templates 1234,1111\n");
    const Lines question = {"The download list is empty\r\n\r\nUpdating sends no template and empties the "
                            "amplifier's template table. Empty the table?"};
    // Answers the next question box with No.
    box.queue(platform::MsgNo);
    model.Update_cmd_Click();
    EXPECT_EQ(box.prompts(), question);
    // The low three bits hold the button set.
    EXPECT_EQ(box.shown[0].buttons & 7, platform::MsgYesNo);
    // Answering No sends nothing and leaves the table as it was.
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(table(), (Lines{"1234", "1111"}));
    EXPECT_FALSE(model.busy);

    box.clear();
    box.queue(platform::MsgYes);
    model.Update_cmd_Click();
    EXPECT_EQ(box.prompts(), question);
    // Answering Yes sends only the clear and the read-back.
    EXPECT_EQ(heard(), (Lines{"TRA:C", "@", "HEADER OFF", "TRA:TE?"}));
    EXPECT_TRUE(table().empty());

    // A list of templates that cannot be sent empties the table as well: asked too.
    box.clear();
    // A list that holds only unusable templates counts as empty. Both messages are joined into one
    // question.
    model.AddTemplateToLists(4);
    box.queue(platform::MsgNo);
    model.Update_cmd_Click();
    EXPECT_EQ(box.prompts(), Lines{"These templates cannot be used by the amplifier and were not sent:\r\nBridge N"
                                   "\r\n\r\nUpdating sends no template and empties the amplifier's template table. "
                                   "Empty the table?"});
}

TEST_F(DlTemplates, ReadBackListsEveryKnownUtid)
{
    // 1234 appears twice and 99 matches no template.
    open("Type 6180", "templates 1234,99,1234\n");
    add({1});
    model.ReadPelox_Click();
    // The read-back replaces the Mic B list. Each known UTID is listed, duplicates kept, and 99 is
    // dropped without a message.
    EXPECT_EQ(model.TemplatesInPelox, (Lines{"Accel A", "Accel A"}));
    EXPECT_EQ(model.TemplateNo, (Lines{"0", "0"}));
    // Reading sends only the read-back sequence.
    EXPECT_EQ(heard(), (Lines{"@", "HEADER OFF", "TRA:TE?"}));

    // An amplifier with an empty table yields an empty list and no message.
    line.start(chainOf("amplifier Type 6180\n"));
    model.ReadPelox_Click();
    EXPECT_TRUE(model.TemplatesInPelox.empty());
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(DlTemplates, BusyLineIsLeftAlone)
{
    open("Type 6180", "templates 1234\n");
    add({0});
    {
        // Another holder has the line. Each button then shows one "line busy" message and sends
        // nothing.
        device::LineHold other;
        model.ReadPelox_Click();
        model.Update_cmd_Click();
    }
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(model.TemplatesInPelox, Lines{"Accel A"});
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].prompt.rfind("The amplifier line is busy", 0), 0u);
}

TEST_F(DlTemplates, EditingTheList)
{
    open();
    // Adding Accel A a second time beeps once and leaves the list unchanged.
    add({0, 1, 0});
    EXPECT_EQ(view.beeps, 1);
    EXPECT_EQ(model.TemplatesInPelox, (Lines{"Accel A", "Mic B"}));
    // With no ListIndex, key 46 removes nothing.
    model.TemplatesInPelox_KeyDown(46, 0); // nothing selected
    model.ListIndex = 0;
    // Key 65 with a selection leaves all three lists as they were.
    model.TemplatesInPelox_KeyDown(65, 0);
    EXPECT_EQ(model.TemplateNo.size(), 2u);
    // Key 46 with ListIndex 0 removes that row from the name, UTID and number lists together.
    model.TemplatesInPelox_KeyDown(46, 0);
    EXPECT_EQ(model.TemplatesInPelox, Lines{"Mic B"});
    EXPECT_EQ(model.UTIDinPelox, Lines{"            5678"});
    EXPECT_EQ(model.TemplateNo, Lines{"1"});
    model.ClrList_cmd_Click();
    EXPECT_TRUE(model.TemplatesInPelox.empty() && model.UTIDinPelox.empty() && model.TemplateNo.empty());
}

TEST_F(DlTemplates, ListFileRoundTrip)
{
    open();
    add({3, 1, 0});
    // Exit saves the list to the data folder and then hides the window.
    model.Exit_Button_Click();
    EXPECT_EQ(view.hides, 1);
    // Header line, then each UTID with a blank on either side, all lines ending in CRLF.
    EXPECT_EQ(testing_support::readAll(data / "Pelox_UTID.txt"),
              "Pelox UTID Fileformat 1.0\r\n 1111 \r\n 5678 \r\n 1234 \r\n");
    model.ClrList_cmd_Click();
    model.Read_previous_Click();
    EXPECT_EQ(model.TemplatesInPelox, (Lines{"Accel D", "Mic B", "Accel A"}));

    model.ClrList_cmd_Click();
    // An empty list still writes the header.
    model.Exit_Button_Click();
    EXPECT_EQ(testing_support::readAll(data / "Pelox_UTID.txt"), "Pelox UTID Fileformat 1.0\r\n");
}

TEST_F(DlTemplates, ReadingListFiles)
{
    open();
    struct Case {
        const char* what;
        std::string bytes;
        Lines names;
    };
    // Lines may end in LF alone, numbers may be bare, and text after a number is ignored. The
    // header must match exactly or nothing loads. Unknown or oversized numbers are skipped.
    const Case cases[] = {
        {"LF only, bare numbers, text after the number", "Pelox UTID Fileformat 1.0\n5678\n 1234 abc\n99\n1234\n",
         {"Mic B", "Accel A", "Accel A"}},
        {"header with a trailing blank", "Pelox UTID Fileformat 1.0 \r\n 1234 \r\n", {}},
        {"wrong header", "Pelox UTID Fileformat 2.0\r\n 1234 \r\n", {}},
        {"empty file", "", {}},
        {"a number no template has, or none can have, is left out",
         "Pelox UTID Fileformat 1.0\r\n1111\r\n99999999999\r\n1e300\r\n1234\r\n", {"Accel D", "Accel A"}},
    };
    for (const auto& c : cases) {
        // Each case overwrites the default list in the program folder. Each read replaces the
        // window's list, so an earlier case's result never carries over.
        program.write("Default_Pelox_UTID.txt", c.bytes);
        model.Read_default_Click();
        EXPECT_EQ(model.TemplatesInPelox, c.names) << c.what;
    }
    // A missing saved list loads nothing, quietly.
    model.Read_previous_Click();
    EXPECT_TRUE(model.TemplatesInPelox.empty());
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(DlTemplates, UtidsBeyondThirtyTwoBitsRoundTrip)
{
    // 31574082001 exceeds 32 bits, and the file keeps it intact both ways.
    setLibrary({workedExample(1234, 0, "Accel A"), workedExample(31574082001LL, 0, "Bridge with table"),
                workedExample(5678, 0, "Mic B")});
    open();
    add({1, 2, 0});
    model.Exit_Button_Click();
    EXPECT_EQ(testing_support::readAll(data / "Pelox_UTID.txt"),
              "Pelox UTID Fileformat 1.0\r\n 31574082001 \r\n 5678 \r\n 1234 \r\n");
    model.ClrList_cmd_Click();
    model.Read_previous_Click();
    EXPECT_EQ(model.TemplatesInPelox, (Lines{"Bridge with table", "Mic B", "Accel A"}));
}

TEST_F(DlTemplates, EmptyLineNamesUtidZeroAndUnusableTemplatesAreNamed)
{
    auto zero = workedExample(0, 0, "Zero");
    auto n = workedExample(999, 0, "Bridge N");
    n.fields[2].tag.reset();
    setLibrary({workedExample(1234, 0, "Accel A"), zero, n});
    open();
    // The blank line after the header reads as UTID 0 (the Zero template). 999 names the unusable
    // Bridge N.
    data.write("Pelox_UTID.txt", "Pelox UTID Fileformat 1.0\r\n\r\n 999 \r\n 1234 \r\n");
    model.Read_previous_Click();
    EXPECT_EQ(model.TemplatesInPelox, (Lines{"Zero", "Accel A"}));
    EXPECT_EQ(box.prompts(),
              Lines{"These templates cannot be used by the amplifier and are left out of the list:\r\nBridge N"});
}

TEST_F(DlTemplates, FailedWritesAreReportedAndKeepTheList)
{
    open();
    add({0});
    // A path below a plain file, so no folder can be made there and every write fails.
    const auto blocked = data.write("file", "x") / "sub";
    core::coreState().DataFolder = blocked;
    model.Exit_Button_Click();
    // A failed save keeps the window open and the list as it was.
    EXPECT_EQ(view.hides, 0);
    EXPECT_EQ(model.TemplatesInPelox, Lines{"Accel A"});
    model.DumpToFile_Click();
    // One message from the exit and one from the dump, each naming the folder.
    ASSERT_EQ(box.shown.size(), 2u);
    for (const auto& m : box.shown) {
        EXPECT_NE(m.prompt.find("could not write"), std::string::npos) << m.prompt;
        EXPECT_NE(m.prompt.find((blocked / "").string()), std::string::npos) << m.prompt;
    }
}

TEST_F(DlTemplates, DumpFile)
{
    open();
    // Every library template is written: "OK:" with its download line for each usable one, and "*
    // skipped:" for Bridge N.
    model.DumpToFile_Click();
    EXPECT_EQ(testing_support::readAll(data / "Pelox_Templates.txt"),
              "OK: Accel A\r\n" + kLineA + "\r\n"
              "OK: Mic B\r\nTRA:TE \"5678,0,22,15,0,8,25,40,4,2,60,16\",1.0000000E-03,5.0000000E-02,V/PA\r\n"
              "OK: Force C\r\nTRA:TE \"4321,1,22,15,0,8,25,40,4,2,60,16\",1.0000000E-03,5.0000000E-02,V/PA\r\n"
              "OK: Accel D\r\nTRA:TE \"1111,1,22,15,0,8,25,40,4,2,60,16\",1.0000000E-03,5.0000000E-02,V/PA\r\n"
              "* skipped: Bridge N\r\n");
}

TEST_F(DlTemplates, PulledAdapterEndsTheDownloadWithOneMessage)
{
    // The adapter goes in the echo of the second template line, then during the read-back.
    for (const char* point : {"TRA:TE \"5678", "TRA:TE?"}) {
        SCOPED_TRACE(point);
        platform::FaultLine::Rule pull;
        pull.fault = platform::FaultLine::Fault::HangUp;
        pull.afterHost = point;
        line.faults = {pull};
        box.clear();
        open();
        add({1, 0});
        model.Update_cmd_Click();
        if (std::string(point) == "TRA:TE?") {
            // Plugged back, the list read, pulled again: the list stays.
            line.line().plugBack();
            box.clear();
            model.ReadPelox_Click();
            EXPECT_EQ(model.TemplatesInPelox, (Lines{"Accel A", "Mic B"}));
            line.line().add(pull);
            box.clear();
            model.ReadPelox_Click();
        }
        const Lines shown = box.prompts();
        // Exactly one message per failure, and it names the port Com1.
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
        EXPECT_NE(shown[0].find("Com1"), std::string::npos) << shown[0];
        EXPECT_FALSE(model.busy);
        EXPECT_FALSE(device::lineHeld());
        // The list survives the failure in both cases.
        EXPECT_EQ(model.TemplatesInPelox.size(), 2u);
        line.faults.clear();
    }
}
