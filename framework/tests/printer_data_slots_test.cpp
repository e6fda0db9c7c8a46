// The table of virtual operations of CApiPrinterData is a contract with
// module libraries built separately: each operation must sit at its slot.
// Also the test support of CPrinterData that later work builds on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "vtable_slots.h"

namespace {

// Pins the binary layout of the CApiPrinterData interface: a table pairs the expected position of
// an operation with the vtable entry read from its member pointer, and a loop compares the two.
// The destructor has no such pointer, so its row only holds position 0 and keeps the later rows
// equal to their array index. A second test does not use the table: it assembles a model-data
// image in memory, hands it to a CPrinterData and looks up records by section and index.
struct SlotRow {
  const char* name;
  // Has to equal the row's index in the table; the loop stops at the first row where it does not.
  size_t op;     // position in the interface; 0 is the destructor
  // Counted in vtable entries, not in operations, so it runs one ahead of op: IsNoPermission has
  // op 1 and is expected at entry 2.
  size_t entry;  // where the member pointer says it sits
};

// One name gives both the text for failure messages and the member pointer, so the two cannot
// drift apart. A name that leaves the interface stops the build, whereas a wrong k is found only
// when the test runs. The pointer is taken on CApiPrinterData, so it is the interface's
// declaration that is measured and not the override in CPrinterData.
#define ZV_SLOT(name, k) \
  SlotRow { #name, k, zv::test::SlotOf(&CApiPrinterData::name) }

}  // namespace

// An operation put between existing ones moves each later one by an entry. With a new one right
// after GetMDRecord, GetMDRecordCount would sit at entry 24 instead of 23, and the rows from there
// on would fail. A new operation therefore belongs at the end of the interface, with its own row
// here and the operation count raised by one.
TEST(PrinterDataSlotsTest, EveryOperationSitsAtItsSlot) {
  // Holds as long as at least one operation is pure virtual, so code can reach the interface only
  // through an object of a derived class.
  static_assert(std::is_abstract_v<CApiPrinterData>);
  // The comparison in the loop rests on this. With a destructor that is not virtual there would be
  // no leading destructor entries, and operation 1 would sit at entry 0 instead of 2.
  static_assert(std::has_virtual_destructor_v<CApiPrinterData>);
  // CPrinterData has to override each pure operation. One left out would make it abstract too, and
  // the second test could not create an object of it.
  static_assert(std::is_base_of_v<CApiPrinterData, CPrinterData> && !std::is_abstract_v<CPrinterData>);

  // Row i has to describe operation i, so the order of the rows matters as much as their numbers.
  // They run from 0 to 254 without a gap, which makes 255 rows, and the last one, ZvWebHelp, is
  // expected at entry 255.
  const SlotRow rows[] = {
      {"~CPrinterData", 0, 0},  // cannot be named by a member pointer
      ZV_SLOT(IsNoPermission, 1),
      ZV_SLOT(HasWritePermission, 2),
      ZV_SLOT(GetHelpFileName, 3),
      ZV_SLOT(GetDriverDirectory, 4),
      ZV_SLOT(SelectHelpFile, 5),
      ZV_SLOT(GetDriverName, 6),
      ZV_SLOT(GetPrinterHandle, 7),
      ZV_SLOT(GetPrinterName, 8),
      ZV_SLOT(GetFullPrinterName, 9),
      ZV_SLOT(GetConnectionName, 10),
      ZV_SLOT(GetPlatform, 11),
      ZV_SLOT(GetDevModeW, 12),
      ZV_SLOT(GetDevModeA, 13),
      ZV_SLOT(GetDevModeSizeW, 14),
      ZV_SLOT(GetDevModeSizeA, 15),
      ZV_SLOT(FindPrivateBlockIn, 16),
      ZV_SLOT(FindPrivateBlock, 17),
      ZV_SLOT(PutPrivateBlock, 18),
      ZV_SLOT(AddPrivateBlock, 19),
      ZV_SLOT(GetRenderingSide, 20),
      ZV_SLOT(GetMDRecord, 21),
      ZV_SLOT(GetMDRecordCount, 22),
      ZV_SLOT(RemovePrivateBlock, 23),
      ZV_SLOT(CheckSetupPdlTimeStamp, 24),
      ZV_SLOT(SavePrinterSetup, 25),
      ZV_SLOT(DevModeChanged, 26),
      ZV_SLOT(NotifyPrivateDataChanged, 27),
      ZV_SLOT(IsDevModeModified, 28),
      ZV_SLOT(OpenLocalPrinter, 29),
      ZV_SLOT(SetPrinterHandle, 30),
      ZV_SLOT(CloseLocalPrinter, 31),
      ZV_SLOT(GetDefaultSettingFromRegW, 32),
      ZV_SLOT(GetPrinterInfoDevMode, 33),
      ZV_SLOT(FindPrivateBlockInA, 34),
      ZV_SLOT(FindPrivateBlockInW, 35),
      ZV_SLOT(GetPrinterRegData, 36),
      ZV_SLOT(SetPrinterRegData, 37),
      ZV_SLOT(GetLocalPrinterRegData, 38),
      ZV_SLOT(SetLocalPrinterRegData, 39),
      ZV_SLOT(DeleteKey, 40),
      ZV_SLOT(DeletePerUserPrinterKey, 41),
      ZV_SLOT(SetPrinterRegDataEx, 42),
      ZV_SLOT(SetPrinterInfo, 43),
      ZV_SLOT(SetPrinterInfoOwnHandle, 44),
      ZV_SLOT(SetPrinterSubKeyValue, 45),
      ZV_SLOT(GetPrinterSubKeyValue, 46),
      ZV_SLOT(DeleteSavedSettings, 47),
      ZV_SLOT(SaveSettingsValues, 48),
      ZV_SLOT(RestoreSettingsValues, 49),
      ZV_SLOT(ExportSettingsToFile, 50),
      ZV_SLOT(CopyDevModeToProfileData, 51),
      ZV_SLOT(LoadSettingsDevMode, 52),
      ZV_SLOT(IsThisClient, 53),
      ZV_SLOT(ProfileSaveDefaultDevMode, 54),
      ZV_SLOT(GetProfileDevModeA, 55),
      ZV_SLOT(GetProfileDevModeW, 56),
      ZV_SLOT(SetProfileDevModeA, 57),
      ZV_SLOT(SetProfileDevModeW, 58),
      ZV_SLOT(GetModuleRegistryEntry, 59),
      ZV_SLOT(SetModuleRegistryEntry, 60),
      ZV_SLOT(AddInstalledModule, 61),
      ZV_SLOT(FileExistsInFolder, 62),
      ZV_SLOT(IsModuleInstalledW, 63),
      ZV_SLOT(IsModuleInstalled, 64),
      ZV_SLOT(GetPrinterInfo, 65),
      ZV_SLOT(GetDriverInfo, 66),
      ZV_SLOT(GetOwnerObject, 67),
      ZV_SLOT(GetPrinterSetup, 68),
      ZV_SLOT(GetLoadedPrinterSetup, 69),
      ZV_SLOT(VerifyPrivateDevModeData, 70),
      ZV_SLOT(GetPrintableSizeDevUnits, 71),
      ZV_SLOT(GetPaperSizeDevUnits, 72),
      ZV_SLOT(GetPrintableOffsetDevUnits, 73),
      ZV_SLOT(GetEffectiveOrientation, 74),
      ZV_SLOT(FindMainPrivateData, 75),
      ZV_SLOT(GetMainPrivateData, 76),
      ZV_SLOT(GetModelHeader, 77),
      ZV_SLOT(GetDestMediaSize, 78),
      ZV_SLOT(GetSourceMediaSize, 79),
      ZV_SLOT(GetCurrentMediaTypeRecord, 80),
      ZV_SLOT(FindMediaTypeRecord, 81),
      ZV_SLOT(GetCurrentSourceRecord, 82),
      ZV_SLOT(GetReassignedSource, 83),
      ZV_SLOT(GetCurrentOutputBinRecord, 84),
      ZV_SLOT(GetCurrentQualityRecord, 85),
      ZV_SLOT(GetMemoryRecord, 86),
      ZV_SLOT(GetRamDiskRecord, 87),
      ZV_SLOT(GetSection14Record, 88),
      ZV_SLOT(GetDeviceFonts, 89),
      ZV_SLOT(GetPdlCommand, 90),
      ZV_SLOT(SelectStringLanguage, 91),
      ZV_SLOT(GetLanguageByte, 92),
      ZV_SLOT(GetLanguageId, 93),
      ZV_SLOT(GetString, 94),
      ZV_SLOT(SetOwnerData, 95),
      ZV_SLOT(GetOwnerData, 96),
      ZV_SLOT(FindPrivateBlockLimited, 97),
      ZV_SLOT(FindPrivateBlockById, 98),
      ZV_SLOT(BuildSystemReport, 99),
      ZV_SLOT(CreateDefaultDevMode, 100),
      ZV_SLOT(FreeDevModeW, 101),
      ZV_SLOT(FreeDevModeA, 102),
      ZV_SLOT(GetDefaultPDL, 103),
      ZV_SLOT(ConvertPrinterNameToRegPrinterName, 104),
      ZV_SLOT(ConvertPrinterNameToRegPrinterNameA, 105),
      ZV_SLOT(CopyStringCP, 106),
      ZV_SLOT(CopyString, 107),
      ZV_SLOT(CopyStringW, 108),
      ZV_SLOT(CopyStringAW, 109),
      ZV_SLOT(CopyStringWA, 110),
      ZV_SLOT(StrCopyA, 111),
      ZV_SLOT(StrCopyW, 112),
      ZV_SLOT(CopyStringToWide, 113),
      ZV_SLOT(CopyStringToMultiByte, 114),
      ZV_SLOT(IsVodirAvorPort, 115),
      ZV_SLOT(SetUserReg, 116),
      ZV_SLOT(GetUserReg, 117),
      ZV_SLOT(GetCodePage, 118),
      ZV_SLOT(FindPdlModuleNumber, 119),
      ZV_SLOT(SetPrinterSetup, 120),
      ZV_SLOT(LoadControlSet, 121),
      ZV_SLOT(GetResourceModule, 122),
      ZV_SLOT(IsPrintPolicyActive, 123),
      ZV_SLOT(NeedsSeparatorOption, 124),
      ZV_SLOT(IsClusterPrinter, 125),
      ZV_SLOT(GetSpoolerResourceId, 126),
      ZV_SLOT(GetOwnHandle, 127),
      ZV_SLOT(SetPrinterReg, 128),
      ZV_SLOT(SetDialogMode, 129),
      ZV_SLOT(GetDialogMode, 130),
      ZV_SLOT(UserKeyExists, 131),
      ZV_SLOT(DeleteUserReg, 132),
      ZV_SLOT(GetDefaultLangId, 133),
      ZV_SLOT(GetPrivateDataUsedSize, 134),
      ZV_SLOT(CreateMemoryDC, 135),
      ZV_SLOT(GetStringLangId, 136),
      ZV_SLOT(IsPrinterLocal, 137),
      ZV_SLOT(SetUniversalDriverFlag, 138),
      ZV_SLOT(GetUniversalDriverFlag, 139),
      ZV_SLOT(UpdateUniversalModelDataFile, 140),
      ZV_SLOT(IsUniversalDriverInstalled, 141),
      ZV_SLOT(SetUniversalDriverInstalled, 142),
      ZV_SLOT(IsPrinterRemote, 143),
      ZV_SLOT(GetUniversalFlagA, 144),
      ZV_SLOT(SetUniversalFlagA, 145),
      ZV_SLOT(SetUniversalFlagB, 146),
      ZV_SLOT(GetUniversalFlagB, 147),
      ZV_SLOT(HasServerName, 148),
      ZV_SLOT(SetLastKnownPrinterName, 149),
      ZV_SLOT(SetLastKnownPrinterPort, 150),
      ZV_SLOT(GetLastKnownPrinterName, 151),
      ZV_SLOT(GetLastKnownPrinterPort, 152),
      ZV_SLOT(GetCalledOnceByApp, 153),
      ZV_SLOT(SetCalledOnceByApp, 154),
      ZV_SLOT(GetCalledOnceByPrintProp, 155),
      ZV_SLOT(SetCalledOnceByPrintProp, 156),
      ZV_SLOT(SetDeviceConfigOnce, 157),
      ZV_SLOT(GetDeviceConfigOnce, 158),
      ZV_SLOT(ShouldPromptOptions, 159),
      ZV_SLOT(SetUniversalColorMode, 160),
      ZV_SLOT(GetUniversalColorMode, 161),
      ZV_SLOT(SetUniversalOwnDevice, 162),
      ZV_SLOT(GetUniversalOwnDevice, 163),
      ZV_SLOT(SnmpDetectDevice, 164),
      ZV_SLOT(SnmpDetectDevice2, 165),
      ZV_SLOT(SnmpDetectDevice3, 166),
      ZV_SLOT(SetDuplexerDetected, 167),
      ZV_SLOT(GetDuplexerDetected, 168),
      ZV_SLOT(SetHardDiskDetected, 169),
      ZV_SLOT(GetHardDiskDetected, 170),
      ZV_SLOT(SetRamDiskDetected, 171),
      ZV_SLOT(GetRamDiskDetected, 172),
      ZV_SLOT(GetUniversalModelFile, 173),
      ZV_SLOT(IsUniversalDriverOff, 174),
      ZV_SLOT(IsIPv4Address, 175),
      ZV_SLOT(GetUniversalModelName, 176),
      ZV_SLOT(IsWinVistaOrLater, 177),
      ZV_SLOT(IsWinNT, 178),
      ZV_SLOT(FindModelInListFile, 179),
      ZV_SLOT(FindModelInListFileA, 180),
      ZV_SLOT(SetUniversalOemId, 181),
      ZV_SLOT(GetUniversalOemId, 182),
      ZV_SLOT(GetUniversalModelDataName, 183),
      ZV_SLOT(GetSelectedUniversalModel, 184),
      ZV_SLOT(GetLoadDevModeState, 185),
      ZV_SLOT(SetPrinterNameValue, 186),
      ZV_SLOT(BackupDevMode, 187),
      ZV_SLOT(GetDevModeBackup, 188),
      ZV_SLOT(SetUniversalSupportedDevice, 189),
      ZV_SLOT(IsUniversalSupportedDevice, 190),
      ZV_SLOT(ApplyPrintPolicies, 191),
      ZV_SLOT(BuildPolicyFlags, 192),
      ZV_SLOT(SavePrinterSetupPDLToPrivateData, 193),
      ZV_SLOT(OverwritePrinterSetupPDL, 194),
      ZV_SLOT(SaveTabPrintBlock, 195),
      ZV_SLOT(CopyPrivateBlockBetween, 196),
      ZV_SLOT(ApplyForceMonoPolicy, 197),
      ZV_SLOT(SetPrintSizePolicy, 198),
      ZV_SLOT(ApplyForceNupPolicy, 199),
      ZV_SLOT(ApplyForceLeanPrintPolicy, 200),
      ZV_SLOT(ApplyDuplexPolicy, 201),
      ZV_SLOT(ApplyRestrictCarbonCopyPolicy, 202),
      ZV_SLOT(IsSpoolerPort, 203),
      ZV_SLOT(ApplyPrintMgmtPolicy, 204),
      ZV_SLOT(IsQPVPort, 205),
      ZV_SLOT(IsGenericDriver, 206),
      ZV_SLOT(ValidateAgainstSetup, 207),
      ZV_SLOT(IsLocalConnection, 208),
      ZV_SLOT(GetStoredPassword, 209),
      ZV_SLOT(GetOptionText, 210),
      ZV_SLOT(IsWin7OrLater, 211),
      ZV_SLOT(GetModuleMgr, 212),
      ZV_SLOT(IsWin8OrLater, 213),
      ZV_SLOT(IsWin10OrLater, 214),
      ZV_SLOT(IsHighDpiScreen, 215),
      ZV_SLOT(IsMediumDpiScreen, 216),
      ZV_SLOT(GetScreenWidth, 217),
      ZV_SLOT(GetScreenHeight, 218),
      ZV_SLOT(LoadCustomMediaNames, 219),
      ZV_SLOT(LoadJobAccountingIDList, 220),
      ZV_SLOT(SaveJobAccountingIDList, 221),
      ZV_SLOT(LoadUserLoginList, 222),
      ZV_SLOT(SaveUserLoginList, 223),
      ZV_SLOT(LoadPrivatePrintList, 224),
      ZV_SLOT(SavePrivatePrintList, 225),
      ZV_SLOT(LoadJobEmailList, 226),
      ZV_SLOT(SaveJobEmailList, 227),
      ZV_SLOT(LoadJobStorageList, 228),
      ZV_SLOT(SaveJobStorageList, 229),
      ZV_SLOT(LoadUserBoxList, 230),
      ZV_SLOT(SaveUserBoxList, 231),
      ZV_SLOT(ResetPrintTicketCache, 232),
      ZV_SLOT(GetOSVersionCode, 233),
      ZV_SLOT(ConvertPrivateData, 234),
      ZV_SLOT(GetPrinterInfoW, 235),
      ZV_SLOT(DoesComputerBelongToDomain, 236),
      ZV_SLOT(DeletePrinterRegData, 237),
      ZV_SLOT(DetectQPVServerPort, 238),
      ZV_SLOT(GetCustomBoxInfo, 239),
      ZV_SLOT(SetCustomBoxInfo, 240),
      ZV_SLOT(ClearCustomBoxInfo, 241),
      ZV_SLOT(CheckModelCapability, 242),
      ZV_SLOT(GetDriverInfoW, 243),
      ZV_SLOT(GetModuleFileNameOfProcess, 244),
      ZV_SLOT(CheckConstraints_QPV, 245),
      ZV_SLOT(IsQPVCustomPort, 246),
      ZV_SLOT(GetDeleteRegistryData, 247),
      ZV_SLOT(GetCustomBoxInfoExcel, 248),
      ZV_SLOT(SetCustomBoxInfoExcel, 249),
      ZV_SLOT(HasCustomBoxInfo, 250),
      ZV_SLOT(ClearCustomBoxInfoExcel, 251),
      ZV_SLOT(IsExcelProcess, 252),
      ZV_SLOT(GetApplicationName, 253),
      ZV_SLOT(ZvWebHelp, 254),
  };
  // Checked before the loop, so a table and a constant that disagree end the test at once. This
  // happens when a row is added without raising the constant, or the constant is raised without a
  // new row.
  ASSERT_EQ(std::size(rows), static_cast<size_t>(kApiPrinterDataOperationCount));

  for (size_t i = 0; i < std::size(rows); ++i) {
    const SlotRow& row = rows[i];
    // Puts the operation's name into the failure messages below, which would otherwise show the
    // same source line for each row.
    SCOPED_TRACE(row.name);
    // Ends the test at the first row out of order. A missing or doubled number puts the rows after
    // it out of step with their index too, so going on would only repeat the same mistake.
    ASSERT_EQ(row.op, i);
    // The entry in this row is a plain 0 and not a measured value; the rule for the other rows
    // would ask for entry 1 and fail.
    if (row.op == 0) {
      // The deleting destructor takes vtable slots 0 and 1 (with the
      // complete-object destructor): the next operation sits at index 2.
      continue;
    }
    // A mismatch does not end the loop, so one run lists all displaced operations, and the first
    // name listed shows where the shift begins. For example, GetPrinterHandle is operation 7 and
    // has to sit at entry 8.
    EXPECT_EQ(row.entry, row.op + 1);
  }
}

// The model-data image given to the object serves its record lookups.
TEST(PrinterDataTestSupport, ModelDataImageServesRecordLookups) {
  // Holds the records back to back in the order they are appended, with nothing in front of them
  // or between them.
  std::vector<BYTE> image;
  auto append = [&image](WORD section, WORD index) {
    // This length sizes the buffer and also goes into the header. It has to cover at least the
    // header itself, or the memcpy below would write past the end of the buffer.
    const DWORD length = MDMinRecordLength(section);
    std::vector<BYTE> record(length, 0);
    // The length in the header equals the number of bytes appended, so adding it to the start of
    // one record gives the start of the next. The bytes after the header stay zero, which leaves
    // the header fields as the only thing that tells records apart.
    const ModelDataRecord header{section, index, length, MD_SIGNATURE};
    std::memcpy(record.data(), &header, sizeof(header));
    image.insert(image.end(), record.begin(), record.end());
  };
  // A record of another section comes first, so position in the image and index in the section
  // differ. Taking position 1 for section 5, index 1 would give the record with index 0, and the
  // wIndex check below would fail.
  append(1, 0);
  append(5, 0);
  append(5, 1);

  CPrinterData pd;
  // Without an image the lookup has to answer null, so an object that has no model data can still
  // be asked.
  EXPECT_EQ(pd.GetMDRecord(5, 0), nullptr);
  ASSERT_TRUE(pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  // The image has three records in all; the one in section 1 must not be counted.
  EXPECT_EQ(pd.GetMDRecordCount(5), 2);
  const ModelDataRecord* pRecord = pd.GetMDRecord(5, 1);
  // Ends the test on null, because the next two checks read through the pointer.
  ASSERT_NE(pRecord, nullptr);
  EXPECT_EQ(pRecord->wSection, 5);
  EXPECT_EQ(pRecord->wIndex, 1);
  // Section 5 ends at index 1, so index 2 is one past its last record. The answer has to be null,
  // not the last record again and not bytes behind the image.
  EXPECT_EQ(pd.GetMDRecord(5, 2), nullptr);
}
