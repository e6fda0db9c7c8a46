// The stored layout of PRINTER_SETUP: every named field at its offset and
// width, fields in ascending order without overlap, and the record size.
// Add a row here for every field that gets a name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "framework/printer_setup.h"

namespace {

struct FieldRow {
  const char* name;
  size_t offset;
  size_t width;
  size_t wantOffset;
  size_t wantWidth;
};

#define ZV_FIELD(member, off, w) \
  FieldRow { #member, offsetof(PRINTER_SETUP, member), sizeof(static_cast<PRINTER_SETUP*>(nullptr)->member), off, w }

TEST(PrinterSetupLayout, NamedFieldsSitAtTheirOffsets) {
  const std::vector<FieldRow> rows = {
      ZV_FIELD(dwSize, 0, 4),
      ZV_FIELD(dwVersion, 4, 4),
      ZV_FIELD(dwOptionFlags, 8, 4),
      ZV_FIELD(wFinisherType, 12, 2),
      ZV_FIELD(sAdminFlags.dwFlags, 16, 4),
      ZV_FIELD(sAdminFlags.bFixedCode, 20, 1),
      ZV_FIELD(sAdminFlags.bCodeList, 21, 1),
      ZV_FIELD(sAdminFlags.szManageCode, 22, 10),
      ZV_FIELD(wPanelMessageSource, 32, 2),
      ZV_FIELD(dwInstalledOptions, 36, 4),
      ZV_FIELD(dwInstalledMemory, 40, 4),
      ZV_FIELD(dwRamDiskSize, 44, 4),
      ZV_FIELD(dwRasterFlags, 48, 4),
      ZV_FIELD(abPdlSettings52, 52, 40),
      ZV_FIELD(dwPdlOptionFlags, 92, 4),
      ZV_FIELD(szUserNameOld, 96, 32),
      ZV_FIELD(szDepartmentOld, 128, 32),
      ZV_FIELD(bPdlModuleNo, 192, 1),
      ZV_FIELD(bPdlId, 193, 1),
      ZV_FIELD(dwPdlTextOptions, 196, 4),
      ZV_FIELD(bRenderModuleNo, 200, 1),
      ZV_FIELD(dwPdlFeatures, 204, 4),
      ZV_FIELD(wPclXlOptions, 208, 2),
      ZV_FIELD(dwPclXlOptionsEx, 212, 4),
      ZV_FIELD(wPdlOptions216, 216, 2),
      ZV_FIELD(wPdlOptions224, 224, 2),
      ZV_FIELD(wTpdlOptions, 232, 2),
      ZV_FIELD(sUnits, 234, 2),
      ZV_FIELD(wOptions236, 236, 2),
      ZV_FIELD(wOptions238, 238, 2),
      ZV_FIELD(wOptions240, 240, 2),
      ZV_FIELD(bOption242, 242, 1),
      ZV_FIELD(bUserSetChange, 252, 1),
      ZV_FIELD(dwUserLangID, 256, 4),
      ZV_FIELD(wSetupLangID, 260, 2),
      ZV_FIELD(wJobStorageFlags, 368, 2),
      ZV_FIELD(abOptions376, 376, 32),
      ZV_FIELD(dwOptions408, 408, 4),
      ZV_FIELD(wPdfFlags, 412, 2),
      ZV_FIELD(wPdfMarker, 414, 2),
      ZV_FIELD(wPdfSaveToFile, 416, 2),
      ZV_FIELD(wPdfEncryption, 418, 2),
      ZV_FIELD(wPdfPasswordFlags, 420, 2),
      ZV_FIELD(szPdfPermissionsPassword, 422, kSetupPdfPasswordWidth),
      ZV_FIELD(szPdfOpenPassword, 454, kSetupPdfPasswordWidth),
      ZV_FIELD(dwPdfSaveOptions, 492, 4),
      ZV_FIELD(wszPdfFolder, 498, 520),
      ZV_FIELD(sAdminFlags2.bUserLogin, 1020, 1),
      ZV_FIELD(sAdminFlags2.bUserIDList, 1021, 1),
      ZV_FIELD(sAdminFlags2.bPrompt, 1022, 1),
      ZV_FIELD(sAdminFlags2.szUserID, 1023, 17),
      ZV_FIELD(sAdminFlags2.szPassword, 1040, kSetupLoginPasswordWidth),
      ZV_FIELD(szLoginText1186, 1186, 65),
      ZV_FIELD(szLoginText1251, 1251, 65),
      ZV_FIELD(dwOptions1316, 1316, 4),
      ZV_FIELD(abGuiLockPassword, 1324, kSetupGuiLockPasswordWidth),
      ZV_FIELD(sAdminFlags3.dwFlags, 1920, 4),
      ZV_FIELD(sAdminFlags3.szUserIDExt3, 1924, 129),
      ZV_FIELD(sAdminFlags3.szPasswordExt3, 2053, 129),
      ZV_FIELD(sAdminFlags3.szUserIDExt4, 2182, 322),
      ZV_FIELD(bInstallVqpm, 2832, 1),
      ZV_FIELD(bVqpm, 2833, 1),
      ZV_FIELD(wszVqpmUserName, 2834, 644),
      ZV_FIELD(abVqpmPassword, 3478, kSetupVqpmPasswordWidth),
      ZV_FIELD(wServername, 3608, 522),
      ZV_FIELD(wPort, 4130, 34),
      ZV_FIELD(bPolicyRestrictPrint, 4164, 1),
      ZV_FIELD(bPolicyNotifyFixed, 4165, 1),
      ZV_FIELD(dwPolicyNotifyRefuse, 4168, 4),
      ZV_FIELD(dwPolicyManagerAuthentication, 4172, 4),
      ZV_FIELD(dwSaveDate, 4176, 4),
      ZV_FIELD(dwSaveTime, 4180, 4),
      ZV_FIELD(bJobEmail, 4184, 1),
      ZV_FIELD(bJobEmailOption, 4185, 1),
      ZV_FIELD(bJobEmailPrompt, 4186, 1),
      ZV_FIELD(wszJobEmail, 4188, 258),
      ZV_FIELD(dwProfileFlags, 4448, 4),
      ZV_FIELD(bDisplayAccountInfoAfterPrint, 4452, 1),
      ZV_FIELD(bCustomMediaNames, 4453, 1),
      ZV_FIELD(wXpsSaveFlags, 4456, 2),
      ZV_FIELD(dwXpsSaveOptions, 4460, 4),
      ZV_FIELD(wszXpsFolder, 4464, 520),
      ZV_FIELD(bAutoDetectSiteServer, 4984, 1),
      ZV_FIELD(szUserName, 4986, 260),
      ZV_FIELD(szDepartment, 5246, 260),
      ZV_FIELD(wszJobEmailExt, 5506, 514),
      ZV_FIELD(bPolicyOverride, 6024, 1),
      ZV_FIELD(wszPrintOptionJobRelay, 6026, 644),
      ZV_FIELD(dwColorSyncFlags, 6932, 4),
  };

  EXPECT_EQ(sizeof(PRINTER_SETUP), kPrinterSetupSize);
  EXPECT_EQ(kPrinterSetupSize, 6936u);
  EXPECT_EQ(kPrinterSetupVersion, 308u);
  EXPECT_EQ(std::string(kPrinterSetupValueName), "Setup");
  EXPECT_EQ(std::string(kPrinterSetupCopyValueName), "Setup_Copy");

  size_t end = 0;
  const char* previous = "(start)";
  for (const FieldRow& row : rows) {
    EXPECT_EQ(row.offset, row.wantOffset) << row.name;
    EXPECT_EQ(row.width, row.wantWidth) << row.name;
    EXPECT_GE(row.wantOffset, end) << row.name << " overlaps " << previous;
    end = row.wantOffset + row.wantWidth;
    previous = row.name;
  }
  EXPECT_LE(end, static_cast<size_t>(kPrinterSetupSize));
}

#undef ZV_FIELD

}  // namespace
