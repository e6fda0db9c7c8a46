// The universal-driver run's status window: the printer's port, a blinking
// progress line and the logo, shown modally in a status thread of its own
// while a silent configuration runs, and ended by the run. The window
// reaches its object through its own window data.
#pragma once

#include <atomic>
#include <string>

#include "platform/types.h"
#include "platform/winuser.h"

class CApiPrinterData;

namespace zv::selection {

inline constexpr int kIdStatusPortLabel = 1033;
inline constexpr int kIdStatusPort = 1034;
inline constexpr int kIdStatusProgress = 1032;
inline constexpr UINT_PTR kStatusBlinkTimer = 4097;

class CUPDStatusDlg {
 public:
  CUPDStatusDlg() = default;
  ~CUPDStatusDlg();
  CUPDStatusDlg(const CUPDStatusDlg&) = delete;
  CUPDStatusDlg& operator=(const CUPDStatusDlg&) = delete;

  // 828 (right-to-left) for Arabic (1) and Hebrew (13), else 825 from
  // Windows Vista on and 826 before.
  static INT ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft = nullptr);

  // Runs the window modally on the calling thread until the close; 0.
  INT_PTR Run(HWND hOwner, HINSTANCE hModule, CApiPrinterData* pData);
  // From another thread: ends the window (Run returns in its thread).
  void PostClose();
  void DestroyDialogWindow();
  // Set after the window has handled one of its own messages, cleared when
  // the next message reaches it (a paint after each blink clears it again).
  bool IsReady() const { return m_bReady.load(); }
  // Set once the window has handled its first messages, and kept: what the
  // run waits for before it posts the close (polling IsReady can miss every
  // moment it is set and wait for ever).
  bool HasStarted() const { return m_bStarted.load(); }
  HWND Window() const { return m_hWnd.load(); }
  bool IsRightToLeft() const { return m_bRightToLeft; }
  bool IsBlinkedOff() const { return m_bBlink; }

 private:
  static INT_PTR DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnTimer();
  void OnPaint();
  std::u16string String(UINT id) const;

  std::atomic<HWND> m_hWnd{nullptr};
  HWND m_hOwner = nullptr;
  HINSTANCE m_hModule = nullptr;
  CApiPrinterData* m_pData = nullptr;
  WORD m_wLanguage = 9;
  bool m_bRightToLeft = false;
  bool m_bOem = false;
  HFONT m_hFont = nullptr;
  HBITMAP m_hLogo = nullptr;
  std::u16string m_progress;
  bool m_bBlink = false;
  std::atomic<bool> m_bReady{false};
  std::atomic<bool> m_bStarted{false};
};

}  // namespace zv::selection
