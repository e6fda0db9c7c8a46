// The security definition store: built-in lists and their saved bytes, the
// images of "MIEData" and their merge, the Temp twins, the user's own
// definitions, the save rules, colours and fonts, and stored values that do
// not hold what their counts promise.
#include "security/security_definition_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/pdmain.h"
#include "module_library_test_support.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "security_block_support.h"

namespace {

// Names the one printer setup shared by all tests here; the fixture hands it to its base class
// when it is constructed.
constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};

// Printer values and the user's values in memory; writes can be made to
// fail by name.
class StorePrinterData : public sectest::SecurityPrinterData {
 public:
  // The user's values are kept apart from the printer's shared `values`, because the same value
  // name can exist in both and the tests tell the two places apart.
  std::map<std::string, std::vector<BYTE>> user;
  // Holds bare value names without the "printer:" or "user:" prefix, so one entry makes both
  // setters refuse that name.
  std::set<std::string> failing;
  std::vector<std::string> writes;  // "printer:<name>" or "user:<name>", in order
  bool bClient = false;

  bool SetPrinterReg(LPCSTR name, DWORD, LPCVOID pData, DWORD cb, HANDLE) override {
    // The attempt is logged before the failure check, so a refused write still shows up in
    // `writes`. The failure test relies on that to see that nothing was tried after the refused
    // one.
    writes.push_back(std::string("printer:") + name);
    if (failing.count(name)) return false;
    values[name].assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + cb);
    return true;
  }
  // Follows the registry's two-step pattern: with a null buffer it reports the size and succeeds;
  // with a buffer that is too small it fails but still leaves the needed size in `*pcb`. A value
  // that is absent gives size 0 and false, while one that is present but empty gives size 0 and
  // true for a size query.
  bool GetUserReg(LPCSTR name, LPVOID pData, LPDWORD pcb) override {
    auto it = user.find(name);
    if (it == user.end()) {
      if (pcb) *pcb = 0;
      return false;
    }
    // The caller's capacity is read before the next line overwrites `*pcb` with the stored size;
    // swapped, the size check below would compare the size with itself. A null `pcb` counts as
    // capacity 0.
    const DWORD cbHave = pcb ? *pcb : 0;
    if (pcb) *pcb = static_cast<DWORD>(it->second.size());
    if (!pData) return true;
    if (cbHave < it->second.size()) return false;
    std::memcpy(pData, it->second.data(), it->second.size());
    return true;
  }
  // The size is the last parameter here, after an unnamed DWORD, whereas in `SetPrinterReg` that
  // DWORD comes before the data pointer.
  bool SetUserReg(LPCSTR name, LPCVOID pData, DWORD, DWORD cb) override {
    writes.push_back(std::string("user:") + name);
    if (failing.count(name)) return false;
    user[name].assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + cb);
    return true;
  }
  bool IsThisClient() override { return bClient; }
  HANDLE GetOwnHandle() override { return reinterpret_cast<HANDLE>(1); }
};

// `v` is a by-value copy, so its address is good for the whole expression. The bytes are in memory
// order: 7 becomes 07 00 00 00 on Windows.
std::vector<BYTE> Dword(DWORD v) { return std::vector<BYTE>(reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4); }

// Copies the characters without a terminator, so the stored length alone marks the end:
// "logo.mie,stamp.MIE" is 18 characters and becomes 36 bytes.
std::vector<BYTE> Wide(const std::u16string& s) {
  return std::vector<BYTE>(reinterpret_cast<const BYTE*>(s.data()), reinterpret_cast<const BYTE*>(s.data() + s.size()));
}

// Makes a text watermark unless told otherwise; type 2 is an image. Colour value 0 with name id
// 1870 is the pair that the colour cases below expect for Black, so a record built here already
// agrees with the colour rules.
SecurityWmarkDefinition Watermark(const std::u16string& name, DWORD nType = 1) {
  SecurityWmarkDefinition d{};
  // Copies at most 39 characters and no terminator; the zeros from `d{}` end the string.
  std::memcpy(d.wszName, name.data(), std::min<size_t>(name.size(), 39) * 2);
  d.nType = nType;
  d.dwColorNameId = 1870;
  std::strcpy(d.szFontName, "Arial");
  return d;
}

SecurityWmarkDefinition ImageWatermark(const std::u16string& name, const std::u16string& file) {
  SecurityWmarkDefinition d = Watermark(name, 2);
  const std::u16string path = mdtest::DriverFolder() + file;
  // The whole path is copied with no cut, so the driver folder plus `file` must fit in
  // `wszImagePath` with a zero left after it.
  std::memcpy(d.wszImagePath, path.data(), path.size() * 2);
  d.bImageInDriverFolder = 1;
  return d;
}

template <typename T>
std::vector<BYTE> Records(const std::vector<T>& records) {
  // Lays the records end to end with no header or padding, which is the layout of the stored data
  // values. The copy is byte for byte, so `T` must be a plain structure; an empty vector gives no
  // bytes.
  return std::vector<BYTE>(reinterpret_cast<const BYTE*>(records.data()),
                           reinterpret_cast<const BYTE*>(records.data() + records.size()));
}

template <size_t N>
std::u16string Text(const WCHAR (&field)[N]) {
  // Stops at the first zero or at the end of the array, so a field filled to its last character is
  // still read within its bounds.
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::u16string(field, n);
}

class DefinitionStoreTest : public zvtest::ModuleLibraryTest {
 protected:
  DefinitionStoreTest() : ModuleLibraryTest(kSetup) {}
  void SetUp() override {
    // The base set-up has to come first, since the next line dereferences `mgr_`.
    ModuleLibraryTest::SetUp();
    pd.pMgr = &*mgr_;
    pd.folder = mdtest::DriverFolder();
    pd.UseSetup();
    // Colour mode 1 is the setting under which the colour cases below let a known colour stand on
    // a colour model; mode 2 turns it black.
    main.Color.wColorMode = 1;
  }
  // Walks by index until `GetEntry` answers null. Kind 1 is read as a watermark and anything else
  // as an ID tracking record, so it suits only lists whose nodes still have a proper kind.
  std::vector<std::u16string> Names(CSecurityPkgLinkFromToReg& store) {
    std::vector<std::u16string> names;
    for (INT i = 0; SecurityDefinitionNode* p = store.GetEntry(i); ++i)
      names.push_back(p->dwKind == 1 ? Text(p->Watermark()->wszName) : Text(p->IDTracking()->wszName));
    return names;
  }
  // The six built-ins as the store makes them, for stored lists.
  std::vector<SecurityWmarkDefinition> BuiltIns() {
    CSecurityPkgLinkFromToReg store(&main, &block, &pd);
    // The build call receives only a pointer and no count, so the buffer must already have room
    // for all six records.
    std::vector<SecurityWmarkDefinition> records(6);
    store.BuildDefaultSWMDefinitions(records.data());
    return records;
  }
  // Looks at the printer's values only, not the user's. A value that is not there gives
  // 0xFFFFFFFF, which keeps it apart from a stored 0; one that is there must hold at least four
  // bytes.
  DWORD StoredCount(const char* name) {
    return pd.values.count(name) ? *reinterpret_cast<const DWORD*>(pd.values[name].data()) : 0xFFFFFFFF;
  }

  // Stores receive the addresses of these three members, so a test can build several stores in
  // turn over the same values and see what an earlier one saved. Changes to `main` or `block` are
  // made before the store they are meant for is built.
  StorePrinterData pd;
  PDMAIN main{};
  SecurityPackageBlock block{};
};

// The order matters: entries 0 to 3 are text and 4 and 5 are images, and the tests index the lists
// by these positions. Anything a test adds behind them therefore starts at index 6.
const std::vector<std::u16string> kBuiltInNames = {u"Confidential 1",       u"Confidential 2",
                                                   u"Sample",               u"Copy",
                                                   u"Confidential [image]", u"Do not copy [image]"};

TEST_F(DefinitionStoreTest, BuiltInListsAndTheirSavedBytes) {
  CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
  // A new store does not save on its own, as the render case at the end of this test shows;
  // switching that off lets the load write the lists it builds when nothing is stored.
  swm.SetNoAutoSave(false);
  ASSERT_TRUE(swm.HasResourceHandler());
  ASSERT_TRUE(swm.LoadSWMList());
  EXPECT_EQ(Names(swm), kBuiltInNames);
  EXPECT_EQ(StoredCount("JtSecurityPkgSWMCount"), 6u);
  // Six watermark records of 1532 bytes each.
  EXPECT_EQ(pd.values["JtSecurityPkgSWMData"].size(), 9192u);
  // The data goes out before the count, so a failed data write can stop the save while the old
  // count still matches the old records.
  EXPECT_EQ(pd.writes, (std::vector<std::string>{"printer:JtSecurityPkgSWMData", "printer:JtSecurityPkgSWMCount"}));
  // The saved bytes are the built-in records as they are made.
  EXPECT_EQ(pd.values["JtSecurityPkgSWMData"], Records(BuiltIns()));

  const SecurityWmarkDefinition& first = *swm.GetEntry(0)->Watermark();
  EXPECT_EQ(first.dwNameId, 8016u);
  EXPECT_EQ(Text(first.wszLine[0]), u"Confidential");
  EXPECT_EQ(first.nLineSource[0], 1u);
  EXPECT_EQ(first.nFontSize, 72u);
  EXPECT_EQ(first.nAngle, 30);
  EXPECT_EQ(first.nPattern, 14u);
  EXPECT_EQ(first.nShading, 1u);
  EXPECT_EQ(first.nContrast, 4u);
  EXPECT_EQ(Text(first.wszColorName), u"Black");
  EXPECT_EQ(swm.GetEntry(1)->Watermark()->dwFontStyle, 2u);
  EXPECT_EQ(swm.GetEntry(2)->Watermark()->dwFontStyle, 4u);
  const SecurityWmarkDefinition& image = *swm.GetEntry(4)->Watermark();
  EXPECT_EQ(image.nType, 2u);
  EXPECT_EQ(Text(image.wszImagePath), mdtest::DriverFolder() + u"confidential.mie");
  EXPECT_EQ(image.bOverprint, 1);
  EXPECT_EQ(Text(swm.GetEntry(5)->Watermark()->wszImagePath), mdtest::DriverFolder() + u"nocopy.mie");

  CSecurityPkgLinkFromToReg idt(&main, &block, &pd);
  idt.SetNoAutoSave(false);
  ASSERT_TRUE(idt.LoadIDTList());
  EXPECT_EQ(Names(idt), (std::vector<std::u16string>{u"Sample 1", u"Sample 2"}));
  EXPECT_EQ(StoredCount("JtSecurityPkgIDTCount"), 2u);
  // Two ID tracking records of 936 bytes each.
  EXPECT_EQ(pd.values["JtSecurityPkgIDTData"].size(), 1872u);
  const IDTrackingDefinition& second = *idt.GetEntry(1)->IDTracking();
  // The second sample fills all six item slots in an order of its own; the text in `wszItem[5]`
  // belongs to the last kind listed, 6.
  EXPECT_EQ((std::vector<DWORD>(second.nItemKind, second.nItemKind + 6)), (std::vector<DWORD>{4, 5, 2, 3, 0, 6}));
  EXPECT_EQ(Text(second.wszItem[5]), u"Job name");
  EXPECT_EQ(second.wMode, 3);
  EXPECT_EQ(second.bBuiltIn, 1);
  EXPECT_EQ(second.dwNameId, 8220u);

  // A store that does not save on its own (the render side) writes nothing.
  pd.values.clear();
  // The log still holds the writes of the two stores above; without this the final check would
  // fail on them.
  pd.writes.clear();
  CSecurityPkgLinkFromToReg render(&main, &block, &pd);
  ASSERT_TRUE(render.LoadSWMList());
  EXPECT_EQ(Names(render), kBuiltInNames);
  EXPECT_TRUE(pd.writes.empty());
}

TEST_F(DefinitionStoreTest, JapaneseNamesTheFirstTwoOtherwise) {
  // 0x0411 is the Windows language identifier for Japanese. It is set before the store is built,
  // and it changes names, text, font and name ids of the built-ins but not their number.
  pd.wLanguage = 0x0411;
  CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
  ASSERT_TRUE(swm.LoadSWMList());
  const std::vector<std::u16string> names = Names(swm);
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[0], u"Confidential");
  EXPECT_EQ(names[1], u"Strictly confidential");
  EXPECT_EQ(Text(swm.GetEntry(1)->Watermark()->wszLine[0]), u"Strictly confidential");
  EXPECT_EQ(swm.GetEntry(1)->Watermark()->dwNameId, 8020u);
  EXPECT_STREQ(swm.GetEntry(0)->Watermark()->szFontName, "MS PGothic");
}

// "MIEData" is a comma-separated list of file names. An accepted name adds an image definition
// behind the built-ins, named after the file without its ".mie" ending in either case, while the
// path keeps the spelling of the list: "stamp.MIE" becomes the entry "stamp" with a path ending in
// "stamp.MIE".
TEST_F(DefinitionStoreTest, ImagesOfMieData) {
  struct Case {
    const char* name;
    std::u16string list;
    std::vector<std::u16string> extra;  // names after the six built-ins
  };
  std::u16string fourteen;
  std::vector<std::u16string> twelve;
  for (int i = 0; i < 14; ++i) {
    // Commas go between names only. The result runs from i0.mie to i13.mie, and `twelve` takes i0
    // to i11, so the two names over the limit are expected to be dropped.
    fourteen += (i ? u"," : u"") + zv::Utf8ToUtf16("i" + std::to_string(i) + ".mie");
    if (i < 12) twelve.push_back(zv::Utf8ToUtf16("i" + std::to_string(i)));
  }
  const Case cases[] = {
      {"two names", u"logo.mie,stamp.MIE", {u"logo", u"stamp"}},
      {"fourteen names: the first twelve", fourteen, twelve},
      {"a name with a way up or a folder is skipped", u"..\\x.mie,a\\b.mie,c/d.mie,ok.mie", {u"ok"}},
      {"another extension stays in the name", u"pic.bmp", {u"pic.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case saved its list, images included. Left in place, it would be loaded and
    // merged instead of a new list being built.
    pd.values.clear();
    pd.values["MIEData"] = Wide(c.list);
    CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
    swm.SetNoAutoSave(false);
    ASSERT_TRUE(swm.LoadSWMList());
    std::vector<std::u16string> expected = kBuiltInNames;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(Names(swm), expected);
    EXPECT_EQ(StoredCount("JtSecurityPkgSWMCount"), expected.size());
    // For the fourteen names this is 6 + 12 = 18 records, or 27576 bytes.
    EXPECT_EQ(pd.values["JtSecurityPkgSWMData"].size(), expected.size() * 1532);
    // Index 6 is the first image from the list, and it exists because no case expects an empty
    // `extra`. Its name id is the same 8388 whatever the file is called.
    const SecurityWmarkDefinition& image = *swm.GetEntry(6)->Watermark();
    EXPECT_EQ(image.dwNameId, 8388u);
    EXPECT_EQ(image.nType, 2u);
    EXPECT_EQ(image.bImageInDriverFolder, 1);
    if (std::string(c.name) == "two names") {
      EXPECT_EQ(Text(image.wszImagePath), mdtest::DriverFolder() + u"logo.mie");
      EXPECT_EQ(Text(swm.GetEntry(7)->Watermark()->wszImagePath), mdtest::DriverFolder() + u"stamp.MIE");
    }
  }
}

// On load, a stored list is brought into line with "MIEData": images no longer listed go, newly
// listed ones come in, and text definitions are untouched. The two built-in images stay although
// the list does not mention them.
TEST_F(DefinitionStoreTest, ImageMergeRemovesAndInserts) {
  std::vector<SecurityWmarkDefinition> stored = BuiltIns();
  stored.push_back(ImageWatermark(u"old", u"old.mie"));    // no longer listed: removed
  stored.push_back(ImageWatermark(u"kept", u"kept.mie"));  // still listed
  stored.push_back(Watermark(u"Text of a user"));
  // Must equal the number of records above: six built-ins and the three pushed behind them.
  pd.values["JtSecurityPkgSWMCount"] = Dword(9);
  pd.values["JtSecurityPkgSWMData"] = Records(stored);
  pd.values["MIEData"] = Wide(u"kept.mie,new.mie");

  CSecurityPkgLinkFromToReg swm(&main, &block, &pd);  // no-auto-save set: the merge saves all the same
  ASSERT_TRUE(swm.LoadSWMList());
  std::vector<std::u16string> expected = kBuiltInNames;
  // A new image goes directly behind the built-ins, ahead of images and texts that were already
  // stored, so "new" comes before "kept".
  expected.insert(expected.end(), {u"new", u"kept", u"Text of a user"});
  EXPECT_EQ(Names(swm), expected);
  // One record removed and one inserted leaves nine, as before the merge; only the names above
  // show that anything changed.
  EXPECT_EQ(StoredCount("JtSecurityPkgSWMCount"), 9u);
  EXPECT_EQ(pd.values["JtSecurityPkgSWMData"].size(), 9u * 1532);

  // Nothing listed: the stored records stay, nothing is written.
  pd.values.erase("MIEData");
  pd.writes.clear();
  // Reads back what the first store saved, so the same names here also prove that the merged order
  // reached the stored data.
  CSecurityPkgLinkFromToReg again(&main, &block, &pd);
  ASSERT_TRUE(again.LoadSWMList());
  EXPECT_EQ(Names(again), expected);
  EXPECT_TRUE(pd.writes.empty());
}

TEST_F(DefinitionStoreTest, TempTwinsWhileTheBlockAsksForThem) {
  std::vector<SecurityWmarkDefinition> stored = BuiltIns();
  std::vector<SecurityWmarkDefinition> temp = BuiltIns();
  // The extra record makes the twin list seven long against six, so the length alone tells which
  // set of values was read.
  temp.push_back(Watermark(u"From the twin"));
  pd.values["JtSecurityPkgSWMCount"] = Dword(6);
  pd.values["JtSecurityPkgSWMData"] = Records(stored);
  pd.values["TempJtSecurityPkgSWMCount"] = Dword(7);
  pd.values["TempJtSecurityPkgSWMData"] = Records(temp);
  struct Case {
    DWORD dwReserved;
    size_t count;
  };
  // `dwReserved` 0 reads the plain values and 1 reads those with the "Temp" prefix.
  for (const Case& c : {Case{0, 6}, Case{1, 7}}) {
    block.dwReserved = c.dwReserved;
    CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
    ASSERT_TRUE(swm.LoadSWMList());
    EXPECT_EQ(Names(swm).size(), c.count) << c.dwReserved;
  }
  // An empty twin count falls back to the shared values.
  pd.values["TempJtSecurityPkgSWMCount"].clear();
  block.dwReserved = 1;
  CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
  ASSERT_TRUE(swm.LoadSWMList());
  EXPECT_EQ(Names(swm).size(), 6u);
}

TEST_F(DefinitionStoreTest, TheUsersOwnDefinitions) {
  // Upper case is deliberate in the first name: it matches the built-in "Confidential 1" without
  // regard to case, so the user's record is dropped as a duplicate.
  std::vector<SecurityWmarkDefinition> mine = {Watermark(u"CONFIDENTIAL 1"), Watermark(u"Mine"),
                                               Watermark(u"Cut off")};
  pd.user["JtSecurityPkgSWMCount"] = Dword(3);
  std::vector<BYTE> bytes = Records(mine);
  // This leaves 4064 bytes where three records need 4596. The load takes the whole records and
  // drops the partial one, so with the duplicate gone only "Mine" is added, at index 6.
  bytes.resize(2 * 1532 + 1000);  // the third record does not lie wholly in the data
  pd.user["JtSecurityPkgSWMData"] = bytes;
  CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
  ASSERT_TRUE(swm.LoadSWMList());
  std::vector<std::u16string> expected = kBuiltInNames;
  expected.push_back(u"Mine");
  EXPECT_EQ(Names(swm), expected);
  EXPECT_EQ(swm.GetEntry(6)->bUser, 1);
  // The lookup ignores case; built-in entries and an empty name both give 0.
  EXPECT_EQ(swm.IsUserEntry(u"mine"), 1);
  EXPECT_EQ(swm.IsUserEntry(u"Sample"), 0);
  EXPECT_EQ(swm.IsUserEntry(u""), 0);

  // Data without a count gives no user records.
  pd.user.erase("JtSecurityPkgSWMCount");
  CSecurityPkgLinkFromToReg noCount(&main, &block, &pd);
  ASSERT_TRUE(noCount.LoadSWMList());
  EXPECT_EQ(Names(noCount), kBuiltInNames);
}

// Where a save goes depends on the list and on the user's stored count. User entries, or an
// earlier non-empty user list that must now be emptied, send it to the user's values; otherwise
// the shared values are written, unless this is a client, where the save succeeds without writing.
TEST_F(DefinitionStoreTest, SaveRules) {
  struct Case {
    const char* name;
    bool userEntry;
    long storedUserCount;  // -1: none stored
    bool client;
    std::vector<std::string> writes;
    bool result;
  };
  const Case cases[] = {
      {"no user entries, none stored: the shared values", false, -1, false,
       {"printer:JtSecurityPkgSWMData", "printer:JtSecurityPkgSWMCount"}, true},
      {"no user entries, stored count 0: the shared values", false, 0, false,
       {"printer:JtSecurityPkgSWMData", "printer:JtSecurityPkgSWMCount"}, true},
      {"no user entries, stored count 3: an empty user list", false, 3, false,
       {"user:JtSecurityPkgSWMData", "user:JtSecurityPkgSWMCount"}, true},
      {"a user entry: the user's values only", true, -1, false,
       {"user:JtSecurityPkgSWMData", "user:JtSecurityPkgSWMCount"}, true},
      {"on a client: nothing shared", false, -1, true, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pd.values.clear();
    pd.user.clear();
    pd.bClient = c.client;
    CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
    ASSERT_TRUE(swm.LoadSWMList());
    if (c.userEntry) {
      const SecurityWmarkDefinition d = Watermark(u"Mine");
      // The second argument marks the entry as the user's own, which is what steers the save away
      // from the shared values.
      ASSERT_NE(swm.AddSWMEntry(&d, 1), nullptr);
    }
    // Stored after the load, so the count does not affect the list; the save reads it afresh.
    if (c.storedUserCount >= 0) pd.user["JtSecurityPkgSWMCount"] = Dword(static_cast<DWORD>(c.storedUserCount));
    pd.writes.clear();
    EXPECT_EQ(swm.SaveSWMList(), c.result);
    EXPECT_EQ(pd.writes, c.writes);
    if (!c.writes.empty() && c.writes[0].rfind("user:", 0) == 0) {
      // Only the user's entries are written there, not the whole list of seven: one record of 1532
      // bytes, or no bytes together with a count of 0.
      EXPECT_EQ(pd.user["JtSecurityPkgSWMData"].size(), c.userEntry ? 1532u : 0u);
      EXPECT_EQ(pd.user["JtSecurityPkgSWMCount"], Dword(c.userEntry ? 1 : 0));
      EXPECT_EQ(pd.values.count("JtSecurityPkgSWMCount"), 0u);
    }
  }
  pd.bClient = false;
}

TEST_F(DefinitionStoreTest, AFailedDataWriteLeavesTheCountAndAnswersFalse) {
  for (const char* target : {"printer", "user"}) {
    SCOPED_TRACE(target);
    pd.values.clear();
    pd.user.clear();
    pd.values["JtSecurityPkgSWMCount"] = Dword(6);
    pd.values["JtSecurityPkgSWMData"] = Records(BuiltIns());
    CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
    ASSERT_TRUE(swm.LoadSWMList());
    const SecurityWmarkDefinition d = Watermark(u"Added");
    ASSERT_NE(swm.AddSWMEntry(&d, std::string(target) == "user" ? 1 : 0), nullptr);
    // Set after the load and by bare name, so the same line makes the data write fail for
    // whichever target the save picks.
    pd.failing = {"JtSecurityPkgSWMData"};
    pd.writes.clear();
    EXPECT_FALSE(swm.SaveSWMList());
    pd.failing.clear();
    // The count was not written over the stale records.
    EXPECT_EQ(pd.writes, (std::vector<std::string>{std::string(target) + ":JtSecurityPkgSWMData"}));
    // The list in memory has seven entries, but the shared count must still be the 6 that fits the
    // six stored records, for both targets.
    EXPECT_EQ(StoredCount("JtSecurityPkgSWMCount"), 6u);
    EXPECT_EQ(pd.user.count("JtSecurityPkgSWMCount"), 0u);
    // The list stays as it is.
    EXPECT_EQ(swm.GetCount(), 7);
  }
}

// A record shorter than its full size is still taken and its tail filled with zeros. A count far
// beyond the data (100000 records would need 153200000 bytes), a zero count or no data at all
// brings the built-ins instead.
TEST_F(DefinitionStoreTest, StoredValuesThatDoNotHoldTheirCounts) {
  struct Case {
    const char* name;
    DWORD count;
    size_t bytes;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {"a 1000-byte record", 1, 1000, {u"Short"}},
      {"a count of 100000 over 1532 bytes: the built-ins", 100000, 1532, kBuiltInNames},
      {"a count of 0: the built-ins", 0, 1532, kBuiltInNames},
      {"no data: the built-ins", 1, 0, kBuiltInNames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pd.values.clear();
    SecurityWmarkDefinition d = Watermark(u"Short", 2);  // an image: no font check writes into it
    // Marks the last 532 of the 1532 bytes. The 1000-byte case cuts exactly these off, so the
    // loaded record must show zeros there and not whatever the memory held.
    std::memset(reinterpret_cast<BYTE*>(&d) + 1000, 0x77, 532);
    std::vector<BYTE> data(reinterpret_cast<BYTE*>(&d), reinterpret_cast<BYTE*>(&d) + 1532);
    data.resize(c.bytes);
    pd.values["JtSecurityPkgSWMCount"] = Dword(c.count);
    if (c.bytes) pd.values["JtSecurityPkgSWMData"] = data;
    CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
    ASSERT_TRUE(swm.LoadSWMList());
    EXPECT_EQ(Names(swm), c.names);
    // Only the 1000-byte case expects a single name; the others end up with the built-ins and have
    // no tail to look at.
    if (c.names.size() == 1) {
      const BYTE* p = swm.GetEntry(0)->abDefinition;
      EXPECT_EQ(std::vector<BYTE>(p + 1000, p + 1532), std::vector<BYTE>(532, 0));
    }
  }
}

TEST_F(DefinitionStoreTest, ColourRulesOnMonoAndColourModels) {
  struct Case {
    const char* name;
    bool colourDevice;
    WORD colourMode;
    // Colours are in the Windows order 0x00BBGGRR, so 0xFFFF00 is cyan and 0x00FFFF is yellow.
    DWORD cr;
    DWORD nameId;
    const char16_t* colourName;
    DWORD crAfter;
    DWORD idAfter;
    const char16_t* nameAfter;
  };
  // On a mono model yellow is kept but cyan turns black, even with a valid name id. On a colour
  // model in mode 2 yellow turns black as well; in mode 1 a colour with id 0 is looked up by name,
  // so "Cyan" gets 1875, and a name that is not found falls back to black. Colour value, id and
  // name change together.
  const Case cases[] = {
      {"mono: cyan becomes black", false, 1, 0xFFFF00, 1875, u"Cyan", 0, 1870, u"Black"},
      {"mono: yellow stays", false, 1, 0x00FFFF, 1873, u"Yellow", 0x00FFFF, 1873, u"Yellow"},
      {"mono: an unknown colour becomes black", false, 1, 0x123456, 0, u"Teal", 0, 1870, u"Black"},
      {"colour, mode 2: yellow becomes black", true, 2, 0x00FFFF, 1873, u"Yellow", 0, 1870, u"Black"},
      {"colour, mode 2: magenta becomes black", true, 2, 0xFF00FF, 1877, u"Magenta", 0, 1870, u"Black"},
      {"colour: cyan found by its name", true, 1, 0xFFFF00, 0, u"Cyan", 0xFFFF00, 1875, u"Cyan"},
      {"colour: a name no colour has becomes black", true, 1, 0x123456, 0, u"Teal", 0, 1870, u"Black"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::ModelImage image;
    const size_t header = image.AddHeader();
    // This field of the model header decides whether the model counts as colour; it must be
    // written before the image is handed to `pd`.
    image.Put<DWORD>(header + 190, c.colourDevice ? 1 : 0);
    pd.UseImage(image);
    main.Color.wColorMode = c.colourMode;
    SecurityWmarkDefinition d = Watermark(u"Coloured");
    d.crColor = c.cr;
    d.dwColorNameId = c.nameId;
    const std::u16string name = c.colourName;
    std::memcpy(d.wszColorName, name.data(), name.size() * 2);
    std::vector<SecurityWmarkDefinition> stored = BuiltIns();
    stored.push_back(d);
    pd.values.clear();
    pd.values["JtSecurityPkgSWMCount"] = Dword(7);
    pd.values["JtSecurityPkgSWMData"] = Records(stored);
    CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
    ASSERT_TRUE(swm.LoadSWMList());
    const SecurityWmarkDefinition& after = *swm.GetEntry(6)->Watermark();
    EXPECT_EQ(after.crColor, c.crAfter);
    EXPECT_EQ(after.dwColorNameId, c.idAfter);
    EXPECT_EQ(Text(after.wszColorName), c.nameAfter);
  }
}

// Enumeration callback: 1 goes on, 0 stops. `lParam` points to the string that receives the face,
// which stays empty if no font qualifies. Faces starting with '@' are the vertical variants of
// other fonts and are passed over.
int FirstTrueType(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM lParam) {
  if (!(type & TRUETYPE_FONTTYPE) || lf->lfFaceName[0] == '@') return 1;
  *reinterpret_cast<std::string*>(lParam) = lf->lfFaceName;
  return 0;
}

TEST_F(DefinitionStoreTest, FontCheckReplacesFacesThatAreNotInstalled) {
  std::string installed;
  HDC hdc = GetDC(nullptr);
  ASSERT_NE(hdc, nullptr);
  LOGFONTA lf{};
  // Character set 1 is DEFAULT_CHARSET; with the empty face name from `lf{}` the call lists the
  // fonts of all character sets.
  lf.lfCharSet = 1;
  EnumFontFamiliesExA(hdc, &lf, FirstTrueType, reinterpret_cast<LPARAM>(&installed), 0);
  ReleaseDC(nullptr, hdc);
  ASSERT_FALSE(installed.empty()) << "the fonts of the system list no TrueType face";

  struct Case {
    const char* name;
    bool firstIsImage;
    const char* face;
    const char* after;
  };
  // The table keeps pointers into `installed`, so that string must not change while the cases run.
  const Case cases[] = {
      {"a face that is not installed", false, "No Such Face", "Arial"},
      {"an installed face stays", false, installed.c_str(), installed.c_str()},
      {"the first definition an image: left alone", true, "No Such Face", "No Such Face"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SecurityWmarkDefinition> stored = BuiltIns();
    // Swaps the first text definition with the first built-in image. The type of entry 0 decides
    // for the whole list whether fonts are checked, so the text entry at index 6 then keeps its
    // unknown face.
    if (c.firstIsImage) std::swap(stored[0], stored[4]);
    SecurityWmarkDefinition d = Watermark(u"Own font");
    std::strcpy(d.szFontName, c.face);
    stored.push_back(d);
    pd.values.clear();
    pd.values["JtSecurityPkgSWMCount"] = Dword(7);
    pd.values["JtSecurityPkgSWMData"] = Records(stored);
    CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
    ASSERT_TRUE(swm.LoadSWMList());
    EXPECT_STREQ(swm.GetEntry(6)->Watermark()->szFontName, c.after);
  }
}

// Its table holds the destructor alone (no other virtual operation, so
// the object is its table pointer followed by the members).
static_assert(std::has_virtual_destructor_v<CSecurityPkgLinkFromToReg>);
// Pins the node to the settings record plus two pointer-sized members; another member or a change
// of padding stops the build.
static_assert(sizeof(SecurityDefinitionNode) == sizeof(CSPKGSettings) + 2 * sizeof(void*));

TEST_F(DefinitionStoreTest, ListOperations) {
  CSecurityPkgLinkFromToReg swm(&main, &block, &pd);
  const SecurityWmarkDefinition d = Watermark(u"Added");
  // Until a load has run there is no list to append to, so adding and finding both answer null.
  EXPECT_EQ(swm.AddSWMEntry(&d, 0), nullptr) << "no head before a load";
  EXPECT_EQ(swm.FindSWMDefinition(u"x"), nullptr);
  ASSERT_TRUE(swm.LoadSWMList());
  ASSERT_NE(swm.AddSWMEntry(&d, 1), nullptr);
  EXPECT_EQ(swm.GetCount(), 7);
  EXPECT_EQ(swm.FindEntry(u"added"), swm.GetEntry(6));
  EXPECT_EQ(swm.FindEntry(u""), nullptr);
  // Unlike `FindEntry`, which answers null, this lookup falls back to the first definition for an
  // empty or unknown name, so once a list is loaded the caller gets something to use.
  EXPECT_EQ(swm.FindSWMDefinition(u""), swm.GetEntry(0)->Watermark());
  EXPECT_EQ(swm.FindSWMDefinition(u"nothing"), swm.GetEntry(0)->Watermark());
  EXPECT_EQ(swm.FindSWMDefinition(u"SAMPLE"), swm.GetEntry(2)->Watermark());
  const SecurityWmarkDefinition r = Watermark(u"Replaced");
  // The replacement keeps the old entry's place in the list and takes its user mark from the last
  // argument. The name is matched without regard to case, unlike in `RemoveEntryByName` below.
  ASSERT_EQ(swm.ReplaceEntry(u"ADDED", &r, 0), swm.GetEntry(6));
  EXPECT_EQ(swm.IsUserEntry(u"Replaced"), 0);
  EXPECT_EQ(swm.ReplaceEntry(u"nothing", &r, 0), nullptr);
  EXPECT_EQ(swm.RemoveEntryByName(u"replaced"), 0) << "case counts";
  EXPECT_EQ(swm.RemoveEntryByName(u"Replaced"), 1);
  EXPECT_EQ(swm.RemoveEntry(0), 1);
  // Removing the first entry must also move the head, or `GetFirst` would still point at the
  // removed node.
  EXPECT_EQ(swm.GetFirst(), swm.GetEntry(0));
  EXPECT_EQ(Text(swm.GetFirst()->Watermark()->wszName), u"Confidential 2");
  EXPECT_EQ(swm.RemoveEntry(40), 0);
  std::vector<const void*> pointers;
  swm.CopyEntriesTo(&pointers, 1);
  // Seven entries less the two removed. The argument 1 selects watermark nodes; the call with 3
  // matches none and leaves the vector as it was.
  EXPECT_EQ(pointers.size(), 5u);
  swm.CopyEntriesTo(&pointers, 3);
  EXPECT_EQ(pointers.size(), 5u);
  // A node of another kind ends the search.
  swm.GetEntry(1)->dwKind = 0;
  // "Copy" is now at index 2, behind the altered node, and so is out of reach; "Confidential 2" at
  // index 0 comes before it and is still found.
  EXPECT_EQ(swm.FindEntry(u"Copy"), nullptr);
  EXPECT_NE(swm.FindEntry(u"Confidential 2"), nullptr);
  swm.RemoveAll();
  EXPECT_EQ(swm.GetCount(), 0);
  EXPECT_EQ(swm.GetEntry(0), nullptr);
  ASSERT_TRUE(swm.LoadSWMList());
  ASSERT_TRUE(swm.ResetSWMList());
  // The reset does not empty the list first: six entries from the load and six more built-ins make
  // twelve.
  EXPECT_EQ(swm.GetCount(), 12);
}

}  // namespace
