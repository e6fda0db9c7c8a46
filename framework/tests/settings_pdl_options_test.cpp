// PDL options, skipping of blank pages, output switches, the compatibility
// reset and the output-bin reassignment list through the settings object.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/password_cipher.h"
#include "settings_printer_wide_fixture.h"

namespace {

using widetest::Get32;
using widetest::Put32;

// Lays out a 3302 record: PDL id at 0, announced option size at 4, option DWORDs from 8 on. The
// buffer is 612 bytes whatever size says, so a test can announce a wrong size and still hand over
// real memory. The values are copied without a bounds check; 151 of them fit.
std::vector<BYTE> Options(DWORD pdl, DWORD size, std::initializer_list<DWORD> values) {
  std::vector<BYTE> r(8 + 604, 0);
  Put32(r.data(), 0, pdl);
  Put32(r.data(), 4, size);
  size_t at = 8;
  for (DWORD v : values) {
    Put32(r.data(), at, v);
    at += 4;
  }
  return r;
}

// The three leading DWORDs land at 8, 12 and 16, the two passwords at 20 and 52 with 32 bytes
// each. The texts are copied without terminator and end only because the buffer is zeroed, so a
// password passed here must stay under 32 characters.
std::vector<BYTE> Pdf(DWORD o1, DWORD o2, DWORD level, const char* permissions, const char* open, DWORD save = 0,
                      DWORD folder = 0) {
  std::vector<BYTE> r = Options(7, 604, {o1, o2, level});
  std::memcpy(&r[20], permissions, std::strlen(permissions));
  std::memcpy(&r[52], open, std::strlen(open));
  Put32(r.data(), 84, save);
  Put32(r.data(), 88, folder);
  // Six characters and the terminator, 14 bytes in all, copied as UTF-16 to offset 92.
  const char16_t folderText[] = u"C:\\Out";
  std::memcpy(&r[92], folderText, sizeof(folderText));
  return r;
}

class PdlOptions : public widetest::PrinterWideFixture {};

TEST_F(PdlOptions, PclXlAndTpdlOptions) {
  struct Case {
    DWORD pdl;
    std::initializer_list<DWORD> values;
    DWORD flags;  // flags word 1 bits 18-22
    DWORD raster;
    WORD tpdl232;
    DWORD xl212;
  } cases[] = {
      {0, {1, 0, 0}, 1u << 18, 0, 0, 0},             // option 1 clears raster mode
      {0, {0, 1, 1}, 1u << 19, 1, 0, 4},             // options 2 and 3 leave it
      {3, {1, 1, 0}, 1u << 20, 1, 4, 0},             // TPDL options 1 and 2
      {3, {1, 0, 1}, 1u << 22, 0, 0, 0},             // option 3 clears option 1 and raster mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pdl << " " << *c.values.begin());
    // Each case starts from an empty record with raster mode on, so a case that expects 0 proves
    // that the setter cleared it.
    setup_ = PRINTER_SETUP{};
    setup_.dwRasterFlags = 1;
    std::vector<BYTE> r = Options(c.pdl, 12, c.values);
    ASSERT_EQ(dc_->SetData(3302, r.data()), 1) << Recorded();
    // Only bits 18 to 22 are compared. PDL 3 with {1, 0, 1} must show bit 22 alone: option 3 wins
    // and option 1 leaves no trace.
    EXPECT_EQ(setup_.dwOptionFlags & (0x1Fu << 18), c.flags);
    EXPECT_EQ(setup_.dwRasterFlags, c.raster);
    EXPECT_EQ(setup_.wTpdlOptions, c.tpdl232);
    EXPECT_EQ(setup_.dwPclXlOptionsEx, c.xl212);
    EXPECT_EQ(setup_.bPdlId, c.pdl);
    // The slots start at 9, a value no case expects, so a slot the getter leaves untouched fails
    // the comparison.
    std::vector<BYTE> back = Options(c.pdl, 12, {9, 9, 9});
    ASSERT_EQ(dc_->GetData(3302, back.data()), 1);
    // TPDL option 1 reads back cleared when option 3 took it away.
    std::vector<DWORD> expected(c.values);
    if (c.pdl == 3 && expected[2]) expected[0] = 0;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Get32(back.data(), 8 + 4 * i), expected[i]) << i;
  }
}

TEST_F(PdlOptions, RefusalsLeaveTheRecord) {
  struct Case {
    std::vector<BYTE> record;
    DWORD code;
  } cases[] = {
      {Options(12, 12, {}), 4},   // above 11
      {Options(1, 0, {}), 102},   // PCL5c: not the model's
      {Options(0, 16, {}), 4},    // PCL XL options are 12 bytes
      {Options(7, 12, {}), 4},    // PDF options are 604 bytes
  };
  // None of the refused records carries PDL 3, so an id stored before the check would show.
  setup_.bPdlId = 3;
  for (const Case& c : cases) {
    std::vector<BYTE> r = c.record;
    EXPECT_EQ(dc_->SetData(3302, r.data()), 0);
    EXPECT_EQ(dc_->GetLastErrorCode(), c.code);
    EXPECT_EQ(setup_.bPdlId, 3);
  }
  // The fixture's default list is 0, 3 and 7. With 1 in the list, the record that was just refused
  // with 102 is accepted.
  UseModel({.pdls = {0, 1}});
  std::vector<BYTE> r = Options(1, 0, {});
  ASSERT_EQ(dc_->SetData(3302, r.data()), 1) << "PCL5c has no options: only the byte changes";
  EXPECT_EQ(setup_.bPdlId, 1);
  // Reading is stricter than writing here: PDL 1 can be selected, but asking for its options fails
  // with 127.
  EXPECT_EQ(dc_->GetData(3302, r.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 127u);
  // The getter has its own code for a size that does not fit: 8 bytes announced for PDL 0 give
  // 105, while the setter answered 16 bytes with 4.
  r = Options(0, 8, {});
  EXPECT_EQ(dc_->GetData(3302, r.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 105u);
}

TEST_F(PdlOptions, PdfPasswordsAreStoredEnciphered) {
  UseModel({.wPdfEncryption = 1});
  std::vector<BYTE> r = Pdf(1, 1, 3, "perm", "open", 2, 2);
  ASSERT_EQ(dc_->SetData(3302, r.data()), 1) << Recorded();
  // Bits 0 and 2 belong to options 1 and 2, as the refused level further down shows; bit 1 comes
  // on as well with this record.
  EXPECT_EQ(setup_.wPdfFlags, 0x7);
  EXPECT_EQ(setup_.wPdfMarker, 2);
  EXPECT_EQ(setup_.wPdfEncryption, 3);
  EXPECT_EQ(setup_.wPdfPasswordFlags & 3, 3);
  EXPECT_NE(std::memcmp(setup_.szPdfPermissionsPassword, "perm", 4), 0) << "never in clear";
  EXPECT_EQ(ReadStoredPassword(setup_.szPdfPermissionsPassword, 32), "perm");
  EXPECT_EQ(ReadStoredPassword(setup_.szPdfOpenPassword, 32), "open");
  EXPECT_EQ(setup_.wPdfSaveToFile & 1, 1);
  // The mask keeps bits 0 to 16. Save 2 and folder 2 together leave bits 1, 8 and 16 set, which is
  // 0x10102.
  EXPECT_EQ(setup_.dwPdfSaveOptions & 0x1FFFF, 0x10102u);
  EXPECT_EQ(std::u16string(setup_.wszPdfFolder), u"C:\\Out");

  // A zeroed record goes in, so the level, the passwords and the save values can only come from
  // the setup record.
  std::vector<BYTE> back = Options(7, 604, {});
  ASSERT_EQ(dc_->GetData(3302, back.data()), 1);
  EXPECT_EQ(Get32(back.data(), 16), 3u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&back[20]), "perm");
  EXPECT_STREQ(reinterpret_cast<const char*>(&back[52]), "open");
  EXPECT_EQ(Get32(back.data(), 84), 2u);
  EXPECT_EQ(Get32(back.data(), 88), 2u);

  // Encryption off keeps level and passwords; the getter shows none.
  r = Pdf(0, 0, 0, "", "");
  ASSERT_EQ(dc_->SetData(3302, r.data()), 1);
  EXPECT_EQ(setup_.wPdfEncryption, 3);
  EXPECT_EQ(ReadStoredPassword(setup_.szPdfOpenPassword, 32), "open");
  back = Options(7, 604, {});
  ASSERT_EQ(dc_->GetData(3302, back.data()), 1);
  EXPECT_EQ(Get32(back.data(), 16), 0u);
  EXPECT_EQ(back[20], 0);
  EXPECT_EQ(back[52], 0);

  // Level 4: options 1 and 2 are already stored when the level is refused.
  r = Pdf(1, 1, 4, "", "");
  EXPECT_EQ(dc_->SetData(3302, r.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 8u);
  // The record accepted before this one had both options at 0, so these bits were left by the
  // refused call. A failing set does not roll back what it has already stored.
  EXPECT_EQ(setup_.wPdfFlags & 5, 5);
  // A password that fills its 32-byte field is refused, never cut.
  r = Pdf(0, 0, 1, "", "");
  // Bytes 52 to 83 are all filled, which leaves no room for a terminator inside the field.
  std::memset(&r[52], 'x', 32);
  EXPECT_EQ(dc_->SetData(3302, r.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 15u);
  EXPECT_EQ(ReadStoredPassword(setup_.szPdfOpenPassword, 32), "open");
  EXPECT_EQ(setup_.wPdfEncryption, 3);
  // Levels 3 and 5 need the model's word at 294.
  UseModel({});
  r = Pdf(0, 0, 5, "", "");
  EXPECT_EQ(dc_->SetData(3302, r.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 11u);
}

TEST_F(PdlOptions, SkipBlankPages) {
  setup_.bPdlId = 0;
  setup_.dwRasterFlags = 1;
  setup_.wTpdlOptions = 4;
  // The setter also writes into this record, at bytes 4 and 12, so the caller has to supply more
  // than the mode itself.
  INT r[4] = {2, 0, 0, 0};
  ASSERT_EQ(dc_->SetData(3304, r), 1) << Recorded();
  // The mode is stored from bit 25 upwards, so mode 2 appears as bit 26. Bits 18 and 22 come on
  // with it, one for PCL XL and one for TPDL, although only PDL 0 is selected.
  EXPECT_EQ(setup_.dwOptionFlags, (1u << 18) | (1u << 22) | (2u << 25));
  EXPECT_EQ(setup_.dwRasterFlags, 0u);
  EXPECT_EQ(reinterpret_cast<BYTE*>(r)[4], 1) << "raster mode saved for PCL XL";
  EXPECT_EQ(reinterpret_cast<BYTE*>(r)[12], 1) << "TPDL option 1 saved";
  EXPECT_EQ(setup_.wTpdlOptions, 0);
  EXPECT_EQ(dc_->GetLastCallName(), std::string("SetPdlOption_SkipBlankPage"));
  INT mode[1] = {9};
  ASSERT_EQ(dc_->GetData(3304, mode), 1);
  EXPECT_EQ(mode[0], 2);

  // Switching off takes the saved bytes at 4 and 12 to bring back raster mode 1 and TPDL value 4.
  // The record from the switching-on call must therefore be kept.
  r[0] = 0;  // off, with the same record
  ASSERT_EQ(dc_->SetData(3304, r), 1);
  EXPECT_EQ(setup_.dwOptionFlags, 0u);
  EXPECT_EQ(setup_.dwRasterFlags, 1u);
  EXPECT_EQ(setup_.wTpdlOptions, 4);

  r[0] = 1;
  ASSERT_EQ(dc_->SetData(3304, r), 1);
  // Mode 1 uses bits 23 and 24 in place of 18 and 22; bit 25 is the mode itself.
  EXPECT_EQ(setup_.dwOptionFlags, (1u << 23) | (1u << 24) | (1u << 25));

  setup_ = PRINTER_SETUP{};
  setup_.bPdlId = 11;  // XPS
  Mark();
  r[0] = 1;
  EXPECT_EQ(dc_->SetData(3304, r), 0);
  // The refusal records no error of its own, so the mark set beforehand is still there and only
  // the return value tells of the failure.
  EXPECT_EQ(Recorded(), "Mark/77");
  EXPECT_EQ(setup_.dwOptionFlags, 0u);
}

TEST_F(PdlOptions, OutputSwitchesAndCompatibilityReset) {
  struct Case {
    INT id;
    DWORD bit;
  } cases[] = {{3400, 1u << 9}, {3401, 1u << 12}, {3402, 1u << 15}, {10020, 1u << 17}};
  // The setup record is not reset between the switches, so bits 9, 12, 15 and 17 are all on after
  // the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    INT v[1] = {1};
    ASSERT_EQ(dc_->SetData(c.id, v), 1);
    EXPECT_EQ(setup_.dwOptionFlags & c.bit, c.bit);
    v[0] = 5;
    ASSERT_EQ(dc_->GetData(c.id, v), 1);
    EXPECT_EQ(v[0], 1);
  }
  INT on[1] = {1};
  ASSERT_EQ(dc_->SetData(3303, on), 1);
  EXPECT_EQ(setup_.wPclXlOptions, 1 << 4);

  // With these two added, bits 8, 9, 12, 13, 15 and 17 are on. The reset drops 8, 9, 13 and 15,
  // keeps 12 and 17 on and adds 11.
  setup_.dwOptionFlags |= (1u << 8) | (1u << 13);
  ASSERT_EQ(dc_->SetData(3403, nullptr), 1);
  EXPECT_EQ(setup_.dwOptionFlags, (1u << 11) | (1u << 12) | (1u << 17));
  // The reset is an action without a stored value: it takes no record and cannot be read.
  EXPECT_EQ(dc_->GetData(3403, nullptr), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 3u);
}

TEST_F(PdlOptions, BinReassignment) {
  UseModel({.paperSourceBins = {7, 8, 0, 9}});
  // Default list from the paper sources; room 2 of 4.
  std::vector<INT> rec(1 + 8, 0);
  // The first INT is the room in entries on the way in and the number of entries on the way out.
  // When the room is too small it still returns the number needed.
  rec[0] = 2;
  EXPECT_EQ(dc_->GetData(3404, rec.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);
  EXPECT_EQ(rec[0], 4);
  rec[0] = 8;
  ASSERT_EQ(dc_->GetData(3404, rec.data()), 1);
  ASSERT_EQ(rec[0], 4);
  const WORD* e = reinterpret_cast<const WORD*>(&rec[1]);
  // Each entry is two WORDs, source index first and bin id second. The source with bin id 0 is
  // listed like the others.
  EXPECT_EQ(std::vector<WORD>(e, e + 8), (std::vector<WORD>{0, 7, 1, 8, 2, 0, 3, 9}));

  // A bin id twice is refused; a list is queued and read back before the save.
  INT dup[3] = {2, 0x00070000, 0x00070001};
  // Read as INTs, the low word is the source and the high word the bin, so both entries name bin
  // 7, for sources 0 and 1.
  EXPECT_EQ(dc_->SetData(3404, dup), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 12u);
  EXPECT_FALSE(Queued(u"BinReassign"));
  INT list[3] = {2, 0x00090000, 0x00070001};
  ASSERT_EQ(dc_->SetData(3404, list), 1);
  std::vector<BYTE> queued;
  ASSERT_TRUE(Queued(u"BinReassign", &queued));
  // Two entries of 4 bytes each; the leading count is not part of the stored value.
  EXPECT_EQ(queued.size(), 8u);
  EXPECT_EQ(setup_.dwOptionFlags & (1u << 8), 1u << 8);
  rec.assign(9, 0);
  rec[0] = 8;
  ASSERT_EQ(dc_->GetData(3404, rec.data()), 1);
  EXPECT_EQ(rec[0], 2);
  EXPECT_EQ(rec[1], 0x00090000);

  // A stored value with a partial entry is used as far as whole entries reach.
  const BYTE partial[6] = {1, 0, 5, 0, 9, 9};
  // Six bytes hold one whole entry, source 1 with bin 5, and two bytes left over, so the getter
  // reports 1.
  ASSERT_EQ(dc_->QueueRegData(h_, "BinReassign", REG_BINARY, partial, sizeof(partial)), TRUE);
  ASSERT_EQ(dc_->GetData(3404, rec.data()), 1);
  EXPECT_EQ(rec[0], 1);

  // The reset goes back to the default list.
  ASSERT_EQ(dc_->SetData(3403, nullptr), 1);
  // The last read left 1 here, which would now count as room for one entry and be too small for
  // the default four.
  rec[0] = 8;
  ASSERT_EQ(dc_->GetData(3404, rec.data()), 1);
  EXPECT_EQ(rec[0], 4);

  // A count of 0 is a valid list: the call succeeds, and the stored value is to be deleted, not
  // written empty.
  INT none[1] = {0};
  ASSERT_EQ(dc_->SetData(3404, none), 1);
  EXPECT_TRUE(QueuedDeletion(u"BinReassign"));
}

}  // namespace
