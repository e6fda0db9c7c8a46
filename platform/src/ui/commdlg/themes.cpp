// Themes and sounds: answered from settings, recorded in the call log.
#include "platform/uxtheme.h"

#include <cstdio>
#include <string>

#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/winuser.h"

namespace {

// Answers theme queries from the "UiThemed" setting and records theme and sound calls without
// carrying them out. The recording functions format their arguments with Hex and Quoted, pass them
// to RecordCall and report success.
std::string Hex(uintptr_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
  return b;
}

std::string Quoted(LPCWSTR s) {
  // Null is logged without quotes, which tells it from an empty string.
  if (!s) return "null";
  return "\"" + zv::Utf16ToUtf8(std::u16string(s, zv::StrLenN(s, 4096))) + "\"";
}

bool Themed() {
  std::string v = zv::settings::Get("UiThemed").value_or("1");
  for (char& c : v) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // Only these four words switch themes off, in either case, so "OFF" works; a missing setting
  // counts as "1".
  return !(v == "0" || v == "false" || v == "no" || v == "off");
}

}  // namespace

BOOL IsAppThemed() { return Themed() ? TRUE : FALSE; }
BOOL IsThemeActive() { return Themed() ? TRUE : FALSE; }

HRESULT SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList) {
  zv::ui::RecordCall("SetWindowTheme", Hex(reinterpret_cast<uintptr_t>(hwnd)) + ", " + Quoted(pszSubAppName) + ", " +
                                           Quoted(pszSubIdList));
  return 0;
}

HRESULT EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags) {
  zv::ui::RecordCall("EnableThemeDialogTexture", Hex(reinterpret_cast<uintptr_t>(hwnd)) + ", " + Hex(dwFlags));
  return 0;
}

BOOL MessageBeep(UINT uType) {
  zv::ui::RecordCall("MessageBeep", Hex(uType));
  return TRUE;
}
