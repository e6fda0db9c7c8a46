// The editing commands of the sheet: insert, clear, delete, cut and paste,
// undo and redo, walking the selection, properties, align and order.
#include <algorithm>
#include <cstring>

#include "imageedit/sheet.h"

#include "imageedit/propaty_dlg.h"
#include "imageedit/zoom.h"
#include "platform/devcaps.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winuser_clipboard.h"

// Common end of the commands: paints what they invalidated and reports a selection that appeared
// or vanished.
void CCPESheetWnd::Finish() { Refresh(false); }

void CCPESheetWnd::ShowFailure() const {
  char text[260] = {}, caption[260] = {};
  LoadString(190, text, sizeof(text));
  LoadString(101, caption, sizeof(caption));
  MessageBoxA(Window, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// Creates an object, gives it a default frame and puts it on top as a selected object. It joins
// the sheet only after Init succeeds, so a failure adds nothing, although the snapshot is taken
// and the old selection dropped by then. With keepSelection the caller has to take the snapshot
// itself.
bool CCPESheetWnd::InsertObject(int kind, const void* value, bool keepSelection) {
  if (!keepSelection) {
    TakeUndoSnapshot(true);
    Deselect(-1);
    NotifyMain();
  }
  std::unique_ptr<CCPEObject> object = CCPEObject::Create(Document, kind);
  if (!object) return false;
  object->Props.Frame = DefaultFrame(kind);
  if (Document && Document->RightToLeft) object->Props.Alignment = 2;
  int zero = 0;
  // A field without a given value starts from a pointer to the integer 0; other kinds receive
  // null.
  if (!object->Init(kind, value ? value : (kind == kObjField ? &zero : nullptr), ZoomScale())) return false;
  // The frame height in dots as seen at 100 %, in points of the screen.
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  ReleaseDC(nullptr, screen);
  const double base = object->BaseFactor();
  const CPEFrame& f = object->Props.Frame;
  // Multiplying before the integer division keeps the precision. A frame 100 high with a base
  // factor of 0.5 gives 50 dots, and 50 * 72 / 96 = 37 points.
  object->Props.FontSize = static_cast<int>((f.Bottom - f.Top) * base) * 72 / (dpi > 0 ? dpi : 96);
  Objects.push_back(std::move(object));
  Select(static_cast<int>(Objects.size()) - 1);
  Finish();
  return true;
}

void CCPESheetWnd::ClearObjects() {
  TakeUndoSnapshot(true);
  DestroyAll();
  if (Window) {
    InvalidateRect(Window, nullptr, TRUE);
    UpdateWindow(Window);
  }
  Finish();
  // Has to come last, because the snapshot at the top sets the flag.
  Modified = false;
}

void CCPESheetWnd::ClearDrawing() {
  ClearObjects();
  Refresh(true);
}

void CCPESheetWnd::DeleteSelected() {
  TakeUndoSnapshot(true);
  for (size_t i = 0; i < Objects.size();) {
    if (Objects[i]->Selected) {
      // The area is computed from the object's frame, so this has to run before the object is
      // erased.
      InvalidateObject(static_cast<int>(i));
      if (EditingText == Objects[i].get()) EditingText = nullptr;
      // The next object moves into this index, so the index advances only when nothing was erased.
      // Otherwise the second of two neighbouring selected objects would be skipped.
      Objects.erase(Objects.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  Key = -1;
  NotifyMain();
  Finish();
}

void CCPESheetWnd::Cut() {
  if (EditingText && EditingText->EditWindow) {
    SendMessageW(EditingText->EditWindow, WM_CUT, 0, 0);
    return;
  }
  // DeleteSelected takes a snapshot again, but the objects have not changed by then, so undo still
  // returns to the state before the cut.
  TakeUndoSnapshot(true);
  CopyToClipboard();
  DeleteSelected();
}

// Inserts every format the clipboard offers, not just the first one found: own objects, then text,
// then a bitmap. A format that is not there does not count as a failure.
bool CCPESheetWnd::Paste() {
  if (EditingText && EditingText->EditWindow) {
    SendMessageW(EditingText->EditWindow, WM_PASTE, 0, 0);
    return true;
  }
  bool ok = true;
  TakeUndoSnapshot(true);
  // InsertObject would take its own snapshot halfway through. Suspending them makes one undo
  // remove the whole paste. The flag must be cleared again on every way out, so an early return
  // must not be added in between.
  suspendSnapshots_ = true;
  Deselect(-1);
  NotifyMain();
  if (OpenClipboard(Window)) {
    const UINT format = ClipboardFormat ? ClipboardFormat : RegisterClipboardFormatA(kClipboardFormat);
    // The clipboard keeps ownership of this handle, so it is unlocked after use but not freed.
    if (HANDLE data = GetClipboardData(format)) {
      const size_t size = GlobalSize(data);
      const void* bytes = GlobalLock(data);
      if (bytes) {
        // Only the clipboard data's own bytes are read.
        std::vector<BYTE> payload(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
        GlobalUnlock(data);
        if (!AppendPayload(payload.data(), payload.size())) ok = false;
      } else {
        ok = false;
      }
    }
    if (HANDLE text = GetClipboardData(CF_TEXT)) {
      const size_t size = GlobalSize(text);
      const char* chars = static_cast<const char*>(GlobalLock(text));
      if (chars) {
        // The length is bounded by the size of the memory block, so the text is not read past its
        // end even without a terminating zero.
        const std::string copy(chars, strnlen(chars, size));
        GlobalUnlock(text);
        // Passing false drops the selection, so objects pasted just before stay on the sheet but
        // are no longer selected.
        if (InsertObject(kObjText, copy.c_str(), false)) {
          Select(static_cast<int>(Objects.size()) - 1);
        } else {
          ok = false;
        }
      } else {
        ok = false;
      }
    }
    if (HANDLE bitmap = GetClipboardData(CF_BITMAP)) {
      std::unique_ptr<CCPEObject> object = CCPEObject::Create(Document, kObjImage);
      object->Props.Frame = DefaultFrame(kObjImage);
      auto* image = static_cast<CCPEImageObj*>(object.get());
      if (image->SetFromBitmap(static_cast<HBITMAP>(bitmap), ZoomScale())) {
        Objects.push_back(std::move(object));
        Select(static_cast<int>(Objects.size()) - 1);
      } else {
        ok = false;
      }
    }
    CloseClipboard();
  }
  suspendSnapshots_ = false;
  if (Window) InvalidateRect(Window, nullptr, TRUE);
  Finish();
  if (!ok) ShowFailure();
  return ok;
}

// While a text is being edited, undo belongs to its edit window. Otherwise the failure message
// appears both when there is nothing to undo and when the snapshot could not be rebuilt in full.
bool CCPESheetWnd::UndoCommand() {
  if (EditingText && EditingText->EditWindow) {
    SendMessageW(EditingText->EditWindow, WM_UNDO, 0, 0);
    return true;
  }
  if (!HasUndo || !Undo()) {
    ShowFailure();
    return false;
  }
  return true;
}

bool CCPESheetWnd::RedoCommand() {
  // A standard edit control treats a second undo as undoing the first, so the same message serves
  // as redo.
  if (EditingText && EditingText->EditWindow) {
    SendMessageW(EditingText->EditWindow, WM_UNDO, 0, 0);
    return true;
  }
  if (!HasRedo || !Redo()) {
    ShowFailure();
    return false;
  }
  return true;
}

// Moves the selection one object up from the lowest selected one, and to the first object when
// none is selected. On an empty sheet the modulo is not reached, and Select ignores index 0.
void CCPESheetWnd::SelectNext() {
  const int count = static_cast<int>(Objects.size());
  const int first = FirstSelected();
  int target = 0;
  if (first >= 0) {
    Deselect(-1);
    NotifyMain();
    // Wraps at the end: with three objects, index 2 leads to (2 + 1) % 3 = 0.
    target = (first + 1) % count;
  }
  Select(target);
  Finish();
}

void CCPESheetWnd::SelectPrevious() {
  const int count = static_cast<int>(Objects.size());
  if (count == 0) return;
  const int first = FirstSelected();
  int target = count - 1;
  if (first >= 0) {
    Deselect(-1);
    NotifyMain();
    // Adding count keeps the result from going negative, which Select would read as all objects.
    // With three objects, index 0 leads to (3 + 0 - 1) % 3 = 2.
    target = (count + first - 1) % count;
  }
  Select(target);
  Finish();
}

void CCPESheetWnd::SelectAll() {
  if (EditingText && EditingText->EditWindow) {
    // The range 0 to -1 selects the whole text in an edit control.
    SendMessageW(EditingText->EditWindow, EM_SETSEL, 0, -1);
    return;
  }
  Select(-1);
  NotifyMain();
  Finish();
}

void CCPESheetWnd::EditProperties() {
  // The snapshot is taken also when the dialog is cancelled.
  TakeUndoSnapshot(true);
  std::vector<CCPEObject*> selection;
  for (auto& object : Objects) {
    if (object->Selected) selection.push_back(object.get());
  }
  if (!selection.empty()) {
    CCPEPropatyDlg dialog(Document);
    const bool ok = dialog.Run(Window, std::move(selection)) == IDOK && dialog.EditedObject;
    HDC dc = Window ? GetDC(Window) : GetDC(nullptr);
    for (auto& object : Objects) {
      if (!object->Selected) continue;
      // The edited object is read through the dialog, so the dialog has to stay in scope until the
      // properties are applied.
      if (ok) CCPEObject::ApplyProps(&object->Props, dialog.EditedObject->Props);
      // Prepared for the screen again whether or not the dialog was confirmed.
      object->Prepare(dc, ZoomScale());
    }
    ReleaseDC(Window, dc);
  }
  Refresh(true);
}

// Aligns the selected objects with the key object or changes their place in the drawing order.
// Without a selected key object it only beeps and takes no snapshot.
void CCPESheetWnd::Arrange(UINT command) {
  if (Key < 0 || Key >= static_cast<int>(Objects.size()) || !Objects[Key]->Selected) {
    MessageBeep(MB_OK);
    return;
  }
  TakeUndoSnapshot(true);
  CCPEObject* key = Objects[Key].get();
  if (Document && Document->RightToLeft) {
    // In a right-to-left document, aligning left and aligning right change places.
    if (command == 2820) command = 2822;
    else if (command == 2822) command = 2820;
  }
  key->Props.Frame.Update();
  // This is a copy, since the key object goes through the loop as well and the reference must not
  // shift while others are aligned to it.
  const CPEFrame ref = key->Props.Frame;
  const double width = ref.BoundsRight - ref.BoundsLeft;
  const double height = ref.BoundsBottom - ref.BoundsTop;
  auto selected = [](const std::unique_ptr<CCPEObject>& o) { return o->Selected; };
  switch (command) {
    case 2820:
    case 2822:
    case 2823:
    case 2824:
    case 2834:
    case 2835:
      for (size_t i = 0; i < Objects.size(); ++i) {
        if (!Objects[i]->Selected) continue;
        InvalidateObject(static_cast<int>(i));
        CPEFrame& f = Objects[i]->Props.Frame;
        if (command == 2820) f.AlignLeft(ref.BoundsLeft);
        if (command == 2822) f.AlignRight(ref.BoundsRight);
        if (command == 2823) f.AlignTop(ref.BoundsTop);
        if (command == 2824) f.AlignBottom(ref.BoundsBottom);
        // Centres on the key's bounds: from 100 to 300 the middle is 100 + 200 * 0.5 = 200.
        if (command == 2834) f.AlignMiddle(ref.BoundsTop + height * 0.5);
        if (command == 2835) f.AlignCenter(ref.BoundsLeft + width * 0.5);
      }
      break;
    case 2827:
      // Moves the selected objects to the end, where they are drawn last and so lie on top. The
      // stable partition keeps the order within both groups.
      std::stable_partition(Objects.begin(), Objects.end(), [&](const auto& o) { return !selected(o); });
      break;
    case 2829:
      // The opposite: selected objects go to the start and lie beneath the others.
      std::stable_partition(Objects.begin(), Objects.end(), selected);
      break;
    case 2836:
      // Raises by one place. Running downwards keeps a moved object from being met again: with
      // only A selected, A B C becomes B A C, while an upward run would carry A to the end.
      for (int h = static_cast<int>(Objects.size()) - 2; h >= 0; --h) {
        if (Objects[h]->Selected) std::swap(Objects[h], Objects[h + 1]);
      }
      break;
    case 2837:
      // Lowers by one place and runs upwards for the same reason: with only C selected, A B C
      // becomes A C B.
      for (int h = 0; h + 1 < static_cast<int>(Objects.size()); ++h) {
        if (Objects[h + 1]->Selected) std::swap(Objects[h], Objects[h + 1]);
      }
      break;
    default:
      break;
  }
  for (size_t i = 0; i < Objects.size(); ++i) {
    // Key is an index, so it is looked up again after reordering. The pointer still identifies the
    // object, because only the owning pointers were moved.
    if (Objects[i].get() == key) Key = static_cast<int>(i);
  }
  Refresh(true);
}
