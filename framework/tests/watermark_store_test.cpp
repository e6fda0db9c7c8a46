// The watermark list store on a test printer: the merge of shared and
// per-user records, the predefined watermarks by language and colour model,
// fonts, colours, saves to both stores and their store transactions, and
// stored records of other lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/watermark_store.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

// The UI strings of the resource module the tests stand in for.
const std::map<UINT, std::u16string> kStrings = {
    {1870, u"Black"},     {1871, u"Light Grey"}, {1872, u"Red"},       {1873, u"Yellow"},   {1874, u"Green"},
    {1875, u"Cyan"},      {1876, u"Blue"},       {1877, u"Magenta"},   {1878, u"Black 2"},  {1900, u"Grey 10%"},
    {1901, u"Grey 20%"},  {1902, u"Grey 30%"},   {1903, u"Grey 40%"},  {1904, u"Grey 50%"}, {1905, u"Grey 60%"},
    {1906, u"Grey 70%"},  {1907, u"Grey 80%"},   {1908, u"Grey 90%"},  {1909, u"Grey 100%"},
    {1910, u"Draft"},     {1911, u"Confidential"}, {1912, u"Watermark"}, {1913, u"Copy"},    {1914, u"Urgent"},
};

// A printer-data object on the test printer whose strings, language, model
// header, DEVMODE and paper record the test sets, and whose writes of one
// value name can be made to fail.
class CWMPrinterData : public mdtest::CTestPrinterData {
 public:
  // These byte buffers back the pointers that GetModelHeader, GetDevModeW and GetSourceMediaSize
  // hand out, so resizing one of them invalidates pointers obtained earlier.
  std::vector<BYTE> header, paper, devmode;
  // Read again at each GetModelHeader call, so a test can switch the model type between two cases
  // on the same object.
  bool bColourModel = false;
  // Takes away both the DEVMODE and the paper record, so the two cannot be made missing
  // separately.
  bool bNoDevMode = false;
  bool bClient = false;
  std::string failValue;  // writes of this value fail

  // Each model-data buffer starts with a ModelDataRecord head whose size equals the buffer length
  // and which carries the signature; the rest is zero. The default state is portrait on a 2100 by
  // 2970 sheet, and the angle expectations below rest on it.
  CWMPrinterData() {
    header.assign(MD_MODEL_HEADER_SIZE, 0);
    const ModelDataRecord h{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    std::memcpy(header.data(), &h, sizeof(h));
    paper.assign(58, 0);
    const ModelDataRecord p{MD_SECTION_MEDIA_SIZE, 0, 58, MD_SIGNATURE};
    std::memcpy(paper.data(), &p, sizeof(p));
    SetPaper(2100, 2970);
    devmode.assign(sizeof(DEVMODEW), 0);
    SetOrientation(1);
  }
  // Changes the two side lengths in place, behind the record head. memcpy is used because the
  // buffer is a plain byte array with no typed fields at these positions.
  void SetPaper(WORD a, WORD b) {
    std::memcpy(&paper[24], &a, 2);
    std::memcpy(&paper[26], &b, 2);
  }
  void SetOrientation(SHORT o) { reinterpret_cast<DEVMODEW*>(devmode.data())->dmOrientation = o; }

  // Results: 0 without a buffer, -1 for an id that is not in kStrings (the buffer is then an empty
  // string), otherwise the number of characters copied. The text is cut to leave room for the
  // terminator: with cch 4, "Black" gives "Bla" and 3. The colour tests depend on the -1 path with
  // id 4242.
  INT GetString(UINT id, LPWSTR psz, UINT cch, INT*, BYTE) override {
    if (!psz || cch == 0) return 0;
    psz[0] = 0;
    auto it = kStrings.find(id);
    if (it == kStrings.end()) return -1;
    const size_t n = std::min<size_t>(it->second.size(), cch - 1);
    std::memcpy(psz, it->second.data(), n * 2);
    psz[n] = 0;
    return static_cast<INT>(n);
  }
  ModelDataRecord* GetModelHeader() override {
    // The flag word is written into the header on the way out, so bColourModel needs no setter and
    // cannot get out of step with the buffer.
    DWORD w = bColourModel ? 1u : 0u;
    std::memcpy(&header[190], &w, 4);
    return reinterpret_cast<ModelDataRecord*>(header.data());
  }
  DEVMODEW* GetDevModeW() override { return bNoDevMode ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()); }
  ModelDataRecord* GetSourceMediaSize() override {
    return bNoDevMode ? nullptr : reinterpret_cast<ModelDataRecord*>(paper.data());
  }
  bool IsThisClient() override { return bClient; }
  // Refuses before the base class is reached, so the refused write leaves no trace of its own. The
  // comparison is exact, and because SetUserReg tests the same failValue, one name blocks that
  // value in both stores.
  bool SetPrinterReg(LPCSTR name, DWORD type, LPCVOID p, DWORD cb, HANDLE h) override {
    if (name && failValue == name) return false;
    return CPrinterData::SetPrinterReg(name, type, p, cb, h);
  }
  bool SetUserReg(LPCSTR name, LPCVOID p, DWORD type, DWORD cb) override {
    if (name && failValue == name) return false;
    return CPrinterData::SetUserReg(name, p, type, cb);
  }
};

// Starts from an all-zero record, so the flags and the angle are 0 and the loader has no paper
// angle to work out. Name and font are cut to 39 characters, which leaves the last element as
// terminator. Colour and id belong together (0x4D4D4D is "Grey 70%"), and the size 77 is there to
// be recognised after a load.
WatermarkRecord Record(const std::u16string& name, const char* font = "Arial") {
  WatermarkRecord r{};
  std::memcpy(r.szName, name.data(), std::min<size_t>(name.size(), 39) * 2);
  std::strncpy(r.szFontName, font, 39);
  r.crColor = 0x4D4D4D;
  r.dwColorNameId = 1906;
  r.dwSize = 77;
  return r;
}

// The copy is skipped for an empty list, because data() of an empty vector may be null and memcpy
// must not be given a null pointer.
std::vector<BYTE> Bytes(const std::vector<WatermarkRecord>& records) {
  std::vector<BYTE> v(records.size() * sizeof(WatermarkRecord));
  if (!v.empty()) std::memcpy(v.data(), records.data(), v.size());
  return v;
}

// The scan is bounded by the array and not by a terminator. A name that lacks its terminator
// therefore comes back 40 characters long and differs from an expected 39.
std::u16string Name(const WatermarkRecord& r) {
  size_t n = 0;
  while (n < 40 && r.szName[n]) ++n;
  return std::u16string(r.szName, n);
}
std::u16string ColourName(const WatermarkRecord& r) {
  size_t n = 0;
  while (n < 38 && r.szColorName[n]) ++n;
  return std::u16string(r.szColorName, n);
}

// What the merge tests compare: the name and the owner flag of a node, 0 for a shared record and 1
// for a per-user one. The stream operator lets gtest print a mismatch as name/flag.
struct Entry {
  std::u16string name;
  int user;
  bool operator==(const Entry& o) const { return name == o.name && user == o.user; }
};
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << zv::Utf16ToUtf8(e.name) << "/" << e.user; }

// Walks by index until GetAt answers null, which is how the list reports the position after its
// last node.
std::vector<Entry> Entries(const CWMarkLinkFromToReg& list) {
  std::vector<Entry> out;
  for (INT i = 0; const WatermarkNode* p = list.GetAt(i); ++i) out.push_back({Name(p->record), p->bUser});
  return out;
}

// A pdMain block of the current size with the colour mode and the word at 428.
struct MainBlock {
  // Aligned to 8 bytes because the array is accessed through a PrivateBlockHeader pointer.
  alignas(8) BYTE bytes[kPdMainSize] = {};
  // Fills in signature, id, version and size so that the block describes itself as a complete
  // pdMain block. The two words are set by offset; everything else stays zero.
  MainBlock(WORD wMode = 0, WORD w428 = 0) {
    auto* h = reinterpret_cast<PrivateBlockHeader*>(bytes);
    h->dwSignature = kPrivateBlockSignature;
    h->wMainID = kPdMainId;
    h->wVersion = kPdMainVersion;
    h->dwSize = kPdMainSize;
    std::memcpy(bytes + 408, &wMode, 2);
    std::memcpy(bytes + 428, &w428, 2);
  }
  PrivateBlockHeader* Get() { return reinterpret_cast<PrivateBlockHeader*>(bytes); }
};

// Gives each test a fresh printer-data object, set up on the local test printer, and helpers that
// reach the two stores directly. Tests can thus prepare and inspect stored values without going
// through the list class they examine.
class WatermarkStoreTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    // The base fixture has to run first, since this opens the test printer. A failed ASSERT here
    // ends SetUp, and gtest then does not run the test body.
    ASSERT_TRUE(pd_.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd_.UseSetup();
  }
  void TearDown() override {
    // The hooks are lambdas that capture locals of the test by reference. A test that leaves early
    // through an ASSERT would otherwise leave a hook pointing at a dead stack frame.
    zv::testpoint::SetForTests(zv::testpoint::kStoreTransactionBegun, nullptr);
    PrinterFixture::TearDown();
  }

  // The two stores answer differently. For the per-user store the result of the call counts, so a
  // value of zero length is present; for printer data the reported size counts, so an empty value
  // looks absent. SavesToTheStoreItBelongsTo needs the first behaviour for its cleared list.
  bool Has(const char* name, bool bUser) {
    DWORD cb = 0;
    return bUser ? pd_.GetUserReg(name, nullptr, &cb) : (pd_.GetPrinterRegData(name, nullptr, &cb), cb != 0);
  }
  // Asks for the size first and then fetches the data. A value that is absent and one that is
  // empty both give an empty vector; use Has where the difference matters.
  std::vector<BYTE> Value(const char* name, bool bUser) {
    DWORD cb = 0;
    bUser ? pd_.GetUserReg(name, nullptr, &cb) : pd_.GetPrinterRegData(name, nullptr, &cb);
    std::vector<BYTE> v(cb);
    if (cb) {
      EXPECT_TRUE(bUser ? pd_.GetUserReg(name, v.data(), &cb) : pd_.GetPrinterRegData(name, v.data(), &cb));
    }
    return v;
  }
  // 0xFFFFFFFF means that there is no count, or that the value is not four bytes long. It cannot
  // be confused with a cleared count of 0.
  DWORD Count(bool bUser) {
    std::vector<BYTE> v = Value(kWMarkCountValue, bUser);
    DWORD d = 0xFFFFFFFF;
    if (v.size() == 4) std::memcpy(&d, v.data(), 4);
    return d;
  }
  // Writes count and data independently, so a test can store pairs that disagree. The ASSERTs
  // leave this helper and not the calling test, which goes on after a failure here.
  void Store(bool bUser, DWORD dwCount, const std::vector<BYTE>& data) {
    // An empty vector may have a null data pointer, so a real address is passed together with the
    // length 0.
    static const BYTE kNone = 0;
    const void* p = data.empty() ? &kNone : data.data();
    if (bUser) {
      ASSERT_TRUE(pd_.SetUserReg(kWMarkCountValue, &dwCount, REG_DWORD, 4));
      ASSERT_TRUE(pd_.SetUserReg(kWMarkDataValue, p, REG_BINARY, static_cast<DWORD>(data.size())));
    } else {
      ASSERT_TRUE(pd_.SetPrinterRegData(kWMarkCountValue, REG_DWORD, &dwCount, 4));
      ASSERT_TRUE(pd_.SetPrinterRegData(kWMarkDataValue, REG_BINARY, p, static_cast<DWORD>(data.size())));
    }
  }
  // Counts whole records from the data size and ignores the stored count. Left-over bytes are
  // dropped: 1000 bytes would give one 948-byte record.
  std::vector<WatermarkRecord> StoredRecords(bool bUser) {
    std::vector<BYTE> v = Value(kWMarkDataValue, bUser);
    std::vector<WatermarkRecord> out(v.size() / sizeof(WatermarkRecord));
    if (!out.empty()) std::memcpy(out.data(), v.data(), out.size() * sizeof(WatermarkRecord));
    return out;
  }

  CWMPrinterData pd_;
};

// ---- The merge and the stored record lengths ------------------------------------------

struct MergeCase {
  const char* what;
  std::vector<WatermarkRecord> shared;  // empty: none stored
  std::vector<WatermarkRecord> user;
  std::vector<Entry> expected;
};

TEST_F(WatermarkStoreTest, MergesSharedAndUserRecords) {
  // In the last case the stored "draft 1" is hidden by the predefined "Draft 1", so four
  // predefined names and "Mine" remain, five entries in all. The case with empty names shows that
  // they are left out of the duplicate check.
  const std::vector<MergeCase> cases = {
      {"a shared record hides a user record of the same name in other letter case",
       {Record(u"Draft"), Record(u"Secret")},
       {Record(u"DRAFT"), Record(u"Mine")},
       {{u"Draft", 0}, {u"Secret", 0}, {u"Mine", 1}}},
      {"the first of two user records of one name wins",
       {Record(u"Draft")},
       {Record(u"mine"), Record(u"MINE")},
       {{u"Draft", 0}, {u"mine", 1}}},
      {"user records with empty names are all kept",
       {Record(u"Draft")},
       {Record(u""), Record(u"")},
       {{u"Draft", 0}, {u"", 1}, {u"", 1}}},
      {"without shared records the predefined ones come first",
       {},
       {Record(u"draft 1"), Record(u"Mine")},
       {{u"Draft 1", 0}, {u"Draft 2", 0}, {u"Confidential", 0}, {u"Copy", 0}, {u"Mine", 1}}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The shared values must be removed and not set to a count of 0: the predefined records are
    // expected where nothing is stored, and values from the preceding case would hide them.
    pd_.DeletePrinterRegData(kWMarkCountValue);
    pd_.DeletePrinterRegData(kWMarkDataValue);
    if (!c.shared.empty()) Store(false, static_cast<DWORD>(c.shared.size()), Bytes(c.shared));
    Store(true, static_cast<DWORD>(c.user.size()), Bytes(c.user));
    // The last argument 1 is the no-save flag. It keeps the load from writing the predefined
    // records back, which would change what is stored while the merge is being checked.
    CWMarkLinkFromToReg list(&pd_, nullptr, 1);
    ASSERT_TRUE(list.LoadList());
    EXPECT_EQ(Entries(list), c.expected);
    EXPECT_EQ(list.GetCount(), c.expected.size());
  }
}

// Stored values whose size and count do not make 948-byte records.
TEST_F(WatermarkStoreTest, ReadsStoredRecordsBySizeAndCount) {
  // Two records of 500 bytes: the second starts at 500, the missing tails
  // are zero.
  std::vector<BYTE> shortRecords(1000, 0x11);
  // Record i starts at 500 * i, so the second one covers bytes 500 to 999. The first 300 bytes
  // hold the name, font, colour and size. The next 16 are cleared because the 0x11 filler in the
  // angle flag would ask for a new angle. Bytes 316 to 499 keep the filler, and the check of byte
  // 499 looks for it.
  for (int i = 0; i < 2; ++i) {
    WatermarkRecord r = Record(i ? u"Second" : u"First");
    std::memcpy(&shortRecords[500 * i], &r, 300);
    std::memset(&shortRecords[500 * i + 300], 0, 16);  // working, angle flag, angle
  }
  // One 948-byte record with a count that claims 5000 records.
  const std::vector<BYTE> oneRecord = Bytes({Record(u"Only")});
  // A name and texts without terminators.
  WatermarkRecord full = Record(u"");
  // Each text array is filled up to its last element, so a terminator found after the load can
  // only have been put there by the loader. The name then loses one character and is 39 long.
  for (auto& c : full.szName) c = u'N';
  for (auto& c : full.szText) c = u'T';
  std::memset(full.szFontName, 'F', sizeof(full.szFontName));
  for (auto& c : full.szColorName) c = u'C';
  for (auto& c : full.szImagePath) c = u'P';
  full.dwColorNameId = 1906;

  struct Case {
    const char* what;
    DWORD count;
    std::vector<BYTE> data;
    std::vector<std::u16string> names;
  };
  // The record length follows from size and count. 1000 bytes for 2 records is 500 each; 948 bytes
  // for 5000 records divides to 0, yet the one real record must be found; 1200 bytes for 1 record
  // is more than a record holds, and the 252 bytes beyond it are dropped.
  const std::vector<Case> cases = {
      {"short records", 2, shortRecords, {u"First", u"Second"}},
      {"a count above the data size", 5000, oneRecord, {u"Only"}},
      {"longer records: only 948 bytes each", 1, [] {
         std::vector<BYTE> v = Bytes({Record(u"Long")});
         v.resize(1200, 0x22);
         return v;
       }(), {u"Long"}},
      {"unterminated texts", 1, Bytes({full}), {std::u16string(39, u'N')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(false, c.count, c.data);
    CWMarkLinkFromToReg list(&pd_, nullptr, 1);
    ASSERT_TRUE(list.LoadList());
    std::vector<std::u16string> names;
    for (INT i = 0; const WatermarkNode* p = list.GetAt(i); ++i) {
      names.push_back(Name(p->record));
      const WatermarkRecord& r = p->record;
      // The indexes are the last elements of the four arrays, checked for every loaded record
      // whatever the case.
      EXPECT_EQ(r.szText[39], 0);
      EXPECT_EQ(r.szFontName[39], 0);
      EXPECT_EQ(r.szColorName[37], 0);
      EXPECT_EQ(r.szImagePath[259], 0);
    }
    EXPECT_EQ(names, c.names);
    // Picks out the short-records case by its content. The second record is examined, since it
    // would show a wrong starting offset as well as a wrong tail.
    if (c.data == shortRecords) {
      const WatermarkRecord& r = list.GetAt(1)->record;
      EXPECT_EQ(r.dwSize, 77u);
      // Bytes 500 to 947 of each record were not stored: zero.
      const BYTE* p = reinterpret_cast<const BYTE*>(&r);
      // 948 - 500 = 448 bytes must be zero, while byte 499, the last one stored, still has the
      // filler. Together they fix the boundary exactly.
      EXPECT_EQ(std::vector<BYTE>(p + 500, p + 948), std::vector<BYTE>(448, 0));
      EXPECT_EQ(p[499], 0x11);
    }
  }
  // The user's whole value is one record when the per-user count is 0.
  Store(false, 1, oneRecord);
  // The count of 0 contradicts the 948 bytes stored with it, and the record is still loaded. To
  // empty the per-user list the data has to be emptied too, not just the count set to 0.
  Store(true, 0, Bytes({Record(u"Mine")}));
  CWMarkLinkFromToReg list(&pd_, nullptr, 1);
  ASSERT_TRUE(list.LoadList());
  EXPECT_EQ(Entries(list), (std::vector<Entry>{{u"Only", 0}, {u"Mine", 1}}));
}

// ---- The predefined records -------------------------------------------------------------

TEST_F(WatermarkStoreTest, PredefinedRecordsByLanguageAndColourModel) {
  struct Case {
    const char* what;
    WORD wLanguage;
    WORD wOverride;  // setup record's language, 0 none
    bool bColour;
    SHORT orientation;
    std::vector<std::u16string> names;
    std::vector<std::u16string> texts;
    const char* font;
    std::vector<COLORREF> colours;
    std::vector<DWORD> colourIds;
    INT angle;
  };
  const std::vector<std::u16string> kWestern = {u"Draft 1", u"Draft 2", u"Confidential", u"Copy"};
  const std::vector<std::u16string> kWesternTexts = {u"Draft", u"Draft", u"Confidential", u"Copy"};
  // The greys pair with their ids: 0x4D is 77 of 255, about 30% brightness, hence "Grey 70%"
  // (1906); 0xB3 is 179 of 255, about 70% brightness, hence "Grey 30%" (1902).
  const std::vector<COLORREF> kGrey = {0x4D4D4D, 0x4D4D4D, 0x4D4D4D, 0xB3B3B3};
  const std::vector<DWORD> kGreyIds = {1906, 1906, 1906, 1902};
  // Round brackets are needed here: they make four equal elements, where braces would make a
  // vector of the two values 4 and 0xC8C8C8.
  const std::vector<COLORREF> kLight(4, 0xC8C8C8);
  const std::vector<DWORD> kLightIds(4, 1871);
  // The language picks the face and, for Japanese, a different set of names; the colour model
  // picks the colours; the orientation picks the angle. The setup record's language takes
  // precedence over the printer's own, as the case with 0x0409 and 0x0411 shows.
  const std::vector<Case> cases = {
      {"English, mono model, portrait", 0x0409, 0, false, 1, kWestern, kWesternTexts, "Arial", kGrey, kGreyIds, 55},
      {"English, colour model, landscape", 0x0409, 0, true, 2, kWestern, kWesternTexts, "Arial", kLight, kLightIds,
       35},
      {"Japanese", 0x0411, 0, false, 1, {u"Draft", u"Urgent", u"Confidential", u"Copy"},
       {u"Draft", u"Urgent", u"Confidential", u"Copy"}, "MS PGothic", kGrey, kGreyIds, 55},
      {"Japanese by the setup record's language", 0x0409, 0x0411, true, 1,
       {u"Draft", u"Urgent", u"Confidential", u"Copy"}, {u"Draft", u"Urgent", u"Confidential", u"Copy"},
       "MS PGothic", kLight, kLightIds, 55},
      {"Korean", 0x0412, 0, false, 1, kWestern, kWesternTexts, "Gulim", kGrey, kGreyIds, 55},
      {"Chinese simplified", 0x00C0, 0, false, 1, kWestern, kWesternTexts, "SimSun", kGrey, kGreyIds, 55},
      {"Chinese traditional", 0x00C1, 0, false, 1, kWestern, kWesternTexts, "MingLiU", kGrey, kGreyIds, 55},
      {"Thai", 0x041E, 0, false, 1, kWestern, kWesternTexts, "Microsoft Sans Serif", kGrey, kGreyIds, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pd_.wLanguage = c.wLanguage;
    // The override consists of two fields. Both are written in each pass, so that a case without
    // an override does not inherit the one before it.
    pd_.setup.bUserSetChange = c.wOverride ? 1 : 0;
    pd_.setup.dwUserLangID = c.wOverride;
    pd_.bColourModel = c.bColour;
    pd_.SetOrientation(c.orientation);
    CWMarkLinkFromToReg list(&pd_, nullptr, 1);
    WatermarkRecord r[4];
    // The pattern makes a field that is left unwritten visible, including those expected to be 0.
    std::memset(static_cast<void*>(r), 0x5A, sizeof(r));
    list.CreateDefaultWatermarks(r);
    const DWORD sizes[4] = {120, 100, 150, 180};
    const DWORD values[4] = {0, 2, 4, 4};
    // Both drafts share text id 1910 although their names differ, because the number belongs to
    // the name and not to the printed text. In the Japanese set the second record is "Urgent" with
    // 1914.
    const DWORD textIds[4] = {1910, c.names[1] == u"Urgent" ? 1914u : 1910u, 1911, 1913};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Name(r[i]), c.names[i]);
      EXPECT_EQ(std::u16string(r[i].szText), c.texts[i]);
      EXPECT_EQ(r[i].dwTextId, textIds[i]);
      EXPECT_STREQ(r[i].szFontName, c.font);
      EXPECT_EQ(r[i].crColor, c.colours[i]);
      EXPECT_EQ(r[i].dwColorNameId, c.colourIds[i]);
      EXPECT_EQ(ColourName(r[i]), kStrings.at(c.colourIds[i]));
      EXPECT_EQ(r[i].dwSize, sizes[i]);
      EXPECT_EQ(r[i].dwValue292, values[i]);
      EXPECT_EQ(r[i].dwValue296, 2u);
      EXPECT_EQ(r[i].nAngle, c.angle);
      EXPECT_EQ(r[i].bFlag320, 1);
      EXPECT_EQ(r[i].dwValue324, 1u);
      EXPECT_EQ(r[i].bFlag334, 1);
      EXPECT_EQ(r[i].bFlag335, 1);
      // The last chosen colour starts out equal to the current colour, and the custom colours
      // start out white.
      EXPECT_EQ(r[i].crLastChosen, c.colours[i]);
      for (COLORREF cc : r[i].acrCustom) EXPECT_EQ(cc, 0xFFFFFFu);
      EXPECT_EQ(r[i].bWorking, 0);
      EXPECT_EQ(r[i].bImage, 0);
      EXPECT_EQ(r[i].szImagePath[0], 0);
      EXPECT_EQ(r[i].dwValue944, 0u);
    }
  }
  // Without the DEVMODE or the paper the four records stay zero.
  pd_.bNoDevMode = true;
  CWMarkLinkFromToReg list(&pd_, nullptr, 1);
  WatermarkRecord r[4];
  // With the pattern in place, the zero check proves that the records are cleared even when the
  // device data is missing, and not just left untouched.
  std::memset(static_cast<void*>(r), 0x5A, sizeof(r));
  list.CreateDefaultWatermarks(r);
  const std::vector<BYTE> zero(sizeof(r), 0);
  EXPECT_EQ(std::memcmp(r, zero.data(), sizeof(r)), 0);
}

// ---- The first load: the predefined records and their marker ----------------------------

TEST_F(WatermarkStoreTest, FirstLoadSavesThePredefinedRecordsAndMarksThem) {
  // The inputs are what the user already has and three conditions that stop a write to printer
  // data. The outcome is a single flag because the shared records and the marker must appear
  // together or not at all.
  struct Case {
    const char* what;
    std::vector<WatermarkRecord> user;  // stored per user (with their count)
    BYTE bNoSave;
    bool bClient;
    bool bDenyPrinterData;
    bool bSharedSaved;  // records and marker reach printer data
  };
  // In the second case the save goes to the per-user store, as SavesToTheStoreItBelongsTo shows
  // for a list with user records. The predefined records therefore do not reach printer data, and
  // the marker must not claim that they did.
  const std::vector<Case> cases = {
      {"no records anywhere", {}, 0, false, false, true},
      {"a user with own records: the marker stays unset", {Record(u"Mine")}, 0, false, false, false},
      {"the no-save flag", {}, 1, false, false, false},
      {"a client of a shared printer", {}, 0, true, false, false},
      {"printer data may not be written", {}, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The marker is deleted along with the lists, since the first case sets it and the later ones
    // expect it to be unset.
    pd_.DeletePrinterRegData(kWMarkCountValue);
    pd_.DeletePrinterRegData(kWMarkDataValue);
    pd_.DeletePrinterRegData(kWMarkPredefValue);
    pd_.DeleteUserReg(kWMarkCountValue);
    pd_.DeleteUserReg(kWMarkDataValue);
    if (!c.user.empty()) Store(true, static_cast<DWORD>(c.user.size()), Bytes(c.user));
    pd_.bClient = c.bClient;
    // The denial comes after the preparation and is lifted before the checks, so that it affects
    // the load alone.
    if (c.bDenyPrinterData) zv::spooler::DenyPrinterData(std::u16string_view(pdtest::kLocalPrinter), true);
    {
      // The inner scope destroys the list while the client flag and the denial still hold.
      CWMarkLinkFromToReg list(&pd_, nullptr, c.bNoSave);
      ASSERT_TRUE(list.LoadList());
      // The load succeeds and shows the four predefined records even where they could not be
      // saved.
      EXPECT_EQ(list.GetCount(), 4 + c.user.size());
    }
    zv::spooler::ClearDenials();
    pd_.bClient = false;
    EXPECT_EQ(Has(kWMarkPredefValue, false), c.bSharedSaved);
    EXPECT_EQ(Has(kWMarkDataValue, false), c.bSharedSaved);
    if (c.bSharedSaved) {
      std::vector<BYTE> marker = Value(kWMarkPredefValue, false);
      // The marker is a four-byte value with 1 in its first byte.
      ASSERT_EQ(marker.size(), 4u);
      EXPECT_EQ(marker[0], 1);
      EXPECT_EQ(Count(false), 4u);
      std::vector<WatermarkRecord> stored = StoredRecords(false);
      ASSERT_EQ(stored.size(), 4u);
      EXPECT_EQ(Name(stored[0]), u"Draft 1");
      EXPECT_EQ(Name(stored[3]), u"Copy");
    }
    // One record is expected here and not five: the predefined records in the list are shared ones
    // and must not be copied into the user's store.
    if (!c.user.empty() && !c.bNoSave) {
      // The save wrote the user's records again.
      EXPECT_EQ(Count(true), 1u);
      std::vector<WatermarkRecord> stored = StoredRecords(true);
      ASSERT_EQ(stored.size(), 1u);
      EXPECT_EQ(Name(stored[0]), u"Mine");
    }
  }
}

// The stores are read inside the store transaction of the first load: shared
// records written when the transaction began are loaded, not overwritten.
TEST_F(WatermarkStoreTest, FirstLoadReadsInsideItsStoreTransaction) {
  int begun = 0;
  zv::testpoint::SetForTests(zv::testpoint::kStoreTransactionBegun, [&] {
    // The counter limits the write to the first transaction. It stands for another process that
    // stores its list just before this one gets its turn. A loader that had read the stores
    // earlier would still believe them empty and would replace "Theirs" with the predefined
    // records.
    if (begun++ == 0) Store(false, 1, Bytes({Record(u"Theirs")}));
  });
  CWMarkLinkFromToReg list(&pd_, nullptr, 0);
  ASSERT_TRUE(list.LoadList());
  zv::testpoint::SetForTests(zv::testpoint::kStoreTransactionBegun, nullptr);
  ASSERT_GE(begun, 1);
  EXPECT_EQ(Entries(list), (std::vector<Entry>{{u"Theirs", 0}}));
  // No marker, because the records found were not the predefined ones.
  EXPECT_FALSE(Has(kWMarkPredefValue, false));
  ASSERT_EQ(StoredRecords(false).size(), 1u);
}

// ---- Saves --------------------------------------------------------------------------------

TEST_F(WatermarkStoreTest, SavesToTheStoreItBelongsTo) {
  // sharedNodes and userNodes are put into the list by hand; oldUserCount is what the per-user
  // store holds beforehand. The last three fields describe both stores after the save.
  struct Case {
    const char* what;
    std::vector<WatermarkRecord> sharedNodes, userNodes;
    DWORD oldUserCount;  // 0xFFFFFFFF: no per-user values
    bool bClient;
    bool bSaved;
    DWORD userCount;    // per-user count after the save, 0xFFFFFFFF none
    std::vector<std::u16string> userNames, sharedNames;  // stored after the save
  };
  const DWORD kNone = 0xFFFFFFFF;
  // User records, or a per-user count other than 0, send the save to the per-user store; otherwise
  // the shared records go to printer data. In the second case the old count of 3 is enough to
  // choose the per-user store: it is cleared to 0, and the shared list stays "Old" although the
  // list holds "S". A client still gets true although nothing is written.
  const std::vector<Case> cases = {
      {"the user's records go to the per-user store", {Record(u"S")}, {Record(u"U1"), Record(u"U2")}, kNone, false,
       true, 2, {u"U1", u"U2"}, {u"Old"}},
      {"a per-user count left from before is cleared", {Record(u"S")}, {}, 3, false, true, 0, {}, {u"Old"}},
      {"no user records: the shared records go to printer data", {Record(u"S1"), Record(u"S2")}, {}, 0, false, true,
       0, {}, {u"S1", u"S2"}},
      {"a client writes no shared records", {Record(u"S1")}, {}, kNone, true, true, kNone, {}, {u"Old"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pd_.DeleteUserReg(kWMarkCountValue);
    pd_.DeleteUserReg(kWMarkDataValue);
    Store(false, 1, Bytes({Record(u"Old")}));
    // A count of 3 is stored with the bytes of one record and a count of 0 with empty data. With
    // kNone neither value exists, which is a different starting point from 0.
    if (c.oldUserCount != kNone) Store(true, c.oldUserCount, Bytes(std::vector<WatermarkRecord>(c.oldUserCount ? 1 : 0, Record(u"Gone"))));
    pd_.bClient = c.bClient;
    CWMarkLinkFromToReg list(&pd_, nullptr, 0);
    // The list is filled without a load, so the stored "Old" and "Gone" are not among its nodes
    // and can be told apart from what the save writes.
    for (const auto& r : c.sharedNodes) ASSERT_NE(list.AddTail(&r, 0), nullptr);
    for (const auto& r : c.userNodes) ASSERT_NE(list.AddTail(&r, 1), nullptr);
    EXPECT_EQ(list.SaveList(), c.bSaved);
    pd_.bClient = false;
    EXPECT_EQ(Count(true), c.userCount);
    std::vector<std::u16string> user, shared;
    for (const auto& r : StoredRecords(true)) user.push_back(Name(r));
    for (const auto& r : StoredRecords(false)) shared.push_back(Name(r));
    EXPECT_EQ(user, c.userNames);
    EXPECT_EQ(shared, c.sharedNames);
    // A cleared list keeps an empty data value next to the count of 0. Leaving the old bytes would
    // bring the records back, because a load takes data with a count of 0 as one record.
    if (c.userCount == 0) {
      EXPECT_TRUE(Has(kWMarkDataValue, true) && Value(kWMarkDataValue, true).empty());
    }
  }
}

// A failed write makes the save answer false and leaves the stored list as
// it was: the count is not changed without its records.
TEST_F(WatermarkStoreTest, AFailedWriteFailsTheSaveAndLeavesTheStoreAsItWas) {
  struct Case {
    const char* what;
    bool bUserPath;
    std::string failValue;  // a write of this value fails
    bool bDenyUser, bDenyPrinterData;
  };
  // Two cases refuse the store as a whole. The other two let the count through and refuse the
  // data, so the save has to take back a write that had already succeeded.
  const std::vector<Case> cases = {
      {"per-user store not writable", true, "", true, false},
      {"per-user data fails after its count", true, kWMarkDataValue, false, false},
      {"printer data not writable", false, "", false, true},
      {"printer data fails after its count", false, kWMarkDataValue, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(false, 1, Bytes({Record(u"Old")}));
    // The per-user count steers the save: 1 leads to the per-user store, 0 with empty data leaves
    // the way to printer data open.
    Store(true, c.bUserPath ? 1 : 0, c.bUserPath ? Bytes({Record(u"OldMine")}) : std::vector<BYTE>{});
    CWMarkLinkFromToReg list(&pd_, nullptr, 0);
    const WatermarkRecord a = Record(u"A"), b = Record(u"B");
    list.AddTail(&a, c.bUserPath ? 1 : 0);
    list.AddTail(&b, c.bUserPath ? 1 : 0);
    // Set after the preparation, because Store writes the same value name and would itself be
    // refused.
    pd_.failValue = c.failValue;
    if (c.bDenyUser) zv::registry::DenyAccess(HKEY_CURRENT_USER, std::u16string_view(pdtest::kPerUserRoot), true);
    if (c.bDenyPrinterData) zv::spooler::DenyPrinterData(std::u16string_view(pdtest::kLocalPrinter), true);
    EXPECT_FALSE(list.SaveList());
    // Denials and failValue are removed before the stores are read, so that the checks see the
    // real contents.
    zv::spooler::ClearDenials();
    zv::registry::ClearDenials();
    pd_.failValue.clear();
    // The list holds two records, so a count left behind by the failed save would read 2 here.
    EXPECT_EQ(Count(false), 1u);
    ASSERT_EQ(StoredRecords(false).size(), 1u);
    EXPECT_EQ(Name(StoredRecords(false)[0]), u"Old");
    EXPECT_EQ(Count(true), c.bUserPath ? 1u : 0u);
    if (c.bUserPath) {
      ASSERT_EQ(StoredRecords(true).size(), 1u);
      EXPECT_EQ(Name(StoredRecords(true)[0]), u"OldMine");
    }
  }
}

// The per-user count that picks the store is read inside the save's store
// transaction.
TEST_F(WatermarkStoreTest, SaveReadsThePerUserCountInsideItsTransaction) {
  Store(false, 1, Bytes({Record(u"Old")}));
  CWMarkLinkFromToReg list(&pd_, nullptr, 0);
  const WatermarkRecord s = Record(u"S");
  list.AddTail(&s, 0);
  int begun = 0;
  zv::testpoint::SetForTests(zv::testpoint::kStoreTransactionBegun, [&] {
    if (begun++ == 0) {
      // Before the save there is no per-user count, which would lead to printer data. The hook
      // stores 3 once the transaction has begun. A save that sees it clears the count to 0 and
      // leaves "Old" alone; one that had read the count earlier would leave 3 and store "S".
      const DWORD three = 3;
      pd_.SetUserReg(kWMarkCountValue, &three, REG_DWORD, 4);
    }
  });
  EXPECT_TRUE(list.SaveList());
  zv::testpoint::SetForTests(zv::testpoint::kStoreTransactionBegun, nullptr);
  ASSERT_GE(begun, 1);
  EXPECT_EQ(Count(true), 0u);
  ASSERT_EQ(StoredRecords(false).size(), 1u);
  EXPECT_EQ(Name(StoredRecords(false)[0]), u"Old");
}

// ---- Fonts and the angle ----------------------------------------------------------------

std::string InstalledTrueTypeFace() {
  // Stays empty when no face qualifies, and the caller asserts on that. A face is looked up at run
  // time because the installed fonts differ between machines.
  std::string face;
  HDC hdc = GetDC(nullptr);
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(
      hdc, &lf,
      [](const LOGFONTW* plf, const TEXTMETRICW*, DWORD type, LPARAM l) -> int {
        // The lambda captures nothing, so that it converts to the plain callback type; the result
        // string travels through the LPARAM instead.
        auto* out = reinterpret_cast<std::string*>(l);
        std::string name = zv::Utf16ToUtf8(plf->lfFaceName);
        // Takes the first TrueType face whose name is shorter than 31 characters and made of ASCII
        // letters and spaces. Such a name is the same in UTF-8 and UTF-16 and fits the 40-byte
        // font field with its terminator.
        if ((type & TRUETYPE_FONTTYPE) && out->empty() && name.size() < 31 && name[0] != '@' &&
            name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ") == std::string::npos)
          *out = name;
        // A nonzero result continues the enumeration; the out->empty() test keeps the first match
        // from being replaced.
        return 1;
      },
      reinterpret_cast<LPARAM>(&face), 0);
  ReleaseDC(nullptr, hdc);
  return face;
}

TEST_F(WatermarkStoreTest, FontsNotInstalledBecomeTheLanguageFontInSharedRecordsOnly) {
  const std::string installed = InstalledTrueTypeFace();
  ASSERT_FALSE(installed.empty());
  // Korean, so that the substitute is "Gulim" and cannot be mistaken for the default "Arial" of
  // the other tests.
  pd_.wLanguage = 0x0412;
  Store(false, 2, Bytes({Record(u"Missing", "No Such Face"), Record(u"Installed", installed.c_str())}));
  Store(true, 1, Bytes({Record(u"Mine", "No Such Face")}));
  CWMarkLinkFromToReg list(&pd_, nullptr, 1);
  ASSERT_TRUE(list.LoadList());
  EXPECT_STREQ(list.FindWatermark(u"Missing")->szFontName, "Gulim");
  EXPECT_EQ(list.FindWatermark(u"Installed")->szFontName, installed);
  // The same missing face is kept in the per-user record: the user chose it, and the load leaves
  // that choice as it is.
  EXPECT_STREQ(list.FindWatermark(u"Mine")->szFontName, "No Such Face");
}

TEST_F(WatermarkStoreTest, AnAngleThatFollowsThePaperIsSetOnLoad) {
  WatermarkRecord r = Record(u"Diagonal");
  r.bAngleFollowsPaper = 1;
  // An out-of-date angle that none of the cases expects, so an angle that was not worked out again
  // would show.
  r.nAngle = 7;
  struct Case {
    SHORT orientation;
    WORD a, b;
    INT angle;
  };
  // The expected angles match the sheet's diagonal: atan(2970 / 2100) is 54.7 degrees, rounded to
  // 55, and with the sides exchanged for landscape 35.3, rounded to 35. A side of 0 gives the
  // angle 0.
  for (const Case& c : std::vector<Case>{{1, 2100, 2970, 55}, {2, 2100, 2970, 35}, {1, 0, 2970, 0}, {2, 2100, 0, 0}}) {
    SCOPED_TRACE(c.angle);
    pd_.SetOrientation(c.orientation);
    pd_.SetPaper(c.a, c.b);
    Store(false, 1, Bytes({r}));
    CWMarkLinkFromToReg list(&pd_, nullptr, 1);
    ASSERT_TRUE(list.LoadList());
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetAt(0)->record.nAngle, c.angle);
    // The flag is used up by the load, so the angle is from then on an ordinary fixed one.
    EXPECT_EQ(list.GetAt(0)->record.bAngleFollowsPaper, 0);
  }
  // Without the DEVMODE the load stops with the records appended so far.
  pd_.bNoDevMode = true;
  // "Plain" does not follow the paper and is appended without device data. The second record needs
  // the paper, so the load answers false there, and the caller is left with a partial list of one
  // entry.
  Store(false, 2, Bytes({Record(u"Plain"), r}));
  CWMarkLinkFromToReg list(&pd_, nullptr, 1);
  EXPECT_FALSE(list.LoadList());
  EXPECT_EQ(Entries(list), (std::vector<Entry>{{u"Plain", 0}}));
}

// ---- Colours ----------------------------------------------------------------------------

TEST_F(WatermarkStoreTest, FixColoursAndAdjustColourIds) {
  // Builds on Record, whose zeroed colour name supplies the terminator, as just the characters
  // themselves are copied. Colours are COLORREF values with red in the lowest byte: 0x0000FF is
  // red.
  auto coloured = [](COLORREF cr, DWORD id, const std::u16string& name = u"") {
    WatermarkRecord r = Record(u"X");
    r.crColor = cr;
    r.dwColorNameId = id;
    std::memcpy(r.szColorName, name.data(), name.size() * 2);
    return r;
  };
  struct Case {
    const char* what;
    bool bColourModel;
    WORD wMode;  // pdMain colour mode
    bool bAdjust;  // AdjustColourIds, else FixColours
    WatermarkRecord in;
    COLORREF cr;
    DWORD id;
    std::u16string name;
  };
  // Output counts as mono on a mono model, and on a colour model with mode 2, or with mode 3 and
  // the bit set. Light grey 0xC8C8C8 is valid for both kinds of output, which is why it survives
  // on mono while red does not. A name id that does not load is recovered through the stored
  // colour name: "Green" leads to 1874, while "Olive" is unknown and falls back to the default. On
  // a mono model the two methods differ: FixColours replaces a colour, AdjustColourIds changes
  // nothing.
  const std::vector<Case> cases = {
      {"mono output: red becomes the grey default", true, 2, false, coloured(0x0000FF, 1872), 0x4D4D4D, 1906,
       u"Grey 70%"},
      {"mono output: light grey keeps its colour", true, 2, false, coloured(0xC8C8C8, 1871), 0xC8C8C8, 1871,
       u"Light Grey"},
      {"mono output: a colour not in the table", false, 0, false, coloured(0x123456, 1903), 0x4D4D4D, 1906,
       u"Grey 70%"},
      {"colour output: red stays", true, 1, false, coloured(0x0000FF, 1872), 0x0000FF, 1872, u"Red"},
      {"a name id that does not load, a name in the table", true, 1, false, coloured(0x00FF00, 4242, u"Green"),
       0x00FF00, 1874, u"Green"},
      {"a name id that does not load, an unknown name", true, 1, false, coloured(0x00FF00, 4242, u"Olive"), 0xC8C8C8,
       1871, u"Light Grey"},
      {"colour output: a grey-palette id becomes the colour default", true, 1, true, coloured(0x999999, 1903),
       0xC8C8C8, 1871, u"Light Grey"},
      {"mono output: a colour-palette id becomes the grey default", true, 2, true, coloured(0x00FF00, 1874), 0x4D4D4D,
       1906, u"Grey 70%"},
      {"colour mode 3 with bit 6 at 428 is mono", true, 3, true, coloured(0x00FF00, 1874), 0x4D4D4D, 1906,
       u"Grey 70%"},
      {"a mono model is left alone", false, 0, true, coloured(0x00FF00, 1874, u"Kept"), 0x00FF00, 1874, u"Kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pd_.bColourModel = c.bColourModel;
    // Bit 6 is the value 0x40; it is set for mode 3 alone, so the other modes are tested without
    // it.
    MainBlock main(c.wMode, c.wMode == 3 ? 0x40 : 0);
    CWMarkLinkFromToReg list(&pd_, main.Get(), 1);
    ASSERT_NE(list.AddTail(&c.in, 1), nullptr);
    c.bAdjust ? list.AdjustColourIds() : list.FixColours();
    const WatermarkRecord& r = list.GetAt(0)->record;
    EXPECT_EQ(r.crColor, c.cr);
    EXPECT_EQ(r.dwColorNameId, c.id);
    EXPECT_EQ(ColourName(r), c.name);
  }
}

// ---- Editing and property access -------------------------------------------------------

TEST_F(WatermarkStoreTest, EditingOperations) {
  CWMarkLinkFromToReg list(&pd_, nullptr, 1);
  const WatermarkRecord a = Record(u"Alpha"), b = Record(u"Beta"), e = Record(u"");
  list.AddTail(&a, 0);
  list.AddTail(&b, 1);
  list.AddTail(&e, 1);
  // The answer is 1 just for a per-user record. A shared record and an unknown name both give 0,
  // so 0 does not prove that the name exists. Names are compared without regard to letter case.
  EXPECT_EQ(list.IsEditable(u"alpha"), 0);
  EXPECT_EQ(list.IsEditable(u"BETA"), 1);
  EXPECT_EQ(list.IsEditable(u"Gamma"), 0);
  EXPECT_EQ(list.FindNode(u""), nullptr) << "an empty name never matches";
  EXPECT_EQ(list.GetAt(3), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  const WatermarkRecord g = Record(u"Gamma");
  // The new record takes the old one's position and the owner flag passed in, here turning a
  // per-user entry into a shared one.
  ASSERT_NE(list.Replace(u"BETA", &g, 0), nullptr);
  EXPECT_EQ(Entries(list), (std::vector<Entry>{{u"Alpha", 0}, {u"Gamma", 0}, {u"", 1}}));
  EXPECT_EQ(list.Replace(u"Beta", &g, 0), nullptr);
  // Unlike FindNode, removal does match an empty name. Otherwise records with empty names, which
  // the merge keeps, could not be removed by name.
  EXPECT_EQ(list.RemoveByName(u""), 1) << "an empty name removes an empty name";
  EXPECT_EQ(list.RemoveByName(u"ALPHA"), 1);
  EXPECT_EQ(list.RemoveByName(u"Alpha"), 0);
  // Only "Gamma" is left at this point, so index 1 lies past the end and index 0 is the last node.
  EXPECT_EQ(list.RemoveAt(1), 0);
  EXPECT_EQ(list.RemoveAt(0), 1);
  EXPECT_EQ(list.GetCount(), 0u);
  list.FreeList();
  EXPECT_EQ(list.GetAt(0), nullptr);
}

TEST_F(WatermarkStoreTest, RecordsAndNamesAreCollectedInListOrder) {
  CWMarkLinkFromToReg list(&pd_, nullptr, 1);
  // Built with false, the array does not free its elements. The records belong to the list, so
  // this form is required for CollectRecords, while GetNames wants the default, owning form.
  CPointerArray<WatermarkRecord> borrowed(false);
  CPointerArray<WatermarkNameEntry> names;
  EXPECT_TRUE(list.CollectRecords(&borrowed)) << "an empty list";
  EXPECT_TRUE(list.GetNames(&names));
  EXPECT_EQ(borrowed.GetCount(), 0);
  EXPECT_EQ(names.GetCount(), 0);
  const WatermarkRecord a = Record(u"Alpha"), b = Record(u"Beta"), c = Record(u"Gamma");
  list.AddTail(&a, 0);
  list.AddTail(&b, 1);
  list.AddTail(&c, 0);
  ASSERT_TRUE(list.CollectRecords(&borrowed));
  ASSERT_EQ(borrowed.GetCount(), 3);
  // The pointers are compared, not the contents: no copies are made, and the collected pointers
  // are good just as long as the nodes stay in the list.
  for (INT i = 0; i < 3; ++i) EXPECT_EQ(borrowed.GetAt(i), &list.GetAt(i)->record) << "the list's own records";
  ASSERT_TRUE(list.GetNames(&names));
  ASSERT_EQ(names.GetCount(), 3);
  EXPECT_EQ(std::u16string(names.GetAt(0)->szName), u"Alpha");
  EXPECT_EQ(std::u16string(names.GetAt(1)->szName), u"Beta");
  EXPECT_EQ(std::u16string(names.GetAt(2)->szName), u"Gamma");
  EXPECT_EQ(names.GetAt(0)->szDisplayName[0], 0);
  // Name entries are objects of their own, which is why the receiving array has to own them.
  EXPECT_NE(static_cast<void*>(names.GetAt(0)), static_cast<void*>(&list.GetAt(0)->record));
  // An array that frees its elements would free the list's records.
  CPointerArray<WatermarkRecord> owning;
  // A refused call leaves the array empty, so destroying the owning array afterwards frees nothing
  // that belongs to the list.
  EXPECT_FALSE(list.CollectRecords(&owning));
  EXPECT_EQ(owning.GetCount(), 0);
  CPointerArray<WatermarkNameEntry> notOwning(false);
  EXPECT_FALSE(list.GetNames(&notOwning)) << "the names would never be freed";
  EXPECT_FALSE(list.CollectRecords(nullptr));
  EXPECT_FALSE(list.GetNames(nullptr));
  // The records stay in the list.
  EXPECT_EQ(list.GetCount(), 3u);
}

TEST_F(WatermarkStoreTest, ANewDefinitionTakesTheLanguagesFaceAndTheDevicesColour) {
  struct Case {
    const char* what;
    WORD wLanguage;
    bool bColour;
    const char* font;
    COLORREF colour;
    DWORD colourId;
    DWORD size;
    DWORD imageColour;
  };
  // The size varies with the language, 120 for German against 150 for the others, and the image
  // colour setting is 1 on a colour model and 0 on a mono one.
  const Case cases[] = {
      {"English, mono", 0x0409, false, "Arial", 0x4D4D4D, 1906, 150, 0},
      {"English, colour", 0x0409, true, "Arial", 0xC8C8C8, 1871, 150, 1},
      {"German", 0x0407, false, "Arial", 0x4D4D4D, 1906, 120, 0},
      {"Japanese, colour", 0x0411, true, "MS PGothic", 0xC8C8C8, 1871, 150, 1},
      {"Thai", 0x041E, false, "Microsoft Sans Serif", 0x4D4D4D, 1906, 150, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pd_.wLanguage = c.wLanguage;
    pd_.bColourModel = c.bColour;
    CWMSettings s(&pd_);
    // The pattern shows up a field that the default definition leaves unset.
    std::memset(static_cast<void*>(s.GetRecord()), 0x5A, sizeof(WatermarkRecord));
    ASSERT_TRUE(s.MakeDefaultDefinition(&pd_, nullptr));
    const WatermarkRecord& r = *s.GetRecord();
    EXPECT_EQ(Name(r), u"Watermark");
    EXPECT_EQ(std::u16string(r.szText), u"Watermark");
    EXPECT_EQ(r.dwTextId, 0u);
    EXPECT_EQ(r.bImage, 0);
    EXPECT_STREQ(r.szFontName, c.font);
    EXPECT_EQ(r.crColor, c.colour);
    EXPECT_EQ(r.dwColorNameId, c.colourId);
    EXPECT_EQ(ColourName(r), kStrings.at(c.colourId));
    EXPECT_EQ(r.crLastChosen, c.colour);
    EXPECT_EQ(r.dwSize, c.size);
    EXPECT_EQ(r.dwValue936, 100u) << "image scale";
    EXPECT_EQ(r.bFlag940, 1) << "image fit";
    EXPECT_EQ(r.dwValue944, 25u) << "image opacity";
    EXPECT_EQ(r.dwChoiceIndex, c.imageColour) << "image colour";
    EXPECT_EQ(r.nAngle, 0);
    EXPECT_EQ(r.szImagePath[0], 0);
  }
  CWMSettings none(nullptr);
  // Without printer data there is neither a language nor a model to choose from, so the call fails
  // and the record stays all zero.
  EXPECT_FALSE(none.MakeDefaultDefinition(nullptr, nullptr));
  const std::vector<BYTE> zero(sizeof(WatermarkRecord), 0);
  EXPECT_EQ(std::memcmp(none.GetRecord(), zero.data(), zero.size()), 0);
}

TEST(WatermarkSettingsTest, PropertiesReachTheirFields) {
  CWMSettings s(nullptr);
  const BYTE* base = reinterpret_cast<const BYTE*>(s.GetRecord());
  // Indexed by property number, giving the byte offset in the record, with -1 for the two numbers
  // that have no field. The order is not that of the record: property 0 is the text at 80 and
  // property 1 the name at 0.
  const int kOffsets[27] = {80,  0,   164, 204, 208, 288, 292, -1,  296, 300, 304, 308, -1, 312,
                            316, 320, 324, 328, 332, 334, 336, 410, 408, 932, 936, 940, 944};
  for (int p = 0; p < 27; ++p) {
    SCOPED_TRACE(p);
    const BYTE* f = static_cast<const BYTE*>(s.GetFieldAddress(p));
    if (kOffsets[p] < 0) EXPECT_EQ(f, nullptr);
    else EXPECT_EQ(f - base, kOffsets[p]);
  }
  EXPECT_EQ(s.GetFieldAddress(27), nullptr);
  EXPECT_EQ(s.GetFieldAddress(-1), nullptr);

  // Texts are cut to their fields and terminated; the fields after them stay.
  const std::u16string longName(60, u'n');
  // This word comes directly after the text field, so a write that runs past the text would change
  // it.
  s.GetRecord()->dwTextId = 0xABCDEF01;
  EXPECT_TRUE(s.SetField(1, longName.c_str()));
  EXPECT_TRUE(s.SetField(0, u"Hi"));
  EXPECT_EQ(Name(*s.GetRecord()), std::u16string(39, u'n'));
  EXPECT_EQ(std::u16string(s.GetRecord()->szText), u"Hi");
  EXPECT_EQ(s.GetRecord()->dwTextId, 0xABCDEF01u);
  const std::string longFont(80, 'f');
  EXPECT_TRUE(s.SetField(2, longFont.c_str()));
  EXPECT_EQ(std::string(s.GetRecord()->szFontName), std::string(39, 'f'));
  // 300 characters go into a field of 260 elements: 259 are kept, element 259 is the terminator,
  // and the field behind the path must still be 0.
  const std::u16string longPath(300, u'p');
  EXPECT_TRUE(s.SetField(21, longPath.c_str()));
  EXPECT_EQ(s.GetRecord()->szImagePath[258], u'p');
  EXPECT_EQ(s.GetRecord()->szImagePath[259], 0);
  EXPECT_EQ(s.GetRecord()->dwChoiceIndex, 0u);
  // Numbers and flags: their own size; 7, 8 and 12 are ignored.
  const DWORD big = 0x11223344;
  // On little-endian Windows the low word of 0x11223344 is 0x3344. Copying all four bytes would
  // put 0x22 into the flag at 334, so the check of that flag shows the width of the write.
  EXPECT_TRUE(s.SetField(18, &big));
  EXPECT_EQ(s.GetRecord()->wValue332, 0x3344);
  EXPECT_EQ(s.GetRecord()->bFlag334, 0);
  // A one-byte field takes 0x44 alone; a wider copy would leave 0x33 in the reserved byte after
  // it.
  EXPECT_TRUE(s.SetField(9, &big));
  EXPECT_EQ(s.GetRecord()->bWorking, 0x44);
  EXPECT_EQ(s.GetRecord()->bReserved301[0], 0);
  // Property 8 has an address for reading, yet SetField refuses it. Properties 7 and 12 have no
  // address at all.
  EXPECT_FALSE(s.SetField(8, &big));
  EXPECT_EQ(s.GetRecord()->dwValue296, 0u);
  EXPECT_FALSE(s.SetField(7, &big));
  EXPECT_FALSE(s.SetField(12, &big));
  EXPECT_TRUE(s.SetField(26, &big));
  EXPECT_EQ(s.GetRecord()->dwValue944, big);
}

}  // namespace
