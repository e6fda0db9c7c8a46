// The security dialogs and previews that the security tab opens and paints:
// the watermark and ID-tracking properties dialogs, the password prompt of
// the unlock picture, and the two previews of the page's preview frame.
//
// The classes are declared here with the constructors the tab uses. Until
// the dialogs themselves are built the bodies are placeholders: both
// properties dialogs answer Cancel, the prompt answers 0 (cancelled) and
// leaves no text, and the previews draw nothing.
#pragma once

#include "platform/types.h"
#include "platform/devmode.h"
#include "platform/window.h"

class CApiCtrlSetCollection;
class CApiPrinterData;
class CApiUIManager;
class CSPKGSettings;
struct PDMAIN;

// The two process-wide flags the previews read; the tab only sets them, on
// the property sheet's thread.
namespace secpreview {
// The security-watermark preview has to rebuild its drawing.
extern bool g_bRedrawWatermarkPreview;
// An ID-tracking dialog ran (or the list holds more than 25 watermarks).
extern bool g_bIDTrackingPreviewChanged;
}  // namespace secpreview

// The security-watermark properties dialog: mode 0 adds, 1 edits. DoModal
// answers true on OK with *ppSettings holding the edited definition.
class CSecurityWmarkPropertiesDlg {
 public:
  CSecurityWmarkPropertiesDlg(CApiPrinterData* pPrinterData, CApiCtrlSetCollection* pHost, HWND hParent,
                              HINSTANCE hModule, INT nMode, CApiUIManager* pUIManager, DEVMODEW* pDevMode,
                              PDMAIN* pMain, CSPKGSettings** ppSettings);
  ~CSecurityWmarkPropertiesDlg();
  CSecurityWmarkPropertiesDlg(const CSecurityWmarkPropertiesDlg&) = delete;
  CSecurityWmarkPropertiesDlg& operator=(const CSecurityWmarkPropertiesDlg&) = delete;
  bool DoModal();
  INT GetMode() const { return m_nMode; }

 protected:  // kept for the dialogs that replace these bodies
  CApiPrinterData* m_pPrinterData;
  CApiCtrlSetCollection* m_pHost;
  HWND m_hParent;
  HINSTANCE m_hModule;
  INT m_nMode;
  CApiUIManager* m_pUIManager;
  DEVMODEW* m_pDevMode;
  PDMAIN* m_pMain;
  CSPKGSettings** m_ppSettings;
};

// The ID-tracking properties dialog: the same arguments, the settings of
// kind 2.
class CSecurityIDTrackPropertiesDlg {
 public:
  CSecurityIDTrackPropertiesDlg(CApiPrinterData* pPrinterData, CApiCtrlSetCollection* pHost, HWND hParent,
                                HINSTANCE hModule, INT nMode, CApiUIManager* pUIManager, DEVMODEW* pDevMode,
                                PDMAIN* pMain, CSPKGSettings** ppSettings);
  ~CSecurityIDTrackPropertiesDlg();
  CSecurityIDTrackPropertiesDlg(const CSecurityIDTrackPropertiesDlg&) = delete;
  CSecurityIDTrackPropertiesDlg& operator=(const CSecurityIDTrackPropertiesDlg&) = delete;
  bool DoModal();
  INT GetMode() const { return m_nMode; }

 protected:  // kept for the dialogs that replace these bodies
  CApiPrinterData* m_pPrinterData;
  CApiCtrlSetCollection* m_pHost;
  HWND m_hParent;
  HINSTANCE m_hModule;
  INT m_nMode;
  CApiUIManager* m_pUIManager;
  DEVMODEW* m_pDevMode;
  PDMAIN* m_pMain;
  CSPKGSettings** m_ppSettings;
};

// The security module's own password prompt (the framework has another
// class of this name for the feature tabs; this one lives in the module's
// namespace so the two never meet). The typed text stays in the object,
// never in PRINTER_SETUP: the caller reads it after Run and the destructor
// wipes it.
namespace secdlg {
class CIDTrkPsdConfDlg {
 public:
  static constexpr size_t kChars = 17;  // 16 characters and the terminator
  CIDTrkPsdConfDlg();
  ~CIDTrkPsdConfDlg();
  CIDTrkPsdConfDlg(const CIDTrkPsdConfDlg&) = delete;
  CIDTrkPsdConfDlg& operator=(const CIDTrkPsdConfDlg&) = delete;
  // 1 after OK (the text is in Typed()), 0 after Cancel (Typed() empty).
  INT Run(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pHost);
  const char* Typed() const { return m_szTyped; }
  // What a scripted prompt answers (tests; the real prompt replaces it).
  using Script = INT (*)(char* pszTyped, size_t cch);
  static void SetScript(Script pfn);

 private:
  char m_szTyped[kChars] = {};
};
}  // namespace secdlg

// The previews of the page's frame 1020: each lives for one paint.
class CDrawPreview {
 public:
  CDrawPreview(HWND hPage, PDMAIN* pMain, CApiUIManager* pUIManager, CApiPrinterData* pPrinterData,
               DEVMODEW* pDevMode, CSPKGSettings* pSettings, BOOL bSecurityOn);
  // Draws into the control's place of the paint context; false when it drew
  // nothing.
  bool Draw(const PAINTSTRUCT* pPaint, INT nCtrlId);

 protected:
  HWND m_hPage;
  CSPKGSettings* m_pSettings;
  BOOL m_bSecurityOn;
};

class CIDTPreview {
 public:
  CIDTPreview(HWND hPage, PDMAIN* pMain, CApiUIManager* pUIManager, CApiPrinterData* pPrinterData,
              DEVMODEW* pDevMode, CSPKGSettings* pSettings, BOOL bIDTracking);
  bool Draw(const PAINTSTRUCT* pPaint, INT nCtrlId);

 protected:
  HWND m_hPage;
  CSPKGSettings* m_pSettings;
  BOOL m_bIDTracking;
};
