// The family table's answers that other layers build on: which families have a memory
// and the names a message lists.

#include "device/memimage/familytable.h"

#include <gtest/gtest.h>

namespace {

TEST(FamilyTable, MemoryFamiliesAreTheRowsWithPages)
{
    int memories = 0;
    for (const device::FamilyInfo& f : device::familyRows()) {
        EXPECT_EQ(device::hasMemory(f.code), f.pages > 0 && f.pageSize > 0) << std::hex << f.code;
        memories += device::hasMemory(f.code) ? 1 : 0;
    }
    EXPECT_EQ(memories, 4);
    EXPECT_FALSE(device::hasMemory(0x77));  // a code the table does not know
}

TEST(FamilyTable, NamesAreListedInNameOrder)
{
    EXPECT_EQ(device::familyNames([](const device::FamilyInfo& f) { return f.erasable; }), "DS2430, DS2431 and DS2433");
    EXPECT_EQ(device::familyNames([](const device::FamilyInfo& f) { return f.pages > 0; }),
              "DS2406, DS2430, DS2431 and DS2433");
    EXPECT_EQ(device::familyNames([](const device::FamilyInfo& f) { return f.code == device::FamilyDS2433; }), "DS2433");
    EXPECT_EQ(device::familyNames([](const device::FamilyInfo&) { return false; }), "");
}

} // namespace
