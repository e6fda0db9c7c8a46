// Window classes: registered per module instance, found by name or atom.
#include <cstring>

#include "platform/strings.h"
#include "ui/wm/wm_internal.h"

namespace zv::wm {
namespace {

// Keeps the list of window classes in the shared state and answers registering, look-up, removal
// and changes of class values, all under the state's mutex. The registering calls end in
// RegisterClassImpl, and the narrow forms first turn their names into UTF-16. Look-up goes from
// the instance's own classes to global ones and then to the platform's, so an instance can hide a
// platform class by reusing its name. A class is shared by its windows, so a value changed through
// one window holds for them all, and a class with windows cannot be unregistered.
std::u16string NameOf(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    return u"#" + zv::Utf8ToUtf16(std::to_string(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name))));
  }
  return zv::U16(name);
}

}  // namespace

// The class a window of `instance` is made of: the instance's own classes,
// then global classes of any instance, then the platform's classes.
std::shared_ptr<Class> FindClassLocked(LPCWSTR name, HINSTANCE instance) {
  // The caller must already hold s.mu, which is not recursive: locking it here would deadlock. The
  // shared pointer returned keeps the class alive even if it leaves the list later.
  State& s = S();
  const bool byAtom = IS_INTRESOURCE(name);
  // An atom travels in the pointer itself, so 0xC001 passed as a name means the class with that
  // atom. A null name counts as atom 0.
  const ATOM atom = byAtom ? static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)) : 0;
  // The name is read once, not copied for each class compared.
  const std::u16string_view wanted = byAtom || !name ? std::u16string_view() : std::u16string_view(name);
  // Names are compared with EqualsI, as in RegisterClassImpl, so that look-up and the duplicate
  // check agree on which names are the same.
  auto matches = [&](const Class& c) { return byAtom ? c.atom == atom : zv::EqualsI(c.name, wanted); };
  for (const auto& c : s.classes)
    if (!c->system && c->instance == instance && matches(*c)) return c;
  // Reached only when the instance has no such class of its own. If several instances registered a
  // global class of this name, the one registered first wins.
  for (const auto& c : s.classes)
    if (!c->system && (c->style & CS_GLOBALCLASS) && matches(*c)) return c;
  for (const auto& c : s.classes)
    if (c->system && matches(*c)) return c;
  return nullptr;
}

// Returns the new atom, or 0 with the last error set. It does not look at cbSize: the callers that
// take the structure from outside check that first.
ATOM RegisterClassImpl(const WNDCLASSEXW& wc, bool unicode, bool system) {
  // Negative sizes must stop here, because cbClsExtra is cast to size_t below and would become a
  // huge allocation.
  if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 40960 ||
      wc.cbWndExtra > 40960) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // A name given as an integer is stored as text, 123 as "#123", so that the comparison below has
  // text on both sides.
  std::u16string name = NameOf(wc.lpszClassName);
  for (const auto& c : s.classes) {
    // Platform classes clash only with each other, and other classes only within one instance. Two
    // modules can therefore each register "Main".
    if (c->system == system && (system || c->instance == wc.hInstance) && zv::EqualsI(c->name, name)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<Class>();
  c->name = name;
  c->atom = s.nextAtom++;
  // 0 is the failure result, so a counter that wraps to it starts again at 0xC000.
  if (s.nextAtom == 0) s.nextAtom = 0xC000;
  c->instance = wc.hInstance;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->unicode = unicode;
  c->clsExtra = wc.cbClsExtra;
  c->wndExtra = wc.cbWndExtra;
  c->icon = wc.hIcon;
  c->iconSm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    // The text is copied because the caller's buffer need not outlive the call. menuName then
    // points into the class's own string, which stays put when the list grows, since the list
    // holds pointers to classes. An integer resource id is kept as it is.
    c->menuNameText = zv::U16(wc.lpszMenuName);
    c->menuName = c->menuNameText.c_str();
  } else {
    c->menuName = wc.lpszMenuName;
  }
  // The extra bytes start as zeros, and their number is fixed from here on: ClassLong checks its
  // offsets against it.
  c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
  c->system = system;
  s.classes.push_back(c);
  return c->atom;
}

// Registers a class of the platform (controls, dialogs): found for any
// instance after the instance's own classes.
ATOM RegisterSystemClass(const WNDCLASSEXW& wc) { return RegisterClassImpl(wc, true, true); }

}  // namespace zv::wm

using namespace zv::wm;

namespace {

// The result points into *name and *menu, so the caller must keep both strings alive for as long
// as it uses the structure.
WNDCLASSEXW FromA(const WNDCLASSEXA& a, std::u16string* name, std::u16string* menu) {
  WNDCLASSEXW w{};
  // The two structures have the same layout and differ only in the character type of their two
  // name pointers, which are replaced below.
  std::memcpy(&w, &a, sizeof w);
  if (a.lpszClassName && !IS_INTRESOURCE(a.lpszClassName)) {
    *name = zv::MultiByteToU16(CP_ACP, a.lpszClassName);
    w.lpszClassName = name->c_str();
  } else {
    w.lpszClassName = reinterpret_cast<LPCWSTR>(a.lpszClassName);
  }
  if (a.lpszMenuName && !IS_INTRESOURCE(a.lpszMenuName)) {
    *menu = zv::MultiByteToU16(CP_ACP, a.lpszMenuName);
    w.lpszMenuName = menu->c_str();
  } else {
    w.lpszMenuName = reinterpret_cast<LPCWSTR>(a.lpszMenuName);
  }
  return w;
}

// Gives an empty string for an atom or null; ClassPtr then passes the original pointer value on
// instead of the text.
std::u16string ClassArg(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return {};
  return zv::MultiByteToU16(CP_ACP, name);
}

// The pointer may lead into text, so text has to outlive its use.
LPCWSTR ClassPtr(LPCSTR name, const std::u16string& text) {
  return IS_INTRESOURCE(name) ? reinterpret_cast<LPCWSTR>(name) : text.c_str();
}

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx) {
  // cbSize tells which structure the caller filled in; with another size the fields cannot be
  // relied on.
  if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterClassImpl(*lpwcx, true, false);
}

ATOM RegisterClassExA(const WNDCLASSEXA* lpwcx) {
  if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string name, menu;
  // The false passed below records that the procedure expects narrow messages, although the names
  // are wide by now.
  WNDCLASSEXW w = FromA(*lpwcx, &name, &menu);
  return RegisterClassImpl(w, false, false);
}

ATOM RegisterClassW(const WNDCLASSW* c) {
  if (!c) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The older structure has neither a size nor a small icon, so these are filled in as the proper
  // size and null.
  WNDCLASSEXW w{sizeof(WNDCLASSEXW), c->style, c->lpfnWndProc, c->cbClsExtra, c->cbWndExtra, c->hInstance,
                c->hIcon, c->hCursor, c->hbrBackground, c->lpszMenuName, c->lpszClassName, nullptr};
  return RegisterClassImpl(w, true, false);
}

ATOM RegisterClassA(const WNDCLASSA* c) {
  if (!c) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA a{sizeof(WNDCLASSEXA), c->style, c->lpfnWndProc, c->cbClsExtra, c->cbWndExtra, c->hInstance,
                c->hIcon, c->hCursor, c->hbrBackground, c->lpszMenuName, c->lpszClassName, nullptr};
  // Goes through the narrow extended form so that the names are converted in one place.
  return RegisterClassExA(&a);
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  const bool byAtom = IS_INTRESOURCE(lpClassName);
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
    const Class& c = **it;
    // Platform classes cannot be removed here, and a global class goes only when the instance that
    // registered it is given.
    if (c.system || c.instance != hInstance) continue;
    if (byAtom ? c.atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(lpClassName))
               : !zv::EqualsI(c.name, zv::U16(lpClassName)))
      continue;
    // The class stays registered while windows of it exist.
    if (c.windows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    // Erasing invalidates the iterator, so the function returns without going on with the loop.
    s.classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
  std::u16string name = ClassArg(lpClassName);
  return UnregisterClassW(ClassPtr(lpClassName, name), hInstance);
}

BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx) {
  if (!lpwcx || !lpszClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  std::shared_ptr<Class> c = FindClassLocked(lpszClass, hInstance);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  lpwcx->style = c->style;
  // Asks for a procedure that a wide caller can use, whichever form the class was registered with.
  lpwcx->lpfnWndProc = ProcFor(c->proc, c->unicode, true);
  lpwcx->cbClsExtra = c->clsExtra;
  lpwcx->cbWndExtra = c->wndExtra;
  lpwcx->hInstance = c->instance;
  lpwcx->hIcon = c->icon;
  lpwcx->hCursor = c->cursor;
  lpwcx->hbrBackground = c->background;
  // This and the class name point into the stored class and are not copies, so they last only as
  // long as the class does.
  lpwcx->lpszMenuName = c->menuName;
  lpwcx->lpszClassName = c->name.c_str();
  lpwcx->hIconSm = c->iconSm;
  return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, WNDCLASSEXA* lpwcx) {
  if (!lpwcx || !lpszClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = ClassArg(lpszClass);
  WNDCLASSEXW w{};
  w.cbSize = sizeof w;
  if (!GetClassInfoExW(hInstance, ClassPtr(lpszClass, name), &w)) return FALSE;
  // The copy below overwrites the whole structure, so the caller's cbSize is saved and put back.
  const UINT size = lpwcx->cbSize;
  std::memcpy(lpwcx, &w, sizeof *lpwcx);
  lpwcx->cbSize = size;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    // The procedure copied above was chosen for a wide caller, so the class is looked up again to
    // get the narrow one. The lock was free in between, hence the check for null.
    std::shared_ptr<Class> c = FindClassLocked(ClassPtr(lpszClass, name), hInstance);
    if (c) lpwcx->lpfnWndProc = ProcFor(c->proc, c->unicode, false);
  }
  // The class name as the caller gave it (it outlives the call).
  lpwcx->lpszClassName = lpszClass;
  lpwcx->lpszMenuName = nullptr;
  return TRUE;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  if (!lpClassName || nMaxCount <= 0) return 0;
  std::u16string name;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    // The desktop is answered before the window look-up and has a fixed class name.
    if (hWnd == Desktop()) {
      name = u"#32769";
    } else {
      Window* w = LiveLocked(hWnd);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      name = w->cls->name;
    }
  }
  // The name was copied out under the lock, so the caller's buffer is written without it. The
  // result is the length that fitted, not that of the full name.
  zv::StrCopy(lpClassName, static_cast<size_t>(nMaxCount), name);
  return static_cast<int>(zv::StrLen(lpClassName));
}

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  if (!lpClassName || nMaxCount <= 0) return 0;
  WCHAR w[256];
  if (GetClassNameW(hWnd, w, 256) == 0) {
    lpClassName[0] = '\0';
    return 0;
  }
  std::string a = zv::U16ToMultiByte(CP_ACP, w);
  // One byte is kept for the terminator: "Button" with nMaxCount 4 gives "But" and returns 3.
  const size_t n = std::min(a.size(), static_cast<size_t>(nMaxCount - 1));
  std::memcpy(lpClassName, a.data(), n);
  lpClassName[n] = '\0';
  return static_cast<int>(n);
}

namespace {

// Serves both reading and setting, and returns the value from before the call. 0 can be a real
// value as well as a failure, so only the last error tells them apart.
ULONG_PTR ClassLong(HWND hWnd, int nIndex, bool set, LONG_PTR value, bool unicode) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  Window* w = LiveLocked(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Class& c = *w->cls;
  if (nIndex >= 0) {
    // The whole value must fit: with 16 extra bytes and an 8-byte LONG_PTR, offsets 0 to 8 pass
    // and 9 fails.
    if (static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > c.extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR old;
    // Copied bytewise because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&old, c.extra.data() + nIndex, sizeof old);
    if (set) std::memcpy(c.extra.data() + nIndex, &value, sizeof value);
    return static_cast<ULONG_PTR>(old);
  }
  ULONG_PTR old = 0;
  switch (nIndex) {
    case GCLP_HBRBACKGROUND:
      old = reinterpret_cast<ULONG_PTR>(c.background);
      if (set) c.background = reinterpret_cast<HBRUSH>(value);
      break;
    case GCLP_HCURSOR:
      old = reinterpret_cast<ULONG_PTR>(c.cursor);
      if (set) c.cursor = reinterpret_cast<HCURSOR>(value);
      break;
    case GCLP_HICON:
      old = reinterpret_cast<ULONG_PTR>(c.icon);
      if (set) c.icon = reinterpret_cast<HICON>(value);
      break;
    case GCLP_HICONSM:
      old = reinterpret_cast<ULONG_PTR>(c.iconSm);
      if (set) c.iconSm = reinterpret_cast<HICON>(value);
      break;
    case GCLP_HMODULE:
      old = reinterpret_cast<ULONG_PTR>(c.instance);
      if (set) c.instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GCL_STYLE:
      old = c.style;
      if (set) c.style = static_cast<UINT>(value);
      break;
    // The two extra sizes and the atom are read-only: a set leaves them alone and still returns
    // the current value.
    case GCL_CBWNDEXTRA:
      old = static_cast<ULONG_PTR>(c.wndExtra);
      break;
    case GCL_CBCLSEXTRA:
      old = static_cast<ULONG_PTR>(c.clsExtra);
      break;
    case GCW_ATOM:
      old = c.atom;
      break;
    case GCLP_WNDPROC:
      old = reinterpret_cast<ULONG_PTR>(ProcFor(c.proc, c.unicode, unicode));
      // The procedure and its wide or narrow form are updated together, since ProcFor needs both.
      // The old value is taken first, in the form the caller uses.
      if (set) ResolveProc(reinterpret_cast<WNDPROC>(value), unicode, &c.proc, &c.unicode);
      break;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}

}  // namespace

ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex) { return ClassLong(hWnd, nIndex, false, 0, true); }
ULONG_PTR GetClassLongPtrA(HWND hWnd, int nIndex) { return ClassLong(hWnd, nIndex, false, 0, false); }
ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR v) { return ClassLong(hWnd, nIndex, true, v, true); }
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR v) { return ClassLong(hWnd, nIndex, true, v, false); }
