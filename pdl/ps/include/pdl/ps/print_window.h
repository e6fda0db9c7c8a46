// CPrintWindow: the module's screen-print window. A top-level window titled
// "ScreenPrint" that shows one page image at a time from a memory bitmap
// inside a 30-pixel black frame, and lets the user pace the pages with the
// mouse: a left click lets the waiting page go on, a right click ends the
// pausing for the rest of the job. The window has a thread of its own,
// which owns it and runs its messages; the owner draws each page into the
// memory DC (GetImageDC), shows it with InvalidateImage and waits with
// WaitForPage. The module's export CPrintWindow::WndProcedure (under the
// user-interface feature library's name) is the window class's procedure.
//
// Without a person to click (no presenter shows the window) WaitForPage
// does not wait, so it never blocks a job nobody can release.
#pragma once

#include <memory>

#include "platform/types.h"
#include "platform/wingdi.h"

// The exported name of CPrintWindow::WndProcedure (the static member's
// symbol), as the user-interface feature library exports its own.
inline constexpr char kExportPrintWindowProcedure[] = "_ZN12CPrintWindow12WndProcedureEP6HWND__jml";

class CPrintWindow {
 public:
  static constexpr INT kFrame = 30;
  // The class name unless the owner gives one.
  static constexpr char16_t kDefaultClassName[] = u"DefaultCPrintWindowName";
  static constexpr char16_t kPageEventName[] = u"PrintWindowPageWait";

  // The page event made (not signalled); no window yet; pausing on.
  explicit CPrintWindow(LPCWSTR pszClassName = nullptr);
  CPrintWindow(const CPrintWindow&) = delete;
  CPrintWindow& operator=(const CPrintWindow&) = delete;
  // Closes the window, frees the image and unregisters the class.
  virtual ~CPrintWindow();

  // Opens the window for pages of nWidth x nHeight pixels, scaled to fit the
  // screen, and makes the white page image. False when the window thread
  // cannot be started or does not answer within 10 seconds (or the size is
  // not positive).
  bool Start(INT nWidth, INT nHeight);
  // Titles the window for page nPage and, while pausing, waits for a click;
  // then titles it as processing.
  void WaitForPage(INT nPage);
  // Titles without waiting.
  void ShowProcessing(INT nPage);
  void ShowPrinting(INT nPage);
  // Repaints a rectangle of the image (image coordinates; null: all of it).
  void InvalidateImage(const RECT* pRect);
  // Paints the image white and repaints the window.
  void ClearImage();
  // Ends the window and its thread (waits up to 5 seconds for the thread). A
  // thread still running then (or not yet running) ends on its own, without
  // a window loop, and touches nothing of this object.
  void Close();

  // The fit factor for a page on a full-screen area: 1, times 0.96 while the
  // page is wider than the area less 80 or taller than it less 120.
  static double FitFactor(INT nWidth, INT nHeight, INT nScreenWidth, INT nScreenHeight);

  HWND GetWindow() const;
  HDC GetImageDC() const;
  SIZE GetImageSize() const;
  RECT GetImageRect() const;
  bool IsRunning() const;
  bool IsPausing() const;

  // The window procedure, the module's export (defined with the exports).
  static LRESULT WndProcedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // What WndProcedure runs, and the procedure the class is registered with:
  // the window's state from the window's extra bytes (the window being made
  // on its thread takes its thread's state first), then the handlers.
  static LRESULT Dispatch(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // What the window thread and its window share with the owner: the class
  // name, the events, the window, the page image and the flags. The thread
  // holds its own share, so an owner gone before the thread has ended (its
  // close gave up waiting) is never touched by it.
  struct Share;

 private:
  static DWORD ThreadProc(LPVOID pParam);

  std::shared_ptr<Share> m_share;
  HANDLE m_hThread = nullptr;
};
