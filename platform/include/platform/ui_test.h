// The test driver: finds windows, acts on them as a user would and reads
// what they show.
//
// Every action goes through the input side of the window manager's present
// port, as a person's input does: a click moves the pointer over the window
// (WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE), presses and releases the
// button, then the driver runs the calling thread's messages until nothing
// is left to do. Call it on the thread that owns the windows.
//
// Later parts add snapshots, dialog items and control actions (list view,
// tree and tab items, up-downs ...) on top of these functions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/winuser.h"

// A tree view item (platform/commctrl_treeview.h).
struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

namespace zv::ui {

// --- Finding windows --------------------------------------------------------

// A visible top-level window of this process whose text is `caption`.
HWND FindByCaption(const std::u16string& caption);
// The first window of a class (name without case) among the descendants of
// `root` (null: all windows of the process, top-level ones first).
HWND FindByClass(const std::u16string& className, HWND root = nullptr);
// The first descendant of `root` with the child id.
HWND FindById(HWND root, int id);
// The first descendant of `root` (null: all windows) whose text is `text`.
HWND FindByText(HWND root, const std::u16string& text);

// --- Acting as a user -------------------------------------------------------

enum Modifiers : unsigned { kNone = 0, kShift = 1, kControl = 2, kAlt = 4 };

// The client point of a window (the centre when none is given), in the
// window's own client coordinates (mirrored windows count from the right).
void Click(HWND h);
void Click(HWND h, POINT client);
void RightClick(HWND h, POINT client);
void DoubleClick(HWND h, POINT client);
// Presses at `from`, moves in steps to `to` and releases there.
void Drag(HWND h, POINT from, POINT to, int steps = 4);
// Moves the pointer over the point.
void Hover(HWND h, POINT client);
// Turns the wheel by `notches` (positive: away from the user).
void Wheel(HWND h, int notches);
// Types text on the US layout: each character as its key (with Shift where
// the layout needs it); characters the layout has no key for arrive as
// WM_CHAR at the focus window.
void Type(const std::u16string& text);
// Presses and releases a key with modifiers.
void Press(BYTE vk, unsigned modifiers = kNone);
void KeyDown(BYTE vk);
void KeyUp(BYTE vk);

// --- Reading ----------------------------------------------------------------

std::u16string Text(HWND h);
HWND Focus();
HWND Active();
// Screen rectangles of the window and of its client area.
RECT WindowRect(HWND h);
RECT ClientRect(HWND h);
// One line a window, children indented by two spaces:
//   <class> "<text>" id=<id> (<left>,<top>,<right>,<bottom>) [hidden] [disabled] [focus]
// with the window rectangle in its parent's client coordinates.
std::string Dump(HWND root);

// --- Time and messages ------------------------------------------------------

// Runs the calling thread's messages (sent, posted, input, paints, due
// timers) until none is left or `limit` were run; returns how many ran.
int PumpUntilIdle(int limit = 100000);
// Moves the manual clock forward (the platform's clock must be manual) in
// steps no longer than `step` ms, running what falls due after each step.
void AdvanceClock(uint64_t milliseconds, uint64_t step = 10);

// A message as the spy saw it reach a window procedure.
struct SpiedMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Records the messages delivered to a window (or to all windows with null)
// on any thread, while it lives.
class MessageSpy {
 public:
  explicit MessageSpy(HWND only = nullptr);
  ~MessageSpy();
  MessageSpy(const MessageSpy&) = delete;
  MessageSpy& operator=(const MessageSpy&) = delete;
  // The messages so far, and forgets them.
  std::vector<SpiedMessage> Take();
  // Only the message numbers.
  std::vector<UINT> TakeNumbers();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// --- Menus (test_driver_menu.cpp) ---------------------------------------------

// The open popup menus (windows of the class "#32768"), outermost first.
std::vector<HWND> OpenMenus();
// Moves the pointer onto an item of an open popup menu, or of a window's
// menu bar (`owner` given), and clicks it; false when the item is not shown.
bool ClickMenuItem(HMENU menu, UINT position, HWND owner = nullptr);

// The top-level windows the headless present port was told are shown, in
// the order they were first shown (the driver's port is in use from the
// first call of this header's functions until another port is set).
std::vector<HWND> ShownTopLevelWindows();

// Makes the headless port say that a person answers the windows, as a
// presenter's does: a common dialog no script answers is then shown (the
// platform's own dialog) and waits for the test's clicks and keys instead
// of being cancelled at once. Off until turned on.
void PretendPersonAnswers(bool on);

// --- List views (test_driver_listview.cpp) ---------------------------------

// The centre of an item's label (sub-item 0) or of a sub-item's cell, in the
// list view's client coordinates; the item is scrolled into view first.
POINT ListViewItemPoint(HWND lv, int item, int subItem = 0);
void ClickListViewItem(HWND lv, int item, int subItem = 0);
void DoubleClickListViewItem(HWND lv, int item, int subItem = 0);
void RightClickListViewItem(HWND lv, int item, int subItem = 0);
void HoverListViewItem(HWND lv, int item, int subItem = 0);
// Selects the item by a click, starts label editing with F2, types the text
// and presses Enter (commit) or Esc. False when no edit control came up.
bool EditListViewLabel(HWND lv, int item, const std::u16string& text, bool commit = true);
int ListViewItemCount(HWND lv);
// The text shown (callback texts asked of the parent).
std::u16string ListViewItemText(HWND lv, int item, int subItem = 0);
// Every item's text of column 0, in order.
std::vector<std::u16string> ListViewItems(HWND lv);
UINT ListViewItemState(HWND lv, int item, UINT mask = 0xFFFFFFFFu);
std::vector<int> ListViewSelection(HWND lv);
// The check box's state image is the checked one (index 2).
bool ListViewChecked(HWND lv, int item);
// The pixels of a top-level window's surface; with popups, the visible
// popups over it (the drag image among them) drawn in, their see-through
// pixels left out. With ZV_LAYOUT_CHECK set (the test runs set it) the
// window's LayoutFaults are written to stderr first, and with
// ZV_LAYOUT_CHECK=1 any fault makes the snapshot fail.
bool SnapshotPixels(HWND top, bool popups, std::vector<uint32_t>* pixels, int* width, int* height);
// What a person would see wrong in the window's layout, one line each (empty
// when nothing): a control's text wider (or, wrapped, taller) than its
// control at the control's font; two visible sibling controls over one
// another, unless one of them holds the other (a group box, a tab control
// under its pages, a static frame, rectangle or etched line, a picture
// static under the statics drawn with it); a visible control reaching outside its parent's client
// area. Child windows are checked at every depth.
std::vector<std::string> LayoutFaults(HWND top);

// --- List boxes, combo boxes and ComboBoxEx controls --------------------------
// (test_driver_lists.cpp) `control` is a list box, a combo box, a combo
// box's list or a ComboBoxEx.

// The items' texts, in order.
std::vector<std::u16string> ListItems(HWND control);
// The selected items (at most one for single selection and combo boxes).
std::vector<int> ListSelection(HWND control);
// The first item whose text is `text` (case ignored), or -1.
int FindListItem(HWND control, const std::u16string& text);
// Chooses an item as a user does: a list box's item is scrolled into view
// and clicked; a combo box's list is opened by a click (simple combo boxes
// show theirs) and the item clicked in it. False when there is no such item
// or the combo box's list did not open. A list view's item is clicked.
bool SelectListItem(HWND control, int index);
bool SelectListItem(HWND control, const std::u16string& text);
// Adds an item to the selection of a multi-select list box as a user does:
// a Ctrl+click (LBS_EXTENDEDSEL) or a click (LBS_MULTIPLESEL) on it, none
// when it is selected already. False for a list that takes one item, a
// combo box, or no such item.
bool AddListItem(HWND control, int index);
// Opens a combo box's drop-down list with a click on the combo box (on its
// button for a drop-down combo box); the open list, or null.
HWND OpenDropDown(HWND combo);
// The open drop-down list of a combo box, or null when it is closed.
HWND DroppedList(HWND combo);

// --- Bars and strips: tabs, up-downs, trackbars, tooltips -------------------

// Clicks, or moves the pointer over, the middle of a tab control's item.
// False when the item does not exist.
bool ClickTab(HWND tab, int index);
bool HoverTab(HWND tab, int index);
// Clicks an up-down's up arrow `steps` times (its down arrow for negative
// steps); the right and left arrows of a horizontal one.
void StepUpDown(HWND updown, int steps);
// Drags a trackbar's thumb to where `value` lies on its channel.
void DragTrackbar(HWND trackbar, int value);
// The tip a tooltip of this process shows now (the first one found).
struct ShownTooltip {
  HWND tooltip = nullptr;
  std::u16string text;
  std::u16string title;
  int icon = 0;  // TTI_ value, -1 for an icon handle
  RECT rect{};   // screen rectangle
  bool balloon = false;
};
bool ReadTooltip(ShownTooltip* tip);

// --- Tree views (test_driver_treeview.cpp) ---------------------------------

// The start of an item's label, of its button and of its state image (check
// box), in the tree view's client coordinates; the item is scrolled into
// view first (its ancestors expanded).
POINT TreeViewItemPoint(HWND tv, HTREEITEM item);
POINT TreeViewButtonPoint(HWND tv, HTREEITEM item);
POINT TreeViewStateImagePoint(HWND tv, HTREEITEM item);
void ClickTreeViewItem(HWND tv, HTREEITEM item);
void DoubleClickTreeViewItem(HWND tv, HTREEITEM item);
void RightClickTreeViewItem(HWND tv, HTREEITEM item);
void HoverTreeViewItem(HWND tv, HTREEITEM item);
void ClickTreeViewButton(HWND tv, HTREEITEM item);
void ClickTreeViewCheckBox(HWND tv, HTREEITEM item);
// Expands (or collapses) as a user does: a click on the button, else a
// double click on the label. True when the item ends in that state.
bool ExpandTreeViewItem(HWND tv, HTREEITEM item, bool expand = true);
// Selects the item by a click, starts label editing (a second click or F2),
// types the text and presses Enter (commit) or Esc. False when no edit
// control came up.
bool EditTreeViewLabel(HWND tv, HTREEITEM item, const std::u16string& text, bool commit = true);
int TreeViewItemCount(HWND tv);
// The text shown (callback texts asked of the parent).
std::u16string TreeViewItemText(HWND tv, HTREEITEM item);
// Every item's text in tree order, two spaces of indent per level.
std::vector<std::u16string> TreeViewItems(HWND tv);
// The first item in tree order with this text, or null.
HTREEITEM FindTreeViewItem(HWND tv, const std::u16string& text);
UINT TreeViewItemState(HWND tv, HTREEITEM item, UINT mask = 0xFFFFFFFFu);
HTREEITEM TreeViewSelection(HWND tv);
// The check box's state image is the checked one (index 2).
bool TreeViewChecked(HWND tv, HTREEITEM item);

// --- Property sheets (test_driver_propsheet.cpp) ---------------------------

// Runs `script` once inside the next property sheet's modal loop on this
// thread (PropertySheet, CommonPropertySheetUIW), when the sheet first has
// nothing left to do; the sheet is given. A sheet the script leaves open is
// cancelled when the script returns, so a test never waits on it.
void WhenSheetShown(std::function<void(HWND sheet)> script);
// Shows a page as a user does: a click on its tab (by index, or by the
// tab's text). False when there is no such tab.
bool SelectSheetPage(HWND sheet, int index);
bool SelectSheetPage(HWND sheet, const std::u16string& caption);
// Clicks one of the sheet's buttons: IDOK, IDCANCEL, 0x3021 (Apply) or
// IDHELP. False when the button is not there, hidden or disabled.
bool PressSheetButton(HWND sheet, int id);
// The page shown (PSM_GETCURRENTPAGEHWND; null once the sheet has ended)
// and the tab selected.
HWND SheetCurrentPage(HWND sheet);
int SheetPageIndex(HWND sheet);
// Presses a key with modifiers and runs the messages through the sheet's
// dialog manager, as the sheet's modal loop does (Ctrl+Tab, Enter, Esc ...).
void PressSheetKey(HWND sheet, BYTE vk, unsigned modifiers = kNone);

// --- Acting from inside a modal loop ------------------------------------------

// Runs a function once the next message loop of this thread dispatches: a
// message posted to a message-only window before a dialog is created is
// dispatched by the dialog's own modal loop. The function runs at most once;
// one that has not run when the object goes is dropped.
class InLoop {
 public:
  InLoop();
  ~InLoop();
  InLoop(const InLoop&) = delete;
  InLoop& operator=(const InLoop&) = delete;
  void Then(std::function<void()> f);

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace zv::ui
