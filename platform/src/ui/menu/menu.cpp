// Menu handles and their items.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/errors.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "ui/dialog/template_reader.h"
#include "ui/menu/menu_internal.h"
#include "ui/wm/wm_internal.h"

namespace zv::menu {
namespace {

// Submenus are searched at most this deep (a menu may be made its own
// submenu by mistake).
constexpr int kMaxDepth = 32;

// Submenus are not nested in here: an item holds only the submenu's handle, which is looked up
// again at each use. The menu keeps its own handle so that a search ending in a Menu pointer can
// report an HMENU.
struct Menu {
  bool popup = false;
  std::vector<Item> items;
  HMENU handle = nullptr;
};

// One mutex guards all menus and their items. The helpers ending in Locked, and MenuOrError,
// expect it to be held already. It is not recursive, so code holding it must not call NewMenu,
// DestroyMenu or the other functions that lock for themselves.
struct Store {
  std::mutex mu;
  std::unordered_map<uintptr_t, Menu> menus;
  uintptr_t next = 0x00010010;
};

Store& St() {
  static Store* s = new Store;  // never destroyed: menus may be used while the process ends
  return *s;
}

// The pointer is good only while the lock is held and the menu is not erased. Adding other menus
// does not move it, as unordered_map keeps its elements in place. A null handle is never a key, so
// it simply isn't found.
Menu* FindLocked(HMENU h) {
  auto it = St().menus.find(reinterpret_cast<uintptr_t>(h));
  return it == St().menus.end() ? nullptr : &it->second;
}

// For callers that must report a bad handle; FindLocked alone leaves the last error untouched.
Menu* MenuOrError(HMENU h) {
  Menu* m = FindLocked(h);
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

// The item at a position, or the item with a command (searched through the
// submenus, a submenu's item itself matching its handle as command).
bool LocateLocked(Menu* m, UINT which, bool byPosition, Menu** owner, size_t* index, int depth = 0) {
  // A null menu counts as not found, so callers may pass FindLocked's result unchecked. owner and
  // index are written only on success.
  if (!m || depth > kMaxDepth) return false;
  // Positions refer to this menu alone; submenus are searched for commands only.
  if (byPosition) {
    if (which >= m->items.size()) return false;
    *owner = m;
    *index = which;
    return true;
  }
  // The plain items of this level come first, so a direct item wins over one with the same id in a
  // submenu, even if that submenu stands earlier in the menu.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (!it.sub && it.id == which) {
      *owner = m;
      *index = i;
      return true;
    }
  }
  // Submenus are then taken in order and to their full depth, so an id deep inside the first
  // submenu is found before the same id directly in the second.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (!it.sub) continue;
    // A submenu that has been destroyed resolves to null and is passed over.
    if (LocateLocked(FindLocked(it.sub), which, false, owner, index, depth + 1)) return true;
    // Handles from NewMenu do not exceed 0x7FFFFFF0, so the cast to UINT loses nothing.
    if (static_cast<UINT>(reinterpret_cast<uintptr_t>(it.sub)) == which) {
      *owner = m;
      *index = i;
      return true;
    }
  }
  return false;
}

// The item of hMenu (or of its submenus) named by which: a position when
// flags hold MF_BYPOSITION, else a command. Null when there is none.
Item* ItemLocked(HMENU hMenu, UINT which, UINT flags) {
  Menu* owner = nullptr;
  size_t index = 0;
  // The pointer returned points into the owner's vector, so it must be used under the same lock
  // and before items are added or removed. The last error is not set, neither for an unknown menu
  // nor for a missing item.
  if (!LocateLocked(FindLocked(hMenu), which, (flags & MF_BYPOSITION) != 0, &owner, &index)) return nullptr;
  return &owner->items[index];
}

// Destroys a menu together with its submenus. Unknown handles are ignored, so a submenu shared by
// two items is destroyed once and the second attempt does nothing.
void DestroyLocked(HMENU h, int depth) {
  auto it = St().menus.find(reinterpret_cast<uintptr_t>(h));
  if (it == St().menus.end() || depth > kMaxDepth) return;
  // The submenu handles are gathered first because the erase below frees the items. Erasing before
  // the descent also ends cycles: a menu that contains itself is no longer found the second time.
  std::vector<HMENU> subs;
  for (const Item& i : it->second.items)
    if (i.sub) subs.push_back(i.sub);
  St().menus.erase(it);
  for (HMENU s : subs) DestroyLocked(s, depth + 1);
}

// Takes the lock itself, so it can't be called by code that holds it. The caller owns the new menu
// until it is attached to an item or destroyed.
HMENU NewMenu(bool popup) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  s.next += 2;
  if (s.next > 0x7FFFFFF0u) s.next = 0x00010010;
  HMENU h = reinterpret_cast<HMENU>(s.next);
  Menu m;
  m.popup = popup;
  m.handle = h;
  s.menus[s.next] = std::move(m);
  return h;
}

// An item from the MF_ flags of AppendMenu, InsertMenu and ModifyMenu.
Item FromFlags(UINT flags, UINT_PTR idOrMenu, LPCWSTR content) {
  Item it;
  // Only bits that describe the item are kept; MF_BYPOSITION and MF_POPUP steer the call and are
  // not stored.
  it.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR | MF_RIGHTJUSTIFY);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  // The same argument is a submenu handle or a command id, so an item with a submenu gets no id
  // here.
  if (flags & MF_POPUP)
    it.sub = reinterpret_cast<HMENU>(idOrMenu);
  else
    it.id = static_cast<UINT>(idOrMenu);
  // The content pointer has several meanings, tried in this order: with both MF_BITMAP and
  // MF_OWNERDRAW set it is taken as a bitmap. For a separator it is ignored.
  if (it.type & MF_BITMAP)
    it.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPWSTR>(content));
  else if (it.type & MF_OWNERDRAW)
    it.data = reinterpret_cast<ULONG_PTR>(content);
  else if (!(it.type & MF_SEPARATOR) && content)
    it.text = content;
  return it;
}

// Shared by AppendMenu, InsertMenu and ModifyMenu. With append set, position is not looked at and
// the item goes to the end of h itself. Otherwise a command may be found in a submenu, and then it
// is that submenu which changes.
bool PutItem(HMENU h, UINT position, UINT flags, UINT_PTR id, LPCWSTR content, bool replace, bool append) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = MenuOrError(h);
  if (!m) return false;
  // The submenu must exist before it is linked; this check comes first, so a failed call leaves
  // the menu as it was.
  if ((flags & MF_POPUP) && !FindLocked(reinterpret_cast<HMENU>(id))) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  Item it = FromFlags(flags, id, content);
  if (append) {
    m->items.push_back(std::move(it));
    return true;
  }
  Menu* owner = nullptr;
  size_t index = 0;
  const bool byPos = (flags & MF_BYPOSITION) != 0;
  if (!LocateLocked(m, position, byPos, &owner, &index)) {
    // Only an insert by position may miss its target. A replace needs an existing item, and an
    // insert before a command needs that command.
    if (replace || !byPos) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return false;
    }
    m->items.push_back(std::move(it));  // past the end: appended, as Windows does
    return true;
  }
  if (replace) {
    // A replaced item's submenu is destroyed (unless it stays the item's).
    const HMENU old = owner->items[index].sub;
    owner->items[index] = std::move(it);
    if (old && old != owner->items[index].sub) DestroyLocked(old, 0);
  } else
    owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(index), std::move(it));
  return true;
}

std::u16string Wide(LPCSTR s) { return s ? zv::MultiByteToU16(CP_ACP, s) : std::u16string(); }

// The content argument of the A forms: a text, or a value (bitmap, data).
template <class Fn>
BOOL WithContentA(UINT flags, LPCSTR content, Fn fn) {
  // Bitmap handles and owner-draw data are values in pointer form; reading them as a string would
  // follow an address that isn't text. They pass through with a cast only.
  if ((flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)) || !content) return fn(reinterpret_cast<LPCWSTR>(content));
  // The converted text lives until fn returns, which is enough because FromFlags copies it into
  // the item.
  std::u16string w = Wide(content);
  return fn(w.c_str());
}

// Copies the fields named by the mask into the item, with the lock held since it looks up the
// submenu. text is the already converted string, or null when the call brings none; the
// structure's own text pointer is not read as a string here.
bool ApplyInfo(Item& it, const MENUITEMINFOW& mi, const std::u16string* text) {
  // MIIM_TYPE sets type, bitmap and text together, so the old content is cleared first. The
  // separate masks below come later and win when both are given.
  if (mi.fMask & MIIM_TYPE) {
    it.type = mi.fType;
    it.bitmap = nullptr;
    it.text.clear();
    if (mi.fType & MFT_BITMAP)
      it.bitmap = reinterpret_cast<HBITMAP>(mi.dwTypeData);
    else if (!(mi.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)) && text)
      it.text = *text;
  }
  if (mi.fMask & MIIM_FTYPE) it.type = mi.fType;
  if ((mi.fMask & MIIM_STRING) && text) it.text = *text;
  // Asking for a string without giving one empties the item's text.
  if ((mi.fMask & MIIM_STRING) && !text) it.text.clear();
  if (mi.fMask & MIIM_BITMAP) it.bitmap = mi.hbmpItem;
  if (mi.fMask & MIIM_STATE) it.state = mi.fState;
  if (mi.fMask & MIIM_ID) it.id = mi.wID;
  if (mi.fMask & MIIM_SUBMENU) {
    if (mi.hSubMenu && !FindLocked(mi.hSubMenu)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return false;
    }
    // The previous submenu is only unlinked, not destroyed, unlike a replace through PutItem.
    // Whoever holds its handle still has to destroy it.
    it.sub = mi.hSubMenu;
  }
  if (mi.fMask & MIIM_CHECKMARKS) {
    it.checked = mi.hbmpChecked;
    it.unchecked = mi.hbmpUnchecked;
  }
  if (mi.fMask & MIIM_DATA) it.data = mi.dwItemData;
  return true;
}

// The size must match exactly. The A forms use the same test, since the two structures differ only
// in the type of their text pointer and so have equal sizes.
bool InfoSizeOk(UINT cb) {
  if (cb != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

BOOL InsertInfo(HMENU h, UINT item, BOOL byPos, const MENUITEMINFOW& mi, const std::u16string* text) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = MenuOrError(h);
  if (!m) return FALSE;
  Item it;
  // The item is filled in as a local, so when a bad submenu makes this fail, nothing has been
  // added to the menu.
  if (!ApplyInfo(it, mi, text)) return FALSE;
  Menu* owner = nullptr;
  size_t index = 0;
  if (!LocateLocked(m, item, byPos != 0, &owner, &index)) {
    if (!byPos) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
    // A position at or past the end appends. Build relies on this by passing -1, which as UINT
    // lies beyond any menu's size.
    m->items.push_back(std::move(it));
    return TRUE;
  }
  owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(index), std::move(it));
  return TRUE;
}

BOOL SetInfo(HMENU h, UINT item, BOOL byPos, const MENUITEMINFOW& mi, const std::u16string* text) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = MenuOrError(h);
  if (!m) return FALSE;
  Menu* owner = nullptr;
  size_t index = 0;
  if (!LocateLocked(m, item, byPos != 0, &owner, &index)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  return ApplyInfo(owner->items[index], mi, text) ? TRUE : FALSE;
}

// Fills the fields of the mask; texts are copied by `copyText`, which
// answers the length it reports.
template <class Info, class CopyText>
BOOL GetInfo(HMENU h, UINT item, BOOL byPos, Info* mi, CopyText copyText) {
  // The item is copied under the lock and reported from the copy, so converting text and writing
  // to the caller's buffers happen with the lock released.
  Item it;
  {
    Store& s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    Menu* m = MenuOrError(h);
    if (!m) return FALSE;
    Menu* owner = nullptr;
    size_t index = 0;
    if (!LocateLocked(m, item, byPos != 0, &owner, &index)) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
    it = owner->items[index];
  }
  // Separators, bitmaps and owner-drawn items have no text to report.
  const bool textual = !(it.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
  if (mi->fMask & (MIIM_TYPE | MIIM_FTYPE)) mi->fType = it.type;
  if (mi->fMask & MIIM_TYPE) {
    // For a bitmap item dwTypeData takes the bitmap handle itself, not a pointer to text.
    if (it.type & MFT_BITMAP)
      mi->dwTypeData = reinterpret_cast<decltype(mi->dwTypeData)>(it.bitmap);
    else if (textual)
      mi->cch = copyText(it.text, mi->dwTypeData, mi->cch);
  }
  // cch is the buffer's size on entry and the length on return. An item without text reports 0 and
  // leaves the buffer untouched.
  if (mi->fMask & MIIM_STRING) mi->cch = textual ? copyText(it.text, mi->dwTypeData, mi->cch) : 0;
  if (mi->fMask & MIIM_BITMAP) mi->hbmpItem = it.bitmap;
  if (mi->fMask & MIIM_STATE) mi->fState = it.state;
  if (mi->fMask & MIIM_ID) mi->wID = it.id;
  if (mi->fMask & MIIM_SUBMENU) mi->hSubMenu = it.sub;
  if (mi->fMask & MIIM_CHECKMARKS) {
    mi->hbmpChecked = it.checked;
    mi->hbmpUnchecked = it.unchecked;
  }
  if (mi->fMask & MIIM_DATA) mi->dwItemData = it.data;
  return TRUE;
}

// Copies at most size - 1 units and terminates; answers the text's length
// (in the buffer's units) when there is no buffer, else what was copied.
template <class Ch>
UINT CopyOut(const std::basic_string<Ch>& text, Ch* buffer, UINT size) {
  // A size of 0 is treated like a missing buffer, which also keeps size - 1 below from wrapping
  // round.
  if (!buffer || size == 0) return static_cast<UINT>(text.size());
  // For "Save" and a size of 4 this gives 3: "Sav" and the terminator are written and 3 is
  // returned. Without a buffer the answer would be 4.
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n * sizeof(Ch));
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

// Turns a parsed template into menus, children before the item that links to them, because
// ApplyInfo accepts only submenus that exist. It calls functions that lock for themselves, so the
// lock must not be held.
HMENU Build(const std::vector<zv::ui::MenuItem>& items, bool popup, int depth) {
  HMENU h = NewMenu(popup);
  for (const zv::ui::MenuItem& mi : items) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.fType = mi.type;
    info.fState = mi.state;
    info.wID = mi.id;
    if (mi.popup) {
      // Nesting stops where LocateLocked stops searching: menus are built at depths 0 to 32, and a
      // popup inside the one at depth 32 makes the whole load fail.
      HMENU sub = depth < kMaxDepth ? Build(mi.children, true, depth + 1) : nullptr;
      if (!sub) {
        // Frees this level and the submenus already attached to it; the null result makes the
        // callers above do the same.
        DestroyMenu(h);
        return nullptr;
      }
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = sub;
    }
    const std::u16string text = mi.text;
    // The text goes beside the structure, whose dwTypeData stays null. A separator passes none and
    // so ends up with an empty text.
    InsertInfo(h, static_cast<UINT>(-1), TRUE, info, (mi.type & MFT_SEPARATOR) ? nullptr : &text);
  }
  return h;
}

}  // namespace

// Returns a copy, so the caller can walk it without the lock and won't see later changes. An empty
// list may mean an empty menu or an unknown handle; ok tells the two apart, and the last error is
// not set.
std::vector<Item> Items(HMENU menu, bool* ok) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = FindLocked(menu);
  if (ok) *ok = m != nullptr;
  return m ? m->items : std::vector<Item>{};
}

bool FindCommand(HMENU root, UINT id, HMENU* owner, int* position, UINT* state) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = nullptr;
  size_t index = 0;
  // owner is the menu that really holds the item, perhaps a submenu of root, and position counts
  // within that owner. The three results are written only on success, which TranslateAccelerator's
  // second lookup relies on.
  if (!LocateLocked(FindLocked(root), id, false, &m, &index)) return false;
  *owner = m->handle;
  *position = static_cast<int>(index);
  *state = m->items[index].state;
  return true;
}

// Finds the character after the first single '&' and returns it, or 0 when there is none. "Save &&
// E&xit" gives 'x', since the doubled '&' is skipped as a pair. The loop stops one short of the
// end, so a trailing '&' is ignored.
char16_t Mnemonic(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    char16_t c = text[i + 1];
    // Only A to Z are folded to lower case, so a caller comparing keys has to fold its own
    // character the same way; other letters come back as written.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return c;
  }
  return 0;
}

}  // namespace zv::menu

using namespace zv::menu;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU hMenu) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  // DestroyLocked is silent about unknown handles, so the error is raised here first.
  if (!MenuOrError(hMenu)) return FALSE;
  DestroyLocked(hMenu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  return FindLocked(hMenu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  // The position 0 is a filler; append makes PutItem ignore it.
  return PutItem(hMenu, 0, uFlags, uIDNewItem, lpNewItem, false, true) ? TRUE : FALSE;
}
BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  return WithContentA(uFlags, lpNewItem, [&](LPCWSTR c) { return AppendMenuW(hMenu, uFlags, uIDNewItem, c); });
}
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  return PutItem(hMenu, uPosition, uFlags, uIDNewItem, lpNewItem, false, false) ? TRUE : FALSE;
}
BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  return WithContentA(uFlags, lpNewItem,
                      [&](LPCWSTR c) { return InsertMenuW(hMenu, uPosition, uFlags, uIDNewItem, c); });
}
BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  return PutItem(hMnu, uPosition, uFlags, uIDNewItem, lpNewItem, true, false) ? TRUE : FALSE;
}
BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  return WithContentA(uFlags, lpNewItem,
                      [&](LPCWSTR c) { return ModifyMenuW(hMnu, uPosition, uFlags, uIDNewItem, c); });
}

BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi) {
  if (!lpmi || !InfoSizeOk(lpmi->cbSize)) return FALSE;
  // A text is read only if the mask asks for it, the pointer is set and the type is not one whose
  // dwTypeData means something else. It is copied before InsertInfo takes the lock.
  const bool hasText = (lpmi->fMask & (MIIM_STRING | MIIM_TYPE)) && lpmi->dwTypeData &&
                       !(lpmi->fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW));
  std::u16string text = hasText ? std::u16string(lpmi->dwTypeData) : std::u16string();
  return InsertInfo(hmenu, item, fByPosition, *lpmi, hasText ? &text : nullptr);
}

BOOL InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi) {
  if (!lpmi || !InfoSizeOk(lpmi->cbSize)) return FALSE;
  MENUITEMINFOW w;
  // The two structures have the same layout, so the bytes can be copied whole. w.dwTypeData then
  // still points to narrow text, which is why the converted string is handed over separately.
  std::memcpy(&w, lpmi, sizeof w);
  const bool hasText = (lpmi->fMask & (MIIM_STRING | MIIM_TYPE)) && lpmi->dwTypeData &&
                       !(lpmi->fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW));
  std::u16string text = hasText ? Wide(lpmi->dwTypeData) : std::u16string();
  return InsertInfo(hmenu, item, fByPosition, w, hasText ? &text : nullptr);
}

BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii) {
  if (!lpmii || !InfoSizeOk(lpmii->cbSize)) return FALSE;
  // The type bits count only when MIIM_TYPE is in the mask. With MIIM_STRING alone, fType is not
  // part of the request and must not hide the text.
  const bool hasText = (lpmii->fMask & (MIIM_STRING | MIIM_TYPE)) && lpmii->dwTypeData &&
                       !((lpmii->fMask & MIIM_TYPE) && (lpmii->fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)));
  std::u16string text = hasText ? std::u16string(lpmii->dwTypeData) : std::u16string();
  return SetInfo(hmenu, item, fByPositon, *lpmii, hasText ? &text : nullptr);
}

BOOL SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii) {
  if (!lpmii || !InfoSizeOk(lpmii->cbSize)) return FALSE;
  MENUITEMINFOW w;
  std::memcpy(&w, lpmii, sizeof w);
  const bool hasText = (lpmii->fMask & (MIIM_STRING | MIIM_TYPE)) && lpmii->dwTypeData &&
                       !((lpmii->fMask & MIIM_TYPE) && (lpmii->fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)));
  std::u16string text = hasText ? Wide(lpmii->dwTypeData) : std::u16string();
  return SetInfo(hmenu, item, fByPositon, w, hasText ? &text : nullptr);
}

BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii) {
  if (!lpmii || !InfoSizeOk(lpmii->cbSize)) return FALSE;
  return GetInfo(hmenu, item, fByPosition, lpmii,
                 [](const std::u16string& t, LPWSTR buf, UINT size) { return CopyOut(t, buf, size); });
}

BOOL GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii) {
  if (!lpmii || !InfoSizeOk(lpmii->cbSize)) return FALSE;
  return GetInfo(hmenu, item, fByPosition, lpmii, [](const std::u16string& t, LPSTR buf, UINT size) {
    // The text is converted before it is measured, so the length reported is in bytes of the ANSI
    // code page and may differ from the number of UTF-16 units.
    return CopyOut(zv::U16ToMultiByte(CP_ACP, t), buf, size);
  });
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = MenuOrError(hMenu);
  if (!m) return FALSE;
  Menu* owner = nullptr;
  size_t index = 0;
  if (!LocateLocked(m, uPosition, (uFlags & MF_BYPOSITION) != 0, &owner, &index)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Only the item goes; a submenu it held stays in the store under its handle, to be attached
  // elsewhere or destroyed by the caller. DeleteMenu is the form that destroys it.
  owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = MenuOrError(hMenu);
  if (!m) return FALSE;
  Menu* owner = nullptr;
  size_t index = 0;
  if (!LocateLocked(m, uPosition, (uFlags & MF_BYPOSITION) != 0, &owner, &index)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // The handle is read before the erase frees the item. The submenu is destroyed last, as in a
  // cycle that may erase owner as well.
  HMENU sub = owner->items[index].sub;
  owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(index));
  if (sub) DestroyLocked(sub, 0);
  return TRUE;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  // The same flags word says how to find the item and what to set; MF_BYPOSITION and MF_CHECKED
  // are separate bits.
  Item* found = ItemLocked(hMenu, uIDCheckItem, uCheck);
  if (!found) return static_cast<DWORD>(-1);
  Item& it = *found;
  const DWORD was = it.state & MF_CHECKED;
  // MF_UNCHECKED is 0, so clearing the bit and then adding the caller's serves both directions.
  // The return value is the earlier mark, or -1 when there is no such item.
  it.state = (it.state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return was;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Item* found = ItemLocked(hMenu, uIDEnableItem, uEnable);
  if (!found) return -1;
  Item& it = *found;
  const BOOL was = static_cast<BOOL>(it.state & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so MF_ENABLED, which is 0, clears them both. A caller can
  // pass the returned old state back in to restore it, after ruling out -1.
  it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return was;
}

BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = MenuOrError(hmenu);
  if (!m) return FALSE;
  const bool byPos = (flags & MF_BYPOSITION) != 0;
  Menu* owner = nullptr;
  size_t a = 0, b = 0;
  Menu* owner2 = nullptr;
  // Both ends are looked up on their own and must lie in the same menu in ascending order. By
  // command that menu may be a submenu of hmenu.
  if (!LocateLocked(m, first, byPos, &owner, &a) || !LocateLocked(m, last, byPos, &owner2, &b) || owner != owner2 ||
      a > b) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  bool found = false;
  for (size_t i = a; i <= b; ++i) {
    Item& it = owner->items[i];
    // Submenu items and separators inside the range are left as they are and can't be the checked
    // one.
    if (it.sub || (it.type & MFT_SEPARATOR)) continue;
    const bool on = byPos ? i == check : it.id == check;
    if (on) {
      it.state |= MFS_CHECKED;
      it.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      // Only the mark is cleared; MFT_RADIOCHECK stays on items that were chosen before.
      it.state &= ~MFS_CHECKED;
    }
  }
  // By now the rest of the range has lost its marks, so a failure here leaves the group with none
  // checked.
  if (!found) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return found ? TRUE : FALSE;
}

int GetMenuItemCount(HMENU hMenu) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = MenuOrError(hMenu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = FindLocked(hMenu);
  // The answer -1 stands for an unknown menu, a position out of range and an item with a submenu
  // alike; the last error is not set.
  if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return static_cast<UINT>(-1);
  const Item& it = m->items[static_cast<size_t>(nPos)];
  return it.sub ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = FindLocked(hMenu);
  // Null is also the answer for an ordinary item, so it doesn't by itself mean a bad position.
  if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(nPos)].sub;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  const Item* found = ItemLocked(hMenu, uId, uFlags);
  if (!found) return static_cast<UINT>(-1);
  const Item& it = *found;
  // Type and state share one word in this answer. MFT_RADIOCHECK is taken out, so it isn't
  // reported among the flags.
  UINT r = (it.type & ~MFT_RADIOCHECK) | (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT));
  if (it.sub) {
    Menu* sub = FindLocked(it.sub);
    // The count is capped at 255 to fit in one byte, and a submenu that no longer exists counts as
    // 0.
    const UINT n = sub ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 255)) : 0;
    // For a submenu item the low byte holds flags and the next byte the item count, so flags above
    // 0xFF are dropped to make room. Three items and no other flags give 0x300 | 0x10 = 0x310.
    r = (r & 0xFFu) | MF_POPUP | (n << 8);
  }
  return r;
}

namespace {
// GetMenuString's text into a buffer of either form: the characters copied;
// 0 for no item or no room.
template <class Ch, class Convert>
int MenuString(HMENU hMenu, UINT uIDItem, Ch* lpString, int cchMax, UINT flags, Convert convert) {
  std::u16string text;
  {
    Store& s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    const Item* it = ItemLocked(hMenu, uIDItem, flags);
    if (!it) return 0;
    text = it->text;
  }
  // Needed because CopyOut takes a size of 0 as a request for the length, while a caller with a
  // buffer but no room must get 0.
  if (lpString && cchMax <= 0) return 0;
  return static_cast<int>(CopyOut(convert(text), lpString, lpString ? static_cast<UINT>(cchMax) : 0));
}
}  // namespace

int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
  return MenuString(hMenu, uIDItem, lpString, cchMax, flags, [](const std::u16string& t) { return t; });
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  return MenuString(hMenu, uIDItem, lpString, cchMax, flags,
                    [](const std::u16string& t) { return zv::U16ToMultiByte(CP_ACP, t); });
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
  Store& s = St();
  std::lock_guard<std::mutex> lock(s.mu);
  Menu* m = MenuOrError(hMenu);
  if (!m) return FALSE;
  // The old default is cleared before the new one is looked for, so at most one item is marked; a
  // failed search leaves the menu without a default.
  for (Item& it : m->items) it.state &= ~MFS_DEFAULT;
  if (uItem == static_cast<UINT>(-1)) return TRUE;
  Menu* owner = nullptr;
  size_t index = 0;
  // Only this menu's own items are looked at, not those of submenus, and an item with a submenu
  // can be named only by position. The loop runs on after a match, so the last of several equal
  // ids wins.
  for (size_t i = 0; i < m->items.size(); ++i)
    if (fByPos ? i == uItem : (!m->items[i].sub && m->items[i].id == uItem)) {
      owner = m;
      index = i;
    }
  if (!owner) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  owner->items[index].state |= MFS_DEFAULT;
  return TRUE;
}

HMENU LoadMenuIndirectW(const void* lpMenuTemplate) {
  if (!lpMenuTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A template in memory carries no size; the reader stops at its end marks.
  zv::ui::MenuTemplate t;
  // The byte limit is only an upper bound for the reader, not the template's real size.
  if (!zv::ui::ReadMenuTemplate(lpMenuTemplate, zv::ui::kMaxMenuTemplateBytes, &t)) return nullptr;
  return Build(t.items, false, 0);
}

// Menu templates hold their texts as UTF-16 in either form, so there is nothing to convert.
HMENU LoadMenuIndirectA(const void* lpMenuTemplate) { return LoadMenuIndirectW(lpMenuTemplate); }

namespace zv::menu {
// For templates whose length is known, which then bounds the reader. The result is a top-level
// menu, not a popup, and belongs to the caller.
HMENU LoadMenuSized(const void* data, size_t size) {
  zv::ui::MenuTemplate t;
  if (!zv::ui::ReadMenuTemplate(data, size, &t)) return nullptr;
  return Build(t.items, false, 0);
}
}  // namespace zv::menu

namespace {
template <class Find>
HMENU LoadFrom(HINSTANCE inst, Find find) {
  // The search is passed in as a callable, so the W and A loaders differ only in how they look up
  // the name.
  HRSRC r = find();
  if (!r) return nullptr;
  HGLOBAL g = LoadResource(reinterpret_cast<HMODULE>(inst), r);
  // LockResource only gives the address of the loaded data, which needs no matching unlock.
  const void* p = g ? LockResource(g) : nullptr;
  const DWORD size = SizeofResource(reinterpret_cast<HMODULE>(inst), r);
  if (!p) return nullptr;
  return zv::menu::LoadMenuSized(p, size);
}
}  // namespace

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
  return LoadFrom(hInstance, [&] { return FindResourceW(reinterpret_cast<HMODULE>(hInstance), lpMenuName, RT_MENU); });
}

HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName) {
  return LoadFrom(hInstance, [&] {
    return FindResourceA(reinterpret_cast<HMODULE>(hInstance), lpMenuName, reinterpret_cast<LPCSTR>(RT_MENU));
  });
}
