// CDeviceImageDlg: the job-time envelope-mode prompt. It asks the user to
// turn on the device's envelope mode and shows, above the message, a 3-D
// picture of the device model with the part that holds the job's paper
// source highlighted. The picture comes from the 3-D drawer module, bound
// by name at run time; without it (absent, switched off by the machine's
// settings, or unable to draw the model) the box shows two lines of text.
//
// The caller constructs the object, calls Run with the desktop as owner,
// the rendering core's module (the templates) and its printer data, and
// destroys the object: 1 (OK) lets the job go on, 2 (Cancel) cancels it.
// The picture is rendered once, at initialisation, into a bitmap-file image
// of the picture box's size; painting only copies it.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

class CPrinterData;
class CPrinterCommonData;
struct PRINTER_SETUP;

namespace zv::ui {

class CDeviceImageDlg {
 public:
  static constexpr INT kPictureId = 1026;
  static constexpr INT kMessageId = 1027;
  static constexpr INT kLabelId = 1028;

  CDeviceImageDlg();
  ~CDeviceImageDlg();
  CDeviceImageDlg(const CDeviceImageDlg&) = delete;
  CDeviceImageDlg& operator=(const CDeviceImageDlg&) = delete;

  // 1 OK, 2 Cancel, -1 when the dialog cannot be created.
  INT_PTR Run(HWND hOwner, HINSTANCE hResources, CPrinterData* pData);

  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static CDeviceImageDlg* Current();

  // The template for the language code (low byte of the language id).
  static INT TemplateFor(DWORD dwLanguageCode, bool bVista);
  // The camera distance of a model (0 when it gets none) and whether the
  // left side is shown first.
  static float ViewDistance(DWORD dwClass, DWORD dwFamily, bool* pbLeftSide);
  // The part bits of a paper source's location; false when none.
  static bool SourcePartBits(WORD wSource, DWORD dwClass, DWORD dwFamily, bool bHeaderBit17, DWORD dwEntryCode,
                             DWORD* pdwBits);

  // State after initialisation, for the caller and tests.
  bool ShowsPicture() const { return m_b3D; }
  const BYTE* Picture() const { return m_pPicture.get(); }
  DWORD PictureSize() const { return m_cbPicture; }

  // The drawer's entry points, in binding order.
  struct Drawer;

 private:
  friend struct DeviceImageDlgAccess;
  INT SelectTemplate();
  void OnInitDialog(HWND hDlg);
  void SetDialogTexts();
  void AdjustPromptForLanguage();
  void LoadDeviceView();
  void ReadViewSettings();
  bool BindDrawer();
  void CreateDeviceView();
  bool BuildPicture();
  DWORD GetPictureOptions();
  void SetViewDistance();
  void SetMotionOrAlert();
  void RenderPicture();
  void SetSourceHighlight(WORD wSource);
  void OnPaint(HDC hdc, const RECT& rcPaint);
  void DrawNoPicture(HDC hdc, const RECT& rcPaint);
  WORD EffectiveLanguage();

  CPrinterData* m_pData = nullptr;
  RECT m_rcPicture{};
  std::unique_ptr<BYTE[]> m_pPicture;
  bool m_b3D = false;
  UINT m_uCodePage = 0;
  HWND m_hDlg = nullptr;
  WCHAR m_szCaption[260] = {};
  PRINTER_SETUP* m_pSetup = nullptr;
  HWND m_hOwner = nullptr;
  HINSTANCE m_hResources = nullptr;
  DWORD m_dwLanguageCode = 9;
  void* m_pView = nullptr;  // always null: the drawer's off-screen view
  HMODULE m_hDrawer = nullptr;
  DWORD m_dwViewMode = 1;
  bool m_bBuilt = false;
  DWORD m_dwPrevHighlight = 0;
  DWORD m_dwDeviceClass = 0;
  DWORD m_dwModelFamily = 0;
  bool m_bHeaderBit17 = false;
  std::unique_ptr<Drawer> m_pDrawer;
  DWORD m_cbPicture = 0;
  DEVMODEW* m_pDevMode = nullptr;
  std::unique_ptr<CPrinterCommonData> m_pCommon;
  char m_szDriverFolder[260] = {};
};

}  // namespace zv::ui
