// The red-colour plug-in of the Imaging page: the page finds the plug-in
// among the printer's installed modules ("FeatureSet%d" records), keeps its
// module descriptor while the page lives and opens its settings dialog from
// button 10161. A red-colour switch without the plug-in is removed from the
// printer data.
#include <cstring>
#include <string>

#include "framework/module_record.h"
#include "framework/plugin_api.h"
#include "framework/plugin_util.h"
#include "framework/printer_data_api.h"
#include "framework/ui_manager_api.h"
#include "imaging/imaging_tab.h"
#include "platform/loader.h"
#include "platform/winuser_controls.h"

using namespace imaging;

namespace {

// The loader compares just the first four characters of a module's file name with this text,
// case-sensitively. A longer or shorter prefix also needs the count in that compare changed.
constexpr char kRedStampPrefix[] = "VQCR";

// The length is bounded by the field size, so a record field filled to its last character without
// a terminator is still read within its array.
std::string RecordText(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

}  // namespace

// Tries the numbered module records in order and keeps the first loadable module whose name has
// the prefix. On success the object, its library and its class function stay in m_redStamp, to be
// given back by ReleaseRedStampPlugIn; on false nothing loaded here stays loaded.
bool CControlSetImagingv2::LoadRedStampPlugIn() {
  if (!GetUIManager()) return false;
  if (!m_pPrinterData) m_pPrinterData = GetPrinterData();
  CApiPrinterData* pd = m_pPrinterData;
  if (!pd) return false;
  std::string folder;
  if (LPCWSTR pszFolder = pd->GetDriverDirectory()) {
    char narrow[2 * MAX_PATH] = {};
    CopyString(narrow, static_cast<INT>(sizeof(narrow)), pszFolder);
    folder = narrow;
  }
  CApiUIManager* pManager = GetSheetManager();
  // Set is handed the addresses of these fields, so they live in the page object and not in locals
  // of this call.
  m_plugInEnv.pData = pd;
  m_plugInEnv.hResource = pd->GetResourceModule();
  m_plugInEnv.wLanguage = m_wLanguage;
  m_plugInEnv.hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  // The numbering starts at 1 and may have no gap: with records 1 and 3 but no 2, the search ends
  // at 2 and record 3 is not reached.
  for (DWORD n = 1;; ++n) {
    const std::string name = std::string(kModuleStemFeatureSet) + std::to_string(n);
    ModuleRecord record{};
    if (!pd->GetModuleRegistryEntry(name.c_str(), &record)) return false;
    if (!pd->GetModuleMgr()) return false;
    const std::string file = RecordText(record.szModuleFile, sizeof record.szModuleFile);
    // Only a plain file name of the driver folder is loaded.
    if (!IsPlainModuleFileName(file.c_str())) continue;
    // Folder and file are joined without a separator, so the folder text has to end with its own.
    HMODULE hLibrary = LoadLibraryA((folder + file).c_str());
    if (!hLibrary) continue;
    auto pfnGetClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(hLibrary, "GetClass"));
    // A module without the class, or of an interface level above 124, is
    // given back at once.
    CApiPlugInModule_110* pObject = pfnGetClass ? CreatePlugInModule(pfnGetClass) : nullptr;
    if (!pObject) {
      FreeLibrary(hLibrary);
      continue;
    }
    pObject->Set(kPlugInSetPrinterData, &m_plugInEnv.pData);
    pObject->Set(kPlugInSetResourceModule, &m_plugInEnv.hResource);
    pObject->Set(kPlugInSetLanguage, &m_plugInEnv.wLanguage);
    pObject->Set(kPlugInSetSheetWindow, &m_plugInEnv.hSheet);
    if (file.compare(0, 4, kRedStampPrefix) == 0) {
      m_redStamp.pObject = pObject;
      m_redStamp.hLibrary = hLibrary;
      m_redStamp.pfnGetClass = pfnGetClass;
      return true;
    }
    // The object goes before its library, because its code lives in that library.
    ReleasePlugInModule(pObject);
    FreeLibrary(hLibrary);
  }
}

// Gives back what LoadRedStampPlugIn kept, object first. The final reset also clears the class
// function, which pointed into the unloaded library, and makes a second call do nothing.
void CControlSetImagingv2::ReleaseRedStampPlugIn() {
  if (m_redStamp.pObject) ReleasePlugInModule(m_redStamp.pObject);
  if (m_redStamp.hLibrary) FreeLibrary(m_redStamp.hLibrary);
  m_redStamp = RedStampPlugIn{};
}

void CControlSetImagingv2::BindRedStampPlugIn() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterData) return;
  // These cases only hide the button: no module is loaded and the stored switch stays as it is.
  if (!m_pdMain->bRedStamp || PdlClass() == 11 || m_pPrinterData->IsThisClient()) {
    HideDlgItem(h, kRedStampButton);
    return;
  }
  if (LoadRedStampPlugIn()) {
    ShowDlgItem(h, kRedStampButton);
    // Shown but disabled for now; RefreshRedStampButton and CloseCommand decide whether it can be
    // pressed.
    DisableDlgItem(h, kRedStampButton);
    return;
  }
  // The switch without its plug-in: it and the plug-in's colour data go.
  const DWORD zero = 0;
  m_pPrinterData->SetPrinterRegData("RedStampEnabled", REG_DWORD, &zero, sizeof(zero));
  m_pPrinterData->DeletePrinterRegData("RedStampColorData");
  m_pdMain->bRedStamp = 0;
  HideDlgItem(h, kRedStampButton);
}

void CControlSetImagingv2::RefreshRedStampButton() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterSetup) return;
  const bool bInForce = m_pdMain->bRedStamp && m_pdMain->wColorTableId == 15 && ColorMode() != kBlackAndWhite;
  // Bit 2 counts for PDL class 3 alone: options of 4 keep the button off there, options of 3 do
  // not.
  const bool bTpdlOption = PdlClass() == 3 && (m_pPrinterSetup->wTpdlOptions & (1u << 2));
  if (bInForce && !bTpdlOption && m_redStamp.pObject && m_bEditable) EnableDlgItem(h, kRedStampButton);
  else DisableDlgItem(h, kRedStampButton);
}

// Opens the bound plug-in's dialog. The block and the utility object are locals, so the pointers
// given to ShowSettings are valid only until it returns.
void CControlSetImagingv2::ShowRedStampSettings() {
  if (!m_redStamp.pObject || !m_pPrinterData) return;
  CPlugInUtil util(nullptr);
  PlugInSettingsBlock block{};
  block.hParent = GetPageWindow();
  block.pszPrinterName = m_pPrinterData->GetFullPrinterName();
  block.pDevMode = m_pPrinterData->GetDevModeW();
  block.bWritable = (m_pPrinterData->HasWritePermission() || m_bPageState) ? 1 : 0;
  block.pUtil = &util;
  block.nRestoreDefaults = m_bPageState ? 1 : 0;
  const DWORD zero = 0;
  // Zeroed before the dialog opens, so that a value left by an earlier opening does not carry
  // over.
  m_pPrinterData->SetUserReg("Zv_IsPluginChanged", &zero, REG_DWORD, sizeof(zero));
  // The printer data is handed over again because the page's pointer may differ from the one set
  // at loading.
  m_plugInEnv.pData = m_pPrinterData;
  m_redStamp.pObject->Set(kPlugInSetPrinterData, &m_plugInEnv.pData);
  m_bPlugInBusy = true;
  m_redStamp.pObject->ShowSettings(&block, 0, 0);
  m_bPlugInBusy = false;
}
