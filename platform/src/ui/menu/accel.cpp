// Accelerator tables and TranslateAccelerator.
#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/errors.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "ui/dialog/template_reader.h"
#include "ui/menu/menu_internal.h"

namespace zv::menu {
HMENU SystemMenuIfAny(HWND h);
}

namespace {

// Tables hold at most this many entries (a table in a resource is limited
// by its size already).
constexpr int kMaxEntries = 32767;

// All accelerator tables of the process live here behind one mutex. A handle is just the map key
// cast to a pointer type, so an unknown or destroyed handle is found by a failed lookup and is
// never dereferenced.
struct Tables {
  std::mutex mu;
  std::unordered_map<uintptr_t, std::vector<ACCEL>> tables;
  uintptr_t next = 0x00020010;
};

Tables& T() {
  static Tables* t = new Tables;
  return *t;
}

HACCEL Add(std::vector<ACCEL> entries) {
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.mu);
  // The counter moves before it is used, so the first handle given out is 0x00020012 and a null
  // handle can't arise.
  t.next += 2;
  if (t.next > 0x7FFFFFF0u) t.next = 0x00020010;
  t.tables[t.next] = std::move(entries);
  return reinterpret_cast<HACCEL>(t.next);
}

// Hands out a copy of the entries, so callers work on it without the lock. Translate depends on
// this: its messages run window procedures, which may themselves create or destroy tables, and the
// mutex is not recursive.
bool Get(HACCEL h, std::vector<ACCEL>* out) {
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.mu);
  auto it = t.tables.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.tables.end()) return false;
  *out = it->second;
  return true;
}

// Only the low byte is converted, in the ANSI code page, and only the first resulting unit is
// kept. If the conversion yields nothing, the key is passed on as it came.
char16_t FromAnsi(WORD key) {
  const char c = static_cast<char>(key & 0xFF);
  std::u16string w = zv::MultiByteToU16(CP_ACP, std::string_view(&c, 1));
  return w.empty() ? static_cast<char16_t>(key) : w[0];
}

template <class Find>
HACCEL LoadFrom(HINSTANCE inst, Find find) {
  HRSRC r = find();
  if (!r) return nullptr;
  HGLOBAL g = LoadResource(reinterpret_cast<HMODULE>(inst), r);
  const void* p = g ? LockResource(g) : nullptr;
  if (!p) return nullptr;
  std::vector<zv::ui::Accelerator> read;
  // The reader gets the resource's size as its bound, and a table it refuses gives a null handle
  // with nothing stored.
  if (!zv::ui::ReadAcceleratorTable(p, SizeofResource(reinterpret_cast<HMODULE>(inst), r), &read)) return nullptr;
  std::vector<ACCEL> entries;
  // Bit 7 of the flags is dropped, so a stored 0x91 becomes 0x11; the modifier and FVIRTKEY bits
  // lie below it and survive.
  for (const zv::ui::Accelerator& a : read)
    entries.push_back(ACCEL{static_cast<BYTE>(a.fVirt & 0x7F), a.key, a.cmd});
  return Add(std::move(entries));
}

// Whether a key message matches an entry: virtual keys on key-down messages
// with exactly the entry's Shift, Ctrl and Alt; characters on WM_CHAR and
// WM_SYSCHAR with the entry's Alt.
bool Matches(const ACCEL& a, UINT msg, WPARAM key) {
  // GetKeyState sets the high bit of its result while a key is down, hence the test for a negative
  // value.
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  if (a.fVirt & FVIRTKEY) {
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) return false;
    if (a.key != key) return false;
    // Modifiers must agree in both directions. An entry for Ctrl+S with only FCONTROL set does not
    // match Ctrl+Shift+S, because shift is true while the entry's FSHIFT is clear.
    return ((a.fVirt & FSHIFT) != 0) == shift && ((a.fVirt & FCONTROL) != 0) == ctrl && ((a.fVirt & FALT) != 0) == alt;
  }
  if (msg != WM_CHAR && msg != WM_SYSCHAR) return false;
  if (a.key != key) return false;
  // Shift and Ctrl are not compared for characters, since the character in the message already
  // reflects them.
  return ((a.fVirt & FALT) != 0) == alt;
}

// Returns 1 when an entry took the message, even if its menu item is disabled, and 0 otherwise.
// The handles are checked before the message kind, so a bad table or window sets the last error
// for any message; when both are bad, the table's error is the one reported.
int Translate(HWND hWnd, HACCEL table, const MSG* m, bool ansi) {
  if (!m) return 0;
  std::vector<ACCEL> entries;
  if (!Get(table, &entries)) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const UINT msg = m->message;
  if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN && msg != WM_CHAR && msg != WM_SYSCHAR) return 0;
  WPARAM key = m->wParam;
  // Key-down messages carry virtual-key codes, not characters, so they are left unconverted.
  if (ansi && (msg == WM_CHAR || msg == WM_SYSCHAR)) key = FromAnsi(static_cast<WORD>(key));
  // The first matching entry decides; later duplicates of the same key are not reached.
  for (const ACCEL& a : entries) {
    if (!Matches(a, msg, key)) continue;
    // An item of the system menu: WM_SYSCOMMAND; of the window's menu:
    // WM_COMMAND, with the menu told as if it were being opened. A disabled
    // item swallows the key and nothing is sent.
    HMENU owner = nullptr;
    int position = 0;
    UINT state = 0;
    HMENU sys = zv::menu::SystemMenuIfAny(hWnd);
    // The window's system menu is asked for only when the style has WS_SYSMENU and the command is
    // at least 0xF000, so lower ids go straight on to the menu bar.
    if (!sys && (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_SYSMENU) && a.cmd >= 0xF000) sys = GetSystemMenu(hWnd, FALSE);
    if (sys && zv::menu::FindCommand(sys, a.cmd, &owner, &position, &state)) {
      // MFS_GRAYED covers both the MF_GRAYED and the MF_DISABLED bit, so either one is enough to
      // stop the command.
      if (state & MFS_GRAYED) return 1;
      SendMessageW(hWnd, WM_SYSCOMMAND, a.cmd, 0x00010000);
      return 1;
    }
    HMENU bar = GetMenu(hWnd);
    if (bar && zv::menu::FindCommand(bar, a.cmd, &owner, &position, &state)) {
      // WM_INITMENU goes out before the state is judged, because programs often enable or disable
      // their items in its handler.
      SendMessageW(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
      // The bar's popup that holds the item, with its place on the bar.
      for (int i = 0, n = GetMenuItemCount(bar); i < n; ++i) {
        HMENU sub = GetSubMenu(bar, i);
        HMENU o = nullptr;
        int p = 0;
        UINT st = 0;
        // The search goes down through nested submenus, but the message names the popup directly
        // on the bar. An item that sits on the bar itself matches no popup here, so
        // WM_INITMENUPOPUP is not sent for it.
        if (sub && zv::menu::FindCommand(sub, a.cmd, &o, &p, &st)) {
          SendMessageW(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(i, 0));
          break;
        }
      }
      // The state as the menu's owner left it.
      zv::menu::FindCommand(bar, a.cmd, &owner, &position, &state);
      if (state & MFS_GRAYED) return 1;
    }
    // Also reached when no menu holds the command. The 1 in the high word tells the window
    // procedure that the command came from an accelerator.
    SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

}  // namespace

HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName) {
  return LoadFrom(hInstance,
                  [&] { return FindResourceW(reinterpret_cast<HMODULE>(hInstance), lpTableName, RT_ACCELERATOR); });
}

HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName) {
  return LoadFrom(hInstance, [&] {
    // RT_ACCELERATOR is an integer resource id in pointer form, not a text, so a cast is enough
    // for the A call.
    return FindResourceA(reinterpret_cast<HMODULE>(hInstance), lpTableName, reinterpret_cast<LPCSTR>(RT_ACCELERATOR));
  });
}

HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel) {
  if (!paccel || cAccel <= 0 || cAccel > kMaxEntries) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The entries are copied, so the caller may free its array afterwards.
  return Add(std::vector<ACCEL>(paccel, paccel + cAccel));
}

HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel) {
  if (!paccel || cAccel <= 0 || cAccel > kMaxEntries) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<ACCEL> entries(paccel, paccel + cAccel);
  // Character entries are stored as UTF-16, the form Translate compares with. Virtual-key codes
  // are the same in both forms and stay as they are.
  for (ACCEL& a : entries)
    if (!(a.fVirt & FVIRTKEY)) a.key = FromAnsi(a.key);
  return Add(std::move(entries));
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.mu);
  // erase answers how many tables it removed, so a second destroy of the same handle fails here. A
  // Translate already under way keeps its own copy.
  if (!t.tables.erase(reinterpret_cast<uintptr_t>(hAccel))) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return FALSE;
  }
  return TRUE;
}

int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
  std::vector<ACCEL> entries;
  if (!Get(hAccelSrc, &entries)) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  // Without a destination the count argument is ignored and the table's full size is the answer,
  // which lets callers size their buffer first.
  if (!lpAccelDst) return static_cast<int>(entries.size());
  // A negative count is taken as 0. With 5 entries and room for 3, 3 are copied and 3 is returned.
  const int n = std::min(static_cast<int>(entries.size()), std::max(cAccelEntries, 0));
  std::copy(entries.begin(), entries.begin() + n, lpAccelDst);
  return n;
}

int CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
  // The W form does the lookup, the error and the copying; the character keys are then narrowed in
  // the caller's buffer. A key whose conversion yields nothing keeps its UTF-16 value.
  const int n = CopyAcceleratorTableW(hAccelSrc, lpAccelDst, cAccelEntries);
  if (lpAccelDst)
    for (int i = 0; i < n; ++i)
      if (!(lpAccelDst[i].fVirt & FVIRTKEY)) {
        std::string a = zv::U16ToMultiByte(CP_ACP, std::u16string(1, static_cast<char16_t>(lpAccelDst[i].key)));
        if (!a.empty()) lpAccelDst[i].key = static_cast<BYTE>(a[0]);
      }
  return n;
}

int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) { return Translate(hWnd, hAccTable, lpMsg, false); }
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) { return Translate(hWnd, hAccTable, lpMsg, true); }
