// The security module's control-set collection (ctrlset_coln_security_pkg.h).
#include "security/ctrlset_coln_security_pkg.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "framework/control_set_api.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_handler.h"
#include "framework/security_package_settings.h"
#include "security/security_module.h"
#include "security/security_tab.h"

namespace {

// Versions 284 to 293 named the first built-in without its number.
constexpr WORD kOldNameRuleLastVersion = 293;
// Compared with the low byte of a language id, so 0x0411 gives 0x11, which is 17.
constexpr WORD kLanguageJapanese = 17;
// Counts the terminator, so a name has at most kNameChars - 1 characters.
constexpr size_t kNameChars = sizeof(SecurityPackageBlock::wszDefinitionName) / sizeof(WCHAR);

// Copies the header out byte by byte, so the block may lie at an address that is not aligned for
// the structure.
PrivateBlockHeader ReadHeader(const void* pBlock) {
  PrivateBlockHeader header;
  std::memcpy(&header, pBlock, sizeof(header));
  return header;
}

}  // namespace

// Accepts the current version and size alone. A block of an older version or of another length
// counts as invalid here, even with the right signature.
bool IsSecurityPackageBlockValid(const PrivateBlockHeader* pHeader) {
  if (!pHeader) return false;
  const PrivateBlockHeader h = ReadHeader(pHeader);
  return h.dwSignature == kPrivateBlockSignature && h.wVersion == kPrivateBlockVersion &&
         h.dwSize == kSecurityPackageBlockSize;
}

CCtrlSetColnSecurityPkg::CCtrlSetColnSecurityPkg(HINSTANCE hSetModule)
    : CBlockCollection(hSetModule, kBlockIdSecurityPackage) {
  // The tab loads its templates and pictures from the module; the
  // collection owns it and is its host.
  auto* pTab = new (std::nothrow) ApiCtrlSetSecurityPkg(hSetModule);
  // Without memory for the tab the collection still exists, with a null m_pTab.
  if (pTab) pTab->SetUIManager(this);
  m_pTab = pTab;
}

CCtrlSetColnSecurityPkg::~CCtrlSetColnSecurityPkg() { delete m_pStrings; }

// Opens the strings once and keeps them, so a language changed after the first success has no
// effect on this object. After a failure m_pStrings stays null and the next call tries again.
bool CCtrlSetColnSecurityPkg::OpenStrings(CApiPrinterData* pPrinterData) {
  if (m_pStrings) return true;
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  if (!pSetup) return false;
  m_pStrings = OpenSecurityModuleStrings(pPrinterData, pSetup->bUserSetChange, LOWORD(pSetup->dwUserLangID),
                                         pPrinterData->GetPlatform() == 3, "CCtrlSetColnSecurityPkg");
  return m_pStrings != nullptr;
}

// Needs OpenStrings to have succeeded, and a pBlock that reaches to the end of wszDefinitionName.
// A longer text is cut to fit.
void CCtrlSetColnSecurityPkg::SetDefaultName(BYTE* pBlock, bool bSuffix, CApiPrinterData* pPrinterData) {
  WCHAR szText[kResourceHandlerBufferChars] = {};
  m_pStrings->GetString(kSecurityStringConfidential, szText, kResourceHandlerBufferChars, nullptr, 0);
  WCHAR szName[kNameChars] = {};
  size_t cch = 0;
  while (cch < kNameChars - 1 && szText[cch]) {
    szName[cch] = szText[cch];
    ++cch;
  }
  if (bSuffix) {
    const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
    // The language the user picked wins over the one of the printer data, as long as
    // bUserSetChange is set.
    const WORD wLanguage = (pSetup && pSetup->bUserSetChange) ? LOWORD(pSetup->dwUserLangID)
                                                              : pPrinterData->GetLanguageId();
    if (LOBYTE(wLanguage) != kLanguageJapanese) {
      // A text ABC becomes ABC 1. With one free place left the blank goes in and the digit is
      // dropped.
      for (const WCHAR c : {u' ', u'1'}) {
        if (cch < kNameChars - 1) szName[cch++] = c;
      }
    }
  }
  // The whole field is written, zeros included, so nothing of a longer earlier name stays behind
  // the new one.
  std::memcpy(pBlock + offsetof(SecurityPackageBlock, wszDefinitionName), szName, sizeof(szName));
}

bool CCtrlSetColnSecurityPkg::AddDefaultBlock(CApiPrinterData* pPrinterData) {
  alignas(8) BYTE block[kSecurityPackageBlockSize] = {};
  const PrivateBlockHeader header{kPrivateBlockSignature, kBlockIdSecurityPackage, 0, kPrivateBlockVersion, 0,
                                  kSecurityPackageBlockSize};
  std::memcpy(block, &header, sizeof(header));
  // These checks and the opening of the strings come before the block is added, so a failure here
  // leaves the private data as it was.
  if (!pPrinterData->GetModuleMgr() || !pPrinterData->GetPrinterSetup()) return false;
  if (!OpenStrings(pPrinterData)) return false;
  SetDefaultName(block, true, pPrinterData);
  pPrinterData->AddPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(block));
  // Where the default block found no room, the lookup may still offer a
  // damaged block that could not be removed: that is no valid block.
  m_pBlock = pPrinterData->FindPrivateBlock(kBlockIdSecurityPackage, 0);
  if (!IsSecurityPackageBlockValid(m_pBlock)) m_pBlock = nullptr;
  return m_pBlock != nullptr;
}

bool CCtrlSetColnSecurityPkg::CheckPrivateData(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return false;
  // The order matters: an old block gets its chance to be upgraded before the validity test, which
  // would otherwise reject it for its version and have it removed.
  m_pBlock = pPrinterData->FindPrivateBlock(kBlockIdSecurityPackage, 0);
  // No room for the copy: the old block stays as it is.
  if (!UpgradeOldOwnBlock(pPrinterData)) return false;
  if (m_pBlock && !IsSecurityPackageBlockValid(m_pBlock)) RemoveOwnBlock(pPrinterData);
  if (m_pBlock) return true;
  // Leftovers go first, so that the lookup after the adding does not find one of them instead of
  // the default.
  RemoveEveryOwnBlock(pPrinterData);
  return AddDefaultBlock(pPrinterData);
}

void CCtrlSetColnSecurityPkg::DevModeChanged(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return;
  // The block is looked up again because m_pBlock may still point into the earlier data. Without a
  // block the tabs are not told.
  m_pBlock = pPrinterData->FindPrivateBlock(kBlockIdSecurityPackage, 0);
  if (m_pBlock) NotifyTabs(pPrinterData);
}

// Carries the contents of the source block over to the destination block, whose own header stays.
// For versions up to 293 it then resets the name and nSWMIndex, which has to follow the copy
// because the copy would overwrite both.
bool CCtrlSetColnSecurityPkg::Convert(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) {
  if (!pPrinterData || !pInput || !pOutput) return false;
  PrivateBlockHeader* pSource = pPrinterData->FindPrivateBlockById(pInput, kBlockIdSecurityPackage);
  PrivateBlockHeader* pDest = pPrinterData->FindPrivateBlockById(pOutput, kBlockIdSecurityPackage);
  if (!pSource || !pDest) return false;
  const PrivateBlockHeader src = ReadHeader(pSource);
  const PrivateBlockHeader dst = ReadHeader(pDest);
  if (src.wVersion < kPrivateBlockOldestVersion) return false;

  // Never more than either block holds, nor than is left of either private
  // area, whatever the destination's header says.
  DWORD n = std::min(src.dwSize, dst.dwSize);
  // With 1000 bytes in the source header, 800 in the destination's and 600 left in the output
  // area, n becomes 600.
  n = std::min({n, BytesLeftInPrivateArea(pInput, pSource), BytesLeftInPrivateArea(pOutput, pDest)});
  // The subtraction below is unsigned, so an n smaller than the header would wrap to a huge
  // length.
  if (n > kPrivateBlockHeaderSize && pSource != pDest) {
    std::memmove(reinterpret_cast<BYTE*>(pDest) + kPrivateBlockHeaderSize,
                 reinterpret_cast<const BYTE*>(pSource) + kPrivateBlockHeaderSize, n - kPrivateBlockHeaderSize);
  }
  if (src.wVersion > kOldNameRuleLastVersion) return true;

  // The copy alone counts as success: the name and nSWMIndex then stay as the source had them.
  if (!pPrinterData->GetModuleMgr()) return true;
  BYTE* pOut = reinterpret_cast<BYTE*>(pDest);
  // From here on only the destination is written, so its own room is the limit and the length of
  // the source no longer matters.
  const DWORD cbOut = std::min(dst.dwSize, BytesLeftInPrivateArea(pOutput, pDest));
  if (pPrinterData->GetPrinterSetup() && OpenStrings(pPrinterData) &&
      cbOut >= offsetof(SecurityPackageBlock, wszDefinitionName) + sizeof(SecurityPackageBlock::wszDefinitionName))
    SetDefaultName(pOut, false, pPrinterData);
  // Tested apart from the name, so the index is cleared even where the strings could not be
  // opened.
  if (cbOut >= offsetof(SecurityPackageBlock, nSWMIndex) + sizeof(DWORD)) {
    const DWORD zero = 0;
    std::memcpy(pOut + offsetof(SecurityPackageBlock, nSWMIndex), &zero, sizeof(zero));
  }
  return true;
}

bool CCtrlSetColnSecurityPkg::ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput,
                                                 DEVMODEW* pOutput) {
  // An exception ends here and is reported as false. The output block may be partly written by
  // then.
  try {
    return Convert(pPrinterData, pInput, pOutput);
  } catch (...) {
    DebugPrint(" *** CControlSetColnSecurityPkg::ConvertPrivateData() Caught any exception! \n");
  }
  return false;
}
