// CApiPDLDlg: the base of the page-description-language modules' settings
// dialogs (and of the PDF and XPS settings dialogs). The PDL modules link it
// and build their dialog on it; the UI library creates such a dialog through
// the module's GetClass("PDLDLG", 14) and runs it with DoModal.
//
// The five operations below are called by their entry in the table of
// virtual operations by code built separately (never insert, remove or
// reorder one): the destructor takes entries 0 and 1, OnCommand is entry 2,
// OnInitDialog 3, SaveSettings 4 and DoModal 5.
#pragma once

#include "framework/ui/dialog_text.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/wingdi.h"

class CApiCtrlSetCollection;
class CApiPrinterData;
struct ModelDataRecord;
struct PRINTER_SETUP;

class CApiPDLDlg {
 public:
  // Code page: the process ANSI code page when it is 874, 932, 936, 949,
  // 950, 1250, 1251 or 1253-1256, else 0 (narrow copies keep the low byte);
  // language 9; notes whether the system is Windows Vista or later.
  CApiPDLDlg();
  CApiPDLDlg(const CApiPDLDlg&) = delete;
  CApiPDLDlg& operator=(const CApiPDLDlg&) = delete;

  /* 0 */ virtual ~CApiPDLDlg();
  // WM_COMMAND (command word, parameter). The base does nothing; 1.
  /* 1 */ virtual INT OnCommand(HWND hDlg, WPARAM wCommand, LPARAM lParam);
  // WM_INITDIALOG. The base keeps the window; 1.
  /* 2 */ virtual INT OnInitDialog(HWND hDlg, WPARAM wParam, LPARAM lParam);
  // WM_DESTROY. The base writes nothing; 0.
  /* 3 */ virtual INT SaveSettings(WPARAM wParam, LPARAM lParam);
  // Runs the dialog modally over hParent from hInstance's resources:
  // 1 after OK, 0 after Cancel, -1 when it cannot be shown.
  /* 4 */ virtual INT_PTR DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData,
                                  CApiCtrlSetCollection* pCollection) = 0;

  // Binds the dialog: keeps the windows, the instance, the caller's data and
  // the collection; takes the model header, the setup record and the DEVMODE
  // from the collection's printer data; ANSI mode when the collection's UI
  // manager reports platform 3; the language and font (InitDialogFont); the
  // right-to-left flag. Always 1.
  INT Init(HWND hDlg, HWND hParent, HINSTANCE hInstance, void* pPrivateData, CApiCtrlSetCollection* pCollection);

  // The dialog language (the setup record's override when its flag is set,
  // else the printer data's language) and the font for it: 17 Shift-JIS,
  // 18 Hangul, 192 GB2312, 193 Big5, 9 points with "Ms UI Gothic", "Gulim",
  // "Simsun", "PMingliu" (in ANSI mode from strings 1885-1888); every other
  // language 8 points, default charset, "Segoe UI" on Vista or later (for
  // other languages than 9 only when IsVistaLayoutLanguage), else
  // "Microsoft Sans Serif" ("Sans Serif" as the narrow face).
  void InitDialogFont();

  // Control texts (at most 400 characters each, with the small dialog font,
  // created once; controls 2 pixels taller with a 9-point font) and captions
  // (each loaded into its buffer, cut to the buffer's capacity, and set as
  // the window caption: the last one stays). In ANSI mode the texts are set
  // narrow, through the dialog's code page, and the font only for languages
  // whose template font does not serve.
  void LoadDlgStrings(HWND hWnd, const zv::ui::DlgControlString* pControls, INT nControls,
                      const zv::ui::DlgCaptionString* pCaptions, INT nCaptions);

  // Wide to narrow into pszDst of cbDst bytes: converted with the dialog's
  // code page when it has one or bForce (at most 0x4000 bytes), else the low
  // byte of each character; a failed conversion empties pszDst and logs.
  LPSTR CopyString(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc, bool bForce = false);
  // Narrow to wide into pszDst of cchDst characters (at most 400).
  LPWSTR CopyString(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc, bool bForce = false);

  // Context help of one control (WM_CONTEXTMENU; hControl its first
  // parameter) from the driver folder: the language's context-help file when
  // it opens, else the English one; WinHelp with HELP_CONTEXTMENU and the
  // dialog's map of {control, context} pairs (ending with two zeros). False
  // when neither file opens or there is no control window.
  bool OnContextHelp(HWND hControl, const DWORD* pHelpIds);
  // The help topic (WM_HELP): the compiled help file of the model's series and
  // the language (the English one of the series when it does not open), kept
  // in GetHelpFileName; the web help when it starts, else HTML Help. True
  // when either showed the topic; false without a topic.
  bool OnHelp(LPCSTR pszTopic);
  // The compiled help file the last OnHelp chose (12 characters at most).
  LPCWSTR GetHelpFileName() const { return m_wszHelpFile; }

  // The dialog language is Arabic (1) or Hebrew (13).
  bool IsRTLLanguage() const;
  bool IsVistaLayoutLanguage() const;
  // Noted by the constructor: the major version is above 5.
  bool IsWinVistaOrLater() const { return m_bVista; }

  WORD GetLanguage() const { return m_wLanguage; }
  UINT GetDialogCodePage() const { return m_uCodePage; }
  bool IsAnsiMode() const { return m_bAnsi; }
  BYTE GetFontCharset() const { return m_bCharset; }
  INT GetFontPoints() const { return m_nPoints; }
  LPCWSTR GetFaceW() const { return m_wszFace; }
  LPCSTR GetFaceA() const { return m_szFace; }
  HFONT GetSmallFont() const { return m_hSmallFont; }
  bool IsRightToLeft() const { return m_bRightToLeft; }

 protected:
  CApiPrinterData* GetPrinterData() const;
  void CreateSmallFont(HWND hWnd);

  CApiCtrlSetCollection* m_pCollection = nullptr;
  void* m_pPrivateData = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  ModelDataRecord* m_pModelHeader = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  HINSTANCE m_hInstance = nullptr;
  HWND m_hParent = nullptr;
  HWND m_hDlg = nullptr;
  UINT m_uCodePage = 0;
  WCHAR m_wszFace[32] = {};
  char m_szFace[32] = {};
  BYTE m_bCharset = 1;
  INT m_nPoints = 8;
  bool m_bRightToLeft = false;
  WORD m_wLanguage = 9;
  bool m_bVista = false;
  bool m_bAnsi = false;
  HFONT m_hSmallFont = nullptr;
  bool m_bOk = false;
  WCHAR m_wszHelpFile[13] = {};
};
