// The Profile page's profile-file reader and writer: a profile exported and
// read back gives its records, values and DEVMODE again; the DWORD and
// buffer items land on their fields only; the model checks of the paper
// size and the resolution; the custom paper merge; and files whose lengths
// and sizes lie.
#include "profile/manage_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "framework/custom_paper_store.h"
#include "platform/fs.h"
#include "platform/strings.h"
#include "printer_data_model_test_support.h"
#include "profile/profile_devmode.h"
#include "profile_test_printer.h"

namespace {

using profiletest::kModelPrinter;

// Appends the value's four bytes in memory order, so the sections built here have the byte order a
// DWORD has on the machine running the test.
void PutDword(std::vector<BYTE>* p, DWORD v) {
  const BYTE* b = reinterpret_cast<const BYTE*>(&v);
  p->insert(p->end(), b, b + 4);
}
// Builds a DWORD section as plain pairs of id and value, 8 bytes an item, with no count in front
// and no end mark. {{7, 9}, {6, 2}} gives 16 bytes: 7, 9, 6, 2.
std::vector<BYTE> DwordItems(std::initializer_list<std::pair<DWORD, DWORD>> items) {
  std::vector<BYTE> s;
  for (auto [id, v] : items) {
    PutDword(&s, id);
    PutDword(&s, v);
  }
  return s;
}
// A buffer item is its id, its data size and then the data, without padding. A 48-byte block thus
// takes 56 bytes, and the size field does not count the 8 bytes before the data.
void PutBufferItem(std::vector<BYTE>* s, DWORD id, const std::vector<BYTE>& data) {
  PutDword(s, id);
  PutDword(s, static_cast<DWORD>(data.size()));
  s->insert(s->end(), data.begin(), data.end());
}

// Gives each test a bound printer with a stored default DEVMODE and an initialised Profile page,
// on which the readers and the profile store depend. Files go into a folder of their own below the
// test root.
class ManageProfileTest : public profiletest::ProfilePageTest {
 protected:
  void SetUp() override {
    ProfilePageTest::SetUp();
    // The order matters: the printer is bound first, its default DEVMODE stored next, and the page
    // initialised on top of both. A failed assertion in SetUp keeps the test body from running.
    ASSERT_TRUE(Bind(kModelPrinter));
    ASSERT_TRUE(StoreDefaultDevMode());
    ASSERT_EQ(Page().InitProfileData(nullptr, true), 1);
    dir_ = zv::fs::Root() / "manage_profile";
    std::filesystem::create_directories(dir_);
  }
  // Each call makes a new reader on the fixture's DEVMODE, page and printer setup, so a test can
  // write with one and read with another. The readiness check is an EXPECT because an ASSERT needs
  // a function that returns void.
  std::unique_ptr<ManageProfile> Reader() {
    auto p = std::make_unique<ManageProfile>(pd.GetDevModeW(), 0, &coln, &Page(), pd.GetPrinterSetup(), kModelPrinter,
                                             false, nullptr);
    EXPECT_TRUE(p->IsReady());
    return p;
  }
  // The reader takes its file name as UTF-8 text of a Windows path, while the standard streams in
  // these tests open the host path from dir_. Both name the same file.
  std::string Path(const char* name) { return zv::Utf16ToUtf8(zv::fs::ToWindowsPath(dir_ / name)); }
  // Copies the whole DEVMODE, the public part and the driver's private part behind it, so that
  // tests can change the copy and leave the printer's own as it is.
  std::vector<BYTE> Current() {
    const DEVMODEW* cur = pd.GetDevModeW();
    return std::vector<BYTE>(reinterpret_cast<const BYTE*>(cur),
                             reinterpret_cast<const BYTE*>(cur) + cur->dmSize + cur->dmDriverExtra);
  }
  // The result points into the caller's vector: writes through it change dm itself, and growing
  // the vector would leave it dangling. It can be null, which the callers check first.
  static PDMAIN* Main(std::vector<BYTE>& dm) {
    return ProfileMain(reinterpret_cast<DEVMODEW*>(dm.data()), static_cast<DWORD>(dm.size()));
  }
  // Sets up a complete profile: the DEVMODE goes into the value store under name and nRegNum, and
  // a record with the same two keys goes into the profile list. Both halves must agree for an
  // export to find the settings.
  void AddProfile(const char* name, INT nRegNum, const std::vector<BYTE>& devMode, const char* description = "") {
    JTPROFZVP* pStore = Page().GetProfileStore();
    ASSERT_NE(pStore, nullptr);
    pStore->SetProfileValue(name, nRegNum, "Default DevMode", devMode.data(), static_cast<DWORD>(devMode.size()),
                            REG_BINARY);
    // The record starts zeroed and each copy stops one byte short of its field, so an overlong
    // name or description still ends in a zero.
    ProfileTableRecord record{};
    std::strncpy(record.szName, name, sizeof(record.szName) - 1);
    std::strncpy(record.szDescription, description, sizeof(record.szDescription) - 1);
    record.nIcon = 7;
    record.dwIconColor = 0x00336699;
    record.nRegNum = nRegNum;
    ASSERT_NE(Page().GetStore()->AddProfile(&record, 0), nullptr);
    ASSERT_TRUE(Page().GetStore()->SaveProfiles());
  }
  // The values of the file's profile, in file order.
  std::vector<std::pair<std::string, std::vector<BYTE>>> ReadValues(ManageProfile& r, const char* name) {
    std::vector<std::pair<std::string, std::vector<BYTE>>> values;
    // The values are read as a stream: seek to the profile, then take a header and its body in
    // turn. A body left unread would put the next header read at the wrong place.
    EXPECT_EQ(r.SeekProfileRegistry(name, 0), 0);
    while (r.IsProfileRegistry()) {
      ProfileValueEntry h{};
      // A failed header or body ends the loop and keeps the values read so far, which lets the
      // tests on damaged files see how far the reader got.
      if (r.LoadProfileRegHeader(&h) != 0) break;
      std::vector<BYTE> data(h.dwSize);
      if (r.LoadProfileRegBody(data.data(), h.dwSize) != 0) break;
      values.emplace_back(h.szName, data);
    }
    return values;
  }

  std::filesystem::path dir_;
};

// A profile exported by the writer and read by the reader: its entry,
// its printer values and its DEVMODE come back; a profile that holds the
// default settings gives the default DEVMODE exactly.
TEST_F(ManageProfileTest, AnExportedProfileReadsBackWithItsRecordsValuesAndDevMode) {
  std::vector<BYTE> dm = Current();
  // The changes touch public fields as well as pdMain's, since the two kinds are carried by
  // different items and both have to survive the trip.
  auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
  p->dmOrientation = DMORIENT_LANDSCAPE;
  p->dmCopies = 3;
  PDMAIN* m = Main(dm);
  ASSERT_NE(m, nullptr);
  m->Color.wColorMode = 2;
  m->Staple.wStaple = 4;
  m->Nup.wPagesPerSheet = 2;
  AddProfile("Travel", 1, dm, "two up, stapled");
  AddProfile("Plain", 2, Current());
  JTPROFZVP* pStore = Page().GetProfileStore();
  // The data has a zero byte at index 9, so a copy that treated the value as text would lose the
  // last bytes.
  const BYTE mark[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
  pStore->SetProfileValue("Travel", 1, "JtWMarkData", mark, sizeof(mark), REG_BINARY);
  const DWORD one = 1;
  pStore->SetProfileValue("Travel", 1, "JtWMarkCount", &one, sizeof(one), REG_BINARY);

  const std::string file = Path("round.zvp");
  const char names[2][32] = {"Travel", "Plain"};
  // The exporting reader is a temporary that is gone at the end of this statement. What the next
  // reader finds can come from the file alone, not from state left in memory.
  ASSERT_EQ(Reader()->ExportProfiles(names, 2, file.c_str()), 0);

  auto r = Reader();
  ASSERT_EQ(r->OpenProfile(file.c_str(), 2), 0);
  ProfileFileHeader header{};
  r->GetFileHeader(&header);
  EXPECT_EQ(std::memcmp(header.szSignature, "ZVP", 3), 0);
  EXPECT_EQ(header.nCount, 2);
  ASSERT_EQ(r->GetFileProfileCount(), 2);
  char got[2][32] = {};
  char descriptions[2][512] = {};
  EXPECT_EQ(r->GetFileProfileList(got, descriptions, 2), 2);
  EXPECT_STREQ(got[0], "Travel");
  EXPECT_STREQ(got[1], "Plain");
  EXPECT_STREQ(descriptions[0], "two up, stapled");
  // With room for one name and two profiles in the file, the result is the number written, 1, not
  // the number in the file.
  char one_[1][32] = {};
  EXPECT_EQ(r->GetFileProfileList(one_, nullptr, 1), 1) << "never more than the room given";

  ProfileFileEntry entry{};
  ASSERT_EQ(r->FindFileProfile("Travel", &entry), 0);
  EXPECT_EQ(entry.nIcon, 7);
  EXPECT_EQ(entry.dwIconColor, 0x00336699u);
  EXPECT_EQ(r->FindFileProfile("Nobody", &entry), -1);
  // Searched again after the failed search for "Nobody", so that LoadProfile gets an entry from a
  // search that succeeded. It also shows that a miss does not spoil the next search.
  ASSERT_EQ(r->FindFileProfile("Travel", &entry), 0);
  ASSERT_EQ(r->LoadProfile(&entry), 0);
  // Two values come back although the store holds three for this profile: "Default DevMode" is not
  // listed among them, and the settings are read through LoadProfileDevMode below.
  const auto values = ReadValues(*r, "Travel");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].first, "JtWMarkData");
  EXPECT_EQ(values[0].second, std::vector<BYTE>(mark, mark + sizeof(mark)));
  EXPECT_EQ(values[1].first, "JtWMarkCount");
  EXPECT_FALSE(r->IsProfileRegistry());
  // The 0xCC fill makes a byte that the load leaves unwritten show up in the comparison with dm.
  std::vector<BYTE> back(dm.size(), 0xCC);
  ASSERT_EQ(r->LoadProfileDevMode(reinterpret_cast<DEVMODEW*>(back.data()), static_cast<DWORD>(back.size())), 0);
  const auto* b = reinterpret_cast<const DEVMODEW*>(back.data());
  EXPECT_EQ(b->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(b->dmCopies, 3);
  const PDMAIN* bm = Main(back);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->Color.wColorMode, 2);
  EXPECT_EQ(bm->Staple.wStaple, 4);
  EXPECT_EQ(bm->Nup.wPagesPerSheet, 2);
  EXPECT_EQ(back, dm) << "every field the items carry comes back";

  ASSERT_EQ(r->FindFileProfile("Plain", &entry), 0);
  ASSERT_EQ(r->LoadProfile(&entry), 0);
  // The buffer still holds the settings of "Travel", so equality with the default shows that a
  // load starts from the default DEVMODE and not from what the buffer had.
  ASSERT_EQ(r->LoadProfileDevMode(reinterpret_cast<DEVMODEW*>(back.data()), static_cast<DWORD>(back.size())), 0);
  EXPECT_EQ(back, r->DefaultDevMode()) << "no items: the printer's default DEVMODE";
  // 100 bytes do not even hold the public part of a DEVMODEW.
  EXPECT_EQ(r->LoadProfileDevMode(reinterpret_cast<DEVMODEW*>(back.data()), 100), -1) << "too small a buffer";
  r->CloseProfile(2);
  EXPECT_EQ(r->OpenProfile(Path("missing.zvp").c_str(), 2), -1);
}

// Files that lie: a value whose size runs past its section ends the
// section; a header count above the blocks the file holds lists only the
// whole blocks; a cut file reads nothing of its last block.
TEST_F(ManageProfileTest, LengthsAndSizesOfAFileAreCheckedBeforeTheyAreRead) {
  AddProfile("Values", 1, Current());
  JTPROFZVP* pStore = Page().GetProfileStore();
  const BYTE data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Two values of 16 bytes each, so the second one's place in the file can be worked out from the
  // first.
  pStore->SetProfileValue("Values", 1, "JtBoxData", data, sizeof(data), REG_BINARY);
  pStore->SetProfileValue("Values", 1, "JtUserData", data, sizeof(data), REG_BINARY);
  const std::string file = Path("values.zvp");
  const char names[1][32] = {"Values"};
  ASSERT_EQ(Reader()->ExportProfiles(names, 1, file.c_str()), 0);
  std::vector<char> bytes;
  {
    std::ifstream in(zv::fs::Root() / "manage_profile" / "values.zvp", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), sizeof(ProfileFileHeader) + sizeof(ProfileFileEntry));
  ProfileFileEntry e{};
  std::memcpy(&e, bytes.data() + sizeof(ProfileFileHeader), sizeof(e));
  // The offset of the first value: past the file header, the one entry, and the sections of
  // lengths 0 and 1. The sum holds because the file has a single profile, so its sections follow
  // the entry directly.
  const size_t values = sizeof(ProfileFileHeader) + sizeof(e) + e.adwSectionLength[0] + e.adwSectionLength[1];
  // Writes an altered copy and returns its path in the reader's form. The stream is a temporary,
  // so the file is flushed and closed before the reader opens it.
  auto write = [&](const char* name, const std::vector<char>& b) {
    std::ofstream(dir_ / name, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    return Path(name);
  };
  {
    SCOPED_TRACE("the first value's size runs past the section");
    std::vector<char> b = bytes;
    // The size is still positive as a signed number, but adding 16 takes a signed 32-bit sum past
    // its limit. A check that adds the size to a position before comparing could therefore be
    // fooled.
    const DWORD huge = 0x7FFFFFF0u;
    std::memcpy(b.data() + values + offsetof(ProfileValueEntry, dwSize), &huge, sizeof(huge));
    auto r = Reader();
    ASSERT_EQ(r->OpenProfile(write("past.zvp", b).c_str(), 2), 0);
    ASSERT_EQ(r->FindFileProfile("Values", &e), 0);
    ASSERT_EQ(r->LoadProfile(&e), 0);
    EXPECT_TRUE(ReadValues(*r, "Values").empty());
    EXPECT_FALSE(r->IsProfileRegistry());
  }
  {
    SCOPED_TRACE("the second value's name fills its field");
    std::vector<char> b = bytes;
    // The second value starts right after the first one's header and its 16 data bytes.
    const size_t second = values + sizeof(ProfileValueEntry) + sizeof(data);
    // Filling the whole field leaves no terminating zero in the file, so the reader has to supply
    // one. Otherwise the name would run on into the fields behind it.
    std::memset(b.data() + second, 'A', sizeof(ProfileValueEntry::szName));
    auto r = Reader();
    ASSERT_EQ(r->OpenProfile(write("name.zvp", b).c_str(), 2), 0);
    ASSERT_EQ(r->FindFileProfile("Values", &e), 0);
    ASSERT_EQ(r->LoadProfile(&e), 0);
    const auto got = ReadValues(*r, "Values");
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[1].first, std::string(259, 'A')) << "terminated within its field";
  }
  {
    SCOPED_TRACE("a header count above the blocks");
    std::vector<char> b = bytes;
    // The file has one block, so the count of 500 has to come down to 1 both in the count and in
    // the list, though the list has room for 4.
    const SHORT many = 500;
    std::memcpy(b.data() + offsetof(ProfileFileHeader, nCount), &many, sizeof(many));
    auto r = Reader();
    ASSERT_EQ(r->OpenProfile(write("count.zvp", b).c_str(), 2), 0);
    EXPECT_EQ(r->GetFileProfileCount(), 1);
    char got[4][32] = {};
    EXPECT_EQ(r->GetFileProfileList(got, nullptr, 4), 1);
  }
  {
    SCOPED_TRACE("a file cut inside its block");
    // Four missing bytes are enough to drop the only block: the count becomes 0, not 1 with a part
    // of its data.
    std::vector<char> b(bytes.begin(), bytes.end() - 4);
    auto r = Reader();
    ASSERT_EQ(r->OpenProfile(write("cut.zvp", b).c_str(), 2), 0);
    EXPECT_EQ(r->GetFileProfileCount(), 0);
    EXPECT_EQ(r->FindFileProfile("Values", &e), -1);
    // The entry was filled from the earlier copies, so LoadProfile is handed one although the
    // search in this file failed, and it must refuse it.
    EXPECT_EQ(r->LoadProfile(&e), -1);
    EXPECT_EQ(r->SeekProfileRegistry("Values", 0), -1);
    EXPECT_FALSE(r->IsProfileRegistry());
  }
}

// Each buffer item lands on its field for the item's size but never more
// than the field's width; each DWORD item on its field in its form.
TEST_F(ManageProfileTest, TheItemsLandOnTheirFieldsOnly) {
  // Offsets count from the start of pdMain, which lies dmSize bytes into the DEVMODE. The row {31,
  // 16, 4} says that item 31 may change bytes 16 to 19 of pdMain and no others.
  struct Buffer {
    DWORD id;
    DWORD offset;  // of pdMain
    DWORD width;
  } buffers[] = {
      {31, 16, 4},     {33, 22, 20},     {34, 42, 20},     {36, 64, 4},      {37, 68, 8},      {38, 76, 12},
      {39, 88, 20},    {40, 108, 8},     {41, 116, 12},    {42, 128, 20},    {43, 148, 8},     {51, 156, 84},
      {52, 240, 12},   {53, 252, 4},     {54, 256, 16},    {61, 272, 48},    {62, 320, 48},    {66, 376, 12},
      {67, 392, 8},    {69, 402, 2},     {72, 408, 2},     {73, 412, 16},    {74, 428, 2},     {81, 430, 2},
      {82, 432, 2},    {83, 436, 8},     {84, 444, 32},    {87, 480, 4},     {91, 492, 4},     {93, 500, 12},
      {94, 512, 12},   {95, 524, 8},     {103, 552, 60},   {105, 616, 32},   {107, 648, 2},    {108, 652, 20},
      {109, 672, 4},   {112, 680, 144},  {113, 824, 8},    {114, 832, 8},    {116, 902, 4},    {117, 940, 2},
      {118, 938, 1},   {119, 952, 1},    {120, 997, 1},    {121, 996, 1},    {122, 1030, 2},   {123, 1032, 4},
      {124, 1038, 2},  {125, 2022, 1},   {129, 2460, 200}, {131, 2908, 1448}, {202, 2662, 2},  {203, 2296, 164},
      {204, 2096, 100}, {205, 2196, 100}, {207, 2704, 204}, {208, 4356, 260}, {209, 4620, 4},  {210, 4634, 1},
      {211, 4635, 1},  {213, 4640, 2},   {214, 4638, 2},   {215, 4648, 4},   {216, 4642, 4},
  };
  auto r = Reader();
  const std::vector<BYTE> base = r->DefaultDevMode();
  const size_t main = reinterpret_cast<const DEVMODEW*>(base.data())->dmSize;
  for (const Buffer& c : buffers) {
    SCOPED_TRACE(c.id);
    // Four bytes more than the field, each unlike the default's.
    std::vector<BYTE> data(c.width + 4);
    // Inverting the default's byte at the same place makes each data byte differ from it, so both
    // a byte missed inside the field and a byte spilled behind it are seen. For item 31, 8 bytes
    // are offered, 16 to 19 must change and 20 to 23 must not. Past the end of the DEVMODE there
    // is no default to invert, hence the fixed filler.
    for (size_t i = 0; i < data.size(); ++i) {
      const size_t at = main + c.offset + i;
      data[i] = static_cast<BYTE>(at < base.size() ? ~base[at] : 0x5A);
    }
    std::vector<BYTE> items;
    PutBufferItem(&items, c.id, data);
    // The first argument is the DWORD section and the second the buffer section. Each call
    // replaces both, so no item of an earlier row is left over.
    r->SetSectionsForTest({}, items);
    std::vector<BYTE> out(base.size());
    ASSERT_TRUE(r->CopyProfileToDevModeW(reinterpret_cast<DEVMODEW*>(out.data()), static_cast<DWORD>(out.size())));
    for (size_t i = 0; i < out.size(); ++i) {
      const bool bInField = i >= main + c.offset && i < main + c.offset + c.width;
      if (bInField) {
        ASSERT_EQ(out[i], data[i - main - c.offset]) << "byte " << i - main;
      } else {
        ASSERT_EQ(out[i], base[i]) << "byte " << i - main << " outside the field";
      }
    }
  }

  // DWORD items: the public fields, then pdMain's by their form.
  const DWORD v = 0x00010003u;
  // Ids 213 and 214 are in this table and in the buffer table with the same fields: the section an
  // item stands in decides how it is read, not its id alone.
  struct Dword {
    DWORD id;
    bool bPublic;
    DWORD offset;
    DWORD width;
    DWORD expected;  // the field afterwards, from a zero field (bits: the field's masked bits)
    DWORD mask;      // the bits compared
  } dwords[] = {
      {6, true, offsetof(DEVMODEW, dmOrientation), 2, 3, 0xFFFF},
      {11, true, offsetof(DEVMODEW, dmCopies), 2, 3, 0xFFFF},
      {18, true, offsetof(DEVMODEW, dmCollate), 2, 3, 0xFFFF},
      {20, true, offsetof(DEVMODEW, dmICMMethod), 4, v, 0xFFFFFFFF},
      {23, true, offsetof(DEVMODEW, dmDitherType), 4, v, 0xFFFFFFFF},
      {32, false, 20, 1, 1, 0xFF},
      {35, false, 62, 2, 3, 0xFFFF},
      {70, false, 404, 2, 3, 0xFFFF},
      {96, false, 532, 4, v, 0xFFFFFFFF},
      {102, false, 550, 1, 3, 0xFF},
      {106, false, 672, 4, 3, 0xF},
      {115, false, 16, 4, 1u << 27, 1u << 27},
      {126, false, 848, 2, 1, 1},
      {128, false, 2012, 2, 1, 1},
      {206, false, 2020, 2, 4, 4},
      {212, false, 4636, 1, 1, 0xFF},
      {213, false, 4640, 2, 3, 0xFFFF},
      {214, false, 4638, 2, 3, 0xFFFF},
  };
  for (const Dword& c : dwords) {
    SCOPED_TRACE(c.id);
    std::vector<BYTE> zero = base;
    // Public fields are counted from the start of the DEVMODE, pdMain's from dmSize on.
    const size_t at = (c.bPublic ? 0 : main) + c.offset;
    std::memset(zero.data() + at, 0, c.width);
    // The copy starts from the default DEVMODE, so the zeroed field has to be put there. Otherwise
    // bits the default already has would mix with those the item sets.
    r->SetDefaultDevModeForTest(zero);
    r->SetSectionsForTest(DwordItems({{c.id, v}}), {});
    std::vector<BYTE> out(zero.size());
    ASSERT_TRUE(r->CopyProfileToDevModeW(reinterpret_cast<DEVMODEW*>(out.data()), static_cast<DWORD>(out.size())));
    DWORD got = 0;
    std::memcpy(&got, out.data() + at, c.width);
    EXPECT_EQ(got & c.mask, c.expected);
    EXPECT_EQ(got & ~c.mask, 0u) << "no other bit of the field";
    // The checked field is set back to zero, after which the whole DEVMODE must equal the one the
    // copy started from.
    std::memcpy(out.data() + at, zero.data() + at, c.width);
    EXPECT_EQ(out, zero) << "nothing else changed";
  }
  // Item 115 sets its bit for any value but 0.
  {
    std::vector<BYTE> flags = base;
    std::memset(flags.data() + main + 16, 0, 4);
    r->SetDefaultDevModeForTest(flags);
    // The value 2 has its lowest bit clear, so code that copied bit 0 into the flag would give 0
    // here. The value used in the table has that bit set and could not show the difference.
    r->SetSectionsForTest(DwordItems({{115, 2}}), {});
    std::vector<BYTE> out(flags.size());
    ASSERT_TRUE(r->CopyProfileToDevModeW(reinterpret_cast<DEVMODEW*>(out.data()), static_cast<DWORD>(out.size())));
    DWORD got = 0;
    std::memcpy(&got, out.data() + main + 16, 4);
    EXPECT_EQ(got, 1u << 27);
  }
  // Item 212 takes only the value's low 16 bits; ids 1 to 5 and unknown
  // ids are skipped.
  r->SetSectionsForTest(DwordItems({{212, 0x10000u}, {3, 7}, {4, 7}, {999, 1}}), {});
  std::vector<BYTE> set = base;
  // The field starts at 1 so that item 212 has something to clear. From 0, a skipped item and a
  // written false would look alike.
  set[main + 4636] = 1;
  r->SetDefaultDevModeForTest(set);
  std::vector<BYTE> out(set.size());
  ASSERT_TRUE(r->CopyProfileToDevModeW(reinterpret_cast<DEVMODEW*>(out.data()), static_cast<DWORD>(out.size())));
  std::vector<BYTE> expected = set;
  expected[main + 4636] = 0;
  EXPECT_EQ(out, expected) << "212 of 0x10000 is false";
}

// Item 201: a block of the DEVMODE's size replaces it; one of another size
// leaves it; a block whose header does not say its item's size is skipped.
TEST_F(ManageProfileTest, APrivateBlockItemReplacesOnlyABlockOfItsSize) {
  std::vector<BYTE> dm = zvtest::MainDevMode();
  // The watermark block follows the main block, and the returned offset is where the poster block
  // goes. The fills 0x11 and 0x22 differ from the 0x77 of the items, so a replaced block can be
  // told from a kept one.
  const DWORD at = zvtest::PutPrivateBlock(dm, kMainBlockSize, kBlockIdWatermark, 1, 64, 0x11);
  zvtest::PutPrivateBlock(dm, at, kBlockIdPoster, 1, 32, 0x22);
  auto r = Reader();
  r->SetDefaultDevModeForTest(dm);
  // Two sizes are tested apart. The 48-byte item agrees with its own header but not with the
  // DEVMODE's 64-byte block; the one whose header says 96 has the right length but contradicts
  // itself. Neither may be taken.
  struct Case {
    const char* name;
    WORD id;
    DWORD size;        // of the item's block
    DWORD headerSize;  // its header says
    bool replaced;
  } cases[] = {{"the watermark block of its size", kBlockIdWatermark, 64, 64, true},
               {"the watermark block of another size", kBlockIdWatermark, 48, 48, false},
               {"a header that does not say the item's size", kBlockIdWatermark, 64, 96, false},
               {"the poster block", kBlockIdPoster, 32, 32, true},
               {"a block the DEVMODE lacks", kBlockIdOverlay, 32, 32, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> block(c.size, 0x77);
    const PrivateBlockHeader h{kPrivateBlockSignature, c.id, 0, 1, 0, c.headerSize};
    // The item carries a complete block, header included, so the header is laid over the first
    // bytes of the fill. The smallest size in the table must hold it.
    std::memcpy(block.data(), &h, sizeof(h));
    std::vector<BYTE> items;
    PutBufferItem(&items, 201, block);
    r->SetSectionsForTest({}, items);
    std::vector<BYTE> out(dm.size());
    ASSERT_TRUE(r->CopyProfileToDevModeW(reinterpret_cast<DEVMODEW*>(out.data()), static_cast<DWORD>(out.size())));
    // Without a replacement the expected result is the DEVMODE as it was, so a rejected item must
    // not leave even a part of itself behind.
    std::vector<BYTE> expected = dm;
    if (c.replaced) {
      const DWORD off = c.id == kBlockIdWatermark ? kMainBlockSize : at;
      std::memcpy(zvtest::BlockAt(expected, off), block.data(), block.size());
    }
    EXPECT_EQ(out, expected);
  }
}

// The model checks: a paper the model lacks becomes Letter under US
// English and A4 otherwise; the resolutions are capped at the model's
// highest, which PDL classes 1, 2 and 7 take below 1200 dpi.
TEST_F(ManageProfileTest, PaperAndResolutionAreBroughtToTheModel) {
  // A reader without a printer finds no default DEVMODE; its tries are not
  // waited for.
  zv::profiles::SetSleepFunction([](DWORD) {});
  mdtest::ModelImage image = mdtest::ModelImage();
  image.AddHeader();
  WORD n = 0;
  // The model has Letter (1), A4 (9) and A5 (11). Record numbers count up within a section and
  // start at 0 again for the resolutions.
  for (WORD code : {1, 9, 11}) {
    const size_t r = image.Add(MD_SECTION_MEDIA_SIZE, n++, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(r + offsetof(MDMediaSizeRecord, wValueId), code);
  }
  n = 0;
  for (WORD dpi : {300, 600, 1200}) {
    const size_t r = image.Add(MD_SECTION_RESOLUTION, n++, MD_RESOLUTION_SIZE);
    image.Put<WORD>(r + offsetof(MDResolutionRecord, wResolutionX), dpi);
  }
  mdtest::CTestPrinterData data;
  data.UseImage(image);
  data.UseSetup();
  CControlSetProfil owner{nullptr};
  owner.SetPrinterData(&data);
  // Paper 70 is not in the model, so it becomes 1 for language 0x409 and 9 for 0x407. Papers 0 and
  // 541 are not in it either but stay as they are. With 300, 600 and 1200 dpi in the model, class
  // 4 brings 2400 down to 1200, while class 1 brings it down to 600.
  struct Case {
    WORD language;
    BYTE pdlClass;
    DWORD paper;
    DWORD resolution;
    DWORD paperAfter;
    DWORD resolutionAfter;
  } cases[] = {
      {0x409, 3, 70, 1200, 1, 1200}, {0x407, 3, 70, 1200, 9, 1200}, {0x409, 2, 11, 1200, 11, 600},
      {0x409, 1, 0, 2400, 0, 600},   {0x409, 7, 541, 600, 541, 600}, {0x409, 4, 9, 2400, 9, 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " class " << int(c.pdlClass) << " paper " << c.paper);
    // Language and class are set before the reader is built, and each case gets a new reader, so
    // nothing from the case before can decide the result.
    data.wLanguage = c.language;
    data.setup.bPdlId = c.pdlClass;
    ManageProfile r(nullptr, 0, &owner, owner.GetPage(), &data.setup, nullptr, false, nullptr);
    // Items 13 and 16 get the same resolution and both must be capped. Item 6 is there to show
    // that the check rewrites the items it is about and leaves its neighbours alone.
    r.SetSectionsForTest(DwordItems({{7, c.paper}, {13, c.resolution}, {16, c.resolution}, {6, 2}}), {});
    r.VerifySection1();
    DWORD v = 0;
    ASSERT_TRUE(r.GetDwordItem(7, &v));
    EXPECT_EQ(v, c.paperAfter);
    ASSERT_TRUE(r.GetDwordItem(13, &v));
    EXPECT_EQ(v, c.resolutionAfter);
    ASSERT_TRUE(r.GetDwordItem(16, &v));
    EXPECT_EQ(v, c.resolutionAfter);
    ASSERT_TRUE(r.GetDwordItem(6, &v));
    EXPECT_EQ(v, 2u) << "other items stay";
  }
  // The replaced sleep function is not part of the reader and would outlast this test, so it is
  // taken out again.
  zv::profiles::SetSleepFunction(nullptr);
}

// The profile's custom paper meets the printer's list: a size of the same
// name and size is that record; the same name for another size gets "_0"
// and joins the list, which is sorted by name.
TEST_F(ManageProfileTest, TheProfilesCustomPaperIsMergedIntoThePrintersList) {
  // The merged list is stored under this profile, so it has to exist with number 1, the number the
  // store calls below use.
  AddProfile("Cards", 1, Current());
  auto record = [](const char* name, int32_t w, int32_t l) {
    CPSRecord r{};
    std::strncpy(r.szName, name, sizeof(r.szName) - 1);
    r.nWidth = w;
    r.nLength = l;
    r.nUnit = 2;
    return r;
  };
  // Custom papers are numbered from 541 by their place in a list. In the first case 541 means the
  // profile's Card of 100 by 150; the printer's Card is 148 long, so the new one becomes "Card_0".
  // Sorted, the list is Bill, Card, Card_0, and the third place gives 543. In the third case 542
  // picks Zed, and the unchosen A is not carried over.
  struct Case {
    const char* name;
    std::vector<CPSRecord> printer;
    std::vector<CPSRecord> profile;
    DWORD paper;
    bool result;
    DWORD paperAfter;
    std::vector<std::string> stored;  // the list stored under the profile (none: not stored)
  } cases[] = {
      {"the same name for another size",
       {record("Card", 100, 148), record("Bill", 90, 200)},
       {record("Card", 100, 150)},
       541, true, 543, {"Bill", "Card", "Card_0"}},
      {"the same record", {record("Bill", 90, 200), record("Card", 100, 150)}, {record("Card", 100, 150)}, 541, true,
       542, {"Bill", "Card"}},
      {"the profile's second record", {record("Bill", 90, 200)}, {record("A", 1, 1), record("Zed", 5, 5)}, 542, true,
       542, {"Bill", "Zed"}},
      {"a standard paper", {record("Bill", 90, 200)}, {record("Card", 100, 150)}, 9, false, 9, {}},
      {"a record the profile lacks", {record("Bill", 90, 200)}, {record("Card", 100, 150)}, 542, false, 542, {}},
      {"no printer list", {}, {record("Card", 100, 150)}, 541, false, 541, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JTPROFZVP* pStore = Page().GetProfileStore();
    // Removes what the case before stored, without which the check that nothing was stored could
    // meet an old list.
    pStore->DeleteProfileData("Cards", 1);
    const DWORD count = static_cast<DWORD>(c.printer.size());
    if (!c.printer.empty()) {
      ASSERT_TRUE(pd.SetPrinterRegData("JtCPSData", REG_BINARY, c.printer.data(),
                                       static_cast<DWORD>(c.printer.size() * sizeof(CPSRecord))));
    }
    // The count is written for an empty list too. JtCPSData then still has the records of an
    // earlier case, and the count of 0 is what says that there is no list.
    ASSERT_TRUE(pd.SetPrinterRegData("JtCPSCount", REG_DWORD, &count, sizeof(count)));
    auto r = Reader();
    r->SetSectionsForTest(DwordItems({{7, c.paper}}), {});
    // The length passed is the number of records, not of bytes.
    EXPECT_EQ(r->VerifyProfileCPSData(reinterpret_cast<const BYTE*>(c.profile.data()),
                                      static_cast<DWORD>(c.profile.size()), "Cards"),
              c.result);
    DWORD v = 0;
    ASSERT_TRUE(r->GetDwordItem(7, &v));
    EXPECT_EQ(v, c.paperAfter);
    std::vector<BYTE> stored(1024);
    // cb goes in as the room in the buffer and comes back as the size of the stored data, which is
    // compared with the expected number of records below.
    DWORD cb = static_cast<DWORD>(stored.size());
    const DWORD got = pStore->GetProfileValue("Cards", 1, "JtCPSData", stored.data(), &cb, nullptr);
    // A case without a merge ends here, since there are no records or count to compare.
    if (c.stored.empty()) {
      EXPECT_EQ(got, 0u) << "nothing stored";
      continue;
    }
    ASSERT_EQ(cb, c.stored.size() * sizeof(CPSRecord));
    for (size_t i = 0; i < c.stored.size(); ++i) {
      CPSRecord rec{};
      std::memcpy(&rec, stored.data() + i * sizeof(CPSRecord), sizeof(rec));
      EXPECT_EQ(std::string(rec.szName), c.stored[i]) << i;
    }
    DWORD storedCount = 0;
    // cb was changed by the read of the list, so it is set again for the count. The count starts
    // at 0, so a missing value fails the comparison, as the expected list is not empty here.
    cb = sizeof(storedCount);
    pStore->GetProfileValue("Cards", 1, "JtCPSCount", &storedCount, &cb, nullptr);
    EXPECT_EQ(storedCount, c.stored.size());
  }
}

}  // namespace
