// CPrinterData: the printer setup record in use, how it is read and saved,
// and block 1001, which mirrors its PDL settings into the current DEVMODE.
//
// The record lives in the printer data as "Setup" with the backup copy
// "Setup_Copy". A client of a shared printer keeps the copy it saves in its
// per-user key; when it reads the record it takes that copy unless the
// printer's own record was saved later (the save stamps tell).
//
// A record of a layout newer than this driver's is read and used but never
// written back, and no stored record of a newer layout is replaced.
//
// Login ids, passwords and the contents of "IDTPassword" are never logged.
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

constexpr char kIdtPasswordValue[] = "IDTPassword";
constexpr char kIsUserSetChangeValue[] = "IsUserSetChange";
constexpr char kUserLangIdValue[] = "UserLangID";
constexpr char kPdlSettingValue[] = "PdlSetting";
constexpr char kUserNameValue[] = "UserName";

constexpr std::u16string_view kClientSideMark = u"\\\\CSR|";
constexpr std::u16string_view kServerSideMark = u"\\\\SSR|";

// Block 1001: where it keeps the PDL choice, and its save stamp.
constexpr DWORD kPdlBlockModuleNoOffset = 64;
constexpr DWORD kPdlBlockSaveDateOffset = 716;
constexpr DWORD kPdlBlockSaveTimeOffset = 720;

// The ranges of the record that block 1001 mirrors: {block offset, record
// offset, length}. Bytes 106 and 107 of the block are not written.
struct MirrorRange {
  DWORD block;
  DWORD record;
  DWORD length;
};
constexpr MirrorRange kPdlMirror[] = {
    {16, 48, 44}, {60, 92, 4},   {64, 192, 8},   {72, 8, 8},      {80, 208, 8},     {88, 216, 8},
    {96, 224, 8}, {104, 232, 2}, {108, 412, 80}, {188, 492, 528}, {724, 4456, 528},
};

// The smallest stored value that holds the size and version words.
constexpr DWORD kSetupHeaderBytes = 8;

BYTE* Bytes(PRINTER_SETUP* p) { return reinterpret_cast<BYTE*>(p); }

bool ContainsView(LPCWSTR psz, std::u16string_view needle) {
  return psz && zv::Find(std::u16string_view(psz), needle) != std::u16string_view::npos;
}

// The current UTC date and time in the forms of the save stamp.
void CurrentSaveStamp(DWORD* pdwDate, DWORD* pdwTime) {
  SYSTEMTIME st{};
  GetSystemTime(&st);
  *pdwDate = (static_cast<DWORD>(st.wYear) << 16) | (static_cast<DWORD>(st.wMonth) << 8) | st.wDay;
  *pdwTime = (static_cast<DWORD>(st.wHour) << 24) | (static_cast<DWORD>(st.wMinute) << 16) |
             (static_cast<DWORD>(st.wSecond) << 8);
}

// The save stamp as one number, the date word high.
ULONGLONG SaveStampOf(const BYTE* pRecord) {
  return (static_cast<ULONGLONG>(zv::ReadAt<DWORD>(pRecord, offsetof(PRINTER_SETUP, dwSaveDate))) << 32) |
         zv::ReadAt<DWORD>(pRecord, offsetof(PRINTER_SETUP, dwSaveTime));
}

// A stored setup value, read into a zero-filled buffer of at least
// kPrinterSetupSize bytes.
struct StoredSetup {
  std::unique_ptr<BYTE[]> pBytes;
  DWORD cbBuffer = 0;
  DWORD cbRead = 0;  // the length of the stored value
};

enum class SetupSource { kPrinter, kUser };

DWORD StoredSize(CPrinterData& pd, SetupSource source, LPCSTR pszName) {
  DWORD cb = 0;
  if (source == SetupSource::kUser)
    pd.GetUserReg(pszName, nullptr, &cb);
  else
    pd.GetPrinterRegData(pszName, nullptr, &cb);
  return cb;
}

// Reads a setup value of cbStored bytes; false when it cannot be read.
bool ReadStoredSetup(CPrinterData& pd, SetupSource source, LPCSTR pszName, DWORD cbStored, StoredSetup* pOut) {
  if (cbStored == 0) return false;
  const DWORD cbBuffer = cbStored > kPrinterSetupSize ? cbStored : kPrinterSetupSize;
  std::unique_ptr<BYTE[]> pBytes(new (std::nothrow) BYTE[cbBuffer]());
  if (!pBytes) return false;
  DWORD cb = cbStored;
  const bool bRead = source == SetupSource::kUser ? pd.GetUserReg(pszName, pBytes.get(), &cb)
                                                  : pd.GetPrinterRegData(pszName, pBytes.get(), &cb);
  if (!bRead || cb > cbStored) return false;
  pOut->pBytes = std::move(pBytes);
  pOut->cbBuffer = cbBuffer;
  pOut->cbRead = cb;
  return true;
}

// The layout version of a stored setup value; 0 when there is none.
DWORD StoredSetupVersion(CPrinterData& pd, SetupSource source, LPCSTR pszName) {
  StoredSetup stored;
  if (!ReadStoredSetup(pd, source, pszName, StoredSize(pd, source, pszName), &stored) ||
      stored.cbRead < kSetupHeaderBytes)
    return 0;
  return zv::ReadAt<DWORD>(stored.pBytes.get(), offsetof(PRINTER_SETUP, dwVersion));
}

}  // namespace

// ---- The record in memory ----------------------------------------------------------

void CPrinterData::ReplacePrinterSetup(std::unique_ptr<BYTE[]> pBytes, DWORD cbBytes) {
  m_pPrinterSetupBytes = std::move(pBytes);
  m_pPrinterSetup = reinterpret_cast<PRINTER_SETUP*>(m_pPrinterSetupBytes.get());
  m_cbPrinterSetup = m_pPrinterSetup ? cbBytes : 0;
}

void CPrinterData::KeepLoadedPrinterSetup() {
  if (!m_pPrinterSetup) return;
  if (!m_pLoadedPrinterSetup) m_pLoadedPrinterSetup.reset(new (std::nothrow) PRINTER_SETUP());
  if (m_pLoadedPrinterSetup) std::memcpy(m_pLoadedPrinterSetup.get(), m_pPrinterSetup, kPrinterSetupSize);
}

PRINTER_SETUP* CPrinterData::GetLoadedPrinterSetup() { return m_pLoadedPrinterSetup.get(); }

bool CPrinterData::HasIdTrackingPassword() {
  DWORD cb = 0;
  GetPrinterRegData(kIdtPasswordValue, nullptr, &cb);
  if (cb == 0) return false;
  std::unique_ptr<BYTE[]> pValue(new (std::nothrow) BYTE[cb]());
  if (!pValue || !GetPrinterRegData(kIdtPasswordValue, pValue.get(), &cb)) return false;
  return HasNonZeroByte(pValue.get(), static_cast<int>(cb));
}

bool CPrinterData::MarkIdTrackingChecked(PRINTER_SETUP* pSetup) {
  if (pSetup->sAdminFlags.dwFlags & kAdminFlagIdtChecked) return false;
  pSetup->sAdminFlags.dwFlags |= kAdminFlagIdtChecked;
  if (HasIdTrackingPassword()) {
    pSetup->sAdminFlags.dwFlags |= kAdminFlagSecurityLock;
    pSetup->sAdminFlags3.dwFlags |= kLockWordSecurityLock;
  }
  return true;
}

// ---- Reading -------------------------------------------------------------------------

PRINTER_SETUP* CPrinterData::GetPrinterSetup() {
  ZV_TRACE_SCOPE("CPrinterData::GetPrinterSetup()");
  try {
    if (m_pPrinterSetup) return m_pPrinterSetup;

    const bool bClient = IsThisClient();
    const DWORD cbPrinter = StoredSize(*this, SetupSource::kPrinter, kPrinterSetupValueName);
    const DWORD cbUser = bClient ? StoredSize(*this, SetupSource::kUser, kPrinterSetupValueName) : 0;

    if (cbPrinter == 0 && cbUser == 0) {
      DebugPrint("CPrinterData::GetPrinterSetup() - not in registry yet!\n");
      // A rendering connection takes its record from the server.
      if (ContainsView(m_szPrinterName, kClientSideMark) || ContainsView(m_szPrinterName, kServerSideMark) ||
          ContainsView(m_szFullPrinterName, kClientSideMark) || ContainsView(m_szFullPrinterName, kServerSideMark))
        return m_pPrinterSetup;
      if (!CreateDefaultSetup()) {
        DebugPrint(" *** CPrinterData::GetPrinterSetup(): Error - Could not create the default printer setup!\n");
        return nullptr;
      }
      // The new record is complete: check it once and store it with its
      // backup copy, so that every later reader finds the same record.
      MarkIdTrackingChecked(m_pPrinterSetup);
      SavePrinterSetup();
      KeepLoadedPrinterSetup();
      return m_pPrinterSetup;
    }

    StoredSetup printer;
    StoredSetup user;
    const bool bPrinterRead =
        ReadStoredSetup(*this, SetupSource::kPrinter, kPrinterSetupValueName, cbPrinter, &printer);
    const bool bUserRead = ReadStoredSetup(*this, SetupSource::kUser, kPrinterSetupValueName, cbUser, &user);
    // The client's own copy counts unless the printer's record was saved
    // after it.
    StoredSetup* pChosen = nullptr;
    if (bUserRead && (!bPrinterRead || SaveStampOf(user.pBytes.get()) >= SaveStampOf(printer.pBytes.get())))
      pChosen = &user;
    else if (bPrinterRead)
      pChosen = &printer;
    if (!pChosen) return nullptr;
    if (pChosen == &user) DebugPrint("CPrinterData::GetPrinterSetup() - the per-user record is used\n");

    const DWORD cbRead = pChosen->cbRead;
    ReplacePrinterSetup(std::move(pChosen->pBytes), pChosen->cbBuffer);
    PRINTER_SETUP* pSetup = m_pPrinterSetup;

    if (bClient) {
      DWORD dwChange = 0;
      DWORD cb = sizeof(dwChange);
      if (GetUserReg(kIsUserSetChangeValue, &dwChange, &cb)) {
        pSetup->bUserSetChange = dwChange != 0 ? 1 : 0;
        DWORD dwLang = 0;
        cb = sizeof(dwLang);
        if (!GetUserReg(kUserLangIdValue, &dwLang, &cb)) dwLang = 0;
        pSetup->dwUserLangID = dwLang;
      }
    }

    // A short record is completed from a backup copy of the full size.
    if (cbRead < kPrinterSetupSize) {
      StoredSetup copy;
      if (StoredSize(*this, SetupSource::kPrinter, kPrinterSetupCopyValueName) == kPrinterSetupSize &&
          ReadStoredSetup(*this, SetupSource::kPrinter, kPrinterSetupCopyValueName, kPrinterSetupSize, &copy) &&
          copy.cbRead == kPrinterSetupSize) {
        std::memcpy(Bytes(pSetup) + cbRead, copy.pBytes.get() + cbRead, kPrinterSetupSize - cbRead);
        pSetup->dwSize = kPrinterSetupSize;
      }
    }

    // The PDL choice of the current DEVMODE (reading the record does not
    // load one), then the user's own.
    if (const PrivateBlockHeader* pBlock = m_pDevmode ? FindPrivateBlock(kBlockIdPdlSetting, 0) : nullptr) {
      if (pBlock->dwSize > kPdlBlockModuleNoOffset &&
          reinterpret_cast<const BYTE*>(pBlock)[kPdlBlockModuleNoOffset] != 0)
        OverwritePrinterSetupPDL(pBlock);
    }
    {
      std::unique_ptr<BYTE[]> pPdl(new (std::nothrow) BYTE[kPdlSettingBlockSize]());
      DWORD cb = kPdlSettingBlockSize;
      if (pPdl && GetUserReg(kPdlSettingValue, pPdl.get(), &cb) && cb > kPdlBlockModuleNoOffset &&
          pPdl[kPdlBlockModuleNoOffset] != 0)
        OverwritePrinterSetupPDL(reinterpret_cast<const PrivateBlockHeader*>(pPdl.get()));
    }

    if (bClient || !IsLocalConnection()) {
      CHAR szUserName[sizeof(pSetup->szUserName)] = {};
      DWORD cb = sizeof(szUserName);
      if (GetUserReg(kUserNameValue, szUserName, &cb)) {
        std::memset(pSetup->szUserName, 0, sizeof(pSetup->szUserName));
        const size_t cch = strnlen(szUserName, sizeof(pSetup->szUserName) - 1);
        std::memcpy(pSetup->szUserName, szUserName, cch);
      }
    }

    const bool bCurrentSize = pSetup->dwSize == kPrinterSetupSize;
    const bool bCurrentVersion = pSetup->dwVersion == kPrinterSetupVersion;
    if ((bCurrentSize || bCurrentVersion) && MarkIdTrackingChecked(pSetup)) SavePrinterSetup();
    if (!bCurrentSize || !bCurrentVersion) JtUpgradePrinterSetup();

    KeepLoadedPrinterSetup();
    return m_pPrinterSetup;
  } catch (...) {
    DebugPrint(" *** GetPrinterSetup() Caught any exception! \n");
    return nullptr;
  }
}

// ---- Saving ---------------------------------------------------------------------------

bool CPrinterData::SavePrinterSetup() {
  ZV_TRACE_SCOPE("CPrinterData::SavePrinterSetup()");
  try {
    if (!m_pPrinterSetup) return false;
    if (!HasWritePermission()) {
      DebugPrint("CPrinterData::SavePrinterSetup(): m_bAllowSave is false\n");
      return false;
    }
    PRINTER_SETUP* pSetup = m_pPrinterSetup;

    // This driver writes only the layouts it knows, and never over a record
    // of a newer layout.
    if (pSetup->dwVersion > kPrinterSetupVersion) {
      DebugPrint("CPrinterData::SavePrinterSetup() - the record has the newer layout %u, not saved\n",
                 pSetup->dwVersion);
      return false;
    }
    const bool bUserCopy = IsThisClient() && GetDialogMode() == 0;
    const SetupSource target = bUserCopy ? SetupSource::kUser : SetupSource::kPrinter;
    const DWORD dwStored = StoredSetupVersion(*this, target, kPrinterSetupValueName);
    if (dwStored > pSetup->dwVersion) {
      DebugPrint("CPrinterData::SavePrinterSetup() - the stored record is newer (%u), kept\n", dwStored);
      return false;
    }

    if (IsLocalConnection()) {
      CurrentSaveStamp(&pSetup->dwSaveDate, &pSetup->dwSaveTime);
      DebugPrint("CPrinterData::SavePrinterSetup(): date = %d, time=%d\n", static_cast<int>(pSetup->dwSaveDate),
                 static_cast<int>(pSetup->dwSaveTime));
    } else {
      if (++pSetup->dwSaveTime == 0) ++pSetup->dwSaveDate;
    }

    // The stored length is the record's own size, within what is held.
    const DWORD cbWrite =
        (pSetup->dwSize >= kSetupHeaderBytes && pSetup->dwSize <= m_cbPrinterSetup) ? pSetup->dwSize : m_cbPrinterSetup;
    if (bUserCopy) return SetUserReg(kPrinterSetupValueName, pSetup, REG_BINARY, cbWrite);

    if (!SetPrinterRegData(kPrinterSetupValueName, REG_BINARY, pSetup, cbWrite)) return false;
    // The backup copy follows, unless it holds a newer layout.
    if (StoredSetupVersion(*this, SetupSource::kPrinter, kPrinterSetupCopyValueName) <= pSetup->dwVersion)
      SetPrinterRegData(kPrinterSetupCopyValueName, REG_BINARY, pSetup, cbWrite);
    SavePrinterSetupPDLToPrivateData();
    return true;
  } catch (...) {
    DebugPrint(" *** CPrinterData::SavePrinterSetup() - Caught an exception! \n");
    return false;
  }
}

void CPrinterData::SavePrinterSetupPDLToPrivateData() {
  ZV_TRACE_SCOPE("CPrinterData::SavePrinterSetupPDLToPrivateData()");
  // Only a DEVMODE in use gets the mirror; saving does not load one.
  if (!m_pDevmode) return;
  const bool bLocal = IsLocalConnection();
  PrivateBlockHeader* pFound = FindPrivateBlock(kBlockIdPdlSetting, 0);
  std::unique_ptr<BYTE[]> pNew;
  BYTE* pBlock = nullptr;
  if (pFound) {
    // A block of an older, smaller layout is left to the DEVMODE conversion:
    // the mirror would not fit in it.
    if (pFound->dwSize < kPdlSettingBlockSize) {
      DebugPrint("CPrinterData::SavePrinterSetupPDLToPrivateData() - block 1001 of %u bytes left alone\n",
                 pFound->dwSize);
      return;
    }
    pBlock = reinterpret_cast<BYTE*>(pFound);
  } else {
    if (!bLocal) return;
    pNew.reset(new (std::nothrow) BYTE[kPdlSettingBlockSize]());
    if (!pNew) return;
    pBlock = pNew.get();
  }

  const PrivateBlockHeader header{kPrivateBlockSignature, kBlockIdPdlSetting, 0, kPrivateBlockVersion, 0,
                                  kPdlSettingBlockSize};
  std::memcpy(pBlock, &header, sizeof(header));
  if (m_pPrinterSetup) {
    const BYTE* pRecord = Bytes(m_pPrinterSetup);
    for (const MirrorRange& r : kPdlMirror) std::memcpy(pBlock + r.block, pRecord + r.record, r.length);
  }
  DWORD dwDate = 0;
  DWORD dwTime = 0;
  if (m_pPrinterSetup && !bLocal) {
    dwDate = m_pPrinterSetup->dwSaveDate;
    dwTime = m_pPrinterSetup->dwSaveTime;
  } else {
    CurrentSaveStamp(&dwDate, &dwTime);
  }
  std::memcpy(pBlock + kPdlBlockSaveDateOffset, &dwDate, sizeof(dwDate));
  std::memcpy(pBlock + kPdlBlockSaveTimeOffset, &dwTime, sizeof(dwTime));

  if (pNew) AddPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(pNew.get()));
}

// ---- Reading the stored value for the layout upgrade ---------------------------------

bool CPrinterData::JtReadPrinterSetup(BYTE* pBuffer, LPDWORD pcbSize) {
  ZV_TRACE_SCOPE("CPrinterData::JtReadPrinterSetup()");
  if (!pcbSize) return false;
  const DWORD cbStored = StoredSize(*this, SetupSource::kPrinter, kPrinterSetupValueName);
  if (cbStored == 0) {
    *pcbSize = 0;
    return false;
  }
  if (*pcbSize < cbStored) {
    *pcbSize = cbStored;
    return false;
  }
  if (!pBuffer) return false;
  return GetPrinterRegData(kPrinterSetupValueName, pBuffer, pcbSize);
}

namespace {

// Copies a narrow text of an old record: at most width - 1 characters and a
// terminator; the rest of the field is zero.
void CopyOldText(BYTE* pDest, const BYTE* pSource, size_t width) {
  const size_t cch = strnlen(reinterpret_cast<const char*>(pSource), width - 1);
  std::memset(pDest, 0, width);
  std::memcpy(pDest, pSource, cch);
}

// Copies a password field of an old record. A field in stored form is taken
// as it is; an older clear text is stored in stored form.
void CopyOldPassword(BYTE* pDest, const BYTE* pSource, int width) {
  if (!HasNonZeroByte(pSource, width) || IsStoredForm(pSource, width)) {
    std::memcpy(pDest, pSource, static_cast<size_t>(width));
    return;
  }
  char szText[kSetupPdfPasswordWidth] = {};
  const size_t cch = strnlen(reinterpret_cast<const char*>(pSource), static_cast<size_t>(width) - 1);
  std::memcpy(szText, pSource, cch);
  WriteStoredPassword(pDest, width, szText);
  WipeSecret(szText, sizeof(szText));
}

void CopyBits16(BYTE* pDest, const BYTE* pSource, size_t offset, WORD mask) {
  const WORD wDest = zv::ReadAt<WORD>(pDest, offset);
  const WORD wSource = zv::ReadAt<WORD>(pSource, offset);
  const WORD wValue = static_cast<WORD>((wDest & ~mask) | (wSource & mask));
  std::memcpy(pDest + offset, &wValue, sizeof(wValue));
}

}  // namespace

bool CPrinterData::JtReadPrinterSetup(PRINTER_SETUP* pSetup, LPDWORD pcbSize) {
  ZV_TRACE_SCOPE("CPrinterData::JtReadPrinterSetup()");
  if (!pcbSize) return false;
  const DWORD cbStored = StoredSize(*this, SetupSource::kPrinter, kPrinterSetupValueName);
  if (cbStored == 0) {
    *pcbSize = 0;
    return false;
  }
  if (*pcbSize < cbStored) {
    *pcbSize = cbStored;
    return false;
  }
  if (!pSetup) return false;
  // The old record is read into a zero-filled buffer of at least the
  // current size, so that the fields of a short value read as zero.
  StoredSetup stored;
  if (!ReadStoredSetup(*this, SetupSource::kPrinter, kPrinterSetupValueName, cbStored, &stored)) return false;
  *pcbSize = stored.cbRead;
  const BYTE* pOld = stored.pBytes.get();
  BYTE* pNew = Bytes(pSetup);

  // Fields at the same offsets.
  static constexpr struct {
    DWORD offset;
    DWORD length;
  } kSame[] = {{0, 4},   {4, 4},   {8, 8},   {16, 20},   {36, 4},  {40, 4},   {44, 4},  {48, 44}, {92, 4},
               {192, 8}, {200, 1}, {204, 4}, {208, 8},   {216, 8}, {224, 8},  {232, 2}, {234, 2}, {236, 16},
               {252, 1}, {256, 4}, {260, 2}, {264, 104}, {368, 8}, {376, 36}, {414, 2}, {418, 2}, {488, 4}};
  for (const auto& f : kSame) std::memcpy(pNew + f.offset, pOld + f.offset, f.length);

  constexpr size_t kOldTextWidth = 32;
  for (size_t offset : {96u, 128u, 160u}) CopyOldText(pNew + offset, pOld + offset, kOldTextWidth);
  CopyOldPassword(pNew + offsetof(PRINTER_SETUP, szPdfPermissionsPassword),
                  pOld + offsetof(PRINTER_SETUP, szPdfPermissionsPassword), kSetupPdfPasswordWidth);
  CopyOldPassword(pNew + offsetof(PRINTER_SETUP, szPdfOpenPassword), pOld + offsetof(PRINTER_SETUP, szPdfOpenPassword),
                  kSetupPdfPasswordWidth);

  CopyBits16(pNew, pOld, 412, 0x0007);
  CopyBits16(pNew, pOld, 416, 0x0001);
  CopyBits16(pNew, pOld, 420, 0x003F);

  // The data behind the old wide text, and the text itself.
  std::memcpy(pNew + 492, pOld + 1012, 528);
  std::memcpy(pNew + 1020, pOld + 1540, 304);
  std::memcpy(pNew + 1324, pOld + 1844, 72);
  constexpr size_t kOldWideTextOffset = 492;
  constexpr size_t kWideTextOffset = 1396;
  constexpr size_t kWideTextChars = 260;
  WCHAR szText[kWideTextChars] = {};
  std::memcpy(szText, pOld + kOldWideTextOffset, sizeof(szText));
  szText[kWideTextChars - 1] = u'\0';
  const size_t cch = zv::StrLen(szText);
  std::memcpy(pNew + kWideTextOffset, szText, (cch + 1) * sizeof(WCHAR));
  return true;
}
