// Directory print policies: an administrator's group-policy values under
// HKEY_CURRENT_USER "SOFTWARE\Policies\Morvade Quel\Print Settings" go into
// the Vqpm block of pdMain (the policy bits the print-policy manager fills
// otherwise), marked as the directory's, and are enforced on the DEVMODE
// through the printer data's policy operations. Two twins: at the start of
// a document and when the printing preferences open.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "ui/print_option.h"
#include "policy_bits.h"

namespace zv::ui {
namespace {

using namespace policy;  // the policy bits, setup changes and mail-program test

// pdMain: the Vqpm block from the user name to the directory markers, and
// the markers.
constexpr DWORD kVqpmFrom = 1040;
// The range runs from 1040 up to, not including, 1836, so the policy bits, print size, n-up and
// mail count fields below lie inside it and are cleared with it.
constexpr DWORD kVqpmBytes = 796;
constexpr DWORD kMarkersFrom = 1836;
constexpr DWORD kMarkersBytes = 14;
constexpr DWORD kPolicyBits = 1816;
constexpr DWORD kPrintSize = 1820;
constexpr DWORD kNup = 1822;
constexpr DWORD kOutlookCount = 1824;
// From here on the offsets are the directory's own markers and values, a second record beside the
// working fields above. The last one, a WORD at 1848, ends at 1850, which is kMarkersFrom plus
// kMarkersBytes.
constexpr DWORD kMarkDuplex = 1836;
constexpr DWORD kMarkLeanPrint = 1837;
constexpr DWORD kMarkMono = 1838;
constexpr DWORD kMarkNup = 1839;
constexpr DWORD kMarkPrintSize = 1840;
constexpr DWORD kMarkOutlook = 1842;
constexpr DWORD kMarkPrintSizeValue = 1844;
constexpr DWORD kMarkNupValue = 1846;
constexpr DWORD kMarkOutlookCount = 1848;
constexpr DWORD kTransparency = 148;  // bit 0x1: transparency interleaving doubles the pages
constexpr DWORD kDuplex = 64;         // bits 0x2 and 0x4: two-sided
// These checks tie the hand-written offsets to the PDMAIN layout: 1040 + 796 must meet the markers
// at 1836, and a moved policy field stops the build instead of sending writes to the wrong bytes.
static_assert(kVqpmFrom + kVqpmBytes == kMarkersFrom);
static_assert(offsetof(PDMAIN, Vqpm.dwPolicyFlags) == kPolicyBits);
static_assert(offsetof(PDMAIN, Vqpm.wPolicyOutlookCount) == kMarkOutlookCount);

// Setup record.
constexpr DWORD kSetupDuplexUnit = 0x1;           // +8

// Selects the parts that differ: kSheet alone reads the QuickPrint policy, kPrintTime alone
// handles the mail-program page count. The rest runs for both.
enum class Twin { kPrintTime, kSheet };

// The policy bits and fields of pdMain, looked up afresh for every access:
// the policy operations may replace the DEVMODE's private data.
class MainFields {
 public:
  MainFields(CPrinterData* pData, DEVMODEW* pDevMode) : m_pData(pData), m_pDevMode(pDevMode) {}
  // A block shorter than 1850 bytes counts as absent, so no offset used here can reach past its
  // end. The pointer holds only until the next policy operation and must not be kept across one.
  BYTE* Block() const {
    PrivateBlockHeader* pMain = m_pData->FindMainPrivateData(m_pDevMode);
    return pMain && pMain->dwSize >= kMarkersFrom + kMarkersBytes ? reinterpret_cast<BYTE*>(pMain) : nullptr;
  }
  template <typename T>
  T Get(DWORD dwOffset) const {
    // Without a block the result is zero and Has reports every bit as off. Copying bytes avoids
    // alignment and aliasing trouble at raw offsets.
    T v{};
    if (const BYTE* p = Block()) std::memcpy(&v, p + dwOffset, sizeof(T));
    return v;
  }
  template <typename T>
  void Put(DWORD dwOffset, T v) {
    // The type argument sets how many bytes are written, so callers must name the field's real
    // width: a WORD put into a BYTE field would overwrite its neighbour.
    if (BYTE* p = Block()) std::memcpy(p + dwOffset, &v, sizeof(T));
  }
  bool Has(DWORD dwBit) const { return (Get<DWORD>(kPolicyBits) & dwBit) != 0; }
  void Set(DWORD dwBit, bool bOn) {
    const DWORD dw = Get<DWORD>(kPolicyBits);
    Put<DWORD>(kPolicyBits, bOn ? (dw | dwBit) : (dw & ~dwBit));
  }

 private:
  CPrinterData* m_pData;
  DEVMODEW* m_pDevMode;
};

void Apply(CPrinterData* pData, LPCWSTR pszKey, PRINTER_SETUP* pSetup, DEVMODEW* pDevMode, Twin twin) {
  DebugPrint("Active Directory:  szRegPathAD = %s\n", pszKey ? zv::Utf16ToUtf8(pszKey).c_str() : "");
  if (!pData || !pSetup || !pDevMode || !pszKey || !pszKey[0]) return;
  MainFields main(pData, pDevMode);
  BYTE* pBlock = main.Block();
  if (!pBlock) return;
  // Everything starts from zero, so a policy withdrawn from the registry leaves no bit or marker
  // behind from an earlier run, and neither does a value another source put in the block. pBlock
  // is used only here, before the first policy operation.
  std::memset(pBlock + kVqpmFrom, 0, kVqpmBytes);
  std::memset(pBlock + kMarkersFrom, 0, kMarkersBytes);

  // A value that is missing or not 4 bytes long takes the default.
  auto value = [&](LPCWSTR pszName, DWORD dwDefault) {
    DWORD dw = 0;
    DWORD cb = sizeof(dw);
    return pData->ReadRegistryValue(HKEY_CURRENT_USER, pszKey, pszName, &dw, &cb) && cb == sizeof(dw) ? dw
                                                                                                       : dwDefault;
  };
  const ModelDataRecord* pHeader = pData->GetModelHeader();
  const ModelHeader header(pHeader);
  const bool bColourModel = header.IsColorDevice();

  // For the on/off policies only the value 1 switches on; the default 2 therefore acts like 0 or a
  // missing value.
  const DWORD dwPrint = value(u"Policy Print", 2);
  main.Set(kRestrictPrint, dwPrint == 1);
  pSetup->bPolicyRestrictPrint = dwPrint == 1 ? 1 : 0;
  DebugPrint("\nActive Directory:  Policy Print, dwVal = %d, pdMain->Vqpm.bRestrictPrint = %d \n",
             static_cast<int>(dwPrint), main.Has(kRestrictPrint) ? 1 : 0);

  const DWORD dwColor = value(u"Policy Color", 2);
  // A model without colour is always forced to mono, whatever the registry says; on a colour model
  // the value 1 decides.
  main.Set(kForceMono, bColourModel ? dwColor == 1 : true);
  if (main.Has(kForceMono)) main.Put<BYTE>(kMarkMono, 1);
  DebugPrint("Active Directory:  Policy Color, dwVal = %d, pdMain->Vqpm.bForceMono = %d \n",
             static_cast<int>(dwColor), main.Has(kForceMono) ? 1 : 0);
  // Each policy operation is called whether its bit is on or off, so bit and marker must have
  // their final values before the call.
  pData->ApplyForceMonoPolicy(pDevMode);

  const DWORD dwLean = value(u"Policy Leanprint", 2);
  main.Set(kForceLeanPrint, dwLean == 1);
  if (main.Has(kForceLeanPrint)) main.Put<BYTE>(kMarkLeanPrint, 1);
  // Models flagged with several lean print levels allow the policy only for the PDL ids 3, 7 and
  // 11. With Policy Leanprint at 1 and id 5, the bit and marker set above are both taken back.
  const bool bLimitedToPdls = header.Has(model_header::kSeveralLeanPrintLevels);
  const bool bPdlAllowed = pSetup->bPdlId == 3 || pSetup->bPdlId == 7 || pSetup->bPdlId == 11;
  const bool bNoLeanInColour = bColourModel && header.SecurityColorClass() == 4;
  if ((bLimitedToPdls && !bPdlAllowed) || bNoLeanInColour) {
    main.Set(kForceLeanPrint, false);
    main.Put<BYTE>(kMarkLeanPrint, 0);
  }
  if (pData->IsGenericDriver() && bColourModel && !pData->ValidateAgainstSetup(pDevMode))
    main.Set(kForceLeanPrint, false);
  // The bit is read again because the checks above may have cleared it; the printer setup is
  // changed only if the policy survived them.
  if (main.Has(kForceLeanPrint)) {
    UnlockLeanPrint(pSetup);
  }
  DebugPrint("Active Directory:  Policy LeanPrint, dwVal = %d, pdMain->Vqpm.bForceLeanPrint = %d \n",
             static_cast<int>(dwLean), main.Has(kForceLeanPrint) ? 1 : 0);
  pData->ApplyForceLeanPrintPolicy(pDevMode);

  const DWORD dwDuplex = value(u"Policy Duplex", 2);
  main.Set(kForceDuplex, dwDuplex == 1);
  if (main.Has(kForceDuplex)) main.Put<BYTE>(kMarkDuplex, 1);
  // Duplex needs either a model that has it as standard or an optional unit that the setup reports
  // as installed. A manual duplex model loses the policy even then, and the marker is withdrawn
  // together with the bit.
  const bool bDuplexPossible = header.Has(model_header::kDuplexStandard) ||
                               (header.Has(model_header::kDuplexUnit) && (pSetup->dwOptionFlags & kSetupDuplexUnit));
  const bool bNoDuplexPolicy = header.Has(model_header::kManualDuplexModel);
  if (!bDuplexPossible || bNoDuplexPolicy) {
    main.Set(kForceDuplex, false);
    main.Put<BYTE>(kMarkDuplex, 0);
  }
  DebugPrint("Active Directory:  Policy Duplex, dwVal = %d, pdMain->Vqpm.bForceDuplex = %d \n",
             static_cast<int>(dwDuplex), main.Has(kForceDuplex) ? 1 : 0);
  pData->ApplyDuplexPolicy(pDevMode);

  // One number is both switch and value: 0 or a missing entry means not forced, anything else is
  // stored as the print size, in the working field and beside its marker.
  const DWORD dwSize = value(u"Policy ForceA4", 0);
  main.Set(kForcePrintSize, dwSize != 0);
  if (dwSize != 0) {
    main.Put<BYTE>(kMarkPrintSize, 1);
    main.Put<WORD>(kMarkPrintSizeValue, static_cast<WORD>(dwSize));
    main.Put<WORD>(kPrintSize, static_cast<WORD>(dwSize));
  }
  DebugPrint("Active Directory:  Policy ForceA4, dwVal = %d, pdMain->Vqpm.bForcePrintSize = %d \n",
             static_cast<int>(dwSize), main.Has(kForcePrintSize) ? 1 : 0);
  pData->SetPrintSizePolicy(pDevMode);

  if (twin == Twin::kSheet) {
    const DWORD dwQuick = value(u"Policy QuickPrint", 2);
    main.Set(kForceQuickPrint, dwQuick == 1);
    if (main.Has(kForceQuickPrint))
      DefaultTabQuickPrint(pSetup);
    DebugPrint("Active Directory:  Policy QuickPrint, dwVal = %d, pdMain->Vqpm.bForceQuickPrint = %d \n",
               static_cast<int>(dwQuick), main.Has(kForceQuickPrint) ? 1 : 0);
  }

  const DWORD dwNup = value(u"Policy Nup", 0);
  // Neither 0 nor 1 forces n-up. For 0 both number fields are still given 1, while the marker
  // stays clear; for 4 the bit and marker go on and both fields hold 4.
  main.Set(kForceNup, dwNup != 0 && dwNup != 1);
  if (dwNup == 0) {
    main.Put<BYTE>(kMarkNupValue, 1);
    main.Put<BYTE>(kNup, 1);
  }
  if (main.Has(kForceNup)) {
    main.Put<BYTE>(kMarkNup, 1);
    main.Put<BYTE>(kMarkNupValue, static_cast<BYTE>(dwNup));
    main.Put<BYTE>(kNup, static_cast<BYTE>(dwNup));
  }
  DebugPrint("Active Directory:  Policy Nup, dwVal = %d, pdMain->Vqpm.bForceNup = %d \n", static_cast<int>(dwNup),
             main.Has(kForceNup) ? 1 : 0);
  pData->ApplyForceNupPolicy(pDevMode);

  if (twin != Twin::kPrintTime) return;
  DWORD dwOutlook = 0;
  // Outside a mail program the mail bit and count keep the zero they got from the clearing at the
  // top.
  if (InMailProgram()) {
    dwOutlook = value(u"Policy Outlook", 0);
    main.Set(kOutlook, dwOutlook != 0);
    if (dwOutlook != 0) {
      main.Put<BYTE>(kMarkOutlook, 1);
      main.Put<WORD>(kMarkOutlookCount, static_cast<WORD>(dwOutlook));
      main.Put<WORD>(kOutlookCount, static_cast<WORD>(dwOutlook));
    }
    // The limit is converted to the pages as they will be counted, doubling before adding: 5
    // becomes 10 with interleaving and 11 when two-sided as well. The other order would give 12.
    WORD wCount = main.Get<WORD>(kOutlookCount);
    if (main.Get<DWORD>(kTransparency) & 0x1) wCount = static_cast<WORD>(wCount * 2);
    if ((main.Get<WORD>(kDuplex) & 0x6) == 0x6) wCount = static_cast<WORD>(wCount + 1);
    main.Put<WORD>(kOutlookCount, wCount);
    // The marker's count, first written with the plain registry number, is replaced by the
    // adjusted one so that both records agree. A mail policy in force also turns the mono bit on.
    if (main.Has(kOutlook)) {
      main.Put<WORD>(kMarkOutlookCount, wCount);
      main.Set(kForceMono, true);
    }
  }
  DebugPrint("Active Directory:  Policy Outlook, dwVal = %d, pdMain->Vqpm.bOutlook = %d \n",
             static_cast<int>(dwOutlook), main.Has(kOutlook) ? 1 : 0);
}

}  // namespace

// A null argument or an empty key returns before the block is cleared, so policy state already in
// pdMain stays untouched.
void CPrintOption::ApplyDirectoryPolicies(CPrinterData* pData, LPCWSTR pszPolicyKey, PRINTER_SETUP* pSetup,
                                          DEVMODEW* pDevMode) {
  ZV_TRACE_SCOPE("CPrintOption::ApplyDirectoryPolicies()");
  Apply(pData, pszPolicyKey, pSetup, pDevMode, Twin::kPrintTime);
}

void ApplyDirectoryPoliciesAtSheet(CPrinterData* pData, LPCWSTR pszPolicyKey, PRINTER_SETUP* pSetup,
                                   DEVMODEW* pDevMode) {
  ZV_TRACE_SCOPE("ApplyDirectoryPoliciesAtSheet()");
  Apply(pData, pszPolicyKey, pSetup, pDevMode, Twin::kSheet);
}

}  // namespace zv::ui
