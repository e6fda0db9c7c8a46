// The tab base's constraint and settings rules, driven on a printer-data
// object whose model (built record by record), setup record and current
// DEVMODE the tests set.
#include "uifeat/tab_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model_flag_words_support.h"
#include "printer_data_model_test_support.h"
#include "framework/model_header.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/password_cipher.h"
#include "platform/strings.h"
#include "framework/printer_common_data.h"
#include "values_printer_data.h"

namespace {

using mdtest::FlagList;
namespace mh = model_header;

using tabrules::TabRuleData;

// A printer-data object with printer-data values in memory and a driver name
// the test chooses.
class RulesPrinterData : public ValuesPrinterData {
 public:
  // The generic-model rule reads this name. The getter returns a pointer into the string, so a
  // pointer fetched earlier is no longer good after a new name is assigned.
  std::u16string driverName = u"Morvade TB-1 DN";

  LPCWSTR GetDriverName() override { return driverName.c_str(); }
  // The printer's default settings (empty: none).
  std::vector<BYTE> defaultDevMode;
  // The pointer leads into the vector, which must hold the public DEVMODEW and the private area
  // behind it. Assigning the vector again makes earlier pointers stale.
  DEVMODEW* GetDefaultSettingFromRegW() override {
    return defaultDevMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(defaultDevMode.data());
  }
};

// A bare model header record (for the rules that take the header itself).
std::vector<BYTE> RawHeader() {
  // Everything but the record head is zero, so each flag reads as off until the test sets it.
  // Fields are copied in with memcpy because offsets such as 190 and 198 are not multiples of
  // four.
  std::vector<BYTE> header(MD_MODEL_HEADER_SIZE, 0);
  const ModelDataRecord record{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
  std::memcpy(header.data(), &record, sizeof(record));
  return header;
}

// One printer of a test: its model image, printer-data object and DEVMODE.
struct Rig {
  // The order of use is fixed: the header exists from the start, then the test fills header
  // fields, records and private blocks, and Load hands image and DEVMODE over. After that the
  // tests reach the data through Main() and pd_, not through image_ and dm_.
  Rig() {
    header_ = image_.AddHeader();
    pd_.UseSetup();
    dm_ = mdtest::MakeDevMode();
  }

  // Model header fields.
  template <typename T>
  void H(DWORD offset, T value) {
    // Replaces the whole field. For a flag word this drops the bits set before; HBits adds to them
    // instead.
    image_.Put(header_ + offset, value);
  }
  // Reads the word, adds the bits and writes it back, so calls add up: bit 30 of word 198 from
  // ClassAndFamily and then bit 7 give 0x40000080. It cannot clear a bit.
  void HBits(DWORD offset, std::initializer_list<int> bits) {
    DWORD v = 0;
    std::memcpy(&v, image_.Bytes().data() + header_ + offset, 4);
    for (int b : bits) v |= 1u << b;
    H<DWORD>(offset, v);
  }
  // Device class and family (family through the word at 250).
  void ClassAndFamily(DWORD dwClass, WORD wFamily) {
    // The class shares its word with other model flags, so the word is read first and only the
    // class field changed. Bit 30 of word 198 goes with the family word: the two are set together
    // wherever a test needs a family.
    constexpr ModelHeaderBits kClass = model_header::kDeviceClassBits;
    DWORD word = 0;
    std::memcpy(&word, image_.Bytes().data() + header_ + kClass.offset, 4);
    H<DWORD>(kClass.offset, kClass.In(word, dwClass));
    HBits(198, {30});
    H<WORD>(250, wFamily);
  }
  size_t Add(WORD section, WORD index, DWORD length) { return image_.Add(section, index, length); }
  template <typename T>
  void R(size_t record, DWORD offset, T value) {
    image_.Put(record + offset, value);
  }

  // Appends a private block after pdMain; returns its offset in the area.
  DWORD AddBlock(WORD id, DWORD size) {
    // Blocks are laid one behind the other, the first directly after pdMain. There is no check
    // against the end of the buffer, so the sizes together must fit what MakeDevMode allots.
    // Blocks must be added before Load.
    BYTE* pArea = dm_.data() + kDevModeWPublicSize;
    const PrivateBlockHeader header{kPrivateBlockSignature, id, 0, kPrivateBlockVersion, 0, size};
    std::memcpy(pArea + nextBlock_, &header, sizeof(header));
    const DWORD at = nextBlock_;
    nextBlock_ += size;
    return at;
  }
  template <typename T>
  void BlockPut(DWORD blockAt, DWORD offset, T value) {
    // Writes into the DEVMODE being prepared, so it is for use before Load. BlockGet is its
    // counterpart after Load and reads the DEVMODE that the rules work on.
    std::memcpy(dm_.data() + kDevModeWPublicSize + blockAt + offset, &value, sizeof(T));
  }
  template <typename T>
  T BlockGet(DWORD blockAt, DWORD offset) {
    T value{};
    std::memcpy(&value, reinterpret_cast<BYTE*>(pd_.GetDevModeW()) + kDevModeWPublicSize + blockAt + offset,
                sizeof(T));
    return value;
  }

  void Load() {
    pd_.UseImage(image_);
    pd_.UseDevMode(dm_);
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd_.GetMainPrivateData()); }
  // The common-data pointer is null here. A test whose rule walks the output-bin table has to put
  // its own CPrinterCommonData in, as the folding-tray test does.
  TabRuleData Data() { return TabRuleData{&pd_, nullptr, pd_.GetDevModeW(), Main()}; }
  PRINTER_SETUP& Setup() { return pd_.setup; }

  mdtest::ModelImage image_;
  size_t header_ = 0;
  RulesPrinterData pd_;
  std::vector<BYTE> dm_;
  // Offset in the private area where the next block goes; pdMain takes up the first kMainBlockSize
  // bytes.
  DWORD nextBlock_ = kMainBlockSize;
};

// ---- Model tests -----------------------------------------------------------------

TEST(TabRules, HasJobStorageTruthTable) {
  // Used only for its setup record, in the call with a null header after the table.
  Rig r;
  struct Case {
    bool b190_6, b190_17, b198_25;
    WORD wModelClass;
    bool s1, s2, s21;
    bool expected;
  };
  // Without bit 6 the class, word 190 bit 17 and setup bits 1 and 21 count for nothing, as the
  // fifth row shows with all four set. With bit 6 one reason is enough: class 3 or 5, but not 4;
  // bit 17; setup bit 1 or 21. The memory option needs both its model bit and its setup bit in
  // either group.
  const Case cases[] = {
      // Without word 190 bit 6: only the memory option (198 bit 25 with setup bit 2).
      {false, false, false, 0, false, false, false, false},
      {false, false, true, 0, false, true, false, true},
      {false, false, true, 0, false, false, false, false},
      {false, false, false, 0, false, true, false, false},
      {false, true, false, 3, true, false, true, false},
      // With bit 6: any of the listed reasons.
      {true, false, false, 0, false, false, false, false},
      {true, false, false, 3, false, false, false, true},
      {true, false, false, 5, false, false, false, true},
      {true, false, false, 4, false, false, false, false},
      {true, true, false, 0, false, false, false, true},
      {true, false, false, 0, true, false, false, true},
      {true, false, true, 0, false, true, false, true},
      {true, false, false, 0, false, true, false, false},
      {true, false, false, 0, false, false, true, true},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> header = RawHeader();
    auto put = [&](DWORD off, DWORD v) { std::memcpy(header.data() + off, &v, 4); };
    put(190, (c.b190_6 ? 1u << 6 : 0) | (c.b190_17 ? 1u << 17 : 0));
    put(198, c.b198_25 ? 1u << 25 : 0);
    // The model class is a 16-bit field at 184, so only two bytes are written.
    std::memcpy(header.data() + 184, &c.wModelClass, 2);
    PRINTER_SETUP setup{};
    setup.dwOptionFlags = (c.s1 ? 1u << 1 : 0) | (c.s2 ? 1u << 2 : 0) | (c.s21 ? 1u << 21 : 0);
    EXPECT_EQ(tabrules::HasJobStorage(reinterpret_cast<const ModelDataRecord*>(header.data()), &setup), c.expected)
        << c.b190_6 << c.b190_17 << c.b198_25 << " wModelClass " << c.wModelClass << " setup " << c.s1 << c.s2 << c.s21;
  }
  // A missing header means no job storage; the rule must answer before it reads a field.
  EXPECT_FALSE(tabrules::HasJobStorage(nullptr, &r.pd_.setup));
}

TEST(TabRules, NewerModelFamilyAndGenericModel) {
  struct Case {
    DWORD dwClass;
    WORD wFamily;
    bool expected;
  };
  // Class and family must both match: 62 counts with class 3 but not with class 2, and within
  // class 3 neither 61 nor 70 counts.
  for (const Case& c : {Case{3, 62, true}, Case{5, 80, true}, Case{3, 70, false}, Case{3, 61, false},
                        Case{2, 62, false}}) {
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    // The class field starts at bit 5 of word 194, so class 3 is written as 0x60.
    image.Put<DWORD>(h + 194, c.dwClass << 5);
    image.Put<DWORD>(h + 198, 1u << 30);
    image.Put<WORD>(h + 250, c.wFamily);
    RulesPrinterData pd;
    pd.UseImage(image);
    EXPECT_EQ(tabrules::IsNewerModelFamily(&pd), c.expected) << c.dwClass << "/" << c.wFamily;
  }
  EXPECT_FALSE(tabrules::IsNewerModelFamily(nullptr));
  Rig r;
  // No model is loaded into this rig and only the name changes between the two calls, so the
  // answer comes from the driver name alone.
  r.pd_.driverName = u"Morvade Generic PCL6";
  EXPECT_TRUE(tabrules::IsGenericModel(&r.pd_));
  r.pd_.driverName = u"Morvade TB-1 DN";
  EXPECT_FALSE(tabrules::IsGenericModel(&r.pd_));
}

TEST(TabRules, StoredPasswordIsANonEmptyDecipheredValue) {
  Rig r;
  r.Load();
  EXPECT_FALSE(tabrules::HasStoredPassword(&r.pd_, "IDTPassword"));
  std::vector<BYTE> stored(32, 0);
  Rc4State state{};
  // The return value is the number of bytes written; 32 is the whole field. Each stored value in
  // this test has that length, so the rule cannot go by length and has to decipher the field.
  ASSERT_EQ(EncryptStoredPassword(&state, stored.data(), "secret", 32), 32);
  r.pd_.values["IDTPassword"] = stored;
  EXPECT_TRUE(tabrules::HasStoredPassword(&r.pd_, "IDTPassword"));
  // An empty password in stored form, and an all-zero field, hold none.
  ASSERT_EQ(EncryptStoredPassword(&state, stored.data(), "", 32), 32);
  r.pd_.values["IDTPassword"] = stored;
  EXPECT_FALSE(tabrules::HasStoredPassword(&r.pd_, "IDTPassword"));
  r.pd_.values["IDTPassword"] = std::vector<BYTE>(32, 0);
  EXPECT_FALSE(tabrules::HasStoredPassword(&r.pd_, "IDTPassword"));
  // A null value name answers false as well, even though the object holds values.
  EXPECT_FALSE(tabrules::HasStoredPassword(&r.pd_, nullptr));
}

TEST(TabRules, ScanInstalledOptionsStopsAndOnlySets) {
  struct Case {
    std::vector<WORD> codes;  // option codes, all installed
    // Bit i stands for option record i. With codes {6822, 1060} and mask 0x2 record 0 is skipped
    // and record 1 counts, which gives option 1060 and no 6822.
    DWORD installedMask;
    DWORD finisher;
    bool installed, o1060, o1136, o6817, o1089;
  };
  // dwFinisherOption is not proof of a finisher. Option 1060 fills it too but leaves
  // bFinisherInstalled false, and a later 6822 replaces it: codes {1060, 6822} end with 6822,
  // installed, and bOption1060 still true.
  const Case cases[] = {
      // 6822 ends the walk: the 6817 after it is not seen.
      {{1060, 6822, 6817}, 0x7, 6822, true, true, false, false, false},
      {{1136, 1089, 6823}, 0x7, 6823, true, false, true, false, true},
      // 6817 and 1089 both seen: the finisher option after them is not.
      {{6817, 1089, 6822}, 0x7, 0, false, false, false, true, true},
      // Options that are not installed are skipped.
      {{6822, 1060}, 0x2, 1060, false, true, false, false, false},
      {{6822}, 0x0, 0, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    mdtest::ModelImage image;
    image.AddHeader();
    for (size_t i = 0; i < c.codes.size(); ++i) {
      // The record index is also the option's bit number in dwInstalledOptions, so the order of
      // the codes in a row fixes which mask bit belongs to which code.
      const size_t r = image.Add(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i), MD_DEVICE_OPTION_SIZE);
      image.Put<WORD>(r + 14, c.codes[i]);
    }
    RulesPrinterData pd;
    pd.UseSetup();
    pd.setup.dwInstalledOptions = c.installedMask;
    pd.UseImage(image);
    CPrinterCommonData common(&pd);
    tabrules::InstalledOptions options;
    tabrules::ScanInstalledOptions(&common, &options);
    EXPECT_EQ(options.dwFinisherOption, c.finisher);
    EXPECT_EQ(options.bFinisherInstalled, c.installed);
    EXPECT_EQ(options.bOption1060, c.o1060);
    EXPECT_EQ(options.bOption1136, c.o1136);
    EXPECT_EQ(options.bOption6817, c.o6817);
    EXPECT_EQ(options.bOption1089, c.o1089);
  }
  // Records already set stay set.
  RulesPrinterData pd;
  // This model has no option records, so the scan finds nothing to write. Since it does not reset
  // the result either, a caller who wants the state of one model must start with a fresh
  // InstalledOptions.
  mdtest::ModelImage image;
  image.AddHeader();
  pd.UseImage(image);
  CPrinterCommonData common(&pd);
  tabrules::InstalledOptions options;
  options.bOption1060 = true;
  options.dwFinisherOption = 1060;
  tabrules::ScanInstalledOptions(&common, &options);
  EXPECT_TRUE(options.bOption1060);
  EXPECT_EQ(options.dwFinisherOption, 1060u);
}

TEST(TabRules, OptionRecordsAreTheSection21Records) {
  Rig r;
  for (WORD i = 0; i < 3; ++i) {
    const size_t record = r.Add(MD_SECTION_MEDIA_SIZE_PDL, i, MD_MEDIA_SIZE_PDL_SIZE);
    // The records carry 3, 4 and 5 at +12, so reading 5 from the third entry shows that the table
    // keeps the records in index order.
    r.R<WORD>(record, 12, static_cast<WORD>(3 + i));
  }
  r.Load();
  CPrinterCommonData common(&r.pd_);
  ModelDataRecord** ppRecords = nullptr;
  INT n = 0;
  ASSERT_TRUE(tabrules::GetOptionRecords(&common, &ppRecords, &n));
  ASSERT_EQ(n, 3);
  EXPECT_EQ(ReadMDField<WORD>(ppRecords[2], 12), 5);

  mdtest::ModelImage bare;
  bare.AddHeader();
  RulesPrinterData pd;
  pd.UseImage(bare);
  CPrinterCommonData none(&pd);
  // The count still holds 3 from the call before, so the check for 0 shows that a failing call
  // writes it too.
  EXPECT_FALSE(tabrules::GetOptionRecords(&none, &ppRecords, &n));
  EXPECT_EQ(n, 0);
}

// ---- Constraints -------------------------------------------------------------------

TEST(TabRules, LongPaperLimitsPerFamilyAndUnit) {
  // The long families of device class 3 compare the output size's length
  // (+324, unit +332) with 19220 thousandths of an inch or 4881 tenths of a
  // millimetre; other models the custom length (+276, unit +284) with 14020
  // or 3561, or 18510 or 4701 with model word 194 bit 19. At the limit the
  // paper is long.
  struct Case {
    WORD wFamily;
    bool b19;
    DWORD dwUnit;
    DWORD dwLength;
    bool expected;
  };
  // The two limits of a pair are the same length: 19220 thousandths of an inch are 488.19 mm,
  // hence 4881 tenths. The last row tells the groups apart: 4800 is below 4881, but family 66 is
  // not a long family and so is measured against 3561, which makes it long.
  const Case cases[] = {
      {51, false, 2, 4880, false},  {51, false, 2, 4881, true},   {51, false, 0, 19219, false},
      {51, false, 0, 19220, true},  {65, false, 2, 4881, true},   {59, false, 2, 4881, true},
      {62, false, 0, 19220, true},  {60, false, 2, 3560, false},  {60, false, 2, 3561, true},
      {60, false, 0, 14019, false}, {60, false, 0, 14020, true},  {60, true, 2, 4700, false},
      {60, true, 2, 4701, true},    {60, true, 0, 18509, false},  {60, true, 0, 18510, true},
      {66, false, 2, 4800, true},
  };
  for (const Case& c : cases) {
    Rig r;
    r.ClassAndFamily(3, c.wFamily);
    if (c.b19) r.HBits(194, {19});
    r.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    r.Load();
    PDMAIN* p = r.Main();
    p->Paper.wPaperSizeIdx = 1;  // beyond the size table: the custom size
    // Custom and output size get the same values, so each row tests the limit itself whichever of
    // the two sizes the family reads.
    p->CustomPaper.dwUnit = c.dwUnit;
    p->CustomPaper.dwLength = c.dwLength;
    p->DestCustomPaper.dwUnit = c.dwUnit;
    p->DestCustomPaper.dwLength = static_cast<LONG>(c.dwLength);
    // Starts as the opposite of the expected result. The check after the call can pass only if the
    // rule writes the field in both directions.
    p->bNo1200Dpi = c.expected ? 0 : 1;
    EXPECT_EQ(tabrules::IsLongPaper(r.Data()), c.expected) << c.wFamily << " unit " << c.dwUnit << " " << c.dwLength;
    EXPECT_EQ(p->bNo1200Dpi, c.expected ? 1 : 0);
  }
  // A model size is never long paper.
  Rig r;
  r.ClassAndFamily(3, 51);
  r.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
  r.Load();
  // The field starts at 1 and the custom length lies far above each limit. Index 0 is a size of
  // the model, so the length must be ignored and the field cleared.
  r.Main()->bNo1200Dpi = 1;
  r.Main()->Paper.wPaperSizeIdx = 0;
  r.Main()->CustomPaper.dwLength = 30000;
  EXPECT_FALSE(tabrules::IsLongPaper(r.Data()));
  EXPECT_EQ(r.Main()->bNo1200Dpi, 0);
}

TEST(TabRules, FeedEdgeAvailability) {
  struct Case {
    bool b210_17;
    BYTE bPdl;
    bool bStaple;
    BYTE bPosition;
    bool expected;
  };
  // The model bit is required and PDL class 7 is refused. Stapling gets in the way only when it is
  // on and at position 1: position 2 is allowed, and so is position 1 with stapling off.
  const Case cases[] = {
      {true, 3, false, 0, true},  {false, 3, false, 0, false}, {true, 7, false, 0, false},
      {true, 3, true, 1, false},  {true, 3, true, 2, true},    {true, 3, false, 1, true},
  };
  for (const Case& c : cases) {
    Rig r;
    if (c.b210_17) r.HBits(210, {17});
    r.Setup().bPdlId = c.bPdl;
    r.Load();
    // One word holds both parts: bit 9 is the switch and the low bits are the position, so
    // stapling at position 2 is 0x202.
    r.Main()->Staple.wStaple = static_cast<WORD>((c.bStaple ? 1u << 9 : 0) | c.bPosition);
    EXPECT_EQ(tabrules::IsFeedEdgeAvailable(r.Data()), c.expected)
        << c.b210_17 << " pdl " << int(c.bPdl) << " staple " << c.bStaple << "@" << int(c.bPosition);
  }
}

TEST(TabRules, FeedEdgeNotWithRotatedCollationOrAnOffsetTheModelCannotPlace) {
  struct Case {
    const char* what;
    int flagBit;       // pdMain +16 bit set (-1 none)
    bool bCapability;  // model word 190 bit 11: the printer-data model capability
    bool bSecondMode;  // pdMain +4648 bit 2
    bool expected;
  };
  // Model bit and PDL class are right in each row, so the flag under test decides. Rotated
  // collation refuses even with the capability; offset refuses only when both the capability and
  // the second staple mode are absent.
  const Case cases[] = {
      {"plain", -1, false, false, true},
      {"rotated collation", 6, true, false, false},
      {"offset, model without the capability", 10, false, false, false},
      {"offset, model with the capability", 10, true, false, true},
      {"offset, second staple mode", 10, false, true, true},
  };
  for (const Case& c : cases) {
    Rig r;
    r.HBits(210, {17});
    if (c.bCapability) r.HBits(190, {11});
    r.Setup().bPdlId = 3;
    r.Load();
    if (c.flagBit >= 0) r.Main()->dwFlags |= 1u << c.flagBit;
    if (c.bSecondMode) r.Main()->dwFold2 = 1u << 2;
    EXPECT_EQ(tabrules::IsFeedEdgeAvailable(r.Data()), c.expected) << c.what;
  }
}

TEST(TabRules, ReverseOrderAvailability) {
  struct Case {
    // The answer has three values, not two, so a caller must not treat it as a plain yes or no.
    bool b190_19, b198_10, bSetup9;
    DWORD dwFlags;  // pdMain +16
    bool bBooklet, bManual, bCovers;
    BYTE bPdl;
    INT expected;
  };
  const DWORD kFaceUp = 1u << 12, kPlainBin = 1u << 19;
  // The 2 comes with a booklet or duplex by hand, which otherwise give 0, and needs setup bit 9
  // and flag bit 12 together with word 198 bit 10 clear. Taking setup bit 9 away, or setting the
  // model bit, brings the booklet row back to 0.
  const Case cases[] = {
      {true, false, false, 0, false, false, false, 3, 0},
      {false, false, false, 0, false, false, false, 3, 1},
      {false, false, false, kPlainBin, false, false, false, 3, 0},
      {false, false, false, 0, true, false, false, 3, 0},
      {false, false, false, kFaceUp, true, false, false, 3, 0},
      {false, false, true, kFaceUp, true, false, false, 3, 2},
      {false, false, true, kFaceUp, false, true, false, 3, 2},
      {false, true, true, kFaceUp, true, false, false, 3, 0},
      // Covers keep pages busy except for PDL classes 1 and 2.
      {false, false, false, 0, false, false, true, 3, 0},
      {false, false, false, 0, false, false, true, 1, 1},
  };
  for (const Case& c : cases) {
    Rig r;
    if (c.b190_19) r.HBits(190, {19});
    if (c.b198_10) r.HBits(198, {10});
    r.Setup().dwOptionFlags = c.bSetup9 ? 1u << 9 : 0;
    r.Setup().bPdlId = c.bPdl;
    r.Load();
    PDMAIN* p = r.Main();
    p->dwFlags = c.dwFlags;
    p->Booklet.wFlags = c.bBooklet ? 1 : 0;
    // Bit 1 is duplex by hand; bit 0, ordinary duplex, stays clear in this test.
    p->Duplex.wFlags = c.bManual ? 2 : 0;
    p->Cover.dwFlags = c.bCovers ? 1 : 0;
    EXPECT_EQ(tabrules::IsReverseOrderAvailable(r.Data()), c.expected)
        << c.b190_19 << c.b198_10 << c.bSetup9 << " flags " << std::hex << c.dwFlags << std::dec << " booklet "
        << c.bBooklet << " manual " << c.bManual << " covers " << c.bCovers << " pdl " << int(c.bPdl);
  }
}

// A model whose paper size 0 allows duplex and stapling, paper source 0
// allows both, and output bin 1 leads to stapling finisher 1.
void BuildFinishing(Rig& r, bool bUnitStaples, bool bUnitFolds, WORD wBinKind = 0, bool bEntryCode = false) {
    // Bit 16 gives the model a built-in duplex unit. HBits keeps what the test has set in the word
    // before, so tests set their own header bits first and then call this function, which ends
    // with Load.
    r.HBits(190, {16});
    const size_t size = r.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    // Size id 380 is accepted by the booklet and rotation rules. Tests that need another size
    // overwrite this word in the loaded record.
    r.R<WORD>(size, 12, 380);
    r.R<WORD>(size, 16, 9);
    // Byte 44 permits duplex and byte 45 stapling; the paper source below uses the same two
    // offsets.
    r.R<BYTE>(size, 44, 1);
    r.R<BYTE>(size, 45, 1);
    const size_t type = r.Add(MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE);
    r.R<WORD>(type, 14, 1);
    r.R<BYTE>(type, 16, 1);
    r.R<BYTE>(type, 17, 1);
    r.R<BYTE>(type, 18, 1);
    const size_t source = r.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
    r.R<BYTE>(source, 44, 1);
    r.R<BYTE>(source, 45, 1);
    // Bin 0 stays all zero and so leads to no finisher. It also has to exist for the stapling bin
    // to have index 1.
    r.Add(MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE);
    const size_t bin = r.Add(MD_SECTION_OUTPUT_BIN, 1, MD_OUTPUT_BIN_SIZE);
    r.R<WORD>(bin, 14, wBinKind);
    // This word is the index of the finisher the bin leads to. Because 0 reads as no finisher, the
    // unit in use is record 1 and record 0 is only a filler.
    r.R<WORD>(bin, 16, 1);
    if (bEntryCode) {
      // Installed-option combination 0 enables both bins.
      const size_t entry = r.Add(MD_SECTION_ENTRY_CODE, 0, MD_ENTRY_CODE_SIZE);
      // One bit for each bin: 0x3 covers bins 0 and 1.
      r.R<DWORD>(entry, 20, 0x3);
    }
    r.Add(MD_SECTION_FINISHER, 0, MD_FINISHER_SIZE);
    const size_t unit = r.Add(MD_SECTION_FINISHER, 1, MD_FINISHER_SIZE);
    // Byte 13 says whether the unit staples and byte 19 whether it folds. The punch word at +16
    // stays 0 until the punch test writes it.
    r.R<BYTE>(unit, 13, bUnitStaples ? 1 : 0);
    r.R<BYTE>(unit, 19, bUnitFolds ? 1 : 0);
    r.Load();
}

TEST(TabRulesFinishing, StapleNeedsAStaplerAtTheBinAndAFolderForABooklet) {
  struct Case {
    bool bStaples, bFolds, bBooklet;
    WORD wBin;
    bool expected;
  };
  // A booklet needs both abilities of the unit: the third row staples but cannot fold and is
  // refused, the fourth can do both. Bin 0 is refused though the model has a capable unit, because
  // the chosen bin has to lead to it.
  const Case cases[] = {
      {true, false, false, 1, true},  {false, false, false, 1, false}, {true, false, true, 1, false},
      {true, true, true, 1, true},    {true, true, false, 0, false},
      // An output-bin index outside the model's table reads as no bin.
      {true, true, false, 7, false},
  };
  for (const Case& c : cases) {
    Rig r;
    BuildFinishing(r, c.bStaples, c.bFolds);
    r.Main()->wOutputBin = c.wBin;
    r.Main()->Booklet.wFlags = c.bBooklet ? 1 : 0;
    EXPECT_EQ(tabrules::IsStapleAvailable(r.Data()), c.expected)
        << "staples " << c.bStaples << " folds " << c.bFolds << " booklet " << c.bBooklet << " bin " << c.wBin;
  }
}

TEST(TabRulesFinishing, ApplyConstraintsWritesTheAvailabilityBitsAndThePdlClass) {
  Rig r;
  r.Setup().bPdlId = 5;
  BuildFinishing(r, true, false);
  // The three calls below work on one block, each on what the call before left there, so their
  // order matters.
  PDMAIN* p = r.Main();
  p->wOutputBin = 1;
  // Stapling on at position 2 is 0x202. The first call adds the availability bit 8 and gives
  // 0x302; with bin 0 both bits go and only the position 2 is left, so the user's position
  // survives.
  p->Staple.wStaple = (1u << 9) | 2;
  p->Duplex.wFlags = 1;
  p->Booklet.wFlags = 1 | 2;
  ASSERT_TRUE(tabrules::ApplyConstraints(r.Data()));
  EXPECT_EQ(p->Duplex.wFlags, 1u | 8u);                 // duplex stays, available
  EXPECT_EQ(p->Booklet.wFlags & 3u, 0u);                // no booklet maker (word 190 bit 13)
  EXPECT_EQ(p->Staple.wStaple, (1u << 8) | (1u << 9) | 2u);
  EXPECT_EQ(p->wPdlId, 5);

  // Bin 0 has no finisher: stapling goes with its availability bit.
  p->wOutputBin = 0;
  ASSERT_TRUE(tabrules::ApplyConstraints(r.Data()));
  EXPECT_EQ(p->Staple.wStaple, 2u);
  // Separator sheets exclude duplex.
  p->dwSeparator = 1;
  ASSERT_TRUE(tabrules::ApplyConstraints(r.Data()));
  // Duplex stood at 9, on and available. The separator takes both bits away, not just the
  // availability.
  EXPECT_EQ(p->Duplex.wFlags, 0u);
}

TEST(TabRulesFinishing, FoldingOutputTrayByBinKindAndClass) {
  struct Case {
    WORD wKind;
    DWORD dwClass;
    bool bFolds;
    bool expected;
  };
  // A folding unit is needed in each case. Bin kind 69 is accepted here with class 1, kind 34 only
  // with classes 3 and 5, and kind 12 not even with class 3.
  for (const Case& c : {Case{69, 1, true, true}, Case{69, 1, false, false}, Case{34, 3, true, true},
                        Case{34, 5, true, true}, Case{34, 2, true, false}, Case{34, 6, true, false},
                        Case{12, 3, true, false}}) {
    Rig r;
    r.ClassAndFamily(c.dwClass, 60);
    BuildFinishing(r, true, c.bFolds, c.wKind, true);
    CPrinterCommonData common(&r.pd_);
    TabRuleData data = r.Data();
    // The rule walks the bin table through the common data, which Data() leaves null.
    data.pCommonData = &common;
    CommonRecordEntry* pBins = nullptr;
    INT n = 0;
    // Asserted before the rule is called: without a bin table the rule would have nothing to find,
    // and the rows that expect false would pass for the wrong reason.
    ASSERT_TRUE(common.GetOutputBinTable(&pBins, &n));
    EXPECT_EQ(tabrules::HasFoldingOutputTray(data), c.expected) << c.wKind << " class " << c.dwClass;
  }
}

TEST(TabRulesFinishing, DuplexAvailabilityWritesItsBit) {
  struct Case {
    const char* what;
    BYTE bPdl;
    bool bBuiltIn, bOptional, bSecondRules, bSetupDuplex;
    bool bSeparators, bSourceDuplex;
    bool expected;
  };
  // A built-in unit is enough by itself. An optional unit is too, unless the second rules (word
  // 198 bit 7) apply; then setup bit 0 must report it as installed. PDL class 4, separator sheets
  // and a paper source without duplex each refuse even with a built-in unit.
  const Case cases[] = {
      {"built-in unit", 3, true, false, false, false, false, true, true},
      {"PDL class 4", 4, true, false, false, false, false, true, false},
      {"no unit", 3, false, false, false, false, false, true, false},
      {"optional unit", 3, false, true, false, false, false, true, true},
      {"optional unit, second rules, not installed", 3, false, true, true, false, false, true, false},
      {"optional unit, second rules, installed", 3, false, true, true, true, false, true, true},
      {"separator sheets", 3, true, false, false, false, true, true, false},
      {"source without duplex", 3, true, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Setup().bPdlId = c.bPdl;
    r.Setup().dwOptionFlags = c.bSetupDuplex ? 1 : 0;
    BuildFinishing(r, true, false);
    // BuildFinishing gives a built-in unit; take it back where the case says.
    DWORD h190 = ReadMDField<DWORD>(r.pd_.GetModelHeader(), 190) & ~((1u << 16) | (1u << 8));
    if (c.bBuiltIn) h190 |= 1u << 16;
    if (c.bOptional) h190 |= 1u << 8;
    std::memcpy(reinterpret_cast<BYTE*>(r.pd_.GetModelHeader()) + 190, &h190, 4);
    if (c.bSecondRules) {
      // Replaces the whole word, which is harmless here because this test sets no other flag in
      // word 198.
      const DWORD h198 = 1u << 7;
      std::memcpy(reinterpret_cast<BYTE*>(r.pd_.GetModelHeader()) + 198, &h198, 4);
    }
    if (!c.bSourceDuplex) {
      ModelDataRecord* pSource = r.pd_.GetMDRecord(MD_SECTION_PAPER_SOURCE, 0);
      ASSERT_NE(pSource, nullptr);
      reinterpret_cast<BYTE*>(pSource)[44] = 0;
    }
    PDMAIN* p = r.Main();
    p->dwSeparator = c.bSeparators ? 1 : 0;
    // The availability bit starts opposite to the expected answer, so the last check fails if the
    // rule only returns a value without writing the bit.
    p->Duplex.wFlags = c.expected ? 0 : 8;
    EXPECT_EQ(tabrules::IsDuplexAvailable(r.Data()), c.expected) << c.what;
    EXPECT_EQ((p->Duplex.wFlags >> 3) & 1u, c.expected ? 1u : 0u) << c.what;
  }
}

TEST(TabRulesFinishing, CustomSizeDuplexLimitsInHundredthsOfAMillimetre) {
  // Limits 100..300 mm wide by 100..450 mm long (hundredths of a millimetre);
  // 8500 by 11000 thousandths of an inch is 21590 by 27940.
  struct Case {
    DWORD dwUnit, dwWidth, dwLength;
    bool expected;
  };
  // Tenths are multiplied by ten: 1000 gives 10000, exactly the lower limit and allowed, while 999
  // gives 9990 and is not. For 429498730 the product is 4294987300, which cut to 32 bits would be
  // 20004 and look like a good width, so the calculation must be wider than 32 bits.
  for (const Case& c : {Case{2, 1000, 1000, true}, Case{2, 999, 1000, false}, Case{2, 3000, 4500, true},
                        Case{2, 3001, 4500, false}, Case{2, 3000, 4501, false}, Case{0, 8500, 11000, true},
                        Case{0, 12000, 11000, false},
                        // Values from outside: times ten wraps a 32-bit value
                        // into the limits, a negative one reads as huge.
                        Case{2, 429498730, 1000, false}, Case{2, 0xFFFFFFFFu, 1000, false},
                        Case{0, 1700000000, 11000, false}}) {
    Rig r;
    r.HBits(198, {7});
    // The four limits are 16-bit fields. The upper length, 45000, is above 32767, so they must be
    // read as unsigned.
    r.H<WORD>(230, 10000);
    r.H<WORD>(232, 10000);
    r.H<WORD>(234, 30000);
    r.H<WORD>(236, 45000);
    BuildFinishing(r, true, false);
    PDMAIN* p = r.Main();
    p->Paper.wDestPaperSizeIdx = 1;  // beyond the one model size
    p->DestCustomPaper.dwUnit = c.dwUnit;
    // The cast turns 0xFFFFFFFF into -1, the negative width of the last but one row.
    p->DestCustomPaper.dwWidth = static_cast<LONG>(c.dwWidth);
    p->DestCustomPaper.dwLength = static_cast<LONG>(c.dwLength);
    EXPECT_EQ(tabrules::IsDuplexAvailable(r.Data()), c.expected) << c.dwUnit << " " << c.dwWidth << "x" << c.dwLength;
  }
}

TEST(TabRulesFinishing, BookletAvailabilityWritesItsBit) {
  struct Case {
    const char* what;
    bool bSecondRules, bBookletModel;
    WORD wSizeId;
    bool bDuplexAvailable;
    BYTE bPdl;
    bool expected;
  };
  // There are two separate ways to a booklet. A booklet model (word 190 bit 13) checks the paper
  // size, so 380 passes and 381 does not. Under the second rules 381 passes, and the duplex
  // availability decides instead.
  const Case cases[] = {
      {"booklet model, A4", false, true, 380, false, 3, true},
      {"booklet model, size 381", false, true, 381, false, 3, false},
      {"no booklet maker", false, false, 380, false, 3, false},
      {"PDL class 7", false, true, 380, false, 7, false},
      {"second rules, duplex available", true, false, 381, true, 3, true},
      {"second rules, duplex not available", true, false, 381, false, 3, false},
  };
  for (const Case& c : cases) {
    Rig r;
    if (c.bSecondRules) r.HBits(198, {7});
    if (c.bBookletModel) r.HBits(190, {13});
    r.Setup().bPdlId = c.bPdl;
    BuildFinishing(r, true, false);
    ModelDataRecord* pSize = r.pd_.GetMDRecord(MD_SECTION_MEDIA_SIZE, 0);
    std::memcpy(reinterpret_cast<BYTE*>(pSize) + 12, &c.wSizeId, 2);
    PDMAIN* p = r.Main();
    // Under the second rules the booklet rule reads bit 3 as it finds it, and that bit is written
    // by IsDuplexAvailable. Duplex therefore has to be decided first; a stale bit would give a
    // wrong booklet answer.
    p->Duplex.wFlags = c.bDuplexAvailable ? 8 : 0;
    p->Booklet.wFlags = c.expected ? 0 : 2;
    EXPECT_EQ(tabrules::IsBookletAvailable(r.Data()), c.expected) << c.what;
    EXPECT_EQ((p->Booklet.wFlags >> 1) & 1u, c.expected ? 1u : 0u) << c.what;
  }
}

TEST(TabRulesFinishing, BookletOnTheSecondRulesNeedsTheOptionalDuplexUnitInstalled) {
  // A model with both a built-in (190 bit 16) and an optional (bit 8) duplex
  // unit: the booklet waits for the optional one (setup +8 bit 0).
  for (bool bInstalled : {false, true}) {
    Rig r;
    r.HBits(198, {7});
    // BuildFinishing adds bit 16 to this bit 8, so the model ends up with both units.
    r.HBits(190, {8});
    if (bInstalled) r.Setup().dwOptionFlags |= 1u;
    r.Setup().bPdlId = 3;
    BuildFinishing(r, true, false);
    r.Main()->Duplex.wFlags = 8;  // duplex available
    EXPECT_EQ(tabrules::IsBookletAvailable(r.Data()), bInstalled) << bInstalled;
  }
}

TEST(TabRulesFinishing, RotatedCollationNeedsStorageCollateAndARotatableSize) {
  struct Case {
    DWORD setup8;
    bool bCollate;
    WORD wSizeId;
    bool expected;
  };
  // Setup bit 1 or bit 21 is enough as storage, collation must be on, and the size must be
  // rotatable: 380 and 385 are, 381 is not. The model lacks word 190 bit 6, so HasJobStorage would
  // answer false here; the two rules cannot stand in for each other.
  for (const Case& c : {Case{1u << 1, true, 380, true}, Case{1u << 21, true, 385, true}, Case{0, true, 380, false},
                        Case{1u << 1, false, 380, false}, Case{1u << 1, true, 381, false}}) {
    Rig r;
    r.Setup().dwOptionFlags = c.setup8;
    BuildFinishing(r, true, false);
    ModelDataRecord* pSize = r.pd_.GetMDRecord(MD_SECTION_MEDIA_SIZE, 0);
    std::memcpy(reinterpret_cast<BYTE*>(pSize) + 12, &c.wSizeId, 2);
    PDMAIN* p = r.Main();
    // Bit 6, rotated collation itself, is on at the start and bit 7 is collation. The rule clears
    // bit 6 when it refuses and leaves it when it accepts.
    p->dwFlags = (1u << 6) | (c.bCollate ? 1u << 7 : 0);
    EXPECT_EQ(tabrules::IsRotateCollateAvailable(r.Data()), c.expected) << std::hex << c.setup8 << " " << c.wSizeId;
    EXPECT_EQ((p->dwFlags >> 6) & 1u, c.expected ? 1u : 0u);
  }
}

TEST(TabRules, CarbonCopyAndBatchCopy) {
  struct Case {
    const char* what;
    BYTE bPdl;
    DWORD dwCovers, dwInserts, dwBacking, dwChapters;
    BYTE bTabs, bBatch;
    WORD wBooklet;
    bool expected;
  };
  // After the plain row each row changes exactly one value, so a wrong answer points to the option
  // that is no longer taken into account.
  const Case cases[] = {
      {"plain", 3, 0, 0, 0, 0, 0, 0, 0, true},     {"XPS class", 11, 0, 0, 0, 0, 0, 0, 0, false},
      {"covers", 3, 1, 0, 0, 0, 0, 0, 0, false},   {"inserts", 3, 0, 1, 0, 0, 0, 0, 0, false},
      {"backing", 3, 0, 0, 1, 0, 0, 0, 0, false},  {"chapters", 3, 0, 0, 0, 1, 0, 0, 0, false},
      {"index tabs", 3, 0, 0, 0, 0, 1, 0, 0, false}, {"batch copy", 3, 0, 0, 0, 0, 0, 1, 0, false},
      {"booklet", 3, 0, 0, 0, 0, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Setup().bPdlId = c.bPdl;
    r.Load();
    PDMAIN* p = r.Main();
    p->Cover.dwFlags = c.dwCovers;
    p->Insert.dwFlags = c.dwInserts;
    p->Interleave.dwFlags = c.dwBacking;
    p->ChapterInsert.dwFlags = c.dwChapters;
    p->TabPrintSettings.bTabInsert = c.bTabs;
    p->bBatchCopy = c.bBatch;
    p->Booklet.wFlags = c.wBooklet;
    EXPECT_EQ(tabrules::IsCarbonCopyAvailable(r.Data()), c.expected) << c.what;
  }
  Rig r;
  r.Load();
  EXPECT_TRUE(tabrules::IsHostBufferingAvailable(r.Data()));
  // Host buffering gives way as soon as carbon copy is on; nothing else changes between the two
  // calls.
  r.Main()->bCarbonCopy = 1;
  EXPECT_FALSE(tabrules::IsHostBufferingAvailable(r.Data()));
}

TEST(TabRules, LeanPrintRestrictedModelsAndColourModes) {
  struct Case {
    const char* what;
    bool bColour, b202_22;
    BYTE bPdl;
    WORD wColorMode;
    bool bRestricted;
  };
  // A colour model restricts LeanPrint unless its colour mode is mono, which is mode 2 here. A
  // monochrome model is restricted only with word 202 bit 22 and, of the two classes tried, only
  // for PDL class 5.
  const Case cases[] = {
      {"monochrome model", false, false, 5, 0, false},
      {"monochrome model, class-bound LeanPrint, PDL 5", false, true, 5, 0, true},
      {"monochrome model, class-bound LeanPrint, PDL 3", false, true, 3, 0, false},
      {"colour model in mono", true, false, 3, 2, false},
      {"colour model in colour", true, false, 3, 0, true},
  };
  for (const Case& c : cases) {
    Rig r;
    if (c.bColour) r.HBits(190, {0});
    if (c.b202_22) r.HBits(202, {22});
    r.Setup().bPdlId = c.bPdl;
    r.Load();
    PDMAIN* p = r.Main();
    SetColorMode(*p, c.wColorMode);
    // The level is kept in two places, in pdMain's flags and in the LeanPrint block. Both start at
    // 3 and both must be reset, or the two would disagree after the conflict is resolved.
    SetLeanPrintLevel(*p, 3);
    p->LeanPrint.bLevel = 3;
    EXPECT_EQ(tabrules::IsLeanPrintRestricted(&r.pd_, p), c.bRestricted) << c.what;
    EXPECT_EQ(tabrules::IsColorModeOptionAvailable(r.Data()), !c.bRestricted) << c.what;
    // Runs last because it changes the block that the two questions above have just read. Without
    // a restriction it must leave both levels at 3.
    tabrules::ResolveLeanPrintConflicts(&r.pd_, p);
    EXPECT_EQ(GetLeanPrintLevel(*p), c.bRestricted ? 0 : 3) << c.what;
    EXPECT_EQ(p->LeanPrint.bLevel, c.bRestricted ? 0 : 3) << c.what;
  }
}

TEST(TabRulesFinishing, PunchAvailability) {
  struct Case {
    const char* what;
    bool bPunchModel, bBySize, bMediaTypes, bSecondRules;
    WORD wUnitPunch, wSizeKinds, wMedia, wInstalledKind;
    DWORD dwSeparator, dwFlags16;
    WORD wBooklet, wFeedEdge;
    bool expected;
  };
  // The first row is the basic permitted case and most others spoil it with one value. With
  // installed kind 1 and the feed edge on, the size kinds matter: 4 is refused, while 3 is
  // accepted at edge 2 and refused at edge 1.
  const Case cases[] = {
      {"punch model, unit punches", true, false, false, false, 1, 0, 0, 0, 0, 0, 0, 0, true},
      {"no punch on the model", false, false, false, false, 1, 0, 0, 0, 0, 0, 0, 0, false},
      {"unit without punch", true, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"by paper size, size allows", true, true, false, false, 1, 1, 0, 0, 0, 0, 0, 0, true},
      {"by paper size, size refuses", true, true, false, false, 1, 0, 0, 0, 0, 0, 0, 0, false},
      {"media type 2", true, false, true, false, 1, 0, 2, 0, 0, 0, 0, 0, false},
      {"separator sheets", true, false, false, false, 1, 0, 0, 0, 1, 0, 0, 0, false},
      {"rotated collation", true, false, false, false, 1, 0, 0, 0, 0, 1u << 6, 0, 0, false},
      {"booklet on second rules", true, false, false, true, 1, 0, 0, 0, 0, 0, 1, 0, false},
      {"installed kind 1, edge on, size kinds 4", true, false, false, false, 1, 4, 0, 1, 0, 0, 0, 1u << 9, false},
      {"installed kind 1, edge on, size kinds 3 at edge 2", true, false, false, false, 1, 3, 0, 1, 0, 0, 0,
       (1u << 9) | 2, true},
      {"installed kind 1, edge on, size kinds 3 at edge 1", true, false, false, false, 1, 3, 0, 1, 0, 0, 0,
       (1u << 9) | 1, false},
  };
  for (const Case& c : cases) {
    Rig r;
    if (c.bPunchModel) r.HBits(190, {11});
    // This model bit makes the paper size decide as well: the word at +46 of the size record must
    // then allow punching, which is why the same unit passes with 1 and fails with 0.
    if (c.bBySize) r.HBits(210, {17});
    if (c.bMediaTypes) r.HBits(190, {3});
    if (c.bSecondRules) r.HBits(198, {7});
    r.Setup().wFinisherType = c.wInstalledKind;
    BuildFinishing(r, true, true);
    ModelDataRecord* pUnit = r.pd_.GetMDRecord(MD_SECTION_FINISHER, 1);
    // BuildFinishing leaves this word zero, so the unit punches only where the row says so. It is
    // unit 1, the one bin 1 leads to.
    std::memcpy(reinterpret_cast<BYTE*>(pUnit) + 16, &c.wUnitPunch, 2);
    ModelDataRecord* pSize = r.pd_.GetMDRecord(MD_SECTION_MEDIA_SIZE, 0);
    std::memcpy(reinterpret_cast<BYTE*>(pSize) + 46, &c.wSizeKinds, 2);
    // Zero means no change: the media type keeps the value 1 that BuildFinishing gave it.
    if (c.wMedia) {
      ModelDataRecord* pType = r.pd_.GetMDRecord(MD_SECTION_MEDIA_TYPE, 0);
      std::memcpy(reinterpret_cast<BYTE*>(pType) + 14, &c.wMedia, 2);
    }
    PDMAIN* p = r.Main();
    p->wOutputBin = 1;
    p->dwSeparator = c.dwSeparator;
    p->dwFlags = c.dwFlags16;
    p->Booklet.wFlags = c.wBooklet;
    p->wFeedingEdge = c.wFeedEdge;
    EXPECT_EQ(tabrules::IsPunchAvailable(r.Data()), c.expected) << c.what;
  }
}

TEST(TabRulesFinishing, RotatablePaperSizes) {
  struct Case {
    const char* what;
    FlagList flags;
    WORD wLow, wHigh;
    WORD wSizeId;
    WORD wIndex;
    bool expected;
  };
  // A mask that is not zero replaces the list of size ids, and its bit 0 stands for size index 0.
  // So 0x1 admits id 381, which the list refuses, and 0x2 refuses id 380, which the list accepts.
  // A high mask alone also switches the list off. An index outside the table stays refused even
  // with mask 0xFFFF.
  const Case cases[] = {
      {"default list 379", {}, 0, 0, 379, 0, true},
      {"default list 381", {}, 0, 0, 381, 0, false},
      {"short list 385", {mh::kLimitRc}, 0, 0, 385, 0, true},
      {"short list 379", {mh::kLimitRc}, 0, 0, 379, 0, false},
      {"mask bit 0", {}, 0x1, 0, 381, 0, true},
      {"mask without bit 0", {}, 0x2, 0, 380, 0, false},
      {"high mask only", {}, 0, 0x1, 380, 0, false},
      {"custom size", {}, 0, 0, 380, 1, false},
      {"index outside the table", {}, 0xFFFF, 0, 380, 40, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.H<DWORD>(202, mdtest::WordOf(c.flags, 202));
    // Words 270 and 272 are the low and the high half of the size mask.
    r.H<WORD>(270, c.wLow);
    r.H<WORD>(272, c.wHigh);
    BuildFinishing(r, true, false);
    ModelDataRecord* pSize = r.pd_.GetMDRecord(MD_SECTION_MEDIA_SIZE, 0);
    std::memcpy(reinterpret_cast<BYTE*>(pSize) + 12, &c.wSizeId, 2);
    // The model has one size, so index 0 is that size and index 1 the custom size.
    r.Main()->Paper.wDestPaperSizeIdx = c.wIndex;
    EXPECT_EQ(tabrules::IsRotatablePaperSize(r.Data()), c.expected) << c.what;
  }
}

// ---- Layout rules ------------------------------------------------------------------

TEST(TabRules, NupPublishingConflictFlagZero) {
  struct Case {
    bool bBooklet, bCovers, bInserts, bTabs, bBacking;
    bool bResolved;
  };
  // With flag 0 the publishing option wins and pages per sheet gives way. A single option is
  // enough, but with a booklet nothing changes, and neither does it without a publishing option.
  for (const Case& c : {Case{false, true, false, false, false, true}, Case{false, false, true, false, false, true},
                        Case{false, false, false, true, false, true}, Case{false, false, false, false, true, true},
                        Case{true, true, false, false, false, false}, Case{false, false, false, false, false, false}}) {
    PDMAIN p{};
    PRINTER_SETUP s{};
    s.wTpdlOptions = 0x0004;
    p.Nup.wPagesPerSheet = 4;
    // Flags 0x9 are bits 3 and 0. Resolving clears bit 3 and leaves 0x1, sets pages per sheet from
    // 4 to 1 and adds bit 15 to the setup word, 0x0004 to 0x8004. The bits already there must
    // survive.
    p.Nup.dwFlags = 0x9;
    p.Booklet.wFlags = c.bBooklet ? 1 : 0;
    p.Cover.dwFlags = c.bCovers ? 1 : 0;
    p.Insert.dwFlags = c.bInserts ? 1 : 0;
    p.TabPrintSettings.bTabInsert = c.bTabs ? 1 : 0;
    p.Interleave.dwFlags = c.bBacking ? 1 : 0;
    tabrules::ResolveNupPublishingConflict(&s, &p, 0);
    EXPECT_EQ(p.Nup.wPagesPerSheet, c.bResolved ? 1 : 4);
    EXPECT_EQ(p.Nup.dwFlags, c.bResolved ? 0x1u : 0x9u);
    EXPECT_EQ(s.wTpdlOptions, c.bResolved ? 0x8004 : 0x0004);
    // The publishing options themselves stay.
    EXPECT_EQ(p.Cover.dwFlags, c.bCovers ? 1u : 0u);
  }
}

TEST(TabRules, NupPublishingConflictFlagOne) {
  // Pages per sheet above 1 without booklet: the publishing options go.
  PDMAIN p{};
  PRINTER_SETUP s{};
  p.Nup.wPagesPerSheet = 2;
  // Only bit 0, the switch, is cleared: 0x7 becomes 0x6 and 0x3 becomes 0x2, so the details of
  // each option are still there when it is turned on again. With this flag the setup word is not
  // touched.
  p.Cover.dwFlags = 0x7;
  p.Insert.dwFlags = 0x3;
  p.Interleave.dwFlags = 0x3;
  p.TabPrintSettings.bTabInsert = 1;
  tabrules::ResolveNupPublishingConflict(&s, &p, 1);
  EXPECT_EQ(p.Cover.dwFlags, 0x6u);
  EXPECT_EQ(p.Insert.dwFlags, 0x2u);
  EXPECT_EQ(p.Interleave.dwFlags, 0x2u);
  EXPECT_EQ(p.TabPrintSettings.bTabInsert, 0);
  EXPECT_EQ(p.Nup.wPagesPerSheet, 2);
  EXPECT_EQ(s.wTpdlOptions, 0);

  // Otherwise bit 6 of the printed sides is recomputed: bit 3, or bit 5 with
  // booklet / bit 4 without.
  struct Case {
    WORD wPps;
    bool bBooklet;
    DWORD dwSides;
    bool bBit6;
  };
  // Bit 3 counts without a booklet, as do bit 4 without and bit 5 with one; bit 4 under a booklet
  // gives nothing. The last row starts with bit 6 set and no reason for it, 0x44, and must lose
  // it, so the bit is computed afresh and not just added.
  for (const Case& c : {Case{1, false, 1u << 3, true}, Case{1, false, 1u << 4, true}, Case{1, false, 1u << 5, false},
                        Case{1, true, 1u << 5, true}, Case{4, true, 1u << 4, false},
                        Case{1, false, (1u << 6) | (1u << 2), false}}) {
    PDMAIN q{};
    q.Nup.wPagesPerSheet = c.wPps;
    q.Booklet.wFlags = c.bBooklet ? 1 : 0;
    // The cover is on in these rows and has to stay on: with one page per sheet or a booklet there
    // is no conflict to resolve.
    q.Cover.dwFlags = 1;
    q.Cover.dwPrintSides = c.dwSides;
    tabrules::ResolveNupPublishingConflict(&s, &q, 1);
    EXPECT_EQ((q.Cover.dwPrintSides >> 6) & 1u, c.bBit6 ? 1u : 0u) << std::hex << c.dwSides;
    EXPECT_EQ(q.Cover.dwFlags, 1u);
  }
}

TEST(TabRules, PosterConflicts) {
  struct Case {
    WORD wPps, wScale;
    WORD wDuplex, wBooklet;
    double dGutter, dGutterY;
    bool bKept;
  };
  // A poster survives only with at most one page per sheet, scale 100, both gutters at zero and
  // neither duplex nor booklet on. Duplex 8 and booklet 2 are mere availability bits and do not
  // count, while duplex by hand, 2, does.
  const Case cases[] = {
      {1, 100, 0, 0, 0.0, 0.0, true},   {0, 100, 0, 0, 0.0, 0.0, true},   {2, 100, 0, 0, 0.0, 0.0, false},
      {1, 99, 0, 0, 0.0, 0.0, false},   {1, 100, 1, 0, 0.0, 0.0, false},  {1, 100, 2, 0, 0.0, 0.0, false},
      {1, 100, 8, 0, 0.0, 0.0, true},   {1, 100, 0, 1, 0.0, 0.0, false},  {1, 100, 0, 2, 0.0, 0.0, true},
      {1, 100, 0, 0, 0.25, 0.0, false}, {1, 100, 0, 0, 0.0, 0.25, false},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> poster(64, 0);
    // The rule gets a complete private block, so the buffer starts with a header whose size field
    // matches its 64 bytes.
    const PrivateBlockHeader h{kPrivateBlockSignature, 50000, 0, kPrivateBlockVersion, 0, 64};
    std::memcpy(poster.data(), &h, sizeof(h));
    // Two 16-bit values of 2 in one word. When the poster is dropped both go back to 1, which
    // reads as 0x10001.
    const DWORD tiles = 0x20002;
    std::memcpy(poster.data() + 28, &tiles, 4);
    PDMAIN p{};
    PRINTER_SETUP s{};
    // Bit 28 is the poster switch. Bit 0 has nothing to do with it and shows that the other flags
    // are kept.
    p.dwFlags = (1u << 28) | 1u;
    p.Nup.wPagesPerSheet = c.wPps;
    p.Scale.wScalePercent = c.wScale;
    p.Duplex.wFlags = c.wDuplex;
    p.Booklet.wFlags = c.wBooklet;
    p.Binding.dGutter = c.dGutter;
    p.Binding.dGutterY = c.dGutterY;
    tabrules::CheckPosterConflicts(&s, &p, reinterpret_cast<PrivateBlockHeader*>(poster.data()));
    DWORD after = 0;
    std::memcpy(&after, poster.data() + 28, 4);
    EXPECT_EQ(p.dwFlags, c.bKept ? (1u << 28) | 1u : 1u) << c.wPps << " " << c.wScale << " " << c.wDuplex << " "
                                                          << c.wBooklet << " " << c.dGutter << " " << c.dGutterY;
    EXPECT_EQ(after, c.bKept ? 0x20002u : 0x10001u);
  }
}

TEST(TabRules, FeedEdgeOrientationAndTheUnusedMarginShift) {
  struct Case {
    SHORT sOrientation;
    WORD wPps;
    WORD wExpected;
  };
  // In orientation 1 the field becomes 2 for 2, 6 and 12 pages per sheet and 1 for 1 and 4.
  // Orientation 2 gives the opposite: 1 for 2 pages, 2 for 1 and 4.
  for (const Case& c : {Case{1, 2, 2}, Case{1, 6, 2}, Case{1, 12, 2}, Case{1, 1, 1}, Case{1, 4, 1}, Case{2, 2, 1},
                        Case{2, 1, 2}, Case{2, 4, 2}}) {
    Rig r;
    reinterpret_cast<DEVMODEW*>(r.dm_.data())->dmOrientation = c.sOrientation;
    r.Load();
    PDMAIN* p = r.Main();
    // The field under test, bits 10 and 11, is empty in 0xF003, while bits around it are set. They
    // must come back unchanged.
    p->wFeedingEdge = 0xF003;
    p->Nup.wPagesPerSheet = c.wPps;
    tabrules::UpdateFeedEdgeOrientation(r.Data());
    EXPECT_EQ((p->wFeedingEdge >> 10) & 3u, c.wExpected) << c.sOrientation << " pps " << c.wPps;
    EXPECT_EQ(p->wFeedingEdge & ~(3u << 10), 0xF003u);
  }
  // Duplex on a long edge in orientation 1 clears the second shift.
  Rig r;
  r.Load();
  r.Main()->Nup.wPagesPerSheet = 1;
  r.Main()->Duplex.wFlags = 1;
  r.Main()->Duplex.wDuplex = 2;
  r.Main()->Binding.dGutter = 0.3;
  r.Main()->Binding.dGutterY = 0.4;
  // This rig is already loaded, so the orientation goes into the DEVMODE that pd_ returns; the
  // loop above sets it in dm_ before Load.
  reinterpret_cast<DEVMODEW*>(r.pd_.GetDevModeW())->dmOrientation = 1;
  tabrules::UpdateFeedEdgeOrientation(r.Data());
  // Copies: the block's doubles need not be 8-byte aligned.
  const double dGutter = r.Main()->Binding.dGutter, dGutterY = r.Main()->Binding.dGutterY;
  // An exact comparison is right here, since the first gutter is only carried along and not
  // calculated.
  EXPECT_EQ(dGutter, 0.3);
  EXPECT_EQ(dGutterY, 0.0);
}

TEST(TabRules, WholeDocumentBuffering) {
  struct Case {
    FlagList model;
    DWORD setup8;
    DWORD flags16;
    WORD wPps;
    DWORD dwCovers;
    WORD wDuplexFlags;
    bool expected;
  };
  const DWORD kRev = 1u << 3, kFaceUp = 1u << 12, kPlain = 1u << 19;
  // The first row has several reasons to buffer and the model still overrules them. Flag bits 3
  // and 12 each cause buffering alone but cancel out together, as the kReversesNupDuplex rows
  // show. With setup bit 9 bit 12 no longer counts: alone it gives false, with bit 3 true. Bit 19
  // takes away the effect of bit 3.
  const Case cases[] = {
      {{mh::kMainTrayDelivery}, 0, kRev, 2, 1, 2, false},  // the model never buffers
      {{}, 0, 0, 1, 1, 0, true},  // covers
      {{}, 0, 0, 1, 0, 2, true},  // duplex by hand
      {{}, 0, 0, 2, 0, 0, true},  // two pages per sheet
      {{}, 0, kRev | kPlain, 1, 0, 0, false},
      {{}, 0, kRev, 1, 0, 0, true},
      {{}, 0, 0, 1, 0, 0, false},
      {{mh::kReversesNupDuplex}, 0, kFaceUp, 1, 0, 0, true},
      {{mh::kReversesNupDuplex}, 0, kFaceUp | kRev, 1, 0, 0, false},
      {{}, 0, kFaceUp, 1, 0, 0, true},
      {{}, 1u << 9, kFaceUp, 1, 0, 0, false},
      {{}, 1u << 9, kFaceUp | kRev, 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> header = RawHeader();
    // Only words 190 and 198 are taken from the flag list. A model flag that lives in another word
    // would be ignored without a message, so a new row with such a flag needs another copy here.
    const DWORD h190 = mdtest::WordOf(c.model, 190), h198 = mdtest::WordOf(c.model, 198);
    std::memcpy(header.data() + 190, &h190, 4);
    std::memcpy(header.data() + 198, &h198, 4);
    PRINTER_SETUP s{};
    s.dwOptionFlags = c.setup8;
    PDMAIN p{};
    p.dwFlags = c.flags16;
    p.Nup.wPagesPerSheet = c.wPps;
    p.Cover.dwFlags = c.dwCovers;
    p.Duplex.wFlags = c.wDuplexFlags;
    EXPECT_EQ(tabrules::CheckBufferingReq(reinterpret_cast<const ModelDataRecord*>(header.data()), &p, &s), c.expected)
        << std::hex << h190 << " " << h198 << " " << c.setup8 << " " << c.flags16 << std::dec << " pps "
        << c.wPps;
  }
}

TEST(TabRules, CollatedCopiesBufferWithoutStorageUnlessTheBinCollates) {
  Rig r;
  r.Add(MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE);
  const size_t collating = r.Add(MD_SECTION_OUTPUT_BIN, 1, MD_OUTPUT_BIN_SIZE);
  // Kind 18 marks a bin that collates by itself; bin 0 has kind 0 and does not.
  r.R<WORD>(collating, 14, 18);
  r.Load();
  PDMAIN* p = r.Main();
  // Bit 7 is collation. One page per sheet and no other option leaves it as the only possible
  // reason to buffer, and each step below changes one thing on the same block.
  p->dwFlags = 1u << 7;
  p->Nup.wPagesPerSheet = 1;
  const ModelDataRecord* h = r.pd_.GetModelHeader();
  p->wOutputBin = 0;
  EXPECT_TRUE(tabrules::IsBufferingReq(h, p, &r.Setup(), &r.pd_));
  p->wOutputBin = 1;
  EXPECT_FALSE(tabrules::IsBufferingReq(h, p, &r.Setup(), &r.pd_));
  // With this mailbox bit the collating bin no longer helps, so buffering is needed again until
  // the setup record reports a disk.
  p->wMailbox = 1u << 12;
  EXPECT_TRUE(tabrules::IsBufferingReq(h, p, &r.Setup(), &r.pd_));
  r.Setup().dwOptionFlags = 1u << 1;  // a hard disk collates
  EXPECT_FALSE(tabrules::IsBufferingReq(h, p, &r.Setup(), &r.pd_));
}

// ---- Quality and imaging ----------------------------------------------------------

// A model with quality ids 11, 12, 13, 14 (1200, 600 fast, 600, 300) and
// section-19 records for PDL classes 3 and 5.
void BuildQuality(Rig& r) {
    // A quality is found in steps: the kind selects a column at 38 + 2 * kind in the PDL record,
    // the column holds an index, and header word 40 + 2 * index holds the quality id. For class 3
    // and kind 1 that is column 40, index 1, header word 42 and id 12, which is 600 dpi fast.
    r.H<WORD>(40, 11);
    r.H<WORD>(42, 12);
    r.H<WORD>(44, 13);
    r.H<WORD>(46, 14);
    // Class 3: default kind 1, kinds 0-3 give indexes 0, 1, 2, 3.
    const size_t q3 = r.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
    // The word at +12 is the PDL class the record is for and the word at +36 its default kind.
    r.R<WORD>(q3, 12, 3);
    r.R<WORD>(q3, 36, 1);
    for (int k = 0; k < 4; ++k) r.R<WORD>(q3, 38 + 2 * k, static_cast<WORD>(k));
    // Class 5: default kind 0 giving index 3 (300 dpi), custom column 0.
    const size_t q5 = r.Add(MD_SECTION_PDL_QUALITY, 1, MD_PDL_QUALITY_SIZE);
    r.R<WORD>(q5, 12, 5);
    r.R<WORD>(q5, 36, 0);
    r.R<WORD>(q5, 38, 3);
    // Offset 44 is the column of kind 3, since 38 + 2 * 3 = 44. Index 0 leads to quality id 11, so
    // the custom quality of class 5 is 1200 dpi.
    r.R<WORD>(q5, 44, 0);
    // Loading comes last, so a test has to add its private blocks and prepare its DEVMODE before
    // it calls this function.
    r.Load();
}

TEST(TabRulesQuality, PdlQualityDefaultsPerPdlClass) {
  struct Case {
    BYTE bPdl;
    DWORD dwResolution;  // pdMain +532 before
    SHORT sYResolution;  // dmYResolution before
    LONG nKind;
    DWORD dwDpi;
    bool bFast;
    WORD wQualityId;
    DWORD dwIndex;
    DWORD dwCustomDpi;
    BYTE bCustomFast;
  };
  // The second row goes to kind 3 because 600 and 300 differ; column 3 gives index 3, id 14 and
  // 300 dpi. The custom values are filled from column 3 in each row, whatever kind is chosen,
  // hence 300 for class 3 and 1200 for class 5.
  const Case cases[] = {
      // DEVMODE and pdMain agree: the record's default kind.
      {3, 600, 600, 1, 600, true, 12, 1, 300, 0},
      // They differ: kind 3, the custom column.
      {3, 600, 300, 3, 300, false, 14, 3, 300, 0},
      // +532 of 1 counts as agreeing.
      {5, 1, 600, 0, 300, false, 14, 3, 1200, 0},
      // A class without a record takes the first record.
      {9, 600, 600, 1, 600, true, 12, 1, 300, 0},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Setup().bPdlId = c.bPdl;
    reinterpret_cast<DEVMODEW*>(r.dm_.data())->dmYResolution = c.sYResolution;
    BuildQuality(r);
    PDMAIN* p = r.Main();
    p->dwResolution = c.dwResolution;
    p->dwFlags = 0x00300000;  // LeanPrint level 3
    tabrules::ApplyPdlQualityDefaults(r.Data());
    const std::string what = "pdl " + std::to_string(c.bPdl);
    EXPECT_EQ(p->dwQualityMode, c.nKind) << what;
    EXPECT_EQ(p->dwResolution, c.dwDpi) << what;
    EXPECT_EQ((p->dwResolutionFlags & 1u) != 0, c.bFast) << what;
    EXPECT_EQ(p->wQualityIdx, c.wQualityId) << what;
    EXPECT_EQ(p->dwResolutionIdx, c.dwIndex) << what;
    EXPECT_EQ(p->dwFlags, 1u << 4) << what;  // enhancement on, LeanPrint off
    EXPECT_EQ(p->dwCustomResolution, c.dwCustomDpi) << what;
    EXPECT_EQ(p->bCustomFast1200, c.bCustomFast) << what;
    EXPECT_EQ(p->bCustomSmoothing, 1) << what;
    EXPECT_EQ(p->LeanPrint.bLevel, 0) << what;
    // This field takes the class from the setup record, 9 in the last row, and not the class 3 of
    // the record that is used in its place.
    EXPECT_EQ(p->dwProfileItem99, c.bPdl) << what;
    // Both DEVMODE fields follow the chosen resolution. pdMain and DEVMODE therefore agree after
    // the call, even where they differed before.
    EXPECT_EQ(r.pd_.GetDevModeW()->dmPrintQuality, static_cast<SHORT>(c.dwDpi)) << what;
    EXPECT_EQ(r.pd_.GetDevModeW()->dmYResolution, static_cast<SHORT>(c.dwDpi)) << what;
  }
}

TEST(TabRulesQuality, ImagingDefaultsValues) {
  Rig r;
  r.Setup().bPdlId = 3;
  r.ClassAndFamily(4, 60);
  r.HBits(194, {28});  // model kind 4 (bits 26-29): its colour tables 21 and 100 are not defaults
  // The security block goes in first, so the watermark block lies behind it and has to be found by
  // walking over it.
  const DWORD security = r.AddBlock(60003, kSecurityPackageBlockSize);
  r.BlockPut<DWORD>(security, 20, 1);
  const DWORD watermark = r.AddBlock(20000, kWatermarkBlockSize);
  r.BlockPut<DWORD>(watermark, 20, 1);
  BuildQuality(r);
  PDMAIN* p = r.Main();
  // Enhancement (bit 4) and LeanPrint level 5 (bits 20 to 23) must go. Bit 0 belongs to neither
  // and must be all that is left.
  p->dwFlags = (1u << 4) | (5u << 20) | 1u;
  p->dwResolution = 1200;
  p->dwResolutionFlags = 1;
  p->sMonoBrightness = 40;
  p->sMonoContrast = -20;
  p->ColorAdj.nHue = 90;
  p->ColorAdj.fSaturation = 2.0f;
  p->ColorAdj.nCustomId = 2;
  p->ColorAdj.dwMode = 0x1C;
  p->ColorAdj.nSample = 0;
  p->MonitorSim.wTemperature = 0x0052;
  p->MonitorSim.dwGamma = 18;
  p->Color.dwColorCorrection = 0xE;
  p->Color.dwMonitorSimulation = 1;
  p->Color.wInkSimulation = 0x5;
  p->Color.wMonitorProfile = 0x7;
  p->wColorTableId = 21;
  tabrules::ApplyImagingDefaults(r.Data());

  EXPECT_EQ(r.BlockGet<DWORD>(watermark, 20), 0u);
  // Both blocks have a switch at +20, but only the watermark's is turned off; the security block's
  // own mark stays set.
  EXPECT_EQ(r.BlockGet<DWORD>(security, 20), 1u);
  EXPECT_EQ(p->dwFlags, 1u);
  EXPECT_EQ(p->dwResolution, 600u);
  EXPECT_EQ(p->dwResolutionFlags & 1u, 0u);
  // Index 2 and id 13 are 600 dpi without the fast mode. The kind is 3, yet the PDL record's
  // column for kind 3 would give index 3 and 300 dpi, so these values do not come from that
  // column.
  EXPECT_EQ(p->wQualityIdx, 13);
  EXPECT_EQ(p->dwResolutionIdx, 2u);
  EXPECT_EQ(p->dwQualityMode, 3);
  EXPECT_EQ(p->dwCustomResolution, 600u);
  EXPECT_EQ(p->bCustomFast1200, 0);
  EXPECT_EQ(p->bCustomSmoothing, 0);
  EXPECT_EQ(p->LeanPrint.bLevel, 0);
  EXPECT_EQ(p->sMonoBrightness, 0);
  EXPECT_EQ(p->sMonoContrast, 0);
  EXPECT_EQ(p->ColorAdj.nHue, 0);
  EXPECT_EQ(p->ColorAdj.fSaturation, 0.0f);
  EXPECT_EQ(p->ColorAdj.nCustomId, 0);
  EXPECT_EQ(p->ColorAdj.dwMode, 0x3u);
  EXPECT_EQ(p->ColorAdj.nSample, 2);
  // Only the second hex digit changes, from 5 to 3; the low digit 2 is kept.
  EXPECT_EQ(p->MonitorSim.wTemperature, 0x0032);
  // Before the call the test sets only temperature and gamma, so these six checks rest on the rule
  // writing a complete set and not just correcting what was changed.
  EXPECT_EQ(p->MonitorSim.dwRedX, 640);
  EXPECT_EQ(p->MonitorSim.dwRedY, 330);
  EXPECT_EQ(p->MonitorSim.dwGreenX, 300);
  EXPECT_EQ(p->MonitorSim.dwGreenY, 600);
  EXPECT_EQ(p->MonitorSim.dwBlueX, 150);
  EXPECT_EQ(p->MonitorSim.dwBlueY, 60);
  EXPECT_EQ(p->MonitorSim.dwGamma, 22);
  EXPECT_EQ(p->Color.dwColorCorrection, 0x1u);
  EXPECT_EQ(p->Color.dwMonitorSimulation, 0u);
  EXPECT_EQ(p->Color.wInkSimulation, 0x1);
  EXPECT_EQ(p->Color.wMonitorProfile, 0x1);
  // Table 21 is dropped because the model kind is 4; on a kind outside 4 to 6 it would stay.
  EXPECT_EQ(p->wColorTableId, 0);
  EXPECT_EQ(r.pd_.GetDevModeW()->dmPrintQuality, 600);
  EXPECT_EQ(r.pd_.GetDevModeW()->dmYResolution, 600);
}

TEST(TabRulesQuality, ColourTablesOfTheModelKind) {
  // Colour tables 21 and 100 are not defaults on model kinds 4 to 6 (model
  // word 194 bits 26-29), whatever the device class.
  struct Case {
    // The pairs separate kind from class: class 4 keeps the table with kind 0 and loses it with
    // kind 6, and class 2 loses it with kind 5.
    DWORD dwClass, dwKind;
    WORD wExpected;
  } cases[] = {{2, 5, 0}, {4, 0, 21}, {4, 6, 0}, {3, 3, 21}};
  for (const Case& c : cases) {
    Rig r;
    r.Setup().bPdlId = 3;
    r.ClassAndFamily(c.dwClass, 60);
    constexpr ModelHeaderBits kKind = model_header::kColourUiTypeBits;
    DWORD word = 0;
    // Class and kind lie in the same word, so it is read after ClassAndFamily has written it and
    // only the kind bits are replaced.
    std::memcpy(&word, r.image_.Bytes().data() + r.header_ + kKind.offset, 4);
    r.H<DWORD>(kKind.offset, kKind.In(word, c.dwKind));
    BuildQuality(r);
    r.Main()->wColorTableId = 21;
    tabrules::ApplyImagingDefaults(r.Data());
    EXPECT_EQ(r.Main()->wColorTableId, c.wExpected) << "class " << c.dwClass << " kind " << c.dwKind;
  }
}

TEST(TabRulesQuality, ImagingDefaultsSwitchTheWatermarkOff) {
  // An on-word of 1 goes, with or without the security package; other
  // values are not the watermark's "on".
  struct Case {
    // With the package the watermark is the second private block, without it the first. Both
    // layouts must give the same result, and a switch value of 2 must be left as it is.
    bool bPackage;
    DWORD dwOn, dwExpected;
  } cases[] = {{false, 1, 0}, {true, 1, 0}, {false, 2, 2}, {false, 0, 0}};
  for (const Case& c : cases) {
    Rig r;
    r.Setup().bPdlId = 3;
    if (c.bPackage) r.AddBlock(60003, kSecurityPackageBlockSize);
    const DWORD watermark = r.AddBlock(20000, kWatermarkBlockSize);
    r.BlockPut<DWORD>(watermark, 20, c.dwOn);
    BuildQuality(r);
    tabrules::ApplyImagingDefaults(r.Data());
    EXPECT_EQ(r.BlockGet<DWORD>(watermark, 20), c.dwExpected) << c.bPackage << " " << c.dwOn;
  }
}

TEST(TabRulesQuality, DefaultFlagRules) {
  // After the imaging defaults the Imaging mark stays; a grey adjustment
  // clears it. The Basic mark stays at defaults with one page per sheet and
  // goes with two.
  struct Case {
    WORD wBlock;
    WORD wPps;
    SHORT sBrightness;
    bool bKept;
  };
  // Two pages per sheet break the basic defaults, block 60000, but not the imaging defaults, block
  // 60003. A brightness of 10 breaks both.
  for (const Case& c : {Case{60003, 1, 0, true}, Case{60003, 2, 0, true}, Case{60003, 1, 10, false},
                        Case{60000, 1, 0, true}, Case{60000, 2, 0, false}, Case{60000, 1, 10, false}}) {
    Rig r;
    r.Setup().bPdlId = 3;
    // The mark is the DWORD at +20 and ends at byte 24, so 32 bytes are enough for the block
    // tested here.
    const DWORD block = r.AddBlock(c.wBlock, c.wBlock == 60003 ? kSecurityPackageBlockSize : 32);
    r.BlockPut<DWORD>(block, 20, 1);
    BuildQuality(r);
    PDMAIN* p = r.Main();
    // Has to come before the changes below. It puts the imaging values at their defaults, so a
    // cleared mark is due to the page count or brightness of the row and not to a leftover value.
    tabrules::ApplyImagingDefaults(r.Data());
    p->Nup.wPagesPerSheet = c.wPps;
    p->sMonoBrightness = c.sBrightness;
    p->dwFlags |= 1u << 17;
    p->Scale.wScalePercent = 100;
    p->dwPrintSize = 1u << 31;
    if (c.wBlock == 60003)
      tabrules::UpdateImagingDefaultFlag(r.Data());
    else
      tabrules::UpdateBasicDefaultFlag(r.Data());
    EXPECT_EQ(r.BlockGet<DWORD>(block, 20), c.bKept ? 1u : 0u)
        << c.wBlock << " pps " << c.wPps << " brightness " << c.sBrightness;
  }
}

TEST(TabRulesQuality, ImagingMarkClearedTakesTheQualityFromTheDefaults) {
  struct Case {
    LONG nDefaultKind;
    DWORD dwDpi;
    bool bFast;
    WORD wQualityId;
    DWORD dwIndex;
  };
  // The class-3 record's columns give quality indexes 0-3 for kinds 0-3;
  // -1 is the record's default kind (1).
  for (const Case& c : {Case{0, 1200, false, 11, 0}, Case{1, 600, true, 12, 1}, Case{2, 600, false, 13, 2},
                        Case{-1, 600, true, 12, 1}}) {
    Rig r;
    r.Setup().bPdlId = 3;
    const DWORD block = r.AddBlock(60003, kSecurityPackageBlockSize);
    r.BlockPut<DWORD>(block, 20, 1);
    r.pd_.defaultDevMode = mdtest::MakeDevMode();
    PDMAIN e{};
    // Only the block header is taken from the prepared DEVMODE; the rest of the default block
    // stays zero apart from the fields set below. It is edited as a copy and written back, which
    // avoids access to an unaligned structure.
    std::memcpy(&e, r.pd_.defaultDevMode.data() + kDevModeWPublicSize, sizeof(PrivateBlockHeader));
    e.dwQualityMode = c.nDefaultKind;
    e.dwFlags = (1u << 4) | (2u << 20);
    e.dwCustomResolution = 1200;
    e.bCustomFast1200 = 0;
    e.bCustomSmoothing = 1;
    e.LeanPrint.bLevel = 2;
    std::memcpy(r.pd_.defaultDevMode.data() + kDevModeWPublicSize, &e, sizeof(e));
    BuildQuality(r);
    PDMAIN* p = r.Main();
    // Gives the block the imaging defaults the mark stands for, at 600 dpi with enhancement off.
    // The values checked below differ from these, so they must come from the printer's default
    // settings.
    tabrules::ApplyImagingDefaults(r.Data());
    p->sMonoBrightness = 10;  // no longer what the security package needs
    tabrules::UpdateImagingDefaultFlag(r.Data());
    const std::string what = "default kind " + std::to_string(c.nDefaultKind);
    EXPECT_EQ(r.BlockGet<DWORD>(block, 20), 0u) << what;
    // The -1 must not be stored; the block gets the kind it stands for.
    EXPECT_EQ(p->dwQualityMode, c.nDefaultKind == -1 ? 1 : c.nDefaultKind) << what;
    EXPECT_EQ(p->dwResolution, c.dwDpi) << what;
    EXPECT_EQ((p->dwResolutionFlags & 1u) != 0, c.bFast) << what;
    EXPECT_EQ(p->wQualityIdx, c.wQualityId) << what;
    EXPECT_EQ(p->dwResolutionIdx, c.dwIndex) << what;
    // The mask leaves just enhancement and the LeanPrint level, so other flags cannot disturb the
    // check. The level must match in LeanPrint.bLevel too.
    EXPECT_EQ(p->dwFlags & ((1u << 4) | (0xFu << 20)), (1u << 4) | (2u << 20)) << what;
    EXPECT_EQ(p->dwCustomResolution, 1200u) << what;
    EXPECT_EQ(p->bCustomSmoothing, 1) << what;
    EXPECT_EQ(p->LeanPrint.bLevel, 2) << what;
    EXPECT_EQ(r.pd_.GetDevModeW()->dmYResolution, static_cast<SHORT>(c.dwDpi)) << what;
  }
}

TEST(TabRulesQuality, QualityModeForLeanPrintAndPdlSeven) {
  struct Case {
    BYTE bPdl;
    WORD wRecordPdl;
    BYTE bLevel;
    LONG expected;
  };
  // LeanPrint forces kind 3 with a record of class 9, 10 or 11, but not at level 0 and not with
  // class 3. PDL class 7 gets kind 3 even at level 0, and here it has no record of its own, only
  // one of class 3.
  for (const Case& c : {Case{9, 9, 2, 3}, Case{10, 10, 1, 3}, Case{11, 11, 1, 3}, Case{9, 9, 0, 1}, Case{3, 3, 2, 1},
                        Case{7, 3, 0, 3}}) {
    Rig r;
    r.Setup().bPdlId = c.bPdl;
    const size_t q = r.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
    r.R<WORD>(q, 12, c.wRecordPdl);
    r.Load();
    PDMAIN* p = r.Main();
    p->dwQualityMode = 1;
    // Sets the level in pdMain's flags only; LeanPrint.bLevel is left alone.
    SetLeanPrintLevel(*p, c.bLevel);
    tabrules::AdjustQualityForPdl(r.Data());
    EXPECT_EQ(p->dwQualityMode, c.expected) << "pdl " << int(c.bPdl) << " level " << int(c.bLevel);
  }
}

// ---- The fixture model --------------------------------------------------------------

// The rules no model rule pins down, as this system decides them, on the
// fixture model (ZV-C4535): its finisher tray (bin 2) staples and punches but
// no bin has a booklet-stitch unit, so nothing folds.
TEST(TabRulesFixtureModel, NamedRulesAnswer) {
  std::vector<BYTE> image;
  // A fatal failure inside the helper ends only the helper. The wrapper ends the test too, so it
  // does not go on with an empty image.
  ASSERT_NO_FATAL_FAILURE(mdtest::CompileFixtureModel(image));
  RulesPrinterData pd;
  pd.UseSetup();
  pd.setup.bPdlId = 3;
  ASSERT_TRUE(pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  std::vector<BYTE> dm = mdtest::MakeDevMode();
  pd.UseDevMode(dm);
  auto* p = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
  ASSERT_NE(p, nullptr);
  CPrinterCommonData common(&pd);
  // Holds plain pointers to pd, common and the DEVMODE, so all of these must stay alive until the
  // last rule has been called.
  const TabRuleData data{&pd, &common, pd.GetDevModeW(), p};

  p->wOutputBin = 2;
  EXPECT_FALSE(tabrules::HasFoldingOutputTray(data));
  EXPECT_FALSE(tabrules::IsSaddleItemAllowed(data));
  EXPECT_FALSE(tabrules::IsBiFoldAvailable(data));
  EXPECT_FALSE(tabrules::IsTriFoldAvailable(data));
  EXPECT_TRUE(tabrules::IsHostBufferingAvailable(data));
  p->bCarbonCopy = 1;
  EXPECT_FALSE(tabrules::IsHostBufferingAvailable(data));
  // No storage device in the empty setup: job storage goes off, its mode stays.
  p->dwJobRetention = (1u << 20) | 2u;
  tabrules::AdjustStorageMode(data);
  // The expected value asks HasJobStorage, so the check follows the fixture's header: with storage
  // the word stays as set, without it only bit 20 goes and the 2 is left.
  EXPECT_EQ(p->dwJobRetention, tabrules::HasJobStorage(pd.GetModelHeader(), &pd.setup) ? (1u << 20) | 2u : 2u);
  // LeanPrint on a PDL whose quality record is not 9, 10 or 11 keeps the mode.
  SetLeanPrintLevel(*p, 2);
  p->dwQualityMode = 1;
  tabrules::AdjustQualityForPdl(data);
  EXPECT_EQ(p->dwQualityMode, 1);
}

}  // namespace
