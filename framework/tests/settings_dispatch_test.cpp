// The feature-id dispatch of the settings object: which accessor each id
// reaches in each direction, ids outside the table, and the records the
// dispatch unpacks or fills itself. The objects here are bare (never opened on
// a printer): every accessor refuses, which is what shows the dispatch's own
// handling of the record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/driver_control_api.h"
#include "framework/settings/driver_control.h"

namespace {

struct FeatureRow {
  INT id;
  const char* setName;  // null: no Set direction
  const char* getName;  // null: no Get direction
};

// Every feature id with the accessor it reaches in each direction.
const FeatureRow kFeatures[] = {
    {1, "SetPageSize", "GetPageSize"},
    {2, "SetPrintSize", "GetPrintSize"},
    {3, "SetCopies", "GetCopies"},
    {4, "SetOrientation", "GetOrientation"},
    {5, "SetRotated", "GetRotated"},
    {6, "SetInputBin", "GetInputBin"},
    {7, "SetMediaType", "GetMediaType"},
    {8, "SetCoverMode", "GetCoverMode"},
    {9, "SetPageInsert", "GetPageInsert"},
    {10, "SetOhpInsert", "GetOhpInsert"},
    {11, "SetCarbonCopies", "GetCarbonCopies"},
    {12, "SetTabInsert", "GetTabInsert"},
    {13, "SetTabInsertCustomSettings", "GetTabInsertCustomSettings"},
    {14, "SetTabInsertCustomTabs", "GetTabInsertCustomTabs"},
    {15, "SetChapterPageInsert", "GetChapterPageInsert"},
    {16, "AddCustomPaperSize", nullptr},
    {20, "SetNUP", "GetNUP"},
    {21, "SetScaling", "GetScaling"},
    {22, "SetDuplex", "GetDuplex"},
    {23, "SetBooklet", "GetBooklet"},
    {24, "SetGutter", "GetGutter"},
    {25, "SetPoster", "GetPoster"},
    {26, "SetFullBleed", "GetFullBleed"},
    {40, "SetPrintQuality", "GetPrintQuality"},
    {41, "SetGrayscale", "GetGrayscale"},
    {42, "SetImageFont", "GetImageFont"},
    {43, "SetImageOptimization", "GetImageOptimization"},
    {44, "SetImageOption", "GetImageOption"},
    {45, "SetHalftoneUseDefault", "GetHalftoneUseDefault"},
    {46, "SetScreenSettings", "GetScreenSettings"},
    {47, "SetAccurateScreen", "GetAccurateScreen"},
    {48, "SetSameShape", "GetSameShape"},
    {49, "SetThinLine", "GetThinLine"},
    {50, "SetColorMode", "GetColorMode"},
    {51, "SetColorCorrect", "GetColorCorrect"},
    {52, "SetColorAdj", "GetColorAdj"},
    {53, "SetColorReprod", "GetColorReprod"},
    {54, "SetTrapping", "GetTrapping"},
    {55, "SetPatternScaling", "GetPatternScaling"},
    {56, "SetCIEoption", "GetCIEoption"},
    {57, "SetImageCompression", "GetImageCompression"},
    {58, "SetPrintTextAsBlack", "GetPrintTextAsBlack"},
    {60, "SetOutputBin", "GetOutputBin"},
    {61, "SetOutputBin", "GetOutputBinByCategory"},
    {62, "SetMailBox", "GetMailBox"},
    {63, "SetFinish", "GetFinish"},
    {64, "SetStaple", "GetStaple"},
    {65, "SetPunch", "GetPunch"},
    {66, "SetSeparation", "GetSeparation"},
    {67, "SetBiFold", "GetBiFold"},
    {68, "SetTriFold", "GetTriFold"},
    {69, nullptr, "GetOutputBinValue"},
    {70, "SetBindingEdge", "GetBindingEdge"},
    {80, "SetJobStorage", "GetJobStorage"},
    {81, "SetJobnameSetting", "GetJobnameSetting"},
    {82, "SetJobnameAppnameCheck", "GetJobnameAppnameCheck"},
    {83, "SetJobnameCustomString", "GetJobnameCustomString"},
    {84, "SetJobnameOverwrite", "GetJobnameOverwrite"},
    {100, "SetProEpiEnable", "GetProEpiEnable"},
    {110, "SetWMarkSelection", "GetWMarkSelection"},
    {120, "SetSWMarkSelection", "GetSWMarkSelection"},
    {130, "SetEMFSpooling", "GetEMFSpooling"},
    {131, "SetStatusMonitor", "GetStatusMonitor"},
    {1000, nullptr, "GetDeviceCaps"},
    {1001, nullptr, "GetMediaTableCount"},
    {1002, nullptr, "GetMediaTable"},
    {1003, nullptr, "GetOutputBinCount"},
    {1004, nullptr, "GetOutputBinTable"},
    {1005, nullptr, "GetPdlID"},
    {1006, nullptr, "GetMDBaseSize"},
    {1007, nullptr, "GetMDBase"},
    {1008, nullptr, "GetLocalizedString"},
    {1009, nullptr, "GetOutputBinTableExt"},
    {1010, nullptr, "GetMediaTableExt"},
    {1011, nullptr, "GetPdlList"},
    {1012, nullptr, "GetInputBinCount"},
    {1013, nullptr, "GetInputBinTable"},
    {1014, nullptr, "GetLanguageList"},
    {3000, "SetMemory", "GetMemory"},
    {3001, "SetRAM", "GetRam"},  // a bare object is refused under the older spelling
    {3002, "SetDeviceCount", "GetDeviceCount"},
    {3003, "SetDeviceInfo", "GetDeviceInfo"},
    {3004, "SetDeviceInfoTable", "GetDeviceInfoTable"},
    {3005, "SetDeviceEnableList", "GetDeviceEnableList"},
    {3006, "SetCustomBoxList", "GetCustomBoxList"},
    {3007, "SetCustomBoxItemAdd", "GetCustomBoxItemAdd"},
    {3008, "SetCustomBoxItemDel", "GetCustomBoxItemDel"},
    {3009, "SetDeviceCheckboxID", "GetDeviceCheckboxID"},
    {3010, nullptr, "GetDeviceIDUIStatus"},
    // The check-box accessors first build the check-box state, which records
    // its own refusal on a bare object.
    {3011, "CSD_DefineInstallOption", nullptr},
    {3012, "CSD_DefineInstallOption", nullptr},
    {3013, nullptr, "CSD_DefineInstallOption"},
    {3014, nullptr, "GetMemoryList"},
    {3015, nullptr, "GetRamList"},
    {3016, nullptr, "GetMinMemoryForEnablingRam"},
    {3100, "SetUserLogin", "GetUserLogin"},
    {3101, "SetJobAccountingCode", "GetJobAccountingCode"},
    {3102, "SetQuickPrintTab", "GetQuickPrintTab"},
    {3103, "SetColorPageCount", "GetColorPageCount"},
    {3104, "SetMonoUILockdown", "GetMonoUILockdown"},
    {3105, "SetAdminPassword", "CheckAdminPassword"},
    {3106, "SetSNMPSettings", "GetSNMPSettings"},
    {3107, "SetLockSecuritySettings", "GetLockSecuritySettings"},
    {3108, "SetPrintPreview", "GetPrintPreview"},
    {3109, "SetJobAccounting", "GetJobAccounting"},
    {3110, "SetUserLoginCode", "GetUserLoginCode"},
    {3111, "SetUserLogin", "GetUserLogin"},
    {3112, "SetAssociateProfile", "GetAssociateProfile"},
    {3113, "SetSendAppName", "GetSendAppName"},
    {3114, "SetGuiLockPassword", "CheckGuiLockPassword"},
    {3115, "SetJobAccountingList", "GetJobAccountingList"},
    {3116, "SetUserLoginList", "GetUserLoginList"},
    {3117, "SetJobAccountingItemAdd", "GetJobAccountingItemAdd"},
    {3118, "SetUserLoginItemAdd", "GetUserLoginItemAdd"},
    {3119, "SetJobAccountingItemDel", "GetJobAccountingItemDel"},
    {3120, "SetUserLoginItemDel", "GetUserLoginItemDel"},
    {3121, "SetLockSecuritySettings_BlackNWhite", "GetLockSecuritySettings_BlackNWhite"},
    {3122, "SetLockSecuritySettings_LeanPrint", "GetLockSecuritySettings_LeanPrint"},
    {3123, "SetLockSecuritySettings_Duplex", "GetLockSecuritySettings_Duplex"},
    {3124, "SetLockSecuritySettings_NUP", "GetLockSecuritySettings_NUP"},
    {3125, "SetLockSecuritySettings_AssociateProfile", "GetLockSecuritySettings_AssociateProfile"},
    {3126, "SetLockSecuritySettings_JobTab", "GetLockSecuritySettings_JobTab"},
    {3127, "SetLockSecuritySettings_Security", "GetLockSecuritySettings_Security"},
    {3128, "SetUserLoginSpecificUsername", "GetUserLoginSpecificUsername"},
    {3129, "SetUserLoginSpecificPassword", "GetUserLoginSpecificPassword"},
    {3130, "SetJobAccountingSpecificAccountID", "GetJobAccountingSpecificAccountID"},
    {3131, "TempUnlockAdminSettings", nullptr},
    {3132, "TempUnlockGUILock", nullptr},
    {3133, "SetHideFactoryDefaultProfile", "GetHideFactoryDefaultProfile"},
    {3134, "SetJobEmailNotificationMode", "GetJobEmailNotificationMode"},
    {3135, "SetJobEmailNotificationEmailAddress", "GetJobEmailNotificationEmailAddress"},
    {3136, "SetFrontPanelMessage", "GetFrontPanelMessage"},
    {3137, "SetJobAccountingUserNameList", "GetJobAccountingUserNameList"},
    {3138, "SetJobAccountingUserNameAppend", nullptr},
    {3139, "SetHideLowerPane", "GetHideLowerPane"},
    {3200, "SetUsername", "GetUsername"},
    {3201, "SetDepartment", "GetDepartment"},
    {3202, "SetUnits", "GetUnits"},
    {3203, "SetLanguage", "GetLanguage"},
    {3300, "SetPdl", "GetPdl"},
    {3301, "SetGDIMode", "GetGDIMode"},
    {3302, "SetPdlOptions", "GetPdlOptions"},
    {3303, "SetPdlOption_PCLXL_PrintAreaJ", "GetPdlOption_PCLXL_PrintAreaJ"},
    {3304, "SetPdlOption_SkipBlankPage", "GetPdlOption_SkipBlankPage"},
    {3400, "SetDisableFaceUpReverse", "GetDisableFaceUpReverse"},
    {3401, "SetIgnoreAppCollate", "GetIgnoreAppCollate"},
    {3402, "SetCombineSourceMedia", "GetCombineSourceMedia"},
    {3403, "SetResetCompatibility", "GetResetCompatibility"},
    {3404, "SetBinReassignList", "GetBinReassignList"},
    {10002, "SetVqPolicyManagerInstall", "GetVqPolicyManagerInstall"},
    {10003, "SetVqPolicyManager", "GetVqPolicyManager"},
    {10004, "SetVqPolicyManagerUsername", "GetVqPolicyManagerUsername"},
    {10005, "SetVqPolicyManagerPassword", "GetVqPolicyManagerPassword"},
    {10006, "SetVqPolicyManagerServer", "GetVqPolicyManagerServer"},
    {10007, "SetVqPolicyManagerPort", "GetVqPolicyManagerPort"},
    {10008, "SetVqPolicyManagerAuthentication", "GetVqPolicyManagerAuthentication"},
    {10009, "SetVqPolicyManagerNotification", "GetVqPolicyManagerNotification"},
    {10010, "SetVqPolicyManagerDisplayUserAcctInfo", "GetVqPolicyManagerDisplayUserAcctInfo"},
    {10020, "SetSilentAutoConfig", "GetSilentAutoConfig"},
};

constexpr DWORD kMarkerCode = 77;
constexpr char kMarker[] = "marker";
constexpr size_t kRecordSlots = 4096;

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record_.assign(kRecordSlots, 0);
    Mark();
  }
  void Mark() { dc_.SetLastError(kMarker, kMarkerCode); }
  std::string LastName() const { return dc_.GetLastCallName(); }
  DWORD LastCode() const { return dc_.GetLastErrorCode(); }
  void ExpectUnrecorded(const std::string& what) const {
    EXPECT_EQ(LastName(), kMarker) << what;
    EXPECT_EQ(LastCode(), kMarkerCode) << what;
  }

  CDriverControl dc_;
  std::vector<INT> record_;
};

// Each id reaches the accessor named for it; on an object without a printer
// the accessor either records under its own name or refuses silently, but no
// other accessor is ever reached. A direction the id lacks gives 0 and no
// record.
TEST_F(DispatchTest, EachIdReachesItsOwnAccessorInEachDirection) {
  for (const FeatureRow& row : kFeatures) {
    for (bool set : {true, false}) {
      const char* expected = set ? row.setName : row.getName;
      std::fill(record_.begin(), record_.end(), 0);
      Mark();
      const INT result = set ? dc_.SetData(row.id, record_.data()) : dc_.GetData(row.id, record_.data());
      const std::string what = std::string(set ? "SetData " : "GetData ") + std::to_string(row.id);
      if (!expected) {
        EXPECT_EQ(result, 0) << what;
        ExpectUnrecorded(what);
        continue;
      }
      // The language list is the system's, not the printer's.
      if (!(row.id == 1014 && !set)) {
        EXPECT_EQ(result, 0) << what << ": a bare object has nothing to work on";
      }
      if (LastName() != kMarker) {
        EXPECT_EQ(LastName(), expected) << what;
      }
    }
  }
}

TEST_F(DispatchTest, IdsOutsideTheTableGiveZeroWithoutRecordAndLeaveTheRecord) {
  for (INT id : {0, 17, 59, 999, 3017, 10001, 10011, -1, -3002, 0x7fffffff}) {
    record_[0] = 5;
    Mark();
    EXPECT_EQ(dc_.SetData(id, record_.data()), 0) << id;
    ExpectUnrecorded("SetData " + std::to_string(id));
    EXPECT_EQ(dc_.GetData(id, record_.data()), 0) << id;
    ExpectUnrecorded("GetData " + std::to_string(id));
    EXPECT_EQ(record_[0], 5) << id;
  }
}

// Where the dispatch reads or fills slots itself, a null record is refused
// before any accessor runs.
TEST_F(DispatchTest, NullRecordIsRefusedWhereTheDispatchReadsOrFillsSlots) {
  const INT setIds[] = {1, 2, 3, 20, 24, 41, 45, 46, 60, 61, 62, 63, 64, 65, 67, 68, 3009, 3011, 3100, 3109, 3111, 3304, 10020};
  for (INT id : setIds) {
    Mark();
    EXPECT_EQ(dc_.SetData(id, nullptr), 0) << id;
    ExpectUnrecorded("SetData " + std::to_string(id));
  }
  const INT getIds[] = {1, 20, 24, 41, 45, 46, 62, 63, 64, 65, 68, 1001, 1003, 1005, 1006, 1012, 3009, 3010, 3100, 3301};
  for (INT id : getIds) {
    Mark();
    EXPECT_EQ(dc_.GetData(id, nullptr), 0) << id;
    ExpectUnrecorded("GetData " + std::to_string(id));
  }
}

TEST_F(DispatchTest, IdsWithoutRecordRefuseWithCodeThreeUnderTheirName) {
  const struct {
    bool set;
    INT id;
    const char* name;
  } cases[] = {
      {true, 3002, "SetDeviceCount"},        {true, 3003, "SetDeviceInfo"},
      {true, 3004, "SetDeviceInfoTable"},    {true, 3101, "SetJobAccountingCode"},
      {true, 3110, "SetUserLoginCode"},      {false, 3008, "GetCustomBoxItemDel"},
      {false, 3119, "GetJobAccountingItemDel"}, {false, 3120, "GetUserLoginItemDel"},
  };
  for (const auto& c : cases) {
    Mark();
    // These ids never look at the record, not even a null one.
    EXPECT_EQ(c.set ? dc_.SetData(c.id, nullptr) : dc_.GetData(c.id, nullptr), 0) << c.id;
    EXPECT_EQ(LastName(), c.name) << c.id;
    EXPECT_EQ(LastCode(), DCERR_NO_FEATURE) << c.id;
  }
}

TEST_F(DispatchTest, NegativeOutputBinIsRefusedWithoutRecord) {
  for (INT id : {60, 61}) {
    record_[0] = -1;
    Mark();
    EXPECT_EQ(dc_.SetData(id, record_.data()), 0) << id;
    ExpectUnrecorded("SetData " + std::to_string(id));
  }
}

// A failed flag or tuple accessor leaves every slot of the record as it was.
TEST_F(DispatchTest, FailedAccessorLeavesTheRecordUntouched) {
  for (INT id : {1, 20, 24, 45, 62, 63, 64, 65, 1005, 3103, 3400, 10020}) {
    for (size_t i = 0; i < 4; ++i) record_[i] = static_cast<INT>(0x5a5a0000 + i);
    EXPECT_EQ(dc_.GetData(id, record_.data()), 0) << id;
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(record_[i], static_cast<INT>(0x5a5a0000 + i)) << id << " slot " << i;
  }
}

// The count ids write the count into slot 0 even when it is 0 (a model
// without such entries, or no model at all).
TEST_F(DispatchTest, CountIdsWriteTheirCountIntoSlotZero) {
  for (INT id : {1001, 1003, 1012}) {
    record_[0] = 9;
    EXPECT_EQ(dc_.GetData(id, record_.data()), 0) << id;
    EXPECT_EQ(record_[0], 0) << id;
  }
}

TEST(DispatchEntryTest, NullObjectGivesZeroAndHundred) {
  INT record[4] = {};
  EXPECT_EQ(DriverControl_SetData(nullptr, 3, record), 0);
  EXPECT_EQ(DriverControl_GetData(nullptr, 3, record), 0);
  EXPECT_EQ(DriverControl_GetLastError(nullptr), 100u);
  EXPECT_EQ(DestroyDriverControl(nullptr), 0);
  EXPECT_EQ(CreateDriverControl(nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
