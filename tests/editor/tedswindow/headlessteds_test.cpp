// A node's TEDS driven through its owner alone, with no window: bound to the node's
// record, read, given a request's value, written for the request and read back.

#include "tedsfixture.h"
#include "editor/model/fulltedslisting.h"
#include "tests/support/headlessteds.h"

namespace teds_test {
namespace {

std::string valueOf(editor::TedsDocument& doc, const std::string& tag)
{
    for (const auto& line : editor::appendFullTEDS(doc, false))
        if (line.find(tag) != std::string::npos)
            return line;
    return {};
}

TEST_F(TedsWindowTest, AnOwnerWithoutAWindowReadsWritesAndReadsBack)
{
    loadDemo();
    scan();
    const int k = index(k4k);
    ASSERT_GE(k, 0);

    testing_support::HeadlessTeds teds;
    std::int32_t state = 0;
    teds.node.bind(k, state);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(teds.node.doc.TedsBuf.id, k4k);
    EXPECT_EQ(teds.forms, 1);

    std::string why;
    ASSERT_EQ(teds.node.requestValue("SerialNumber", "", "4711", false, why), editor::TagAssigned) << why;
    ASSERT_TRUE(teds.node.writeForRequest(false, &why)) << why;
    EXPECT_FALSE(teds.node.unwritten());
    // The verified write dropped the node's record: the next scan finds it as new.
    EXPECT_FALSE(listed(k4k));
    scan();

    // Another owner reads the node again.
    testing_support::HeadlessTeds again;
    state = 0;
    again.node.bind(index(k4k), state);
    EXPECT_EQ(state, 3);
    EXPECT_NE(valueOf(again.node.doc, "SerialNumber").find("4711"), std::string::npos)
        << valueOf(again.node.doc, "SerialNumber");
}

} // namespace
} // namespace teds_test
