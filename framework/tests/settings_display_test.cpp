// Printer-wide display switches, the Quick Print tab, print preview, the PDL
// choice with its module record and the GDI mode through the settings object.
#include <gtest/gtest.h>

#include "framework/module_record.h"
#include "settings_printer_wide_fixture.h"

namespace {

using widetest::Get32;
using widetest::Put32;

class DisplaySettings : public widetest::PrinterWideFixture {
 protected:
  // A "PDL%d" module record of a language.
  void PutPdlRecord(int n, DWORD dwKind, DWORD dwPdl, bool bActive) {
    ModuleRecord r{};
    r.dwSize = sizeof(r);
    r.dwKind = dwKind;
    r.dwFlags = dwPdl | (bActive ? kModuleFlagActive : 0);
    const std::u16string name = u"PDL" + std::u16string(1, static_cast<char16_t>(u'0' + n));
    ASSERT_EQ(SetPrinterDataW(h_, name.c_str(), REG_BINARY, reinterpret_cast<const BYTE*>(&r), sizeof(r)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  INT GetSlot(INT id) {
    INT record[64] = {};
    record[0] = -7;
    EXPECT_EQ(dc_->GetData(id, record), 1) << id << " " << Recorded();
    return record[0];
  }
};

// Each switch: its id, where its bit lives, and whether a caller without the
// right to change the printer's data is refused.
TEST_F(DisplaySettings, SwitchesStoreTheirBits) {
  UseModel({.h190 = 1});  // a colour model: the mono lockdown applies
  struct Case {
    INT id;
    const void* where;
    DWORD bit;
  } cases[] = {
      {3112, &setup_.sAdminFlags.dwFlags, 1u << 11}, {3103, &setup_.sAdminFlags.dwFlags, 1u << 6},
      {3104, &setup_.sAdminFlags.dwFlags, 1u << 7},  {3113, &setup_.sAdminFlags.dwFlags, 1u << 21},
      {3133, &setup_.dwProfileFlags, 1u},            {3139, &setup_.sAdminFlags.dwFlags, 1u << 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    INT on[1] = {1}, off[1] = {0};
    ASSERT_EQ(dc_->SetData(c.id, on), 1) << Recorded();
    EXPECT_TRUE(Get32(c.where, 0) & c.bit);
    EXPECT_EQ(GetSlot(c.id), 1);
    ASSERT_EQ(dc_->SetData(c.id, off), 1);
    EXPECT_FALSE(Get32(c.where, 0) & c.bit);
    EXPECT_EQ(GetSlot(c.id), 0);
  }
  // The lower pane is also a pending printer-data value read back at once.
  INT on[1] = {1};
  ASSERT_EQ(dc_->SetData(3139, on), 1);
  std::vector<BYTE> queued;
  ASSERT_TRUE(Queued(u"ZvHideLowerPanel", &queued));
  EXPECT_EQ(Get32(queued.data(), 0), 1u);
  EXPECT_EQ(GetSlot(3139), 1);
  EXPECT_TRUE(Stored(u"ZvHideLowerPanel").empty()) << "waits for the save";

  // Print preview lives in pdMain.
  ASSERT_EQ(dc_->SetData(3108, on), 1);
  EXPECT_EQ(dc_->GetMainBlock()->bPreview, 1);
  EXPECT_EQ(GetSlot(3108), 1);
}

TEST_F(DisplaySettings, MonoLockdownOnlyOnColourModels) {
  INT on[1] = {1};
  Mark();
  EXPECT_EQ(dc_->SetData(3104, on), 0);
  EXPECT_EQ(Recorded(), "Mark/77") << "a monochrome model: refused without a record";
  EXPECT_EQ(setup_.sAdminFlags.dwFlags & (1u << 7), 0u);
  setup_.sAdminFlags.dwFlags |= 1u << 7;
  EXPECT_EQ(GetSlot(3104), 0);

  UseModel({.h190 = 1, .h198 = 1u << 22});
  setup_.dwOptionFlags |= 1u << 10;
  EXPECT_EQ(GetSlot(3104), 0) << "switched off by model and setup record";
  setup_.dwOptionFlags = 0;
  EXPECT_EQ(GetSlot(3104), 1);
}

TEST_F(DisplaySettings, QuickPrintTab) {
  struct Case {
    INT mask;
    DWORD mode;
    bool bDefault, bOption;
    INT readBack;
  } cases[] = {
      {0xF, 1, true, true, 0xF}, {0x5, 0, false, false, 1}, {0x2, 2, false, false, 2},
      {0x6, 2, true, false, 6},  {0x0, 0, false, false, 1}, {0xB, 1, false, true, 0xB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    ASSERT_EQ(dc_->SetData(3102, const_cast<INT*>(&c.mask)), 1) << Recorded();
    const DWORD w = setup_.sAdminFlags.dwFlags;
    EXPECT_EQ((w >> 8) & 3, c.mode);
    EXPECT_EQ((w >> 10) & 1, c.bDefault ? 1u : 0u);
    EXPECT_EQ((w >> 13) & 1, c.bOption ? 1u : 0u);
    EXPECT_EQ(GetSlot(3102), c.readBack);
  }
  EXPECT_FALSE(Queued(u"ZvTabOptions")) << "values the printer lacks are not made";
  const DWORD one = 1;
  ASSERT_EQ(SetPrinterDataW(h_, u"ZvTabOptions", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), 0u);
  INT mask = 0xF;
  ASSERT_EQ(dc_->SetData(3102, &mask), 1);
  std::vector<BYTE> queued;
  ASSERT_TRUE(Queued(u"ZvTabOptions", &queued));
  EXPECT_EQ(Get32(queued.data(), 0), 1u);
  EXPECT_FALSE(Queued(u"ZvQPDefault"));
}

// The language byte and the number of its module record change together.
TEST_F(DisplaySettings, PdlChoiceKeepsItsModuleRecord) {
  PutPdlRecord(1, kModuleKindPclXl, 0, true);
  PutPdlRecord(2, kModuleKindTpdl, 3, true);
  PutPdlRecord(3, kModuleKindPcl5c, 1, false);
  setup_.bPdlId = 0;
  setup_.bPdlModuleNo = 1;
  struct Case {
    INT value;
    INT result;
    DWORD code;
    BYTE pdl, record;
  } cases[] = {
      {3, 1, 0, 3, 2},     // TPDL: record 2
      {0, 1, 0, 0, 1},     // back to PCL XL: record 1
      {7, 1, 0, 7, 0},     // PDF: listed by the model, no module record
      {12, 0, 4, 7, 0},    // above 11
      {1, 0, 102, 7, 0},   // not the model's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    INT v = c.value;
    EXPECT_EQ(dc_->SetData(3300, &v), c.result);
    EXPECT_EQ(dc_->GetLastErrorCode(), c.code);
    EXPECT_EQ(setup_.bPdlId, c.pdl);
    EXPECT_EQ(setup_.bPdlModuleNo, c.record);
    EXPECT_EQ(GetSlot(3300), c.pdl);
  }

  // The list of installed languages: inactive records are left out.
  std::vector<DWORD> list(1 + 2 * 3, 0);
  list[0] = 2;
  EXPECT_EQ(dc_->GetData(1011, list.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);
  EXPECT_EQ(list[0], 3u) << "the model's count";
  list[0] = 3;
  ASSERT_EQ(dc_->GetData(1011, list.data()), 1);
  ASSERT_EQ(list[0], 2u);
  EXPECT_EQ(list[1], kModuleKindPclXl);
  EXPECT_EQ(list[2], 0u);
  EXPECT_EQ(list[3], kModuleKindTpdl);
  EXPECT_EQ(list[4], 3u);
}

TEST_F(DisplaySettings, GdiModeOnlyForItsLanguages) {
  for (BYTE pdl : {0, 1, 2, 3, 7, 11}) {
    SCOPED_TRACE(pdl);
    setup_.bPdlId = pdl;
    setup_.dwRasterFlags = 0;
    INT on[1] = {1};
    const bool bTakes = pdl <= 3;
    EXPECT_EQ(dc_->SetData(3301, on), bTakes ? 1 : 0);
    EXPECT_EQ(dc_->GetLastErrorCode(), bTakes ? 0u : 102u);
    EXPECT_EQ(setup_.dwRasterFlags, bTakes ? 1u : 0u);
  }
}

TEST_F(DisplaySettings, UserWithoutWriteAccessIsRefused) {
  CDriverControl user;
  const HANDLE hUse = OpenAsUser(user);
  DriverControlTestAccess::SetModelData(user, widetest::BuildWideModel({.h190 = 1}));
  for (INT id : {3102, 3103, 3104, 3112, 3113, 3300, 3301}) {
    SCOPED_TRACE(id);
    INT v[1] = {1};
    EXPECT_EQ(user.SetData(id, v), 0);
    EXPECT_EQ(user.GetLastErrorCode(), 17u);
  }
  INT v[1] = {1};
  EXPECT_EQ(user.SetData(3133, v), 1) << "not protected";
  EXPECT_EQ(setup_.dwProfileFlags, 1u);
  Detach(user, hUse);
}

}  // namespace
