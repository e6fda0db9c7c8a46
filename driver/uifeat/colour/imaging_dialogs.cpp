// The Imaging page's settings dialogs by name.
#include "uifeat/imaging_dialogs.h"

#include <cstring>
#include <iterator>

#include "framework/ctrlset_collection_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "about/plugin_list_dlg.h"
#include "about/version_dlg.h"
#include "uifeat/about_dlg.h"
#include "uifeat/adjustment_dlg.h"
#include "uifeat/color_adv_dlg.h"
#include "uifeat/color_correct_setting_dlg.h"
#include "uifeat/correction_dlg.h"
#include "uifeat/custom_quality_entry.h"
#include "uifeat/font_dlg.h"
#include "uifeat/graphics_settings_dlg.h"
#include "uifeat/halftone_dlg.h"
#include "uifeat/lean_print_dlg.h"
#include "uifeat/quality_custom_dlg.h"
#include "uifeat/tab_base.h"

namespace zv::uifeat {

namespace {

void OpenAdvancedColour(const ImagingDialogHost& host) {
  CCOLORADVDLG2 dlg(host.pMain->ColorAdj.nCustomId, host.pMain->ColorAdj.nSample);
  dlg.DoModal(host.hParent, host.pMain, host.pCollection, host.pPanel);
}

void OpenColourAdjustment(const ImagingDialogHost& host) {
  AdjustmentDlg dlg;
  dlg.DoModal(host.hParent, host.pMain, host.pCollection, host.pPanel);
}

CApiPrinterData* PrinterDataOf(const ImagingDialogHost& host) {
  return host.pCollection ? host.pCollection->GetPrinterData() : nullptr;
}

// The custom entry as the page keeps it: pdMain's custom fields.
CustomQualityEntry CustomEntryOf(const ImagingDialogHost& host, BYTE bPdl) {
  CustomQualityEntry entry;
  entry.nQualityMode = 3;
  entry.nPdlClass = bPdl;
  entry.nResolution = static_cast<LONG>(host.pMain->dwCustomResolution);
  entry.bFast1200 = host.pMain->bCustomFast1200;
  entry.bSmoothing = host.pMain->bCustomSmoothing;
  entry.bLeanPrintLevel = host.pMain->LeanPrint.bLevel;
  return entry;
}

BYTE PdlClassOf(CApiPrinterData* pd) {
  PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  return pSetup ? pSetup->bPdlId : 0;
}

// The custom entry and the custom modes of the quality record of the
// printer's PDL class.
void OpenCustomQuality(const ImagingDialogHost& host) {
  CApiPrinterData* pd = PrinterDataOf(host);
  const BYTE bPdl = PdlClassOf(pd);
  const CustomQualityEntry entry = CustomEntryOf(host, bPdl);
  const CustomQualityModes modes = CustomQualityModesOf(pd, bPdl);
  QUALITYCUSTOMDLG dlg(entry, modes.awModes, modes.wEnabledMask, modes.nCount);
  dlg.DoModal(host.hParent, host.pMain, host.pCollection, host.pPanel);
}

void OpenTonerSaving(const ImagingDialogHost& host) {
  LeanPrintDlg dlg(CustomEntryOf(host, PdlClassOf(PrinterDataOf(host))));
  dlg.DoModal(host.hParent, host.pMain, host.pCollection, host.pPanel);
}

// As the colour correction dialog's values button and the Render page's
// button open it: no preview panel.
void OpenCorrectionValues(const ImagingDialogHost& host) {
  CColorCorrectSettingDlg dlg;
  dlg.DoModal(host.hParent, host.pMain, host.pCollection);
}

void OpenColourCorrection(const ImagingDialogHost& host) {
  CorrectionDlg dlg;
  dlg.DoModal(host.hParent, host.pMain, host.pCollection, host.pPanel);
}

void OpenGraphicsSettings(const ImagingDialogHost& host) {
  GraphicsSettingsDlg dlg;
  dlg.DoModal(host.hParent, host.pMain, host.pCollection, host.pPanel);
}

void OpenFont(const ImagingDialogHost& host) {
  FontDlg dlg;
  dlg.DoModal(host.hParent, host.pMain, host.pCollection, host.pPanel);
}

// As the graphics settings dialog's halftone button opens it.
void OpenHalftone(const ImagingDialogHost& host) {
  HalfToneDlg dlg;
  dlg.DoModal(host.hParent, host.pMain, host.pCollection, host.pPanel);
}

// The About box and the dialogs it opens, as its buttons open them.
template <typename Dialog>
void OpenAboutFamily(const ImagingDialogHost& host) {
  Dialog dlg;
  dlg.DoModal(host.hParent, host.pMain, host.pCollection);
}

struct Row {
  const char* name;
  void (*open)(const ImagingDialogHost&);
};
constexpr Row kDialogs[] = {
    {"advanced-colour", &OpenAdvancedColour},
    {"colour-adjustment", &OpenColourAdjustment},
    {"custom-quality", &OpenCustomQuality},
    {"toner-saving", &OpenTonerSaving},
    {"correction-values", &OpenCorrectionValues},
    {"colour-correction", &OpenColourCorrection},
    {"halftone", &OpenHalftone},
    {"graphics", &OpenGraphicsSettings},
    {"font", &OpenFont},
    {"about", &OpenAboutFamily<CAboutDlg>},
    {"module-versions", &OpenAboutFamily<CAboutVerDlg>},
    {"legal-notice", &OpenAboutFamily<CAboutLglNtcDlg>},
    {"status-monitor", &OpenAboutFamily<CAboutStatusMonitorDlg>},
    {"plug-in-list", &OpenAboutFamily<CAboutPlugInDlg>},
};

const Row* Find(const char* pszName) {
  if (!pszName) return nullptr;
  for (const Row& r : kDialogs)
    if (std::strcmp(r.name, pszName) == 0) return &r;
  return nullptr;
}

}  // namespace

const char* ImagingDialogName(size_t nIndex) { return nIndex < std::size(kDialogs) ? kDialogs[nIndex].name : nullptr; }
size_t ImagingDialogCount() { return std::size(kDialogs); }
bool IsImagingDialog(const char* pszName) { return Find(pszName) != nullptr; }

bool OpenImagingDialog(const char* pszName, const ImagingDialogHost& host) {
  const Row* r = Find(pszName);
  if (!r || !host.pMain) return false;
  r->open(host);
  return true;
}

bool OpenImagingDialogOverPage(HWND hPage, const char* pszName) {
  if (!hPage || !IsImagingDialog(pszName)) return false;
  CAPIMainControlSet* pSet = CAPIMainControlSet::FromPageWindow(hPage);
  if (!pSet || !pSet->GetMainBlock()) return false;
  ImagingDialogHost host;
  host.hParent = hPage;
  host.pMain = pSet->GetMainBlock();
  host.pCollection = pSet->GetUIManager();
  host.pPanel = pSet->GetPanel(false);
  return OpenImagingDialog(pszName, host);
}

}  // namespace zv::uifeat
