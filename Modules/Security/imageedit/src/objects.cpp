/*
 * Implements the drawable objects of a sheet: a shared base and the line, rectangle, ellipse,
 * image, text and field kinds built on it. Each object holds its properties in Props and its
 * variable bytes in data_, and Create or CreateFromData picks the class from the kind number.
 * Frames are kept in page units; drawing multiplies them by the scale, and line widths and font
 * sizes are also divided by BaseFactor. Draw turns the device context for rotated shapes and text,
 * whereas HitTest turns the point back and tests the unrotated shape. Dashes are drawn cell by
 * cell along the path instead of by styled pens, so DashCell and DashCellLength are shared by all
 * outlines.
 */
#include "imageedit/objects.h"
#include "platform/winuser_images.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imageedit/zoom.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"

namespace {

constexpr double kPi = 3.141592653589793;

// 24 cells per style, 1 = drawn.
constexpr const char* kDashes[5] = {
    "111111111111111111111111",
    "111111111111111111100000",
    "111100001111000011110000",
    "111111111111110000110000",
    "111111110000110000110000",
};

// Index 1 is white and any other value is black, so an unknown index still gives a visible colour
// on white paper.
COLORREF Colour(int index) { return index == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0); }

}  // namespace

namespace mie {

std::string AnsiToUtf8(const std::string& ansi) {
  if (ansi.empty()) return {};
  return zv::U16ToMultiByte(CP_UTF8, zv::MultiByteToU16(CP_ACP, ansi));
}

// Goes through UTF-16. Characters that the ANSI code page lacks cannot survive this direction.
std::string Utf8ToAnsi(const std::string& utf8) {
  if (utf8.empty()) return {};
  return zv::U16ToMultiByte(CP_ACP, zv::MultiByteToU16(CP_UTF8, utf8));
}

}  // namespace mie

CCPEObject::CCPEObject(MieEditContext* document) : Document(document) {
  // Clears the padding too, since ToData copies the structure as raw bytes.
  std::memset(static_cast<void*>(&Props), 0, sizeof(Props));
  // The memset also wiped the frame's own initial values, so they are put back here.
  Props.Frame = CPEFrame{};
  LOGFONTA font{};
  // If the stock font cannot be read, the face name stays empty and the style flags stay off.
  if (GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font) == sizeof(font)) {
    std::memcpy(Props.FaceName, font.lfFaceName, sizeof(font.lfFaceName));
    Props.FaceName[sizeof(font.lfFaceName) - 1] = 0;
    Props.Underline = font.lfUnderline ? 1 : 0;
    Props.Italic = font.lfItalic ? 1 : 0;
    // A weight from semi-bold on counts as bold.
    Props.Bold = font.lfWeight >= FW_SEMIBOLD ? 1 : 0;
  }
  Props.FontSize = 24;
  Props.LineWidth = 1;
  Props.FillOn = 1;
  Props.FillPattern = kFillWhite;
  SavedFrame = CPEFrame{};
}

CCPEObject::~CCPEObject() { ReleaseBitmaps(); }

// Resetting the handles makes a repeated call harmless; FromData, CopyFrom and the destructor all
// come through here.
void CCPEObject::ReleaseBitmaps() {
  if (bitmap_) DeleteObject(bitmap_);
  if (bitmap2_) DeleteObject(bitmap2_);
  bitmap_ = bitmap2_ = nullptr;
}

bool CCPEObject::Init(int kind, const void*, double) {
  Props.Kind = kind;
  return true;
}

bool CCPEObject::Draw(HDC, int, double) { return false; }
bool CCPEObject::Write(HANDLE) { return false; }
bool CCPEObject::Read(HANDLE, double, bool) { return false; }
// Succeeds by default, so kinds with nothing to prepare need no override, while drawing and file
// access fail unless a kind supplies them.
bool CCPEObject::Prepare(HDC, double) { return true; }
int CCPEObject::GetDataSize() { return kPropsSize + static_cast<int>(data_.size()); }

// The way to replace the bytes that also keeps Props.DataLength in step with them.
void CCPEObject::SetData(std::vector<BYTE> data) {
  data_ = std::move(data);
  Props.DataLength = static_cast<int32_t>(data_.size());
}

std::string CCPEObject::Text() const {
  if (Props.Kind != kObjText || data_.empty()) return {};
  const char* begin = reinterpret_cast<const char*>(data_.data());
  // strnlen bounds the search, so data without a terminating zero is still read within its length.
  return std::string(begin, strnlen(begin, data_.size()));
}

// Returns -1 for other kinds and for data too short to hold a field. The copy avoids reading the
// structure from a byte buffer that may not be aligned for it.
int CCPEObject::FieldType() const {
  if (Props.Kind != kObjField || data_.size() < sizeof(CPEFieldData)) return -1;
  CPEFieldData field;
  std::memcpy(&field, data_.data(), sizeof(field));
  return field.Type;
}

// Callers divide by this, so a missing or non-positive factor becomes 1.0.
double CCPEObject::BaseFactor() const {
  if (Document && Document->Zoom && Document->Zoom->BaseFactor > 0) return Document->Zoom->BaseFactor;
  return 1.0;
}

std::string CCPEObject::FieldText(const MieEditContext* document, int type) {
  if (!document || type < 0 || type >= kFieldTypes) return {};
  return document->FieldTexts[type];
}

// Reverses ToData: the properties first, then DataLength bytes. Selection, drag state, edit window
// and bitmaps are dropped in every case. After a failure the object has no data, though its
// properties may already be overwritten.
bool CCPEObject::FromData(const BYTE* buffer, size_t size) {
  Selected = Moving = Resizing = false;
  ReleaseBitmaps();
  EditWindow = nullptr;
  data_.clear();
  if (!buffer || size < sizeof(CPEObjProps)) {
    Props.DataLength = 0;
    return false;
  }
  std::memcpy(static_cast<void*>(&Props), buffer, sizeof(Props));
  Props.FaceName[sizeof(Props.FaceName) - 1] = 0;
  const int32_t length = Props.DataLength;
  // The subtraction cannot wrap because the size was checked above. With 20 bytes behind the
  // properties, a length of 21 is refused and 20 is accepted.
  if (length < 0 || static_cast<size_t>(length) > size - sizeof(Props)) {
    Props.DataLength = 0;
    return false;
  }
  data_.assign(buffer + sizeof(Props), buffer + sizeof(Props) + length);
  if (Props.Kind == kObjField) {
    // Only the type is taken from the bytes; the reference slot stays empty.
    CPEFieldData field{};
    // Data too short for a field leaves the zero initialiser in place, which means type 0.
    if (data_.size() >= sizeof(field)) std::memcpy(&field, data_.data(), sizeof(field));
    field.Reference = 0;
    field.Reserved = 0;
    data_.assign(reinterpret_cast<BYTE*>(&field), reinterpret_cast<BYTE*>(&field) + sizeof(field));
    Props.DataLength = sizeof(field);
  }
  return true;
}

// The buffer must hold GetDataSize() bytes; there is no length argument to check against.
void CCPEObject::ToData(BYTE* buffer) {
  Props.DataLength = static_cast<int32_t>(data_.size());
  std::memcpy(buffer, &Props, sizeof(Props));
  if (!data_.empty()) std::memcpy(buffer + sizeof(Props), data_.data(), data_.size());
}

void CCPEObject::CopyFrom(const CCPEObject& other) {
  Props = other.Props;
  Selected = other.Selected;
  Moving = other.Moving;
  Resizing = other.Resizing;
  EditWindow = other.EditWindow;
  data_ = other.data_;
  ReleaseBitmaps();
  // The bitmap is duplicated because both objects delete their own handle. bitmap2_ stays null,
  // and the document pointer and SavedFrame are not taken over.
  if (other.bitmap_) bitmap_ = static_cast<HBITMAP>(CopyImage(other.bitmap_, IMAGE_BITMAP, 0, 0, 0));
}

// Sets the kind without calling Init, so a new text or field has no data until Init, Read or
// FromData supplies it. An unknown kind gives null.
std::unique_ptr<CCPEObject> CCPEObject::Create(MieEditContext* document, int kind) {
  std::unique_ptr<CCPEObject> object;
  switch (kind) {
    case kObjLine: object = std::make_unique<CCPELineObj>(document); break;
    case kObjRect: object = std::make_unique<CCPERectObj>(document); break;
    case kObjEllipse: object = std::make_unique<CCPEEllipseObj>(document); break;
    case kObjImage: object = std::make_unique<CCPEImageObj>(document); break;
    case kObjText: object = std::make_unique<CCPETextObj>(document); break;
    case kObjField: object = std::make_unique<CCPEFieldObj>(document); break;
    default: return nullptr;
  }
  object->Props.Kind = kind;
  // Images replace the white fill that the constructor sets for every object.
  if (kind == kObjImage) object->Props.FillPattern = kFillNone;
  return object;
}

std::unique_ptr<CCPEObject> CCPEObject::CreateFromData(MieEditContext* document, const BYTE* buffer, size_t size) {
  if (!buffer || size < sizeof(CPEObjProps)) return nullptr;
  int32_t kind;
  // Takes the first four bytes as the kind, so Kind has to remain the first member of CPEObjProps.
  // The class must be known before FromData can fill the object.
  std::memcpy(&kind, buffer, sizeof(kind));
  std::unique_ptr<CCPEObject> object = Create(document, kind);
  if (!object || !object->FromData(buffer, size)) return nullptr;
  return object;
}

namespace {

// Marks a property on which the objects differ with -1. Sizes 24 and 24 stay 24; a third object
// with 30 turns the result into -1, and it stays so for later objects.
template <typename T>
void MergeField(T* into, const T& other) {
  if (*into != other) *into = -1;
}

// The counterpart of MergeField: -1 means "leave the target's own value".
template <typename T>
void ApplyField(T* target, const T& source) {
  if (source != -1) *target = source;
}

}  // namespace

// Folds one more object into a common set of properties. For the face name an empty string plays
// the part of -1. Of the frame only the angle is merged, so positions are not compared.
void CCPEObject::MergeProps(CPEObjProps* into, const CPEObjProps& other) {
  if (std::strncmp(into->FaceName, other.FaceName, sizeof(into->FaceName)) != 0) into->FaceName[0] = 0;
  MergeField(&into->FontSize, other.FontSize);
  MergeField(&into->TextColour, other.TextColour);
  MergeField(&into->Underline, other.Underline);
  MergeField(&into->Italic, other.Italic);
  MergeField(&into->Bold, other.Bold);
  MergeField(&into->TextOption, other.TextOption);
  MergeField(&into->Alignment, other.Alignment);
  MergeField(&into->BorderOn, other.BorderOn);
  MergeField(&into->LineStyle, other.LineStyle);
  MergeField(&into->LineWidth, other.LineWidth);
  MergeField(&into->LineColour, other.LineColour);
  MergeField(&into->RoundCorners, other.RoundCorners);
  MergeField(&into->FillOn, other.FillOn);
  MergeField(&into->FillPattern, other.FillPattern);
  MergeField(&into->Frame.Angle, other.Frame.Angle);
}

// Writes a merged set back to one object. Properties that were mixed, or whose face name is empty,
// keep the object's own value, and the frame's position is never touched.
void CCPEObject::ApplyProps(CPEObjProps* target, const CPEObjProps& source) {
  if (source.FaceName[0]) {
    std::memcpy(target->FaceName, source.FaceName, sizeof(target->FaceName));
    target->FaceName[sizeof(target->FaceName) - 1] = 0;
  }
  ApplyField(&target->FontSize, source.FontSize);
  ApplyField(&target->TextColour, source.TextColour);
  ApplyField(&target->Underline, source.Underline);
  ApplyField(&target->Italic, source.Italic);
  ApplyField(&target->Bold, source.Bold);
  ApplyField(&target->TextOption, source.TextOption);
  ApplyField(&target->Alignment, source.Alignment);
  ApplyField(&target->BorderOn, source.BorderOn);
  ApplyField(&target->LineStyle, source.LineStyle);
  ApplyField(&target->LineWidth, source.LineWidth);
  ApplyField(&target->LineColour, source.LineColour);
  ApplyField(&target->RoundCorners, source.RoundCorners);
  ApplyField(&target->FillOn, source.FillOn);
  ApplyField(&target->FillPattern, source.FillPattern);
  // Goes through SetAngle instead of assigning the member, as the file reader does.
  if (source.Frame.Angle != -1) target->Frame.SetAngle(source.Frame.Angle);
}

// Any style and cell number is accepted: an unknown style falls back to 0, and cells repeat in
// both directions, so -1 means the last cell.
bool CCPEObject::DashCell(int style, int cell) {
  if (style < 0 || style > 4) style = 0;
  cell %= kDashCells;
  if (cell < 0) cell += kDashCells;
  return kDashes[style][cell] == '1';
}

// Wider lines get longer cells in steps of four, by integer division: width 1 gives 1, width 8
// gives 3, and from width 28 on the limit of 8 holds. The result is in device pixels.
double CCPEObject::DashCellLength(int lineWidth, double scale, double base) {
  return std::min(lineWidth / 4 + 1, 8) * scale / base;
}

// Applying it twice restores the frame, which is why writing and reading can share it.
void CCPEObject::Mirror(CPEObjProps* props, int pageWidth) {
  CPEFrame& f = props->Frame;
  if (props->Kind == kObjLine) {
    // The end points are mirrored one by one, without swapping them, so the line keeps its start
    // and end.
    f.Left = pageWidth - f.Left;
    f.Right = pageWidth - f.Right;
  } else {
    // Kept aside because f.Left is overwritten before it is needed. Swapping the sides keeps left
    // below right: 100 to 300 on a page 1000 wide becomes 700 to 900.
    const double left = f.Left;
    f.Left = pageWidth - f.Right;
    f.Right = pageWidth - left;
  }
}

// --- geometry shared by the kinds -----------------------------------------

bool CCPEObject::BeginRotation(HDC dc, const CPEFrame& frame, double scale) {
  // Returns true only when the transform is in place, and the caller must then call EndRotation.
  // Whole turns and kinds that cannot rotate return false and are drawn upright.
  const int angle = frame.Angle % 360;
  if (!dc || angle == 0 || !CanRotate()) return false;
  const double theta = angle * kPi / 180;
  const double c = std::cos(theta), s = std::sin(theta);
  const double cx = frame.PivotX, cy = frame.PivotY;
  // x' = c x - s y + dx, y' = s x + c y + dy: the pivot stays where it is.
  const XFORM turn{static_cast<FLOAT>(c),
                   static_cast<FLOAT>(s),
                   static_cast<FLOAT>(-s),
                   static_cast<FLOAT>(c),
                   static_cast<FLOAT>((cx - c * cx + s * cy) * scale),
                   static_cast<FLOAT>((cy - s * cx - c * cy) * scale)};
  // World transforms work only in advanced graphics mode, so the mode is switched first and put
  // back if the transform is refused.
  const int oldMode = SetGraphicsMode(dc, GM_ADVANCED);
  if (oldMode == 0) return false;
  if (!SetWorldTransform(dc, &turn)) {
    SetGraphicsMode(dc, oldMode);
    return false;
  }
  return true;
}

void CCPEObject::EndRotation(HDC dc) {
  // The identity has to be set first, since the context cannot leave advanced mode with another
  // transform active. This resets and does not restore, so a transform set by the caller would be
  // lost.
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  SetGraphicsMode(dc, GM_COMPATIBLE);
}

// Works on a normalised copy, so a frame dragged from right to left still gives left below right.
// Fractions are cut off, not rounded.
RECT CCPEObject::DeviceFrame(double scale) const {
  CPEFrame f = Props.Frame;
  f.Normalize();
  return RECT{static_cast<LONG>(f.Left * scale), static_cast<LONG>(f.Top * scale), static_cast<LONG>(f.Right * scale),
              static_cast<LONG>(f.Bottom * scale)};
}

// At least one pixel, so thin lines stay visible when zoomed out: width 3 at scale 0.5 and base
// factor 1 gives 1.5, cut to 1.
int CCPEObject::PenWidth(double scale) const {
  return static_cast<int>(std::max(1.0, Props.LineWidth * scale / BaseFactor()));
}

namespace {

// The point turned by -angle about the integer centre of the normalised frame.
POINT TurnBack(const CPEFrame& frame, CPEPointD p) {
  // Turning the point back lets callers test an upright shape. With a frame of 0, 0 to 100, 20
  // turned by 90 degrees, the point (50, 50) becomes (90, 10), which lies inside.
  const double theta = -(frame.Angle % 360) * kPi / 180;
  const double c = std::cos(theta), s = std::sin(theta);
  const int cx = static_cast<int>(frame.Left + (frame.Right - frame.Left) / 2);
  const int cy = static_cast<int>(frame.Top + (frame.Bottom - frame.Top) / 2);
  const int tx = static_cast<int>(cx - cx * c + cy * s);
  const int ty = static_cast<int>(cy - s * cx - c * cy);
  return POINT{static_cast<LONG>(tx + p.x * c - p.y * s), static_cast<LONG>(ty + p.x * s + p.y * c)};
}

RECT IntFrame(const CPEFrame& f) {
  return RECT{static_cast<LONG>(f.Left), static_cast<LONG>(f.Top), static_cast<LONG>(f.Right),
              static_cast<LONG>(f.Bottom)};
}

// The right and bottom edges are outside, so an empty rectangle contains no point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A white memory bitmap of the size selected into a memory DC.
struct Scratch {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Scratch(int w, int h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // Created from the screen's context, because a fresh memory context would yield a monochrome
    // bitmap. Sizes below 1 are raised to 1.
    bitmap = CreateCompatibleBitmap(screen, std::max(1, w), std::max(1, h));
    ReleaseDC(nullptr, screen);
    if (dc && bitmap) {
      old = SelectObject(dc, bitmap);
      RECT all{0, 0, std::max(1, w), std::max(1, h)};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
  }
  ~Scratch() {
    // The bitmap must be deselected before it can be deleted, and the context goes last.
    if (dc && old) SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  bool ok() const { return dc && bitmap; }
  // Outside the bitmap GetPixel returns an invalid colour, which is not black, so such a point
  // counts as a miss.
  bool Black(int x, int y) const { return GetPixel(dc, x, y) == RGB(0, 0, 0); }
};

}  // namespace

// The point is in page units like the frame, so the scale is not needed.
bool CCPEObject::HitTest(CPEPointD point, double) {
  CPEFrame f = Props.Frame;
  f.Normalize();
  return Inside(IntFrame(f), TurnBack(f, point));
}

// Draws the line in black into a scratch bitmap and looks at the pixel under the point. This is
// done in device pixels, so the tolerance stays the same on screen at every zoom.
bool CCPELineObj::HitTest(CPEPointD point, double scale) {
  const double w = Props.LineWidth * scale / BaseFactor();
  // Thin lines are tested as if they were 4 pixels wide, to make them easier to pick; a line drawn
  // 10 pixels wide is tested at 10.
  const int t = static_cast<int>(std::max(4.0, std::max(1.0, w)));
  const int x1 = static_cast<int>(Props.Frame.Left * scale), y1 = static_cast<int>(Props.Frame.Top * scale);
  const int x2 = static_cast<int>(Props.Frame.Right * scale), y2 = static_cast<int>(Props.Frame.Bottom * scale);
  const POINT p{static_cast<LONG>(point.x * scale), static_cast<LONG>(point.y * scale)};
  const RECT box{std::min(x1, x2) - t, std::min(y1, y2) - t, std::max(x1, x2) + t, std::max(y1, y2) + t};
  // A cheap rejection that avoids making a bitmap for points far from the line.
  if (!Inside(box, p)) return false;
  Scratch scratch(box.right - box.left, box.bottom - box.top);
  if (!scratch.ok()) return false;
  LOGBRUSH brush{BS_SOLID, RGB(0, 0, 0), 0};
  // Flat caps end the hit area at the end points, not half a pen width beyond them.
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, t, &brush, 0, nullptr);
  HGDIOBJ old = SelectObject(scratch.dc, pen);
  MoveToEx(scratch.dc, x1 - box.left, y1 - box.top, nullptr);
  LineTo(scratch.dc, x2 - box.left, y2 - box.top);
  SelectObject(scratch.dc, old);
  DeleteObject(pen);
  return scratch.Black(p.x - box.left, p.y - box.top);
}

// Tests in page units against an upright black ellipse, then turns the point back by the frame's
// angle. The bounds test comes first because it needs no bitmap.
bool CCPEEllipseObj::HitTest(CPEPointD point, double) {
  CPEFrame f = Props.Frame;
  f.Normalize();
  const POINT p{static_cast<LONG>(point.x), static_cast<LONG>(point.y)};
  if (!f.HitBounds(p)) return false;
  const RECT r = IntFrame(f);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  Scratch scratch(w, h);
  if (!scratch.ok()) return false;
  HPEN pen = CreatePen(0, std::max(1, static_cast<int>(Props.LineWidth)), RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(scratch.dc, pen);
  HGDIOBJ oldBrush = SelectObject(scratch.dc, GetStockObject(BLACK_BRUSH));
  Ellipse(scratch.dc, 0, 0, w, h);
  SelectObject(scratch.dc, oldBrush);
  SelectObject(scratch.dc, oldPen);
  DeleteObject(pen);
  const POINT q = TurnBack(f, point);
  if (q.x < r.left || q.y < r.top || q.x >= r.right || q.y >= r.bottom) return false;
  return scratch.Black(q.x - r.left, q.y - r.top);
}

// --- painting -------------------------------------------------------------

namespace {

// The pen has the fill colour because Polygon leaves the right and bottom edges to the outline;
// without it the quad would come out a pixel short.
void FillQuad(HDC dc, const POINT (&q)[4], COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Polygon(dc, q, 4);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

}  // namespace

bool CCPELineObj::Draw(HDC dc, int, double scale) {
  // A line has no interior. Drawing therefore changes the properties, even when there is no device
  // context.
  Props.FillOn = 0;
  if (!dc) return true;
  const double x1 = Props.Frame.Left * scale, y1 = Props.Frame.Top * scale;
  const double x2 = Props.Frame.Right * scale, y2 = Props.Frame.Bottom * scale;
  const int p = PenWidth(scale);
  const COLORREF colour = Colour(Props.LineColour);
  // Only style 0 uses a pen; the other styles are built from filled quads along the line.
  if (Props.LineStyle == 0) {
    LOGBRUSH brush{BS_SOLID, colour, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_INSIDEFRAME | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                            static_cast<DWORD>(p), &brush, 0, nullptr);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, static_cast<int>(x1), static_cast<int>(y1), nullptr);
    LineTo(dc, static_cast<int>(x2), static_cast<int>(y2));
    SelectObject(dc, old);
    DeleteObject(pen);
    return true;
  }
  const double length = std::hypot(x2 - x1, y2 - y1);
  // A line without length has no direction, and the division below would fail.
  if (length <= 0) return true;
  const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
  // The unit direction turned by 90 degrees, used to give the quads their width.
  const double nx = -uy, ny = ux;
  const double step = std::max(1.0, scale / BaseFactor());
  const double cell = DashCellLength(Props.LineWidth, scale, BaseFactor());
  // Integer halves around the centre pixel: a width of 5 puts 2 on each side, a width of 4 puts 2
  // on one and 1 on the other.
  const double side1 = p / 2, side2 = p - p / 2 - 1;
  auto flush = [&](double from, double to) {
    const POINT q[4] = {
        {static_cast<LONG>(std::lround(x1 + ux * from + nx * side1)), static_cast<LONG>(std::lround(y1 + uy * from + ny * side1))},
        {static_cast<LONG>(std::lround(x1 + ux * to + nx * side1)), static_cast<LONG>(std::lround(y1 + uy * to + ny * side1))},
        {static_cast<LONG>(std::lround(x1 + ux * to - nx * side2)), static_cast<LONG>(std::lround(y1 + uy * to - ny * side2))},
        {static_cast<LONG>(std::lround(x1 + ux * from - nx * side2)), static_cast<LONG>(std::lround(y1 + uy * from - ny * side2))},
    };
    FillQuad(dc, q, colour);
    // At width 1 a run of a single step gives four equal corners, so its pixel is set directly.
    SetPixel(dc, q[0].x, q[0].y, colour);
  };
  // A negative value means that no run is open.
  double runStart = -1;
  double s = 0;
  for (; s <= length; s += step) {
    const bool drawn = DashCell(Props.LineStyle, static_cast<int>(std::floor(s / cell)));
    if (drawn && runStart < 0) runStart = s;
    if (!drawn && runStart >= 0) {
      // The current position is already in a gap, so the run ends one step earlier.
      flush(runStart, s - step);
      runStart = -1;
    }
  }
  // Closes a run that reaches the end of the line, where no gap would do it.
  if (runStart >= 0) flush(runStart, std::min(s - step, length));
  return true;
}

namespace {

// The runs of drawn cells along an outline, each a polygon of the outer
// points forwards and the inner points backwards, drawn with a one-pixel
// pen and a solid brush of the line colour. A polygon whose point buffer
// (`limit` points) is full is drawn, and the run goes on from its last
// points.
class OutlineRuns {
 public:
  OutlineRuns(HDC dc, COLORREF colour, size_t limit)
      : dc_(dc), limit_(limit), pen_(CreatePen(PS_SOLID, 1, colour)), brush_(CreateSolidBrush(colour)) {
    oldPen_ = SelectObject(dc, pen_);
    oldBrush_ = SelectObject(dc, brush_);
  }
  // Does not draw what is pending: users have to call Flush after the last point.
  ~OutlineRuns() {
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
    DeleteObject(brush_);
    DeleteObject(pen_);
  }
  // Copying is ruled out because two owners would delete the same pen and brush.
  OutlineRuns(const OutlineRuns&) = delete;
  OutlineRuns& operator=(const OutlineRuns&) = delete;
  void Add(POINT outer, POINT inner) {
    outer_.push_back(outer);
    inner_.push_back(inner);
    // Each step adds two points to the polygon, so a limit of 32 is reached after 16 steps.
    if (2 * outer_.size() < limit_) return;
    Flush();
    // Repeating the last pair gives the next polygon a common edge with the one just drawn, so no
    // gap shows.
    outer_.push_back(outer);
    inner_.push_back(inner);
  }
  // Draws the run so far (two points at least) and starts a new one.
  void Flush() {
    if (outer_.size() >= 2) {
      std::vector<POINT> poly(outer_);
      // The inner points go in reverse so that the polygon runs round the band and does not cross
      // itself.
      poly.insert(poly.end(), inner_.rbegin(), inner_.rend());
      Polygon(dc_, poly.data(), static_cast<int>(poly.size()));
    }
    outer_.clear();
    inner_.clear();
  }

 private:
  HDC dc_;
  size_t limit_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr;
  std::vector<POINT> outer_, inner_;
};

POINT Rounded(double x, double y) { return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))}; }

}  // namespace

// Paints the fill first and the outline over it. Rotation is the caller's task, as only the
// upright frame is used here.
void CCPEObject::DrawBorder(HDC dc, double scale, int shape) {
  RECT r = DeviceFrame(scale);
  const int width = r.right - r.left, height = r.bottom - r.top;
  int t = static_cast<int>(std::max(1.0, Props.LineWidth * scale / BaseFactor()));
  // Limits the thickness for small frames: 10 by 6 pixels allows at most 6 / 2 + 1 = 4.
  t = std::min(t, std::min(width, height) / 2 + 1);
  const RECT outer = r;
  // Moves the path inwards by half the thickness so that the outline does not spread beyond the
  // frame.
  if (Props.LineWidth > 1) r = RECT{r.left + t / 2, r.top + t / 2, r.right - t / 2, r.bottom - t / 2};
  const int w = r.right - r.left, h = r.bottom - r.top;
  // A quarter of the shorter side, raised to the line thickness but not beyond half that side. For
  // 100 by 40 pixels the radius is 10 with a thickness of 4, and 16 with a thickness of 16.
  const int radius = std::max(std::min(std::abs(w), std::abs(h)) / 4, std::min(t, std::min(std::abs(w), std::abs(h)) / 2));
  if (Props.FillOn && Props.FillPattern != kFillNone) {
    HBRUSH brush = CreateFillBrush(Props.FillPattern, scale / BaseFactor());
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // No pen, so the fill does not draw an outline of its own.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    if (shape == kBorderRect) {
      if (brush) FillBox(dc, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, brush);
    } else if (shape == kBorderRound) {
      // The extra pixel makes up for the right and bottom edges that GDI leaves out of the shape.
      RoundRect(dc, r.left, r.top, r.right + 1, r.bottom + 1, 2 * radius + t, 2 * radius + t);
    } else {
      Ellipse(dc, outer.left, outer.top, outer.right + 1, outer.bottom + 1);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    // The null brush is a stock object, not one created here, so it is left alone.
    if (brush && brush != GetStockObject(NULL_BRUSH)) DeleteObject(brush);
  }
  if (!Props.BorderOn) return;
  if (shape == kBorderRound) {
    DrawRoundOutline(dc, r, t, radius, DashCellLength(Props.LineWidth, scale, BaseFactor()));
    return;
  }
  if (shape == kBorderRect) {
    // Clockwise from the top-left corner; a run ends at each corner.
    const COLORREF colour = Colour(Props.LineColour);
    const double cell = DashCellLength(Props.LineWidth, scale, BaseFactor());
    const int outside = t / 2, inside = t - t / 2 - 1;
    // Runs on from edge to edge, so the dash pattern does not restart at a corner even though the
    // filled rectangles do.
    double s = 0;
    struct Edge {
      int x0, y0, dx, dy, n;
    } edges[4] = {{r.left, r.top, 1, 0, w},
                  {r.right, r.top, 0, 1, h},
                  {r.right, r.bottom, -1, 0, w},
                  {r.left, r.bottom, 0, -1, h}};
    HBRUSH brush = CreateSolidBrush(colour);
    for (const Edge& e : edges) {
      int start = -1;
      // Covers steps a to b of one edge. For the top edge at y = 10 with a thickness of 4, the
      // normal is (0, -1), the offsets are -2 and 1, and the rectangle spans 8 to 12, which is 4
      // rows because FillRect excludes the last.
      auto flush = [&](int a, int b) {
        // Normal pointing out of the frame for a clockwise walk.
        const int ox = e.dy, oy = -e.dx;
        const int ax = e.x0 + e.dx * a, ay = e.y0 + e.dy * a;
        const int bx = e.x0 + e.dx * b, by = e.y0 + e.dy * b;
        RECT run{std::min(ax, bx) + std::min(ox * outside, -ox * inside),
                 std::min(ay, by) + std::min(oy * outside, -oy * inside),
                 std::max(ax, bx) + std::max(ox * outside, -ox * inside) + 1,
                 std::max(ay, by) + std::max(oy * outside, -oy * inside) + 1};
        FillRect(dc, &run, brush);
      };
      // Both ends are included, so neighbouring edges share their corner pixel and the corner has
      // no hole.
      for (int i = 0; i <= e.n; ++i, s += 1) {
        const bool drawn = DashCell(Props.LineStyle, static_cast<int>(std::floor(s / cell)));
        if (drawn && start < 0) start = i;
        if (!drawn && start >= 0) {
          flush(start, i - 1);
          start = -1;
        }
      }
      if (start >= 0) flush(start, e.n);
    }
    DeleteObject(brush);
    return;
  }
  // Ellipse: walked by angle, runs as closed polygons between the outer and
  // the inner radii.
  const double a = w / 2.0, b = h / 2.0;
  if (a <= 0 || b <= 0) return;
  const double cx = r.left + a, cy = r.top + b;
  const double outA = a + t / 2, outB = b + t / 2;
  const double inA = a - (t - t / 2 - 1), inB = b - (t - t / 2 - 1);
  // About one pixel of path per step, taking pi * (a + b) as the circumference. For a = b = 50
  // that is about 314 steps of 1.15 degrees.
  const double stepDeg = 360.0 / (kPi * (a + b));
  const double cell = DashCellLength(Props.LineWidth, scale, BaseFactor());
  OutlineRuns runs(dc, Colour(Props.LineColour), static_cast<size_t>(std::max(32.0, kPi * (a + b))));
  double s = 0;
  // Starts at the point for angle 0, so the first step adds no distance.
  double px = cx + a, py = cy;
  for (double deg = 0; deg <= 360.0; deg += stepDeg) {
    const double th = deg * kPi / 180;
    const double x = cx + a * std::cos(th), y = cy + b * std::sin(th);
    // Adds up real distances because equal angles cover unequal lengths on an ellipse; counting
    // steps would stretch the dashes in places.
    s += std::hypot(x - px, y - py);
    px = x;
    py = y;
    // Rounded up here, while the other outlines round down, so cell 0 applies only at the very
    // start.
    const bool drawn = DashCell(Props.LineStyle, static_cast<int>(std::ceil(s / cell)));
    if (drawn) {
      runs.Add(Rounded(cx + outA * std::cos(th), cy + outB * std::sin(th)),
               Rounded(cx + inA * std::cos(th), cy + inB * std::sin(th)));
    } else {
      runs.Flush();
    }
  }
  runs.Flush();
}

void CCPEObject::DrawRoundOutline(HDC dc, const RECT& r, int t, int radius, double cell) {
  // Eight pieces clockwise, corner arcs alternating with edges from the
  // top-left arc, one device pixel of path per step (arcs by 360 / (2 pi r)
  // degrees); each run of drawn cells a polygon of the outer points
  // forwards and the inner points backwards, flushed when its buffer fills.
  const double outside = t / 2, inside = t - t / 2 - 1;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Negative sizes from a tiny frame are taken as 0, and the limit never drops below 32 points.
  const size_t limit = std::max<size_t>(32, 2 * static_cast<size_t>(std::max(0, w + h)));
  OutlineRuns runs(dc, Colour(Props.LineColour), limit);
  double s = 0;
  // Handles one step of the path; (nx, ny) is the outward unit normal. The counter s lives
  // outside, so the dash pattern continues through arcs and edges alike.
  auto visit = [&](double x, double y, double nx, double ny) {
    if (DashCell(Props.LineStyle, static_cast<int>(std::floor(s / cell)))) {
      runs.Add(Rounded(x + nx * outside, y + ny * outside), Rounded(x - nx * inside, y - ny * inside));
    } else {
      runs.Flush();
    }
    s += 1;
  };
  const double rad = radius;
  auto arc = [&](double cx, double cy, double fromDegrees) {
    // A radius of 10 gives steps of about 5.7 degrees, 16 to a quarter. A radius of 0 would divide
    // by zero, so a single step marks the corner instead.
    const double step = rad > 0 ? 360.0 / (2 * kPi * rad) : 90.0;
    // Stops short of the full quarter, because the edge that follows starts at exactly that point.
    for (double d = 0; d < 90.0; d += step) {
      const double a = (fromDegrees + d) * kPi / 180;
      visit(cx + rad * std::cos(a), cy + rad * std::sin(a), std::cos(a), std::sin(a));
    }
  };
  auto edge = [&](double x0, double y0, double x1, double y1, double nx, double ny) {
    // An edge without length is skipped, as happens when the arcs use up the whole side.
    const int n = static_cast<int>(std::lround(std::hypot(x1 - x0, y1 - y0)));
    for (int i = 0; i < n; ++i) visit(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, nx, ny);
  };
  const double l = r.left, tp = r.top, rt = r.right, b = r.bottom;
  // Device y grows downwards, so rising angles run clockwise: 180 degrees is the left side and 270
  // the top.
  arc(l + rad, tp + rad, 180);
  edge(l + rad, tp, rt - rad, tp, 0, -1);
  arc(rt - rad, tp + rad, 270);
  edge(rt, tp + rad, rt, b - rad, 1, 0);
  arc(rt - rad, b - rad, 0);
  edge(rt - rad, b, l + rad, b, 0, 1);
  arc(l + rad, b - rad, 90);
  edge(l, b - rad, l, tp + rad, -1, 0);
  visit(l, tp + rad, -1, 0);  // back at the start: the outline closes
  runs.Flush();
}

void CCPEObject::PaintBackground(HDC dc, double scale) {
  // DrawBorder also fills, so the box is filled separately below only when there is no border.
  if (Props.BorderOn) {
    DrawBorder(dc, scale, BoxBorderShape());
    return;
  }
  if (!Props.FillOn || Props.FillPattern == kFillNone) return;
  RECT r = DeviceFrame(scale);
  // Takes in the last column and row, which a rectangle of this kind otherwise excludes.
  r.right += 1;
  r.bottom += 1;
  HBRUSH brush = CreateFillBrush(Props.FillPattern, scale / BaseFactor());
  if (brush) FillBox(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, brush);
  if (brush && brush != GetStockObject(NULL_BRUSH)) DeleteObject(brush);
}

bool CCPERectObj::Draw(HDC dc, int, double scale) {
  if (!dc) return false;
  CPEFrame f = Props.Frame;
  f.Normalize();
  // Gets the frame in page units together with the scale, while DrawBorder works from the upright
  // frame and lets the context turn the result.
  const bool turned = BeginRotation(dc, f, scale);
  DrawBorder(dc, scale, BoxBorderShape());
  // Called only after a successful start, since it would otherwise reset a context that was never
  // switched.
  if (turned) EndRotation(dc);
  return true;
}

bool CCPEEllipseObj::Draw(HDC dc, int, double scale) {
  if (!dc) return false;
  CPEFrame f = Props.Frame;
  f.Normalize();
  const bool turned = BeginRotation(dc, f, scale);
  DrawBorder(dc, scale, kBorderEllipse);
  if (turned) EndRotation(dc);
  return true;
}

namespace {

// Shared by real text and the placeholder; the caller has already painted the background and set
// up any rotation.
void DrawTextContent(CCPEObject* object, HDC dc, double scale, const std::string& text, COLORREF colour) {
  const CPEObjProps& p = object->Props;
  const double factor = scale / object->BaseFactor();
  // The size is passed in tenths of a point: 24 at a factor of 0.5 gives 120.
  HFONT font = CCPEDrawKit::CreateFont(p.FaceName, static_cast<int>(p.FontSize * 10 * factor), p.Bold != 0,
                                       p.Italic != 0, p.Underline != 0, factor);
  HGDIOBJ old = SelectObject(dc, font);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, colour);
  // The frame's integer rectangle at the scale, inside the border when it
  // is on.
  CPEFrame f = p.Frame;
  f.Normalize();
  f.Scale(scale);
  RECT r = f.GetFrameRect();
  if (p.BorderOn) {
    const int c = static_cast<int>(std::max(1.0, p.LineWidth * factor));
    r = RECT{r.left + c, r.top + c, r.right - c, r.bottom - c};
  }
  int align = p.Alignment;
  // Left and right change places in a right-to-left document, while centred text stays as it is.
  if (object->Document && object->Document->RightToLeft) align = align == 0 ? 2 : align == 2 ? 0 : align;
  const UINT format = align == 1 ? DT_CENTER : align == 2 ? DT_RIGHT : DT_LEFT;
  CCPEDrawKit::DrawTextBox(dc, &r, text.c_str(), format, true, 1.0);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  // The font must be out of the context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace

bool CCPETextObj::Init(int kind, const void* parameter, double) {
  Props.Kind = kind;
  const char* text = static_cast<const char*>(parameter);
  std::vector<BYTE> bytes;
  // Stores the terminating zero as well, so "abc" takes 4 bytes. A null or empty text stores
  // nothing, which Draw takes as the cue for the placeholder.
  if (text && *text) bytes.assign(text, text + std::strlen(text) + 1);
  SetData(std::move(bytes));
  return true;
}

bool CCPETextObj::Draw(HDC dc, int flag, double scale) {
  if (!dc) return false;
  // The frame scaled turns about its scaled pivot.
  CPEFrame f = Props.Frame;
  f.Scale(scale);
  // The frame is already scaled, so the factor is 1.0; passing the scale again would apply it
  // twice to the pivot.
  const bool turned = BeginRotation(dc, f, 1.0);
  PaintBackground(dc, scale);
  std::string text = Text();
  COLORREF colour = Colour(Props.TextColour);
  if (text.empty()) {
    // The editing display shows the placeholder; output an empty text.
    char placeholder[260] = {};
    if (flag == 1) LoadString(112, placeholder, sizeof(placeholder));
    text = placeholder;
    colour = RGB(127, 127, 127);
  }
  DrawTextContent(this, dc, scale, text, colour);
  if (turned) EndRotation(dc);
  return true;
}

bool CCPEFieldObj::Init(int kind, const void* parameter, double) {
  Props.Kind = kind;
  CPEFieldData field{};
  // The parameter points to an int holding the type; null gives type 0. The other members stay
  // zero, as FromData also leaves them.
  if (parameter) field.Type = *static_cast<const int*>(parameter);
  SetData(std::vector<BYTE>(reinterpret_cast<BYTE*>(&field), reinterpret_cast<BYTE*>(&field) + sizeof(field)));
  return true;
}

bool CCPEFieldObj::Draw(HDC dc, int flag, double scale) {
  if (!dc) return false;
  PaintBackground(dc, scale);
  const bool white = Props.TextColour == 1;
  COLORREF colour = Colour(Props.TextColour);
  // Only the editing display tints fields by type group, with paler shades when the text is white.
  // Other output uses the plain text colour.
  if (flag == 1) {
    const int type = FieldType();
    if (type >= 0 && type <= 3) colour = white ? RGB(255, 192, 192) : RGB(255, 0, 0);
    else if (type == 4) colour = white ? RGB(192, 255, 192) : RGB(0, 255, 0);
    else if (type >= 5 && type <= 9) colour = white ? RGB(192, 192, 255) : RGB(0, 0, 255);
  }
  const double factor = scale / BaseFactor();
  CPEFrame f = Props.Frame;
  f.Scale(scale);
  RECT box = f.GetFrameRect();
  if (Props.BorderOn) {
    const int c = static_cast<int>(std::max(1.0, Props.LineWidth * factor));
    box = RECT{box.left + c, box.top + c, box.right - c, box.bottom - c};
  }
  int align = Props.Alignment;
  if (Document && Document->RightToLeft) align = align == 0 ? 2 : align == 2 ? 0 : align;
  const UINT format = DT_WORDBREAK | (align == 1 ? DT_CENTER : align == 2 ? DT_RIGHT : DT_LEFT);
  const int type = FieldType();
  // An object without a readable type falls back to the text of PlainTextType.
  const std::string text = FieldText(Document, type == -1 ? PlainTextType : type);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  // Stays at -1 when no size fits, which tells that case apart from a fit at size 0.
  FittedTenths = -1;
  // The largest size from the stored one down, by tenths of a point, whose
  // text fits the box; nothing when even 0 does not.
  for (int n = static_cast<int>(Props.FontSize * 10 * factor); n >= 0; --n) {
    HFONT font = CreateFont(Props.FaceName, n, Props.Bold != 0, Props.Italic != 0, Props.Underline != 0, factor);
    HGDIOBJ old = SelectObject(dc, font);
    // Measuring overwrites the rectangle, so each attempt starts from a fresh copy of the box.
    RECT measured = box;
    DrawTextBox(dc, &measured, text.c_str(), format | DT_CALCRECT, true, 1.0);
    // The width is checked too, because a single word too long to wrap can make the measured
    // rectangle wider than the box.
    const bool fits = measured.bottom - measured.top <= box.bottom - box.top &&
                      measured.right - measured.left <= box.right - box.left;
    if (fits) {
      RECT target = box;
      DrawTextBox(dc, &target, text.c_str(), format, true, 1.0);
      FittedTenths = n;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    // Left only after the font has been deselected and deleted, so the last attempt is cleaned up
    // like the others.
    if (fits) break;
  }
  SetBkMode(dc, oldMode);
  return true;
}
