// SetData / GetData: the feature ids of the settings object and how each id's
// record reaches its accessor.
//
// The caller's record is a block of 32-bit slots with no size of its own.
// Most ids hand the accessor the whole record, or slot 0 as a number or a
// flag; a few are unpacked here. The dispatch keeps no state and records no
// outcome: the accessors record theirs. An id not in the table, or a
// direction the id does not have, gives 0 without a record. The dispatch
// reads no slot of a null record: where it unpacks or fills a record itself,
// a null record gives 0 without a record.
#include <cstring>

#include "framework/driver_control_api.h"
#include "framework/settings/driver_control.h"

namespace {

INT Slot(const void* pRecord, int n) {
  INT v;
  std::memcpy(&v, static_cast<const BYTE*>(pRecord) + 4 * n, sizeof(v));
  return v;
}

FLOAT SlotFloat(const void* pRecord, int n) {
  FLOAT v;
  std::memcpy(&v, static_cast<const BYTE*>(pRecord) + 4 * n, sizeof(v));
  return v;
}

void PutSlot(void* pRecord, int n, INT v) { std::memcpy(static_cast<BYTE*>(pRecord) + 4 * n, &v, sizeof(v)); }

void PutFlag(void* pRecord, int n, BOOL b) { PutSlot(pRecord, n, b ? 1 : 0); }

// Slot n as a typed pointer for an accessor that fills it (the record is an
// array of 32-bit slots; the accessors write 32-bit values).
template <typename T>
T* SlotPtr(void* pRecord, int n) {
  static_assert(sizeof(T) == 4);
  return reinterpret_cast<T*>(static_cast<BYTE*>(pRecord) + 4 * n);
}

// Bytes of a terminated text of at most `maximum` characters with its
// terminator; -1 when none comes within them.
template <typename Ch>
INT TextRecordSize(const void* pRecord, size_t maximum) {
  const BYTE* p = static_cast<const BYTE*>(pRecord);
  for (size_t i = 0; i <= maximum; ++i) {
    Ch c;
    std::memcpy(&c, p + i * sizeof(Ch), sizeof(Ch));
    if (!c) return static_cast<INT>((i + 1) * sizeof(Ch));
  }
  return -1;
}

// A Set accessor that writes the printer's data at once: the save has
// nothing of it to replay.
constexpr INT kWrittenAtOnce = -2;

// The bytes of a whole record that a Set accessor reads, for the accessors
// that take one: the texts up to their terminator. kWrittenAtOnce for the
// accessors that store their change themselves, -1 for the others (not known
// here).
INT WholeSetRecordSize(INT nFeatureId, const void* pRecord) {
  if (!pRecord) return 0;
  switch (nFeatureId) {
    case 16:  // a custom paper size is stored when it is added
      return kWrittenAtOnce;
    case 8:   // covers
    case 10:  // transparency interleaving
      return 12;
    case 9:  // page inserts
      return 112;
    case 11: {  // carbon copies: the on word, the count and at most 16 entries
      DWORD dwCount;
      std::memcpy(&dwCount, static_cast<const BYTE*>(pRecord) + 4, sizeof(dwCount));
      return static_cast<INT>(8 + 12 * (dwCount < 16 ? dwCount : 16));
    }
    case 12: {  // index tabs: the head and at most 50 entries
      INT nCount;
      std::memcpy(&nCount, static_cast<const BYTE*>(pRecord) + 12, sizeof(nCount));
      return 16 + 1700 * (nCount <= 0 ? 0 : nCount < 50 ? nCount : 50);
    }
    case 13:  // index-tab text settings
      return 60;
    case 14:  // custom index-tab stock
      return 24;
    case 15:  // chapter inserts
      return 204;
    case 25:  // poster
    case 40:  // print quality
      return 16;
    case 70:  // binding edge
      return 4;
    case 80:  // job storage: mode, ask byte, wide job ID
      return 72;
    case 3006: {  // custom boxes: the count and the entries
      DWORD dwCount;
      std::memcpy(&dwCount, pRecord, sizeof(dwCount));
      return dwCount <= 10000 ? static_cast<INT>(4 + 414 * dwCount) : 4;
    }
    case 3007:  // one custom box: position or index and the entry
    case 3008:
      return 4 + 414;
    case 83:  // custom job name
      return static_cast<INT>(strnlen(static_cast<const char*>(pRecord), 80) + 1);
    case 3105:  // administrator password
    case 3114:  // GUI-lock password
    case 3131:  // administrator unlock
    case 3132:  // GUI-lock unlock
      return static_cast<INT>(std::strlen(static_cast<const char*>(pRecord)) + 1);
    case 3200:  // user name
    case 3201:  // department: at most 259 bytes
      return TextRecordSize<char>(pRecord, 259);
    case 3135:  // e-mail address: at most 256 characters
      return TextRecordSize<char16_t>(pRecord, 256);
    case 3115:  // code list: the count and the entries
    case 3116: {  // user-login list
      DWORD dwCount;
      std::memcpy(&dwCount, pRecord, sizeof(dwCount));
      const DWORD cbEntry = nFeatureId == 3115 ? 96 : 528;
      return dwCount <= 1000 ? static_cast<INT>(4 + cbEntry * dwCount) : -1;
    }
    case 3117:  // one code: index or code and the entry
    case 3119:
      return 8 + 96;
    case 3118:  // one login: index or id and the entry
    case 3120:
      return 8 + 528;
    case 3302: {  // PDL and its options: the head and the options it names
      DWORD dwOptions;
      std::memcpy(&dwOptions, static_cast<const BYTE*>(pRecord) + 4, sizeof(dwOptions));
      return dwOptions == 12 || dwOptions == 604 ? static_cast<INT>(8 + dwOptions) : 8;
    }
    case 3404: {  // reassignment list: the count and the entries
      INT nCount;
      std::memcpy(&nCount, pRecord, sizeof(nCount));
      return nCount >= 0 && nCount <= 10000 ? 4 + 4 * nCount : 4;
    }
    case 10004:  // policy-manager user name: at most 321 characters
      return TextRecordSize<char16_t>(pRecord, 321);
    case 10006:  // server: at most 260 characters
      return TextRecordSize<char16_t>(pRecord, 260);
    case 10007:  // port: at most 16 characters
      return TextRecordSize<char16_t>(pRecord, 16);
    default:
      return -1;
  }
}

// The login record of ids 3100 and 3111: the mode, and for mode 1 the user
// name, a separator byte and the password (texts of at most 128 and 64
// bytes, the longest any model takes); -1 when they are longer.
INT LoginRecordSize(const void* pRecord) {
  if (Slot(pRecord, 0) != 1) return 4;
  const BYTE* p = static_cast<const BYTE*>(pRecord) + 4;
  const INT cbName = TextRecordSize<char>(p, 128);
  if (cbName < 0) return -1;
  const INT cbPassword = TextRecordSize<char>(p + cbName + 1, 64);
  return cbPassword < 0 ? -1 : 4 + cbName + 1 + cbPassword;
}

}  // namespace

// Kinds of both directions. Each function names its record r; kinds that
// read slots refuse a null record before anything else.
#define ZV_NEEDS_RECORD \
  if (!r) return 0
#define ZV_WHOLE(id, fn) \
  case id:               \
    return fn(r) ? 1 : 0;

INT CDriverControl::DispatchSetData(INT nFeatureId, void* pRecord, INT* pcbRecord) {
  void* const r = pRecord;
  INT& cb = *pcbRecord;
  cb = 0;
#define ZV_NUMBER(id, fn) \
  case id:                \
    ZV_NEEDS_RECORD;      \
    cb = 4;               \
    return fn(Slot(r, 0)) ? 1 : 0;
#define ZV_FLAG(id, fn) \
  case id:              \
    ZV_NEEDS_RECORD;    \
    cb = 4;             \
    return fn(Slot(r, 0) != 0) ? 1 : 0;
#define ZV_NONE(id, fn) \
  case id:              \
    return fn() ? 1 : 0;
#define ZV_WHOLE_SET(id, fn)              \
  case id:                                \
    cb = WholeSetRecordSize(id, r);       \
    return fn(r) ? 1 : 0;
  // A text record, sized after an accepted call.
#define ZV_TEXT_SET(id, fn)                                \
  case id: {                                               \
    const INT n = fn(r) ? 1 : 0;                           \
    cb = n ? WholeSetRecordSize(id, r) : -1;               \
    return n;                                              \
  }

  switch (nFeatureId) {
    // Page, copies and media
    case 1: {
      ZV_NEEDS_RECORD;
      const WORD wPaper = static_cast<WORD>(Slot(r, 0));
      cb = wPaper == DMPAPER_USER ? 12 : 4;
      if (wPaper == DMPAPER_USER)
        return SetPageSize(wPaper, static_cast<WORD>(Slot(r, 1)), static_cast<WORD>(Slot(r, 2))) ? 1 : 0;
      return SetPageSize(wPaper, 0, 0) ? 1 : 0;
    }
    ZV_NUMBER(2, SetPrintSize)
    ZV_NUMBER(3, SetCopies)
    ZV_NUMBER(4, SetOrientation)
    ZV_NUMBER(5, SetRotated)
    ZV_NUMBER(6, SetInputBin)
    ZV_NUMBER(7, SetMediaType)
    ZV_WHOLE_SET(8, SetCoverMode)
    ZV_WHOLE_SET(9, SetPageInsert)
    ZV_WHOLE_SET(10, SetOhpInsert)
    ZV_WHOLE_SET(11, SetCarbonCopies)
    ZV_WHOLE_SET(12, SetTabInsert)
    ZV_WHOLE_SET(13, SetTabInsertCustomSettings)
    ZV_WHOLE_SET(14, SetTabInsertCustomTabs)
    ZV_WHOLE_SET(15, SetChapterPageInsert)
    ZV_WHOLE_SET(16, AddCustomPaperSize)

    // Layout
    case 20:
      ZV_NEEDS_RECORD;
      cb = 12;
      return SetNUP(Slot(r, 0), Slot(r, 1) != 0, static_cast<WORD>(Slot(r, 2))) ? 1 : 0;
    ZV_NUMBER(21, SetScaling)
    ZV_NUMBER(22, SetDuplex)
    ZV_NUMBER(23, SetBooklet)
    case 24:
      ZV_NEEDS_RECORD;
      cb = 12;
      return SetGutter(SlotFloat(r, 0), SlotFloat(r, 1), Slot(r, 2) != 0) ? 1 : 0;
    ZV_WHOLE_SET(25, SetPoster)
    ZV_NUMBER(26, SetFullBleed)

    // Imaging and colour
    ZV_WHOLE_SET(40, SetPrintQuality)
    case 41:
      ZV_NEEDS_RECORD;
      cb = 8;
      return SetGrayscale(Slot(r, 0), Slot(r, 1)) ? 1 : 0;
    ZV_NUMBER(42, SetImageFont)
    ZV_NUMBER(43, SetImageOptimization)
    ZV_NUMBER(44, SetImageOption)
    ZV_FLAG(45, SetHalftoneUseDefault)
    case 46:
      ZV_NEEDS_RECORD;
      cb = 16;
      return SetScreenSettings(SlotFloat(r, 0), Slot(r, 1), SlotFloat(r, 2), Slot(r, 3)) ? 1 : 0;
    ZV_FLAG(47, SetAccurateScreen)
    ZV_FLAG(48, SetSameShape)
    ZV_NUMBER(49, SetThinLine)
    case 50:
      ZV_NEEDS_RECORD;
      cb = 8;
      return SetColorMode(Slot(r, 0), Slot(r, 1)) ? 1 : 0;
    case 51:
      ZV_NEEDS_RECORD;
      cb = 8;
      return SetColorCorrect(Slot(r, 0), Slot(r, 1)) ? 1 : 0;
    ZV_NUMBER(52, SetColorAdj)
    ZV_NUMBER(53, SetColorReprod)
    ZV_NUMBER(54, SetTrapping)
    ZV_NUMBER(55, SetPatternScaling)
    ZV_NUMBER(56, SetCIEoption)
    ZV_NUMBER(57, SetImageCompression)
    ZV_FLAG(58, SetPrintTextAsBlack)

    // Output and finishing: 60 selects a bin by id, 61 by value.
    case 60:
      ZV_NEEDS_RECORD;
      cb = 4;
      if (Slot(r, 0) < 0) return 0;
      return SetOutputBin(Slot(r, 0), -1) ? 1 : 0;
    case 61:
      ZV_NEEDS_RECORD;
      cb = 4;
      if (Slot(r, 0) < 0) return 0;
      return SetOutputBin(-1, Slot(r, 0)) ? 1 : 0;
    case 62:
      ZV_NEEDS_RECORD;
      cb = 8;
      return SetMailBox(Slot(r, 0) != 0, Slot(r, 1)) ? 1 : 0;
    case 63:
      ZV_NEEDS_RECORD;
      cb = 12;
      return SetFinish(Slot(r, 0) != 0, Slot(r, 1), Slot(r, 2) != 0) ? 1 : 0;
    case 64:
      ZV_NEEDS_RECORD;
      cb = 8;
      return SetStaple(Slot(r, 0) != 0, Slot(r, 1)) ? 1 : 0;
    case 65:
      ZV_NEEDS_RECORD;
      cb = 8;
      return SetPunch(Slot(r, 0) != 0, Slot(r, 1)) ? 1 : 0;
    ZV_NUMBER(66, SetSeparation)
    case 67:
      ZV_NEEDS_RECORD;
      cb = 8;
      return SetBiFold(Slot(r, 0), Slot(r, 1)) ? 1 : 0;
    case 68:
      ZV_NEEDS_RECORD;
      cb = 16;
      return SetTriFold(Slot(r, 0), Slot(r, 1), Slot(r, 2), Slot(r, 3)) ? 1 : 0;
    ZV_WHOLE_SET(70, SetBindingEdge)

    // Job
    ZV_WHOLE_SET(80, SetJobStorage)
    ZV_NUMBER(81, SetJobnameSetting)
    ZV_FLAG(82, SetJobnameAppnameCheck)
    ZV_WHOLE_SET(83, SetJobnameCustomString)
    ZV_NUMBER(84, SetJobnameOverwrite)
    ZV_NUMBER(100, SetProEpiEnable)
    ZV_WHOLE_SET(110, SetWMarkSelection)
    ZV_WHOLE_SET(120, SetSWMarkSelection)
    ZV_FLAG(130, SetEMFSpooling)
    ZV_FLAG(131, SetStatusMonitor)

    // Device options
    ZV_NUMBER(3000, SetMemory)
    ZV_NUMBER(3001, SetRam)
    ZV_NONE(3002, SetDeviceCount)
    ZV_NONE(3003, SetDeviceInfo)
    ZV_NONE(3004, SetDeviceInfoTable)
    ZV_NUMBER(3005, SetDeviceEnableList)
    ZV_WHOLE_SET(3006, SetCustomBoxList)
    ZV_WHOLE_SET(3007, SetCustomBoxItemAdd)
    ZV_WHOLE_SET(3008, SetCustomBoxItemDel)
    case 3009:
      ZV_NEEDS_RECORD;
      cb = 12;
      return SetDeviceCheckboxID(Slot(r, 0), Slot(r, 1), Slot(r, 2)) ? 1 : 0;
    case 3011:
      ZV_NEEDS_RECORD;
      cb = 8;
      return SetDeviceCheckboxToggle(Slot(r, 0), Slot(r, 1)) ? 1 : 0;
    ZV_NUMBER(3012, SetDeviceCheckboxToggleByIndex)

    // Administration, login, accounting and locks
    case 3100:
    case 3111: {
      ZV_NEEDS_RECORD;
      // Sized after the call: only an accepted record's texts are known to
      // end within it.
      const INT n = SetUserLogin(Slot(r, 0), SlotPtr<DWORD>(r, 1)) ? 1 : 0;
      cb = n ? LoginRecordSize(r) : -1;
      return n;
    }
    ZV_NONE(3101, SetJobAccountingCode)
    ZV_NUMBER(3102, SetQuickPrintTab)
    ZV_FLAG(3103, SetColorPageCount)
    ZV_FLAG(3104, SetMonoUILockdown)
    ZV_WHOLE_SET(3105, SetAdminPassword)
    ZV_WHOLE_SET(3106, SetSNMPSettings)
    ZV_NUMBER(3107, SetLockSecuritySettings)
    ZV_FLAG(3108, SetPrintPreview)
    case 3109:
      ZV_NEEDS_RECORD;
      cb = -1;
      return SetJobAccounting(Slot(r, 0), SlotPtr<DWORD>(r, 1)) ? 1 : 0;
    ZV_NONE(3110, SetUserLoginCode)
    ZV_FLAG(3112, SetAssociateProfile)
    ZV_FLAG(3113, SetSendAppName)
    ZV_WHOLE_SET(3114, SetGuiLockPassword)
    ZV_WHOLE_SET(3115, SetJobAccountingList)
    ZV_WHOLE_SET(3116, SetUserLoginList)
    ZV_WHOLE_SET(3117, SetJobAccountingItemAdd)
    ZV_WHOLE_SET(3118, SetUserLoginItemAdd)
    ZV_WHOLE_SET(3119, SetJobAccountingItemDel)
    ZV_WHOLE_SET(3120, SetUserLoginItemDel)
    ZV_FLAG(3121, SetLockSecuritySettings_BlackNWhite)
    ZV_FLAG(3122, SetLockSecuritySettings_LeanPrint)
    ZV_FLAG(3123, SetLockSecuritySettings_Duplex)
    ZV_FLAG(3124, SetLockSecuritySettings_NUP)
    ZV_FLAG(3125, SetLockSecuritySettings_AssociateProfile)
    ZV_FLAG(3126, SetLockSecuritySettings_JobTab)
    ZV_FLAG(3127, SetLockSecuritySettings_Security)
    ZV_WHOLE_SET(3128, SetUserLoginSpecificUsername)
    ZV_WHOLE_SET(3129, SetUserLoginSpecificPassword)
    ZV_WHOLE_SET(3130, SetJobAccountingSpecificAccountID)
    ZV_WHOLE_SET(3131, TempUnlockAdminSettings)
    ZV_WHOLE_SET(3132, TempUnlockGUILock)
    ZV_FLAG(3133, SetHideFactoryDefaultProfile)
    ZV_NUMBER(3134, SetJobEmailNotificationMode)
    ZV_TEXT_SET(3135, SetJobEmailNotificationEmailAddress)
    ZV_NUMBER(3136, SetFrontPanelMessage)
    ZV_WHOLE_SET(3137, SetJobAccountingUserNameList)
    ZV_WHOLE_SET(3138, SetJobAccountingUserNameAppend)
    ZV_FLAG(3139, SetHideLowerPane)

    // User identity
    ZV_TEXT_SET(3200, SetUsername)
    ZV_TEXT_SET(3201, SetDepartment)
    ZV_NUMBER(3202, SetUnits)
    ZV_NUMBER(3203, SetLanguage)

    // Page-description language
    ZV_NUMBER(3300, SetPdl)
    ZV_FLAG(3301, SetGDIMode)
    ZV_WHOLE_SET(3302, SetPdlOptions)
    ZV_FLAG(3303, SetPdlOption_PCLXL_PrintAreaJ)
    case 3304:
      ZV_NEEDS_RECORD;
      cb = 16;
      return SetPdlOption_SkipBlankPage(Slot(r, 0), SlotPtr<DWORD>(r, 1), SlotPtr<DWORD>(r, 2), SlotPtr<DWORD>(r, 3))
                 ? 1
                 : 0;

    // Output handling
    ZV_FLAG(3400, SetDisableFaceUpReverse)
    ZV_FLAG(3401, SetIgnoreAppCollate)
    ZV_FLAG(3402, SetCombineSourceMedia)
    ZV_NONE(3403, SetResetCompatibility)
    ZV_WHOLE_SET(3404, SetBinReassignList)

    // Print-policy manager and auto-configuration
    ZV_FLAG(10002, SetVqPolicyManagerInstall)
    ZV_FLAG(10003, SetVqPolicyManager)
    ZV_WHOLE_SET(10004, SetVqPolicyManagerUsername)
    ZV_WHOLE_SET(10005, SetVqPolicyManagerPassword)
    ZV_WHOLE_SET(10006, SetVqPolicyManagerServer)
    ZV_WHOLE_SET(10007, SetVqPolicyManagerPort)
    ZV_NUMBER(10008, SetVqPolicyManagerAuthentication)
    ZV_NUMBER(10009, SetVqPolicyManagerNotification)
    ZV_FLAG(10010, SetVqPolicyManagerDisplayUserAcctInfo)
    ZV_FLAG(10020, SetSilentAutoConfig)

    default:
      return 0;
  }
#undef ZV_NUMBER
#undef ZV_FLAG
#undef ZV_NONE
#undef ZV_WHOLE_SET
#undef ZV_TEXT_SET
}

INT CDriverControl::SetData(INT nFeatureId, void* pRecord) {
  INT cbRecord = 0;
  const INT nResult = DispatchSetData(nFeatureId, pRecord, &cbRecord);
  if (nResult && !m_bReplaying && cbRecord != kWrittenAtOnce) {
    if (cbRecord < 0) {
      m_bChangeLogComplete = false;
    } else {
      SetDataCall call{nFeatureId, pRecord != nullptr, {}};
      if (pRecord) {
        const BYTE* p = static_cast<const BYTE*>(pRecord);
        call.record.assign(p, p + cbRecord);
      }
      m_ChangeLog.push_back(std::move(call));
    }
  }
  return nResult;
}

INT CDriverControl::GetData(INT nFeatureId, void* pRecord) {
  void* const r = pRecord;
  // The accessor gives a flag; slot 0 gets it as 0 or 1 on success only.
#define ZV_FLAG(id, fn)     \
  case id: {                \
    ZV_NEEDS_RECORD;        \
    BOOL bFlag = FALSE;     \
    if (!fn(&bFlag)) return 0; \
    PutFlag(r, 0, bFlag);   \
    return 1;               \
  }
#define ZV_TWO_SLOTS(id, fn) \
  case id:                   \
    ZV_NEEDS_RECORD;         \
    return fn(SlotPtr<INT>(r, 0), SlotPtr<INT>(r, 1)) ? 1 : 0;
#define ZV_NONE(id, fn) \
  case id:              \
    return fn() ? 1 : 0;
  // The accessor gives a count; slot 0 and the result both get it.
#define ZV_COUNT(id, fn)       \
  case id: {                   \
    ZV_NEEDS_RECORD;           \
    const INT nCount = fn();   \
    PutSlot(r, 0, nCount);     \
    return nCount;             \
  }

  switch (nFeatureId) {
    // Page, copies and media
    case 1: {
      ZV_NEEDS_RECORD;
      WORD wPaper = 0, wLength = 0, wWidth = 0;
      if (!GetPageSize(&wPaper, &wLength, &wWidth)) return 0;
      PutSlot(r, 0, wPaper);
      if (wPaper == DMPAPER_USER) {
        PutSlot(r, 1, wLength);
        PutSlot(r, 2, wWidth);
      }
      return 1;
    }
    ZV_WHOLE(2, GetPrintSize)
    ZV_WHOLE(3, GetCopies)
    ZV_WHOLE(4, GetOrientation)
    ZV_WHOLE(5, GetRotated)
    ZV_WHOLE(6, GetInputBin)
    ZV_WHOLE(7, GetMediaType)
    ZV_WHOLE(8, GetCoverMode)
    ZV_WHOLE(9, GetPageInsert)
    ZV_WHOLE(10, GetOhpInsert)
    ZV_WHOLE(11, GetCarbonCopies)
    ZV_WHOLE(12, GetTabInsert)
    ZV_WHOLE(13, GetTabInsertCustomSettings)
    ZV_WHOLE(14, GetTabInsertCustomTabs)
    ZV_WHOLE(15, GetChapterPageInsert)

    // Layout
    case 20: {
      ZV_NEEDS_RECORD;
      INT nPages = 0;
      BOOL bFlag = FALSE;
      WORD wValue = 0;
      if (!GetNUP(&nPages, &bFlag, &wValue)) return 0;
      PutSlot(r, 0, nPages);
      PutFlag(r, 1, bFlag);
      PutSlot(r, 2, wValue);
      return 1;
    }
    ZV_WHOLE(21, GetScaling)
    ZV_WHOLE(22, GetDuplex)
    ZV_WHOLE(23, GetBooklet)
    case 24: {
      ZV_NEEDS_RECORD;
      BOOL bFlag = FALSE;
      if (!GetGutter(SlotPtr<FLOAT>(r, 0), SlotPtr<FLOAT>(r, 1), &bFlag)) return 0;
      PutFlag(r, 2, bFlag);
      return 1;
    }
    ZV_WHOLE(25, GetPoster)
    ZV_WHOLE(26, GetFullBleed)

    // Imaging and colour
    ZV_WHOLE(40, GetPrintQuality)
    ZV_TWO_SLOTS(41, GetGrayscale)
    ZV_WHOLE(42, GetImageFont)
    ZV_WHOLE(43, GetImageOptimization)
    ZV_WHOLE(44, GetImageOption)
    ZV_FLAG(45, GetHalftoneUseDefault)
    case 46:
      ZV_NEEDS_RECORD;
      return GetScreenSettings(SlotPtr<FLOAT>(r, 0), SlotPtr<INT>(r, 1), SlotPtr<FLOAT>(r, 2), SlotPtr<INT>(r, 3)) ? 1
                                                                                                                 : 0;
    ZV_FLAG(47, GetAccurateScreen)
    ZV_FLAG(48, GetSameShape)
    ZV_WHOLE(49, GetThinLine)
    ZV_TWO_SLOTS(50, GetColorMode)
    ZV_TWO_SLOTS(51, GetColorCorrect)
    ZV_WHOLE(52, GetColorAdj)
    ZV_WHOLE(53, GetColorReprod)
    ZV_WHOLE(54, GetTrapping)
    ZV_WHOLE(55, GetPatternScaling)
    ZV_WHOLE(56, GetCIEoption)
    ZV_WHOLE(57, GetImageCompression)
    ZV_WHOLE(58, GetPrintTextAsBlack)

    // Output and finishing
    ZV_WHOLE(60, GetOutputBin)
    ZV_WHOLE(61, GetOutputBinByCategory)
    case 62: {
      ZV_NEEDS_RECORD;
      BOOL bFlag = FALSE;
      INT nValue = 0;
      if (!GetMailBox(&bFlag, &nValue)) return 0;
      PutFlag(r, 0, bFlag);
      if (bFlag) PutSlot(r, 1, nValue);
      return 1;
    }
    case 63: {
      ZV_NEEDS_RECORD;
      BOOL bFirst = FALSE, bSecond = FALSE;
      if (!GetFinish(&bFirst, SlotPtr<INT>(r, 1), &bSecond)) return 0;
      PutFlag(r, 0, bFirst);
      PutFlag(r, 2, bSecond);
      return 1;
    }
    case 64: {
      ZV_NEEDS_RECORD;
      BOOL bFlag = FALSE;
      if (!GetStaple(&bFlag, SlotPtr<INT>(r, 1))) return 0;
      PutFlag(r, 0, bFlag);
      return 1;
    }
    case 65: {
      ZV_NEEDS_RECORD;
      BOOL bFlag = FALSE;
      if (!GetPunch(&bFlag, SlotPtr<INT>(r, 1))) return 0;
      PutFlag(r, 0, bFlag);
      return 1;
    }
    ZV_WHOLE(66, GetSeparation)
    ZV_TWO_SLOTS(67, GetBiFold)
    case 68:
      ZV_NEEDS_RECORD;
      return GetTriFold(SlotPtr<INT>(r, 0), SlotPtr<INT>(r, 1), SlotPtr<INT>(r, 2), SlotPtr<INT>(r, 3)) ? 1 : 0;
    ZV_WHOLE(69, GetOutputBinValue)
    ZV_WHOLE(70, GetBindingEdge)

    // Job
    ZV_WHOLE(80, GetJobStorage)
    ZV_WHOLE(81, GetJobnameSetting)
    ZV_FLAG(82, GetJobnameAppnameCheck)
    ZV_WHOLE(83, GetJobnameCustomString)
    ZV_WHOLE(84, GetJobnameOverwrite)
    ZV_WHOLE(100, GetProEpiEnable)
    ZV_WHOLE(110, GetWMarkSelection)
    ZV_WHOLE(120, GetSWMarkSelection)
    ZV_FLAG(130, GetEMFSpooling)
    ZV_FLAG(131, GetStatusMonitor)

    // Model tables
    ZV_WHOLE(1000, GetDeviceCaps)
    ZV_COUNT(1001, GetMediaTableCount)
    ZV_WHOLE(1002, GetMediaTable)
    ZV_COUNT(1003, GetOutputBinCount)
    ZV_WHOLE(1004, GetOutputBinTable)
    case 1005: {
      ZV_NEEDS_RECORD;
      const INT nPdl = GetPdlID();
      if (nPdl < 0) return 0;
      PutSlot(r, 0, nPdl);
      PutFlag(r, 1, GetRasterMode());
      return 1;
    }
    ZV_COUNT(1006, GetMDBaseSize)
    ZV_WHOLE(1007, GetMDBase)
    ZV_WHOLE(1008, GetLocalizedString)
    ZV_WHOLE(1009, GetOutputBinTableExt)
    ZV_WHOLE(1010, GetMediaTableExt)
    ZV_WHOLE(1011, GetPdlList)
    ZV_COUNT(1012, GetInputBinCount)
    ZV_WHOLE(1013, GetInputBinTable)
    ZV_WHOLE(1014, GetLanguageList)

    // Device options
    ZV_WHOLE(3000, GetMemory)
    ZV_WHOLE(3001, GetRam)
    ZV_WHOLE(3002, GetDeviceCount)
    ZV_WHOLE(3003, GetDeviceInfo)
    ZV_WHOLE(3004, GetDeviceInfoTable)
    ZV_WHOLE(3005, GetDeviceEnableList)
    ZV_WHOLE(3006, GetCustomBoxList)
    ZV_WHOLE(3007, GetCustomBoxItemAdd)
    ZV_NONE(3008, GetCustomBoxItemDel)
    case 3009:
      ZV_NEEDS_RECORD;
      return GetDeviceCheckboxID(Slot(r, 0), Slot(r, 1), SlotPtr<DWORD>(r, 2)) ? 1 : 0;
    case 3010:
      ZV_NEEDS_RECORD;
      return GetDeviceIDUIStatus(Slot(r, 0), Slot(r, 1), SlotPtr<DWORD>(r, 2)) ? 1 : 0;
    ZV_WHOLE(3013, GetDeviceListUIState)
    ZV_WHOLE(3014, GetMemoryList)
    ZV_WHOLE(3015, GetRamList)
    ZV_WHOLE(3016, GetMinMemoryForEnablingRam)

    // Administration, login, accounting and locks
    case 3100:
    case 3111:
      ZV_NEEDS_RECORD;
      return GetUserLogin(SlotPtr<INT>(r, 0), SlotPtr<DWORD>(r, 1)) ? 1 : 0;
    ZV_WHOLE(3101, GetJobAccountingCode)
    ZV_WHOLE(3102, GetQuickPrintTab)
    ZV_FLAG(3103, GetColorPageCount)
    ZV_FLAG(3104, GetMonoUILockdown)
    ZV_WHOLE(3105, CheckAdminPassword)
    ZV_WHOLE(3106, GetSNMPSettings)
    ZV_WHOLE(3107, GetLockSecuritySettings)
    ZV_FLAG(3108, GetPrintPreview)
    case 3109:
      ZV_NEEDS_RECORD;
      return GetJobAccounting(SlotPtr<INT>(r, 0), SlotPtr<DWORD>(r, 1)) ? 1 : 0;
    ZV_WHOLE(3110, GetUserLoginCode)
    ZV_FLAG(3112, GetAssociateProfile)
    ZV_FLAG(3113, GetSendAppName)
    ZV_WHOLE(3114, CheckGuiLockPassword)
    ZV_WHOLE(3115, GetJobAccountingList)
    ZV_WHOLE(3116, GetUserLoginList)
    ZV_WHOLE(3117, GetJobAccountingItemAdd)
    ZV_WHOLE(3118, GetUserLoginItemAdd)
    ZV_NONE(3119, GetJobAccountingItemDel)
    ZV_NONE(3120, GetUserLoginItemDel)
    ZV_FLAG(3121, GetLockSecuritySettings_BlackNWhite)
    ZV_FLAG(3122, GetLockSecuritySettings_LeanPrint)
    ZV_FLAG(3123, GetLockSecuritySettings_Duplex)
    ZV_FLAG(3124, GetLockSecuritySettings_NUP)
    ZV_FLAG(3125, GetLockSecuritySettings_AssociateProfile)
    ZV_FLAG(3126, GetLockSecuritySettings_JobTab)
    ZV_FLAG(3127, GetLockSecuritySettings_Security)
    ZV_WHOLE(3128, GetUserLoginSpecificUsername)
    ZV_WHOLE(3129, GetUserLoginSpecificPassword)
    ZV_WHOLE(3130, GetJobAccountingSpecificAccountID)
    ZV_FLAG(3133, GetHideFactoryDefaultProfile)
    ZV_WHOLE(3134, GetJobEmailNotificationMode)
    ZV_WHOLE(3135, GetJobEmailNotificationEmailAddress)
    ZV_WHOLE(3136, GetFrontPanelMessage)
    ZV_WHOLE(3137, GetJobAccountingUserNameList)
    ZV_FLAG(3139, GetHideLowerPane)

    // User identity
    ZV_WHOLE(3200, GetUsername)
    ZV_WHOLE(3201, GetDepartment)
    ZV_WHOLE(3202, GetUnits)
    ZV_WHOLE(3203, GetLanguage)

    // Page-description language
    ZV_WHOLE(3300, GetPdl)
    ZV_FLAG(3301, GetGDIMode)
    ZV_WHOLE(3302, GetPdlOptions)
    ZV_FLAG(3303, GetPdlOption_PCLXL_PrintAreaJ)
    ZV_WHOLE(3304, GetPdlOption_SkipBlankPage)

    // Output handling
    ZV_FLAG(3400, GetDisableFaceUpReverse)
    ZV_FLAG(3401, GetIgnoreAppCollate)
    ZV_FLAG(3402, GetCombineSourceMedia)
    ZV_NONE(3403, GetResetCompatibility)
    ZV_WHOLE(3404, GetBinReassignList)

    // Print-policy manager and auto-configuration
    ZV_FLAG(10002, GetVqPolicyManagerInstall)
    ZV_FLAG(10003, GetVqPolicyManager)
    ZV_WHOLE(10004, GetVqPolicyManagerUsername)
    ZV_WHOLE(10005, GetVqPolicyManagerPassword)
    ZV_WHOLE(10006, GetVqPolicyManagerServer)
    ZV_WHOLE(10007, GetVqPolicyManagerPort)
    ZV_WHOLE(10008, GetVqPolicyManagerAuthentication)
    ZV_WHOLE(10009, GetVqPolicyManagerNotification)
    ZV_FLAG(10010, GetVqPolicyManagerDisplayUserAcctInfo)
    ZV_FLAG(10020, GetSilentAutoConfig)

    default:
      return 0;
  }
#undef ZV_FLAG
#undef ZV_TWO_SLOTS
#undef ZV_NONE
#undef ZV_COUNT
}
#undef ZV_NEEDS_RECORD
#undef ZV_WHOLE

BOOL DriverControl_SetData(CDriverControl* pControl, DWORD dwFeatureId, void* pRecord) {
  if (!pControl) return 0;
  return pControl->SetData(static_cast<INT>(dwFeatureId), pRecord);
}

BOOL DriverControl_GetData(CDriverControl* pControl, DWORD dwFeatureId, void* pRecord) {
  if (!pControl) return 0;
  return pControl->GetData(static_cast<INT>(dwFeatureId), pRecord);
}
