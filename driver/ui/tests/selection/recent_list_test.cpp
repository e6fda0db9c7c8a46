// The recent printer list over a real printer's data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "selection_fixture.h"
#include "ui/recent_list.h"

namespace {

using namespace zv::selection;

DeviceEntry Device(const std::u16string& address, const std::u16string& host, const std::u16string& serial) {
  DeviceEntry e;
  e.address = address;
  e.hostName = host;
  e.serial = serial;
  e.model = u"ZV M4125";
  e.portName = address;
  return e;
}

std::vector<std::u16string> Addresses(const RecentList& l) {
  std::vector<std::u16string> out;
  for (const DeviceEntry& e : l.entries) out.push_back(e.address);
  return out;
}

class RecentListTest : public seltest::SelectionFixture {
 protected:
  RecentList Read() {
    RecentList l;
    ReadRecentList(pd_.get(), &l);
    return l;
  }
  void Store(const std::vector<DeviceEntry>& entries) {
    RecentList l;
    for (const DeviceEntry& e : entries) AppendRecentEntry(&l, e);
    l.count = static_cast<DWORD>(entries.size());
    ASSERT_TRUE(SaveRecentList(pd_.get(), l));
  }
};

TEST_F(RecentListTest, TheOlderRecordsAreReadWithoutPortNamesAndRewrittenAtOnce) {
  std::vector<RecentPrinterRecordV1> old(3);
  std::memset(old.data(), 0, old.size() * sizeof old[0]);
  const char16_t* addresses[] = {u"10.1.1.1", u"10.1.1.2", u"10.1.1.3"};
  for (int i = 0; i < 3; ++i) {
    std::memcpy(old[i].szAddress, addresses[i], std::char_traits<char16_t>::length(addresses[i]) * 2);
    std::memcpy(old[i].szStatus, u"Idle", 8);  // the older status is dropped
    std::memcpy(old[i].szType, u"T", 2);
  }
  PutDword(kRecentCountValue, 3);
  PutBinary(kRecentDataValue, old.data(), 12480);
  const RecentList l = Read();
  ASSERT_EQ(l.entries.size(), 3u);
  EXPECT_EQ(l.count, 3u);
  EXPECT_EQ(Addresses(l), (std::vector<std::u16string>{u"10.1.1.1", u"10.1.1.2", u"10.1.1.3"}));
  for (const DeviceEntry& e : l.entries) {
    EXPECT_TRUE(e.portName.empty());
    EXPECT_TRUE(e.status.empty());
    EXPECT_EQ(e.type, u"T");
  }
  const std::vector<BYTE> rewritten = Value(kRecentDataValue);
  ASSERT_EQ(rewritten.size(), 14040u);
  // The current layout: the second record's address at 4680.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(rewritten.data() + 4680)), u"10.1.1.2");
}

TEST_F(RecentListTest, AddingPutsTheDeviceAtTheHeadDroppingItsOldEntryAndTheOldestAtTheLimit) {
  struct Case {
    const char* name;
    int stored;             // devices 0..stored-1, device 0 at the head
    DeviceEntry added;
    size_t size;            // entries after adding (count + 1)
    std::u16string second;  // the address after the head
    std::u16string last;
  } cases[] = {
      {"the third device again moves to the head", 5, Device(u"10.0.0.2", u"host2", u"S2"), 5, u"10.0.0.0",
       u"10.0.0.4"},
      {"a new device on a full list drops the oldest", 15, Device(u"10.9.9.9", u"new", u"N"), 15, u"10.0.0.0",
       u"10.0.0.13"},
      {"a known device on a full list drops only its old entry", 15, Device(u"10.0.0.14", u"host14", u"S14"), 15,
       u"10.0.0.0", u"10.0.0.13"},
      {"same host and serial at another address is the same device", 3, Device(u"10.7.7.7", u"host1", u"S1"), 3,
       u"10.0.0.0", u"10.0.0.2"},
      {"same host, other serial is another device", 3, Device(u"10.7.7.7", u"host1", u"other"), 4, u"10.0.0.0",
       u"10.0.0.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DeviceEntry> stored;
    for (int i = 0; i < c.stored; ++i) {
      const std::string n = std::to_string(i);
      const std::u16string s(n.begin(), n.end());
      stored.push_back(Device(u"10.0.0." + s, u"host" + s, u"S" + s));
    }
    Store(stored);
    ASSERT_TRUE(PutAtHead(pd_.get(), c.added));
    const RecentList l = Read();
    ASSERT_EQ(l.entries.size(), c.size);
    EXPECT_EQ(l.count, c.size);
    EXPECT_EQ(l.entries[0].address, c.added.address);
    EXPECT_EQ(l.entries[1].address, c.second);
    EXPECT_EQ(l.entries.back().address, c.last);
    int copies = 0;
    for (const DeviceEntry& e : l.entries) copies += e.hostName == c.added.hostName && e.serial == c.added.serial;
    EXPECT_EQ(copies, 1);
  }
}

TEST_F(RecentListTest, DevicesWithoutHostNameAndSerialNumberAreTheSameOnlyAtTheSameAddress) {
  struct Case {
    const char* name;
    std::u16string first, second;
    size_t size;
  } cases[] = {
      {"two devices typed by address stay two", u"10.0.0.1", u"10.0.0.2", 2},
      {"the same address typed twice is one", u"10.0.0.1", u"10.0.0.1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecentList l;
    AddRecentEntry(&l, Device(c.first, u"", u""));
    ++l.count;
    AddRecentEntry(&l, Device(c.second, u"", u""));
    ++l.count;
    EXPECT_EQ(l.entries.size(), c.size);
    EXPECT_EQ(l.count, c.size);
    EXPECT_EQ(l.entries[0].address, c.second);
  }
}

TEST_F(RecentListTest, StatusIsNeverStoredAndLongTextsArriveCut) {
  DeviceEntry e = Device(std::u16string(300, u'a'), u"h", u"s");
  e.status = u"Printing";
  e.model = std::u16string(300, u'm');
  Store({e});
  const std::vector<BYTE> raw = Value(kRecentDataValue);
  ASSERT_EQ(raw.size(), 4680u);
  for (size_t i = 3640; i < 4160; ++i) ASSERT_EQ(raw[i], 0) << i;
  const RecentList l = Read();
  ASSERT_EQ(l.entries.size(), 1u);
  EXPECT_TRUE(l.entries[0].status.empty());
  EXPECT_EQ(l.entries[0].address, std::u16string(259, u'a'));
  EXPECT_EQ(l.entries[0].model, std::u16string(259, u'm'));
}

TEST_F(RecentListTest, StoredCountsAndSizesOfAnyKindReadWithinTheirBuffers) {
  struct Case {
    const char* name;
    DWORD count;
    size_t bytes;
    bool read;
    size_t entries;
  } cases[] = {
      {"count 0", 0, 4680, false, 0},
      {"no data", 2, 0, false, 0},
      {"a count far past the limit reads the limit", 0xFFFFFFFFu, 4680, true, 15},
      {"a short value of the current form for one record", 1, 4679, true, 1},
      {"two records in 5000 bytes: the older form, the rest empty", 2, 5000, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pd_->DeletePrinterRegData(kRecentDataValue);
    PutDword(kRecentCountValue, c.count);
    std::vector<char16_t> data(c.bytes / 2 + 1, u'x');
    if (c.bytes) PutBinary(kRecentDataValue, data.data(), c.bytes);
    RecentList l;
    EXPECT_EQ(ReadRecentList(pd_.get(), &l), c.read);
    EXPECT_EQ(l.entries.size(), c.entries);
    for (const DeviceEntry& e : l.entries) EXPECT_LE(e.address.size(), 259u);
  }
}

TEST_F(RecentListTest, TheLastKnownPrinterSeedsAnEmptyList) {
  struct Case {
    const char* name;
    std::u16string lastName, lastPort;
    bool beforeVista;
    size_t entries;
    std::u16string model, address;
  } cases[] = {
      {"a model name", u"ZV M4125", u"10.2.2.2", false, 1, u"ZV M4125", u"10.2.2.2"},
      {"a name holding the driver's name shows the port", std::u16string(seltest::kDriver) + u" (copy)", u"IP_10.2.2.2",
       false, 1, u"IP_10.2.2.2", u"IP_10.2.2.2"},
      {"before Vista the address of an IP_ port", u"ZV M4125", u"IP_10.2.2.2", true, 1, u"ZV M4125", u"10.2.2.2"},
      {"an empty port offers nothing", u"ZV M4125", u"", false, 0, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecentList cleared;
    ClearRecentList(pd_.get(), &cleared);
    PutText(kLastKnownNameValue, c.lastName);
    PutText(kLastKnownPortValue, c.lastPort);
    RecentList l;
    ReadRecentList(pd_.get(), &l);
    SeedFromLastKnown(pd_.get(), &l, c.beforeVista);
    ASSERT_EQ(l.entries.size(), c.entries);
    if (!c.entries) continue;
    EXPECT_EQ(l.entries[0].model, c.model);
    EXPECT_EQ(l.entries[0].address, c.address);
    EXPECT_EQ(l.count, 1u);
    EXPECT_EQ(Value(kRecentDataValue).size(), 4680u) << "the seeded list is written";
  }
}

TEST_F(RecentListTest, ClearAllDeletesTheListAndTheLastKnownPrinter) {
  Store({Device(u"10.0.0.1", u"h", u"s")});
  PutText(kLastKnownNameValue, u"ZV M4125");
  PutText(kLastKnownPortValue, u"10.0.0.1");
  RecentList l = Read();
  ASSERT_TRUE(l.HasEntries());
  ClearRecentList(pd_.get(), &l);
  EXPECT_FALSE(l.HasEntries());
  for (const char* v : {kRecentCountValue, kRecentDataValue, kLastKnownNameValue, kLastKnownPortValue})
    EXPECT_FALSE(Has(v)) << v;
}

}  // namespace
