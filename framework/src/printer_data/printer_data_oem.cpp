// CPrinterData: the OEM resource module, a second table of user-interface
// strings for the models whose model header asks for it. The module lies
// beside the UI resource module and stays loaded in the DLL cache.
#include <cstring>

#include "framework/debug.h"
#include "framework/dll_cache.h"
#include "framework/printer_data.h"
#include "platform/resources.h"

namespace {

constexpr char kOemResourcePattern[] = "VQEM60_%s.dll";
constexpr UINT kOemNarrowTableId = 101;
constexpr UINT kOemWideTableId = 102;

}  // namespace

void CPrinterData::LoadOEMResource(WORD /*wLanguage*/) {
  static constexpr ResourceFolderLog kLog{
      " *** CLUS1 CPrinterData::LoadOEMResource(): Error! GetPrinterDriver() failed, error# %d\n",
      "CPrinterData::LoadOEMResource, m_wszDriverCoreFilePath: %s\n"};
  char szPath[MAX_PATH] = {};
  if (!BuildResourceFolder(szPath, MAX_PATH, kLog)) return;
  if (CModuleMgr* pMgr = GetModuleMgr()) {
    char szName[MAX_PATH] = {};
    if (pMgr->GetDLLNameFromEnvRegistry(kOemResourcePattern, szName, MAX_PATH)) {
      const size_t used = std::strlen(szPath);
      const size_t len = std::strlen(szName);
      if (used + len >= MAX_PATH) return;
      std::memcpy(szPath + used, szName, len + 1);
    }
  }

  HMODULE hModule = DLM_LoadLibrary(szPath);
  if (!hModule) return;
  m_strings.LoadStringTable2(hModule, MAKEINTRESOURCEA(kOemNarrowTableId), "Strings");
  m_strings.LoadStringTable2W(hModule, MAKEINTRESOURCEW(kOemWideTableId), u"Strings");
  if (!m_strings.SelectLanguage2(GetLanguageId())) m_strings.SelectLanguage2(kLangEnglish);
}
