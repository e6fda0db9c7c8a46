// The screen-print window: its thread, its page image and the pacing of the
// pages by mouse.
#include "pdl/ps/print_window.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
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

}  // namespace

struct CPrintWindow::Share {
  char16_t szClassName[64] = {};
  HANDLE hPageEvent = nullptr;
  HANDLE hReady = nullptr;  // set by the window thread once it runs (or ended)
  std::atomic<HWND> hWnd{nullptr};
  HDC hMemDC = nullptr;
  HBITMAP hBitmap = nullptr;
  HGDIOBJ hPrevBitmap = nullptr;
  SIZE size{0, 0};
  std::atomic<int> bRunning{0};
  std::atomic<int> bPausing{1};
  std::atomic<bool> bClassRegistered{false};
  // Set by Close; the window thread reads it when it publishes its window,
  // under the same lock, so a close before the window exists still ends it.
  std::mutex closeLock;
  bool bClosing = false;

  Share() = default;
  Share(const Share&) = delete;
  Share& operator=(const Share&) = delete;
  // The last holder frees the image and the events and unregisters the
  // class: by then the window thread (and its window) has ended.
  ~Share() {
    if (hPageEvent) CloseHandle(hPageEvent);
    if (hReady) CloseHandle(hReady);
    if (hMemDC) {
      if (hPrevBitmap) SelectObject(hMemDC, hPrevBitmap);
      DeleteDC(hMemDC);
    }
    if (hBitmap) DeleteObject(hBitmap);
    if (bClassRegistered.load()) UnregisterClassW(szClassName, nullptr);
  }

  RECT ImageRect() const { return {kFrame, kFrame, size.cx + kFrame, size.cy + kFrame}; }
  void PaintWhite() {
    if (hMemDC) PatBlt(hMemDC, 0, 0, size.cx, size.cy, WHITENESS);
  }
  void SetTitle(const char* pszTitle) {
    if (HWND h = hWnd.load()) SetWindowTextA(h, pszTitle);
  }
  void RunWindowThread();
  LRESULT OnEraseBackground(HWND h, HDC hDC);
  void OnPaint(HWND h);
};

namespace {

// The state of the window this thread is making, which its first message
// binds to the window.
thread_local CPrintWindow::Share* t_pMaking = nullptr;

}  // namespace

CPrintWindow::CPrintWindow(LPCWSTR pszClassName) : m_share(std::make_shared<Share>()) {
  Share& s = *m_share;
  const char16_t* name = pszClassName && pszClassName[0] ? pszClassName : kDefaultClassName;
  for (size_t i = 0; name[i] && i + 1 < std::size(s.szClassName); ++i) s.szClassName[i] = name[i];
  s.hPageEvent = CreateEventW(nullptr, FALSE, FALSE, kPageEventName);
  s.hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!s.hPageEvent) DebugPrint("CPrintWindow: the page event could not be made (%u)\n", GetLastError());
}

// The share goes with its last holder: this object, or a window thread
// that outlived its close.
CPrintWindow::~CPrintWindow() { Close(); }

HWND CPrintWindow::GetWindow() const { return m_share->hWnd.load(); }
HDC CPrintWindow::GetImageDC() const { return m_share->hMemDC; }
SIZE CPrintWindow::GetImageSize() const { return m_share->size; }
RECT CPrintWindow::GetImageRect() const { return m_share->ImageRect(); }
bool CPrintWindow::IsRunning() const { return m_share->bRunning.load() != 0; }
bool CPrintWindow::IsPausing() const { return m_share->bPausing.load() != 0; }

double CPrintWindow::FitFactor(INT nWidth, INT nHeight, INT nScreenWidth, INT nScreenHeight) {
  double f = 1.0;
  // A screen smaller than the margins would never fit: the factor stops
  // where the page is down to a pixel.
  while ((nWidth * f > nScreenWidth - 80 || nHeight * f > nScreenHeight - 120) && (nWidth * f >= 1 || nHeight * f >= 1))
    f *= 0.96;
  return f;
}

bool CPrintWindow::Start(INT nWidth, INT nHeight) {
  Share& s = *m_share;
  // A window thread that outlived an earlier close still holds the share.
  if (nWidth <= 0 || nHeight <= 0 || !s.hPageEvent || m_hThread || m_share.use_count() > 1) return false;
  const double f = FitFactor(nWidth, nHeight, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
  s.size.cx = std::max<LONG>(1, static_cast<LONG>(nWidth * f));
  s.size.cy = std::max<LONG>(1, static_cast<LONG>(nHeight * f));
  {
    std::lock_guard<std::mutex> lock(s.closeLock);
    s.bClosing = false;
  }
  ResetEvent(s.hPageEvent);
  if (s.hReady) ResetEvent(s.hReady);
  DWORD id = 0;
  auto* share = new std::shared_ptr<Share>(m_share);
  m_hThread = CreateThread(nullptr, 0, &CPrintWindow::ThreadProc, share, 0, &id);
  if (!m_hThread) {
    delete share;
    return false;
  }
  // The thread is ready once its window is shown (or could not be made):
  // the page event's signals of its start are all given by then, so none of
  // them can release the first page's wait.
  if (!s.hReady || WaitForSingleObject(s.hReady, kStartWaitMs) != WAIT_OBJECT_0) return false;
  HWND hWnd = s.hWnd.load();

  HDC hWindowDC = GetDC(hWnd);
  s.hMemDC = CreateCompatibleDC(hWindowDC);
  if (s.hMemDC) s.hBitmap = CreateCompatibleBitmap(hWindowDC, s.size.cx, s.size.cy);
  if (hWindowDC) ReleaseDC(hWnd, hWindowDC);
  if (!s.hMemDC || !s.hBitmap) {
    DebugPrint("CPrintWindow::Start(): the page image could not be made\n");
    return false;
  }
  s.hPrevBitmap = SelectObject(s.hMemDC, s.hBitmap);
  s.PaintWhite();
  s.bRunning = 1;
  return true;
}

DWORD CPrintWindow::ThreadProc(LPVOID pParam) {
  const std::unique_ptr<std::shared_ptr<Share>> share(static_cast<std::shared_ptr<Share>*>(pParam));
  const std::shared_ptr<Share> self = *share;
  self->RunWindowThread();
  return 0;
}

void CPrintWindow::Share::RunWindowThread() {
  // 1.
  HANDLE hEvent = OpenEventW(EVENT_ALL_ACCESS, TRUE, kPageEventName);
  auto signal = [&] {
    if (hEvent) SetEvent(hEvent);
  };
  // 2.
  const INT cx = size.cx + 2 * kFrame + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  const INT cy = size.cy + 2 * kFrame + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  // 3.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (!GetClassInfoExW(nullptr, szClassName, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_CLASSDC;
    wc.lpfnWndProc = &CPrintWindow::Dispatch;  // what the export runs
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = szClassName;
    if (RegisterClassExW(&wc)) bClassRegistered = true;
  }
  t_pMaking = this;
  HWND h = CreateWindowExW(0, szClassName, u"ScreenPrint", WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 20,
                           20, cx, cy, nullptr, nullptr, nullptr, nullptr);
  t_pMaking = nullptr;
  if (!h) {
    char szText[512] = {};
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, szText,
                        sizeof(szText), nullptr))
      szText[0] = '\0';
    MessageBoxA(nullptr, szText, "Error", MB_OK);
  }
  bool bClosing;
  {
    std::lock_guard<std::mutex> lock(closeLock);
    hWnd = h;
    bClosing = this->bClosing;
  }
  // 4.
  signal();
  if (!h || bClosing) {
    // Closed before its window was up: the window goes at once.
    hWnd = nullptr;
    if (h) DestroyWindow(h);
    signal();
    SetEvent(hReady);
    if (hEvent) CloseHandle(hEvent);
    return;
  }
  // 5.
  ShowWindow(h, SW_SHOWNORMAL);
  SetForegroundWindow(h);
  signal();
  bRunning = 1;
  SetEvent(hReady);
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  bRunning = 0;
  // The window goes with the thread that owns it (it would stay on the
  // screen, answering nothing).
  hWnd = nullptr;
  if (IsWindow(h)) DestroyWindow(h);
  signal();
  if (hEvent) CloseHandle(hEvent);
}

void CPrintWindow::WaitForPage(INT nPage) {
  Share& s = *m_share;
  if (!s.hWnd.load()) return;
  const std::string title =
      "ScreenPrint - Page #" + std::to_string(nPage) + " (Left-Click when done, Right-Click for no pausing)";
  s.SetTitle(title.c_str());
  if (s.hPageEvent) {
    ResetEvent(s.hPageEvent);
    // Nobody can click a window no one sees: without a presenter the page
    // goes on at once.
    if (s.bRunning.load() && s.bPausing.load() && zv::ui::X11PresenterRunning())
      WaitForSingleObject(s.hPageEvent, INFINITE);
  }
  s.SetTitle("ScreenPrint - Processing - Please wait...");
}

void CPrintWindow::ShowProcessing(INT nPage) {
  m_share->SetTitle(("ScreenPrint - Page #" + std::to_string(nPage) + " (Processing...)").c_str());
}

void CPrintWindow::ShowPrinting(INT nPage) {
  m_share->SetTitle(("ScreenPrint - Page #" + std::to_string(nPage) + " (Printing...)").c_str());
}

void CPrintWindow::InvalidateImage(const RECT* pRect) {
  HWND hWnd = m_share->hWnd.load();
  if (!hWnd) return;
  RECT rc = pRect ? *pRect : RECT{0, 0, m_share->size.cx, m_share->size.cy};
  OffsetRect(&rc, kFrame, kFrame);
  InvalidateRect(hWnd, &rc, FALSE);
}

void CPrintWindow::ClearImage() {
  Share& s = *m_share;
  HWND hWnd = s.hWnd.load();
  if (!hWnd || !s.hBitmap || !s.hMemDC) return;
  s.PaintWhite();
  InvalidateRect(hWnd, nullptr, FALSE);
}

void CPrintWindow::Close() {
  Share& s = *m_share;
  HWND hWnd;
  {
    // A window thread that has not published its window yet sees the close
    // when it does, and ends without a window loop.
    std::lock_guard<std::mutex> lock(s.closeLock);
    s.bClosing = true;
    hWnd = s.hWnd.load();
  }
  if (hWnd) PostMessageW(hWnd, WM_DESTROY, 0, 0);
  if (m_hThread) {
    // A thread still running after the wait ends on its own share.
    WaitForSingleObject(m_hThread, kCloseWaitMs);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
}

LRESULT CPrintWindow::Share::OnEraseBackground(HWND h, HDC hDC) {
  RECT client{};
  GetClientRect(h, &client);
  const RECT image = ImageRect();
  const RECT strips[] = {{0, 0, kFrame, client.bottom},
                         {image.right, 0, image.right + kFrame, client.bottom},
                         {kFrame, 0, kFrame + size.cx, kFrame},
                         {kFrame, image.bottom, kFrame + size.cx, image.bottom + kFrame}};
  for (const RECT& r : strips) FillRect(hDC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  return 1;
}

void CPrintWindow::Share::OnPaint(HWND h) {
  PAINTSTRUCT ps{};
  HDC hDC = BeginPaint(h, &ps);
  if (hDC && hMemDC) {
    const RECT image = ImageRect();
    const RECT r{std::max(ps.rcPaint.left, image.left), std::max(ps.rcPaint.top, image.top),
                 std::min(ps.rcPaint.right, image.right), std::min(ps.rcPaint.bottom, image.bottom)};
    if (r.left < r.right && r.top < r.bottom)
      BitBlt(hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, hMemDC, r.left - kFrame, r.top - kFrame,
             SRCCOPY);
  }
  EndPaint(h, &ps);
}

LRESULT CPrintWindow::Dispatch(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The window's thread holds the state for as long as the window lives.
  auto* self = reinterpret_cast<Share*>(GetWindowLongPtrW(hWnd, 0));
  if (!self && t_pMaking) {
    self = t_pMaking;
    SetWindowLongPtrW(hWnd, 0, reinterpret_cast<LONG_PTR>(self));
  }
  if (self) {
    switch (uMsg) {
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      case WM_LBUTTONDOWN:
        if (self->hPageEvent) SetEvent(self->hPageEvent);
        break;
      case WM_RBUTTONDOWN:
        self->bPausing = 0;
        if (self->hPageEvent) SetEvent(self->hPageEvent);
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
