// The DEVMODE constraint checker, driven on a printer-data object whose model
// (built record by record), setup record, printer-data values and current
// DEVMODE the tests set. The checker works on the test's own DEVMODE buffer.
#include "framework/dm_constraint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/buffering_decision.h"
#include "framework/model_header.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/pdmain.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "model_flag_words_support.h"
#include "printer_data_model_test_support.h"
#include "printer_data_values_test_support.h"

namespace {

using mdtest::FlagList;
namespace mh = model_header;

// Printer-data values in memory and the printer's default settings.
class ConstraintPrinterData : public mdtest::CValuesPrinterData {
 public:
  // Empty means that the printer has no default settings. GetDefaultSettingFromRegW hands out a
  // pointer into this vector, so it must not be resized while that pointer is in use.
  std::vector<BYTE> defaultDevMode;

  bool IsThisClient() override { return false; }
  // The printer's port (printer information level 5); empty: none.
  std::u16string port;
  // A member and not a local, because GetPrinterInfoW returns its address. Its port name points
  // into port, so port must stay unchanged while the answer is used.
  PRINTER_INFO_5W info5{};
  LPBYTE GetPrinterInfoW(DWORD dwLevel) override {
    if (dwLevel != 5 || port.empty()) return nullptr;
    info5.pPortName = port.data();
    return reinterpret_cast<LPBYTE>(&info5);
  }
  DEVMODEW* GetDefaultSettingFromRegW() override {
    return defaultDevMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(defaultDevMode.data());
  }
};

constexpr DWORD kArea = kDevModeWPublicSize;  // the private area starts here

// One printer: a model with two paper sizes (A4, Letter), one paper source,
// a plain bin and a finisher bin, two output units (0 is the empty one), an
// entry code enabling both bins, a PDL-quality record for PDL class 5; a
// DEVMODE with pdMain on A4 from the first source into the plain bin.
struct Rig {
  // nExtraSizes more paper sizes after the two (the records of a section lie
  // together in the image).
  explicit Rig(int nExtraSizes = 0) {
    // Records are remembered as offsets into the image, not as pointers, so they stay valid while
    // further records are added.
    header = image.AddHeader();
    HBits(190, {16, 11, 13});  // built-in duplex unit, punch, booklet
    // The ids by quality index: index 0 is 101 for 1200 dpi, index 2 is 103 for 600 dpi and index
    // 3 is 104 for 300 dpi. The quality tests below count on this order.
    H<WORD>(40, 101);          // quality ids of 1200, 600 fast, 600, 300 dpi
    H<WORD>(42, 102);
    H<WORD>(44, 103);
    H<WORD>(46, 104);
    // The fourth argument of each call is the DEVMODE paper code, 9 for A4 and 1 for Letter. The
    // measures are in tenths of a millimetre.
    sizes[0] = PaperSize(0, 380, 9, 2100, 2970);
    sizes[1] = PaperSize(1, 385, 1, 2159, 2794);
    // Id and paper code of each extra size. There are three, so a larger nExtraSizes adds no more
    // than these.
    static const WORD kExtra[][2] = {{389, 11}, {391, 70}, {489, 266}};
    for (int i = 0; i < nExtraSizes && i < 3; ++i) PaperSize(static_cast<WORD>(2 + i), kExtra[i][0], kExtra[i][1], 2000, 2000);
    source = image.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
    // The code of this source, which dmDefaultSource below must equal for the DEVMODE to select
    // it.
    R<WORD>(source, 14, 1);
    // One bit per paper size index: 0x3 offers index 0 (A4) and index 1 (Letter).
    R<ULONGLONG>(source, 16, 0x3);
    R<WORD>(source, 32, 4320);  // largest and smallest length, width (tenths of a millimetre)
    R<WORD>(source, 34, 1480);
    R<WORD>(source, 36, 2970);
    R<WORD>(source, 38, 980);
    R<BYTE>(source, 44, 1);
    R<BYTE>(source, 45, 1);
    bins[0] = image.Add(MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE);  // kind 0, sub-kind 0, no unit
    bins[1] = image.Add(MD_SECTION_OUTPUT_BIN, 1, MD_OUTPUT_BIN_SIZE);
    // Bin 1 is of kind 20 and belongs to unit 1, so the staple, punch and offset answers for this
    // bin come from the fields of units[1].
    R<WORD>(bins[1], 14, 20);
    R<WORD>(bins[1], 16, 1);
    R<WORD>(bins[1], 18, 1);
    units[0] = image.Add(MD_SECTION_FINISHER, 0, MD_FINISHER_SIZE);
    units[1] = image.Add(MD_SECTION_FINISHER, 1, MD_FINISHER_SIZE);
    R<BYTE>(units[1], 13, 1);   // staple
    R<WORD>(units[1], 16, 1);   // punch kind
    R<BYTE>(units[1], 18, 1);   // offset
    code = image.Add(MD_SECTION_ENTRY_CODE, 0, MD_ENTRY_CODE_SIZE);
    R<DWORD>(code, 16, 0x1);
    // One bit per output bin. 0x3 enables both; a test that writes 0x1 takes the finisher bin
    // away.
    R<DWORD>(code, 20, 0x3);
    quality = image.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
    // The PDL class this record is for. It has to match setup.bPdlId, so tests of another class
    // add a record of their own.
    R<WORD>(quality, 12, 5);
    R<WORD>(quality, 36, 2);  // default kind 2
    R<WORD>(quality, 38, 0);  // kinds 0-3 give quality indexes 0, 1, 2, 3
    R<WORD>(quality, 40, 1);
    R<WORD>(quality, 42, 2);
    R<WORD>(quality, 44, 3);
    // Comes before the setup fields are filled in.
    pd.UseSetup();
    pd.setup.bPdlId = 5;
    pd.wLanguage = 1033;
    dm = mdtest::MakeDevMode(9);
    D()->dmDefaultSource = 1;
    D()->dmPrintQuality = 600;
    D()->dmYResolution = 600;
    // 100 % and one page per sheet are the neutral layout. Other values count as a layout choice
    // and clear options such as the poster.
    P().Scale.wScalePercent = 100;
    P().Nup.wPagesPerSheet = 1;
    P().wPdlId = 5;
  }

  size_t PaperSize(WORD index, WORD id, WORD code, SHORT width, SHORT length) {
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, index, MD_MEDIA_SIZE_SIZE);
    R<WORD>(at, 12, id);
    R<WORD>(at, 16, code);
    R<SHORT>(at, 24, width);
    R<SHORT>(at, 26, length);
    R<BYTE>(at, 44, 1);  // staple, duplex, punch kinds
    R<BYTE>(at, 45, 1);
    R<WORD>(at, 46, 1);
    return at;
  }
  template <typename T>
  void H(DWORD offset, T value) {
    image.Put(header + offset, value);
  }
  // Reads the word, changes the named bits and writes it back, so repeated calls add up. {16, 11,
  // 13} gives 0x10000 + 0x800 + 0x2000 = 0x12800. With bOn false the bits are cleared instead.
  void HBits(DWORD offset, std::initializer_list<int> bits, bool on = true) {
    DWORD v = 0;
    // Copied and not read through a pointer, because offsets such as 190 and 198 are not multiples
    // of 4.
    std::memcpy(&v, image.Bytes().data() + header + offset, 4);
    for (int b : bits) v = on ? (v | (1u << b)) : (v & ~(1u << b));
    H<DWORD>(offset, v);
  }
  // Sets the model's flags (by their names).
  void Flags(const mdtest::FlagList& flags) {
    for (const ModelHeaderFlag& f : flags) HBits(f.offset, {static_cast<int>(f.bit)});
  }
  // Device class and family (the family through the word at 250).
  void ClassFamily(DWORD dwClass, WORD wFamily) {
    constexpr ModelHeaderBits kClass = model_header::kDeviceClassBits;
    DWORD word = 0;
    std::memcpy(&word, image.Bytes().data() + header + kClass.offset, 4);
    // In merges the class into its bit field and keeps the other flags of the word.
    H<DWORD>(kClass.offset, kClass.In(word, dwClass));
    // This bit makes the family come from the word at 250 written next.
    HBits(198, {30});
    H<WORD>(250, wFamily);
  }
  template <typename T>
  void R(size_t record, DWORD offset, T value) {
    image.Put(record + offset, value);
  }
  // Appends a private block after pdMain; returns its offset in the area.
  DWORD AddBlock(WORD id, DWORD size, WORD version = kPrivateBlockVersion) {
    // Blocks must follow one another without a gap, since the chain is walked by their sizes.
    // After a first block of 64 bytes, for example, the next one starts at kMainBlockSize + 64.
    // Only the header is written; callers set the contents with BlockPut and must stay within the
    // private area.
    const PrivateBlockHeader h{kPrivateBlockSignature, id, 0, version, 0, size};
    std::memcpy(dm.data() + kArea + next, &h, sizeof(h));
    const DWORD at = next;
    next += size;
    return at;
  }
  template <typename T>
  void BlockPut(DWORD at, DWORD offset, T value) {
    // The first offset counts from the start of the private area, as returned by AddBlock, and the
    // second from the start of the block, header included.
    std::memcpy(dm.data() + kArea + at + offset, &value, sizeof(T));
  }
  template <typename T>
  T BlockGet(DWORD at, DWORD offset) {
    T value{};
    std::memcpy(&value, dm.data() + kArea + at + offset, sizeof(T));
    return value;
  }
  // Hands image and DEVMODE to the printer data. The model records must be finished by then.
  void Load() {
    pd.UseImage(image);
    pd.UseDevMode(dm);
  }
  // Points into dm. The references that tests take through D and P stay valid because AddBlock
  // writes into the buffer without resizing it.
  DEVMODEW* D() { return reinterpret_cast<DEVMODEW*>(dm.data()); }
  PDMAIN& P() { return *reinterpret_cast<PDMAIN*>(dm.data() + kArea); }

  mdtest::ModelImage image;
  size_t header = 0, sizes[2] = {}, source = 0, bins[2] = {}, units[2] = {}, code = 0, quality = 0;
  ConstraintPrinterData pd;
  std::vector<BYTE> dm;
  // Where the next private block goes, counted from the start of the area; pdMain takes up the
  // first kMainBlockSize bytes.
  DWORD next = kMainBlockSize;
};

// Adds the bits to those already set and clears none.
void SetBits(DWORD& v, std::initializer_list<int> bits) {
  for (int b : bits) v |= 1u << b;
}
// The level is the four-bit field at bits 20 to 23, which is cleared first so that an old level
// does not mix in. Level 2 is stored as 0x200000; a level above 15 would spill into the next
// flags.
void SetLeanPrint(PDMAIN& p, DWORD level) { p.dwFlags = (p.dwFlags & ~(0xFu << 20)) | (level << 20); }

// ---- The whole check --------------------------------------------------------------------

TEST(DMConstraintResolve, DevModeWithoutMainBlockStaysByteForByte) {
  struct Case {
    const char* name;
    WORD wDriverExtra;
    bool bBlock;      // an area holding one block that is not pdMain
    bool bShortMain;  // pdMain of the current version but shorter than its layout
  } cases[] = {
      {"no private area", 0, false, false},
      {"area without blocks", kPrivateAreaSize, false, false},
      {"area with another block only", kPrivateAreaSize, true, false},
      {"pdMain shorter than its layout", kPrivateAreaSize, false, true},
  };
  // Without a usable pdMain there is nothing to check, which the checker reports as S_FALSE. The
  // model is a complete one, so the refusal can only come from the DEVMODE.
  for (const Case& c : cases) {
    Rig r;
    r.Load();
    std::vector<BYTE> dm(kDevModeWSize, 0);
    auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
    d->dmSize = kDevModeWPublicSize;
    d->dmDriverExtra = c.wDriverExtra;
    d->dmPaperSize = 9;
    // A value that is not one of the resolved ones, so a checker that rewrote dmFields would show
    // in the byte comparison.
    d->dmFields = 0x12345;
    if (c.bBlock) {
      const PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0,
                                 kWatermarkBlockSize};
      std::memcpy(dm.data() + kArea, &h, sizeof(h));
    }
    // The version is current, so the block promises the full layout, but 1000 bytes do not hold
    // it. It must count as no pdMain.
    if (c.bShortMain) {
      const PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, 1000};
      std::memcpy(dm.data() + kArea, &h, sizeof(h));
    }
    const std::vector<BYTE> before = dm;
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.ResolveConstraints(d), S_FALSE) << c.name;
    EXPECT_EQ(dm, before) << c.name;
  }
}

// The DEVMODE is complete here and the model is missing, the reverse of the previous test. The
// result must be the same: S_FALSE and an untouched buffer.
TEST(DMConstraintResolve, NoModelHeaderLeavesTheDevModeAlone) {
  Rig r;
  ConstraintPrinterData bare;  // no model data
  bare.UseSetup();
  const std::vector<BYTE> before = r.dm;
  CDMConstraint checker(&bare);
  EXPECT_EQ(checker.ResolveConstraints(r.D()), S_FALSE);
  EXPECT_EQ(r.dm, before);
}

// The expected values are spelled out from DEVMODE bits: 0x2000 is DM_YRESOLUTION, 0x2000000 is
// DM_MEDIATYPE, 0xC is paper length and width, and 0x1C adds DM_SCALE (0x10). The scale bit
// depends on the process and on PDL class 3 together. If the host is the spooler, the foreground
// process is asked instead.
TEST(DMConstraintResolve, FieldsFollowModelAndProcess) {
  struct Case {
    const char* name;
    const char* host;
    const char* foreground;
    BYTE bPdl;
    bool bCodes;       // model header 198 bit 21: quality codes instead of dpi
    bool bMediaTypes;  // model header 190 bit 3
    DWORD expected;
  } cases[] = {
      {"plain", "C:\\Apps\\word.exe", nullptr, 5, false, false, 0x184DF03u | 0x2000u | 0xCu},
      {"quality codes drop DM_YRESOLUTION", "C:\\Apps\\word.exe", nullptr, 5, true, false, 0x184DF03u | 0xCu},
      {"media types add DM_MEDIATYPE", "C:\\Apps\\word.exe", nullptr, 5, false, true,
       0x184DF03u | 0x2000u | 0x2000000u | 0xCu},
      {"excel with PDL class 3", "C:\\Office\\EXCEL.EXE", nullptr, 3, false, false, 0x184DF03u | 0x2000u | 0x1Cu},
      {"excel with PDL class 5", "C:\\Office\\excel.exe", nullptr, 5, false, false, 0x184DF03u | 0x2000u | 0xCu},
      {"spooler on behalf of excel", "C:\\Windows\\System32\\spoolsv.exe", "C:\\Office\\excel.exe", 3, false, false,
       0x184DF03u | 0x2000u | 0x1Cu},
      {"excel not in front of the spooler", "C:\\Windows\\System32\\splwow64.exe", "C:\\Apps\\word.exe", 3, false,
       false, 0x184DF03u | 0x2000u | 0xCu},
  };
  for (const Case& c : cases) {
    // Both settings are put back at the end of each pass, so one case cannot colour the next.
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    zv::settings::ScopedSetting foreground(zv::process::kForegroundImageSetting, c.foreground ? c.foreground : c.host);
    Rig r;
    if (c.bCodes) r.HBits(198, {21});
    // The flag comes with a record in the media type section, so the model both claims media types
    // and has one.
    if (c.bMediaTypes) {
      r.HBits(190, {3});
      const size_t type = r.image.Add(MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE);
      r.R<WORD>(type, 14, 1);
    }
    r.pd.setup.bPdlId = c.bPdl;
    r.Load();
    CDMConstraint checker(&r.pd);
    ASSERT_EQ(checker.ResolveConstraints(r.D()), S_OK) << c.name;
    EXPECT_EQ(static_cast<DWORD>(r.D()->dmFields), c.expected) << c.name;
  }
}

// A mask can refuse only an index that does not lie above its highest set bit. 0x5 is 0b101: bit 2
// covers index 1 and bit 1 is clear, so Letter is refused and the output size falls back to index
// 0.
TEST(DMConstraintResolve, PaperSizeTheSourceDoesNotOfferBecomesTheFirst) {
  Rig r;
  r.R<ULONGLONG>(r.source, 16, 0x1);  // only index 0, and index 1 lies within the mask's bits
  r.R<ULONGLONG>(r.source, 16, 0x5);  // bits 0 and 2: index 1 (bit 1) is refused
  r.P().Paper.wDestPaperSizeIdx = 1;
  r.P().Paper.wPaperSizeIdx = 1;
  r.D()->dmPaperSize = 1;
  r.Load();
  CDMConstraint checker(&r.pd);
  EXPECT_FALSE(checker.IsPaperSizeAllowedForSource(r.D()));
  ASSERT_EQ(checker.ResolveConstraints(r.D()), S_OK);
  EXPECT_EQ(r.P().Paper.wDestPaperSizeIdx, 0);
}

TEST(DMConstraintResolve, ScalePercentsAndCentringFollowTheTwoSizes) {
  // Printing Letter (2159 x 2794) on A4 (2100 x 2970), portrait, forced
  // model sizes (no per-PDL record): 2100/2159 -> 97 %, 2970/2794 -> 106 %.
  Rig r;
  // wPaperSizeIdx is the size of the document and wDestPaperSizeIdx the size it is printed on.
  r.P().Paper.wPaperSizeIdx = 1;
  r.P().Paper.wDestPaperSizeIdx = 0;
  r.P().Scale.wScalePercent = 50;
  r.Load();
  CDMConstraint checker(&r.pd);
  DWORD h = 0, v = 0;
  // The return value is the smaller of the two percents, so that the page fits both ways: 97 of 97
  // and 106.
  EXPECT_EQ(checker.GetFitScale(r.D(), 0, &h, &v, true), 97u);
  EXPECT_EQ(h, 97u);
  EXPECT_EQ(v, 106u);
  ASSERT_EQ(checker.ResolveConstraints(r.D()), S_OK);
  const PDMAIN& p = r.P();
  // dwPrintSize packs three values: the horizontal percent in bits 7 to 18, the vertical percent
  // in bits 19 to 30 and a flag in bit 31.
  EXPECT_EQ(p.dwPrintSize >> 31, 0u);
  // No section-21 record: the sizes of the first one are 0, so both come out 100 %.
  EXPECT_EQ((p.dwPrintSize >> 7) & 0xFFFu, 100u);
  EXPECT_EQ((p.dwPrintSize >> 19) & 0xFFFu, 100u);
  // The chosen 50 % of a fit of 100 %. With equal percents nothing is left over to centre, so both
  // offsets are 0.
  EXPECT_FLOAT_EQ(p.fEffectiveScale, 0.5f);
  EXPECT_FLOAT_EQ(p.fCenterOffsetX, 0.0f);
  EXPECT_FLOAT_EQ(p.fCenterOffsetY, 0.0f);
}

TEST(DMConstraintResolve, PerPdlPrintableSizesGiveUnequalPercentsAndAnOffset) {
  Rig r;
  for (int i = 0; i < 2; ++i) {
    const size_t at = r.image.Add(MD_SECTION_MEDIA_SIZE_PDL, static_cast<WORD>(i), MD_MEDIA_SIZE_PDL_SIZE);
    // A record is found by PDL class (+12) and paper code (+14). Class 5 matches the setup record,
    // and codes 9 and 1 are the model's two sizes.
    r.R<WORD>(at, 12, 5);
    r.R<WORD>(at, 14, i == 0 ? 9 : 1);
    r.R<WORD>(at, 20, i == 0 ? 2000 : 2000);  // printable width, length (portrait)
    r.R<WORD>(at, 22, i == 0 ? 2800 : 2000);
  }
  r.P().Paper.wPaperSizeIdx = 1;  // Letter's printable 2000 x 2000 onto A4's 2000 x 2800
  r.P().Paper.wDestPaperSizeIdx = 0;
  r.Load();
  CDMConstraint checker(&r.pd);
  ASSERT_EQ(checker.ResolveConstraints(r.D()), S_OK);
  const PDMAIN& p = r.P();
  // 2000 / 2000 gives 100 % across and 2800 / 2000 gives 140 % down. The smaller one is used, so
  // the scale is 1.0 and height is left over.
  EXPECT_EQ((p.dwPrintSize >> 7) & 0xFFFu, 100u);
  EXPECT_EQ((p.dwPrintSize >> 19) & 0xFFFu, 140u);
  EXPECT_FLOAT_EQ(p.fEffectiveScale, 1.0f);
  EXPECT_FLOAT_EQ(p.fCenterOffsetX, 0.0f);
  // The page fills 100/140 = 71.43 % of the height. Half of the remaining 28.57 % goes to the
  // offset, about 14.29.
  EXPECT_NEAR(p.fCenterOffsetY, (1.0 - 100.0 / 140.0) * 50.0, 1e-4);
}

// The bin stays the same in each case and the unit behind it changes. A finishing option that the
// unit lacks has to be dropped, without moving the job to another bin.
TEST(DMConstraintResolve, StapleAndPunchDroppedForAUnitThatCannot) {
  struct Case {
    const char* name;
    BYTE bUnitStaple;
    WORD wUnitPunch;
    bool bStapleKept, bPunchKept;
  } cases[] = {
      {"unit staples and punches", 1, 1, true, true},
      {"unit cannot staple", 0, 1, false, true},
      {"unit of punch kind 0", 1, 0, true, false},
      {"unit does neither", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.R<BYTE>(r.units[1], 13, c.bUnitStaple);
    r.R<WORD>(r.units[1], 16, c.wUnitPunch);
    r.P().wOutputBin = 1;
    // Bit 9 alone switches stapling on here, so the check for 0x300 below also proves that a kept
    // staple gets bit 8. A dropped one must lose both bits.
    r.P().Staple.wStaple = (1u << 9) | 2;  // on, position 2
    r.P().Punch.wPunch = 1u << 15;
    r.pd.setup.wFinisherType = 1;
    r.Load();
    CDMConstraint checker(&r.pd);
    ASSERT_EQ(checker.ResolveConstraints(r.D()), S_OK) << c.name;
    const PDMAIN& p = r.P();
    EXPECT_EQ((p.Staple.wStaple & 0x300u) == 0x300u, c.bStapleKept) << c.name;
    if (!c.bStapleKept) {
      EXPECT_EQ(p.Staple.wStaple & 0x300u, 0u) << c.name;
    }
    EXPECT_EQ((p.Punch.wPunch >> 15) & 1u, c.bPunchKept ? 1u : 0u) << c.name;
    EXPECT_EQ(p.wOutputBin, 1) << c.name;
  }
}

TEST(DMConstraintResolve, PdlClassSevenEndsWithoutFinishingOrPublishing) {
  Rig r;
  r.pd.setup.bPdlId = 7;
  // The fixture's quality record is for class 5, so class 7 gets one of its own.
  const size_t q7 = r.image.Add(MD_SECTION_PDL_QUALITY, 1, MD_PDL_QUALITY_SIZE);
  r.R<WORD>(q7, 12, 7);
  PDMAIN& p = r.P();
  // From here on each option that class 7 must give up is switched on, so that a check for 0 below
  // cannot pass by chance.
  p.wOutputBin = 1;
  p.Staple.wStaple = (1u << 9) | (1u << 8) | 1;
  p.Punch.wPunch = (1u << 15) | (1u << 14);
  p.Cover.dwFlags = 1;
  p.Insert.dwFlags = 1;
  p.Interleave.dwFlags = 1;
  SetBits(p.dwFlags, {2, 6, 10, 11, 18});
  SetBits(p.dwJobRetention, {20});
  SetBits(p.JobStorage.dwAltMode, {30});
  p.wFeedingEdge = (1u << 8) | (1u << 9);
  // Both bytes are filled in because only the low one may be cleared: 0x1234 has to become 0x1200.
  p.wStapleCount = 0x1234;
  const DWORD prolog = r.AddBlock(kBlockIdPrologEpilog, 64);
  r.BlockPut<DWORD>(prolog, 16, 1);
  const DWORD basic = r.AddBlock(kBlockIdSecurityWatermark, 64);
  r.BlockPut<DWORD>(basic, 20, 1);
  const DWORD imaging = r.AddBlock(kBlockIdSecurityPackage, kSecurityPackageBlockSize);
  r.BlockPut<DWORD>(imaging, 20, 1);
  r.D()->dmTTOption = 3;
  r.Load();
  CDMConstraint checker(&r.pd);
  ASSERT_EQ(checker.ResolveConstraints(r.D()), S_OK);
  EXPECT_EQ(p.wPdlId, 7);
  // Staple and punch are not zeroed. Their on bits go and position 2 is left as the resting value.
  EXPECT_EQ(p.Staple.wStaple, 2);
  EXPECT_EQ(p.Punch.wPunch, 2);
  EXPECT_EQ(p.Cover.dwFlags & 1u, 0u);
  EXPECT_EQ(p.Insert.dwFlags & 1u, 0u);
  EXPECT_EQ(p.Interleave.dwFlags & 1u, 0u);
  EXPECT_EQ(p.dwFlags & ((1u << 2) | (1u << 6) | (1u << 10) | (1u << 11) | (1u << 18)), 0u);
  EXPECT_EQ(p.dwJobRetention & (1u << 20), 0u);
  EXPECT_EQ(p.JobStorage.dwAltMode & (1u << 30), 0u);
  EXPECT_EQ(p.wFeedingEdge & 0x300u, 0u);
  EXPECT_EQ(p.wStapleCount, 0x1200);
  EXPECT_EQ(r.BlockGet<DWORD>(prolog, 16), 0u);
  EXPECT_EQ(r.BlockGet<DWORD>(basic, 20), 0u);
  EXPECT_EQ(r.BlockGet<DWORD>(imaging, 20), 0u);
  // The option goes from 3 (DMTT_SUBDEV) to 2 (DMTT_DOWNLOAD).
  EXPECT_EQ(r.D()->dmTTOption, 2);  // language 1033: not one of the East Asian ones
  EXPECT_EQ(p.Booklet.wFlags & 3u, 0u);
}

TEST(DMConstraintResolve, CollationFollowsBufferingAndFinishing) {
  struct Case {
    const char* name;
    bool bReverse, bStaple, bStorage;
    bool bCollate, bDriverBuffers;
  } cases[] = {
      {"nothing", false, false, false, false, false},
      {"reverse order buffers and collates", true, false, false, true, true},
      {"staple collates", false, true, false, true, true},
      {"staple on a hard-disk printer", false, true, true, true, false},
  };
  // Collation shows in two places that must agree, bit 7 of pdMain's flags and dmCollate. Bit 16
  // tells whether the driver buffers the job itself. A staple asks for collation in either case,
  // but a printer with a hard disk can keep the pages, so the driver need not.
  for (const Case& c : cases) {
    Rig r;
    PDMAIN& p = r.P();
    // The finisher bin, whose unit can staple; otherwise the staple would be dropped before it
    // could ask for collation.
    p.wOutputBin = 1;
    if (c.bReverse) SetBits(p.dwFlags, {3});
    if (c.bStaple) p.Staple.wStaple = (1u << 9) | 2;
    if (c.bStorage) SetBits(r.pd.setup.dwOptionFlags, {1});
    r.Load();
    CDMConstraint checker(&r.pd);
    ASSERT_EQ(checker.ResolveConstraints(r.D()), S_OK) << c.name;
    EXPECT_EQ(((p.dwFlags >> 7) & 1u) != 0, c.bCollate) << c.name;
    EXPECT_EQ(r.D()->dmCollate, c.bCollate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE) << c.name;
    EXPECT_EQ(((p.dwFlags >> 16) & 1u) != 0, c.bDriverBuffers) << c.name;
  }
}

// ---- Blocks ----------------------------------------------------------------------------

TEST(DMConstraintBlocks, CraftedChainsAreNotReadPastTheArea) {
  struct Case {
    const char* name;
    DWORD dwFirstSize;  // size of the block before pdMain (0: pdMain first)
    DWORD dwMainSize;
    WORD wDriverExtra;
    bool bFound;
  } cases[] = {
      {"sound chain", 0, kPdMainSize, kPrivateAreaSize, true},
      {"pdMain runs past the area", 0, kPdMainSize, kPdMainSize - 8, false},
      {"a block before pdMain claims past the area", 0xFFFFFFF0u, kPdMainSize, kPrivateAreaSize, false},
      {"a block of size 0 ends the walk", 0, 0, kPrivateAreaSize, false},
      {"pdMain too short for its layout", 0, 200, kPrivateAreaSize, false},
      {"a block below header size", 8, kPdMainSize, kPrivateAreaSize, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Load();
    // The buffer ends exactly where the private area ends, so a read past the area would also
    // leave the buffer.
    std::vector<BYTE> dm(kDevModeWPublicSize + c.wDriverExtra, 0);
    auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
    d->dmSize = kDevModeWPublicSize;
    d->dmDriverExtra = c.wDriverExtra;
    DWORD at = 0;
    // pdMain is put where a walk would arrive that stepped by the header length and ignored the
    // claimed size. It must still not be found.
    if (c.dwFirstSize) {
      const PrivateBlockHeader first{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0,
                                     c.dwFirstSize};
      std::memcpy(dm.data() + kArea, &first, sizeof(first));
      at = 16;  // pdMain right behind the first header
    }
    // Written only if the header itself fits into the area.
    if (at + 16 <= c.wDriverExtra) {
      const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, c.dwMainSize};
      std::memcpy(dm.data() + kArea + at, &main, sizeof(main));
    }
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.FindMain(d) != nullptr, c.bFound) << c.name;
    const std::vector<BYTE> before = dm;
    // A chain that is refused must also stop the whole check, with the DEVMODE left as it was.
    if (!c.bFound) {
      EXPECT_EQ(checker.ResolveConstraints(d), S_FALSE) << c.name;
      EXPECT_EQ(dm, before) << c.name;
    }
  }
}

TEST(DMConstraintBlocks, ShortOlderBlocksAreNotWrittenAtFixedOffsets) {
  // A poster block of an older version, only a header long: its tiles word
  // at +28 lies outside it and is neither read nor written.
  Rig r;
  // Two pages per sheet conflict with a poster, so the check has a reason to reset the tiles word
  // and must be held back by the block's length.
  r.P().Nup.wPagesPerSheet = 2;
  const DWORD poster = r.AddBlock(kBlockIdPoster, 16, 300);
  const DWORD after = r.AddBlock(kBlockIdWatermark, kWatermarkBlockSize);
  r.BlockPut<DWORD>(after, 12 + 16, 0xA5A5A5A5u);  // the word +28 of the poster block would land here
  r.Load();
  CDMConstraint checker(&r.pd);
  checker.CheckPosterConflicts(r.D());
  EXPECT_EQ(r.BlockGet<DWORD>(poster, 12), 16u);
  EXPECT_EQ(r.BlockGet<DWORD>(after, 28), 0xA5A5A5A5u);
}

// ---- Model-level capability tests ----------------------------------------------------

TEST(DMConstraintModel, JobStorageAndBoxesTruthTable) {
  // The columns s8 and model are the two sides of a question: what is installed, as bits of
  // setup.dwOptionFlags (1 for the hard disk, 21 for the RAM disk), and what the model can have.
  // Most of the answers need both.
  struct Case {
    const char* name;
    FlagList model;
    std::initializer_list<int> s8;
    BYTE bPdl;
    WORD wModelClass;
    DWORD dwVmbCount;  // 0: value absent
    bool bStorage, bVmb, bUserBox, bQuickCopy, bProofHold, bCodeJob;
  } cases[] = {
      {"no storage at all", {}, {}, 5, 0, 1, false, false, false, false, false, true},
      {"hard disk model with its disk", {mh::kDiskStorage}, {1}, 5, 0, 3, true, true, false, true, true, true},
      {"PDL class 7 has no job storage", {mh::kDiskStorage}, {1}, 7, 0, 3, false, true, false, true, true, true},
      {"RAM disk without hard disk", {mh::kDiskStorage}, {21}, 5, 0, 3, true, true, false, true, true, true},
      {"VMB count 0 hides the mailbox", {mh::kDiskStorage}, {1}, 5, 0, 0, true, false, false, true, true, true},
      {"user-box model offers no mailbox", {mh::kDiskStorage, mh::kUserBox}, {1}, 5, 0, 3, true, false, true, true,
       true, true},
      {"user box without disk needs bit 4", {mh::kDiskStorage, mh::kUserBox}, {}, 5, 0, 3, false, false, false, false,
       false, true},
      {"user box without disk, bit 4", {mh::kDiskStorage, mh::kStoredJobBarcode, mh::kUserBox}, {}, 5, 0, 3, false,
       false, true, false, false, false},
      {"memory storage", {mh::kRamDisk, mh::kMemoryStorage}, {2}, 5, 0, 3, true, false, false, false, true, true},
      {"disk model without disk", {mh::kDiskStorage, mh::kDeviceStorage}, {}, 5, 3, 3, true, false, false, false,
       false, false},
      {"PDL 3 without 190 bit 22 hides the mailbox", {mh::kDiskStorage}, {1}, 3, 0, 3, true, false, false, true, true,
       true},
  };
  for (const Case& c : cases) {
    Rig r;
    // Removes the duplex, punch and booklet flags of the fixture, so the word holds just what the
    // case lists.
    r.H<DWORD>(190, 0);
    r.Flags(c.model);
    r.H<WORD>(184, c.wModelClass);
    SetBits(r.pd.setup.dwOptionFlags, c.s8);
    r.pd.setup.bPdlId = c.bPdl;
    // A column value of 1 stores a count of 0, and a column value of 0 stores nothing. That way
    // the table can tell a stored zero from an absent value.
    if (c.dwVmbCount) r.pd.SetDword("JtVMBCount", c.dwVmbCount == 1 ? 0 : c.dwVmbCount);
    r.Load();
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.IsJobStorageAvailable(), c.bStorage) << c.name;
    EXPECT_EQ(checker.IsVirtualMailBoxAvailable(), c.bVmb) << c.name;
    EXPECT_EQ(checker.IsUserBoxAvailable(), c.bUserBox) << c.name;
    EXPECT_EQ(checker.IsQuickCopyAvailable(), c.bQuickCopy) << c.name;
    // Stored jobs share the expectation of quick copy, and private print that of proof and hold,
    // because each pair depends on the same conditions here.
    EXPECT_EQ(checker.IsStoredJobAvailable(), c.bQuickCopy) << c.name;
    EXPECT_EQ(checker.IsProofHoldAvailable(), c.bProofHold) << c.name;
    EXPECT_EQ(checker.IsPrivatePrintAvailable(), c.bProofHold) << c.name;
    EXPECT_EQ(checker.IsCodeJobAvailable(), c.bCodeJob) << c.name;
    // Support is a matter of the model's flag alone, whatever is installed. A model has either
    // user boxes or the virtual mailbox, so the two answers are opposites.
    EXPECT_EQ(checker.IsUserBoxSupported(), mdtest::Lists(c.model, mh::kUserBox)) << c.name;
    EXPECT_EQ(checker.IsVirtualMailBoxSupported(), !mdtest::Lists(c.model, mh::kUserBox)) << c.name;
  }
}

// The method names do not tell which bins are asked. HasStapleFinisher looks at enabled bins,
// while HasOffsetOption looks at any bin. With the finisher bin disabled, the two differ although
// the same unit staples and offsets.
TEST(DMConstraintModel, FinishersSeparationAndPunchRestriction) {
  Rig r;
  r.HBits(198, {29});
  // The finisher bin (whose unit staples and offsets) is not enabled by the entry code.
  r.R<DWORD>(r.code, 20, 0x1);
  // Class 3 with family 79 is what makes this a punch-restricted model; the second fixture below
  // leaves both alone and is not restricted.
  r.ClassFamily(3, 79);
  r.Load();
  CDMConstraint checker(&r.pd);
  EXPECT_FALSE(checker.HasStapleFinisher());  // enabled bins only
  EXPECT_TRUE(checker.IsPunchSupported());
  EXPECT_TRUE(checker.HasOffsetOption());     // any bin's unit
  EXPECT_FALSE(checker.IsOffsetAvailable());  // enabled bins only
  EXPECT_TRUE(checker.HasRotateSeparation());
  EXPECT_FALSE(checker.IsRotateSeparationAvailable());  // no storage
  EXPECT_TRUE(checker.IsSeparationSupported());
  EXPECT_TRUE(checker.IsPunchRestrictedModel());
  EXPECT_FALSE(checker.IsLocalPort());  // no printer information
  // With the bin enabled.
  Rig r2;
  r2.Load();
  CDMConstraint checker2(&r2.pd);
  EXPECT_TRUE(checker2.HasStapleFinisher());
  EXPECT_TRUE(checker2.IsOffsetAvailable());
  EXPECT_TRUE(checker2.IsSeparationSupported());  // by the offsetting unit
  EXPECT_FALSE(checker2.IsPunchRestrictedModel());
}

// LPT1: and FILE: count as local by their names alone, without being added here. Other ports are
// judged by the description the spooler has for them: USB007 is local, and the unregistered USB999
// is not. The name is compared with its letter case, so "lpt1:" fails.
TEST(DMConstraintModel, LocalPortByNameOrDescription) {
  struct Port {
    const char16_t* name;
    const char16_t* description;
  } ports[] = {{u"USB007", u"Virtual printer port for USB"},
               {u"IP_10.1.2.3", u"Standard TCP/IP Port"},
               {u"COM9:", u"Local Port"},
               {u"NUL7", u"Fax redirector"}};
  for (const Port& port : ports) ASSERT_TRUE(zv::spooler::AddPort(port.name, u"ZV Monitor", port.description));
  struct Case {
    const char16_t* port;
    bool expected;
  } cases[] = {{u"LPT1:", true},  {u"FILE:", true},         {u"USB007", true}, {u"IP_10.1.2.3", false},
               {u"COM9:", true},  {u"NUL7", false},         {u"USB999", false}, {u"lpt1:", false}};
  for (const Case& c : cases) {
    Rig r;
    r.pd.port = c.port;
    r.Load();
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.IsLocalPort(), c.expected) << zv::Utf16ToUtf8(c.port);
  }
  // The ports live in the spooler and not in the fixture, so they are removed for the tests that
  // follow.
  for (const Port& port : ports) EXPECT_TRUE(zv::spooler::DeletePort(port.name));
}

// Neither a setup record nor a model is present. The questions must answer no and must not read
// through the missing pointers.
TEST(DMConstraintModel, NoSetupOrHeaderAnswersNo) {
  ConstraintPrinterData bare;
  CDMConstraint checker(&bare);
  EXPECT_FALSE(checker.HasStapleFinisher());
  EXPECT_FALSE(checker.IsJobStorageAvailable());
  EXPECT_FALSE(checker.IsCodeJobAvailable());
  EXPECT_FALSE(checker.IsDuplexAvailable(nullptr, true));
}

// ---- Quality defaults, default marks and sizes ------------------------------------------

TEST(DMConstraintQuality, PdlQualityDefaultsByDevModeResolution) {
  struct Case {
    const char* name;
    SHORT sYResolution;
    DWORD dwResolution;
    LONG nKind;
    DWORD dwExpectedDpi;
  } cases[] = {
      {"same resolution takes the default kind", 600, 600, 2, 600},
      {"resolution 1 takes the default kind", 300, 1, 2, 600},
      {"a different resolution gives kind 3", 1200, 600, 3, 300},
  };
  // The DEVMODE's resolution is compared with the one in pdMain. If they agree, or pdMain holds 1,
  // the record's default kind 2 applies: index 2, 600 dpi. If they differ, as with 1200 against
  // 600, kind 3 applies: index 3, 300 dpi.
  for (const Case& c : cases) {
    Rig r;
    r.D()->dmYResolution = c.sYResolution;
    r.P().dwResolution = c.dwResolution;
    // A level other than 0, so that the reset to 0 checked below is visible.
    SetLeanPrint(r.P(), 2);
    r.Load();
    CDMConstraint checker(&r.pd);
    checker.ApplyPdlQualityDefaults(r.D());
    const PDMAIN& p = r.P();
    EXPECT_EQ(p.dwQualityMode, c.nKind) << c.name;
    EXPECT_EQ(p.dwResolution, c.dwExpectedDpi) << c.name;
    // The result has to be written to three places, pdMain and both DEVMODE resolution fields, or
    // applications and driver would disagree.
    EXPECT_EQ(r.D()->dmPrintQuality, static_cast<SHORT>(c.dwExpectedDpi)) << c.name;
    EXPECT_EQ(r.D()->dmYResolution, static_cast<SHORT>(c.dwExpectedDpi)) << c.name;
    EXPECT_EQ((p.dwFlags >> 4) & 1u, 1u) << c.name;
    EXPECT_EQ((p.dwFlags >> 20) & 0xFu, 0u) << c.name;
    EXPECT_EQ(p.dwProfileItem99, 5u) << c.name;
    EXPECT_EQ(p.dwCustomResolution, 300u) << c.name;  // record +44 is 3
  }
}

TEST(DMConstraintQuality, ImagingDefaultsKeepTheImagingMark) {
  Rig r;
  // Bits 26 and 28 read upwards from bit 26 give 0b101, which is 5.
  r.HBits(194, {26, 28});  // model kind 5
  PDMAIN& p = r.P();
  // Some imaging settings are moved off their defaults first, so that the reset has something to
  // undo.
  p.wColorTableId = 21;
  p.sMonoBrightness = 10;
  p.ColorAdj.fHueRed = 3.0f;
  p.dwResolution = 1200;
  const DWORD imaging = r.AddBlock(kBlockIdSecurityPackage, kSecurityPackageBlockSize);
  // The word at +20 of this block is the mark that says the imaging settings are the defaults. In
  // the watermark block the word at +20 switches the watermark on.
  r.BlockPut<DWORD>(imaging, 20, 1);
  const DWORD watermark = r.AddBlock(kBlockIdWatermark, kWatermarkBlockSize);
  r.BlockPut<DWORD>(watermark, 20, 1);
  r.Load();
  CDMConstraint checker(&r.pd);
  checker.ApplyImagingDefaults(r.D());
  EXPECT_EQ(r.BlockGet<DWORD>(watermark, 20), 0u);
  EXPECT_EQ(p.wColorTableId, 0);
  EXPECT_EQ(p.dwResolution, 600u);
  EXPECT_EQ(p.dwQualityMode, 3);  // the PDL has no quality table of its own
  EXPECT_EQ(r.D()->dmICMMethod, DMICMMETHOD_NONE);
  // The mark survives as long as the settings still equal the defaults just applied. One different
  // value, the contrast below, is enough to clear it.
  checker.UpdateImagingDefaultFlag(r.D());
  EXPECT_EQ(r.BlockGet<DWORD>(imaging, 20), 1u);
  // A changed imaging setting clears it.
  p.sMonoContrast = 5;
  checker.UpdateImagingDefaultFlag(r.D());
  EXPECT_EQ(r.BlockGet<DWORD>(imaging, 20), 0u);
}

TEST(DMConstraintQuality, BasicMarkClearedByLayoutAndQualityTakenBack) {
  struct Case {
    const char* name;
    WORD wPagesPerSheet;
    bool bKept;
  } cases[] = {{"one page per sheet keeps the mark", 1, true}, {"two pages per sheet clear it", 2, false}};
  for (const Case& c : cases) {
    Rig r;
    const DWORD basic = r.AddBlock(kBlockIdSecurityWatermark, 64);
    r.BlockPut<DWORD>(basic, 20, 1);
    r.Load();
    CDMConstraint checker(&r.pd);
    checker.ApplyImagingDefaults(r.D());
    PDMAIN& p = r.P();
    // This flag and the one in dwPrintSize are set in both cases, so pages per sheet is the only
    // difference between them.
    SetBits(p.dwFlags, {17});
    SetBits(p.dwPrintSize, {31});
    p.Nup.wPagesPerSheet = c.wPagesPerSheet;
    // The printer's defaults: quality kind 0 (1200 dpi).
    r.pd.defaultDevMode = mdtest::MakeDevMode(9);
    // Quality kind 0 leads to index 0, id 101 and 1200 dpi. The resolution in force after
    // ApplyImagingDefaults is 600, so a change to 1200 shows that the printer's own quality was
    // taken back along with the mark.
    reinterpret_cast<PDMAIN*>(r.pd.defaultDevMode.data() + kArea)->dwQualityMode = 0;
    checker.UpdateBasicDefaultFlag(r.D());
    EXPECT_EQ(r.BlockGet<DWORD>(basic, 20), c.bKept ? 1u : 0u) << c.name;
    EXPECT_EQ(p.dwResolution, c.bKept ? 600u : 1200u) << c.name;
    if (!c.bKept) {
      EXPECT_EQ(p.dwQualityMode, 0) << c.name;
      EXPECT_EQ(p.wQualityIdx, 101) << c.name;
      EXPECT_EQ(r.D()->dmPrintQuality, 1200) << c.name;
    }
  }
}

TEST(DMConstraintQuality, CustomPaperInThousandthsOfAnInch) {
  // Custom entry 0: 8500 x 11000 thousandths of an inch is 2159 x 2794
  // tenths of a millimetre, exactly the model's Letter size: 100 % both ways.
  Rig r;
  // An entry has 48 bytes with the width at +32, the length at +36 and the unit at +40. Unit 0
  // means thousandths of an inch: 8500 x 0.254 = 2159 and 11000 x 0.254 = 2794.
  std::vector<BYTE> entry(48, 0);
  const DWORD w = 8500, l = 11000, unit = 0;
  std::memcpy(entry.data() + 32, &w, 4);
  std::memcpy(entry.data() + 36, &l, 4);
  std::memcpy(entry.data() + 40, &unit, 4);
  r.pd.SetDword("JtCPSCount", 1);
  r.pd.values["JtCPSData"] = entry;
  r.P().Paper.wPaperSizeIdx = 2;  // the first custom size behind the two model sizes
  r.Load();
  CDMConstraint checker(&r.pd);
  DWORD h = 0, v = 0;
  // The second argument is the index of the size to print on, here 1 for Letter.
  EXPECT_EQ(checker.GetFitScale(r.D(), 1, &h, &v, true), 100u);
  EXPECT_EQ(h, 100u);
  EXPECT_EQ(v, 100u);
  BYTE out[48] = {};
  EXPECT_TRUE(checker.GetCustomPaperRecord(0, out));
  EXPECT_FALSE(checker.GetCustomPaperRecord(1, out));
  // A count beyond the stored entries is cut to them.
  r.pd.SetDword("JtCPSCount", 5);
  EXPECT_TRUE(checker.GetCustomPaperRecord(0, out));
  EXPECT_FALSE(checker.GetCustomPaperRecord(2, out));
  // One byte short of an entry: a partial entry must not be read, even though the count says 5.
  r.pd.values["JtCPSData"].resize(47);
  EXPECT_FALSE(checker.GetCustomPaperRecord(0, out));
}

TEST(DMConstraintQuality, DefaultPaperCodeAndIndex) {
  struct Case {
    WORD wLanguage, wDefaultPaper;
    SHORT sExpected;
  } cases[] = {{1033, 0, 1}, {1031, 0, 9}, {1033, 1, 27}, {1031, 2, -1}};
  // With wDefaultPaper 0 the language decides: 1033 (US English) gives Letter, code 1, and 1031
  // (German) gives A4, code 9. The value 1 gives code 27, and the value 2 gives -1 for no code.
  for (const Case& c : cases) {
    Rig r;
    r.pd.wLanguage = c.wLanguage;
    r.P().wDefaultPaper = c.wDefaultPaper;
    r.Load();
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.GetDefaultPaperCode(r.D()), c.sExpected) << c.wLanguage << " " << c.wDefaultPaper;
  }
  Rig r;
  r.Load();
  CDMConstraint checker(&r.pd);
  r.D()->dmPaperSize = 1;
  EXPECT_EQ(checker.FindPaperSizeIndex(r.D()), 1);
  // The model has no size with code 70, and the answer is 0, the same as for A4. An index of 0
  // therefore does not prove a match.
  r.D()->dmPaperSize = 70;
  EXPECT_EQ(checker.FindPaperSizeIndex(r.D()), 0);
}

// ---- Buffering ------------------------------------------------------------------------

TEST(DMConstraintBuffering, DocumentBufferingTable) {
  // The flags column holds bits of pdMain's dwFlags: 3 is reverse order, 12 is face up and 19 is a
  // plain bin. For face-up output the two switches work in opposite ways. On a model with 198 bit
  // 10 the pages need turning unless reverse order is asked for; with setup bit 9 they need
  // turning when it is.
  struct Case {
    const char* name;
    FlagList model;
    std::initializer_list<int> s8, flags;
    DWORD dwCovers;
    WORD wPagesPerSheet, wDuplex;
    bool expected;
  } cases[] = {
      {"nothing", {}, {}, {}, 0, 1, 0, false},
      {"covers", {}, {}, {}, 1, 1, 0, true},
      {"covers on a model with 190 bit 19", {mh::kMainTrayDelivery}, {}, {}, 1, 2, 0, false},
      {"duplex by hand", {}, {}, {}, 0, 1, 2, true},
      {"two pages per sheet", {}, {}, {}, 0, 2, 0, true},
      {"reverse order", {}, {}, {3}, 0, 1, 0, true},
      {"reverse order into a plain bin", {}, {}, {3, 19}, 0, 1, 0, false},
      {"face up, reverse order off, 198 bit 10", {mh::kReversesNupDuplex}, {}, {12}, 0, 1, 0, true},
      {"face up, reverse order on, 198 bit 10", {mh::kReversesNupDuplex}, {}, {12, 3}, 0, 1, 0, false},
      {"face up, setup bit 9, reverse order on", {}, {9}, {12, 3}, 0, 1, 0, true},
      {"face up, setup bit 9, reverse order off", {}, {9}, {12}, 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.H<DWORD>(190, 0);
    r.Flags(c.model);
    SetBits(r.pd.setup.dwOptionFlags, c.s8);
    PDMAIN& p = r.P();
    SetBits(p.dwFlags, c.flags);
    p.Cover.dwFlags = c.dwCovers;
    p.Nup.wPagesPerSheet = c.wPagesPerSheet;
    p.Duplex.wFlags = c.wDuplex;
    r.Load();
    // Called without a checker, since the decision rests on the model header, pdMain and the setup
    // record alone.
    EXPECT_EQ(buffering::CheckBufferingReq(r.pd.GetModelHeader(), &p, &r.pd.setup), c.expected) << c.name;
  }
}

TEST(DMConstraintBuffering, CollatedCopiesOnAPrinterThatCannotStore) {
  // Collated copies have to be buffered by the driver if nothing on the printer can store them. A
  // hard disk, a RAM disk or a storing model each lifts this. Bin kind 18 lifts it too, unless bit
  // 12 of wMailbox chooses a mailbox.
  struct Case {
    const char* name;
    std::initializer_list<int> s8;
    WORD wBinKind, wMailbox;
    bool bModelStores;
    bool expected;
  } cases[] = {
      {"collated, no storage", {}, 20, 0, false, true},
      {"collated into bin kind 18", {}, 18, 0, false, false},
      {"collated into bin kind 18, mailbox chosen", {}, 18, 1u << 12, false, true},
      {"collated with a hard disk", {1}, 20, 0, false, false},
      {"collated with a RAM disk", {21}, 20, 0, false, false},
      {"collated on a model that stores jobs", {}, 20, 0, true, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.R<WORD>(r.bins[1], 14, c.wBinKind);
    if (c.bModelStores) r.HBits(190, {18});
    SetBits(r.pd.setup.dwOptionFlags, c.s8);
    PDMAIN& p = r.P();
    // Bit 7 is the collate flag. It is set in each case, so the storage and the bin decide.
    SetBits(p.dwFlags, {7});
    p.wOutputBin = 1;
    p.wMailbox = c.wMailbox;
    r.Load();
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.IsBufferingReq(r.pd.GetModelHeader(), &p, &r.pd.setup), c.expected) << c.name;
    EXPECT_EQ(buffering::ModelNeedsBuffering(r.pd.GetModelHeader()), c.bModelStores) << c.name;
  }
}

// ---- Finishing and paper rules ------------------------------------------------------------

TEST(DMConstraintFinishing, ModelOnlyQuestions) {
  // A null DEVMODE is valid together with true, which asks what the model and its installed
  // options can do. With false the question is about a given DEVMODE, so null has to answer no.
  struct Case {
    const char* name;
    FlagList model;
    std::initializer_list<int> s8;
    BYTE bPdl;
    bool bDuplex, bBooklet, bPunch;
  } cases[] = {
      {"built-in duplex unit", {mh::kDuplexStandard, mh::kBookletOffered, mh::kPunchUnit}, {}, 5, true, true, true},
      {"PDL class 4", {mh::kDuplexStandard, mh::kBookletOffered, mh::kPunchUnit}, {}, 4, false, false, true},
      {"PDL class 7", {mh::kDuplexStandard, mh::kBookletOffered, mh::kPunchUnit}, {}, 7, true, false, true},
      {"optional duplex unit not installed", {mh::kDuplexUnit, mh::kBookletLinkedDuplex}, {}, 5, false, false, false},
      {"optional duplex unit installed", {mh::kDuplexUnit, mh::kBookletLinkedDuplex}, {0}, 5, true, true, false},
      {"duplex by hand on any port", {mh::kManualDuplexModel}, {13}, 5, true, false, false},
      {"duplex by hand, remote port", {mh::kManualDuplexModel}, {}, 5, false, false, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.H<DWORD>(190, 0);
    r.Flags(c.model);
    // Bit 0 reports the optional duplex unit as installed. Bit 13 allows duplex by hand on any
    // port; without it the port must be local, and the fixture has no port at all.
    SetBits(r.pd.setup.dwOptionFlags, c.s8);
    r.pd.setup.bPdlId = c.bPdl;
    r.Load();
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.IsDuplexAvailable(nullptr, true), c.bDuplex) << c.name;
    EXPECT_EQ(checker.IsBookletAvailable(nullptr, true), c.bBooklet) << c.name;
    EXPECT_EQ(checker.IsPunchAvailable(nullptr, true), c.bPunch) << c.name;
    EXPECT_FALSE(checker.IsDuplexAvailable(nullptr, false)) << c.name;
    EXPECT_FALSE(checker.IsPunchAvailable(nullptr, false)) << c.name;
  }
}

// The limits are in hundredths of a millimetre and the sizes are converted before comparing. A
// width of 1000 tenths becomes 10000, below 14800. A length of 17100 thousandths of an inch
// becomes 43434, above 43200.
TEST(DMConstraintFinishing, CustomSizeRules) {
  struct Case {
    const char* name;
    LONG lWidth, lLength;
    DWORD dwUnit;
    bool bDuplex;
  } cases[] = {
      {"inside the limits, tenths of a millimetre", 2000, 2800, 2, true},
      {"too narrow", 1000, 2800, 2, false},
      {"inside, thousandths of an inch", 8000, 11000, 0, true},
      {"too long, thousandths of an inch", 8000, 17100, 0, false},
      {"negative width from a damaged block", -5, 2800, 2, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.HBits(198, {7});
    r.H<WORD>(230, 14800);  // duplex limits, hundredths of a millimetre
    r.H<WORD>(232, 21000);
    r.H<WORD>(234, 29700);
    r.H<WORD>(236, 43200);
    PDMAIN& p = r.P();
    // The model has sizes 0 and 1, so index 2 is the first behind them and means a custom size.
    p.Paper.wDestPaperSizeIdx = 2;  // custom
    p.wOutputBin = 1;
    p.DestCustomPaper.dwWidth = c.lWidth;
    p.DestCustomPaper.dwLength = c.lLength;
    p.DestCustomPaper.dwUnit = c.dwUnit;
    r.Load();
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.IsDuplexPaperSize(r.D()), c.bDuplex) << c.name;
    // Only the duplex answer depends on the measures. Stapling is refused and a booklet accepted
    // for the custom size in each row, including the negative one.
    EXPECT_FALSE(checker.IsStapleAllowedForPaperSize(r.D())) << c.name;
    EXPECT_TRUE(checker.IsBookletPaperSize(r.D())) << c.name;
  }
}

TEST(DMConstraintFinishing, SourceRangeOfACustomSize) {
  // The source takes widths of 980 to 2970 and lengths of 1480 to 4320 tenths of a millimetre,
  // with both ends included. In inches the upper limits are cut to tens: 2970 / 0.254 = 11692.9
  // becomes 11690, and 4320 / 0.254 = 17007.9 becomes 17000.
  struct Case {
    LONG lWidth, lLength;
    DWORD dwUnit;
    bool expected;
  } cases[] = {
      {2970, 4320, 2, true},   {980, 1480, 2, true},    {979, 1480, 2, false}, {2970, 4321, 2, false},
      {11690, 17000, 0, true},  // 2970 -> 11690, 4320 -> 17000 thousandths of an inch
      {11700, 17000, 0, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Load();
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.IsCustomSizeInSourceRange(0, c.lWidth, c.lLength, c.dwUnit), c.expected)
        << c.lWidth << " x " << c.lLength << " unit " << c.dwUnit;
  }
  Rig r;
  r.Load();
  CDMConstraint checker(&r.pd);
  // The model has one source, so index 3 does not exist and must answer no.
  EXPECT_FALSE(checker.IsCustomSizeInSourceRange(3, 2000, 2000, 2));
}

TEST(DMConstraintFinishing, SourceMaskBelowTheIndexAllows) {
  Rig r(3);  // sizes 0-4; the mask 0b10 has its highest bit at 1
  // The mask speaks for indexes up to its highest set bit. Index 0 has a clear bit below it and is
  // refused, while 2 and 3 lie above it and are allowed.
  r.R<ULONGLONG>(r.source, 16, 0x2);
  struct Case {
    WORD wIndex;
    bool expected;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false /* code 266 */}};
  for (const Case& c : cases) {
    r.P().Paper.wDestPaperSizeIdx = c.wIndex;
    r.Load();
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.IsPaperSizeAllowedForSource(r.D()), c.expected) << c.wIndex;
  }
}

TEST(DMConstraintFinishing, SecondStapleModeAtEdgePositionFour) {
  Rig r;
  r.HBits(218, {3});
  r.HBits(210, {17});
  // The paper record has separate permissions for the two staple modes, at +44 and +56. Both are
  // cleared, so a yes below can only come from the edge rule.
  r.R<BYTE>(r.sizes[0], 44, 0);  // no staple or punch on A4 in either mode
  r.R<BYTE>(r.sizes[0], 56, 0);
  r.R<WORD>(r.sizes[0], 46, 0);
  PDMAIN& p = r.P();
  p.wOutputBin = 1;
  p.dwFold2 = 1u << 2;
  // Bit 9 switches the feeding edge on and the low bits hold its position. Position 4 lifts the
  // paper's refusal, and position 2 further down leaves it in force.
  p.wFeedingEdge = (1u << 9) | 4;
  r.Load();
  CDMConstraint checker(&r.pd);
  EXPECT_TRUE(checker.IsStapleAllowedForPaperSize(r.D()));
  EXPECT_TRUE(checker.IsStapleAvailable(r.D()));
  EXPECT_TRUE(checker.IsPunchAvailable(r.D()));
  p.wFeedingEdge = (1u << 9) | 2;
  EXPECT_FALSE(checker.IsStapleAllowedForPaperSize(r.D()));
  EXPECT_FALSE(checker.IsPunchAvailable(r.D()));
}

TEST(DMConstraintFinishing, ReverseOrderAnswers) {
  // The answer has three values: 0 for no, 1 for free and 2 for available although a booklet is
  // on. The last needs face-up output and setup bit 9, and a model with 198 bit 10 takes it away
  // again.
  struct Case {
    const char* name;
    std::initializer_list<int> flags;
    FlagList model;
    std::initializer_list<int> s8;
    bool bBooklet;
    INT expected;
  } cases[] = {
      {"free", {}, {}, {}, false, 1},
      {"booklet busy", {}, {}, {}, true, 0},
      {"booklet, face up, setup bit 9", {12}, {}, {9}, true, 2},
      {"booklet, face up, 198 bit 10", {12}, {mh::kReversesNupDuplex}, {9}, true, 0},
      {"plain bin", {19}, {}, {}, false, 0},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Flags(c.model);
    SetBits(r.pd.setup.dwOptionFlags, c.s8);
    SetBits(r.P().dwFlags, c.flags);
    if (c.bBooklet) r.P().Booklet.wFlags = 1;
    r.Load();
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.IsReverseOrderAvailable(r.D()), c.expected) << c.name;
  }
  // ApplyConstraints keeps reverse order for 1 and 2.
  Rig r;
  SetBits(r.pd.setup.dwOptionFlags, {9});
  SetBits(r.P().dwFlags, {3, 12});
  r.P().Booklet.wFlags = 1;
  r.Load();
  CDMConstraint checker(&r.pd);
  ASSERT_EQ(checker.IsReverseOrderAvailable(r.D()), 2);
  // A caller that tested for 1 alone would switch reverse order off here.
  checker.ApplyConstraints(r.D());
  EXPECT_EQ((r.P().dwFlags >> 3) & 1u, 1u);
}

TEST(DMConstraintFinishing, CentreStitchSwitchesBookletShortEdgeAndTwoPages) {
  Rig r;
  // Centre stitching is a separate ability of the unit, so the staple field set in the fixture is
  // not enough.
  r.R<BYTE>(r.units[1], 19, 1);  // the finisher's unit centre-stitches
  r.HBits(190, {13});
  PDMAIN& p = r.P();
  p.Staple.wStaple = (1u << 9) | 1;  // centre stitch
  // Duplex starts on with mode 2, the long edge. A centre-stitched booklet folds along the short
  // edge, so it has to become 3.
  p.Duplex.wFlags = 1;
  p.Duplex.wDuplex = 2;
  r.Load();
  CDMConstraint checker(&r.pd);
  // No output bin was chosen, so the index is still 0 at this point. The method has to find a bin
  // whose unit stitches and then bring booklet, duplex and pages per sheet in line with it.
  checker.ResolveFinishingOutputBin(r.D());
  EXPECT_EQ(p.wOutputBin, 1);  // the centre-stitch bin
  EXPECT_EQ(p.Booklet.wFlags & 1u, 1u);
  // The mode lies in the low 14 bits; the two bits above are masked off.
  EXPECT_EQ(p.Duplex.wDuplex & 0x3FFFu, 3u);
  EXPECT_EQ(p.Nup.wPagesPerSheet, 2);
  EXPECT_EQ(p.Nup.wOrder, 12);
  EXPECT_EQ((p.Nup.dwFlags >> 3) & 1u, 1u);
}

TEST(DMConstraintFinishing, StapleChoosesTheFinisherBin) {
  Rig r;
  PDMAIN& p = r.P();
  p.Staple.wStaple = (1u << 9) | 2;
  // Two options that do not go together with a staple and have to be cleared along with the change
  // of bin.
  SetBits(p.dwFlags, {10, 6});
  r.Load();
  CDMConstraint checker(&r.pd);
  checker.ResolveFinishingOutputBin(r.D());
  EXPECT_EQ(p.wOutputBin, 1);
  EXPECT_EQ(p.dwFlags & ((1u << 10) | (1u << 6)), 0u);
  EXPECT_EQ((p.dwFlags >> 19) & 1u, 0u);  // bin 1 is not kind 0 / sub-kind 0
}

// Each conflicting case changes one layout value from the plain one: pages per sheet, the scale or
// the gutter. Any one of them must end the poster.
TEST(DMConstraintFinishing, PosterStaysOnlyWithoutLayoutConflicts) {
  struct Case {
    const char* name;
    WORD wPagesPerSheet, wScale;
    double dGutter;
    bool bKept;
  } cases[] = {
      {"plain", 1, 100, 0.0, true},
      {"two pages per sheet", 2, 100, 0.0, false},
      {"scaled", 1, 90, 0.0, false},
      {"margin shift", 1, 100, 0.3, false},
  };
  for (const Case& c : cases) {
    Rig r;
    PDMAIN& p = r.P();
    p.Nup.wPagesPerSheet = c.wPagesPerSheet;
    p.Scale.wScalePercent = c.wScale;
    p.Binding.dGutter = c.dGutter;
    // The poster is recorded twice, by this flag and by the tiles word in its own block. Both have
    // to change together.
    SetBits(p.dwFlags, {28});
    const DWORD poster = r.AddBlock(kBlockIdPoster, kPosterBlockSize);
    // Two tiles in each 16-bit half of the word.
    r.BlockPut<DWORD>(poster, 28, 0x00020002u);
    r.Load();
    CDMConstraint checker(&r.pd);
    checker.CheckPosterConflicts(r.D());
    EXPECT_EQ(r.BlockGet<DWORD>(poster, 28), c.bKept ? 0x00020002u : kPosterNoTiling) << c.name;
    EXPECT_EQ((p.dwFlags >> 28) & 1u, c.bKept ? 1u : 0u) << c.name;
  }
}

TEST(DMConstraintFinishing, LongPaperLimits) {
  // The same limit is held in both units: 14020 thousandths of an inch are 356.1 mm, hence 3561
  // tenths, and 194 bit 19 raises it to 4701 tenths. A length of 18509 is long on a plain model
  // but not on one with that bit.
  struct Case {
    const char* name;
    DWORD dwClass;
    WORD wFamily;
    bool b19;
    DWORD dwLength, dwUnit;
    bool expected;
  } cases[] = {
      {"plain model, inch, at the limit", 2, 10, false, 14020, 0, true},
      {"plain model, inch, below", 2, 10, false, 14019, 0, false},
      {"plain model, tenths", 2, 10, false, 3561, 2, true},
      {"194 bit 19, inch, below", 2, 10, true, 18509, 0, false},
      {"194 bit 19, tenths, at", 2, 10, true, 4701, 2, true},
  };
  for (const Case& c : cases) {
    Rig r;
    r.ClassFamily(c.dwClass, c.wFamily);
    if (c.b19) r.HBits(194, {19});
    PDMAIN& p = r.P();
    p.Paper.wPaperSizeIdx = 2;
    p.CustomPaper.dwLength = c.dwLength;
    p.CustomPaper.dwUnit = c.dwUnit;
    r.Load();
    CDMConstraint checker(&r.pd);
    EXPECT_EQ(checker.IsLongPaper(), c.expected) << c.name;
    // The question also has a side effect: it records the answer in bNo1200Dpi. IsLongPaper takes
    // no DEVMODE, so the flag is read from the printer data's own pdMain.
    EXPECT_EQ(reinterpret_cast<PDMAIN*>(r.pd.GetMainPrivateData())->bNo1200Dpi, c.expected ? 1 : 0) << c.name;
  }
  // Device class 3, family 62: the output size's length.
  Rig r;
  r.ClassFamily(3, 62);
  r.P().Paper.wPaperSizeIdx = 2;
  // On this model the output size counts, so CustomPaper is left without a length.
  r.P().DestCustomPaper.dwLength = 19220;
  r.Load();
  CDMConstraint checker(&r.pd);
  EXPECT_TRUE(checker.IsLongPaper());
}

TEST(DMConstraintFinishing, PublishingConflicts) {
  // Covers and inserts are switched on in each case and must share one fate. They fall if a
  // setting conflicts with them under the model's rules, for example reverse order (bit 3) or
  // duplex by hand (wDuplex 2).
  struct Case {
    const char* name;
    FlagList model;
    BYTE bPdl;
    WORD wDuplex, wBooklet;
    std::initializer_list<int> flags;  // pdMain +16
    bool bPublishingKept;
  } cases[] = {
      {"PDL class 1 without 190 bit 19", {}, 1, 0, 0, {}, false},
      {"PDL class 1 with 190 bit 19", {mh::kMainTrayDelivery}, 1, 0, 0, {}, true},
      {"second rules, reverse-order conflict", {mh::kBookletLinkedDuplex}, 5, 0, 0, {3}, false},
      {"second rules, no conflict", {mh::kBookletLinkedDuplex}, 5, 0, 0, {}, true},
      {"duplex by hand on", {mh::kManualDuplexModel}, 5, 2, 0, {}, false},
      {"duplex by hand off", {mh::kManualDuplexModel}, 5, 0, 0, {}, true},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Flags(c.model);
    r.pd.setup.bPdlId = c.bPdl;
    PDMAIN& p = r.P();
    p.Cover.dwFlags = 1;
    p.Insert.dwFlags = 1;
    p.Duplex.wFlags = c.wDuplex;
    p.Booklet.wFlags = c.wBooklet;
    SetBits(p.dwFlags, c.flags);
    r.Load();
    CDMConstraint checker(&r.pd);
    checker.ResolvePublishingConflicts(r.D());
    EXPECT_EQ((p.Cover.dwFlags & 1u) != 0, c.bPublishingKept) << c.name;
    EXPECT_EQ((p.Insert.dwFlags & 1u) != 0, c.bPublishingKept) << c.name;
  }
  // Pages per sheet give way to covers when no policy forces them.
  for (bool bPolicy : {false, true}) {
    Rig r;
    PDMAIN& p = r.P();
    p.Cover.dwFlags = 1;
    p.Nup.wPagesPerSheet = 4;
    // This policy bit forces pages per sheet, so the value 4 must stay even though covers are on.
    if (bPolicy) p.Vqpm.dwPolicyFlags = 1u << 3;
    r.Load();
    CDMConstraint checker(&r.pd);
    // The second argument says whether the user has just chosen pages per sheet. With false the
    // covers win and the value goes to 1; with true pages per sheet win.
    checker.ResolveNupPublishingConflict(r.D(), false);
    EXPECT_EQ(p.Nup.wPagesPerSheet, bPolicy ? 4 : 1) << bPolicy;
    // Bit 15 notes that pages per sheet were taken back, so it has to stay clear where the policy
    // kept them.
    EXPECT_EQ((r.pd.setup.wTpdlOptions >> 15) & 1u, bPolicy ? 0u : 1u) << bPolicy;
    // Chosen pages per sheet switch the covers off instead.
    p.Nup.wPagesPerSheet = 4;
    // The covers are still on from the first call. Here they are switched off with and without the
    // policy.
    checker.ResolveNupPublishingConflict(r.D(), true);
    EXPECT_EQ(p.Cover.dwFlags & 1u, 0u) << bPolicy;
  }
}

TEST(DMConstraintResolve, CoverSidesAndCustomJobName) {
  // Bits 2 to 5 of dwPrintSides each make the cover a printed one, reported in bit 3 of dwFlags.
  // Bit 6 is derived from them and depends on the booklet: bit 4 sets it without a booklet but not
  // with one, and bit 5 sets it with a booklet.
  struct Case {
    DWORD dwSides;
    WORD wBooklet;
    bool bPrinted, bDerived;
  } cases[] = {{0, 0, false, false},        {1u << 3, 0, true, true},  {1u << 4, 0, true, true},
               {1u << 4, 1, true, false},   {1u << 5, 1, true, true},  {1u << 2, 0, true, false}};
  for (const Case& c : cases) {
    Rig r;
    PDMAIN& p = r.P();
    p.Cover.dwPrintSides = c.dwSides;
    p.Booklet.wFlags = c.wBooklet;
    // A custom job name and the wish to leave out the application name exclude each other; the
    // custom name wins and the other flag is cleared.
    p.JobName.bCustomJobName = 1;
    p.bNoApplicationName = 1;
    r.Load();
    CDMConstraint checker(&r.pd);
    ASSERT_EQ(checker.ResolveConstraints(r.D()), S_OK);
    EXPECT_EQ((p.Cover.dwFlags >> 3) & 1u, c.bPrinted ? 1u : 0u) << c.dwSides << " " << c.wBooklet;
    EXPECT_EQ((p.Cover.dwPrintSides >> 6) & 1u, c.bDerived ? 1u : 0u) << c.dwSides << " " << c.wBooklet;
    EXPECT_EQ(p.bNoApplicationName & 1u, 0u);
  }
}

// ---- The demo model ----------------------------------------------------------------------

TEST(DMConstraintDemoModel, ResolvesTheDefaultSettings) {
  // Declared before pd, so it outlives the printer data that is given its address.
  std::vector<BYTE> image;
  // A failed ASSERT in the helper would only return from the helper; the wrapper ends this test as
  // well.
  ASSERT_NO_FATAL_FAILURE(mdtest::CompileFixtureModel(image));
  ConstraintPrinterData pd;
  pd.UseSetup();
  pd.setup.bPdlId = 3;
  ASSERT_TRUE(pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  std::vector<BYTE> dm = mdtest::MakeDevMode(9);
  auto* p = reinterpret_cast<PDMAIN*>(dm.data() + kArea);
  // Neutral layout values, as in the hand-built fixture.
  p->Scale.wScalePercent = 100;
  p->Nup.wPagesPerSheet = 1;
  pd.UseDevMode(dm);
  CDMConstraint checker(&pd);
  ASSERT_EQ(checker.ResolveConstraints(reinterpret_cast<DEVMODEW*>(dm.data())), S_OK);
  // The check has to carry the PDL class from the setup record into pdMain.
  EXPECT_EQ(p->wPdlId, pd.setup.bPdlId);
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(dm.data())->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH),
            static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH));
}

}  // namespace
