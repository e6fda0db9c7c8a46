// The TreeView class. Items live in a table under handles that are never
// reused while the control lives, so a handle the parent kept after a
// deletion finds nothing instead of freed memory; every step re-finds its
// items after a notification, since the parent may delete them meanwhile.
//
// Items keep their texts (or LPSTR_TEXTCALLBACK, asked of the parent through
// TVN_GETDISPINFO each time unless it answers TVIF_DI_SETITEM), images,
// child counts (I_CHILDRENCALLBACK asks too), lParams and states. Rows are
// the items whose ancestors are all expanded; the first row shown is kept,
// there are no scroll bars.
//
// Selection goes through TVN_SELCHANGING (non-zero refuses) and
// TVN_SELCHANGED, expansion through TVN_ITEMEXPANDING (non-zero refuses) and
// TVN_ITEMEXPANDED: always for the user, for TVM_EXPAND only until the item
// was once expanded (TVIS_EXPANDEDONCE). Mouse: a press on a button toggles
// the item; the release of a press elsewhere sends NM_CLICK and, when the
// parent lets it (answer 0), selects the item or toggles its check box;
// moving four pixels with a button down sends TVN_BEGINDRAG instead; a
// click on the selected item's label starts label editing after the
// double-click time; a double click sends NM_DBLCLK and toggles the item.
// Keys go to the parent as TVN_KEYDOWN first, then arrows, Home, End, Page
// Up and Down move the selection, Left and Right collapse, expand and walk,
// + - and * expand and collapse, F2 edits the label and space toggles the
// check box.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/commctrl_treeview.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/controls.h"
#include "ui/controls/item_view.h"
#include "ui/controls/look.h"

namespace zv::controls {

namespace {

constexpr UINT_PTR kEditTimer = 0x5456;  // "TV"
// InsertItem refuses new items once the table holds this many, 4194304.
constexpr size_t kMaxItems = 1u << 22;
constexpr int kDefaultIndent = 19;
constexpr int kChildrenUnset = -2;  // no TVIF_CHILDREN given: the child list decides

using Id = uintptr_t;

// One item. The order of kids is the order shown, and children is either kChildrenUnset,
// I_CHILDRENCALLBACK, or 0 or 1 as the parent stated it, which may disagree with kids.
struct Node {
  Id parent = 0;
  std::vector<Id> kids;
  std::u16string text;
  bool textCallback = false;
  int image = 0;
  int selImage = 0;
  int children = kChildrenUnset;
  LPARAM lParam = 0;
  UINT state = 0;
  // Set as soon as DeleteNode starts on the item. The item can still be found then, so the parent
  // can query it during TVN_DELETEITEM, but it is not deleted twice and takes no new children.
  bool deleting = false;
};

// Rows hold ids, not Node pointers, so a list of them can be kept across a notification and each
// id looked up again.
struct Row {
  Id id;
  int level;
};

// The shared item view code works with the list view's state bits, so the tree's must have the
// same values.
static_assert(TVSIL_STATE == kStateImageList && TVIS_STATEIMAGEMASK == LVIS_STATEIMAGEMASK);
// A tree view's state image k shows state index k: image 0 is blank.
constexpr StateImageBase kStates = StateImageBase::kFirstIsBlank;

// Check boxes (TVS_CHECKBOXES) make their own state images.
struct Tree : ItemView {
  // A map keeps its nodes in place when others are added or erased, so a Node pointer stays good
  // until that very item is erased. Any notification can do that.
  std::map<Id, Node> nodes;
  std::vector<Id> roots;
  // Only ever raised, by 0x10 for each insertion, which is what keeps an old handle from meeting a
  // new item. 0 stands for no item.
  Id nextId = 0x10000;
  Id caret = 0;
  Id drop = 0;
  Id first = 0;  // the first row shown
  int indent = kDefaultIndent;
  int itemHeight = -1;  // -1: from the font and images
  Id editItem = 0;
  // The item of the press under way and where on it.
  Id pressItem = 0;
  UINT pressHit = 0;
};

Tree* Get(HWND h) { return reinterpret_cast<Tree*>(GetWindowLongPtrW(h, 0)); }
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }
// After a notification: the control is still there with this state.
bool Alive(HWND h, const Tree& s) { return IsWindow(h) && Get(h) == &s; }

HTREEITEM Handle(Id id) { return reinterpret_cast<HTREEITEM>(id); }
Id IdOf(HTREEITEM h) { return reinterpret_cast<Id>(h); }

// The pointer must not be kept across anything that may notify the parent. Keep the id and call
// this again.
Node* Find(Tree& s, Id id) {
  if (!id) return nullptr;
  auto it = s.nodes.find(id);
  return it == s.nodes.end() ? nullptr : &it->second;
}
Node* Find(Tree& s, HTREEITEM h) { return Find(s, IdOf(h)); }

// Parent 0 means the top level. The result is null when the parent item is gone, and the pointer
// is as short-lived as the node that holds the list.
std::vector<Id>* Siblings(Tree& s, Id parent) {
  if (!parent) return &s.roots;
  Node* p = Find(s, parent);
  return p ? &p->kids : nullptr;
}

// --- Notifications -------------------------------------------------------

LRESULT Notify(HWND h, NMHDR* hdr, UINT code) { return NotifyParent(h, hdr, code); }

// An id that is no longer in the table gives a null hItem, so the parent never receives a stale
// handle.
void Describe(Tree& s, Id id, TVITEMW& it) {
  it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  it.hItem = Handle(id);
  it.stateMask = 0xFFFFFFFFu;
  if (Node* n = Find(s, id)) {
    it.state = n->state;
    it.lParam = n->lParam;
  } else {
    it.hItem = nullptr;
  }
}

// NMTREEVIEW: the A and W records have the same bytes without texts.
LRESULT NotifyTree(HWND h, Tree& s, UINT wcode, UINT acode, UINT action, Id oldId, Id newId, POINT pt = {0, 0}) {
  NMTREEVIEWW nm{};
  nm.action = action;
  if (oldId) Describe(s, oldId, nm.itemOld);
  if (newId) Describe(s, newId, nm.itemNew);
  nm.ptDrag = pt;
  return Notify(h, &nm.hdr, s.unicode ? wcode : acode);
}

using TreeDispInfo = DispInfo<NMTVDISPINFOW, NMTVDISPINFOA, TVIF_TEXT>;

LRESULT NotifyDispInfo(HWND h, Tree& s, UINT wcode, UINT acode, TVITEMW& item, std::u16string* textOut) {
  return TreeDispInfo::Notify(h, s, wcode, acode, item, textOut);
}

// --- Texts, images, children ---------------------------------------------------

std::u16string TextOf(HWND h, Tree& s, Id id) {
  Node* n = Find(s, id);
  if (!n) return {};
  if (!n->textCallback) return n->text;
  TVITEMW di{};
  di.mask = TVIF_TEXT;
  di.hItem = Handle(id);
  di.state = n->state;
  di.lParam = n->lParam;
  const std::u16string got = TreeDispInfo::AskText(h, s, TVN_GETDISPINFOW, TVN_GETDISPINFOA, di);
  // With the tree gone, the answer is still returned but s must not be touched.
  if (!Alive(h, s)) return got;
  // The item may be gone if the parent deleted it while answering.
  if (Node* again = Find(s, id); again && (di.mask & TVIF_DI_SETITEM)) {
    again->text = got;
    again->textCallback = false;
  }
  return got;
}

// The ordinary and the selected image are separate fields, each with its own callback. An answer
// marked TVIF_DI_SETITEM replaces just the one asked for.
int ImageOf(HWND h, Tree& s, Id id, bool selected) {
  Node* n = Find(s, id);
  if (!n) return I_IMAGENONE;
  const int img = selected ? n->selImage : n->image;
  if (img != I_IMAGECALLBACK) return img;
  TVITEMW di{};
  di.mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
  di.hItem = Handle(id);
  di.state = n->state;
  di.lParam = n->lParam;
  NotifyDispInfo(h, s, TVN_GETDISPINFOW, TVN_GETDISPINFOA, di, nullptr);
  const int got = selected ? di.iSelectedImage : di.iImage;
  if (!Alive(h, s)) return got;
  if (Node* again = Find(s, id); again && (di.mask & TVIF_DI_SETITEM)) (selected ? again->selImage : again->image) = got;
  return got;
}

// Whether the item shows a button and can expand.
bool HasChildren(HWND h, Tree& s, Id id) {
  Node* n = Find(s, id);
  if (!n) return false;
  // Without a stated count the child list decides. A stated count wins over the list: an item with
  // count 1 and no kids still shows a button, which lets the parent insert the children when
  // TVN_ITEMEXPANDING arrives.
  if (n->children == kChildrenUnset) return !n->kids.empty();
  if (n->children != I_CHILDRENCALLBACK) return n->children != 0;
  TVITEMW di{};
  di.mask = TVIF_CHILDREN;
  di.hItem = Handle(id);
  di.state = n->state;
  di.lParam = n->lParam;
  NotifyDispInfo(h, s, TVN_GETDISPINFOW, TVN_GETDISPINFOA, di, nullptr);
  if (!Alive(h, s)) return false;
  if (Node* again = Find(s, id); again && (di.mask & TVIF_DI_SETITEM)) again->children = di.cChildren ? 1 : 0;
  return di.cChildren != 0;
}

// --- Rows and geometry ---------------------------------------------------------

void AddRows(Tree& s, const std::vector<Id>& ids, int level, std::vector<Row>& out) {
  for (Id id : ids) {
    Node* n = Find(s, id);
    if (!n) continue;
    out.push_back(Row{id, level});
    if ((n->state & TVIS_EXPANDED) && !n->kids.empty()) AddRows(s, n->kids, level + 1, out);
  }
}

// Built afresh at each call, at a cost that grows with the number of shown items. The list does
// not follow later changes, so take a new one after anything that may expand, collapse, insert or
// delete.
std::vector<Row> Rows(Tree& s) {
  std::vector<Row> out;
  AddRows(s, s.roots, 0, out);
  return out;
}

// A result of -1 means that the item is gone or hidden under a collapsed ancestor.
int RowIndex(const std::vector<Row>& rows, Id id) {
  for (size_t k = 0; k < rows.size(); ++k)
    if (rows[k].id == id) return static_cast<int>(k);
  return -1;
}

struct Metrics {
  int rowH = 16;
  int textH = 13;
  SIZE image{0, 0};
  SIZE state{0, 0};
  RECT client{};
};

// The tallest of the text with three pixels to spare, the images and the state images, rounded up
// to even unless TVS_NONEVENHEIGHT is set: a text height of 14 gives 17 and then 18.
int DefaultHeight(HWND h, const Tree& s, int textH) {
  const SIZE img = ImageSize(s.images[TVSIL_NORMAL]);
  const SIZE st = ImageSize(StateImages(s));
  int rowH = std::max({textH + 3, static_cast<int>(img.cy), static_cast<int>(st.cy)});
  if (!(Style(h) & TVS_NONEVENHEIGHT)) rowH += rowH & 1;
  return rowH;
}

// A height set with TVM_SETITEMHEIGHT wins over the computed one. The result is a snapshot, to be
// taken again after a change of font, images or size.
Metrics Measure(HWND h, const Tree& s) {
  Metrics m;
  m.textH = TextHeight(h, s);
  m.image = ImageSize(s.images[TVSIL_NORMAL]);
  m.state = ImageSize(StateImages(s));
  m.rowH = s.itemHeight > 0 ? s.itemHeight : DefaultHeight(h, s, m.textH);
  GetClientRect(h, &m.client);
  return m;
}

// Top-level items get a column for lines and buttons only if TVS_LINESATROOT is set and there are
// lines or buttons to put in it.
bool RootButtons(HWND h) {
  const DWORD st = Style(h);
  return (st & TVS_LINESATROOT) && (st & (TVS_HASLINES | TVS_HASBUTTONS));
}

struct Parts {
  RECT row{};
  int buttonX = 0;  // centre of the button and lines column; < 0 without one
  RECT state{};
  RECT icon{};
  RECT label{};
};

// The parts of a shown row (index into rows); the label measured with its text.
Parts PartsOf(HWND h, Tree& s, const Metrics& m, int top, int level, const std::u16string& text) {
  Parts p;
  p.row = RECT{0, top, m.client.right, top + m.rowH};
  // With indent 19 and a root column, a level 1 item starts at 38 and its button is centred at 38
  // - 9 - 1 = 28; a level 0 item starts at 19, with its button at 9.
  int x = (level + (RootButtons(h) ? 1 : 0)) * s.indent;
  p.buttonX = (level > 0 || RootButtons(h)) ? x - s.indent / 2 - 1 : -1;
  // The state and icon parts start with zero width and are widened only if their image list
  // exists, so the parts to the right close up when one is missing.
  p.state = RECT{x, top, x, top + m.rowH};
  if (StateImages(s)) {
    p.state.right = x + m.state.cx;
    x = p.state.right;
  }
  p.icon = RECT{x, top, x, top + m.rowH};
  if (s.images[TVSIL_NORMAL]) {
    p.icon.right = x + m.image.cx;
    x = p.icon.right + 1;
  }
  // The four extra pixels are the label's margin; PaintRow starts the text two pixels in.
  p.label = RECT{x, top, x + TextWidth(h, s, text) + 4, top + m.rowH};
  return p;
}

// Falls back to the top row when the first item is hidden or gone, so callers always have a row to
// count from.
int FirstIndex(Tree& s, const std::vector<Row>& rows) {
  const int k = RowIndex(rows, s.first);
  return k < 0 ? 0 : k;
}

// Counts whole rows, and at least one, so that paging and scrolling still move in a window lower
// than a row.
int PerPage(const Metrics& m) { return std::max(1, static_cast<int>(m.client.bottom) / std::max(m.rowH, 1)); }

// Keeps the first row shown a shown row, the page as full as it can be.
void ClampFirst(HWND h, Tree& s) {
  const std::vector<Row> rows = Rows(s);
  if (rows.empty()) {
    s.first = 0;
    return;
  }
  int k = RowIndex(rows, s.first);
  if (k < 0) {
    // Hidden under a collapsed ancestor: the nearest shown one.
    Id a = s.first;
    while (k < 0 && a) {
      Node* n = Find(s, a);
      a = n ? n->parent : 0;
      if (a) k = RowIndex(rows, a);
    }
    if (k < 0) k = 0;
  }
  const Metrics m = Measure(h, s);
  // The top row may go no further down than leaves a full page: with 10 rows and 4 to a page the
  // last possible top row is 6. When all rows fit, it is 0.
  k = std::min(k, std::max(0, static_cast<int>(rows.size()) - PerPage(m)));
  s.first = rows[static_cast<size_t>(k)].id;
}

// Gives the row's top relative to the first row shown, so it is negative for a row scrolled off
// above and may lie below the client area. It fails only for an item that has no row.
bool RowTop(HWND h, Tree& s, Id id, const Metrics& m, int* top, int* level) {
  const std::vector<Row> rows = Rows(s);
  const int k = RowIndex(rows, id);
  if (k < 0) return false;
  (void)h;
  *top = (k - FirstIndex(s, rows)) * m.rowH;
  *level = rows[static_cast<size_t>(k)].level;
  return true;
}

// Turns a point into a row by the row height, then into a part of that row. It can ask the parent
// for the text and the child count, so the tree may be gone on return; callers check Alive.
Id HitTest(HWND h, Tree& s, TVHITTESTINFO& ht) {
  const Metrics m = Measure(h, s);
  ht.flags = 0;
  ht.hItem = nullptr;
  if (ht.pt.y < 0) ht.flags |= TVHT_ABOVE;
  if (ht.pt.y >= m.client.bottom) ht.flags |= TVHT_BELOW;
  if (ht.pt.x < 0) ht.flags |= TVHT_TOLEFT;
  if (ht.pt.x >= m.client.right) ht.flags |= TVHT_TORIGHT;
  // A point outside the client area reports the sides it lies beyond, possibly two at once, and no
  // item.
  if (ht.flags) return 0;
  const std::vector<Row> rows = Rows(s);
  const int k = FirstIndex(s, rows) + ht.pt.y / m.rowH;
  if (k < 0 || k >= static_cast<int>(rows.size())) {
    ht.flags = TVHT_NOWHERE;
    return 0;
  }
  const Row row = rows[static_cast<size_t>(k)];
  const int top = (k - FirstIndex(s, rows)) * m.rowH;
  // The label's width depends on its text, so the text has to be fetched before the parts can be
  // tested.
  const std::u16string text = TextOf(h, s, row.id);
  if (!Alive(h, s) || !Find(s, row.id)) {
    ht.flags = TVHT_NOWHERE;
    return 0;
  }
  const Parts p = PartsOf(h, s, m, top, row.level, text);
  ht.hItem = Handle(row.id);
  // The first part that holds the point wins. The button is tested late because HasChildren may
  // ask the parent, which is worth doing only for points left of the state image. An item without
  // children reports its button column as indent.
  if (In(p.label, ht.pt)) ht.flags = TVHT_ONITEMLABEL;
  else if (In(p.icon, ht.pt)) ht.flags = TVHT_ONITEMICON;
  else if (In(p.state, ht.pt)) ht.flags = TVHT_ONITEMSTATEICON;
  else if (ht.pt.x >= p.label.right) ht.flags = TVHT_ONITEMRIGHT;
  else if (p.buttonX >= 0 && (Style(h) & TVS_HASBUTTONS) && ht.pt.x >= p.buttonX - s.indent / 2 &&
           ht.pt.x < p.state.left && HasChildren(h, s, row.id))
    ht.flags = TVHT_ONITEMBUTTON;
  else ht.flags = TVHT_ONITEMINDENT;
  // The parent may have deleted the item while it was asked for its child
  // count: the point is then on no item the tree holds.
  if (!Alive(h, s) || !Find(s, row.id)) {
    ht.flags = TVHT_NOWHERE;
    ht.hItem = nullptr;
    return 0;
  }
  return row.id;
}

// --- Selection, expansion, scrolling --------------------------------------------

BOOL Expand(HWND h, Tree& s, Id id, UINT action, bool byUser);

// An item is not its own ancestor. The step limit merely bounds the walk.
bool IsAncestor(Tree& s, Id ancestor, Id id) {
  int guard = 0;
  for (Node* n = Find(s, id); n && n->parent && guard++ < 1 << 20; n = Find(s, n->parent))
    if (n->parent == ancestor) return true;
  return false;
}

// Expands the item's ancestors; true when one had to be expanded.
bool ShowAncestors(HWND h, Tree& s, Id id) {
  // The ids are gathered from the item upwards and then expanded from the outermost down. They are
  // ids because each expansion can notify the parent, which may delete any of them.
  std::vector<Id> chain;
  for (Node* n = Find(s, id); n && n->parent && chain.size() < (1u << 20); n = Find(s, n->parent))
    chain.push_back(n->parent);
  bool expanded = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Node* a = Find(s, *it);
    if (!a || (a->state & TVIS_EXPANDED)) continue;
    Expand(h, s, *it, TVE_EXPAND, false);
    if (!Alive(h, s)) return expanded;
    expanded = true;
  }
  return expanded;
}

// Scrolls the item into the page; true when it scrolled.
bool ScrollTo(HWND h, Tree& s, Id id) {
  const std::vector<Row> rows = Rows(s);
  const int k = RowIndex(rows, id);
  if (k < 0) return false;
  const int f = FirstIndex(s, rows);
  const int per = PerPage(Measure(h, s));
  int nf = f;
  if (k < f) nf = k;
  else if (k >= f + per) nf = k - per + 1;
  // Even when the index stays the same, s.first is rewritten if it names an item that has no row,
  // since f was then just the fallback.
  if (nf == f && RowIndex(rows, s.first) >= 0) return false;
  s.first = rows[static_cast<size_t>(nf)].id;
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

BOOL EnsureVisible(HWND h, Tree& s, Id id) {
  if (!Find(s, id)) return FALSE;
  const bool expanded = ShowAncestors(h, s, id);
  if (!Alive(h, s) || !Find(s, id)) return FALSE;
  const bool scrolled = ScrollTo(h, s, id);
  // TRUE means that the tree scrolled without expanding anything. FALSE is therefore no sign of
  // failure: the item may have been in view already.
  return scrolled && !expanded;
}

void SetStateBits(HWND h, Tree& s, Id id, UINT bits, bool on) {
  if (Node* n = Find(s, id)) {
    n->state = on ? (n->state | bits) : (n->state & ~bits);
    InvalidateRect(h, nullptr, TRUE);
  }
}

// Every change of selection passes through here, and id 0 clears it. Selecting the current item
// sends no notices and just brings it into view.
BOOL SelectCaret(HWND h, Tree& s, Id id, UINT cause) {
  if (id && !Find(s, id)) return FALSE;
  if (id == s.caret) {
    if (id) EnsureVisible(h, s, id);
    return TRUE;
  }
  // The old item is reported only if it still exists.
  const Id old = Find(s, s.caret) ? s.caret : 0;
  if (NotifyTree(h, s, TVN_SELCHANGINGW, TVN_SELCHANGINGA, cause, old, id)) return FALSE;
  if (!Alive(h, s) || (id && !Find(s, id))) return FALSE;
  // Uses s.caret and not old, because the handler of TVN_SELCHANGING may have changed the
  // selection itself. The bit must come off the item that has it now, so that caret and
  // TVIS_SELECTED stay in step.
  SetStateBits(h, s, s.caret, TVIS_SELECTED, false);
  s.caret = id;
  SetStateBits(h, s, id, TVIS_SELECTED, true);
  if (id) {
    EnsureVisible(h, s, id);
    if (!Alive(h, s)) return FALSE;
  }
  // Both ids are looked up again, as bringing the item into view may have notified the parent and
  // lost either of them.
  NotifyTree(h, s, TVN_SELCHANGEDW, TVN_SELCHANGEDA, cause, Find(s, old) ? old : 0, Find(s, id) ? id : 0);
  return TRUE;
}

BOOL Select(HWND h, Tree& s, UINT code, Id id, UINT cause) {
  switch (code) {
    case TVGN_CARET: return SelectCaret(h, s, id, cause);
    // The drop highlight is separate from the selection and changes without any notice. Id 0
    // removes it.
    case TVGN_DROPHILITE:
      if (id && !Find(s, id)) return FALSE;
      SetStateBits(h, s, s.drop, TVIS_DROPHILITED, false);
      s.drop = id;
      SetStateBits(h, s, id, TVIS_DROPHILITED, true);
      return TRUE;
    case TVGN_FIRSTVISIBLE: {
      if (!Find(s, id)) return FALSE;
      ShowAncestors(h, s, id);
      if (!Alive(h, s) || !Find(s, id)) return FALSE;
      s.first = id;
      // An item near the end cannot be the top row if that would leave the page part empty, so the
      // clamp may choose an earlier one.
      ClampFirst(h, s);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    default: return FALSE;
  }
}

void DeleteChildren(HWND h, Tree& s, Id id);

// Expands or collapses one item, asking first and reporting afterwards. TVE_TOGGLE is resolved
// before anything else, so the notices carry the real action. n is looked up again after each step
// that may reach the parent.
BOOL Expand(HWND h, Tree& s, Id id, UINT action, bool byUser) {
  Node* n = Find(s, id);
  if (!n) return FALSE;
  UINT act = action & TVE_ACTIONMASK;
  const bool expanded = (n->state & TVIS_EXPANDED) != 0;
  if (act == TVE_TOGGLE) act = expanded ? TVE_COLLAPSE : TVE_EXPAND;
  if (act == TVE_EXPAND) {
    // Already expanded counts as success, with no notices.
    if (expanded) return TRUE;
  } else if (act == TVE_COLLAPSE) {
    // Collapsing a collapsed item fails, except with TVE_COLLAPSERESET, which still has children
    // to delete.
    if (!expanded && !(action & TVE_COLLAPSERESET)) return FALSE;
  } else {
    return FALSE;
  }
  if (!HasChildren(h, s, id)) return FALSE;
  if (!Alive(h, s) || !(n = Find(s, id))) return FALSE;
  // Read before TVIS_EXPANDEDONCE is set below. The first TVM_EXPAND is therefore announced, which
  // is the parent's chance to fill in children, and later ones are silent until a reset clears the
  // bit.
  const bool notify = byUser || !(n->state & TVIS_EXPANDEDONCE);
  if (notify && NotifyTree(h, s, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDINGA, act, 0, id)) return FALSE;
  if (!Alive(h, s) || !(n = Find(s, id))) return FALSE;
  if (act == TVE_EXPAND) {
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    n->state &= ~TVIS_EXPANDED;
    if (action & TVE_COLLAPSERESET) {
      n->state &= ~TVIS_EXPANDEDONCE;
      // Deleting the children notifies the parent, so n must not be used after this call.
      DeleteChildren(h, s, id);
      if (!Alive(h, s)) return FALSE;
    }
    // The first row shown may just have been hidden by the collapse.
    ClampFirst(h, s);
  }
  InvalidateRect(h, nullptr, TRUE);
  if (notify && Find(s, id)) {
    NotifyTree(h, s, TVN_ITEMEXPANDEDW, TVN_ITEMEXPANDEDA, act, 0, id);
    if (!Alive(h, s)) return TRUE;
  }
  // A selection hidden by the collapse moves to the collapsed item.
  if (act == TVE_COLLAPSE && s.caret && IsAncestor(s, id, s.caret) && Find(s, id))
    SelectCaret(h, s, id, TVC_UNKNOWN);
  return TRUE;
}

// --- Items ------------------------------------------------------------------

void EndEdit(HWND h, Tree& s, bool accept, bool losingFocus = false);

// Compares without regard to case. Sorted insertion and SortList share it, so an item inserted
// with TVI_SORT lands where a sort would put it.
int CompareTexts(const std::u16string& a, const std::u16string& b) {
  return lstrcmpiW(reinterpret_cast<LPCWSTR>(a.c_str()), reinterpret_cast<LPCWSTR>(b.c_str()));
}

// Changes just the fields named in the mask, for a new item as well as an existing one. It sends
// no notices and redraws nothing; that is left to the caller.
void ApplyItem(Tree& s, Node& n, const TVITEMW& in, bool wide) {
  (void)s;
  if (in.mask & TVIF_TEXT) {
    // This test must come first: LPSTR_TEXTCALLBACKW is a marker and not a pointer to text, so it
    // must not be read. A null pointer gives an empty text.
    n.textCallback = in.pszText == LPSTR_TEXTCALLBACKW;
    if (n.textCallback) n.text.clear();
    else if (!in.pszText) n.text.clear();
    else n.text = wide ? zv::U16(reinterpret_cast<const char16_t*>(in.pszText))
                       : FromAnsi(reinterpret_cast<const char*>(in.pszText));
  }
  if (in.mask & TVIF_IMAGE) n.image = in.iImage;
  if (in.mask & TVIF_SELECTEDIMAGE) n.selImage = in.iSelectedImage;
  if (in.mask & TVIF_PARAM) n.lParam = in.lParam;
  // Any count other than the callback marker becomes 0 or 1, so 7 is stored as 1.
  if (in.mask & TVIF_CHILDREN) n.children = in.cChildren == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (in.cChildren ? 1 : 0);
  // Bits outside stateMask keep their value. With a mask of TVIS_BOLD, a state of 0 clears bold
  // and leaves the expansion and the check box alone.
  if (in.mask & TVIF_STATE) n.state = (n.state & ~in.stateMask) | (in.state & in.stateMask);
}

// Returns the new handle, or 0 when the item was refused. The node is built completely and its
// place found before the tree is changed, so a failure on the way leaves no half-linked item.
LRESULT InsertItem(HWND h, Tree& s, const TVINSERTSTRUCTW* in, bool wide) {
  if (!in || s.nodes.size() >= kMaxItems) return 0;
  Id parent = 0;
  // An item being deleted takes no new children: they would outlive it,
  // linked to a parent the tree no longer holds.
  if (in->hParent && in->hParent != TVI_ROOT) {
    const Node* p = Find(s, in->hParent);
    if (!p || p->deleting) return 0;
    parent = IdOf(in->hParent);
  }
  Node n;
  n.parent = parent;
  ApplyItem(s, n, in->item, wide);
  // These two bits mirror caret and drop, which a new item cannot be yet. Selecting it takes a
  // call of its own.
  n.state &= ~(TVIS_SELECTED | TVIS_DROPHILITED);
  if (Style(h) & TVS_CHECKBOXES) n.state = WithCheckBox(n.state);
  std::u16string sortKey;
  // An item with a callback text is placed as if its text were empty; the parent is not asked
  // about an item that has no handle yet.
  if (in->hInsertAfter == TVI_SORT) sortKey = n.textCallback ? std::u16string() : n.text;
  const Id id = s.nextId;
  s.nextId += 0x10;
  // The sorted place is found before the item joins its siblings: the
  // siblings' callback texts may be asked of the parent.
  size_t at = SIZE_MAX;
  if (in->hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (in->hInsertAfter == TVI_SORT) {
    std::vector<Id>* sib = Siblings(s, parent);
    // The loop runs over a copy, because asking for a text lets the parent change the real list.
    const std::vector<Id> copy = sib ? *sib : std::vector<Id>();
    at = 0;
    for (Id k : copy) {
      const std::u16string t = TextOf(h, s, k);
      if (!Alive(h, s)) return 0;
      // Stops at the first greater text, so a new item goes after its equals: B among a, b, b, c
      // gets place 3.
      if (CompareTexts(t, sortKey) > 0) break;
      ++at;
    }
  } else if (in->hInsertAfter && in->hInsertAfter != TVI_LAST) {
    // If the given sibling is not in this parent's list, the place stays at its start value and
    // the item goes last.
    std::vector<Id>* sib = Siblings(s, parent);
    if (sib) {
      auto it = std::find(sib->begin(), sib->end(), IdOf(in->hInsertAfter));
      if (it != sib->end()) at = static_cast<size_t>(it - sib->begin()) + 1;
    }
  }
  // The parent may have gone, or begun to go, while its children were asked.
  if (parent) {
    const Node* p = Find(s, parent);
    if (!p || p->deleting) return 0;
  }
  std::vector<Id>* sib = Siblings(s, parent);
  if (!sib) return 0;
  // Turns the start value SIZE_MAX into the end of the list, and pulls the place back if siblings
  // were deleted while their texts were asked.
  at = std::min(at, sib->size());
  sib->insert(sib->begin() + static_cast<std::ptrdiff_t>(at), id);
  s.nodes.emplace(id, std::move(n));
  // The first item put into an empty tree becomes the first row shown.
  if (!s.first) s.first = s.roots.empty() ? 0 : s.roots.front();
  InvalidateRect(h, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(Handle(id));
}

void Unlink(Tree& s, Id id) {
  Node* n = Find(s, id);
  if (!n) return;
  if (std::vector<Id>* sib = Siblings(s, n->parent)) sib->erase(std::remove(sib->begin(), sib->end(), id), sib->end());
}

// Deletes the subtree from the leaves up, with a TVN_DELETEITEM for each item, so the parent can
// free what an lParam refers to while the item's own parent still exists. The tree may be gone on
// return.
void DeleteNode(HWND h, Tree& s, Id id) {
  Node* n = Find(s, id);
  if (!n || n->deleting) return;
  // Set before the children are deleted, because their notices may lead the parent to delete this
  // item again or to insert under it.
  n->deleting = true;
  // Each child unlinks itself from n->kids, so the loop needs its own copy.
  const std::vector<Id> kids = n->kids;
  for (Id k : kids) {
    DeleteNode(h, s, k);
    if (!Alive(h, s)) return;
  }
  // A label edit on this item is cancelled while the item still exists, as ending the edit reads
  // its node.
  if (s.editItem == id) EndEdit(h, s, false);
  if (!Alive(h, s) || !Find(s, id)) return;
  NotifyTree(h, s, TVN_DELETEITEMW, TVN_DELETEITEMA, 0, id, 0);
  if (!Alive(h, s)) return;
  // Unlink finds the sibling list through the node's parent field, so it has to run before the
  // node is erased.
  Unlink(s, id);
  s.nodes.erase(id);
  if (s.caret == id) s.caret = 0;
  if (s.drop == id) s.drop = 0;
}

void DeleteChildren(HWND h, Tree& s, Id id) {
  Node* n = Find(s, id);
  if (!n) return;
  const std::vector<Id> kids = n->kids;
  for (Id k : kids) {
    DeleteNode(h, s, k);
    if (!Alive(h, s)) return;
  }
}

// A null item or TVI_ROOT empties the tree; the result is then TRUE even if there was nothing to
// delete.
BOOL DeleteItem(HWND h, Tree& s, HTREEITEM item) {
  if (!item || item == TVI_ROOT) {
    const std::vector<Id> roots = s.roots;
    s.caret = 0;  // nothing is selected in its place
    for (Id k : roots) {
      DeleteNode(h, s, k);
      if (!Alive(h, s)) return TRUE;
    }
    s.first = 0;
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
  }
  const Id id = IdOf(item);
  Node* n = Find(s, id);
  if (!n) return FALSE;
  // The selection, if it goes, moves to the next sibling, else the previous
  // one, else the parent.
  Id next = 0;
  // The replacement is chosen before the deletion, while the siblings and the parent can still be
  // read. It also applies when the selected item lies somewhere below the deleted one.
  if (s.caret == id || IsAncestor(s, id, s.caret)) {
    if (std::vector<Id>* sib = Siblings(s, n->parent)) {
      auto it = std::find(sib->begin(), sib->end(), id);
      if (it != sib->end() && it + 1 != sib->end()) next = *(it + 1);
      else if (it != sib->end() && it != sib->begin()) next = *(it - 1);
    }
    if (!next) next = n->parent;
  }
  const Id firstWas = s.first;
  // Worked out beforehand as well, since the chain of parents is broken once the items are gone.
  const bool firstGoes = firstWas == id || IsAncestor(s, id, firstWas);
  DeleteNode(h, s, id);
  if (!Alive(h, s)) return TRUE;
  if (firstGoes || !Find(s, s.first)) s.first = next ? next : (s.roots.empty() ? 0 : s.roots.front());
  ClampFirst(h, s);
  InvalidateRect(h, nullptr, TRUE);
  // DeleteNode cleared the caret if the selected item went. If the parent selected something else
  // during the notices, that choice stands.
  if (!s.caret && next && Find(s, next)) SelectCaret(h, s, next, TVC_UNKNOWN);
  return TRUE;
}

BOOL SetItem(HWND h, Tree& s, const TVITEMW* in, bool wide) {
  if (!in) return FALSE;
  Node* n = Find(s, in->hItem);
  if (!n) return FALSE;
  ApplyItem(s, *n, *in, wide);
  // Only a change of TVIS_EXPANDED alters which rows exist, and so the first row. Setting it this
  // way sends no expansion notices.
  if (!(in->mask & TVIF_STATE) || !(in->stateMask & TVIS_EXPANDED)) {
  } else {
    ClampFirst(h, s);
  }
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// Fills in the fields the mask asks for. Image numbers are returned as stored, so I_IMAGECALLBACK
// may come back, while child counts and texts on callback are asked of the parent.
BOOL GetItem(HWND h, Tree& s, TVITEMW* out, bool wide) {
  if (!out) return FALSE;
  const Id id = IdOf(out->hItem);
  Node* n = Find(s, id);
  if (!n) return FALSE;
  if (out->mask & TVIF_STATE) out->state = n->state & out->stateMask;
  if (out->mask & TVIF_PARAM) out->lParam = n->lParam;
  if (out->mask & TVIF_IMAGE) out->iImage = n->image;
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = n->selImage;
  if (out->mask & TVIF_CHILDREN) {
    if (n->children == I_CHILDRENCALLBACK) {
      out->cChildren = HasChildren(h, s, id) ? 1 : 0;
      // The parent was asked and may have deleted the item; n is not to be trusted from here on,
      // and the text below goes by id.
      if (!Alive(h, s) || !Find(s, id)) return FALSE;
    } else {
      out->cChildren = n->children == kChildrenUnset ? (n->kids.empty() ? 0 : 1) : n->children;
    }
  }
  if (out->mask & TVIF_TEXT) {
    const std::u16string t = TextOf(h, s, id);
    if (!Alive(h, s)) return FALSE;
    TextOutTo(out->pszText, out->cchTextMax, wide, t);
  }
  return TRUE;
}

LRESULT GetNextItem(Tree& s, UINT code, HTREEITEM from) {
  const Id id = IdOf(from);
  // Gives the neighbour in the same sibling list, or 0 at either end and for an unknown item.
  auto sibling = [&](int step) -> Id {
    Node* n = Find(s, id);
    if (!n) return 0;
    std::vector<Id>* sib = Siblings(s, n->parent);
    if (!sib) return 0;
    auto it = std::find(sib->begin(), sib->end(), id);
    if (it == sib->end()) return 0;
    if (step > 0) return it + 1 == sib->end() ? 0 : *(it + 1);
    return it == sib->begin() ? 0 : *(it - 1);
  };
  Id out = 0;
  switch (code) {
    case TVGN_ROOT: out = s.roots.empty() ? 0 : s.roots.front(); break;
    case TVGN_NEXT: out = sibling(1); break;
    case TVGN_PREVIOUS: out = sibling(-1); break;
    case TVGN_PARENT:
      if (Node* n = Find(s, id)) out = n->parent;
      break;
    case TVGN_CHILD:
      if (!from || from == TVI_ROOT) out = s.roots.empty() ? 0 : s.roots.front();
      else if (Node* n = Find(s, id)) out = n->kids.empty() ? 0 : n->kids.front();
      break;
    case TVGN_FIRSTVISIBLE: out = Find(s, s.first) ? s.first : 0; break;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      // Visible here means having a row, not being inside the window: the next visible item may be
      // scrolled out of sight. A starting item without a row has no neighbours.
      const std::vector<Row> rows = Rows(s);
      const int k = RowIndex(rows, id);
      const int j = k < 0 ? -1 : k + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      if (k >= 0 && j >= 0 && j < static_cast<int>(rows.size())) out = rows[static_cast<size_t>(j)].id;
      break;
    }
    case TVGN_LASTVISIBLE: {
      const std::vector<Row> rows = Rows(s);
      out = rows.empty() ? 0 : rows.back().id;
      break;
    }
    case TVGN_DROPHILITE: out = s.drop; break;
    case TVGN_CARET: out = s.caret; break;
    default: break;
  }
  return reinterpret_cast<LRESULT>(Handle(out));
}

void SortList(HWND h, Tree& s, Id parent, bool recurse) {
  std::vector<Id>* sib = Siblings(s, parent);
  if (!sib) return;
  // The texts are all collected before sorting, because a comparison that asked the parent could
  // change the list in the middle of the sort.
  std::vector<std::pair<std::u16string, Id>> keyed;
  const std::vector<Id> copy = *sib;
  for (Id k : copy) {
    keyed.emplace_back(TextOf(h, s, k), k);
    if (!Alive(h, s)) return;
  }
  // The stable sort keeps items whose texts differ only in case, or not at all, in their present
  // order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return CompareTexts(a.first, b.first) < 0; });
  // The list is looked up again after the questions, and ids deleted meanwhile are left out of the
  // result, so the order written back holds live items only.
  sib = Siblings(s, parent);
  if (!sib) return;
  std::vector<Id> sorted;
  for (const auto& e : keyed)
    if (std::find(sib->begin(), sib->end(), e.second) != sib->end()) sorted.push_back(e.second);
  // Items the parent added while asked keep their places at the end.
  for (Id k : *sib)
    if (std::find(sorted.begin(), sorted.end(), k) == sorted.end()) sorted.push_back(k);
  *sib = sorted;
  if (recurse)
    for (Id k : sorted) {
      SortList(h, s, k, true);
      if (!Alive(h, s)) return;
    }
}

// --- Check boxes ----------------------------------------------------------------

void UseCheckBoxes(HWND h, Tree& s) {
  MakeCheckImages(s, kStates);
  for (auto& [id, n] : s.nodes) n.state = WithCheckBox(n.state);
  InvalidateRect(h, nullptr, TRUE);
}

void ToggleCheck(HWND h, Tree& s, Id id) {
  Node* n = Find(s, id);
  if (!n) return;
  // Replaces the state image bits and keeps the rest. No notice is sent; the parent learns of the
  // click from NM_CLICK, which comes before the toggle.
  n->state = (n->state & ~TVIS_STATEIMAGEMASK) | ToggledCheck(n->state);
  InvalidateRect(h, nullptr, TRUE);
}

// --- Painting ---------------------------------------------------------------------

void DottedH(HDC dc, int x0, int x1, int y, COLORREF c) {
  // Dots go where x + y is even, in both directions, so lines drawn row by row meet in one
  // unbroken pattern at corners and row borders. The end coordinate is not drawn.
  for (int x = x0; x < x1; ++x)
    if (((x + y) & 1) == 0) SetPixel(dc, x, y, c);
}
void DottedV(HDC dc, int x, int y0, int y1, COLORREF c) {
  for (int y = y0; y < y1; ++y)
    if (((x + y) & 1) == 0) SetPixel(dc, x, y, c);
}

bool HasNextSibling(Tree& s, Id id) {
  Node* n = Find(s, id);
  if (!n) return false;
  std::vector<Id>* sib = Siblings(s, n->parent);
  return sib && !sib->empty() && sib->back() != id;
}

void DrawButton(HDC dc, int cx, int cy, bool expanded) {
  // A box of nine by nine pixels around the centre. The minus is five pixels wide, and for a
  // collapsed item a bar five pixels tall makes it a plus.
  RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
  RECT minus{cx - 2, cy, cx + 3, cy + 1};
  FillRect(dc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
  if (!expanded) {
    RECT bar{cx, cy - 2, cx + 1, cy + 3};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

// The same cd serves all stages, so colours the parent changed in clrText and clrTextBk at the
// item's prepaint are there for PaintRow to use.
LRESULT CustomDraw(HWND h, NMTVCUSTOMDRAW& cd, DWORD stage, HDC dc, RECT rc, Id id, UINT itemState, LPARAM lp,
                   int level) {
  FillCustomDraw(cd.nmcd, stage, dc, rc, static_cast<DWORD_PTR>(id), itemState, lp);
  cd.iLevel = level;
  return Notify(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
}

// Draws one row from left to right. The text, the child count, the image and the custom draw
// notices can all reach the parent, so after each the tree, and where needed the item, is checked
// before drawing goes on.
void PaintRow(HWND h, Tree& s, const Metrics& m, HDC dc, const Row& row, int top, DWORD pre, NMTVCUSTOMDRAW& cd) {
  const DWORD style = Style(h);
  const std::u16string text = TextOf(h, s, row.id);
  if (!Alive(h, s)) return;
  Node* n = Find(s, row.id);
  if (!n) return;
  // State and lParam are copied so that the whole row is drawn from one set of values, even if a
  // handler changes the item.
  const UINT state = n->state;
  const LPARAM lp = n->lParam;
  const Parts p = PartsOf(h, s, m, top, row.level, text);
  const bool selected = (state & TVIS_DROPHILITED) ||
                        ((state & TVIS_SELECTED) && (s.focused || (style & TVS_SHOWSELALWAYS)));
  // Without the focus, a selection kept by TVS_SHOWSELALWAYS is drawn in button face colours. A
  // drop highlight keeps the full highlight colours either way.
  const bool active = (state & TVIS_DROPHILITED) || s.focused;
  // The colours are set before the prepaint notice, which is where the parent may replace them.
  cd.clrText = selected ? GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT) : Colour(s.text, COLOR_WINDOWTEXT);
  cd.clrTextBk = selected ? GetSysColor(active ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : Colour(s.bk, COLOR_WINDOW);
  UINT cdis = 0;
  if (state & TVIS_SELECTED) cdis |= CDIS_SELECTED;
  if (row.id == s.caret && s.focused) cdis |= CDIS_FOCUS;
  LRESULT r = CDRF_DODEFAULT;
  if (pre & CDRF_NOTIFYITEMDRAW) {
    r = CustomDraw(h, cd, CDDS_ITEMPREPAINT, dc, p.row, row.id, cdis, lp, row.level);
    if (!Alive(h, s) || !Find(s, row.id)) return;
    if (r & CDRF_SKIPDEFAULT) return;
  }
  // Lines and buttons.
  const COLORREF lineC = GetSysColor(COLOR_GRAYTEXT);
  const int mid = top + m.rowH / 2;
  if (p.buttonX >= 0) {
    if (style & TVS_HASLINES) {
      // The very first item has nothing above it, so its vertical line starts at the middle. The
      // last of a list of siblings ends there likewise.
      const bool first = row.level == 0 && s.roots.front() == row.id;
      DottedH(dc, p.buttonX, p.state.left, mid, lineC);
      DottedV(dc, p.buttonX, first ? mid : top, HasNextSibling(s, row.id) ? top + m.rowH : mid + 1, lineC);
      // The lines of the ancestors that go on below this row.
      int level = row.level - 1;
      // Walks up from the parent, one indent to the left each time. With indent 19 and a root
      // column, a level 2 row has its button at 47, and its ancestors' lines are at 28 and 9, the
      // columns of their own buttons. An ancestor that is the last of its siblings has no line to
      // continue.
      for (Id anc = n->parent; anc && level >= 0; --level) {
        Node* an = Find(s, anc);
        if (!an) break;
        const int x = p.buttonX - (row.level - level) * s.indent;
        if ((level > 0 || RootButtons(h)) && HasNextSibling(s, anc)) DottedV(dc, x, top, top + m.rowH, lineC);
        anc = an->parent;
      }
    }
    if ((style & TVS_HASBUTTONS) && HasChildren(h, s, row.id)) {
      if (!Alive(h, s) || !(n = Find(s, row.id))) return;
      DrawButton(dc, p.buttonX, mid, (n->state & TVIS_EXPANDED) != 0);
    }
  }
  DrawStateImage(dc, StateImages(s), state, p.state.left, top + (m.rowH - m.state.cy) / 2, kStates);
  if (s.images[TVSIL_NORMAL]) {
    // The selected image goes by TVIS_SELECTED alone, so it shows even when the selection is not
    // highlighted for want of focus.
    const int img = ImageOf(h, s, row.id, (state & TVIS_SELECTED) != 0);
    if (!Alive(h, s)) return;
    // The list is read again because the parent may have replaced or removed it while answering.
    if (img >= 0 && s.images[TVSIL_NORMAL])
      ImageList_Draw(s.images[TVSIL_NORMAL], img, dc, p.icon.left, top + (m.rowH - m.image.cy) / 2, ILD_TRANSPARENT);
  }
  RECT sel = p.label;
  if ((style & TVS_FULLROWSELECT) && !(style & TVS_HASLINES)) sel.right = m.client.right;
  // An ordinary label needs no fill, as Paint has already laid the background. A colour set by the
  // parent in custom draw does.
  if (selected || cd.clrTextBk != Colour(s.bk, COLOR_WINDOW)) FillSolid(dc, sel, cd.clrTextBk);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, cd.clrText);
  RECT tr{p.label.left + 2, p.label.top, p.label.right, p.label.bottom};
  // While its label is edited the text is left out, so it does not show around the edit window.
  if (!(s.label.edit && s.editItem == row.id))
    DrawLineText(dc, text.c_str(), static_cast<int>(text.size()), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (row.id == s.caret && s.focused) DrawItemFocus(dc, sel);
  if (r & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, cd, CDDS_ITEMPOSTPAINT, dc, p.row, row.id, cdis, lp, row.level);
}

void Paint(HWND h, HDC dc, Tree& s) {
  const Metrics m = Measure(h, s);
  FillSolid(dc, m.client, Colour(s.bk, COLOR_WINDOW));
  NMTVCUSTOMDRAW cd{};
  // The answer decides which later notices are sent: items are announced only with
  // CDRF_NOTIFYITEMDRAW, and the end only with CDRF_NOTIFYPOSTPAINT.
  const LRESULT pre = CustomDraw(h, cd, CDDS_PREPAINT, dc, m.client, 0, 0, 0, 0);
  if (!Alive(h, s) || (pre & CDRF_SKIPDEFAULT)) return;
  HGDIOBJ oldFont = SelectObject(dc, zv::look::FontOr(s.font));
  const std::vector<Row> rows = Rows(s);
  const int f = FirstIndex(s, rows);
  for (int k = f; k < static_cast<int>(rows.size()); ++k) {
    const int top = (k - f) * m.rowH;
    // The test is on the row's top, so a last row that fits only in part is still drawn.
    if (top >= m.client.bottom) break;
    PaintRow(h, s, m, dc, rows[static_cast<size_t>(k)], top, static_cast<DWORD>(pre), cd);
    if (!Alive(h, s)) return;
  }
  SelectObject(dc, oldFont);
  if (pre & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, cd, CDDS_POSTPAINT, dc, m.client, 0, 0, 0, 0);
}

// --- Label editing ----------------------------------------------------------

// The tree's side of editing an item's label.
class TreeEditHost final : public LabelEditHost {
 public:
  // Holds the item by id and looks it up at each call, since the item may be deleted while its
  // label is edited.
  TreeEditHost(HWND h, Tree& s, Id id) : h_(h), s_(s), id_(id) {}
  bool Alive() override { return zv::controls::Alive(h_, s_); }
  bool HasItem() override { return Find(s_, id_) != nullptr; }
  // editItem makes PaintRow leave out the label and DeleteNode cancel the edit, so it has to be
  // reset when the edit ends.
  void Mark(bool editing) override { s_.editItem = editing ? id_ : 0; }
  LRESULT NotifyBegin(const std::u16string& text) override {
    // The node is read without a test, so the item must exist when this is called; EditLabel
    // checks that before it starts. NotifyEnd relies on the same.
    Node* n = Find(s_, id_);
    TVITEMW di{};
    di.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_STATE | TVIF_PARAM;
    di.hItem = Handle(id_);
    di.pszText = const_cast<char16_t*>(text.c_str());
    di.cchTextMax = static_cast<int>(text.size()) + 1;
    di.state = n->state;
    di.lParam = n->lParam;
    return NotifyDispInfo(h_, s_, TVN_BEGINLABELEDITW, TVN_BEGINLABELEDITA, di, nullptr);
  }
  LRESULT NotifyEnd(std::u16string& text, bool accept) override {
    TVITEMW di{};
    di.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
    di.hItem = Handle(id_);
    // A null text tells the parent that the edit was cancelled.
    di.pszText = accept ? reinterpret_cast<LPWSTR>(text.data()) : nullptr;
    di.cchTextMax = static_cast<int>(text.size()) + 1;
    di.lParam = Find(s_, id_)->lParam;
    return NotifyDispInfo(h_, s_, TVN_ENDLABELEDITW, TVN_ENDLABELEDITA, di, nullptr);
  }
  void Keep(std::u16string& text) override {
    // An item whose text is asked of the parent stores none. There the parent has to remember the
    // new label itself.
    if (Node* again = Find(s_, id_); again && !again->textCallback) again->text = text;
  }

 private:
  HWND h_;
  Tree& s_;
  Id id_;
};

constexpr auto EditSubclass = LabelEditProc<Tree, Get, EndEdit>;

// Prepares the item and opens an edit over its label, or returns null. Each step can notify the
// parent, so the item is checked over and over. Selecting comes first, and a refusal by the parent
// ends the attempt.
HWND EditLabel(HWND h, Tree& s, Id id) {
  KillTimer(h, kEditTimer);
  // There is one edit at a time; an open one is ended as accepted.
  if (s.label.edit) EndEdit(h, s, true);
  if (!Alive(h, s) || !Find(s, id)) return nullptr;
  // The item edited is the selected one.
  if (!SelectCaret(h, s, id, TVC_UNKNOWN) || !Alive(h, s) || !Find(s, id)) return nullptr;
  EnsureVisible(h, s, id);
  if (!Alive(h, s) || !Find(s, id)) return nullptr;
  SetFocus(h);
  const std::u16string text = TextOf(h, s, id);
  if (!Alive(h, s) || !Find(s, id)) return nullptr;
  const Metrics m = Measure(h, s);
  int top = 0, level = 0;
  // Fails if the item still has no row, for instance because the parent refused to expand an
  // ancestor.
  if (!RowTop(h, s, id, m, &top, &level)) return nullptr;
  const Parts p = PartsOf(h, s, m, top, level, text);
  RECT r = p.label;
  // Leaves 16 pixels beyond the text for typing, the same allowance WM_COMMAND uses when the edit
  // grows.
  r.right = std::max(static_cast<int>(r.right), static_cast<int>(r.left) + TextWidth(h, s, text) + 16);
  TreeEditHost host(h, s, id);
  HWND e = StartLabelEdit(h, s, host, r, text, EditSubclass);
  if (!e) return nullptr;
  InvalidateRect(h, nullptr, TRUE);
  ShowLabelEdit(e);
  return e;
}

void EndEdit(HWND h, Tree& s, bool accept, bool losingFocus) {
  // The host is built for the item marked as being edited, so callers need not know which it is.
  TreeEditHost host(h, s, s.editItem);
  EndLabelEdit(h, s, host, accept, losingFocus);
}

// --- Keys and mouse -------------------------------------------------------------

void ExpandAll(HWND h, Tree& s, Id id, int depth) {
  if (depth > 1 << 12 || !Find(s, id)) return;
  Expand(h, s, id, TVE_EXPAND, true);
  if (!Alive(h, s)) return;
  Node* n = Find(s, id);
  if (!n) return;
  const std::vector<Id> kids = n->kids;
  for (Id k : kids) {
    ExpandAll(h, s, k, depth + 1);
    if (!Alive(h, s)) return;
  }
}

void KeyDown(HWND h, Tree& s, UINT vk) {
  NMTVKEYDOWN kd{};
  kd.wVKey = static_cast<WORD>(vk);
  // The parent's answer is not used: the key takes effect regardless. The rows are listed after
  // this notice because the handler may have changed them.
  Notify(h, &kd.hdr, TVN_KEYDOWN);
  if (!Alive(h, s)) return;
  const DWORD style = Style(h);
  const std::vector<Row> rows = Rows(s);
  if (rows.empty()) return;
  int k = RowIndex(rows, s.caret);
  const Id cur = s.caret;
  auto go = [&](int j) {
    // Up on the first row therefore selects that row again, which merely brings it into view.
    j = std::clamp(j, 0, static_cast<int>(rows.size()) - 1);
    SelectCaret(h, s, rows[static_cast<size_t>(j)].id, TVC_BYKEYBOARD);
  };
  const int per = PerPage(Measure(h, s));
  switch (vk) {
    case VK_UP: go(k < 0 ? 0 : k - 1); break;
    case VK_DOWN: go(k < 0 ? 0 : k + 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(static_cast<int>(rows.size()) - 1); break;
    // A page step is one less than the page, so one row stays in view for orientation: 10 rows to
    // a page move the selection by 9. With nothing selected, the first row is taken.
    case VK_PRIOR: go(k < 0 ? 0 : k - std::max(1, per - 1)); break;
    case VK_NEXT: go(k < 0 ? 0 : k + std::max(1, per - 1)); break;
    case VK_LEFT: {
      Node* n = Find(s, cur);
      if (!n) break;
      // The first Left collapses an expanded item and the next goes to its parent. Right likewise
      // expands first and then enters the first child.
      if ((n->state & TVIS_EXPANDED) && !n->kids.empty()) Expand(h, s, cur, TVE_COLLAPSE, true);
      else if (n->parent) SelectCaret(h, s, n->parent, TVC_BYKEYBOARD);
      break;
    }
    case VK_RIGHT: {
      Node* n = Find(s, cur);
      if (!n) break;
      if (!(n->state & TVIS_EXPANDED)) Expand(h, s, cur, TVE_EXPAND, true);
      else if (!n->kids.empty()) SelectCaret(h, s, n->kids.front(), TVC_BYKEYBOARD);
      break;
    }
    case VK_ADD: Expand(h, s, cur, TVE_EXPAND, true); break;
    case VK_SUBTRACT: Expand(h, s, cur, TVE_COLLAPSE, true); break;
    case VK_MULTIPLY: ExpandAll(h, s, cur, 0); break;
    case VK_F2:
      if (style & TVS_EDITLABELS) EditLabel(h, s, cur);
      break;
    case VK_SPACE:
      if ((style & TVS_CHECKBOXES) && Find(s, cur)) ToggleCheck(h, s, cur);
      break;
    case VK_RETURN: {
      NMHDR hdr{};
      Notify(h, &hdr, NM_RETURN);
      break;
    }
    default: break;
  }
}

void ButtonDown(HWND h, Tree& s, POINT pt, bool right, bool dbl) {
  KillTimer(h, kEditTimer);
  // Noted before SetFocus, because a click that merely brings the focus to the tree must not start
  // a label edit.
  const bool hadFocus = s.focused;
  if (s.label.edit) EndEdit(h, s, true);
  if (!Alive(h, s)) return;
  if (GetFocus() != h) SetFocus(h);
  if (!Alive(h, s)) return;
  TVHITTESTINFO ht{};
  ht.pt = pt;
  const Id id = HitTest(h, s, ht);
  if (!Alive(h, s)) return;
  // With TVS_FULLROWSELECT the space left and right of the label counts as the item too. The
  // button does not, so it still toggles.
  const bool fullRow = (Style(h) & TVS_FULLROWSELECT) && (ht.flags & (TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT));
  const bool onItem = id && ((ht.flags & TVHT_ONITEM) || fullRow);
  if (dbl) {
    // The release that follows a double click then finds no press and sends no second click.
    s.press.active = false;
    NMHDR hdr{};
    const LRESULT handled = Notify(h, &hdr, right ? NM_RDBLCLK : NM_DBLCLK);
    if (!Alive(h, s) || handled || right) return;
    if (id && (onItem || (ht.flags & TVHT_ONITEMBUTTON))) Expand(h, s, id, TVE_TOGGLE, true);
    return;
  }
  // The button acts on the press itself. No press is recorded, so nothing is selected or dragged
  // from it.
  if (!right && id && (ht.flags & TVHT_ONITEMBUTTON)) {
    Expand(h, s, id, TVE_TOGGLE, true);
    return;
  }
  s.pressItem = onItem ? id : 0;
  s.pressHit = ht.flags;
  BeginPress(s.press, pt, right);
  s.press.active = true;
  // An edit needs a left press on the label of the item already selected, in a tree that had the
  // focus. The first click on an item thus selects and a later one edits. ButtonUp only starts the
  // timer for it.
  s.press.editOnRelease = !right && onItem && hadFocus && id == s.caret && (ht.flags & TVHT_ONITEMLABEL) &&
                    (Style(h) & TVS_EDITLABELS);
  SetCapture(h);
}

void MouseMove(HWND h, Tree& s, POINT pt, WPARAM keys) {
  // A press on empty space has no item and never starts a drag.
  if (!s.press.active || s.press.dragged || !s.pressItem || !MoveDrags(s.press, pt, keys)) return;
  PressDragged(h, s.press);
  if (!Alive(h, s) || (Style(h) & TVS_DISABLEDRAGDROP) || !Find(s, s.pressItem)) return;
  const bool right = s.press.right;
  NotifyTree(h, s, right ? TVN_BEGINRDRAGW : TVN_BEGINDRAGW, right ? TVN_BEGINRDRAGA : TVN_BEGINDRAGA, 0, 0,
             s.pressItem, s.press.point);
}

void ButtonUp(HWND h, Tree& s, POINT pt, bool right) {
  if (!s.press.active || s.press.right != right) return;
  // Cleared before the capture is released and the parent told, so that messages arriving in
  // between do not take the press as still under way.
  s.press.active = false;
  const Id id = s.pressItem;
  const UINT hit = s.pressHit;
  if (GetCapture() == h) ReleaseCapture();
  if (!Alive(h, s)) return;
  NMHDR hdr{};
  const LRESULT handled = Notify(h, &hdr, right ? NM_RCLICK : NM_CLICK);
  if (!Alive(h, s) || handled) return;
  if (right) {
    SendContextMenu(h, pt);
    return;
  }
  // The item may have been deleted by the click's handler, or the press was on empty space, where
  // id is 0.
  if (!Find(s, id)) return;
  if ((hit & TVHT_ONITEMSTATEICON) && (Style(h) & TVS_CHECKBOXES)) {
    ToggleCheck(h, s, id);
    return;
  }
  if (s.press.editOnRelease && id == s.caret) {
    // The wait lets a double click come first; ButtonDown stops the timer, so a double click
    // toggles the item without opening an edit.
    SetTimer(h, kEditTimer, GetDoubleClickTime(), nullptr);
    return;
  }
  SelectCaret(h, s, id, TVC_BYMOUSE);
}

// The two item records differ only in the type of the text pointer, so the bytes can be copied.
// The pointer still leads to narrow text, and ApplyItem must be told so with wide set to false.
template <class ITEM>
TVITEMW AsWide(const ITEM* in) {
  TVITEMW w{};
  std::memcpy(&w, in, sizeof(w));
  return w;
}

LRESULT TreeViewProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  Tree* s = Get(h);
  if (!s) {
    // The state is created at WM_NCCREATE and freed at WM_NCDESTROY. Messages before and after
    // that find none and go to the default procedure.
    if (msg == WM_NCCREATE) {
      s = new Tree;
      SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(s));
    }
    return DefWindowProcW(h, msg, w, l);
  }
  static constexpr ItemViewProcs<Tree> kProcs{Paint, ButtonDown, ButtonUp, MouseMove};
  // The shared item view handling goes first and may finish a message, so the cases below see only
  // what it leaves.
  if (LRESULT r = 0; ItemViewMessage(h, *s, kProcs, msg, w, l, &r)) return r;
  switch (msg) {
    case WM_CREATE:
      s->unicode = AskNotifyFormat(h, GetParent(h));
      if (Style(h) & TVS_CHECKBOXES) MakeCheckImages(*s, kStates);
      return 0;
    case WM_DESTROY:
      // The edit goes first, then the items, at a time when the window and the parent can still
      // exchange messages, so each item gets its TVN_DELETEITEM.
      if (s->label.edit) EndEdit(h, *s, false);
      if (Alive(h, *s)) DeleteItem(h, *s, TVI_ROOT);
      return 0;
    case WM_NCDESTROY: {
      // The slot is cleared before the state is deleted, so Get returns null and Alive is false
      // for anything that comes later.
      SetWindowLongPtrW(h, 0, 0);
      // Only the check box images the control made itself are destroyed. Lists set with
      // TVM_SETIMAGELIST stay the caller's.
      if (s->checkImages) ImageList_Destroy(s->checkImages);
      delete s;
      return DefWindowProcW(h, msg, w, l);
    }
    case WM_COMMAND:
      // The edit grows with the label typed into it.
      if (s->label.edit && reinterpret_cast<HWND>(l) == s->label.edit && HIWORD(w) == EN_CHANGE) {
        const std::u16string t = EditText(s->label.edit);
        RECT r{};
        GetWindowRect(s->label.edit, &r);
        const int want = TextWidth(h, *s, t) + 16;
        // The edit grows but does not shrink again when text is removed.
        if (want > r.right - r.left)
          SetWindowPos(s->label.edit, nullptr, 0, 0, want, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(w);
      if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SIZE: ClampFirst(h, *s); InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_STYLECHANGED:
      if (w == static_cast<WPARAM>(GWL_STYLE)) {
        const auto* ss = reinterpret_cast<const STYLESTRUCT*>(l);
        if (ss && (ss->styleNew & TVS_CHECKBOXES) && !(ss->styleOld & TVS_CHECKBOXES)) UseCheckBoxes(h, *s);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN: KeyDown(h, *s, static_cast<UINT>(w)); return 0;
    case WM_CHAR: return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window abandons the press, so a later release does not count
      // as a click.
      s->press.active = false;
      return 0;
    case WM_TIMER:
      if (w == kEditTimer) {
        // A window timer repeats until it is killed, and one edit is wanted. The item edited is
        // the one selected now, which may not be the one clicked.
        KillTimer(h, kEditTimer);
        if (Find(*s, s->caret)) EditLabel(h, *s, s->caret);
        return 0;
      }
      return DefWindowProcW(h, msg, w, l);
    case WM_MOUSEWHEEL: {
      // One notch is 120 units and moves three rows; turning towards the user is negative. A delta
      // of -240 is -2 notches and moves the first row down by six.
      const int notches = static_cast<short>(HIWORD(w)) / 120;
      const std::vector<Row> rows = Rows(*s);
      if (rows.empty()) return 0;
      const int k = std::clamp(FirstIndex(*s, rows) - 3 * notches, 0, static_cast<int>(rows.size()) - 1);
      s->first = rows[static_cast<size_t>(k)].id;
      ClampFirst(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }

    case TVM_INSERTITEMW: return InsertItem(h, *s, reinterpret_cast<const TVINSERTSTRUCTW*>(l), true);
    case TVM_INSERTITEMA: {
      const auto* in = reinterpret_cast<const TVINSERTSTRUCTA*>(l);
      if (!in) return 0;
      TVINSERTSTRUCTW wi{};
      std::memcpy(&wi, in, sizeof(wi));
      return InsertItem(h, *s, &wi, false);
    }
    case TVM_DELETEITEM: return DeleteItem(h, *s, reinterpret_cast<HTREEITEM>(l));
    case TVM_GETITEMW: return GetItem(h, *s, reinterpret_cast<TVITEMW*>(l), true);
    case TVM_GETITEMA: return GetItem(h, *s, reinterpret_cast<TVITEMW*>(l), false);
    case TVM_SETITEMW: return SetItem(h, *s, reinterpret_cast<const TVITEMW*>(l), true);
    case TVM_SETITEMA: {
      if (!l) return FALSE;
      const TVITEMW wi = AsWide(reinterpret_cast<const TVITEMA*>(l));
      return SetItem(h, *s, &wi, false);
    }
    case TVM_GETITEMSTATE: {
      Node* n = Find(*s, reinterpret_cast<HTREEITEM>(w));
      return n ? (n->state & static_cast<UINT>(l)) : 0;
    }
    case TVM_GETNEXTITEM: return GetNextItem(*s, static_cast<UINT>(w), reinterpret_cast<HTREEITEM>(l));
    case TVM_SELECTITEM: return Select(h, *s, static_cast<UINT>(w), IdOf(reinterpret_cast<HTREEITEM>(l)), TVC_UNKNOWN);
    case TVM_EXPAND: return Expand(h, *s, IdOf(reinterpret_cast<HTREEITEM>(l)), static_cast<UINT>(w), false);
    case TVM_GETCOUNT: return static_cast<LRESULT>(s->nodes.size());
    case TVM_GETVISIBLECOUNT: return PerPage(Measure(h, *s));
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r) return FALSE;
      HTREEITEM item;
      // The caller passes the item's handle in the first bytes of the rectangle that receives the
      // answer, so it must be copied out before the rectangle is written.
      std::memcpy(&item, r, sizeof(item));
      const Id id = IdOf(item);
      if (!Find(*s, id)) return FALSE;
      const Metrics m = Measure(h, *s);
      int top = 0, level = 0;
      if (!RowTop(h, *s, id, m, &top, &level)) return FALSE;
      const std::u16string text = TextOf(h, *s, id);
      if (!Alive(h, *s) || !Find(*s, id)) return FALSE;
      const Parts p = PartsOf(h, *s, m, top, level, text);
      *r = w ? p.label : p.row;
      return TRUE;
    }
    case TVM_HITTEST: {
      auto* ht = reinterpret_cast<TVHITTESTINFO*>(l);
      if (!ht) return 0;
      return reinterpret_cast<LRESULT>(Handle(HitTest(h, *s, *ht)));
    }
    case TVM_ENSUREVISIBLE: return EnsureVisible(h, *s, IdOf(reinterpret_cast<HTREEITEM>(l)));
    case TVM_SORTCHILDREN: {
      HTREEITEM item = reinterpret_cast<HTREEITEM>(l);
      const Id id = (!item || item == TVI_ROOT) ? 0 : IdOf(item);
      if (id && !Find(*s, id)) return FALSE;
      SortList(h, *s, id, w != 0);
      if (Alive(h, *s)) InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TVM_SETIMAGELIST: {
      // Other values of w would index beyond the two lists used here.
      if (w != TVSIL_NORMAL && w != TVSIL_STATE) return 0;
      HIMAGELIST old = s->images[w];
      s->images[w] = reinterpret_cast<HIMAGELIST>(l);
      ClampFirst(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      // The previous list is handed back and not destroyed, so the caller can dispose of it.
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST:
      if (w == TVSIL_NORMAL) return reinterpret_cast<LRESULT>(s->images[TVSIL_NORMAL]);
      if (w == TVSIL_STATE) return reinterpret_cast<LRESULT>(StateImages(*s));
      return 0;
    case TVM_EDITLABELW:
    case TVM_EDITLABELA: return reinterpret_cast<LRESULT>(EditLabel(h, *s, IdOf(reinterpret_cast<HTREEITEM>(l))));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(s->label.edit);
    case TVM_ENDEDITLABELNOW: {
      if (!s->label.edit) return FALSE;
      // A non-zero w cancels the edit, and 0 accepts the text.
      EndEdit(h, *s, w == 0);
      return TRUE;
    }
    case TVM_SETINDENT:
      s->indent = std::clamp(static_cast<int>(w), 4, 1000);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TVM_GETINDENT: return s->indent;
    case TVM_SETITEMHEIGHT: {
      // The old height is measured before the change, and is the real one in use even when it was
      // computed from the font.
      const int old = Measure(h, *s).rowH;
      int cy = static_cast<int>(static_cast<short>(LOWORD(w)));
      if (cy == -1) {
        s->itemHeight = -1;
      } else {
        cy = std::clamp(cy, 1, 32767);
        // Rounds down to even, so 17 becomes 16. A height of 1 is left alone, since rounding would
        // make it 0.
        if (!(Style(h) & TVS_NONEVENHEIGHT) && cy > 1) cy &= ~1;
        s->itemHeight = cy;
      }
      ClampFirst(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TVM_GETITEMHEIGHT: return Measure(h, *s).rowH;
    case TVM_SETBKCOLOR: {
      const COLORREF old = s->bk == CLR_DEFAULT ? static_cast<COLORREF>(-1) : s->bk;
      // To callers -1 means the default colour, which is kept here as CLR_DEFAULT; it is
      // translated on the way in and out.
      s->bk = static_cast<COLORREF>(l) == static_cast<COLORREF>(-1) ? CLR_DEFAULT : static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      // Widening through a signed 32-bit type makes the default come back as -1 where LRESULT has
      // 64 bits, rather than as 4294967295.
      return static_cast<LRESULT>(static_cast<int32_t>(old));
    }
    case TVM_GETBKCOLOR: return s->bk == CLR_DEFAULT ? -1 : static_cast<LRESULT>(s->bk);
    case TVM_SETTEXTCOLOR: {
      const COLORREF old = s->text == CLR_DEFAULT ? static_cast<COLORREF>(-1) : s->text;
      s->text = static_cast<COLORREF>(l) == static_cast<COLORREF>(-1) ? CLR_DEFAULT : static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(static_cast<int32_t>(old));
    }
    case TVM_GETTEXTCOLOR: return s->text == CLR_DEFAULT ? -1 : static_cast<LRESULT>(s->text);
    default: return DefWindowProcW(h, msg, w, l);
  }
}

}  // namespace

void RegisterTreeView() {
  // Without CS_DBLCLKS the window would get no double-click messages, and the second click would
  // count as a plain press.
  RegisterControlClass(WC_TREEVIEWW, TreeViewProc, CS_DBLCLKS | CS_GLOBALCLASS, IDC_ARROW);
}

}  // namespace zv::controls
