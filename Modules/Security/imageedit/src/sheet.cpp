/*
 * Keeps the drawing objects of one editing sheet in a vector whose order is the drawing order, and
 * provides selection, redraw, undo, clipboard and printing on top of it. Undo snapshots and
 * clipboard data share one record format, a CPEObjProps header followed by its data bytes, so both
 * are read back through CCPEObject::CreateFromData. A change is expected to take its undo snapshot
 * first, then alter the objects, invalidate their areas and call Refresh. Objects are prepared for
 * a device and scale before they are drawn, so printing prepares them for the printer and
 * afterwards for the screen again.
 */
#include "imageedit/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imageedit/zoom.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_devcaps.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_clipboard.h"
#include "platform/winuser_metrics.h"

namespace {

// The cast drops the fraction towards zero, so 7.9 gives 7 and -7.9 gives -7.
int Truncate(double v) { return static_cast<int>(v); }

// value - value mod width on the truncated value.
double SnapDown(double v, int width) {
  // With width 10, 37.9 becomes 37 - 7 = 30. The remainder takes the sign of the value, so with
  // width 5, -7.5 becomes -7 + 2 = -5, a step towards zero. The width must not be zero; callers
  // check the grid's range first.
  const int whole = Truncate(v);
  return whole - whole % width;
}

}  // namespace

CCPESheetWnd::CCPESheetWnd(MieEditContext* document) : Document(document) {}

CCPESheetWnd::~CCPESheetWnd() {
  // The window (destroyed with its parent) no longer reaches this controller.
  if (Window && GetWindowLongPtrW(Window, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
    // Only a pointer to this very object is cleared, so a window that has since been given another
    // controller keeps it.
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
  }
  DestroyAll();
  // The class goes with the last sheet (refused while a sheet window of it
  // is still there), so that no class outlives the editor's module.
  UnregisterClassW(kWindowClass, OwnModule());
}

// Falls back to 1.0 without a document or zoom object, so callers can scale without checking for
// either.
double CCPESheetWnd::ZoomScale() const {
  return Document && Document->Zoom ? Document->Zoom->GetScale() : 1.0;
}

// A negative index selects every object, and one past the end changes nothing and still returns
// true. Key becomes the last object newly selected here; one that was already selected does not
// take it over. Arrange uses Key as its reference object.
bool CCPESheetWnd::Select(int index) {
  if (index >= static_cast<int>(Objects.size())) return true;
  const int first = index < 0 ? 0 : index;
  const int last = index < 0 ? static_cast<int>(Objects.size()) : index + 1;
  for (int i = first; i < last; ++i) {
    if (!Objects[i]->Selected) {
      Objects[i]->Selected = true;
      Key = i;
      InvalidateObject(i);
    }
  }
  NotifyMain();
  return true;
}

// Reads its index as Select does. Moving and Resizing are dropped along with the selection, so a
// drag does not go on with an unselected object. Key stays as it was, which is why Arrange checks
// that the key object is still selected.
bool CCPESheetWnd::Deselect(int index) {
  if (index >= static_cast<int>(Objects.size())) return true;
  const int first = index < 0 ? 0 : index;
  const int last = index < 0 ? static_cast<int>(Objects.size()) : index + 1;
  for (int i = first; i < last; ++i) {
    if (Objects[i]->Selected) {
      Objects[i]->Selected = Objects[i]->Moving = Objects[i]->Resizing = false;
      InvalidateObject(i);
    }
  }
  NotifyMain();
  return true;
}

// Returns the lowest selected index, which is the object drawn furthest back, or -1 when nothing
// is selected.
int CCPESheetWnd::FirstSelected() const {
  for (size_t i = 0; i < Objects.size(); ++i) {
    if (Objects[i]->Selected) return static_cast<int>(i);
  }
  return -1;
}

// A negative index clears the flag on all objects; an index that matches no object clears nothing.
void CCPESheetWnd::ClearMoving(int index) {
  for (size_t i = 0; i < Objects.size(); ++i) {
    if (index < 0 || static_cast<int>(i) == index) Objects[i]->Moving = false;
  }
}

int CCPESheetWnd::SelectedCount() const {
  return static_cast<int>(std::count_if(Objects.begin(), Objects.end(), [](const auto& o) { return o->Selected; }));
}

// Works in two passes: the first adds up the sizes so that the buffer is allocated once, the
// second writes the records back to back. It relies on ToData writing no more than GetDataSize
// reports. An empty sheet gives an empty vector, which Rebuild turns back into an empty sheet.
std::vector<BYTE> CCPESheetWnd::Serialise() const {
  size_t total = 0;
  for (const auto& object : Objects) total += static_cast<size_t>(object->GetDataSize());
  std::vector<BYTE> out(total);
  size_t at = 0;
  for (const auto& object : Objects) {
    object->ToData(out.data() + at);
    at += static_cast<size_t>(object->GetDataSize());
  }
  return out;
}

// Replaces the whole sheet. A record that cannot be read ends the loop with false, and the objects
// read before it stay. Object addresses from before the call are invalid afterwards.
bool CCPESheetWnd::Rebuild(const std::vector<BYTE>& snapshot) {
  DestroyAll();
  HDC screen = GetDC(nullptr);
  size_t at = 0;
  bool ok = true;
  while (at < snapshot.size()) {
    std::unique_ptr<CCPEObject> object =
        CCPEObject::CreateFromData(Document, snapshot.data() + at, snapshot.size() - at);
    if (!object) {
      ok = false;
      break;
    }
    int32_t stored = 0;
    // The step to the next record uses the length stored in the snapshot, not the size of the new
    // object. With a stored length of 12, the position moves by sizeof(CPEObjProps) + 12. It is
    // read only after CreateFromData has accepted the record.
    std::memcpy(&stored, snapshot.data() + at + offsetof(CPEObjProps, DataLength), sizeof(stored));
    at += sizeof(CPEObjProps) + static_cast<size_t>(stored);
    object->Prepare(screen, ZoomScale());
    Objects.push_back(std::move(object));
  }
  ReleaseDC(nullptr, screen);
  return ok;
}

// Must run before the change it is meant to undo. There is one undo level, so each call replaces
// the previous snapshot. Nothing happens without a window or while Paste has suspended snapshots.
// A new edit passes true, because a redo state from before it no longer fits; Redo passes false.
void CCPESheetWnd::TakeUndoSnapshot(bool discardRedo) {
  if (!Window || suspendSnapshots_) return;
  UndoSnapshot.clear();
  HasUndo = false;
  if (discardRedo) {
    RedoSnapshot.clear();
    HasRedo = false;
  }
  UndoSnapshot = Serialise();
  HasUndo = true;
  NotifyMain();
  // Taking a snapshot also marks the sheet as modified, so a caller that wants the flag clear has
  // to reset it afterwards.
  Modified = true;
}

void CCPESheetWnd::TakeRedoSnapshot() {
  RedoSnapshot = Serialise();
  HasRedo = true;
}

void CCPESheetWnd::DiscardSnapshots() {
  UndoSnapshot.clear();
  RedoSnapshot.clear();
  HasUndo = HasRedo = false;
}

// Swaps the current state with the saved one. After an edit from A to B the undo snapshot holds A;
// this stores B for redo and rebuilds A, and Redo then stores A and rebuilds B.
bool CCPESheetWnd::Undo() {
  if (!HasUndo) return false;
  // The current state has to be saved before Rebuild, which destroys the objects.
  TakeRedoSnapshot();
  const std::vector<BYTE> undo = std::move(UndoSnapshot);
  // A moved-from vector has an unspecified content, so it is cleared explicitly.
  UndoSnapshot.clear();
  HasUndo = false;
  const bool ok = Rebuild(undo);
  Refresh(true);
  return ok;
}

bool CCPESheetWnd::Redo() {
  if (!HasRedo) return false;
  // Passing false keeps the redo snapshot, which is still needed just below.
  TakeUndoSnapshot(false);
  const std::vector<BYTE> redo = std::move(RedoSnapshot);
  RedoSnapshot.clear();
  HasRedo = false;
  const bool ok = Rebuild(redo);
  Refresh(true);
  return ok;
}

// Tells the top-level window that the sheet's state changed. The message is posted, so the
// receiver runs later and has to read the state as it is then.
void CCPESheetWnd::NotifyMain() {
  if (!Window) return;
  HWND main = GetAncestor(Window, GA_ROOT);
  if (!main) return;
  MSG waiting;
  // One waiting notification is enough for several changes in a row, so nothing more is posted
  // while one is in the queue. PM_NOREMOVE leaves that one in place.
  if (PeekMessageW(&waiting, main, kNotifyMessage, kNotifyMessage, PM_NOREMOVE)) return;
  PostMessageW(main, kNotifyMessage, 0, 0);
}

void CCPESheetWnd::Refresh(bool invalidateAll) {
  if (Window) {
    if (invalidateAll) InvalidateRect(Window, nullptr, TRUE);
    // Paints the invalid area at once instead of waiting for the next paint message.
    UpdateWindow(Window);
  }
  const bool any = FirstSelected() >= 0;
  // The main window is told only when the sheet goes from no selection to some, or back. Going
  // from one selected object to two is not reported here.
  if (any != AnySelected) {
    AnySelected = any;
    NotifyMain();
  }
}

// Marks the area of one object for repainting at its present position. A caller that moves or
// removes the object has to call this before the change as well, or the old picture stays on the
// screen.
void CCPESheetWnd::InvalidateObject(int index) {
  if (!Window || index < 0 || index >= static_cast<int>(Objects.size())) return;
  const CCPEObject& object = *Objects[index];
  const double scale = ZoomScale();
  if (scale <= 0) return;
  CPEFrame f = object.Props.Frame;
  f.Normalize();
  // The margin is set in page units before scaling, so it comes to about 16 pixels at any usual
  // zoom: at scale 0.5 it is 32 units, which scale back to 16.
  f.Inflate(Truncate(16 / scale));
  f.Scale(scale);
  // The outline reaches beyond the frame, so the area grows by the scaled line width, at least one
  // pixel.
  const int pen = Truncate(std::max(1.0, object.Props.LineWidth * scale / object.BaseFactor()));
  f.Inflate(pen);
  RECT r = f.GetBoundsRect();
  InvalidateRect(Window, &r, TRUE);
  // Text also invalidates its frame rectangle, with 8 extra pixels to the right and below.
  if (object.Kind() == kObjText) {
    RECT box = f.GetFrameRect();
    box.right += 8;
    box.bottom += 8;
    InvalidateRect(Window, &box, TRUE);
  }
}

bool CCPESheetWnd::CommandEnabled(UINT command) const {
  switch (command) {
    case kCmdCut:
    case kCmdCopy:
      return SelectedCount() > 0 || EditingText != nullptr;
    case kCmdUndo:
      return HasUndo;
    case kCmdRedo:
      return HasRedo;
    // These six are the align commands of Arrange. They line objects up with the key object and so
    // need at least two selected.
    case 2820:
    case 2822:
    case 2823:
    case 2824:
    case 2834:
    case 2835:
      return SelectedCount() >= 2;
    // The order commands, and the properties of a selection, make sense for a single object.
    case 2827:
    case 2829:
    case 2833:
    case 2836:
    case 2837:
      return SelectedCount() >= 1;
    case kCmdPaste: {
      // When another window holds the clipboard open, paste counts as unavailable. The formats
      // tested below are the three that Paste reads.
      if (!OpenClipboard(Window)) return false;
      const UINT format = RegisterClipboardFormatA(kClipboardFormat);
      const bool any = IsClipboardFormatAvailable(format) || IsClipboardFormatAvailable(CF_TEXT) ||
                       IsClipboardFormatAvailable(CF_BITMAP);
      CloseClipboard();
      return any;
    }
    default:
      return true;
  }
}

// Lays out a 16-bit object count followed by the records of the selected objects in drawing order.
// AppendPayload reads the same layout, so the two must change together.
std::vector<BYTE> CCPESheetWnd::ClipboardPayload() const {
  size_t total = sizeof(uint16_t);
  for (const auto& object : Objects) {
    if (object->Selected) total += static_cast<size_t>(object->GetDataSize());
  }
  std::vector<BYTE> out(total, 0);
  const uint16_t count = static_cast<uint16_t>(SelectedCount());
  std::memcpy(out.data(), &count, sizeof(count));
  size_t at = sizeof(count);
  for (const auto& object : Objects) {
    if (!object->Selected) continue;
    object->ToData(out.data() + at);
    at += static_cast<size_t>(object->GetDataSize());
  }
  return out;
}

// While a text is being edited, the copy goes to its edit window and the object selection is
// ignored.
bool CCPESheetWnd::CopyToClipboard() {
  if (EditingText && EditingText->EditWindow) {
    SendMessageW(EditingText->EditWindow, WM_COPY, 0, 0);
    return true;
  }
  if (!OpenClipboard(Window)) return false;
  EmptyClipboard();
  const std::vector<BYTE> payload = ClipboardPayload();
  // The clipboard requires movable memory, and the block has to be unlocked again before it is
  // handed over.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, payload.size());
  void* bytes = memory ? GlobalLock(memory) : nullptr;
  bool ok = false;
  if (!bytes) {
    if (memory) GlobalFree(memory);
    char text[260] = {}, caption[260] = {};
    LoadString(190, text, sizeof(text));
    LoadString(101, caption, sizeof(caption));
    MessageBoxA(Window, text, caption, MB_OK | MB_ICONEXCLAMATION);
  } else {
    std::memcpy(bytes, payload.data(), payload.size());
    GlobalUnlock(memory);
    const UINT format = ClipboardFormat ? ClipboardFormat : RegisterClipboardFormatA(kClipboardFormat);
    ok = SetClipboardData(format, memory) != nullptr;
    // After a successful SetClipboardData the system owns the block, so it is freed here only on
    // failure.
    if (!ok) GlobalFree(memory);
  }
  CloseClipboard();
  return ok;
}

// Adds the payload's objects on top of the existing ones and leaves them as the only selection. It
// returns false when the count is missing or a record cannot be read; objects added before the bad
// record stay.
bool CCPESheetWnd::AppendPayload(const BYTE* payload, size_t size) {
  uint16_t count = 0;
  if (!payload || size < sizeof(count)) return false;
  std::memcpy(&count, payload, sizeof(count));
  Deselect(-1);
  HDC screen = GetDC(nullptr);
  size_t at = sizeof(count);
  bool ok = true;
  for (uint16_t i = 0; i < count; ++i) {
    std::unique_ptr<CCPEObject> object = CCPEObject::CreateFromData(Document, payload + at, size - at);
    if (!object) {
      ok = false;
      break;
    }
    // The record's bytes as stored (a field's data is normalised on reading).
    int32_t stored = 0;
    std::memcpy(&stored, payload + at + offsetof(CPEObjProps, DataLength), sizeof(stored));
    at += sizeof(CPEObjProps) + static_cast<size_t>(stored);
    object->Prepare(screen, ZoomScale());
    object->Selected = true;
    Objects.push_back(std::move(object));
  }
  ReleaseDC(nullptr, screen);
  return ok;
}

// Moves the selected objects by one unit, or by one grid width when grid fitting is on and the
// width is within its limits.
void CCPESheetWnd::Nudge(UINT command) {
  TakeUndoSnapshot(true);
  const CCPEGridInf* grid = Document ? Document->Grid : nullptr;
  const bool fit = grid && grid->GridFit && grid->GridWidth >= CCPEGridInf::kMinWidth &&
                   grid->GridWidth <= CCPEGridInf::kMaxWidth;
  const int step = fit ? grid->GridWidth : 1;
  for (size_t i = 0; i < Objects.size(); ++i) {
    CCPEObject& object = *Objects[i];
    if (!object.Selected) continue;
    // Invalidated here at the old place and again after the move at the new one.
    InvalidateObject(static_cast<int>(i));
    CPEFrame& f = object.Props.Frame;
    const int width = Truncate(std::max(f.Left, f.Right)) - Truncate(std::min(f.Left, f.Right));
    const int height = Truncate(std::max(f.Top, f.Bottom)) - Truncate(std::min(f.Top, f.Bottom));
    double left = f.Left, top = f.Top;
    if (fit) {
      // The position is snapped before the step is added. With a grid of 10, an object at 37 goes
      // to 30 and then right to 40, or left to 20.
      left = SnapDown(f.Left, step);
      top = SnapDown(f.Top, step);
    }
    if (command == kCmdNudgeUp) top -= step;
    if (command == kCmdNudgeDown) top += step;
    if (command == kCmdNudgeLeft) left -= step;
    if (command == kCmdNudgeRight) left += step;
    f.Left = left;
    f.Top = top;
    f.Right = left + width;
    f.Bottom = top + height;
    f.SetAngle(f.Angle);  // the pivot back on the moved rectangle
    InvalidateObject(static_cast<int>(i));
  }
  Refresh(false);
}

// Returns the part of the page that shows in the parent window, in page units. Without a parent or
// a positive scale it is the whole page.
RECT CCPESheetWnd::VisibleArea() const {
  const double scale = ZoomScale();
  const int pageW = Document ? Document->PageWidth : 0;
  const int pageH = Document ? Document->PageHeight : 0;
  RECT r{0, 0, pageW, pageH};
  HWND parent = Window ? GetParent(Window) : nullptr;
  if (parent && scale > 0) {
    RECT client{};
    GetClientRect(parent, &client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    MapWindowPoints(parent, Window, corners, 2);
    // Window pixels divided by the scale give page units: at scale 0.5, pixels 100 to 500 are
    // units 200 to 1000. The clamping below then cuts off what lies outside the page.
    r = RECT{Truncate(corners[0].x / scale), Truncate(corners[0].y / scale), Truncate(corners[1].x / scale),
             Truncate(corners[1].y / scale)};
  }
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, pageW);
  r.bottom = std::min<LONG>(r.bottom, pageH);
  return r;
}

// Chooses size and place for a new object from the visible area. Each call advances NextInsert, so
// it should be called once per object inserted.
CPEFrame CCPESheetWnd::DefaultFrame(int kind) {
  const RECT area = VisibleArea();
  const double rw = area.right - area.left, rh = area.bottom - area.top;
  // The base sizes below refer to an area of 1728 x 2112. A visible area of 864 x 1056 gives k =
  // 0.5, so a text of 600 x 100 becomes 300 x 50.
  const double k = std::max(rw / 1728, rh / 2112);
  const CCPEGridInf* grid = Document ? Document->Grid : nullptr;
  const bool fit = grid && grid->GridFit && grid->GridWidth >= CCPEGridInf::kMinWidth &&
                   grid->GridWidth <= CCPEGridInf::kMaxWidth;
  int sx = fit ? grid->GridWidth : 10, sy = sx;
  double w = 100, h = 100;
  switch (kind) {
    case kObjLine: w = 200; h = 0; break;
    case kObjRect:
    case kObjEllipse: w = h = 200; break;
    // Dividing by k here cancels the multiplication below, so an image fills the shorter side of
    // the visible area.
    case kObjImage: w = h = k > 0 ? std::floor(std::min(rw, rh) / k) : 0; break;
    // Texts and fields are wide, so they are stacked straight down, at least 100 units apart,
    // instead of diagonally.
    case kObjText: w = 600; h = 100; sx = 0; sy = std::max(sy, 100); break;
    case kObjField: w = 800; h = 100; sx = 0; sy = std::max(sy, 100); break;
    default: break;
  }
  int W = Truncate(w * k), H = Truncate(h * k);
  // Too wide a frame is narrowed to the area and its height shrinks in proportion: 800 x 100 in a
  // width of 400 becomes 400 x 50. The height is then checked in the same way.
  if (W > rw && rw > 0) {
    H = Truncate(H / (W / rw));
    W = static_cast<int>(rw);
  }
  if (H > rh && rh > 0) {
    W = Truncate(W / (H / rh));
    H = static_cast<int>(rh);
  }
  NextInsert.x += sx;
  NextInsert.y += sy;
  // An object that would pass the right or bottom edge starts again at the left or top of the
  // visible area. The two directions wrap independently.
  if (NextInsert.x + W > area.right) NextInsert.x = area.left;
  if (NextInsert.y + H > area.bottom) NextInsert.y = area.top;
  NextInsert.x = std::max(NextInsert.x, area.left);
  NextInsert.y = std::max(NextInsert.y, area.top);
  CPEFrame frame;
  frame.SetRect(RECT{NextInsert.x, NextInsert.y, NextInsert.x + W, NextInsert.y + H});
  if (fit) {
    // All four edges are snapped, so the size also becomes a multiple of the grid width.
    frame.Left = SnapDown(frame.Left, grid->GridWidth);
    frame.Top = SnapDown(frame.Top, grid->GridWidth);
    frame.Right = SnapDown(frame.Right, grid->GridWidth);
    frame.Bottom = SnapDown(frame.Bottom, grid->GridWidth);
    frame.SetAngle(0);
  }
  return frame;
}

// Paints the page background and then the objects from first to last, so later ones cover earlier
// ones. The scale is the document's own, not the zoom of the window.
void CCPESheetWnd::DrawAll(HDC dc) {
  if (!dc || !Document) return;
  const double s = Document->Scale;
  RECT page{0, 0, Truncate(Document->PageWidth * s), Truncate(Document->PageHeight * s)};
  FillRect(dc, &page, GetSysColorBrush(COLOR_WINDOW));
  HDC screen = GetDC(nullptr);
  for (auto& object : Objects) {
    object->Prepare(screen, s);
    object->Draw(dc, 0, s);
  }
  ReleaseDC(nullptr, screen);
}

// EditingText points at an object owned by the vector and Key is an index into it, so both are
// reset together with the objects.
void CCPESheetWnd::DestroyAll() {
  Objects.clear();
  EditingText = nullptr;
  Key = -1;
}

namespace {

// The black-and-white page a print copies to the printer.
struct MonoPage {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width = 0;
  int height = 0;
  ~MonoPage() {
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first. The destructor also covers the early returns of Print, where some members are
    // still null.
    if (dc && old) SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
};

// One tile of the page (printer dots x, y, w, h) from the page bitmap, whose
// dots are a printer dots each, stretched into a tile bitmap and copied onto
// the printer at origin + (x, y).
bool CopyTile(HDC printer, const MonoPage& page, int a, POINT origin, int x, int y, int w, int h) {
  HDC tileDc = CreateCompatibleDC(page.dc);
  if (!tileDc) return false;
  // A new memory device context holds a monochrome bitmap, so a bitmap compatible with it has one
  // bit per dot.
  HBITMAP tile = CreateCompatibleBitmap(tileDc, w, h);
  bool ok = false;
  if (tile) {
    HGDIOBJ old = SelectObject(tileDc, tile);
    // The page dots the tile touches, each stretched to a x a.
    const int sx = x / a, sy = y / a;
    const int sw = std::min(page.width, (x + w + a - 1) / a) - sx;
    const int sh = std::min(page.height, (y + h + a - 1) / a) - sy;
    SetStretchBltMode(tileDc, BLACKONWHITE);
    PatBlt(tileDc, 0, 0, w, h, WHITENESS);
    ok = sw > 0 && sh > 0 &&
         StretchBlt(tileDc, sx * a - x, sy * a - y, sw * a, sh * a, page.dc, sx, sy, sw, sh, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(tileDc, old);
    if (ok) {
      struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
      } info{};
      info.header.biSize = sizeof(BITMAPINFOHEADER);
      info.header.biWidth = w;
      // A negative height means the rows run from top to bottom, for reading and for writing
      // alike.
      info.header.biHeight = -h;
      info.header.biPlanes = 1;
      info.header.biBitCount = 1;
      info.header.biCompression = BI_RGB;
      // Rows are padded to 32 bits: 50 dots need two 4-byte groups, so 8 bytes.
      const size_t stride = ((static_cast<size_t>(w) + 31) / 32) * 4;
      std::vector<BYTE> bits(stride * static_cast<size_t>(h));
      BITMAPINFO* bmi = reinterpret_cast<BITMAPINFO*>(&info);
      ok = GetDIBits(tileDc, tile, 0, static_cast<UINT>(h), bits.data(), bmi, DIB_RGB_COLORS) == h &&
           StretchDIBits(printer, origin.x + x, origin.y + y, w, h, 0, 0, w, h, bits.data(), bmi, DIB_RGB_COLORS,
                         SRCCOPY) > 0;
    }
    DeleteObject(tile);
  }
  DeleteDC(tileDc);
  return ok;
}

}  // namespace

// Draws the page once into a monochrome bitmap at a reduced scale and sends it to the printer in
// enlarged tiles. Only raster printers that support bit block transfers are accepted. Returns true
// when every tile of one pass was copied.
bool CCPESheetWnd::Print(HDC printer, const DEVMODEW* settings) {
  if (!printer || !Document) return false;
  if (GetDeviceCaps(printer, TECHNOLOGY) != DT_RASPRINTER || !(GetDeviceCaps(printer, RASTERCAPS) & RC_BITBLT))
    return false;
  // Settings that name no vertical resolution print at the device's.
  int resolution = settings ? static_cast<SHORT>(settings->dmYResolution) : 0;
  if (resolution <= 0) resolution = GetDeviceCaps(printer, LOGPIXELSY);
  if (resolution <= 0 || Document->Resolution <= 0) return false;
  const double d = static_cast<double>(resolution) / Document->Resolution;
  // The printer scale d is split into a whole factor a and a rest d1. For 600 dpi and a document
  // of 96, d = 6.25, a = 6 and d1 is about 1.04, so the bitmap stays near document size and
  // CopyTile enlarges it six times.
  const int a = d > 1 ? static_cast<int>(std::floor(d)) : 1;
  const double d1 = d / a;

  // The page at d' in black and white.
  MonoPage page;
  page.width = Truncate(Document->PageWidth * d1);
  page.height = Truncate(Document->PageHeight * d1);
  page.dc = CreateCompatibleDC(nullptr);
  if (page.width <= 0 || page.height <= 0 || !page.dc) return false;
  page.bitmap = CreateCompatibleBitmap(page.dc, page.width, page.height);
  if (!page.bitmap) return false;
  page.old = SelectObject(page.dc, page.bitmap);
  PatBlt(page.dc, 0, 0, page.width, page.height, WHITENESS);
  bool drawn = true;
  for (auto& object : Objects) {
    // A right-to-left document prints as stored: unmirrored, its left and
    // right alignments exchanged back.
    const CPEObjProps kept = object->Props;
    if (Document->RightToLeft) {
      CCPEObject::Mirror(&object->Props, Document->PageWidth);
      if (object->Props.Alignment == 0 || object->Props.Alignment == 2) object->Props.Alignment = 2 - object->Props.Alignment;
    }
    drawn = object->Prepare(printer, d1) && object->Draw(page.dc, 0, d1);
    // The stored properties come back before the result is checked, so a failed draw leaves no
    // mirrored object behind.
    object->Props = kept;
    if (!drawn) break;
  }

  bool printed = false;
  if (drawn) {
    const int e = Truncate(Document->PageWidth * d), f = Truncate(Document->PageHeight * d);
    // Printer coordinates start at the printable area, so the negative offsets place the page at
    // the corner of the paper.
    const POINT origin{-GetDeviceCaps(printer, PHYSICALOFFSETX), -GetDeviceCaps(printer, PHYSICALOFFSETY)};
    // The page is cut into n x n tiles, and a failed pass starts the whole page again with twice
    // as many per side. For d = 2.5, n runs 3, 6, 12, 24, 48 and stops before 96. The first pass
    // runs even when n is 64 or more.
    for (int n = static_cast<int>(std::ceil(d)); !printed; n *= 2) {
      if (n > static_cast<int>(std::ceil(d)) && n >= 64) break;
      const int tw = (e + n - 1) / n, th = (f + n - 1) / n;
      bool all = tw > 0 && th > 0;
      for (int y = 0; all && y < f; y += th) {
        for (int x = 0; all && x < e; x += tw) {
          all = CopyTile(printer, page, a, origin, x, y, std::min(tw, e - x), std::min(th, f - y));
        }
      }
      printed = all;
    }
  }

  // The screen shows the objects as before.
  HDC screen = Window ? GetDC(Window) : GetDC(nullptr);
  for (auto& object : Objects) object->Prepare(screen, ZoomScale());
  ReleaseDC(Window, screen);
  return printed;
}
