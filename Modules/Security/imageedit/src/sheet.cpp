#include "imageedit/sheet.h"

#include <algorithm>
#include <cstring>

#include "platform/winuser.h"

namespace {

void AppendBytes(std::vector<BYTE>* out, const void* bytes, size_t size) {
  const BYTE* b = static_cast<const BYTE*>(bytes);
  out->insert(out->end(), b, b + size);
}

}  // namespace

CCPESheetWnd::CCPESheetWnd(MieEditContext* document) : Document(document) {}

CCPESheetWnd::~CCPESheetWnd() = default;

void CCPESheetWnd::Select(CCPEObject* object) {
  if (object) object->Selected = true;
}

void CCPESheetWnd::Deselect() {
  for (auto& object : Objects) object->Selected = false;
}

CCPEObject* CCPESheetWnd::FirstSelected() const {
  for (const auto& object : Objects) {
    if (object->Selected) return object.get();
  }
  return nullptr;
}

void CCPESheetWnd::ClearMoving() {
  for (auto& object : Objects) object->Moving = object->Resizing = false;
}

int CCPESheetWnd::SelectedCount() const {
  return static_cast<int>(std::count_if(Objects.begin(), Objects.end(), [](const auto& o) { return o->Selected; }));
}

void CCPESheetWnd::UpdateSelectionState() {
  const bool any = FirstSelected() != nullptr;
  if (any != AnySelected) {
    AnySelected = any;
    NotifyMain();
  }
}

void CCPESheetWnd::NotifyMain() {
  if (NotifyPending || !MainWindow) return;
  if (PostMessageW(MainWindow, kNotifyMessage, 0, 0)) NotifyPending = true;
}

std::vector<BYTE> CCPESheetWnd::Snapshot() const {
  std::vector<BYTE> out;
  const uint32_t count = static_cast<uint32_t>(Objects.size());
  AppendBytes(&out, &count, sizeof(count));
  for (const auto& object : Objects) {
    const uint32_t size = static_cast<uint32_t>(object->GetDataSize());
    AppendBytes(&out, &size, sizeof(size));
    const size_t at = out.size();
    out.resize(at + size);
    object->ToData(out.data() + at);
  }
  return out;
}

bool CCPESheetWnd::Restore(const std::vector<BYTE>& snapshot) {
  ClearObjects();
  uint32_t count = 0;
  if (snapshot.size() < sizeof(count)) return false;
  std::memcpy(&count, snapshot.data(), sizeof(count));
  size_t at = sizeof(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    if (snapshot.size() - at < sizeof(size)) return false;
    std::memcpy(&size, snapshot.data() + at, sizeof(size));
    at += sizeof(size);
    if (snapshot.size() - at < size) return false;
    std::unique_ptr<CCPEObject> object = CCPEObject::CreateFromData(Document, snapshot.data() + at, size);
    if (!object) return false;
    at += size;
    object->Prepare(Document ? Document->TargetDC : nullptr, 1.0);
    Objects.push_back(std::move(object));
  }
  return true;
}

void CCPESheetWnd::TakeUndoSnapshot() {
  UndoSnapshot = Snapshot();
  HasUndo = true;
  RedoSnapshot.clear();
  HasRedo = false;
}

void CCPESheetWnd::DiscardSnapshots() {
  UndoSnapshot.clear();
  RedoSnapshot.clear();
  HasUndo = HasRedo = false;
}

bool CCPESheetWnd::Undo() {
  if (!HasUndo) return false;
  RedoSnapshot = Snapshot();
  HasRedo = true;
  const std::vector<BYTE> undo = std::move(UndoSnapshot);
  UndoSnapshot.clear();
  HasUndo = false;
  const bool ok = Restore(undo);
  Modified = true;
  UpdateSelectionState();
  return ok;
}

bool CCPESheetWnd::Redo() {
  if (!HasRedo) return false;
  UndoSnapshot = Snapshot();
  HasUndo = true;
  const std::vector<BYTE> redo = std::move(RedoSnapshot);
  RedoSnapshot.clear();
  HasRedo = false;
  const bool ok = Restore(redo);
  Modified = true;
  UpdateSelectionState();
  return ok;
}

void CCPESheetWnd::ClearObjects() { Objects.clear(); }

void CCPESheetWnd::ClearDrawing() {
  TakeUndoSnapshot();
  ClearObjects();
  UpdateSelectionState();
}

std::vector<BYTE> CCPESheetWnd::ClipboardPayload() const {
  std::vector<BYTE> out;
  const uint16_t count = static_cast<uint16_t>(SelectedCount());
  AppendBytes(&out, &count, sizeof(count));
  for (const auto& object : Objects) {
    if (!object->Selected) continue;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(object->GetDataSize()));
    object->ToData(out.data() + at);
  }
  return out;
}

bool CCPESheetWnd::PastePayload(const BYTE* payload, size_t size) {
  uint16_t count = 0;
  if (!payload || size < sizeof(count)) return false;
  std::memcpy(&count, payload, sizeof(count));
  TakeUndoSnapshot();
  Deselect();
  size_t at = sizeof(count);
  bool ok = true;
  for (uint16_t i = 0; i < count; ++i) {
    std::unique_ptr<CCPEObject> object = CCPEObject::CreateFromData(Document, payload + at, size - at);
    if (!object) {
      ok = false;
      break;
    }
    at += static_cast<size_t>(object->GetDataSize());
    object->Prepare(Document ? Document->TargetDC : nullptr, 1.0);
    object->Selected = true;
    Objects.push_back(std::move(object));
  }
  Modified = true;
  UpdateSelectionState();
  if (Window) InvalidateRect(Window, nullptr, TRUE);
  return ok;
}

void CCPESheetWnd::Nudge(int dx, int dy) {
  const int step = Grid.GridFit ? Grid.GridWidth : 1;
  TakeUndoSnapshot();
  for (auto& object : Objects) {
    if (!object->Selected) continue;
    object->Props.Frame.Offset(dx * step, dy * step);
    if (Grid.GridFit) {
      SnapToGrid(Grid, &object->Props.Frame, kSnapMove);
      object->Props.Frame.Offset(0, 0);
    }
  }
  Modified = true;
  if (Window) InvalidateRect(Window, nullptr, TRUE);
}

void CCPESheetWnd::DrawAll(HDC dc, double scale) {
  for (auto& object : Objects) object->Draw(dc, 0, scale);
}
