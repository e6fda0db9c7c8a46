// The screen-print window: its thread, its page image and the pacing of the
// pages by mouse.
#include "pdl/ps/print_window.h"

#include <algorithm>
#include <string>

#include "framework/debug.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/message_text.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_present.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_rect.h"

namespace {

constexpr DWORD kStartWaitMs = 10000;
constexpr DWORD kCloseWaitMs = 5000;

// The window being made, which its first message binds to the window.
CPrintWindow* g_pCurrent = nullptr;

}  // namespace

CPrintWindow::CPrintWindow(LPCWSTR pszClassName) {
  const char16_t* name = pszClassName && pszClassName[0] ? pszClassName : kDefaultClassName;
  for (size_t i = 0; name[i] && i + 1 < std::size(m_szClassName); ++i) m_szClassName[i] = name[i];
  m_hPageEvent = CreateEventW(nullptr, FALSE, FALSE, kPageEventName);
  m_hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!m_hPageEvent) DebugPrint("CPrintWindow: the page event could not be made (%u)\n", GetLastError());
  g_pCurrent = this;
}

CPrintWindow::~CPrintWindow() {
  Close();
  if (m_hPageEvent) CloseHandle(m_hPageEvent);
  if (m_hReady) CloseHandle(m_hReady);
  if (m_hMemDC) {
    if (m_hPrevBitmap) SelectObject(m_hMemDC, m_hPrevBitmap);
    DeleteDC(m_hMemDC);
  }
  if (m_hBitmap) DeleteObject(m_hBitmap);
  if (m_bClassRegistered) UnregisterClassW(m_szClassName, nullptr);
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

double CPrintWindow::FitFactor(INT nWidth, INT nHeight, INT nScreenWidth, INT nScreenHeight) {
  double f = 1.0;
  // A screen smaller than the margins would never fit: the factor stops
  // where the page is down to a pixel.
  while ((nWidth * f > nScreenWidth - 80 || nHeight * f > nScreenHeight - 120) && (nWidth * f >= 1 || nHeight * f >= 1))
    f *= 0.96;
  return f;
}

bool CPrintWindow::Start(INT nWidth, INT nHeight) {
  if (nWidth <= 0 || nHeight <= 0 || !m_hPageEvent || m_hThread) return false;
  const double f = FitFactor(nWidth, nHeight, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
  m_size.cx = std::max<LONG>(1, static_cast<LONG>(nWidth * f));
  m_size.cy = std::max<LONG>(1, static_cast<LONG>(nHeight * f));
  g_pCurrent = this;
  ResetEvent(m_hPageEvent);
  if (m_hReady) ResetEvent(m_hReady);
  DWORD id = 0;
  m_hThread = CreateThread(nullptr, 0, &CPrintWindow::ThreadProc, this, 0, &id);
  if (!m_hThread) return false;
  // The thread is ready once its window is shown (or could not be made):
  // the page event's signals of its start are all given by then, so none of
  // them can release the first page's wait.
  if (!m_hReady || WaitForSingleObject(m_hReady, kStartWaitMs) != WAIT_OBJECT_0) return false;
  HWND hWnd = m_hWnd.load();

  HDC hWindowDC = GetDC(hWnd);
  m_hMemDC = CreateCompatibleDC(hWindowDC);
  if (m_hMemDC) m_hBitmap = CreateCompatibleBitmap(hWindowDC, m_size.cx, m_size.cy);
  if (hWindowDC) ReleaseDC(hWnd, hWindowDC);
  if (!m_hMemDC || !m_hBitmap) {
    DebugPrint("CPrintWindow::Start(): the page image could not be made\n");
    return false;
  }
  m_hPrevBitmap = SelectObject(m_hMemDC, m_hBitmap);
  PaintWhite();
  m_bRunning = 1;
  return true;
}

DWORD CPrintWindow::ThreadProc(LPVOID pParam) {
  static_cast<CPrintWindow*>(pParam)->RunWindowThread();
  return 0;
}

void CPrintWindow::RunWindowThread() {
  // 1.
  HANDLE hEvent = OpenEventW(EVENT_ALL_ACCESS, TRUE, kPageEventName);
  auto signal = [&] {
    if (hEvent) SetEvent(hEvent);
  };
  // 2.
  const INT cx = m_size.cx + 2 * kFrame + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  const INT cy = m_size.cy + 2 * kFrame + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  // 3.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (!GetClassInfoExW(nullptr, m_szClassName, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_CLASSDC;
    wc.lpfnWndProc = &CPrintWindow::Dispatch;  // what the export runs
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = m_szClassName;
    if (RegisterClassExW(&wc)) m_bClassRegistered = true;
  }
  HWND hWnd = CreateWindowExW(0, m_szClassName, u"ScreenPrint", WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                              20, 20, cx, cy, nullptr, nullptr, nullptr, nullptr);
  if (!hWnd) {
    char szText[512] = {};
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, szText,
                        sizeof(szText), nullptr))
      szText[0] = '\0';
    MessageBoxA(nullptr, szText, "Error", MB_OK);
  }
  m_hWnd = hWnd;
  // 4.
  signal();
  if (!hWnd) {
    signal();
    SetEvent(m_hReady);
    if (hEvent) CloseHandle(hEvent);
    return;
  }
  // 5.
  ShowWindow(hWnd, SW_SHOWNORMAL);
  SetForegroundWindow(hWnd);
  signal();
  m_bRunning = 1;
  SetEvent(m_hReady);
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  m_bRunning = 0;
  // The window goes with the thread that owns it (it would stay on the
  // screen, answering nothing).
  m_hWnd = nullptr;
  if (IsWindow(hWnd)) DestroyWindow(hWnd);
  signal();
  if (hEvent) CloseHandle(hEvent);
}

void CPrintWindow::SetTitle(const char* pszTitle) {
  if (HWND hWnd = m_hWnd.load()) SetWindowTextA(hWnd, pszTitle);
}

void CPrintWindow::WaitForPage(INT nPage) {
  if (!m_hWnd.load()) return;
  const std::string title =
      "ScreenPrint - Page #" + std::to_string(nPage) + " (Left-Click when done, Right-Click for no pausing)";
  SetTitle(title.c_str());
  if (m_hPageEvent) {
    ResetEvent(m_hPageEvent);
    // Nobody can click a window no one sees: without a presenter the page
    // goes on at once.
    if (m_bRunning.load() && m_bPausing.load() && zv::ui::X11PresenterRunning())
      WaitForSingleObject(m_hPageEvent, INFINITE);
  }
  SetTitle("ScreenPrint - Processing - Please wait...");
}

void CPrintWindow::ShowProcessing(INT nPage) {
  SetTitle(("ScreenPrint - Page #" + std::to_string(nPage) + " (Processing...)").c_str());
}

void CPrintWindow::ShowPrinting(INT nPage) {
  SetTitle(("ScreenPrint - Page #" + std::to_string(nPage) + " (Printing...)").c_str());
}

void CPrintWindow::InvalidateImage(const RECT* pRect) {
  HWND hWnd = m_hWnd.load();
  if (!hWnd) return;
  RECT rc = pRect ? *pRect : RECT{0, 0, m_size.cx, m_size.cy};
  OffsetRect(&rc, kFrame, kFrame);
  InvalidateRect(hWnd, &rc, FALSE);
}

void CPrintWindow::PaintWhite() {
  if (m_hMemDC) PatBlt(m_hMemDC, 0, 0, m_size.cx, m_size.cy, WHITENESS);
}

void CPrintWindow::ClearImage() {
  HWND hWnd = m_hWnd.load();
  if (!hWnd || !m_hBitmap || !m_hMemDC) return;
  PaintWhite();
  InvalidateRect(hWnd, nullptr, FALSE);
}

void CPrintWindow::Close() {
  HWND hWnd = m_hWnd.load();
  if (hWnd) PostMessageW(hWnd, WM_DESTROY, 0, 0);
  if (m_hThread) {
    if (m_bRunning.load() || hWnd) WaitForSingleObject(m_hThread, kCloseWaitMs);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
}

LRESULT CPrintWindow::OnEraseBackground(HWND hWnd, HDC hDC) {
  RECT client{};
  GetClientRect(hWnd, &client);
  const RECT image = GetImageRect();
  const RECT strips[] = {{0, 0, kFrame, client.bottom},
                         {image.right, 0, image.right + kFrame, client.bottom},
                         {kFrame, 0, kFrame + m_size.cx, kFrame},
                         {kFrame, image.bottom, kFrame + m_size.cx, image.bottom + kFrame}};
  for (const RECT& r : strips) FillRect(hDC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  return 1;
}

void CPrintWindow::OnPaint(HWND hWnd) {
  PAINTSTRUCT ps{};
  HDC hDC = BeginPaint(hWnd, &ps);
  if (hDC && m_hMemDC) {
    const RECT image = GetImageRect();
    const RECT r{std::max(ps.rcPaint.left, image.left), std::max(ps.rcPaint.top, image.top),
                 std::min(ps.rcPaint.right, image.right), std::min(ps.rcPaint.bottom, image.bottom)};
    if (r.left < r.right && r.top < r.bottom)
      BitBlt(hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, m_hMemDC, r.left - kFrame, r.top - kFrame,
             SRCCOPY);
  }
  EndPaint(hWnd, &ps);
}

LRESULT CPrintWindow::Dispatch(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CPrintWindow*>(GetWindowLongPtrW(hWnd, 0));
  if (!self && g_pCurrent) {
    self = g_pCurrent;
    SetWindowLongPtrW(hWnd, 0, reinterpret_cast<LONG_PTR>(self));
  }
  if (self) {
    switch (uMsg) {
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      case WM_LBUTTONDOWN:
        if (self->m_hPageEvent) SetEvent(self->m_hPageEvent);
        break;
      case WM_RBUTTONDOWN:
        self->m_bPausing = 0;
        if (self->m_hPageEvent) SetEvent(self->m_hPageEvent);
        break;
      case WM_ERASEBKGND:
        return self->OnEraseBackground(hWnd, reinterpret_cast<HDC>(wParam));
      case WM_PAINT:
        self->OnPaint(hWnd);
        return 0;
      default:
        break;
    }
  }
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
