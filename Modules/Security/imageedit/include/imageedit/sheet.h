// The controller of one drawing: its object list (paint order), the
// selection, the one-level undo and redo snapshots, the modified flag and
// the clipboard payload of the private format.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "imageedit/context.h"
#include "imageedit/grid.h"
#include "imageedit/objects.h"
#include "imageedit/res_lib.h"
#include "platform/types.h"

class CCPESheetWnd : public CCPEResLib {
 public:
  static constexpr const char* kClipboardFormat = "WLBX_OBJ_DATA";
  static constexpr UINT kNotifyMessage = 0x401;

  explicit CCPESheetWnd(MieEditContext* document);
  ~CCPESheetWnd() override;

  MieEditContext* Document;
  HWND Window = nullptr;
  HWND MainWindow = nullptr;
  CCPEGridInf Grid;
  std::vector<std::unique_ptr<CCPEObject>> Objects;
  bool Modified = false;
  bool AnySelected = false;
  bool NotifyPending = false;

  // Snapshots: the serial form of every object (count, then each object's
  // size and serial form); empty when there is none.
  std::vector<BYTE> UndoSnapshot;
  std::vector<BYTE> RedoSnapshot;
  bool HasUndo = false;
  bool HasRedo = false;

  void Select(CCPEObject* object);
  void Deselect();
  CCPEObject* FirstSelected() const;
  void ClearMoving();
  int SelectedCount() const;
  // Recomputes whether anything is selected; notifies the main window when
  // that changed.
  void UpdateSelectionState();
  void NotifyMain();

  // The list's serial form and back (objects whose kind is unknown stop the
  // restore; objects already restored stay).
  std::vector<BYTE> Snapshot() const;
  bool Restore(const std::vector<BYTE>& snapshot);
  void TakeUndoSnapshot();
  void DiscardSnapshots();
  bool Undo();
  bool Redo();

  void ClearObjects();
  // The clear command: an undo snapshot, then every object deleted.
  void ClearDrawing();

  // The private clipboard payload: u16 count, then each selected object's
  // serial form, in list order.
  std::vector<BYTE> ClipboardPayload() const;
  // Appends the payload's objects (selected, the others deselected) as one
  // undo step. The payload is read only within its size: a record that
  // passes the end, a kind outside 1-6 or a count above the records present
  // fails (objects read before stay). Returns whether all were read.
  bool PastePayload(const BYTE* payload, size_t size);

  // Moves the selected objects by the step, or by the grid width when
  // snapping is on.
  void Nudge(int dx, int dy);
  void DrawAll(HDC dc, double scale);
};
