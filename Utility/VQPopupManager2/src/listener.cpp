// The listener: the hidden window, the reader thread, the popups and their
// replies.
#include <cstring>
#include <memory>
#include <new>

#include "framework/popup_record.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/locale.h"
#include "platform/mailslot.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/threads.h"
#include "platform/wingdi.h"
#include "platform/winuser_images.h"
#include "platform/winuser_listbox.h"
#include "popup_manager/popup_manager.h"

namespace vqpopup {
namespace {

constexpr DWORD kPollMs = 100;
constexpr DWORD kStopWaitMs = 5000;

// The list dialog, one per process.
struct ListDialog {
  HWND dialog = nullptr;
  HWND list = nullptr;
  HDC listDc = nullptr;
  int widest = 0;
} g_list;

// A text cut to the characters its terminated buffer holds.
std::u16string Cut(const std::u16string& s, size_t largest) { return s.size() > largest ? s.substr(0, largest) : s; }

void WriteReply(const std::u16string& path, int32_t result) {
  // Answers go only to a mailslot of this machine.
  if (!zv::popup::IsLocalMailslotPath(path)) return;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  BYTE bytes[4];
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<BYTE>(static_cast<uint32_t>(result) >> (8 * k));
  DWORD written = 0;
  WriteFile(h, bytes, sizeof bytes, &written, nullptr);
  CloseHandle(h);
}

void ForgetListDialog() {
  if (g_list.list && g_list.listDc) ReleaseDC(g_list.list, g_list.listDc);
  g_list = ListDialog{};
}

LRESULT ForwardingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* listener = reinterpret_cast<CListener*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!listener) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_DESTROY) listener->StopReader();
  return listener->WindowProc(hwnd, msg, wParam, lParam);
}

// Binds the window to its listener at creation, then hands over to the
// forwarding procedure.
LRESULT ClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForwardingProc));
    return ForwardingProc(hwnd, msg, wParam, lParam);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

struct ReaderState {
  std::u16string name;
  HWND window = nullptr;
  HANDLE stop = nullptr;
  ReaderState() = default;
  ReaderState(const ReaderState&) = delete;
  ReaderState& operator=(const ReaderState&) = delete;
  ~ReaderState() {
    if (stop) CloseHandle(stop);
  }
};

HWND PopupDialog() { return g_list.dialog; }
HWND PopupListBox() { return g_list.list; }
int WidestLine() { return g_list.widest; }

void DestroyPopupDialog() {
  if (!g_list.dialog) return;
  HWND dialog = g_list.dialog;
  ForgetListDialog();
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

INT_PTR PopupDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    ForgetListDialog();
    DestroyWindow(hDlg);
    return TRUE;
  }
  return FALSE;
}

void RegisterListenerClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &ClassProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
}

CListener::CListener(std::u16string_view name, int timeOut) : name_(name.substr(0, kNameUnits - 1)), timeOut_(timeOut) {}

CListener::~CListener() {
  DestroyPopupDialog();
  StopReader();
  if (readerThread_) CloseHandle(readerThread_);
  if (window_ && IsWindow(window_)) {
    // Nothing reaches the listener once it is gone.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    DestroyWindow(window_);
  }
  if (buttonFont_) DeleteObject(buttonFont_);
}

bool CListener::Create(HINSTANCE instance) {
  instance_ = instance;
  window_ = CreateWindowExW(0, kWindowClass, kWindowClass, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (!window_) return false;
  reader_ = std::make_shared<ReaderState>();
  reader_->name = name_;
  reader_->window = window_;
  reader_->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto* share = new std::shared_ptr<ReaderState>(reader_);
  readerThread_ = CreateThread(nullptr, 0, &CListener::ReaderThread, share, 0, nullptr);
  if (!readerThread_) delete share;
  if (timeOut_ > 0) timer_ = SetTimer(window_, kTimeOutTimer, TimerPeriod(timeOut_), nullptr);
  return true;
}

LRESULT CListener::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      StopReader();
      PostQuitMessage(0);
      return 0;
    case WM_TIMER:
      if (wParam == kTimeOutTimer) {
        // While a message box is up the tick is ignored; the timer runs on.
        if (!busy_) {
          KillTimer(hwnd, kTimeOutTimer);
          PostMessageW(hwnd, WM_DESTROY, 0, 0);
        }
        return 0;
      }
      break;
    case kRequestMessage:
      ShowPopup(reinterpret_cast<const BYTE*>(wParam), static_cast<DWORD>(lParam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

DWORD CListener::ReaderThread(LPVOID param) {
  const std::unique_ptr<std::shared_ptr<ReaderState>> share(static_cast<std::shared_ptr<ReaderState>*>(param));
  const std::shared_ptr<ReaderState> self = *share;
  std::u16string slotName;
  if (!MailslotName(self->name, &slotName)) return 0;
  HANDLE slot = CreateMailslotW(slotName.c_str(), 0, MAILSLOT_WAIT_FOREVER, nullptr);
  if (slot == INVALID_HANDLE_VALUE) return 0;
  DWORD count = 0;
  for (;;) {
    const DWORD wait = WaitForSingleObject(self->stop, kPollMs);
    if (wait != WAIT_TIMEOUT) break;
    DWORD next = MAILSLOT_NO_MESSAGE;
    const BOOL ok = GetMailslotInfo(slot, nullptr, &next, &count, nullptr);
    Sleep(kPollMs);
    if (count == 0) continue;
    if (!ok) break;
    if (next == MAILSLOT_NO_MESSAGE) continue;
    BYTE* buffer = new (std::nothrow) BYTE[static_cast<size_t>(next) + 2]();
    if (!buffer) break;
    DWORD read = 0;
    if (ReadFile(slot, buffer, next, &read, nullptr))
      SendMessageW(self->window, kRequestMessage, reinterpret_cast<WPARAM>(buffer), static_cast<LPARAM>(read));
    delete[] buffer;
  }
  CloseHandle(slot);
  return 0;
}

void CListener::ShowPopup(const BYTE* bytes, DWORD count) {
  if (!bytes || count < static_cast<DWORD>(kPopupRecordSize)) return;
  // The record is the first 1660 bytes; the reader checks its size field.
  const std::optional<zv::popup::ReceivedPopup> record = zv::popup::ReadRecord(bytes, kPopupRecordSize);
  if (!record) return;
  std::u16string caption = Cut(record->caption, kPopupCaptionChars);
  const std::u16string text = Cut(record->text, kPopupTextChars);
  const std::u16string replyPath = Cut(record->replyPath, kPopupPathChars);
  busy_ = 1;
  int result = 0;
  if (!(record->bFlags & kPopupListMode)) {
    result = MessageBoxW(nullptr, text.c_str(), caption.c_str(), record->dwStyle);
  } else {
    if (!g_list.dialog || !IsWindow(g_list.dialog)) {
      ForgetListDialog();
      HWND dialog = CreateDialogParamW(instance_, MAKEINTRESOURCEW(kListDialogTemplate), nullptr, &PopupDialogProc, 0);
      if (dialog) {
        SetWindowTextW(dialog, caption.c_str());
        g_list.dialog = dialog;
        g_list.widest = 0;
        g_list.list = GetDlgItem(dialog, kListBox);
        g_list.listDc = g_list.list ? GetDC(g_list.list) : nullptr;
      }
    }
    if (!g_list.dialog) {
      caption += u"*";
      result = MessageBoxW(nullptr, text.c_str(), caption.c_str(), record->dwStyle);
    } else {
      ShowWindow(g_list.dialog, SW_SHOWNORMAL);
      size_t start = 0;
      while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        if (end > start) {
          const std::u16string line = text.substr(start, end - start);
          SendMessageW(g_list.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
          SIZE size{};
          if (g_list.listDc && GetTextExtentPoint32W(g_list.listDc, line.c_str(), static_cast<int>(line.size()), &size) &&
              size.cx > g_list.widest)
            g_list.widest = size.cx;
        }
        start = end + 1;
      }
      SendMessageW(g_list.list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(g_list.widest), 0);
      locale_ = GetSystemDefaultLCID();
      SetButtonFont(g_list.dialog);
      SetButtonText(g_list.dialog);
      result = 1;
    }
  }
  WriteReply(replyPath, result);
  busy_ = 0;
}

bool CListener::StopReader() {
  if (!reader_) return true;
  SetEvent(reader_->stop);
  const DWORD wait = readerThread_ ? WaitForSingleObject(readerThread_, kStopWaitMs) : WAIT_OBJECT_0;
  // A reader still running keeps its share (and the event) until it ends.
  reader_.reset();
  return wait != WAIT_TIMEOUT;
}

void CListener::SetButtonText(HWND dialog) {
  const std::u16string text = ButtonTextFor(locale_);
  const size_t n = text.size() < 63 ? text.size() : 63;
  std::memcpy(buttonText_, text.data(), n * sizeof(char16_t));
  buttonText_[n] = 0;
  SetDlgItemTextW(dialog, IDOK, buttonText_);
}

void CListener::SetButtonFont(HWND dialog) {
  const ButtonFont choice = ButtonFontFor(locale_);
  fontSize_ = choice.points;
  fontCharset_ = choice.charset;
  const size_t n = choice.face.size() < 63 ? choice.face.size() : 63;
  std::memcpy(fontFace_, choice.face.data(), n * sizeof(char16_t));
  fontFace_[n] = 0;
  HDC dc = GetDC(dialog);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(dialog, dc);
  const int height = -MulDiv(fontSize_, dpi, 72);
  if (!buttonFont_)
    buttonFont_ = CreateFontW(height, 0, 0, 0, 400, FALSE, FALSE, FALSE, static_cast<DWORD>(fontCharset_), OUT_TT_PRECIS,
                              CLIP_EMBEDDED, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, fontFace_);
  SendMessageW(GetDlgItem(dialog, IDOK), WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_), TRUE);
}

}  // namespace vqpopup
