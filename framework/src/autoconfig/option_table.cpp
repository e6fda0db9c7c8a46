// The option table of the auto-configuration object: one state per device
// option of the model, kept consistent with the options' exclusions and
// requirements, the setup record's device-option flags and the spooler's
// duplex value.
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/device_option_kinds.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

// A shift by 32 or more is undefined, so the loops that pass an option index stop at 32; an option
// past that cannot appear in a mask.
constexpr DWORD Bit(unsigned n) { return 1u << n; }
constexpr char kPrintersKey[] = "SYSTEM\\currentcontrolset\\control\\print\\printers\\";

// Standard counts as installed throughout this table. Excluded and Unavailable do not, so an
// option in either state excludes no others.
bool IsInstalledState(INT s) { return s == OptionInstalled || s == OptionStandard; }

// Null gives an empty string. So does a name whose ANSI form does not fit the buffer with its
// terminator, because WideCharToMultiByte then returns 0; a long name is not cut short.
std::string Narrow(LPCWSTR p) {
  if (!p) return {};
  char buf[1024] = {};
  if (WideCharToMultiByte(CP_ACP, 0, p, -1, buf, sizeof(buf), nullptr, nullptr) <= 0) return {};
  buf[sizeof(buf) - 1] = '\0';
  return buf;
}

}  // namespace

namespace zv::autoconfig {

// Kind 43 is answered here with bit 21 and other kinds by the shared mapping, so flag changes by
// kind have to go through this function to get kind 43 right.
DWORD OptionKindFlag(WORD wKind) { return wKind == 43 ? Bit(21) : zv::DeviceOptionKindFlag(wKind); }

}  // namespace zv::autoconfig

// The index is range-checked but the table pointer is not, so callers test m_pOptions first. This
// reads the table, not the mirror m_aOptionState, which matters while SetOptionState has updated
// only the table.
bool CJSACT::IsInstalledAt(INT i) const { return i >= 0 && i < m_nOptions && IsInstalledState(m_pOptions[i].wState); }

// The flag belongs to the kind, not to the index: options of the same kind share it, and the last
// call decides.
void CJSACT::SetKindFlag(WORD wKind, bool bOn) {
  if (!m_pSetup) return;
  const DWORD dwFlag = zv::autoconfig::OptionKindFlag(wKind);
  if (bOn)
    m_pSetup->dwOptionFlags |= dwFlag;
  else
    m_pSetup->dwOptionFlags &= ~dwFlag;
}

// Registry failures are only logged; the caller's option state stands whether or not the value was
// written.
void CJSACT::WriteDuplexSupported(BYTE bValue) {
  if (!m_pPrinterData) return;
  // The printer's registry name: its own name, or its full name when no
  // key of the first is found.
  CHAR szName[1024];
  std::string name = Narrow(m_pPrinterData->GetPrinterName());
  std::strncpy(szName, name.c_str(), sizeof(szName) - 1);
  szName[sizeof(szName) - 1] = '\0';
  m_pPrinterData->ConvertPrinterNameToRegPrinterNameA(szName);
  HKEY hKey = nullptr;
  // The key is opened only to learn whether this name exists, and closed at once. The value itself
  // goes under the DsDriver subkey opened further down.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kPrintersKey) + szName).c_str(), 0, KEY_READ, &hKey) ==
      ERROR_SUCCESS) {
    RegCloseKey(hKey);
  } else {
    name = Narrow(m_pPrinterData->GetFullPrinterName());
    std::strncpy(szName, name.c_str(), sizeof(szName) - 1);
    szName[sizeof(szName) - 1] = '\0';
    m_pPrinterData->ConvertPrinterNameToRegPrinterNameA(szName);
  }
  const std::string path = std::string(kPrintersKey) + szName + "\\DsDriver\\";
  hKey = nullptr;
  // RegCreateKeyExA opens the subkey if it exists and creates it otherwise, so a printer without
  // DsDriver data can still get the value.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
      ERROR_SUCCESS) {
    DebugPrint("CJSACT::SetOptionState() - cannot open %s\n", path.c_str());
    return;
  }
  if (RegSetValueExA(hKey, "printDuplexSupported", 0, REG_BINARY, &bValue, 1) != ERROR_SUCCESS)
    DebugPrint("CJSACT::SetOptionState() - cannot write printDuplexSupported\n");
  RegCloseKey(hKey);
}

// Failure leaves no table: the old one is dropped first, and the new one moves in only when every
// option has a record of full length. Entries point at the model's records and do not copy them.
// The mirror is not filled here, so MirrorOptionStates has to run before SetOptionState, which
// takes the old state from the mirror.
bool CJSACT::BuildOptionTable() {
  m_pOptions.reset();
  if (!m_pPrinterData || !m_pSetup || m_nOptions <= 0) return false;
  std::unique_ptr<OptionEntry[]> table(new OptionEntry[static_cast<size_t>(m_nOptions)]);
  for (INT i = 0; i < m_nOptions; ++i) {
    auto* pRecord = reinterpret_cast<MDDeviceOptionRecord*>(
        m_pPrinterData->GetMDRecord(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i)));
    if (!pRecord || pRecord->hdr.dwLength < sizeof(MDDeviceOptionRecord)) return false;
    table[i] = OptionEntry{pRecord, OptionNotInstalled};
    // The string id is changed in the record the table points at, not in a private copy.
    if ((pRecord->wDescriptionId == 3 || pRecord->wDescriptionId == 6) && m_pSetup->bPdlId == 4)
      pRecord->wStringId = 216;
  }
  m_pOptions = std::move(table);
  const ModelHeader header(Header());
  const bool bFirstStandard = header.Has(model_header::kFirstOptionStandard);
  const bool bFirstStandardWhenInstalled = header.Has(model_header::kFirstOptionStandardWhenInstalled);
  const bool bInstalledStandard = header.Has(model_header::kInstalledOptionsStandard);
  // Cleared before the loop below, so that an installed option whose kind maps to bit 0 can set it
  // again.
  if (IsUniversal() && !header.Has(model_header::kDuplexStandard)) m_pSetup->dwOptionFlags &= ~Bit(0);
  const DWORD dwMask = m_pSetup->dwInstalledOptions;
  // Ends once no set bit is left. Mask 5 visits options 0, 1 and 2, then stops because 5 >> 3 is
  // 0; later options keep OptionNotInstalled from the first loop. The else branch therefore sees
  // only gaps below the highest set bit, and a zero mask visits nothing.
  for (INT i = 0; i < m_nOptions && i < 32 && (dwMask >> i) != 0; ++i) {
    OptionEntry& e = m_pOptions[i];
    if (dwMask & Bit(static_cast<unsigned>(i))) {
      const bool bStandard = (i == 0 && bFirstStandardWhenInstalled) || bInstalledStandard || (i == 0 && bFirstStandard);
      e.wState = bStandard ? OptionStandard : OptionInstalled;
      SetKindFlag(e.pRecord->wDescriptionId, true);
    } else {
      e.wState = (i == 0 && IsUniversal() && bFirstStandard) ? OptionStandard : OptionNotInstalled;
      if (e.pRecord->wDescriptionId == 4) m_pSetup->dwOptionFlags &= ~Bit(2);
    }
  }
  return true;
}

// m_pMemorySizes points into the model record, so it is valid only as long as that record. A
// record with a count of 0 still returns true, and SnapMemorySize then does nothing.
bool CJSACT::LoadMemoryTable() {
  m_nMemorySizes = 0;
  m_pMemorySizes = nullptr;
  if (!m_pPrinterData) return false;
  const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_MEMORY, 0);
  // The sizes start at byte 14. A shorter record would also make the unsigned subtraction below
  // wrap to a huge count.
  if (!pRecord || pRecord->dwLength < 14) return false;
  const WORD wCount = ReadMDField<WORD>(pRecord, 12);
  // Only the sizes the record holds.
  const DWORD nHeld = (pRecord->dwLength - 14) / sizeof(WORD);
  // An overstated count is cut: a record of 22 bytes holds (22 - 14) / 2 = 4 sizes, so a stated 6
  // becomes 4.
  m_nMemorySizes = static_cast<INT>(wCount < nHeld ? wCount : nHeld);
  m_pMemorySizes = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(pRecord) + 14);
  return true;
}

// Slots without an option or a table become 0. The header's first-option flag is applied to the
// mirror alone, so option 0 can read as standard here while its table entry holds another state.
void CJSACT::MirrorOptionStates() {
  const bool bFirstStandard = ModelHeader(Header()).Has(model_header::kFirstOptionStandard);
  for (INT i = 0; i < kMirrorSize; ++i) {
    if (i >= m_nOptions || !m_pOptions) {
      m_aOptionState[i] = 0;
      continue;
    }
    m_aOptionState[i] = (i == 0 && bFirstStandard) ? OptionStandard : m_pOptions[i].wState;
  }
}

// Rounds the installed memory to the nearest listed size and clamps it at both ends; the list has
// to be ascending. Between 128 and 256, a value of 191 is 63 from the lower and 65 from the upper
// size and becomes 128, while 192 is 64 from both and goes up to 256.
void CJSACT::SnapMemorySize() {
  if (!m_pSetup || m_nMemorySizes <= 0 || !m_pMemorySizes) return;
  auto size = [&](INT i) {
    WORD w;
    // The list is reached through a byte offset, so memcpy reads each size without relying on its
    // alignment.
    std::memcpy(&w, m_pMemorySizes + i, sizeof(w));
    return static_cast<DWORD>(w);
  };
  const DWORD dwSize = m_pSetup->dwInstalledMemory;
  if (dwSize <= size(0)) {
    m_pSetup->dwInstalledMemory = size(0);
    return;
  }
  if (dwSize >= size(m_nMemorySizes - 1)) {
    m_pSetup->dwInstalledMemory = size(m_nMemorySizes - 1);
    return;
  }
  for (INT i = 0; i + 1 < m_nMemorySizes; ++i) {
    const DWORD lo = size(i), hi = size(i + 1);
    if (lo <= dwSize && dwSize < hi) m_pSetup->dwInstalledMemory = (dwSize - lo < hi - dwSize) ? lo : hi;
  }
}

// Only a toggle that changes the state propagates to other options. The calls made while
// propagating use other actions, so the recursion ends one level down. The result is true in every
// case, even for a bad index, and does not tell whether anything changed.
bool CJSACT::SetOptionState(INT nIndex, INT nAction) {
  if (!m_pOptions || nIndex < 0 || nIndex >= m_nOptions || nIndex >= kMirrorSize) return true;
  const INT nOld = m_aOptionState[nIndex];
  INT nNew = nOld;
  bool bPropagate = false;
  switch (nAction) {
    case OptionActionInstall:
      if (nOld == OptionInstalled || nOld == OptionStandard) return true;
      if (nOld == OptionNotInstalled) nNew = OptionInstalled;
      break;
    case OptionActionRemove:
      if (nOld == OptionNotInstalled) return true;
      // A standard option matches none of these: it stays standard, and the code below sets its
      // kind flag again.
      if (nOld == OptionInstalled || nOld == OptionExcluded || nOld == OptionUnavailable) nNew = OptionNotInstalled;
      break;
    case OptionActionToggle:
      if (nOld == OptionStandard) return true;
      if (nOld == OptionNotInstalled) {
        nNew = OptionInstalled;
        bPropagate = true;
      } else if (nOld == OptionInstalled) {
        nNew = OptionNotInstalled;
        bPropagate = true;
      }
      break;
    // Exclusion overrides even an installed or standard option; only Unavailable resists it.
    case OptionActionExclude:
      if (nOld == OptionUnavailable) return true;
      nNew = OptionExcluded;
      break;
    case OptionActionMakeUnavailable:
      if (nOld == OptionUnavailable) return true;
      nNew = OptionUnavailable;
      break;
    case OptionActionMakeStandard:
      nNew = OptionStandard;
      break;
    default:
      return true;
  }
  OptionEntry& e = m_pOptions[nIndex];
  // The table is written before the exclusions are worked out, because ReleaseExclusions reads it
  // through IsInstalledAt. Otherwise an option being removed would still count as installed and
  // could hold its own exclusions.
  e.wState = static_cast<WORD>(nNew);
  const WORD wKind = e.pRecord->wDescriptionId;
  // Excluded and Unavailable match neither branch, so the kind flag and the duplex value keep
  // their last setting. MakeRamDiskUnavailable clears bit 2 itself for that case.
  if (IsInstalledState(nNew)) {
    SetKindFlag(wKind, true);
    if (wKind == 5) WriteDuplexSupported(1);
  } else if (nNew == OptionNotInstalled) {
    SetKindFlag(wKind, false);
    if (wKind == 5) WriteDuplexSupported(0);
  }
  const bool bRemovedByToggle = bPropagate && nNew == OptionNotInstalled;
  if (bPropagate) {
    if (nNew == OptionInstalled)
      ExcludeOptions(e.pRecord->dwConflicts);
    else
      ReleaseExclusions(e.pRecord->dwConflicts, nIndex);
  }
  m_aOptionState[nIndex] = nNew;
  if (bPropagate) {
    // One toggle can meet or break the requirements of other options, so all are checked again.
    // Requirements come before exclusions, so that an option just made unavailable no longer
    // excludes others.
    for (INT i = 0; i < m_nOptions; ++i) {
      const MDDeviceOptionRecord* p = m_pOptions[i].pRecord;
      CheckOptionRequirements(p->dwRequirements, i, p->wPath);
      if (IsInstalledAt(i)) ExcludeOptions(p->dwConflicts);
    }
  }
  // This second release sees the states left by the pass above, in which an excluding option may
  // have become unavailable.
  if (bRemovedByToggle && m_nDeviceClass == 1 && (m_nModelFamily == 3 || m_nModelFamily == 4 || m_nModelFamily == 12))
    ReleaseExclusions(e.pRecord->dwConflicts, nIndex);
  return true;
}

void CJSACT::ExcludeOptions(DWORD dwMask) {
  for (INT i = 0; i < 32 && i < m_nOptions; ++i)
    if (dwMask & Bit(static_cast<unsigned>(i))) SetOptionState(i, OptionActionExclude);
}

void CJSACT::ReleaseExclusions(DWORD dwMask, INT /*nIndex*/) {
  if (!m_pOptions) return;
  // With this rule and a mask naming option 1 alone, the conflicts of an installed option of kind
  // 28 are ignored, though it still counts as another installed option.
  const bool bPairRule = ModelHeader(Header()).Has(model_header::kOptionRequirementRules) && dwMask == 2;
  // The verdict carries over to the next bit unless some other option is
  // installed; the first bit starts released.
  bool bRelease = true;
  for (INT i = 0; i < 32 && i < m_nOptions; ++i) {
    if (!(dwMask & Bit(static_cast<unsigned>(i)))) continue;
    bool bAnyOther = false, bExcludedByOther = false;
    for (INT j = 0; j < m_nOptions; ++j) {
      if (j == i || !IsInstalledAt(j)) continue;
      bAnyOther = true;
      const MDDeviceOptionRecord* p = m_pOptions[j].pRecord;
      const DWORD dwOther = (bPairRule && p->wDescriptionId == 28) ? 0 : p->dwConflicts;
      if (dwOther & Bit(static_cast<unsigned>(i))) bExcludedByOther = true;
    }
    // Take mask 6 with only option 2 installed, which conflicts with option 1. Bit 1 is held, so
    // the verdict is false. For bit 2 no other option is installed, so the verdict stays false and
    // option 2 is left alone; a fresh true would remove it.
    if (bAnyOther) bRelease = !bExcludedByOther;
    if (!bRelease) continue;
    // The same memory limit as in CheckOptionRequirements, so that an option of kind 4 does not
    // become installable with too little memory.
    if (Kind(i) == 4 && m_pSetup && m_pSetup->dwInstalledMemory < HeaderWord(52))
      SetOptionState(i, OptionActionMakeUnavailable);
    else
      SetOptionState(i, OptionActionRemove);
  }
}

void CJSACT::CheckOptionRequirements(DWORD dwMask, INT nIndex, WORD wPath) {
  if (!m_pOptions || nIndex < 0 || nIndex >= m_nOptions || !m_pSetup) return;
  const bool bPairFamily = (m_nDeviceClass == 1 && m_nModelFamily == 18) || (m_nDeviceClass == 2 && m_nModelFamily == 16);
  if (nIndex == 0 && bPairFamily && !(m_pSetup->dwOptionFlags & Bit(0))) SetOptionState(0, OptionActionMakeStandard);
  const WORD wKind = Kind(nIndex);
  // For an option of kind 45, a required option of kind 13 counts by its mere presence, installed
  // or not.
  auto isMet = [&](INT b) { return IsInstalledAt(b) || (wKind == 45 && Kind(b) == 13); };
  // Take mask 6 with option 1 installed and option 2 not. On path 1 the last assignment, for
  // option 2, wins and the requirement fails; on another path option 1 suffices. A mask naming no
  // existing option stays met.
  bool bMet = true;
  if (dwMask == 3 && ModelHeader(Header()).Has(model_header::kOptionRequirementRules)) {
    bMet = IsInstalledAt(0) || (m_nOptions > 1 && IsInstalledAt(1));
  } else if (wPath == 1) {
    // An input option: the highest option of the mask decides.
    for (INT b = 0; b < 32 && b < m_nOptions; ++b)
      if (dwMask & Bit(static_cast<unsigned>(b))) bMet = isMet(b);
  } else {
    // Any other path: one met option of the mask suffices.
    bool bAny = false, bSome = false;
    for (INT b = 0; b < 32 && b < m_nOptions; ++b) {
      if (!(dwMask & Bit(static_cast<unsigned>(b)))) continue;
      bSome = true;
      if (isMet(b)) bAny = true;
    }
    if (bSome) bMet = bAny;
  }
  // These kind rules replace the mask's verdict instead of adding to it. Where
  // GetInstalledOptionMask returns its fixed 1, the tests of bits 3, 4, 6 and 7 fail.
  if (wKind == 4) {
    bMet = m_pSetup->dwInstalledMemory >= HeaderWord(52);
  } else if ((wKind == 25 || wKind == 26) && bPairFamily) {
    bMet = (GetInstalledOptionMask() & (Bit(3) | Bit(4))) != 0;
  } else if (wKind == 27 && bPairFamily) {
    bMet = (GetInstalledOptionMask() & (Bit(6) | Bit(7))) != 0;
  } else if ((wKind == 13 || wKind == 31 || wKind == 35) && m_nDeviceClass == 2 &&
             (m_nModelFamily == 25 || m_nModelFamily == 28)) {
    bMet = (GetInstalledOptionMask() & Bit(3)) != 0;
  }
  // A met requirement lifts only Unavailable, for which Remove is the action that leads back to
  // OptionNotInstalled. An excluded option stays excluded here.
  if (!bMet)
    SetOptionState(nIndex, OptionActionMakeUnavailable);
  else if (nIndex < kMirrorSize && m_aOptionState[nIndex] == OptionUnavailable)
    SetOptionState(nIndex, OptionActionRemove);
}

DWORD CJSACT::GetInstalledOptionMask() {
  // In this universal case the answer is option 0 alone, whatever the table holds.
  if (IsUniversal() && m_pPrinterData &&
      (!m_pPrinterData->GetUniversalOwnDevice() ||
       (m_pPrinterData->GetUniversalModelFile() && !m_pPrinterData->IsUniversalDriverOff())))
    return 1;
  DWORD dwMask = 0;
  for (INT i = 0; i < m_nOptions && i < 32 && m_pOptions; ++i)
    if (IsInstalledAt(i)) dwMask |= Bit(static_cast<unsigned>(i));
  return dwMask;
}

void CJSACT::DisableRamDiskForHardDisk() {
  for (INT i = 0; i < m_nOptions && m_pOptions && m_pSetup; ++i) {
    if (Kind(i) != 4) continue;
    if (m_pSetup->dwOptionFlags & Bit(1))
      SetOptionState(i, OptionActionExclude);
    else if (m_pOptions[i].wState == OptionUnavailable)
      SetOptionState(i, OptionActionRemove);
  }
}

void CJSACT::MakeRamDiskUnavailable() {
  for (INT i = 0; i < m_nOptions && m_pOptions && m_pSetup; ++i) {
    if (Kind(i) != 4) continue;
    const WORD wState = m_pOptions[i].wState;
    if (wState == OptionNotInstalled) {
      SetOptionState(i, OptionActionMakeUnavailable);
    } else if (IsInstalledState(wState)) {
      // This action does not propagate, so the exclusions the option imposed are released by hand,
      // and only after the change, when it no longer counts as installed.
      SetOptionState(i, OptionActionMakeUnavailable);
      ReleaseExclusions(m_pOptions[i].pRecord->dwConflicts, i);
      m_pSetup->dwOptionFlags &= ~Bit(2);
    }
  }
}

// Uses the toggle because a plain install would not exclude the conflicting options. An
// unavailable option is left as it is.
void CJSACT::MakeSureInstalled(INT nIndex) {
  if (nIndex < 0 || nIndex >= m_nOptions || !m_pOptions) return;
  const WORD wState = m_pOptions[nIndex].wState;
  if (wState == OptionNotInstalled) {
    SetOptionState(nIndex, OptionActionToggle);
  } else if (wState == OptionExcluded) {
    // A toggle ignores an excluded option, so it is first brought back to OptionNotInstalled.
    SetOptionState(nIndex, OptionActionRemove);
    SetOptionState(nIndex, OptionActionToggle);
  }
}

// Standard, excluded and unavailable options are left alone; for an installed one the toggle also
// releases its exclusions.
void CJSACT::MakeSureRemoved(INT nIndex) {
  if (nIndex < 0 || nIndex >= m_nOptions || !m_pOptions) return;
  if (m_pOptions[nIndex].wState == OptionInstalled) SetOptionState(nIndex, OptionActionToggle);
}
