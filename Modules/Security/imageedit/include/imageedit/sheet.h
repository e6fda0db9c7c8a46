// The controller of one drawing: its object list (paint order), the
// selection, the one-level undo and redo snapshots, the modified flag, the
// clipboard payload of the private format, the nudge, the default place of
// new objects and drawing the whole sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imageedit/context.h"
#include "imageedit/draw_kit.h"
#include "imageedit/grid.h"
#include "imageedit/objects.h"
#include "platform/devmode.h"
#include "platform/types.h"

// Command ids whose enabling the sheet decides.
enum CPESheetCommand : UINT {
  kCmdNudgeUp = 1557,
  kCmdNudgeDown = 1558,
  kCmdNudgeLeft = 1559,
  kCmdNudgeRight = 1560,
  kCmdCut = 2792,
  kCmdCopy = 2793,
  kCmdUndo = 2796,
  kCmdRedo = 2797,
  kCmdPaste = 2838,
};

class CCPESheetWnd : public CCPEDrawKit {
 public:
  static constexpr const char* kClipboardFormat = "WLBX_OBJ_DATA";
  static constexpr UINT kNotifyMessage = 0x401;
  static constexpr UINT_PTR kPrepareTimer = 1000;

  explicit CCPESheetWnd(MieEditContext* document);
  ~CCPESheetWnd() override;

  HWND Window = nullptr;
  UINT ClipboardFormat = 0;
  MieEditContext* Document;
  POINT NextInsert{100, 100};
  std::vector<std::unique_ptr<CCPEObject>> Objects;
  // Each the concatenation of the objects' serial forms in list order.
  std::vector<BYTE> UndoSnapshot;
  std::vector<BYTE> RedoSnapshot;
  bool HasUndo = false;
  bool HasRedo = false;
  bool Modified = false;
  bool AnySelected = false;
  // The text object being edited in place, if any (its EDIT control takes
  // cut, copy, undo and redo).
  CCPEObject* EditingText = nullptr;
  // Whether the image window shows its vertical and horizontal scroll bars.
  bool VerticalBar = false;
  bool HorizontalBar = false;

  // index < 0: every object. Both notify the main window.
  bool Select(int index);
  bool Deselect(int index);
  int FirstSelected() const;
  void ClearMoving(int index);
  int SelectedCount() const;

  // Serial forms of the list and back. A restore reads within the bytes;
  // an unknown kind or a record passing the end stops it (objects restored
  // before stay) and answers false.
  std::vector<BYTE> Serialise() const;
  bool Rebuild(const std::vector<BYTE>& snapshot);
  // Only while the sheet window exists: frees the undo snapshot (and the
  // redo one when asked), takes a new one, notifies and sets Modified.
  void TakeUndoSnapshot(bool discardRedo);
  void TakeRedoSnapshot();
  void DiscardSnapshots();
  bool Undo();
  bool Redo();

  // Posts 0x401 to the top-level ancestor unless one is already waiting.
  void NotifyMain();
  void Refresh(bool invalidateAll);
  void InvalidateObject(int index);
  bool CommandEnabled(UINT command) const;

  // The private clipboard payload: u16 count, then each selected object's
  // serial form in list order.
  std::vector<BYTE> ClipboardPayload() const;
  bool CopyToClipboard();
  // Appends the payload's objects, selected (the others deselected). The
  // payload is read only within its size; a record that passes the end, a
  // kind outside 1-6 or a count above the records present ends the paste
  // with false (objects read before stay). No snapshot is taken here.
  bool AppendPayload(const BYTE* payload, size_t size);

  void Nudge(UINT command);
  CPEFrame DefaultFrame(int kind);
  // The parent's client area in dots, within the page.
  RECT VisibleArea() const;
  // Fills the page at the document's scale with the window colour, then
  // prepares and draws every object in list order.
  void DrawAll(HDC dc);
  // Prints the page onto a raster printer that copies bitmaps: drawn at the
  // printer's resolution (settings' vertical resolution, else the device's,
  // over the drawing's) into a black-and-white bitmap, copied in tiles.
  // False, nothing copied, for another device or a failed object; false when
  // no tiling round (n, 2n, ... below 64 tiles per side) copied every tile.
  bool Print(HDC printer, const DEVMODEW* settings);

  // Destroys every object (no snapshot, no redraw).
  void DestroyAll();

  // --- the sheet commands ---------------------------------------------------
  // Adds an object of the kind at its default frame (value: field type,
  // image file path or text); false, nothing changed, when it cannot be made.
  bool InsertObject(int kind, const void* value, bool keepSelection);
  // An undo snapshot, every object destroyed; the drawing counts as unmodified.
  void ClearObjects();
  void ClearDrawing();
  void DeleteSelected();
  void Cut();
  // The private format, then text, then a bitmap from the clipboard, as one
  // undo step; false (and a message) when something could not be pasted.
  bool Paste();
  bool UndoCommand();
  bool RedoCommand();
  void SelectNext();
  void SelectPrevious();
  void SelectAll();
  // Runs the property dialog over the selection and, on OK, applies the
  // edited properties to every selected object as one undo step.
  void EditProperties();
  // Align (2820, 2822, 2823, 2824, 2834, 2835) and order (2827, 2829, 2836,
  // 2837) commands about the key object.
  void Arrange(UINT command);

  // The most recently newly selected object, -1 for none.
  int Key = -1;

  double ZoomScale() const;

  // --- the sheet window "WLBX Sheet Wnd" -------------------------------------
  struct Handle {
    RECT Rect;  // client pixels, edges included
    int Index;  // 0 top-left, clockwise to 7 left; a line's start 0, end 4
    CCPEObject* Object;
  };
  static constexpr const char16_t* kWindowClass = u"WLBX Sheet Wnd";
  enum DragModes { kDragIdle = 0, kDragMoving = 1, kDragResizing = 2, kDragBand = 3 };

  POINT DragStart{-1, -1};
  POINT LastPointer{0, 0};
  POINT CurrentPointer{0, 0};
  int DragMode = kDragIdle;
  LPCWSTR CursorId = nullptr;  // the arrow
  int ActiveHandle = -1;
  // Set at a move's start when it began mostly vertically: Shift then keeps
  // the move vertical.
  bool AxisLock = false;
  std::vector<Handle> Handles;
  HWND NextViewer = nullptr;

  // A child of the parent (the image window; any window in the tests).
  bool CreateSheetWindow(HWND parent);
  static LRESULT SheetWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PaintSheet();
  void OnLeftButtonDown(WPARAM keys, int x, int y);
  void OnLeftButtonUp(WPARAM keys, int x, int y);
  void OnLeftDoubleClick(WPARAM keys, int x, int y);
  // Moves the selection with the pointer (dots), or follows the rubber band.
  void OnMouseMove(WPARAM keys, int x, int y);
  void RestartPrepareTimer();
  void OnPrepareTimer();
  // In-place text editing in an EDIT control over a text object.
  bool BeginTextEdit(int index);
  bool EndTextEdit(int index);
  HWND FindTextEdit() const;
  // Left and top down to multiples of 8, the right edge 8 - right mod 8 on.
  static RECT WidenUpdateRect(RECT r);
  // The dots of a client point, int(x / s).
  POINT ToDots(int x, int y) const;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Applies the active handle's drag to the object's saved frame.
  void Resize(CCPEObject& object, bool ctrl);
  // While moving or resizing: a scroll step of the parent when the pointer
  // (client pixels) is outside the parent's client area.
  void AutoScroll(int x, int y) const;
  // The pointer's dots (and the drag's) in the editor's status bar.
  void ShowPointer(POINT current) const;
  void Finish();
  void ShowFailure() const;
  bool suspendSnapshots_ = false;
};
