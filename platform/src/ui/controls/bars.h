// Helpers the bar and strip controls share (tab, tooltip, up-down,
// trackbar, progress, status bar, toolbar): notifications to the parent,
// texts across the ANSI and Unicode forms, rectangles and text sizes.
#pragma once

#include <string>

#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"

namespace zv::bars {

// WM_NOTIFY to `to` (the parent when null) with hwndFrom, idFrom and code
// filled in; the answer of the parent's procedure.
inline LRESULT Notify(HWND h, UINT code, NMHDR* hdr, HWND to = nullptr) {
  NMHDR plain{};
  if (!hdr) hdr = &plain;
  hdr->hwndFrom = h;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h));
  hdr->code = code;
  if (!to) to = GetParent(h);
  if (!to) return 0;
  return SendMessageW(to, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

// WM_COMMAND-less scroll notice: WM_HSCROLL or WM_VSCROLL to the parent.
inline void Scroll(HWND h, bool vertical, WORD code, WORD pos) {
  HWND parent = GetParent(h);
  if (parent)
    SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

inline std::u16string FromAnsi(const char* s, int n = -1) {
  if (!s) return {};
  std::string_view v = n < 0 ? std::string_view(s) : std::string_view(s, static_cast<size_t>(n));
  return zv::MultiByteToU16(CP_ACP, v);
}
inline std::u16string FromWide(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// Copies at most cch - 1 characters and terminates; nothing for cch <= 0.
// The characters copied.
inline int CopyOut(const std::u16string& s, char16_t* out, int cch) {
  if (!out || cch <= 0) return 0;
  size_t n = s.size() < static_cast<size_t>(cch - 1) ? s.size() : static_cast<size_t>(cch - 1);
  s.copy(out, n);
  out[n] = 0;
  return static_cast<int>(n);
}
inline int CopyOut(const std::u16string& s, char* out, int cch) {
  if (!out || cch <= 0) return 0;
  std::string a = zv::U16ToMultiByte(CP_ACP, s);
  size_t n = a.size() < static_cast<size_t>(cch - 1) ? a.size() : static_cast<size_t>(cch - 1);
  a.copy(out, n);
  out[n] = 0;
  return static_cast<int>(n);
}

inline std::u16string WindowText(HWND h) {
  int n = GetWindowTextLengthW(h);
  if (n <= 0) return {};
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  int got = GetWindowTextW(h, s.data(), n + 1);
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

inline bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
inline void Inflate(RECT* r, int dx, int dy) {
  r->left -= dx;
  r->top -= dy;
  r->right += dx;
  r->bottom += dy;
}
inline DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }

// The size of a single line of text in the font (the GUI font when null).
inline SIZE TextSize(HFONT font, const std::u16string& text) {
  SIZE sz{0, 0};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return sz;
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  if (!text.empty()) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
  sz.cy = tm.tmHeight;
  SelectObject(dc, old);
  DeleteDC(dc);
  return sz;
}

}  // namespace zv::bars
