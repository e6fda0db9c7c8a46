#include "sheet_actions.h"

#include "platform/commctrl_treeview.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "platform/commctrl_treeview.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser_controls.h"
#include "platform/commctrl_tab.h"
#include "platform/winuser_dialog.h"
#include "ui_sample.h"

namespace zvhost {
namespace {

std::string Where(int line) { return "line " + std::to_string(line) + ": "; }

bool ParseNumber(const std::string& s, long lo, long hi, long* value) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0' || v < lo || v > hi) return false;
  *value = v;
  return true;
}

// A picture name is a plain file name.
bool IsPlainName(const std::string& s) {
  if (s.empty() || s == "." || s == "..") return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.'))
      return false;
  return true;
}

// The window actions go to: a modal dialog of the sheet's thread while one is
// open, else the sheet.
HWND ActiveRoot(HWND sheet) {
  HWND active = zv::ui::Active();
  if (active && active != sheet && IsWindow(active) && GetWindow(active, GW_OWNER) != nullptr) return active;
  return sheet;
}

bool IsTabControl(HWND h) {
  WCHAR name[32] = {};
  GetClassNameW(h, name, 32);
  return std::u16string(name) == u"SysTabControl32";
}

bool IsTreeView(HWND h) {
  WCHAR name[32] = {};
  GetClassNameW(h, name, 32);
  return std::u16string(name) == u"SysTreeView32";
}

// The tree's item INDEX, counting the items from the top as the tree shows
// them; null when it has no such item.
HTREEITEM TreeItemAt(HWND h, long index) {
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(h, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  for (long n = index; item && n > 0; --n)
    item = reinterpret_cast<HTREEITEM>(SendMessageW(h, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
  return item;
}

// A control whose items "select" chooses: tab, combo, list box, list view,
// tree view.
bool HasItems(HWND h) {
  WCHAR name[32] = {};
  GetClassNameW(h, name, 32);
  const std::u16string c(name);
  return c == u"SysTabControl32" || c == u"ComboBox" || c == u"ComboBoxEx32" || c == u"ListBox" ||
         c == u"SysListView32" || c == u"SysTreeView32";
}

// The controls with the id on the active window, in window order, and which
// of them are visible (pages that are not shown keep theirs).
void FindAll(HWND parent, int id, std::vector<HWND>* all) {
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(h) == id) all->push_back(h);
    FindAll(h, id, all);
  }
}

// Of several controls with the id, the visible one; for "select" a visible
// one with items before another (the preview panel and a page may use one
// id for a tab control and a picture).
HWND FindControl(HWND root, int id, bool wantItems) {
  std::vector<HWND> all;
  FindAll(root, id, &all);
  HWND visible = nullptr;
  for (HWND h : all) {
    if (!IsWindowVisible(h)) continue;
    if (!wantItems || HasItems(h)) return h;
    if (!visible) visible = h;
  }
  return visible ? visible : all.empty() ? nullptr : all.front();
}

}  // namespace

bool ParseSheetActions(const std::string& text, std::vector<SheetAction>* actions, std::string* error) {
  actions->clear();
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    const size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.resize(hash);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::istringstream words(raw);
    std::string verb;
    if (!(words >> verb)) continue;
    SheetAction a{};
    a.line = line;
    std::string idText, arg;
    auto needId = [&]() -> bool {
      long v = 0;
      if (!(words >> idText) || !ParseNumber(idText, 1, 65535, &v)) {
        *error = Where(line) + verb + " needs a control id.";
        return false;
      }
      a.id = static_cast<int>(v);
      return true;
    };
    auto rest = [&]() {
      std::string r;
      std::getline(words, r);
      const size_t first = r.find_first_not_of(' ');
      return first == std::string::npos ? std::string() : r.substr(first);
    };
    auto noMore = [&]() -> bool {
      std::string extra;
      if (words >> extra) {
        *error = Where(line) + verb + " does not take '" + extra + "'.";
        return false;
      }
      return true;
    };
    if (verb == "click" || verb == "print") {
      a.verb = verb == "click" ? ActionVerb::kClick : ActionVerb::kPrint;
      if (!needId() || !noMore()) return false;
    } else if (verb == "check" || verb == "select" || verb == "spin" || verb == "tick") {
      a.verb = verb == "check"    ? ActionVerb::kCheck
               : verb == "select" ? ActionVerb::kSelect
               : verb == "tick"   ? ActionVerb::kTick
                                  : ActionVerb::kSpin;
      if (!needId()) return false;
      const long lo = verb == "spin" ? -10000 : 0;
      const long hi = verb == "check" ? 1 : 10000;
      if (!(words >> arg) || !ParseNumber(arg, lo, hi, &a.value)) {
        *error = Where(line) + verb +
                 (verb == "check"    ? " needs 0 or 1."
                  : verb == "spin"   ? " needs a step."
                                     : " needs an item index.");
        return false;
      }
      if (!noMore()) return false;
    } else if (verb == "type") {
      a.verb = ActionVerb::kType;
      if (!needId()) return false;
      a.text = rest();
    } else if (verb == "key") {
      a.verb = ActionVerb::kKey;
      if (!(words >> a.text) || (a.text != "TAB" && a.text != "RETURN" && a.text != "ESCAPE")) {
        *error = Where(line) + "key needs TAB, RETURN or ESCAPE.";
        return false;
      }
      if (!noMore()) return false;
    } else if (verb == "png") {
      a.verb = ActionVerb::kPng;
      if (!(words >> a.text) || !IsPlainName(a.text)) {
        *error = Where(line) + "png needs a picture name (letters, digits, '-', '_', '.').";
        return false;
      }
      if (!noMore()) return false;
    } else if (verb == "ok" || verb == "cancel") {
      a.verb = verb == "ok" ? ActionVerb::kOk : ActionVerb::kCancel;
      if (!noMore()) return false;
    } else {
      *error = Where(line) + "unknown action '" + verb + "'.";
      return false;
    }
    actions->push_back(a);
  }
  return true;
}

HWND FindSheetControl(HWND root, int id) { return root ? FindControl(root, id, false) : nullptr; }

bool RunSheetAction(const SheetAction& a, ActionContext* ctx, std::string* error) {
  HWND root = ActiveRoot(ctx->sheet);
  HWND h = nullptr;
  const bool needsControl = a.verb == ActionVerb::kClick || a.verb == ActionVerb::kCheck ||
                            a.verb == ActionVerb::kSelect || a.verb == ActionVerb::kType ||
                            a.verb == ActionVerb::kSpin || a.verb == ActionVerb::kTick ||
                            a.verb == ActionVerb::kPrint;
  if (needsControl) {
    h = FindControl(root, a.id, a.verb == ActionVerb::kSelect);
    if (!h) {
      *error = Where(a.line) + "the active window has no control " + std::to_string(a.id) + ".";
      return false;
    }
  }
  switch (a.verb) {
    case ActionVerb::kClick: zv::ui::Click(h); break;
    case ActionVerb::kCheck:
      if ((SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) != (a.value == 1)) zv::ui::Click(h);
      break;
    case ActionVerb::kSelect:
      // A tab control's item is clicked, as a person switches pages.
      if (IsTabControl(h)) {
        if (a.value >= SendMessageW(h, TCM_GETITEMCOUNT, 0, 0)) {
          *error = Where(a.line) + "control " + std::to_string(a.id) + " has no tab " + std::to_string(a.value) + ".";
          return false;
        }
        RECT rc{};
        SendMessageW(h, TCM_GETITEMRECT, static_cast<WPARAM>(a.value), reinterpret_cast<LPARAM>(&rc));
        zv::ui::Click(h, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
        break;
      }
      // A tree's item is clicked on its label.
      if (IsTreeView(h)) {
        HTREEITEM item = TreeItemAt(h, a.value);
        if (!item) {
          *error = Where(a.line) + "control " + std::to_string(a.id) + " has no item " + std::to_string(a.value) + ".";
          return false;
        }
        zv::ui::ClickTreeViewItem(h, item);
        zv::ui::PumpUntilIdle();
        break;
      }
      if (!zv::ui::SelectListItem(h, static_cast<int>(a.value))) {
        *error = Where(a.line) + "control " + std::to_string(a.id) + " has no item " + std::to_string(a.value) + ".";
        return false;
      }
      break;
    case ActionVerb::kType:
      SetFocus(h);
      zv::ui::PumpUntilIdle();
      SendMessageW(h, EM_SETSEL, 0, -1);
      // Nothing to type: the text is deleted.
      if (a.text.empty())
        zv::ui::Press(VK_DELETE);
      else
        zv::ui::Type(zv::Utf8ToUtf16(a.text));
      break;
    case ActionVerb::kSpin:
      // The up (or right) arrow clicked DELTA times, the down (or left)
      // arrow -DELTA times, as a person clicks them.
      zv::ui::StepUpDown(h, static_cast<int>(a.value));
      zv::ui::PumpUntilIdle();
      break;
    case ActionVerb::kTick: {
      // A click on the check box of the tree's item INDEX, counting the
      // items from the top as the tree shows them.
      HTREEITEM item = TreeItemAt(h, a.value);
      if (!item) {
        *error = Where(a.line) + "control " + std::to_string(a.id) + " has no item " + std::to_string(a.value) + ".";
        return false;
      }
      zv::ui::ClickTreeViewCheckBox(h, item);
      zv::ui::PumpUntilIdle();
      break;
    }
    case ActionVerb::kKey: {
      const BYTE vk = a.text == "TAB" ? VK_TAB : a.text == "RETURN" ? VK_RETURN : VK_ESCAPE;
      // The key goes through the active window's dialog keys first, as the
      // loop of a modal dialog or sheet takes it: TAB moves the focus,
      // RETURN presses the default button.
      zv::ui::PressSheetKey(root, vk);
      break;
    }
    case ActionVerb::kPrint: {
      const LRESULT check = SendMessageW(h, BM_GETCHECK, 0, 0);
      *ctx->out << a.id << " text=" << zv::Utf16ToUtf8(zv::ui::Text(h))
                << " check=" << ((check == BST_CHECKED || check == BST_INDETERMINATE) ? check : 0)
                << " enabled=" << (IsWindowEnabled(h) ? 1 : 0) << "\n";
      break;
    }
    case ActionVerb::kPng: {
      if (!ctx->pngDir) {
        *error = Where(a.line) + "png needs --png.";
        return false;
      }
      const std::filesystem::path file = *ctx->pngDir / (a.text + ".png");
      RedrawWindow(root, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      zv::ui::PumpUntilIdle();
      std::string why;
      if (!WriteSamplePng(root, file, &why)) {
        *error = Where(a.line) + file.string() + ": " + why;
        return false;
      }
      ctx->written.push_back(file);
      break;
    }
    case ActionVerb::kOk:
    case ActionVerb::kCancel:
      PostMessageW(root, WM_COMMAND, a.verb == ActionVerb::kOk ? IDOK : IDCANCEL, 0);
      if (root == ctx->sheet) ctx->ended = true;
      break;
  }
  zv::ui::PumpUntilIdle();
  return true;
}

}  // namespace zvhost
