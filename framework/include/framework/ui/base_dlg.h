// BaseDlg: the base of the driver's modal dialogs (the tabs' settings
// dialogs, the key and password dialogs, the panel's dialogs). A derived
// dialog runs Init with its parent, its data and the control-set collection
// it serves, then a dialog box on its template from the UI resource module
// (the instance Init takes); its procedure calls the helpers below.
//
// Two virtual operations, called by their entry by code built separately:
// the destructor (entries 0 and 1) and LoadResString (entry 2). Derived
// dialogs replace the destructor and keep LoadResString.
#pragma once

#include <cstddef>

#include "framework/ui/dialog_fonts.h"
#include "framework/ui/dialog_text.h"
#include "framework/ui/kept_pictures.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

class CApiCtrlSetCollection;
class CApiPrinterData;
class CApiUIManager;
class CResourceHandler;
struct ModelDataRecord;
struct PRINTER_SETUP;

// The builds of the base a module's dialogs run on. The framework's own
// dialogs take kFramework; the profile module's and the security module's
// dialogs construct the base with their variant. Both module variants serve
// ANSI hosts (the UI manager's GetPlatform answers kUIPlatformAnsi): their
// texts, captions and font are narrow there, and they give no help.
enum class BaseDlgVariant : BYTE {
  kFramework,
  // Profile dialogs: the code page comes with the constructor, Init binds
  // only; the language, font and ANSI flag are settled by each
  // LoadDlgStrings. Conversions never fall back to byte copies and log
  // nothing; message boxes are narrow on ANSI hosts and right-to-left for
  // languages 1 and 13 only.
  kProfile,
  // Security dialogs: their texts come from the security module's own
  // "Strings" tables (a resource handler opened once per dialog on the
  // module file the module manager names), their instance is the parent
  // window's; Init settles the code page as the framework does, and each
  // LoadDlgStrings settles them again; no traces on ANSI hosts; F1 opens a
  // topic of the driver's compiled help file (ShowHelpTopic) and is refused
  // when the printer data's platform is 3.
  kSecurity,
};

class BaseDlg {
 public:
  // The buffers LoadResString fills hold this many units (wide) and bytes
  // (narrow), terminator included.
  static constexpr UINT kResStringChars = 260;
  static constexpr UINT kMessageTextChars = 512;
  static constexpr UINT kMessageCaptionChars = 256;

  // Language 9, code page 0, no font, every flag clear; notes whether the
  // system is Windows 2000 (major version above 4) and Vista (above 5) or
  // later.
  BaseDlg();
  // The same for a module's variant; the profile variant's code page is the
  // process ANSI code page when that is 932, 936, 949, 950, 1250, 1251 or
  // 1256, else 0 (the ANSI code page through every conversion).
  explicit BaseDlg(BaseDlgVariant variant);
  BaseDlg(const BaseDlg&) = delete;
  BaseDlg& operator=(const BaseDlg&) = delete;

  /* 0 */ virtual ~BaseDlg();
  // String uStringId into pszWide (kResStringChars units) and, through the
  // dialog's code page, into pszNarrow (kResStringChars bytes). False when
  // a buffer is missing. The security variant takes the string from its
  // resource handler (false without one) and the narrow copy is optional.
  /* 1 */ virtual bool LoadResString(UINT uStringId, LPWSTR pszWide, LPSTR pszNarrow);

  // Binds the dialog: keeps the parent, the caller's data (null for
  // dialogs without any) and the collection; takes the setup record, the
  // model header, the DEVMODE and the resource instance from the
  // collection's printer data; the code page and effective language
  // (GetCodePage), the dialog font (InitDialogFont), the right-to-left flag
  // (languages 1, 13, 41) and the help-language flag (the help-file name
  // holds "EN" or "J", any case). Always 1. The security variant takes the
  // instance of the parent window and first opens its resource handler:
  // without one (no module manager, a module path that does not fit) it
  // answers 0 and binds nothing more. The module variants also note
  // whether the host is an ANSI host; the profile variant then stops: it
  // settles language and font with its texts.
  INT Init(HWND hParent, void* pData, CApiCtrlSetCollection* pCollection);

  // The ANSI code page of the effective language (the setup record's
  // override unless the printer data's language is 1, 8, 13, 17, 18, 25, 30,
  // 42, 192 or 193, for which the override flag is cleared in the record in
  // memory); the far-east flag for 17, 18, 192, 193. Without a setup record
  // the process ANSI code page. Stored and answered.
  UINT GetCodePage();
  // Charset, points and face by the effective language (dialog_fonts.h).
  // The module variants read the language again (the override as
  // GetCodePage applies it), note the ANSI host and take their own table:
  // English "MS Sans Serif" on platform 1 (the profile variant only before
  // Vista), no charset of its own for Arabic and Hebrew (nor Thai for the
  // profile variant), the far-east narrow faces from strings 1885-1888.
  void InitDialogFont();
  // The 8-point "Segoe UI" (Vista or later) or "Microsoft Sans Serif" font,
  // made once; the dialog keeps it.
  HFONT GetUIFont();
  // The resource module's instance of the collection's printer data (which
  // loads the module with its first string).
  HINSTANCE InitResourceInstance();

  // Control texts with the small dialog font (made once: -MulDiv(points,
  // LOGPIXELSY, 72), weight 400, the dialog charset, OUT_TT_PRECIS,
  // CLIP_EMBEDDED, PROOF_QUALITY, the dialog face); each control 2 pixels
  // taller with a 9-point font; then each caption entry loaded into its
  // buffer (cut to its capacity) and set as the window caption. Debug lines
  // "m_hSmallFont = %d    Error = %d\n" a control and
  // "????m_hSmallFont = %d    Error = %d\n" a caption.
  // On ANSI hosts (module variants) the texts are set narrow, through the
  // dialog's code page, with a narrow font; for languages 6, 7, 9-12, 16,
  // 19, 20, 22 and 29 the controls keep their template font (the security
  // variant then makes none). The profile variant's captions are cut to
  // 260 characters; the security variant writes no trace on ANSI hosts.
  void LoadDlgStrings(HWND hWnd, const zv::ui::DlgControlString* pControls, INT nControls,
                      const zv::ui::DlgCaptionString* pCaptions, INT nCaptions);

  // Wide to narrow into pszDst of cbDst bytes (at most 0x4000): through the
  // dialog's code page when it has one or bForce, else the low byte of each
  // unit; cut on whole characters; a failed conversion empties the
  // destination and logs "BaseDlg::CopyString(): Error - Could not convert
  // the string!\n".
  LPSTR CopyString(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc, bool bForce = false);
  // Narrow to wide into pszDst of cchDst units (at most 400), the same way.
  LPWSTR CopyString(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc, bool bForce = false);
  // A wide copy cut to cchDst - 1 units (never inside a surrogate pair);
  // null without a destination.
  static LPWSTR CopyWideString(LPWSTR pszDst, size_t cchDst, LPCWSTR pszSrc);

  static void EnableDlgItem(HWND hDlg, INT nCtrlId);
  static void DisableDlgItem(HWND hDlg, INT nCtrlId);
  static void ShowDlgItem(HWND hDlg, INT nCtrlId);
  static void HideDlgItem(HWND hDlg, INT nCtrlId);
  static bool GetDlgItemClientRect(HWND hDlg, INT nCtrlId, RECT* pRect);
  static void MoveDlgItemBy(HWND hDlg, INT nCtrlId, INT dx, INT dy);
  static void ResizeDlgItemBy(HWND hDlg, INT nCtrlId, INT dx, INT dy);

  // The control's width becomes 3/4 of the extent of its text (the first
  // 59 characters, narrow, on the dialog's device context) plus nMargin; its
  // left edge stays.
  static void FitDlgItemToText(HWND hDlg, INT nCtrlId, INT nMargin);
  // A rough width of the first nLength characters (stopping at the
  // terminator): I 3; M, W 10; other capitals 8; i, l 3; m, w 8; r, t 4;
  // other small letters 5; anything else 6.
  static INT EstimateTextWidth(LPCSTR pszText, INT nLength);
  // Removes the mnemonic "&" in place ("&&" stays one "&"); for Japanese,
  // Korean and Chinese the whole "(&X)" group.
  void StripMnemonic(LPWSTR pszText) const;

  // The resource module's ReLayOutDlg_Controls(window, template, the
  // collection); nothing without the export. True.
  bool ReLayOutControls(HWND hWnd, UINT uTemplateId);
  // WM_HELP: CallBigHelp(item, context, control id, the collection). The
  // module variants give no help on ANSI hosts and answer false (the
  // profile variant asks the UI manager, the security variant the printer
  // data); they ask the printer data for the resource module at each
  // call. The security variant shows the topic of its help
  // group (SecurityHelpTopic) through ShowHelpTopic and answers true.
  bool OnHelp(const HELPINFO* pHelpInfo, DWORD dwContext);
  // The security dialogs' topic of help group dwGroup for control nCtrlId:
  // 2717 "64879.html"; 2502 "12428.html"; 2504 "12428.html" for the
  // controls 2527, 2536, 2537, 2538, 2542 and 2544, else "59232.html";
  // null for any other group.
  static LPCSTR SecurityHelpTopic(DWORD dwGroup, INT nCtrlId);
  // Opens pszTopic of the driver's compiled help file: "VQGO" (model header
  // +190 bit 27) or "VQGK", the language's two letters and "84.CHM" in the
  // driver folder, the English file of the series when that one cannot be
  // read. Web help first (the printer data's ZvWebHelp), else HTML Help
  // without an owner, else hh.exe of the Windows folder started on
  // "<file>::<topic>". False without a topic, printer data or a viewer; a
  // topic that is not a plain page name (letters, digits, '.', '_', '-',
  // no "..") and a driver folder that is not an absolute path of the ANSI
  // code page open nothing either.
  bool ShowHelpTopic(HWND hWnd, LPCSTR pszTopic);
  // WM_CONTEXTMENU: CallSmallHelp(window, context, the collection).
  bool OnContextHelp(WPARAM wParam, DWORD dwContext);
  // A message box of strings uTextId (512 units) and uCaptionId (256),
  // right-to-left reading for languages 1, 13 and 41; its answer. The
  // profile variant: both texts 260 units, narrow on ANSI hosts,
  // right-to-left for languages 1 and 13.
  INT ShowMessage(HWND hWnd, UINT uTextId, UINT uCaptionId, UINT uStyle);
  // The help of WM_HELP (lParam the HELPINFO) or WM_CONTEXTMENU (on hWnd)
  // with {control id, context} pairs ended by 0: WinHelp for a ".HLP" help
  // file, else HTML Help on "<file>::/context.txt". The help file is the
  // driver folder followed by the printer's help-file name.
  bool ShowContextHelp(HWND hWnd, LPARAM lParam, UINT uMsg, const DWORD* pIds);

  // "PNGS" picture uPngId of the resource module at the control's top-left
  // corner on the paint DC: natural size, 1.5 times on high-dpi and 1.25
  // times on medium-dpi screens, never beyond the control. False without
  // picture or printer data.
  bool DrawPngInDlgItem(HWND hWnd, const PAINTSTRUCT* pPaint, UINT uPngId, INT nCtrlId);
  // Bitmap uBitmapId of the resource module centred in the control, at
  // least 1 pixel from its edges. False without the bitmap.
  bool DrawBitmapInDlgItem(HWND hWnd, HDC hdc, UINT uBitmapId, INT nCtrlId);
  // The combo box's list is made wide enough for its widest item.
  static void AdjustComboDropWidth(HWND hDlg, INT nCtrlId);

  bool IsRTLLanguage() const;
  // The printer data's language (no override) is laid out for Vista; it
  // becomes the dialog's language.
  bool IsVistaLayoutLanguage();
  bool IsWinVistaOrLater() const { return m_bVista; }
  BaseDlgVariant GetVariant() const { return m_variant; }
  // The host's printer data runs with ANSI strings (module variants only).
  bool IsAnsiHost() const { return m_bAnsi; }

  WORD GetLanguage() const { return m_wLanguage; }
  UINT GetDialogCodePage() const { return m_uCodePage; }
  bool IsFarEast() const { return m_bFarEast; }
  bool IsRightToLeft() const { return m_bRightToLeft; }
  bool IsHelpLanguage() const { return m_bHelpLanguage; }
  const zv::ui::DialogFontChoice& GetDialogFontChoice() const { return m_font; }
  HFONT GetSmallFont() const { return m_hSmallFont; }
  HINSTANCE GetResourceInstance() const { return m_hInstance; }

 protected:
  CApiPrinterData* GetPrinterData() const;
  CApiUIManager* GetUIManager() const;
  bool IsModuleVariant() const { return m_variant != BaseDlgVariant::kFramework; }
  // The UI manager's platform code (0 without one).
  INT GetHostPlatform() const;
  // The resource module the help and layout exports are taken from.
  HINSTANCE HelpModule() const;
  // The security variant's resource handler, opened on first need; false
  // when it cannot be.
  bool OpenResourceHandler();
  // String uStringId of the dialog's string source (the printer data, or
  // the security variant's handler) into pszBuffer of cch characters; an
  // empty text when it has none. False for a buffer of no room.
  bool LoadDialogString(UINT uStringId, LPWSTR pszBuffer, UINT cch);

  CApiCtrlSetCollection* m_pCtrlCollection = nullptr;
  void* m_pData = nullptr;
  HWND m_hParent = nullptr;
  HWND m_hDlg = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  ModelDataRecord* m_pModelHeader = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  HINSTANCE m_hInstance = nullptr;
  // The PNG pictures the dialog drew, kept for its life.
  zv::ui::KeptPictures m_pictures;
  WORD m_wLanguage = 9;
  UINT m_uCodePage = 0;
  bool m_bFarEast = false;
  bool m_bRightToLeft = false;
  bool m_bHelpLanguage = false;
  zv::ui::DialogFontChoice m_font;
  HFONT m_hSmallFont = nullptr;
  HFONT m_hUIFont = nullptr;
  bool m_bVista = false;
  bool m_bWin2000 = false;
  BaseDlgVariant m_variant = BaseDlgVariant::kFramework;
  bool m_bAnsi = false;
  // The security variant's string source (owned).
  CResourceHandler* m_pResHandler = nullptr;
  // The narrow face a module variant reads from its strings.
  char m_szNarrowFace[kResStringChars] = {};
};
