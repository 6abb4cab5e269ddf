// Device commands of a request against the simulated network: the switch outputs, TEDS
// creation from a UTID with tag lines and its write, ROM programming only when allowed,
// erasing, two commands in one request, the end of the program on EXIT.

#include "serverfixture.h"

#include "core/base/settings.h"
#include "sim/onewire/simds2430.h"
#include "sim/onewire/simdualswitch.h"
#include "sim/onewire/simscratcheeprom.h"

namespace {

using namespace server_test;
using platform::sim::RomCode;

// These IDs are built from the family code and serial number, and match the `node` lines that
// SetUp loads: 12h for the switch, 23h for the 4 Kbit EEPROM and 2Dh for the 1 Kbit one.
const std::string kSwitch = RomCode::make(0x12, 0x101).nodeId();
const std::string k4k = RomCode::make(0x23, 0x104).nodeId();
const std::string k1k = RomCode::make(0x2D, 0x105).nodeId();

class CommandTest : public ServerTest {
protected:
    void SetUp() override
    {
        // Each node gets the same TEDS file, and the server starts only after the network is
        // loaded.
        load("node 12:000000000101\ntds demo-bridge.tds\n"
             "node 23:000000000104\ntds demo-bridge.tds\n"
             "node 2D:000000000105\ntds demo-bridge.tds\n");
        startServer();
    }
    // A reference dynamic_cast throws std::bad_cast if the node under that ID is of another type.
    platform::sim::SimDualSwitch& sw() { return dynamic_cast<platform::sim::SimDualSwitch&>(*node(kSwitch)); }
    platform::sim::SimScratchEeprom& eeprom(const std::string& id)
    {
        return dynamic_cast<platform::sim::SimScratchEeprom&>(*node(id));
    }
    // The value in the row titled caption of the node's TEDS.
    std::string rowValue(const std::string& id, const std::string& caption)
    {
        // A negative index means no record for the ID. Failures come back as text rather than as
        // assertions, so a mismatched EXPECT_EQ prints every row with its visibility.
        const int k = shell::NodeIndexFromId(id);
        auto* w = k < 0 ? nullptr : editor::TedsNode::ofRecord(k);
        if (!w)
            return "(no window)";
        for (const auto& row : w->doc.rows)
            if (row.visible && row.caption == caption)
                return row.value;
        std::string all;
        for (const auto& row : w->doc.rows)
            all += row.caption + "=" + row.value + (row.visible ? "; " : "(hidden); ");
        return "(no row) " + w->doc.Title + ": " + all;
    }
    bool contains(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(CommandTest, SwitchOutputsAreSetThenRead)
{
    // FAMILY takes the code in decimal: 18 selects family 12h. In PIOAB_10, the first digit sets
    // output A and the second sets output B.
    ASSERT_TRUE(request({"REQUESTDATETIME t1", "FAMILY 18", "SET_DS2406_PIOAB_10"}));
    EXPECT_TRUE(sw().flipFlopA());
    EXPECT_FALSE(sw().flipFlopB());
    EXPECT_EQ(client.responseLines(),
              (std::vector<std::string>{"Request (t1) for Set_DS2406_PIOAB_10 : NOW", "Request completed successfully"}));
    // The log also carries the output states, while the client's answer has only the header and
    // the success line.
    EXPECT_EQ(logLines(), (std::vector<std::string>{"Request (t1) for Set_DS2406_PIOAB_10 : NOW", "PIO_A=1", "PIO_B=0",
                                                    "Request (t1)  completed succesfully"}));
    ASSERT_TRUE(request({"FAMILY 18", "READ_DS2406_PIO"}));
    EXPECT_EQ(client.responseLines(), (std::vector<std::string>{"PIO_A=1", "PIO_B=0"}));
}

TEST_F(CommandTest, TwoDeviceCommandsLeaveTheAnswerOfTheSecond)
{
    // The second command's answer replaces the first, so only the read result remains.
    ASSERT_TRUE(request({"FAMILY 18", "SET_DS2406_PIOAB_01", "READ_DS2406_PIO"}));
    EXPECT_EQ(client.responseLines(), (std::vector<std::string>{"PIO_A=0", "PIO_B=1"}));
    // An abort after a command keeps that command's answer and its success.
    ASSERT_TRUE(request({"FAMILY 18", "READ_DS2406_PIO", "FAMILY 99"}));
    EXPECT_EQ(client.responseLines(), (std::vector<std::string>{"PIO_A=0", "PIO_B=1"}));
    EXPECT_EQ(logLines().back(), "Request ()  completed succesfully");
}

TEST_F(CommandTest, SwitchCommandOnAnotherFamilyFails)
{
    // 35 is 23h, which selects the 4 Kbit EEPROM instead of a DS2406, so the error names that
    // node.
    ASSERT_TRUE(request({"FAMILY 35", "SET_DS2406_PIOAB_11"}));
    EXPECT_EQ(client.responseLines(), (std::vector<std::string>{"Request () for Set_DS2406_PIOAB_11 : NOW",
                                                                "Error: Node " + k4k + " is not a DS2406",
                                                                "Error: Request not completed successfully"}));
    EXPECT_EQ(logLines().back(), "Request ()  failed");
    // Without a node nothing is touched.
    ASSERT_TRUE(request({"SET_DS2406_PIOAB_00"}));
    EXPECT_TRUE(contains(logLines(), "UTID and/or Node not specified in request"));
    EXPECT_TRUE(sw().flipFlopA());
}

TEST_F(CommandTest, SwitchThatDoesNotAnswerFails)
{
    client.send(testing_support::RequestClient::requestText({"FAMILY 18", "SET_DS2406_PIOAB_00"}));
    // One timer tick reads the request and queues its jobs. The two jobs run by hand below are the
    // scans, which leaves the request job for `tick` after the switch has been disconnected.
    engine.ServerTimer_Timer();
    // The scans find the switch; it leaves the bus before the request job runs.
    auto& q = shell::jobQueue();
    ASSERT_EQ(q.JobQueLast(), 2);
    q.Do_and_remove_job();
    q.Do_and_remove_job();
    sw().setConnected(false);
    q.tick();
    // A failed request gets no acknowledgement, only the failure line.
    EXPECT_FALSE(client.ackPresent());
    EXPECT_EQ(client.responseLines().back(), "Error: Request not completed successfully");
    EXPECT_EQ(logLines().back(), "Request ()  failed");
}

TEST_F(CommandTest, UtidAndTagsMakeANewTedsThatIsWrittenAndReadBack)
{
    // The copy count is taken first, so the write is detected as an increase, whatever earlier
    // scans did.
    const int copies = eeprom(k4k).copies();
    // UTID 919106 picks the template, and each % line assigns one tag before WRITETEDS builds and
    // writes the new TEDS.
    ASSERT_TRUE(request({"REQUESTDATETIME r1", "FAMILY 35", "UTID 919106", "%SerialNumber=\"4711\"",
                         "%CalInitials=\"ABC\"", "%MeasID=\"12\"", "WRITETEDS"}));
    EXPECT_EQ(client.responseLines(),
              (std::vector<std::string>{"Requestdatetime r1", "Device DS2433", "Node ID: " + k4k, "OK"}));
    EXPECT_GT(eeprom(k4k).copies(), copies);
    EXPECT_EQ(logLines().back(), "Request (r1)  completed succesfully");
    // The next request's scan reads the node again.
    ASSERT_TRUE(request({"FAMILY 35", "LISTFULLTEDS"}));
    const auto listing = client.responseLines();
    // Each listed tag has the form: name, quoted caption, quoted value.
    for (const char* line : {"%SerialNumber, \"Serial number\", \"4711\"", "%CalInitials, \"Calibration initials\", \"ABC\"",
                             "%MeasID, \"Measurement location ID\", \"12\""})
        EXPECT_TRUE(contains(listing, line)) << line;
    EXPECT_EQ(listing.back(), "Checksum is ok");
    // The editor's record for the node shows the newly written serial number too.
    EXPECT_EQ(rowValue(k4k, "Serial number"), "4711");
}

TEST_F(CommandTest, FullListingOfTheOneDs2431)
{
    // 45 is 2Dh, the only DS2431 on the network.
    ASSERT_TRUE(request({"REQUESTDATETIME l1", "FAMILY 45", "LISTFULLTEDS"}));
    const std::vector<std::string> expected{
        "Requestdatetime l1",
        "Device DS2431",
        "Node ID " + k1k,
        "Title IEEE 1451.4 Bridge sensor, acceleration m/s\xB2"", Single range",
        "UTID 31574082",
        "UGID 29362242",
        "abstract IEEE 1451.4 standard template 33",
        "abstract Bridge sensor",
        "abstract Measurand 7, acceleration in m/s\xB2""; output range in single-precision values",
        "%Manufacturer, \"Manufacturer ID\", \"HBM (Hottinger Baldwin Messtechnik)\"",
        "%Model, \"Model number\", \"393\"",
        "%VersionLetter, \"Version letter\", \" \"",
        "%VersionNumber, \"Version number\", \"0\"",
        "%SerialNumber, \"Serial number\", \"0\"",
        "%MinPhysVal, \"Minimum physical value\", \"0 m/s\xB2""\"",
        "%MaxPhysVal, \"Maximum physical value\", \"0 m/s\xB2""\"",
        "%MinElecVal, \"Minimum electrical output\", \"0 V/V\"",
        "%MaxElecVal, \"Maximum electrical output\", \"0 V/V\"",
        "%BridgeType, \"Bridge type (0 quarter, 1 half, 2 full)\", \"1\"",
        "%SensorImped, \"Bridge element impedance\", \"40 Ohm\"",
        "%RespTime, \"Response time\", \"1E-06 s\"",
        "%ExciteAmplNom, \"Excitation level, nominal\", \"2.5 V\"",
        "%ExciteAmplMin, \"Excitation level, minimum\", \"1 V\"",
        "%ExciteAmplMax, \"Excitation level, maximum\", \"6 V\"",
        "%CalDate, \"Calibration date\", \"December 31, 2099\"",
        "%CalInitials, \"Calibration initials\", \" \"",
        "%CalPeriod, \"Calibration period (days)\", \"0\"",
        "%MeasID, \"Measurement location ID\", \"0\"",
        "%UserData, \"User data\", \"\"",
        "Checksum is ok"};
    EXPECT_EQ(client.responseLines(), expected);
    EXPECT_EQ(logLines(), (std::vector<std::string>{"Request (l1) for ListFullTEDS : NOW", "Request (l1)  completed succesfully"}));
    // "prefix" anywhere in the parameter, in any case, asks for the listing with tag prefixes.
    ASSERT_TRUE(request({"FAMILY 45", "LISTFULLTEDS with Prefix"}));
    // The expected lines without the first one match a plain listing of a request without
    // REQUESTDATETIME; the prefixed listing must differ from it.
    EXPECT_NE(client.responseLines(), std::vector<std::string>(expected.begin() + 1, expected.end()));
    EXPECT_EQ(client.responseLines().back(), "Checksum is ok");
    // Every line ends in CR LF.
    const std::string bytes = *client.response();
    // Equal counts of LF and CR are what every line ending in CR LF gives.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
}

TEST_F(CommandTest, TagErrorsNameTheLine)
{
    ASSERT_TRUE(request({"FAMILY 35", "UTID 919106", "%NoSuchTag=\"1\"", "WRITETEDS"}));
    EXPECT_TRUE(contains(logLines(), "Error in assignment of tag in line: 4, property not found"));
    EXPECT_EQ(logLines().back(), "Request ()  failed");
    EXPECT_EQ(client.responseLines().back(), "Request is cancled: NOW");
}

TEST_F(CommandTest, Ds2406IsProgrammedOnlyWhenTheRequestAllowsIt)
{
    // An empty EPROM, programmed only with no other family on the bus.
    net->removeNode(RomCode::make(0x23, 0x104));
    net->removeNode(RomCode::make(0x2D, 0x105));
    net->removeNode(RomCode::make(0x12, 0x101));
    auto blank = platform::sim::makeNode(RomCode::make(0x12, 0x201));
    net->addNode(blank);
    auto& eprom = dynamic_cast<platform::sim::SimDualSwitch&>(*blank);
    const std::string id = blank->rom().nodeId();
    // Without permission, the confirmation is suppressed into the log and taken as a refusal, so
    // no programming pulse is sent and no message box appears.
    ASSERT_TRUE(request({"FAMILY 18", "UTID 919106", "%SerialNumber=\"99\"", "WRITETEDS"}));
    EXPECT_EQ(eprom.programPulses(), 0);
    // Nothing written: the answer is the log.
    EXPECT_EQ(client.responseLines(),
              (std::vector<std::string>{"Request () for WriteTEDS : NOW",
                                        "MsgBox suppressed: Are you sure you will program the DS2406 ROM ?",
                                        "Error: Writing not succeded, node " + id + ": nothing reached the node",
                                        "Request is cancled: NOW due to incomplete request"}));
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(logLines().back(), "Request ()  failed");
    // The permission lasts for its own request only.
    EXPECT_FALSE(engine.AllowRomProgramming);
    EXPECT_FALSE(device::driverState().RomProgrammingAllowed);

    ASSERT_TRUE(request({"FAMILY 18", "ALLOWROMPROGRAMMING", "UTID 919106", "%SerialNumber=\"99\"", "WRITETEDS"}));
    EXPECT_GT(eprom.programPulses(), 0);
    EXPECT_EQ(client.responseLines(), (std::vector<std::string>{"Device DS2406", "Node ID: " + id, "OK"}));
}

TEST_F(CommandTest, Ds2430aRegisterIsLockedOnlyWhenTheRequestAllowsIt)
{
    load("node 14:000000000109\nmemory 00 01 02 03\n");
    auto& chip = dynamic_cast<platform::sim::SimDs2430&>(*node(RomCode::make(0x14, 0x109).nodeId()));
    ASSERT_FALSE(chip.locked());
    // A template that fits the chip's 39 bytes, in the layout that uses the register.
    std::string utid;
    const auto& lib = core::tdlState();
    // The search takes the first template with UTIDT of at least 2 and a length above 64 bits but
    // no more than 39 × 8 = 312 bits.
    for (int t = 0; t <= lib.TemplateLast && utid.empty(); ++t) {
        const auto& rec = lib.Templates[static_cast<std::size_t>(t)];
        if (rec.UTIDT >= 2 && rec.lengthBits > 64 && rec.lengthBits <= 39 * 8)
            utid = rec.UTID.text();
    }
    ASSERT_FALSE(utid.empty());
    // 20 is 14h, the chip loaded just above.
    ASSERT_TRUE(request({"FAMILY 20", "UTID " + utid, "WRITETEDS"}));
    EXPECT_FALSE(chip.locked());
    EXPECT_TRUE(
        contains(logLines(), "MsgBox suppressed: Are you sure you will program the application register (ROM) in DS2430 ?"));
    ASSERT_TRUE(request({"FAMILY 20", "ALLOWROMPROGRAMMING", "UTID " + utid, "WRITETEDS"}));
    EXPECT_TRUE(chip.locked());
    EXPECT_EQ(client.responseLines().back(), "OK");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(CommandTest, WritingTwiceLosesTheNodeTheFirstWriteRemoved)
{
    // The second WRITETEDS finds the node lost and logs that, yet the client's final line is still
    // OK.
    ASSERT_TRUE(request({"FAMILY 35", "WRITETEDS", "WRITETEDS"}));
    EXPECT_TRUE(contains(logLines(), "Error: Selected node lost !"));
    EXPECT_EQ(client.responseLines().back(), "OK");
}

TEST_F(CommandTest, DeleteMemoryErasesTheSelectedNodeOfItsOwnFamily)
{
    // 18 selects the DS2406 switch, which this command does not support.
    ASSERT_TRUE(request({"FAMILY 18", "DELETE_MEMORY"}));
    EXPECT_EQ(client.responseLines(),
              (std::vector<std::string>{"Request () for Delete_memory : NOW",
                                        "Error: Only DS2430, DS2431 and DS2433 is supported for this command (Delete_memory)",
                                        "Error: Request not completed successfully"}));
    // A family that does not match the selected node is refused.
    ASSERT_TRUE(request({"NODEID " + k1k, "FAMILY 35", "DELETE_MEMORY"}));
    ASSERT_TRUE(request({"FAMILY 35", "NODEID " + k1k, "DELETE_MEMORY"}));
    EXPECT_EQ(client.responseLines()[1], "Error: Node " + k1k + " is not of family 35 (Delete_memory)");
    // Byte 5 of the DS2431 is not FFh, which shows the refused request did not erase it.
    EXPECT_NE(eeprom(k1k).memory()[5], 0xFF);

    ASSERT_TRUE(request({"FAMILY 35", "DELETE_MEMORY"}));
    EXPECT_EQ(client.responseLines().back(), "Request completed successfully");
    const auto& mem = eeprom(k4k).memory();
    // Erasing sets the first 512 bytes of the family 23h node to FFh and leaves the DS2431
    // untouched.
    EXPECT_TRUE(std::all_of(mem.begin(), mem.begin() + 512, [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_NE(eeprom(k1k).memory()[5], 0xFF);
}

TEST_F(CommandTest, ExitEndsTheProgramAfterTheAnswerAndSavesTheSettings)
{
    // The pool time is entered with a decimal comma and saved as "2.5".
    engine.PoolTime_Change("2,5");
    engine.PoolTime_Commit();
    // EXIT comes first, yet the switch is still read and answered before the program ends; no
    // acknowledgement follows.
    ASSERT_TRUE(request({"EXIT", "FAMILY 18", "READ_DS2406_PIO"}));
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(client.ackPresent());
    EXPECT_EQ(client.responseLines(), (std::vector<std::string>{"PIO_A=1", "PIO_B=1"}));
    std::string saved;
    core::Inifile_Read_String_Value(core::coreState().IniPath, "T-block pooltime", saved);
    EXPECT_EQ(saved, "2.5");
    EXPECT_FALSE(engine.suppressing());
}

TEST_F(CommandTest, ExitDoesNotTurnAFailureIntoSuccess)
{
    struct Row { std::vector<std::string> lines; const char* last; };
    // Each row pairs a request with its expected last log line. A failing command or family fails
    // the request wherever EXIT stands.
    const Row rows[] = {
        {{"EXIT"}, "Request ()  completed succesfully"},
        {{"FAMILY 35", "READ_DS2406_PIO", "EXIT"}, "Request ()  failed"},
        {{"EXIT", "FAMILY 35", "READ_DS2406_PIO"}, "Request ()  failed"},
        {{"EXIT", "FAMILY 99"}, "Request ()  failed"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lines.front() + " ... " + r.lines.back());
        // Form_Load and the reset counter give each row a fresh engine, so `ended` counts only
        // that row's exit.
        engine.Form_Load();
        host.ended = 0;
        ASSERT_TRUE(request(r.lines));
        EXPECT_EQ(logLines().back(), r.last);
        EXPECT_EQ(host.ended, 1);
    }
}

} // namespace
