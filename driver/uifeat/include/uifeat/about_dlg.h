// The About box of the printing-preferences and printer-properties sheets
// and the dialogs it opens: the status-monitor settings (also opened by the
// Plug-ins page) and the legal notice (opened by the module version
// dialog). The About box is opened through the library's RunAbout export
// or made by GetClass("CAboutDlg").
#pragma once

#include <string>

#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;

namespace zv::uifeat::about {

inline constexpr UINT kTemplate = 1143;
inline constexpr INT kVersionButton = 2019, kPlugInsButton = 1191, kStatusMonitorButton = 1195;
inline constexpr INT kHidden1192 = 1192, kHidden1193 = 1193, kConsentCheck = 61408, kPolicyButton = 1016;
inline constexpr INT kPictureFrame = 1112;
inline constexpr UINT kButtonBitmap = 50392;
// The consent bytes of pdMain, right after JobNameEx.
inline constexpr size_t kConsentOffset = 4616;
inline constexpr char kConsentValue[] = "ZvTelemetry";

// Where the About picture comes from: the UI resource module's "PNGS", or
// the OEM module's "PNG" or bitmap resource.
struct PictureSource {
  enum Kind { kUiPng, kOemPng, kOemBitmap } kind = kUiPng;
  UINT uId = 0;
};
PictureSource PictureFor(bool bOemBrand, DWORD dwBrand, bool bUniversal);
// Top-left corner of the red notice line in a frame of w × h pixels.
POINT NoticePosition(bool bOemBrand, DWORD dwBrand, bool bNoticeFlag, INT w, INT h);
// The four characters after the first four of the configuration file's base
// name (its name without folder and extension); fewer when it is shorter.
std::u16string FileTagOf(const std::u16string& configFile);

// What the pre-release marking reads: the registry value and the 3-D view's
// ini file in the driver folder.
struct PreRelease {
  bool bPreRelease = false;
  std::u16string side;      // "DLLside", at most 20 characters
  std::u16string custName;  // "DLLcustname", at most 30
  std::u16string tag;       // "DLLname", at most 4
  bool bIniMatch = false;   // "DLLname" equals the driver's file tag
};
PreRelease ReadPreRelease(const std::u16string& driverDir, const std::u16string& configFile);

}  // namespace zv::uifeat::about

class CAboutDlg : public BaseDlg {
 public:
  CAboutDlg();
  ~CAboutDlg() override;

  // Runs template 1143 modally: 1 on every close, -1 when the dialog cannot
  // be made (no printer data or resource module).
  INT_PTR DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner);

  HWND Parent() const { return m_hParent; }
  LPVOID MainPrivateData() const { return m_pData; }
  CApiCtrlSetCollection* Owner() const { return m_pCtrlCollection; }
  BYTE Consent() const { return m_bConsent; }
  const zv::uifeat::about::PreRelease& PreReleaseState() const { return m_preRelease; }
  // The texts painted on the last paint, in their order.
  const std::u16string& VersionText() const { return m_version; }
  bool NoticeDrawn() const { return m_bNoticeDrawn; }
  bool PictureMade() const { return m_hPicture != nullptr; }
  bool RefreshSent() const { return m_bRefreshSent; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(INT nId);
  void OnPaint(HDC hdc);
  void OnDestroy();
  void MovePlugInsButtonAway();
  bool MakePicture(HDC hdc);
  void DrawTexts(HDC hdc, INT w, INT h);
  void ToggleConsent();
  bool UniversalDriver();

  HBITMAP m_hPicture = nullptr;
  INT m_nPictureW = 0, m_nPictureH = 0;
  POINT m_ptFrame{};
  INT m_nFrameW = 0, m_nFrameH = 0;
  HMODULE m_hOemModule = nullptr;
  BYTE* m_pDriverInfo = nullptr;
  BYTE m_bConsent = 0;
  bool m_bReady = false;  // initialisation went past the private block
  zv::uifeat::about::PreRelease m_preRelease;
  std::u16string m_version;
  bool m_bNoticeDrawn = false;
  bool m_bRefreshSent = false;
  bool m_bEnded = false;
};

namespace zv::uifeat::statusmonitor {

inline constexpr UINT kTemplate = 400, kTemplateRtl = 11119;
inline constexpr INT kMonitorCheck = 5106, kNotifyCheck = 5107, kStartButton = 1016;
// The 16-bit words of pdMain whose bits 0-1 hold the two settings.
inline constexpr size_t kMonitorWord = 998, kNotifyWord = 2020;

// The model's values the command lines are made of.
struct ModelCodes {
  bool bOemBrand = false;
  DWORD dwBrand = 0;  // bits 0-4 of +194
  bool bGdi = false;  // +206 bit 31
  DWORD dwClass = 0;  // bits 5-8 of +194
  WORD wFamily = 0;   // +250
  WORD wWord278 = 0;
};
// The first program's command line: driver folder, "VQSTMVM.exe /O:..." as
// the settings dialog starts it.
std::u16string FirstProgramCommandLine(const std::u16string& driverDir, const ModelCodes& codes,
                                       const std::u16string& address, const std::u16string& printerName);
// The newer program's: "XNRSTM.exe /P:"..." /C".
std::u16string NewerProgramCommandLine(const std::u16string& driverDir, const std::u16string& printerName);
// Every double quote written as "%22".
std::u16string QuotesEscaped(const std::u16string& text);

}  // namespace zv::uifeat::statusmonitor

// The status-monitor settings: whether the status monitor runs with the
// user's jobs and shows print notifications; its start button starts the
// monitor at once. On models of status-monitor level 4 and above there is
// no dialog: the newer program is started.
class CAboutStatusMonitorDlg : public BaseDlg {
 public:
  CAboutStatusMonitorDlg() = default;
  ~CAboutStatusMonitorDlg() override = default;

  // 1 after OK (and after starting the newer program), 0 after Cancel, -1
  // when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner);
  UINT GetTemplateId();
  void LaunchStatusMonitor();
  void LaunchStatusMonitorV5();

  WORD MonitorValue() const { return m_wMonitor; }
  WORD NotifyValue() const { return m_wNotify; }
  // The command line of the last start (empty when nothing was started).
  const std::u16string& LastCommandLine() const { return m_lastCommand; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(INT nId);
  void OnDestroy();
  WORD Level() const;
  WORD ResolvedValue(size_t nWordOffset, LPCSTR pszValueName);
  bool StartProcess(std::u16string commandLine, const char* pszFailureFormat);

  bool m_bOk = false;
  WORD m_wMonitor = 0, m_wNotify = 0;
  std::u16string m_lastCommand;
};

namespace zv::uifeat::legalnotice {
inline constexpr UINT kTemplate = 272;
inline constexpr INT kText = 1508;
inline constexpr size_t kTextChars = 8614;
}  // namespace zv::uifeat::legalnotice

// The driver's legal notice, one long text in a read-only box.
class CAboutLglNtcDlg : public BaseDlg {
 public:
  CAboutLglNtcDlg() = default;
  ~CAboutLglNtcDlg() override = default;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner);
  INT Result() const { return m_nResult; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);

  INT m_nResult = 0;
  WCHAR m_szCaption[kResStringChars] = {};
  WCHAR m_szText[zv::uifeat::legalnotice::kTextChars] = {};
};
