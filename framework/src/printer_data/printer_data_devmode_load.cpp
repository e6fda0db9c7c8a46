// CPrinterData: how the current DEVMODE is obtained and replaced.
//
// The first time a DEVMODE is asked for, it comes from a printing profile
// bound to the application, else from the user's default DEVMODE, else from
// the printer's default DEVMODE, and otherwise it is built as a new default.
// A stored DEVMODE of another size or layout is converted into a fresh
// default; one of the current layout is taken when the control-set
// collections accept its private data.
//
// Stored DEVMODEs are values that anyone with access to the printer may have
// written: each one passes the entry check (devmode_check.h) against the
// bytes actually read before anything looks inside it.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "printer_data_devmode_internal.h"

using namespace zv::devmode;

namespace {

// Printing profiles bound to applications.
constexpr char kProfileAppCountValue[] = "ZvProfileAppCount";
constexpr char kProfileAppDataValue[] = "ZvProfileAppData";
// The last field is the flag DWORD at 612, so an entry ends at 616 and entry i starts at i * 616:
// entry 2 starts at 1232.
constexpr DWORD kProfileAppEntrySize = 616;
constexpr DWORD kProfileAppName = 0;  // narrow profile name
constexpr DWORD kProfileAppNameSize = 32;
constexpr DWORD kProfileAppFile = 576;   // narrow application file name
constexpr DWORD kProfileAppFileSize = 32;
constexpr DWORD kProfileAppNumber = 608;
constexpr DWORD kProfileAppFlags = 612;
// Upper limit for a size reported by the spooler or the registry, tested before a buffer of that
// size is allocated.
constexpr DWORD kMaxStoredValue = 16u * 1024 * 1024;

// Processes that never print with an application profile.
constexpr const char* kNoProfileProcesses[] = {"explorer.exe", "printui.exe", "mmc.exe", "windowsphotogallery.exe"};

// Setup record bits (flag word at +16).
constexpr DWORD kSetupFlagProfileBit = 1u << 12;   // the application's profile flag
constexpr DWORD kSetupFlagAppProfiles = 1u << 11;  // profiles per application
constexpr DWORD kSetupFlagLoaded = 1u << 20;
constexpr DWORD kSetupFlagSharedAppList = 1u << 17;
constexpr DWORD kSetupFlagMonochrome = 1u << 7;
constexpr DWORD kSetupFlagDuplexLock = 1u << 14;
constexpr DWORD kSetupHideFactoryProfile = 1u << 0;  // word at +4448

// pdMain fields.
constexpr size_t kMainDuplexFlags = offsetof(PDMAIN, Duplex.wFlags);
constexpr size_t kMainDuplexMode = offsetof(PDMAIN, Duplex.wDuplex);
constexpr size_t kMainColorMode = offsetof(PDMAIN, Color.wColorMode);
constexpr size_t kMainOutputBin = offsetof(PDMAIN, wOutputBin);
constexpr size_t kMainStaple = offsetof(PDMAIN, Staple.wStaple);
constexpr size_t kMainPunch = offsetof(PDMAIN, Punch.wPunch);
constexpr size_t kMainPolicyFlags = offsetof(PDMAIN, Vqpm.dwPolicyFlags);
constexpr size_t kMainPagesPerSheet = offsetof(PDMAIN, Nup.wPagesPerSheet);
constexpr size_t kMainProfilesPerUser = offsetof(PDMAIN, bProfilesPerUser);
constexpr size_t kMainKept956 = offsetof(PDMAIN, QuickPrintControlIds);  // 40 bytes that stay with the DEVMODE in use
constexpr size_t kMainKept956Size = 40;
constexpr DWORD kMainFlagOffsetSeparation = (1u << 3) | (1u << 10);
constexpr DWORD kMainFlagGreysWithBlack = 1u << 30;
constexpr WORD kStapleOn = 1u << 9;
constexpr WORD kPunchOn = 1u << 15;
// Bits 0 and 3, together 0x9, are set and cleared as a pair. Bit 0 is also tested alone, where it
// lets a duplex change through in spite of a lock.
constexpr WORD kDuplexOnAndAvailable = (1u << 0) | (1u << 3);
constexpr DWORD kPolicyForceDuplex = 1u << 6;
constexpr WORD kColorModeMask = 0x7;
constexpr WORD kColorModeMono = 2;
constexpr WORD kDuplexModeMask = 0x3FFF;
// A stored tray value from 1000 up carries a bin id, value minus 1000; a smaller one is taken as a
// record index. 1007 therefore means the bin with id 7, while 7 means record 7.
constexpr WORD kOutputBinIdBase = 1000;

constexpr DWORD kSetupDuplexInstalled = 1u << 0;  // word at +8

// Output bins (section 6) and entry codes (section 8).
constexpr DWORD kOutputBinId = 14;
constexpr DWORD kEntryOptionMask = 12;
constexpr DWORD kEntryOutputMask = 20;
constexpr INT kPluginKindOutputBin = 5;
constexpr INT kPluginTagBinId = 1001;

std::string Lower(std::string text) {
  // The cast to unsigned char matters: tolower() is undefined for negative values, which a plain
  // char above 0x7F can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The first block of a private area, or null when the area cannot hold one.
const PrivateBlockHeader* FirstBlock(const BYTE* pArea, DWORD cbArea) {
  // This proves room for the header alone. The block's own dwSize is not compared with the area,
  // so a caller may read header fields but has to check dwSize before it goes further.
  if (!pArea || cbArea < kPrivateBlockHeaderSize) return nullptr;
  return reinterpret_cast<const PrivateBlockHeader*>(pArea);
}

// The DEVMODE pointer of printer information of level 2, 8 or 9.
size_t DevModeFieldOf(DWORD dwLevel) { return dwLevel == 2 ? offsetof(PRINTER_INFO_2W, pDevMode) : 0; }

// Marks the DEVMODE loading of an object for the duration of a scope.
class CLoadingScope {
 public:
  explicit CLoadingScope(bool* pbFlag) : m_pbFlag(pbFlag) { *m_pbFlag = true; }
  // The flag is set to false, not restored to its earlier value, so scopes on one flag must not
  // nest. LoadDevMode() ensures this by returning before it creates a scope when the flag is
  // already set.
  ~CLoadingScope() { *m_pbFlag = false; }
  CLoadingScope(const CLoadingScope&) = delete;
  CLoadingScope& operator=(const CLoadingScope&) = delete;

 private:
  bool* m_pbFlag;
};

}  // namespace

// ---- The current DEVMODE -------------------------------------------------------------------

DEVMODEW* CPrinterData::GetDevModeW() {
  // While a load is running this returns whatever is there, possibly null. Code called from within
  // the load can therefore ask for the DEVMODE without starting a second load.
  if (m_pDevmode || m_bLoadingDevMode) return m_pDevmode;
  if (m_pDevmodeA) return DevModeAToW();
  if (LoadDevMode() && m_pDevmode) return m_pDevmode;
  // With an upgrade pending, a failed load ends in null instead of a default, so callers must
  // handle null.
  if (IsUpgradePending()) return nullptr;
  // Whatever a failed load left behind is not used: a new default is built.
  FreeDevModeW();
  // CreateDefaultDevMode() hands back an existing DEVMODE of the current size unchanged. Without
  // the release just before, a rejected DEVMODE of that size would come back as the default.
  CreateDefaultDevMode();
  if (!m_pDevmode) DebugPrint("CPrinterData::GetDevModeW() - no current DEVMODE\n");
  return m_pDevmode;
}

// A single-byte form that exists is returned as it stands and is not refreshed from m_pDevmode
// here. Otherwise the wide form is obtained first, by loading or as a default, and DevModeWToA()
// derives the single-byte one from it.
DEVMODEA* CPrinterData::GetDevModeA() {
  if (m_pDevmodeA || m_bLoadingDevMode) return m_pDevmodeA;
  if (!m_pDevmode) {
    const bool bLoaded = LoadDevMode();
    if (m_pDevmodeA) return m_pDevmodeA;
    if (!bLoaded) FreeDevModeW();
    if (!m_pDevmode && !CreateDefaultDevMode()) return nullptr;
  }
  return DevModeWToA();
}

// The result tells whether the printer information could be read, not whether a DEVMODE was found.
// True with an empty vector means that none is stored or that it failed the entry check;
// LoadDevModeBody() relies on this difference to choose between going on and giving up.
bool CPrinterData::ReadStoredDevMode(DWORD dwLevel, std::vector<BYTE>* pDevMode) {
  pDevMode->clear();
  DWORD cbNeeded = 0;
  // This call asks for the size alone. It is expected to fail for lack of a buffer, so its result
  // is ignored and cbNeeded is judged instead.
  GetPrinterInfo(dwLevel, nullptr, 0, &cbNeeded);
  if (cbNeeded < sizeof(void*) || cbNeeded > kMaxStoredValue) return false;
  std::vector<BYTE> info(cbNeeded, 0);
  if (!GetPrinterInfo(dwLevel, info.data(), cbNeeded, &cbNeeded)) return false;

  const BYTE* pStored = nullptr;
  // Levels 8 and 9 consist of this one pointer, at offset 0; level 2 has it further in. It is
  // copied out with memcpy because info is a plain byte buffer.
  std::memcpy(&pStored, info.data() + DevModeFieldOf(dwLevel), sizeof(pStored));
  if (!pStored) return true;
  const BYTE* pEnd = info.data() + info.size();
  DWORD cbStored = 0;
  // The spooler puts the DEVMODE into the same buffer as the structure, so the pointer has to lie
  // inside info. What follows it is the limit for the check: in a 12000-byte buffer with the
  // DEVMODE at 1000, it may claim at most 11000 bytes.
  if (pStored < info.data() || pStored >= pEnd ||
      !IsDevModeWithinBuffer(pStored, static_cast<size_t>(pEnd - pStored), DevModeCharSet::kWide, &cbStored)) {
    DebugPrint("CPrinterData::LoadDevMode() - the stored DEVMODE of level %u is damaged\n", dwLevel);
    return true;
  }
  // pStored points into info, which is gone after the return, so the bytes are copied. The vector
  // gets the DEVMODE's size without the rest of the buffer, and TakeStoredDevMode() compares that
  // size with the current layout's.
  pDevMode->assign(pStored, pStored + cbStored);
  return true;
}

bool CPrinterData::LoadDevMode() {
  ZV_TRACE_SCOPE("CPrinterData::LoadDevMode()");
  if (m_bLoadingDevMode) return false;
  CLoadingScope loading(&m_bLoadingDevMode);
  bool bResult = false;
  try {
    bResult = LoadDevModeBody();
  } catch (...) {
    DebugPrint(" *** LoadDevMode() Caught any exception! \n");
    bResult = false;
  }
  // ResolveOutputTrayId() may have filled the bin table during the load. Releasing it here covers
  // success, failure and exceptions alike; afterwards IsOutputBinAvailable() answers false until
  // the table is built and marked again.
  ReleaseOutputBinTable();
  return bResult;
}

// Both forms are dropped before anything is read, so a failed load does not bring the previous
// DEVMODE back. Whatever is loaded, from a profile or from the spooler, must then pass
// IsCurrentPrivateDataValid() or be rebuilt by FixDevmode().
bool CPrinterData::LoadDevModeBody() {
  m_bLoadDevModeState = 0;
  FreeDevModeW();
  FreeDevModeA();
  if (!EnsurePrinterHandle()) return false;
  if (!GetModelHeader()) return false;

  // A printing profile bound to this application.
  bool bFromProfile = false;
  if (PRINTER_SETUP* pSetup = GetPrinterSetup()) {
    // The profile bit is cleared at each load, so a result from an earlier load cannot linger.
    // FindProfileForApplication() sets it again when the matching entry asks for it.
    pSetup->sAdminFlags.dwFlags = (pSetup->sAdminFlags.dwFlags | kSetupFlagLoaded) & ~kSetupFlagProfileBit;
    if (pSetup->sAdminFlags.dwFlags & kSetupFlagAppProfiles) {
      const std::string path = Lower(ToObjectCodePage(m_szProcessPath));
      DebugPrint("XXXXXXXXXXX 3 - %s\n", path.c_str());
      // The names are searched for anywhere in the lower-case path, not compared with the file
      // name, so c:\tools\myexplorer.exe is excluded just as c:\windows\explorer.exe is.
      const bool bExcluded = std::any_of(std::begin(kNoProfileProcesses), std::end(kNoProfileProcesses),
                                         [&](const char* p) { return path.find(p) != std::string::npos; });
      if (!bExcluded) {
        if (FindProfileForApplication(path.c_str())) {
          // The value name is made from the number that FindProfileForApplication() has just set,
          // hence the order. Number 7 gives "ZVP_0007_Default DevMode"; a ten-digit number still
          // needs just 31 of the 64 bytes.
          char szValue[64];
          std::snprintf(szValue, sizeof(szValue), "ZVP_%04u_Default DevMode",
                        static_cast<unsigned>(GetApplicationProfileNumber()));
          if (LoadDevModeFromProfileReg(szValue) && m_pDevmode) {
            MoveMainBlockFirst(m_pDevmode);
            m_bLoadDevModeState = 1;
            bFromProfile = true;
          }
        } else if (m_pPrinterSetup) {
          m_pPrinterSetup->sAdminFlags.dwFlags &= ~kSetupFlagProfileBit;
        }
      }
    }
  }

  if (bFromProfile) {
    ApplyTrueTypeOptionRule(m_pDevmode);
    // This has to follow the TrueType rule, which may have chosen the device-font setting 3. That
    // choice stays; the two download settings, 2 and 4, become bitmap.
    if (zv::Find(m_szDriverName, u"Universal") != std::u16string_view::npos && !GetUniversalOwnDevice() &&
        (m_pDevmode->dmTTOption == kTrueTypeDownloadOutline || m_pDevmode->dmTTOption == kTrueTypeDownload))
      m_pDevmode->dmTTOption = kTrueTypeBitmap;
    ResolveOutputTrayId(m_pDevmode);
  } else {
    // The user's default, else the printer's.
    std::vector<BYTE> stored;
    // Level 9 is the user's own default and level 8 the one for all users. Failure to read level 9
    // is ignored, since level 8 can still answer; failure to read level 8 ends the load. An empty
    // result from level 8 is caught by the test for a missing DEVMODE further down.
    ReadStoredDevMode(9, &stored);
    if (stored.empty() && !ReadStoredDevMode(8, &stored)) return false;
    if (!stored.empty() && !TakeStoredDevMode(&stored)) return false;
  }

  if (!m_pDevmode && !m_pDevmodeA) {
    // The printer information was read (a failed read ends above), but it
    // holds no DEVMODE.
    DebugPrint("CPrinterData::LoadDevMode(): Error! Could get PRINTER_INFO_2, but PRINTER_INFO_2->pDevMode is NULL!\n");
    return false;
  }

  if (IsCurrentPrivateDataValid()) return true;
  // In the pending state a client does not repair the DEVMODE: the load fails and GetDevModeW()
  // returns null. Elsewhere the state is cleared after a successful repair only, so a failed one
  // is tried again at the next load.
  if (IsUpgradePending()) {
    if (IsThisClient()) return false;
    const bool bFixed = FixDevmode();
    if (bFixed) ClearUpgradePending();
    return bFixed;
  }
  return FixDevmode();
}

bool CPrinterData::TakeStoredDevMode(std::vector<BYTE>* pStored) {
  auto* pStoredDm = reinterpret_cast<DEVMODEW*>(pStored->data());
  const DWORD cbStored = static_cast<DWORD>(pStored->size());

  // The universal driver keeps the TrueType decision of the stored DEVMODE.
  const PrivateBlockHeader* pStoredMain = FindPrivateBlockIn(pStoredDm, kBlockIdMain, 0);
  // These facts are taken from the stored bytes before conversion, because the converted DEVMODE
  // starts from a default with marks of its own. The limit of 2048 bytes is the one
  // ApplyTrueTypeOptionRule() uses.
  const bool bCarryMarker = GetUniversalDriverFlag() && pStoredMain &&
                            (FieldOr<DWORD>(pStoredMain, kMainFlags) & kMainFlagTrueTypeRuleApplied) &&
                            pStoredDm->dmDriverExtra >= 2048;
  const WORD wStoredVersion = pStoredMain ? pStoredMain->wVersion : 0;

  // Equal total size does not prove equal layout, since dmSize and dmDriverExtra could be split
  // differently. LoadDevModeBody() checks both fields afterwards through
  // IsCurrentPrivateDataValid().
  if (cbStored == kDevModeWSize) {
    if (!AllocateDevModeW(kDevModeWSize)) return false;
    std::memcpy(m_pDevmode, pStored->data(), kDevModeWSize);
  } else {
    DebugPrint("CPrinterData::LoadDevMode() - not same size; need to process DEVMODE!\n");
    if (!CreateDefaultDevMode()) return false;
    // The conversion works on a copy of the default, so a failure part way through does not leave
    // mixed data in m_pDevmode.
    std::vector<BYTE> converted(reinterpret_cast<const BYTE*>(m_pDevmode),
                                reinterpret_cast<const BYTE*>(m_pDevmode) + kDevModeWSize);
    DWORD cbConverted = kDevModeWSize;
    if (ConvertStoredDevMode(pStoredDm, cbStored, reinterpret_cast<DEVMODEW*>(converted.data()), &cbConverted) != 0) {
      DebugPrint("CPrinterData::LoadDevMode() - JtCDMConvertDevMode failed!\n");
      return false;
    }
    const auto* pConverted = reinterpret_cast<const DEVMODEW*>(converted.data());
    // The result is taken over when it describes exactly as many bytes as the current DEVMODE and
    // these fit the allocation. Otherwise the plain default stays in place and the method still
    // goes on.
    if (m_pDevmode && DWORD{pConverted->dmSize} + pConverted->dmDriverExtra == GetDevModeSizeW() &&
        GetDevModeSizeW() <= m_cbDevmode) {
      std::memcpy(m_pDevmode, converted.data(), GetDevModeSizeW());
      // The copy rewrote the private area in the same allocation, so a pdMain position remembered
      // from the old bytes must not be used any more.
      ForgetMainPrivateData();
    }
  }

  // The mark must be in place before ApplyTrueTypeOptionRule() runs. The rule then counts as
  // applied and leaves the user's dmTTOption alone; without the mark it could replace it. Layouts
  // older than 327 need the last byte too, at index 10391 of a 10392-byte DEVMODE.
  if (bCarryMarker && m_pDevmode) {
    UpdateDword(FindMainPrivateData(m_pDevmode), kMainFlags, kMainFlagTrueTypeRuleApplied, 0);
    if (wStoredVersion < kPdMainVersionTrueTypeFlag && GetDevModeSizeW() && GetDevModeSizeW() <= m_cbDevmode)
      reinterpret_cast<BYTE*>(m_pDevmode)[GetDevModeSizeW() - 1] = 1;
  }
  ApplyTrueTypeOptionRule(m_pDevmode);
  return true;
}

// Null is a valid argument: it drops both forms and returns true. For any other, the length comes
// from the DEVMODE's own dmSize and dmDriverExtra, so the caller must make sure that this many
// bytes are readable. The private data is not verified here; SetPrivateData() does that itself
// after the call.
bool CPrinterData::SetCurrentDevMode(const DEVMODEW* pDevMode) {
  FreeDevModeW();
  FreeDevModeA();
  if (pDevMode) {
    const DWORD cb = DWORD{pDevMode->dmSize} + pDevMode->dmDriverExtra;
    if (pDevMode->dmSize < kDevModeWMinPublicSize) return false;
    // The DEVMODE may be part of a block that is about to be reused.
    std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(pDevMode), reinterpret_cast<const BYTE*>(pDevMode) + cb);
    if (!AllocateDevModeW(cb)) return false;
    std::memcpy(m_pDevmode, copy.data(), cb);
    ApplyTrueTypeOptionRule(m_pDevmode);
  }
  SyncDevModeResolution();
  return m_pDevmode != nullptr || !pDevMode;
}

// Unlike SetCurrentDevMode(), this also verifies the private data, and it uses the single-byte
// TrueType rule, which has neither the size condition nor the last-byte mark. Null again means
// dropping both forms.
bool CPrinterData::SetCurrentDevModeA(const DEVMODEA* pDevMode) {
  FreeDevModeW();
  FreeDevModeA();
  if (pDevMode) {
    const DWORD cb = DWORD{pDevMode->dmSize} + pDevMode->dmDriverExtra;
    if (pDevMode->dmSize < kDevModeAMinPublicSize) return false;
    std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(pDevMode), reinterpret_cast<const BYTE*>(pDevMode) + cb);
    if (!AllocateDevModeA(cb)) return false;
    std::memcpy(m_pDevmodeA, copy.data(), cb);
    ApplyTrueTypeOptionRuleA(m_pDevmodeA);
  }
  VerifyPrivateDevModeData();
  SyncDevModeResolution();
  return m_pDevmodeA != nullptr || m_pDevmode != nullptr || !pDevMode;
}

bool CPrinterData::SetPrivateData(const void* pData, DWORD cbData) {
  ZV_TRACE_SCOPE("CPrinterData::SetPrivateData()");
  try {
    DEVMODEW* pDevMode = GetDevModeW();
    if (!pDevMode || (!pData && cbData)) return false;
    // dmDriverExtra is a WORD. This limit keeps the public and private parts together within 65535
    // bytes, so the casts of cbData below lose nothing.
    if (cbData > 0xFFFFu - kDevModeWPublicSize) return false;

    // Data larger than the present private area needs a new DEVMODE, built apart and handed to
    // SetCurrentDevMode(). Data that fits is written in place and dmDriverExtra shrinks to its
    // size.
    if (PrivateAreaSizeOf(pDevMode) < cbData) {
      // The new DEVMODE has a whole public part, whatever the old one had.
      const WORD wPublic = std::min<WORD>(pDevMode->dmSize, kDevModeWPublicSize);
      std::vector<BYTE> built(DWORD{kDevModeWPublicSize} + cbData, 0);
      std::memcpy(built.data(), pDevMode, std::min<DWORD>(wPublic, m_cbDevmode));
      std::memcpy(built.data() + kDevModeWPublicSize, pData, cbData);
      auto* pBuilt = reinterpret_cast<DEVMODEW*>(built.data());
      pBuilt->dmSize = kDevModeWPublicSize;
      pBuilt->dmDriverExtra = static_cast<WORD>(cbData);
      SetCurrentDevMode(pBuilt);
      VerifyPrivateDevModeData();
    } else {
      // memmove rather than memcpy, because the caller's data may itself lie in this private area.
      std::memmove(GetPrivateArea(pDevMode), pData, cbData);
      pDevMode->dmDriverExtra = static_cast<WORD>(cbData);
      ForgetMainPrivateData();
      VerifyPrivateDevModeData();
      m_keptSourceMedia = KeptMediaSize{};
    }

    if (const PrivateBlockHeader* pMain = GetMainPrivateData())
      DebugPrint("CPrinterData::SetPrivateData(): N-Up pages = %d\n", FieldOr<WORD>(pMain, kMainPagesPerSheet));
    else
      DebugPrint("CPrinterData::SetPrivateData(): Error - No Main Private Data!\n");
    return true;
  } catch (...) {
    DebugPrint(" *** SetPrivateData() Caught any exception! \n");
    return false;
  }
}

// ---- Repairing the current DEVMODE ------------------------------------------------------

namespace {

// The size checks of the repairs: false, with the line, for 0 and for more
// than the current layout holds.
bool IsRepairableSize(DWORD cb) {
  if (cb == 0) {
    DebugPrint(" *** LOG Invalid Default Devmode!!! \n");
    return false;
  }
  if (cb > kDevModeWSize) {
    DebugPrint(" *** LOG DevMode too BIG!!! \n");
    return false;
  }
  return true;
}

}  // namespace

// The old settings are saved, a fresh default takes their place, and the old ones are then
// converted into a copy of it. A failed conversion returns false with the default as the current
// DEVMODE; the old one is not restored.
bool CPrinterData::FixDevmode() {
  ZV_TRACE_SCOPE("CPrinterData::FixDevmode()");
  try {
    if (!m_pDevmode) return false;
    const DWORD cbOld = GetDevModeSizeW();
    if (!IsRepairableSize(cbOld) || cbOld > m_cbDevmode) return false;
    std::vector<BYTE> old(reinterpret_cast<const BYTE*>(m_pDevmode), reinterpret_cast<const BYTE*>(m_pDevmode) + cbOld);
    // Needed before CreateDefaultDevMode(), which would otherwise return the DEVMODE under repair
    // whenever its size is right, and the conversion would have no fresh default to start from.
    FreeDevModeW();
    if (!CreateDefaultDevMode()) return false;
    const DWORD cbNew = GetDevModeSizeW();
    if (!IsRepairableSize(cbNew) || cbNew > m_cbDevmode) return false;
    const auto* pNew = reinterpret_cast<const BYTE*>(m_pDevmode);
    std::vector<BYTE> copy(pNew, pNew + cbNew);

    DWORD cbCopy = cbNew;
    if (ConvertStoredDevMode(reinterpret_cast<DEVMODEW*>(old.data()), cbOld, reinterpret_cast<DEVMODEW*>(copy.data()),
                             &cbCopy) != 0)
      return false;
    const auto* pCopy = reinterpret_cast<const DEVMODEW*>(copy.data());
    if (!m_pDevmode || DWORD{pCopy->dmSize} + pCopy->dmDriverExtra != GetDevModeSizeW()) return false;
    std::memcpy(m_pDevmode, copy.data(), GetDevModeSizeW());
    ForgetMainPrivateData();
    return true;
  } catch (...) {
    DebugPrint(" *** FixDevMode() 1 Caught any exception! \n");
    return false;
  }
}

bool CPrinterData::FixDevmodeA(DEVMODEA* pDevIn) {
  try {
    if (!pDevIn || !m_pDevmode) return false;
    const DWORD cb = GetDevModeSizeW();
    // The public part is copied with the fixed size kDevModeWPublicSize, and the copy keeps this
    // dmSize. The two must agree, or the private data put behind it would not be where dmSize
    // says.
    if (!IsRepairableSize(cb) || cb > m_cbDevmode || m_pDevmode->dmSize != kDevModeWPublicSize) return false;
    // The smaller private area decides, so neither side's length is exceeded: with 10000 bytes
    // here and 8000 in pDevIn, 8000 are taken.
    const WORD wExtra = std::min(m_pDevmode->dmDriverExtra, pDevIn->dmDriverExtra);
    std::vector<BYTE> built(DWORD{kDevModeWPublicSize} + wExtra, 0);
    std::memcpy(built.data(), m_pDevmode, kDevModeWPublicSize);
    std::memcpy(built.data() + kDevModeWPublicSize, reinterpret_cast<const BYTE*>(pDevIn) + pDevIn->dmSize, wExtra);
    auto* pBuilt = reinterpret_cast<DEVMODEW*>(built.data());
    pBuilt->dmDriverExtra = wExtra;
    pBuilt->dmSpecVersion = pDevIn->dmSpecVersion;
    pBuilt->dmDriverVersion = pDevIn->dmDriverVersion;
    FixDevmode(pBuilt);
    return true;
  } catch (...) {
    DebugPrint(" *** FixDevMode() 3 Caught any exception! \n");
    return false;
  }
}

// ---- The printer's stored DEVMODEs ---------------------------------------------------

DEVMODEW* CPrinterData::GetDefaultSettingFromRegW() {
  ZV_TRACE_SCOPE("CPrinterData::GetDefaultSettingFromRegW()");
  // The corrections below are made once and the result is kept. The object owns the buffer, so the
  // caller must not free the returned pointer.
  if (m_pDefaultSetting) return reinterpret_cast<DEVMODEW*>(m_pDefaultSetting.get());
  if (!HasValidPrinterHandle()) return nullptr;

  const auto* pInfo2 = reinterpret_cast<const PRINTER_INFO_2W*>(m_apPrinterInfo[2].get());
  const bool bCached = pInfo2 && pInfo2->pDevMode;
  if (bCached) DebugPrint("  This could use some caching...start3. m_pInfo2W->pDevMode is not NULL.\n");
  std::vector<BYTE> stored;
  ReadStoredDevMode(2, &stored);
  if (bCached) DebugPrint("  This could use some caching...end3.\n");
  if (stored.empty()) return nullptr;

  const DWORD cbCache = std::max<DWORD>(static_cast<DWORD>(stored.size()), kDevModeWSize);
  std::unique_ptr<BYTE[]> cache(new (std::nothrow) BYTE[cbCache]());
  if (!cache) return nullptr;
  auto* pCache = reinterpret_cast<DEVMODEW*>(cache.get());
  auto* pStored = reinterpret_cast<DEVMODEW*>(stored.data());
  const PrivateBlockHeader* pFirst = FirstBlock(stored.data() + pStored->dmSize, pStored->dmDriverExtra);
  // The signature of the first block tells whether the stored private data has this driver's
  // format. If not, the stored DEVMODE is passed over and the current one is copied instead.
  if (pFirst && pFirst->dwSignature == kPrivateBlockSignature && pFirst->dwSize != 0) {
    if (stored.size() == kDevModeWSize) {
      std::memcpy(cache.get(), stored.data(), kDevModeWSize);
    } else {
      DebugPrint("CPrinterData::GetDefaultSettingFromRegW() - need to process DEVMODE!\n");
      ProcessDevMode(pStored, static_cast<DWORD>(stored.size()), pCache, cbCache, DM_IN_BUFFER | DM_COPY, false);
    }
  } else if (m_pDevmode) {
    const DWORD cbCopy = std::min(cbCache, std::min(GetDevModeSizeW(), m_cbDevmode));
    std::memcpy(cache.get(), m_pDevmode, cbCopy);
    // A copy cut short describes only what it holds.
    if (pCache->dmSize > cbCopy) pCache->dmSize = 0;
    // For example, with dmSize 220, dmDriverExtra 10172 and 9000 bytes copied, dmDriverExtra
    // becomes 8780.
    if (DWORD{pCache->dmSize} + pCache->dmDriverExtra > cbCopy)
      pCache->dmDriverExtra = static_cast<WORD>(cbCopy - pCache->dmSize);
  }

  const ModelDataRecord* pHeader = GetModelHeader();
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  PrivateBlockHeader* pMain = FindMainPrivateData(pCache);
  if (pHeader && pSetup && pMain) {
    const ModelFacts model(pHeader);
    // A monochrome setting in the setup record, or a model without colour, overrides the stored
    // colour mode. The low three bits alone are replaced: 0x15 becomes 0x12.
    if ((pSetup->sAdminFlags.dwFlags & kSetupFlagMonochrome) || !model.IsColor()) {
      const WORD wMode = FieldOr<WORD>(pMain, kMainColorMode);
      WriteField<WORD>(pMain, kMainColorMode, static_cast<WORD>((wMode & ~kColorModeMask) | kColorModeMono));
      UpdateDword(pMain, kMainFlags, 0, kMainFlagGreysWithBlack);
    }
    if (model.PassesFontThreshold() && pSetup->bPdlId == 3 && !(pSetup->dwRasterFlags & 1u) &&
        !(FieldOr<DWORD>(pMain, kMainFlags) & kMainFlagTrueTypeRuleApplied)) {
      pCache->dmTTOption = kTrueTypeSubDevice;
      UpdateDword(pMain, kMainFlags, kMainFlagTrueTypeRuleApplied, kMainFlagDeviceFontsOff);
    }
    if (pCache->dmDuplex == 2 || pCache->dmDuplex == 3) {
      const bool bSetupLock = (pSetup->sAdminFlags.dwFlags & kSetupFlagDuplexLock) != 0;
      const bool bPolicyLock = (FieldOr<DWORD>(pMain, kMainPolicyFlags) & kPolicyForceDuplex) != 0;
      // Either lock keeps dmDuplex out of pdMain, unless duplex is already on there. With a lock
      // set and bit 0 clear, the pdMain duplex fields stay as stored.
      const bool bFree = (!bSetupLock && !bPolicyLock) || (FieldOr<WORD>(pMain, kMainDuplexFlags) & 1u);
      if (bFree) {
        const bool bOn = model.Has(model_header::kDuplexStandard) ||
                         (model.Has(model_header::kDuplexUnit) && (pSetup->dwOptionFlags & kSetupDuplexInstalled));
        if (bOn) {
          UpdateWord(pMain, kMainDuplexFlags, kDuplexOnAndAvailable, 0);
          // The upper two bits of the word are kept: 0xC001 with dmDuplex 2 becomes 0xC002.
          const WORD wDuplex = FieldOr<WORD>(pMain, kMainDuplexMode);
          WriteField<WORD>(pMain, kMainDuplexMode,
                           static_cast<WORD>((wDuplex & ~kDuplexModeMask) | (pCache->dmDuplex & kDuplexModeMask)));
        } else {
          UpdateWord(pMain, kMainDuplexFlags, 0, kDuplexOnAndAvailable);
        }
      }
    }
  }
  // Stored last, so an earlier exit leaves the member null and the next call tries again.
  m_pDefaultSetting = std::move(cache);
  return reinterpret_cast<DEVMODEW*>(m_pDefaultSetting.get());
}

// Returns the printer's stored DEVMODE in its stored size, without the conversion and corrections
// that GetDefaultSettingFromRegW() makes. It is read once and owned by the object.
DEVMODEW* CPrinterData::GetPrinterInfoDevMode() {
  if (m_pPrinterInfoDevMode) return reinterpret_cast<DEVMODEW*>(m_pPrinterInfoDevMode.get());
  if (!HasValidPrinterHandle()) return nullptr;
  std::vector<BYTE> stored;
  ReadStoredDevMode(2, &stored);
  if (stored.empty()) return nullptr;
  std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[stored.size()]);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), stored.data(), stored.size());
  m_pPrinterInfoDevMode = std::move(copy);
  return reinterpret_cast<DEVMODEW*>(m_pPrinterInfoDevMode.get());
}

// ---- Application profiles -------------------------------------------------------------

bool CPrinterData::IsProfileStorePerUser() {
  // Without a current DEVMODE pMain is null, FieldOr() yields 0 and the printer's own store is
  // used.
  const PrivateBlockHeader* pMain = m_pDevmode ? GetMainPrivateData() : nullptr;
  return IsThisClient() && FieldOr<BYTE>(pMain, kMainProfilesPerUser) != 0;
}

bool CPrinterData::FindProfileForApplication(LPCSTR pszPath) {
  if (!pszPath) return false;
  const PrivateBlockHeader* pMain = m_pDevmode ? GetMainPrivateData() : nullptr;
  const bool bSharedList = m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & kSetupFlagSharedAppList);
  // The shared-list flag sends the search to the printer's list even when profiles are kept per
  // user. IsProfileStorePerUser() does not look at this flag, so the list and the profile's
  // DEVMODE can come from different stores.
  const bool bUser = IsThisClient() && !bSharedList && FieldOr<BYTE>(pMain, kMainProfilesPerUser) != 0;
  auto read = [&](LPCSTR pszName, LPVOID pData, LPDWORD pcb) {
    return bUser ? GetUserReg(pszName, pData, pcb) : GetPrinterRegData(pszName, pData, pcb);
  };

  DWORD dwCount = 0;
  DWORD cb = sizeof(dwCount);
  if (!read(kProfileAppCountValue, &dwCount, &cb) || cb == 0 || dwCount == 0) return false;

  DWORD cbData = 0;
  read(kProfileAppDataValue, nullptr, &cbData);
  if (cbData == 0 || cbData > kMaxStoredValue) return false;
  std::vector<BYTE> data(cbData, 0);
  if (!read(kProfileAppDataValue, data.data(), &cbData)) return false;
  DWORD dwIndex = 0;
  if (!FindProfileAppEntry(data.data(), cbData, dwCount, pszPath, &dwIndex)) return false;

  const BYTE* pEntry = data.data() + size_t{dwIndex} * kProfileAppEntrySize;
  DWORD dwNumber = 0;
  DWORD dwFlags = 0;
  std::memcpy(&dwNumber, pEntry + kProfileAppNumber, sizeof(dwNumber));
  std::memcpy(&dwFlags, pEntry + kProfileAppFlags, sizeof(dwFlags));
  // With this flag set, an entry with number 0 counts as no match. The search is not resumed, so a
  // later entry for the same application is not considered.
  if (m_pPrinterSetup && (m_pPrinterSetup->dwProfileFlags & kSetupHideFactoryProfile) && dwNumber == 0) return false;
  // One byte longer than the field and zeroed, so a name that fills all 32 characters is still
  // terminated.
  char szName[kProfileAppNameSize + 1] = {};
  std::memcpy(szName, pEntry + kProfileAppName, kProfileAppNameSize);
  SetApplicationProfile(dwNumber, szName);
  if (m_pPrinterSetup) {
    if (dwFlags & 1u)
      m_pPrinterSetup->sAdminFlags.dwFlags |= kSetupFlagProfileBit;
    else
      m_pPrinterSetup->sAdminFlags.dwFlags &= ~kSetupFlagProfileBit;
  }
  return true;
}

bool CPrinterData::FindProfileAppEntry(const BYTE* pData, DWORD cbData, DWORD dwCount, LPCSTR pszPath,
                                       DWORD* pdwIndex) {
  if (!pData || !pszPath || !pdwIndex) return false;
  // Only whole entries that the stored value holds count.
  const DWORD dwEntries = std::min<DWORD>(dwCount, cbData / kProfileAppEntrySize);
  const std::string_view path(pszPath);
  for (DWORD i = 0; i < dwEntries; ++i) {
    const BYTE* pEntry = pData + size_t{i} * kProfileAppEntrySize;
    const char* pszFile = reinterpret_cast<const char*>(pEntry + kProfileAppFile);
    // An entry without an application names none.
    const std::string file = Lower(std::string(pszFile, strnlen(pszFile, kProfileAppFileSize)));
    // Only the entry's name was lowered, so the caller must pass a lower-case path. The name may
    // occur anywhere in it, directories included, and the first match in stored order wins. Empty
    // names need their own test because find() would report them at position 0.
    if (file.empty() || path.find(file) == std::string_view::npos) continue;
    *pdwIndex = i;
    return true;
  }
  return false;
}

bool CPrinterData::LoadDevModeFromProfileReg(LPCSTR pszValueName) {
  if (!pszValueName) return false;
  const bool bUser = IsProfileStorePerUser();
  auto read = [&](LPVOID pData, LPDWORD pcb) {
    return bUser ? GetUserReg(pszValueName, pData, pcb) : GetPrinterRegData(pszValueName, pData, pcb);
  };
  DWORD cbStored = 0;
  read(nullptr, &cbStored);
  if (cbStored == 0 || cbStored > kMaxStoredValue) return false;
  // The buffer has room for a full current DEVMODE even if less is stored, with zeros behind the
  // stored bytes. RestorePlugInsProfile() is given this larger size.
  const DWORD cbBuffer = std::max(cbStored, kDevModeWSize);
  std::vector<BYTE> stored(cbBuffer, 0);
  DWORD cbRead = cbStored;
  if (!read(stored.data(), &cbRead)) return false;
  DWORD cbDevMode = 0;
  if (!IsDevModeWithinBuffer(stored.data(), cbRead, DevModeCharSet::kWide, &cbDevMode) ||
      reinterpret_cast<const DEVMODEW*>(stored.data())->dmSize < kDevModeWMinPublicSize) {
    DebugPrint("CPrinterData::LoadDevModeFromProfileReg() - the stored DEVMODE is damaged\n");
    return false;
  }
  auto* pStored = reinterpret_cast<DEVMODEW*>(stored.data());

  // 40 bytes of pdMain stay those of the DEVMODE in use.
  BYTE kept[kMainKept956Size] = {};
  // Saved now because the steps below replace m_pDevmode and free the block pMain points into. For
  // the same reason the new block is looked up afresh before the bytes are put back.
  const PrivateBlockHeader* pMain = m_pDevmode ? FindPrivateBlock(kBlockIdMain, 0) : nullptr;
  const bool bKept = pMain && pMain->dwSize >= kMainKept956 + kMainKept956Size;
  if (bKept) std::memcpy(kept, reinterpret_cast<const BYTE*>(pMain) + kMainKept956, kMainKept956Size);

  if (pStored->dmDriverExtra != kPrivateAreaSize || pStored->dmSize != kDevModeWPublicSize) {
    DebugPrint("CPrinterData::LoadDevModeFromProfileReg) - need to process DEVMODE!\n");
    if (!CreateDefaultDevMode()) return false;
    std::vector<BYTE> out(kDevModeWSize, 0);
    if (!ProcessDevMode(pStored, cbDevMode, reinterpret_cast<DEVMODEW*>(out.data()), kDevModeWSize,
                        DM_IN_BUFFER | DM_COPY, true))
      return false;
    if (!AllocateDevModeW(kDevModeWSize)) return false;
    std::memcpy(m_pDevmode, out.data(), kDevModeWSize);
  } else {
    RestorePlugInsProfile(pStored, cbBuffer);
    DWORD cbNow = 0;
    // RestorePlugInsProfile() works on the buffer in place, so the size found earlier may no
    // longer hold. The DEVMODE is checked again, this time against the whole buffer, and the new
    // size is used.
    if (!IsDevModeWithinBuffer(stored.data(), stored.size(), DevModeCharSet::kWide, &cbNow)) return false;
    if (!AllocateDevModeW(cbNow)) return false;
    std::memcpy(m_pDevmode, stored.data(), cbNow);
  }
  if (bKept) {
    PrivateBlockHeader* pNewMain = FindPrivateBlock(kBlockIdMain, 0);
    if (pNewMain && pNewMain->dwSize >= kMainKept956 + kMainKept956Size)
      std::memcpy(reinterpret_cast<BYTE*>(pNewMain) + kMainKept956, kept, kMainKept956Size);
  }
  NotifyPrivateDataChanged();
  return true;
}

bool CPrinterData::IsCurrentPrivateDataValid() {
  const BYTE* pArea = nullptr;
  DWORD cbArea = 0;
  if (m_pDevmode) {
    if (m_pDevmode->dmDriverExtra != kPrivateAreaSize || m_pDevmode->dmSize != kDevModeWPublicSize) return false;
    pArea = GetPrivateArea(m_pDevmode);
    cbArea = PrivateAreaSizeOf(m_pDevmode);
  }
  if (m_pDevmodeA) {
    if (m_pDevmodeA->dmDriverExtra != kPrivateAreaSize || m_pDevmodeA->dmSize != kDevModeAPublicSize) return false;
    pArea = GetPrivateArea(m_pDevmodeA);
    cbArea = m_pDevmodeA->dmDriverExtra;
  }
  const PrivateBlockHeader* pFirst = FirstBlock(pArea, cbArea);
  // With both forms present, the single-byte area is the one tested here; with neither, pFirst is
  // null and the answer is false. The header must match before VerifyPrivateDevModeData() is
  // called, because that call can write into the area.
  if (!pFirst || pFirst->dwSignature != kPrivateBlockSignature || pFirst->wVersion != kPrivateBlockVersion)
    return false;
  return VerifyPrivateDevModeData();
}

// ---- Output tray of a profile ------------------------------------------------------------

void CPrinterData::ResolveOutputTrayId(DEVMODEW* pDevMode) {
  PrivateBlockHeader* pMain = pDevMode ? FindPrivateBlockIn(pDevMode, kBlockIdMain, 0) : nullptr;
  WORD wTray = 0;
  if (!ReadField(pMain, kMainOutputBin, &wTray) || wTray < kOutputBinIdBase) return;

  // Order matters: marking works on the entries that building creates, and the lookup below skips
  // entries not marked.
  BuildOutputBinTable();
  MarkAvailableOutputBins();
  const WORD wBinId = static_cast<WORD>(wTray - kOutputBinIdBase);
  const INT nBins = GetMDRecordCount(MD_SECTION_OUTPUT_BIN);
  for (INT i = 0; i < nBins; ++i) {
    const ModelDataRecord* pBin = GetMDRecord(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i));
    if (!pBin || ReadMDField<WORD>(pBin, kOutputBinId) != wBinId) continue;
    WORD wNew = static_cast<WORD>(i);
    INT nValue = wBinId;
    const INT nAvailable = GetOutputBinPluginData(kPluginKindOutputBin, &nValue, kPluginTagBinId);
    // Several records may share an id, so an available one replaces the first match i. A result of
    // 0 needs no handling: record 0 then has this id and the loop stopped there too. Negative
    // results keep i, even though that bin is not marked available.
    if (nAvailable > 0) wNew = static_cast<WORD>(nAvailable);
    WriteField<WORD>(pMain, kMainOutputBin, wNew);
    return;
  }
  // No record has the id, so the tray falls back to 0 and the separation, staple and punch bits
  // are cleared with it. The other bits of those words stay.
  WriteField<WORD>(pMain, kMainOutputBin, 0);
  UpdateDword(pMain, kMainFlags, 0, kMainFlagOffsetSeparation);
  UpdateWord(pMain, kMainStaple, 0, kStapleOn);
  UpdateWord(pMain, kMainPunch, 0, kPunchOn);
}

bool CPrinterData::BuildOutputBinTable() {
  m_outputBins.clear();
  const INT nBins = GetMDRecordCount(MD_SECTION_OUTPUT_BIN);
  if (nBins <= 0) return false;
  try {
    m_outputBins.reserve(static_cast<size_t>(nBins));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (INT i = 0; i < nBins; ++i) {
    const ModelDataRecord* pBin = GetMDRecord(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i));
    if (!pBin) {
      // A table index must equal the record index, since callers use one as the other. A gap would
      // shift the later bins, so one missing record empties the whole table.
      m_outputBins.clear();
      return false;
    }
    m_outputBins.push_back(OutputBinEntry{pBin, 0});
  }
  return true;
}

bool CPrinterData::MarkAvailableOutputBins() {
  m_pEntryCodeRecord = GetCurrentEntryCodeRecord();
  for (OutputBinEntry& entry : m_outputBins) entry.bAvailable = 0;
  DWORD dwMask = ReadMDField<DWORD>(m_pEntryCodeRecord, kEntryOutputMask);
  // Bit i stands for bin i: mask 0x5 marks bins 0 and 2. The loop stops once no bits are left,
  // which is why all entries are reset beforehand.
  for (size_t i = 0; i < m_outputBins.size() && dwMask; ++i, dwMask >>= 1)
    m_outputBins[i].bAvailable = static_cast<BYTE>(dwMask & 1u);
  return true;
}

ModelDataRecord* CPrinterData::GetCurrentEntryCodeRecord() {
  const PRINTER_SETUP* pSetup = m_pPrinterSetup ? m_pPrinterSetup : GetPrinterSetup();
  if (pSetup) {
    const INT n = GetMDRecordCount(MD_SECTION_ENTRY_CODE);
    for (INT i = 0; i < n; ++i) {
      ModelDataRecord* pEntry = GetMDRecord(MD_SECTION_ENTRY_CODE, static_cast<WORD>(i));
      // The installed options must equal the record's mask exactly; a partial match does not
      // count. Without a setup record or a match, record 0 is used.
      if (pEntry && ReadMDField<DWORD>(pEntry, kEntryOptionMask) == pSetup->dwInstalledOptions) return pEntry;
    }
  }
  return GetMDRecord(MD_SECTION_ENTRY_CODE, 0);
}

// On success the id in *pnValue is overwritten with the bin's index, which is also returned. A
// wrong kind gives -1; a wrong tag, a null pointer or no available bin with that id gives -2, and
// *pnValue stays unchanged.
INT CPrinterData::GetOutputBinPluginData(INT nKind, INT* pnValue, INT nTag) {
  if (nKind != kPluginKindOutputBin) return -1;
  DebugPrint("CControlSetOutput::GetPluginData - %d, %d\n", nKind, nTag);
  if (nTag != kPluginTagBinId || !pnValue) return -2;
  for (size_t i = 0; i < m_outputBins.size(); ++i) {
    if (!m_outputBins[i].bAvailable) continue;
    if (ReadMDField<WORD>(m_outputBins[i].pRecord, kOutputBinId) != *pnValue) continue;
    *pnValue = static_cast<INT>(i);
    return static_cast<INT>(i);
  }
  return -2;
}

void CPrinterData::ReleaseOutputBinTable() {
  m_outputBins.clear();
  // clear() alone keeps the capacity; this asks the vector to give the memory back.
  m_outputBins.shrink_to_fit();
}

bool CPrinterData::IsOutputBinAvailable(DWORD dwIndex) const {
  return dwIndex < m_outputBins.size() && m_outputBins[dwIndex].bAvailable != 0;
}
