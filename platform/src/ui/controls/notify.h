// What the item controls share: WM_NOTIFY to the parent in the form the
// parent asked for (WM_NOTIFYFORMAT), and texts between the two forms.
#pragma once

#include <string>

#include "platform/commctrl_common.h"
#include "platform/strings.h"
#include "platform/winuser.h"

namespace zv::controls {

// The parent's answer to WM_NOTIFYFORMAT: true for Unicode notifications.
inline bool AskNotifyFormat(HWND control, HWND parent) {
  if (!parent) return true;
  return SendMessageW(parent, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(control), NF_QUERY) != NFR_ANSI;
}

// Fills the header and sends WM_NOTIFY to the parent; its answer.
inline LRESULT SendNotify(HWND control, HWND parent, NMHDR* hdr, UINT code) {
  hdr->hwndFrom = control;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  hdr->code = code;
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

inline std::u16string FromAnsi(const char* s) { return s ? zv::MultiByteToU16(CP_ACP, s) : std::u16string(); }
inline std::string ToAnsi(const std::u16string& s) { return zv::U16ToMultiByte(CP_ACP, s); }

// Copies text into a caller's buffer of cch characters: at most cch - 1 and
// a terminator; nothing for cch of 0 or below. The characters copied.
template <class Ch, class Str>
int CopyOut(Ch* dst, int cch, const Str& text) {
  if (!dst || cch <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(cch - 1));
  for (size_t i = 0; i < n; ++i) dst[i] = static_cast<Ch>(text[i]);
  dst[n] = 0;
  return static_cast<int>(n);
}

}  // namespace zv::controls
