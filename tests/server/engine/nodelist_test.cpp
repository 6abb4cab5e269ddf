// The node-list commands of a request against the simulated network: the generator's
// list built and listed, its write into the one device present (refused with none,
// several, without VERSION or when too long), and the check of a stored list.

#include "serverfixture.h"

#include "sim/onewire/simscratcheeprom.h"

#include <algorithm>

namespace {

using namespace server_test;
using platform::sim::RomCode;
using Lines = std::vector<std::string>;

// These are node ids of simulated devices. k4k is family 0x23 (35, DS2433) and k1k is family 0x2D
// (45, DS2431), both loaded by some tests. kA and kB are never loaded here and are used only as
// list entries.
const std::string k4k = RomCode::make(0x23, 0x104).nodeId();
const std::string k1k = RomCode::make(0x2D, 0x105).nodeId();
const std::string kA = RomCode::make(0x12, 0x201).nodeId();
const std::string kB = RomCode::make(0x23, 0x202).nodeId();

class NodeListRequest : public ServerTest {
protected:
    void SetUp() override { startServer(); }
    bool has(const Lines& lines, const std::string& line) const
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Reaches the simulated memory behind a node id. The cast to a reference throws std::bad_cast
    // for a node of another type, so a wrong node fails the test rather than yielding null.
    platform::sim::SimScratchEeprom& eeprom(const std::string& id)
    {
        return dynamic_cast<platform::sim::SimScratchEeprom&>(*node(id));
    }
};

TEST_F(NodeListRequest, ListIsBuiltClearedAndListed)
{
    load("node 23:000000000104\ntds demo-bridge.tds\n");
    ASSERT_TRUE(request({"REQUESTDATETIME n1", "CLEARNODELIST", "ADDNODE " + kA, "ADDNODE " + kB, "LISTNODELIST"}));
    EXPECT_EQ(client.responseLines(), (Lines{"Requestdatetime n1", kA, kB}));
    // The log header carries the date text of REQUESTDATETIME, and the checks below show "()" when
    // no date was given.
    EXPECT_EQ(logLines(), (Lines{"Request (n1) for ListNodeList : NOW", "Nodes in NodeList:", kA, kB,
                                 "Request (n1)  completed succesfully"}));

    // READNODES takes the network's devices instead; ADDNODES appends them.
    engine.cbClearLog_Click();
    // With the one device present, READNODES gives a list of k4k and ADDNODES appends it once
    // more, so the listing shows it twice.
    ASSERT_TRUE(request({"READNODES", "ADDNODES", "LISTNODELIST"}));
    EXPECT_EQ(client.responseLines(), (Lines{k4k, k4k}));

    engine.cbClearLog_Click();
    // An empty list answers with no response lines but logs "Nodelist empty".
    ASSERT_TRUE(request({"CLEARNODELIST", "LISTNODELIST"}));
    EXPECT_TRUE(client.responseLines().empty());
    EXPECT_EQ(logLines(), (Lines{"Request () for ListNodeList : NOW", "Nodes in NodeList:", "Nodelist empty",
                                 "Request ()  completed succesfully"}));
}

TEST_F(NodeListRequest, WriteNeedsTheVersionAndExactlyOneDevice)
{
    // Without VERSION nothing is written.
    load("node 23:000000000104\ntds demo-bridge.tds\nnode 2D:000000000105\ntds demo-bridge.tds\n");
    // The family-45 node is taken off but kept in hand, so it can be put back for the two-device
    // case.
    auto other = net->removeNode(RomCode::make(0x2D, 0x105));
    // This copy of the memory is compared after each refused write to show that no byte changed.
    const auto before = eeprom(k4k).memory();
    // No VERSION line has been given at this point, so WRITENODELIST refuses with the
    // supported-version text.
    ASSERT_TRUE(request({"ADDNODE " + kA, "WRITENODELIST"}));
    EXPECT_EQ(client.responseLines(),
              (Lines{"Request () for WriteNodelist : NOW", "Error: only IEEE P1451.4 V0.9x is supported"}));
    EXPECT_EQ(logLines().back(), "Request ()  failed");
    EXPECT_EQ(eeprom(k4k).memory(), before);

    // Two devices: refused, nothing written into either.
    net->addNode(other);
    engine.cbClearLog_Click();
    // VERSION is given now, so the refusal comes from the device count. It is logged as a
    // suppressed message box, while the response carries only the generic error.
    ASSERT_TRUE(request({"VERSION V0.9x", "CLEARNODELIST", "ADDNODE " + kA, "WRITENODELIST"}));
    EXPECT_EQ(client.responseLines(),
              (Lines{"Request () for WriteNodelist : NOW", "Error: Request not completed successfully"}));
    EXPECT_TRUE(has(logLines(), "MsgBox suppressed: Error: More than one device present on the microLAN"));
    EXPECT_EQ(eeprom(k4k).memory(), before);
    // copies() staying 0 shows that no copy into the second device's memory happened either.
    EXPECT_EQ(eeprom(k1k).copies(), 0);

    // None.
    net->removeNode(RomCode::make(0x23, 0x104));
    net->removeNode(RomCode::make(0x2D, 0x105));
    engine.cbClearLog_Click();
    ASSERT_TRUE(request({"VERSION V0.9x", "WRITENODELIST"}));
    EXPECT_EQ(client.responseLines().back(), "Error: Request not completed successfully");
    EXPECT_TRUE(has(logLines(), "MsgBox suppressed: Error: No device present on the microLAN"));
    // While serving, the no-device message is logged and never shown.
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(NodeListRequest, WrittenListIsShownAndChecked)
{
    load("node 23:000000000104\ntds demo-bridge.tds\n");
    // "V0.9X" passes here and "V0.9x" passed above, so the version check accepts either case of
    // the last letter.
    ASSERT_TRUE(request({"REQUESTDATETIME w", "VERSION V0.9X", "CLEARNODELIST", "ADDNODE " + kA, "ADDNODE " + kB,
                         "WRITENODELIST"}));
    EXPECT_EQ(client.responseLines(), (Lines{"Request (w) for WriteNodelist : NOW", "Request completed successfully"}));
    EXPECT_EQ(logLines().back(), "Request (w)  completed succesfully");

    engine.cbClearLog_Click();
    ASSERT_TRUE(request({"NODEID " + k4k, "SHOWNODELIST"}));
    const Lines shown = client.responseLines();
    // Eight lines: the header, the template, the count, three nodes, and the CRC and list
    // verdicts. The written device itself is node 1, although only kA and kB were added.
    ASSERT_EQ(shown.size(), 8u) << testing::PrintToString(shown);
    EXPECT_EQ(shown[0], "Request () for ShowNodelist : NOW");
    EXPECT_TRUE(shown[1].starts_with("Template: ")) << shown[1];
    EXPECT_EQ(Lines(shown.begin() + 2, shown.end()),
              (Lines{"No. of nodes in transducer: 3", "Node no. 1,  Node ID: " + k4k + "   (Present device)",
                     "Node no. 2,  Node ID: " + kA, "Node no. 3,  Node ID: " + kB, "CRC ok", "Nodelist ok"}));
    EXPECT_EQ(logLines().back(), "Request ()  completed succesfully");

    // A node that holds a TEDS, not a list.
    load("node 2D:000000000105\ntds demo-bridge.tds\n");
    net->removeNode(RomCode::make(0x23, 0x104));
    ASSERT_TRUE(request({"NODEID " + k1k, "SHOWNODELIST"}));
    // k1k holds the TEDS image that load wrote, not a node list, so the show ends in the not-found
    // error naming its id.
    EXPECT_EQ(client.responseLines().back(), "Error: Nodelist not found in present device: " + k1k);
}

TEST_F(NodeListRequest, CountBeyondTheImageIsAnErrorNotARead)
{
    load("node 23:000000000104\ntds demo-bridge.tds\n");
    ASSERT_TRUE(request({"VERSION V0.9X", "CLEARNODELIST", "ADDNODE " + kA, "WRITENODELIST"}));
    ASSERT_EQ(client.responseLines().back(), "Request completed successfully");
    // The stored count byte names 255 nodes: the image holds far fewer.
    auto& mem = eeprom(k4k).memory();
    const auto at = std::find(mem.begin(), mem.end(), std::uint8_t{2});
    ASSERT_NE(at, mem.end());
    *at = 0xFF;
    ASSERT_TRUE(request({"NODEID " + k4k, "SHOWNODELIST"}));
    const Lines shown = client.responseLines();
    ASSERT_FALSE(shown.empty());
    // The error names the stored count and the limit rather than reading past the end of the
    // image.
    EXPECT_TRUE(shown.back().starts_with("Error: Nodelist names 255 nodes, the memory holds at most "))
        << testing::PrintToString(shown);
    EXPECT_EQ(logLines().back(), "Request ()  failed");
}

// Forty ids make a list the family-45 memory cannot take. The write is refused before any byte or
// copy reaches the device.
TEST_F(NodeListRequest, ListLongerThanTheDeviceHoldsIsNotWritten)
{
    load("node 2D:000000000105\ntds demo-bridge.tds\n");
    const auto before = eeprom(k1k).memory();
    std::vector<std::string> lines{"VERSION V0.9X", "CLEARNODELIST"};
    // The ids are family 0x12 with serials 0x300 to 0x327, so no two are the same.
    for (int i = 0; i < 40; ++i)
        lines.push_back("ADDNODE " + RomCode::make(0x12, 0x300 + static_cast<std::uint64_t>(i)).nodeId());
    lines.push_back("WRITENODELIST");
    ASSERT_TRUE(request(lines));
    EXPECT_EQ(client.responseLines().back(), "Error: Request not completed successfully");
    EXPECT_EQ(eeprom(k1k).memory(), before);
    EXPECT_EQ(eeprom(k1k).copies(), 0);
}

// SHOWNODELIST fails in three ways in turn: no devices at all, two devices and no selection, and a
// set actual id that names no present device.
TEST_F(NodeListRequest, ShowWithoutDevicesOrSelection)
{
    ASSERT_TRUE(request({"SHOWNODELIST"}));
    EXPECT_EQ(client.responseLines(), (Lines{"Request () for ShowNodelist : NOW", "Error: No devices present !"}));
    load("node 23:000000000104\ntds demo-bridge.tds\nnode 2D:000000000105\ntds demo-bridge.tds\n");
    ASSERT_TRUE(request({"SHOWNODELIST"}));
    EXPECT_EQ(client.responseLines().back(), "Error: Selected node lost !");
    // The actual id on the shared document is set by hand, and one device is removed, which leads
    // to the node-lost error.
    factory.sharedTeds().doc.ActualNodeID = "0000000000000000";
    net->removeNode(RomCode::make(0x2D, 0x105));
    ASSERT_TRUE(request({"SHOWNODELIST"}));
    EXPECT_EQ(client.responseLines().back(), "Error: Node lost !");
}

} // namespace
