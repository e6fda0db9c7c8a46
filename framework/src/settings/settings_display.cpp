// Printer-wide display and output switches of the settings object (feature
// ids 1011, 3102 to 3104, 3108, 3112, 3113, 3133, 3139, 3300 and 3301): the
// tabs of the printing preferences, profile association, colour page count,
// the mono user-interface lockdown, the application name, the factory-default
// profile, the lower pane, print preview, the printer's page-description
// language and the GDI (raster) mode.
//
// Setup record fields: +8 flags word 1 (bit 10 read by the mono lockdown
// test); +16 flags word 2 (bit 6 colour page count, bit 7 mono lockdown,
// bits 8-9 tab mode, bit 10 Quick Print default, bit 11 profile association,
// bit 13 tab option, bit 21 application name, bit 25 lower pane hidden); +48
// bit 0 raster mode; +192 the number of the "PDL%d" module record in use and
// +193 its language, kept in step; +4448 bit 0 factory-default profile
// hidden. pdMain +997 print preview.
//
// A refused call changes nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/module_record.h"
#include "framework/printer_setup.h"
#include "framework/settings/driver_control.h"
#include "settings_model_header.h"
#include "settings_record.h"

using zv::settings::HeaderHas;
using zv::settings::HeaderView;
namespace mh = model_header;
using zv::settings::HeaderWord;
using zv::settings::ModelHeader;
using zv::settings::PutRecordDword;
using zv::settings::ReadCachedDword;
using zv::settings::RecordDword;
using zv::settings::ModelListsPdl;

namespace {

constexpr DWORD kColourPageCountBit = 1u << 6;
constexpr DWORD kMonoLockdownBit = 1u << 7;
// The tab mode is a two-bit number and not a pair of switches, so it is cleared through the mask
// and then written shifted.
constexpr int kTabModeShift = 8;
constexpr DWORD kTabModeMask = 3u << kTabModeShift;
constexpr DWORD kQuickPrintDefaultBit = 1u << 10;
constexpr DWORD kAssociateProfileBit = 1u << 11;
constexpr DWORD kTabOptionBit = 1u << 13;
constexpr DWORD kSendAppNameBit = 1u << 21;
constexpr DWORD kHideLowerPaneBit = 1u << 25;
// This has the same value as kQuickPrintDefaultBit but belongs to dwOptionFlags, so the two must
// not be applied to each other's word.
constexpr DWORD kMonoLockdownOptionBit = 1u << 10;  // in flags word 1
constexpr DWORD kRasterModeBit = 1u;
constexpr DWORD kHideFactoryProfileBit = 1u;
// Highest language number SetPdl takes before it asks the model's own list.
constexpr DWORD kMaxPdlValue = 11;
// Registry values that mirror parts of flags word 2. SetQuickPrintTab updates the first two where
// they exist; SetHideLowerPane writes the third each time, and GetHideLowerPane reads it.
constexpr char kTabOptionsValue[] = "ZvTabOptions";
constexpr char kQuickPrintDefaultValue[] = "ZvQPDefault";
constexpr char kHideLowerPanelValue[] = "ZvHideLowerPanel";


// Changes the word in place and leaves its other bits alone, which matters because many switches
// share one word.
void SetBit(DWORD& word, DWORD bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

// Record n of "PDL%d" as stored (a short value is zero-filled); false when
// it cannot be read.
bool ReadPdlRecord(CDriverControl& dc, DWORD n, ModuleRecord* pRecord) {
  char szName[kModuleValueNameSize];
  std::snprintf(szName, sizeof(szName), "%s%u", kModuleStemPdl, static_cast<unsigned>(n));
  DWORD dwType = 0, cb = 0;
  // The block returned belongs to this function and is released below once its bytes are copied.
  // On failure the caller's record stays untouched.
  BYTE* p = dc.LoadRegDataMemCached(dc.GetPrinterHandle(), szName, &dwType, &cb);
  if (!p) return false;
  // The record is cleared before the copy, so fields that a short value does not reach read as 0;
  // a longer value is cut to the record's size.
  std::memset(pRecord, 0, sizeof(*pRecord));
  std::memcpy(pRecord, p, cb < sizeof(*pRecord) ? cb : sizeof(*pRecord));
  std::free(p);
  return true;
}

// The longest run of "PDL%d" records walked when looking one up.
constexpr DWORD kMaxPdlRecords = 255;

}  // namespace

// ---- The language byte and its module record ------------------------------------------

// The number of the active "PDL%d" record of a language, 0 when none is
// installed. The print path decides from the record number how a job is
// bracketed, so the number follows every change of the language byte.
BYTE CDriverControl::PdlModuleNumberOf(DWORD dwPdl) {
  // Without a printer handle there are no records to read, which is answered like a language that
  // has none.
  if (!m_hPrinter) return 0;
  // Records are numbered from 1, which leaves 0 free to mean none. The limit of 255 keeps the
  // number within the BYTE that is returned and stored.
  for (DWORD n = 1; n <= kMaxPdlRecords; ++n) {
    ModuleRecord record{};
    // The first number that cannot be read ends the walk, so a record behind a gap is not found.
    if (!ReadPdlRecord(*this, n, &record)) break;
    // An inactive record is passed over without ending the walk. If record 1 is inactive and
    // record 2 is active for language 3, the answer for 3 is 2.
    if ((record.dwFlags & kModuleFlagActive) && (record.dwFlags & kModuleFlagPdlIndexMask) == dwPdl)
      return static_cast<BYTE>(n);
  }
  return 0;
}

// Writes the language and its record number together, so that the two cannot drift apart. It
// checks nothing itself: the caller must have made sure that the setup record exists and that the
// language fits a byte.
void CDriverControl::StorePdl(DWORD dwPdl) {
  m_pSetup->bPdlId = static_cast<BYTE>(dwPdl);
  m_pSetup->bPdlModuleNo = PdlModuleNumberOf(dwPdl);
}

// ---- Boolean switches ----------------------------------------------------------------

namespace {

// What a switch must find loaded before it may be used: the setup record alone, or the model data
// as well.
enum class Needs { Setup, ModelAndSetup };

// The refusals of a printer-wide switch's setter: 5, then 17 and 101 where
// the switch is protected.
bool MaySetSwitch(CDriverControl& dc, LPCSTR pszCall, Needs needs, bool bProtected) {
  // Sets the last-error code itself when it refuses, so callers just return FALSE. The comma in
  // the return statements sets the code and then yields false.
  if (!dc.GetSetup() || (needs == Needs::ModelAndSetup && !dc.GetModelData()))
    return dc.SetLastError(pszCall, DCERR_NOT_READY), false;
  // The user branch is tested before the administrator lock, so when both apply the caller sees
  // DCERR_USER_ONLY.
  if (bProtected) {
    if (dc.UseUserRegistry()) return dc.SetLastError(pszCall, DCERR_USER_ONLY), false;
    if (dc.IsAdminSettingsLocked()) return dc.SetLastError(pszCall, DCERR_ADMIN_LOCKED), false;
  }
  return true;
}

// The getters' counterpart of MaySetSwitch. It has no test for the user branch or the
// administrator lock, so a protected switch can still be read. A missing record is reported before
// a null output pointer.
bool MayGetSwitch(CDriverControl& dc, LPCSTR pszCall, Needs needs, const void* pOut) {
  if (!dc.GetSetup() || (needs == Needs::ModelAndSetup && !dc.GetModelData()))
    return dc.SetLastError(pszCall, DCERR_NOT_READY), false;
  if (!pOut) return dc.SetLastError(pszCall, DCERR_ARGUMENT), false;
  return true;
}

// A protected switch in flags word 2.
BOOL SetFlagBit(CDriverControl& dc, LPCSTR pszCall, Needs needs, DWORD bit, BOOL bFlag) {
  if (!MaySetSwitch(dc, pszCall, needs, true)) return FALSE;
  // Bit 0 of the flag decides: TRUE and 3 switch on, 0 and 2 switch off. The other setters here
  // mask their flag in the same way.
  SetBit(dc.GetSetup()->sAdminFlags.dwFlags, bit, bFlag & 1);
  return dc.SetLastError(pszCall, DCERR_OK), TRUE;
}

// The word is passed as a pointer, so the same getter serves flags word 2 and the profile flags.
// The pointer may be null when there is no setup record, because MayGetSwitch refuses that case
// before the word is read.
BOOL GetFlagBit(CDriverControl& dc, LPCSTR pszCall, Needs needs, const DWORD* pWord, DWORD bit, BOOL* pbFlag) {
  if (!MayGetSwitch(dc, pszCall, needs, pbFlag)) return FALSE;
  *pbFlag = (*pWord & bit) ? TRUE : FALSE;
  return dc.SetLastError(pszCall, DCERR_OK), TRUE;
}

// Evaluated as an argument before GetFlagBit has checked anything, so it must cope with a missing
// setup record itself.
DWORD* AdminWord(CDriverControl& dc) { return dc.GetSetup() ? &dc.GetSetup()->sAdminFlags.dwFlags : nullptr; }

// The mono lockdown applies to colour models unless the model and the setup
// record both switch it off.
bool MonoLockdownApplies(CDriverControl& dc) {
  // The setup record is read without a test, so callers must have checked that it exists. A model
  // that is not a colour device, or whose header is missing, answers false. A colour model without
  // the lock option answers true whatever the setup bit says; with the option, a set bit makes it
  // false.
  const ModelDataRecord* pHeader = ModelHeader(dc);
  if (!pHeader || !HeaderHas(pHeader, mh::kColorDevice)) return false;
  return !(HeaderHas(pHeader, mh::kColourLockOption) && (dc.GetSetup()->dwOptionFlags & kMonoLockdownOptionBit));
}

}  // namespace

BOOL CDriverControl::SetAssociateProfile(BOOL bFlag) {
  return SetFlagBit(*this, "SetAssociateProfile", Needs::Setup, kAssociateProfileBit, bFlag);
}
BOOL CDriverControl::GetAssociateProfile(BOOL* pbFlag) {
  return GetFlagBit(*this, "GetAssociateProfile", Needs::Setup, AdminWord(*this), kAssociateProfileBit, pbFlag);
}

BOOL CDriverControl::SetColorPageCount(BOOL bFlag) {
  // The model data is required to be loaded, although the switch itself lies in the setup record.
  return SetFlagBit(*this, "SetColorPageCount", Needs::ModelAndSetup, kColourPageCountBit, bFlag);
}
BOOL CDriverControl::GetColorPageCount(BOOL* pbFlag) {
  return GetFlagBit(*this, "GetColorPageCount", Needs::ModelAndSetup, AdminWord(*this), kColourPageCountBit, pbFlag);
}

BOOL CDriverControl::SetSendAppName(BOOL bFlag) {
  return SetFlagBit(*this, "SetSendAppName", Needs::Setup, kSendAppNameBit, bFlag);
}
BOOL CDriverControl::GetSendAppName(BOOL* pbFlag) {
  return GetFlagBit(*this, "GetSendAppName", Needs::Setup, AdminWord(*this), kSendAppNameBit, pbFlag);
}

BOOL CDriverControl::SetMonoUILockdown(BOOL bFlag) {
  static constexpr char kCall[] = "SetMonoUILockdown";
  // The checks run in two rounds. The first makes sure of the setup record, which
  // MonoLockdownApplies reads. The user-branch and administrator tests wait until the switch is
  // known to apply, so a model it does not apply to is refused before either of them can report
  // its code.
  if (!MaySetSwitch(*this, kCall, Needs::Setup, false)) return FALSE;
  if (!MonoLockdownApplies(*this)) return FALSE;
  if (!MaySetSwitch(*this, kCall, Needs::Setup, true)) return FALSE;
  SetBit(m_pSetup->sAdminFlags.dwFlags, kMonoLockdownBit, bFlag & 1);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// Where the lockdown does not apply, the call succeeds and reports FALSE, even if the bit is set
// in the setup record. The stored bit itself is not changed.
BOOL CDriverControl::GetMonoUILockdown(BOOL* pbFlag) {
  static constexpr char kCall[] = "GetMonoUILockdown";
  if (!MayGetSwitch(*this, kCall, Needs::ModelAndSetup, pbFlag)) return FALSE;
  *pbFlag = MonoLockdownApplies(*this) && (m_pSetup->sAdminFlags.dwFlags & kMonoLockdownBit) ? TRUE : FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetHideFactoryDefaultProfile(BOOL bFlag) {
  static constexpr char kCall[] = "SetHideFactoryDefaultProfile";
  // This switch is not protected: it may be changed on the user branch and under the administrator
  // lock. It has a word of its own, apart from flags word 2.
  if (!MaySetSwitch(*this, kCall, Needs::Setup, false)) return FALSE;
  SetBit(m_pSetup->dwProfileFlags, kHideFactoryProfileBit, bFlag & 1);
  return SetLastError(kCall, DCERR_OK), TRUE;
}
BOOL CDriverControl::GetHideFactoryDefaultProfile(BOOL* pbFlag) {
  return GetFlagBit(*this, "GetHideFactoryDefaultProfile", Needs::Setup,
                    m_pSetup ? &m_pSetup->dwProfileFlags : nullptr, kHideFactoryProfileBit, pbFlag);
}

BOOL CDriverControl::SetHideLowerPane(BOOL bFlag) {
  static constexpr char kCall[] = "SetHideLowerPane";
  if (!MaySetSwitch(*this, kCall, Needs::Setup, false)) return FALSE;
  const DWORD dwValue = bFlag & 1;
  // The registry value is queued before the bit is changed, so a failure here leaves the setup
  // record as it was.
  if (!QueueRegData(m_hPrinter, kHideLowerPanelValue, REG_DWORD, &dwValue, sizeof(dwValue)))
    return SetLastError(kCall, DCERR_MEMORY), FALSE;
  SetBit(m_pSetup->sAdminFlags.dwFlags, kHideLowerPaneBit, dwValue);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetHideLowerPane(BOOL* pbFlag) {
  static constexpr char kCall[] = "GetHideLowerPane";
  if (!MayGetSwitch(*this, kCall, Needs::Setup, pbFlag)) return FALSE;
  // The answer comes from the cached registry value and not from the bit in flags word 2. A value
  // that is absent reads as FALSE, and the call still succeeds.
  DWORD dwValue = 0;
  *pbFlag = ReadCachedDword(*this, kHideLowerPanelValue, &dwValue, nullptr) && dwValue ? TRUE : FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetPrintPreview(BOOL bFlag) {
  static constexpr char kCall[] = "SetPrintPreview";
  // Print preview lives in the main block, so neither the setup record nor the model data is
  // needed.
  if (!m_pMainBlock) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  // The whole byte is replaced by 0 or 1, while the getter looks at its lowest bit.
  m_pMainBlock->bPreview = static_cast<BYTE>(bFlag & 1);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetPrintPreview(BOOL* pbFlag) {
  static constexpr char kCall[] = "GetPrintPreview";
  if (!m_pMainBlock) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pbFlag) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  *pbFlag = (m_pMainBlock->bPreview & 1) ? TRUE : FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// ---- Quick Print tab ------------------------------------------------------------------

BOOL CDriverControl::SetQuickPrintTab(INT nMask) {
  static constexpr char kCall[] = "SetQuickPrintTab";
  // The printer handle is needed as well as the record, because the change may also be queued to
  // the registry.
  if (!m_pSetup || !m_hPrinter) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  if (IsAdminSettingsLocked()) return SetLastError(kCall, DCERR_ADMIN_LOCKED), FALSE;
  const DWORD dwMask = static_cast<DWORD>(nMask);
  // The mask carries four wishes: 1 shows the Quick Print tab, 2 the other tabs, 4 makes Quick
  // Print the default and 8 sets the tab option.
  const bool bQuick = dwMask & 1, bOthers = dwMask & 2;
  // Mode 1 stands for both kinds of tabs, 2 for the others alone and 0 for Quick Print alone. A
  // mask with neither bit also gives 0, so at least one kind remains, and it reads back as 1.
  const DWORD dwMode = bQuick && bOthers ? 1 : (!bQuick && bOthers ? 2 : 0);
  // The default and the option count only while the other tabs are shown. Mask 5 therefore stores
  // mode 0 with both bits clear and reads back as 1.
  const bool bDefault = bOthers && (dwMask & 4);
  const bool bOption = bOthers && (dwMask & 8);
  DWORD& word = m_pSetup->sAdminFlags.dwFlags;
  // The old mode is cleared first, since its bits would otherwise mix with the new ones: 1 over 2
  // would give 3. Mask 7 stores mode 1 and the default bit, which is 0x500 within this word.
  word = (word & ~kTabModeMask) | (dwMode << kTabModeShift);
  SetBit(word, kQuickPrintDefaultBit, bDefault);
  SetBit(word, kTabOptionBit, bOption);
  // Only values the printer already has follow the change.
  DWORD dwType = 0;
  // The read serves to learn whether the value exists and which type it has, and the new data is
  // queued under that same type. What is stored is the mode from 0 to 2, not the caller's mask.
  if (ReadCachedDword(*this, kTabOptionsValue, nullptr, &dwType))
    QueueRegData(m_hPrinter, kTabOptionsValue, dwType, &dwMode, sizeof(dwMode));
  // This read replaces the type found for the first value, so each value keeps its own.
  if (ReadCachedDword(*this, kQuickPrintDefaultValue, nullptr, &dwType)) {
    const DWORD dwDefault = bDefault ? 1 : 0;
    QueueRegData(m_hPrinter, kQuickPrintDefaultValue, dwType, &dwDefault, sizeof(dwDefault));
  }
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetQuickPrintTab(void* pRecord) {
  static constexpr char kCall[] = "GetQuickPrintTab";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  const DWORD word = m_pSetup->sAdminFlags.dwFlags;
  // The caller's number is the starting point because mode 3, which the setter does not write,
  // leaves it unchanged.
  DWORD dwResult = RecordDword(pRecord, 0);
  switch ((word & kTabModeMask) >> kTabModeShift) {
    case 0: dwResult = 1; break;
    case 1: dwResult = 3; break;
    case 2: dwResult = 2; break;
    default: break;
  }
  // Mirrors the setter's rule that 4 and 8 go with the other tabs, so a bit left in the word
  // beside mode 0 is not reported. Mode 1 with the default bit gives 3 and then 7, the mask that
  // stored it.
  if ((word & kQuickPrintDefaultBit) && (dwResult & 2)) dwResult |= 4;
  if ((word & kTabOptionBit) && (dwResult & 2)) dwResult |= 8;
  PutRecordDword(pRecord, 0, dwResult);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// ---- Page-description language and GDI mode ----------------------------------------------

BOOL CDriverControl::SetPdl(INT nValue) {
  static constexpr char kCall[] = "SetPdl";
  if (!m_pSetup || !m_pModelData) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  // A negative number becomes a very large one through the cast, so the single upper limit refuses
  // it too.
  const DWORD dwPdl = static_cast<DWORD>(nValue);
  if (dwPdl > kMaxPdlValue) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  const ModelDataRecord* pHeader = ModelHeader(*this);
  if (!pHeader) return SetLastError(kCall, DCERR_INCOMPLETE), FALSE;
  // Being in range is not enough: the model must list the language. The setup record is written
  // after this last test, so a refusal leaves both the language and its record number as they
  // were.
  if (!ModelListsPdl(pHeader, dwPdl)) return SetLastError(kCall, DCERR_NOT_FOR_MODEL_PDL), FALSE;
  StorePdl(dwPdl);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetPdl(void* pRecord) {
  static constexpr char kCall[] = "GetPdl";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  // The language is a single byte in the setup record but fills a whole DWORD in the caller's.
  PutRecordDword(pRecord, 0, m_pSetup->bPdlId);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetPdlList(void* pRecord) {
  static constexpr char kCall[] = "GetPdlList";
  if (!m_hPrinter || !m_pModelData) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  const ModelDataRecord* pHeader = ModelHeader(*this);
  if (!pHeader) return SetLastError(kCall, DCERR_INCOMPLETE), FALSE;
  // The first DWORD brings the caller's room, counted in entries, and must be read before the
  // count replaces it.
  const DWORD dwRoom = RecordDword(pRecord, 0);
  const DWORD dwCount = HeaderView(pHeader).PdlCount();
  // The model's count is written before the room is tested, so a caller that is refused learns how
  // many entries to provide.
  PutRecordDword(pRecord, 0, dwCount);
  if (dwRoom < dwCount) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  DWORD dwListed = 0;
  for (DWORD n = 1; n <= dwCount; ++n) {
    ModuleRecord record{};
    // A record that is inactive or cannot be read is skipped and the walk goes on, unlike in
    // PdlModuleNumberOf, where an unreadable one ends it.
    if (!ReadPdlRecord(*this, n, &record) || !(record.dwFlags & kModuleFlagActive)) continue;
    // Entries are pairs of DWORDs packed without gaps, because the offset follows the number
    // listed and not the record number. The first pair lies at 4 and 8, the second at 12 and 16.
    PutRecordDword(pRecord, 4 + 8 * dwListed, record.dwKind);
    PutRecordDword(pRecord, 8 + 8 * dwListed, record.dwFlags & 0xFF);
    ++dwListed;
  }
  // The count is corrected to the entries really written: a model that declares three languages,
  // with two active records, ends with 2.
  PutRecordDword(pRecord, 0, dwListed);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetGDIMode(BOOL bFlag) {
  static constexpr char kCall[] = "SetGDIMode";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  // Raster mode goes with languages 0 to 3. For a higher one the call is refused whichever way the
  // flag points, so the mode cannot be switched off there either.
  if (m_pSetup->bPdlId > 3) return SetLastError(kCall, DCERR_NOT_FOR_MODEL_PDL), FALSE;
  SetBit(m_pSetup->dwRasterFlags, kRasterModeBit, bFlag & 1);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetGDIMode(BOOL* pbFlag) {
  static constexpr char kCall[] = "GetGDIMode";
  // Reading needs neither the model data nor a suitable language; the stored bit is reported as it
  // stands.
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pbFlag) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  *pbFlag = (m_pSetup->dwRasterFlags & kRasterModeBit) ? TRUE : FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}
