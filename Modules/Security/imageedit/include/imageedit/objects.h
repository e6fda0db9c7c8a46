// The drawing objects of a watermark drawing: a base with the property block
// every kind shares and the six kinds (line, rectangle, ellipse, image, text,
// field). An object's serial form (clipboard payload, undo snapshots) is its
// 360-byte property block followed by its owned data bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imageedit/context.h"
#include "imageedit/draw_kit.h"
#include "imageedit/frame.h"
#include "platform/types.h"

enum CPEObjKind : int {
  kObjLine = 1,
  kObjRect = 2,
  kObjEllipse = 3,
  kObjImage = 4,
  kObjText = 5,
  kObjField = 6,
};

static_assert(sizeof(CPEFrame) == 168, "the frame's serial form is 168 bytes");

// The property block, in memory and in the serial form (little-endian,
// natural alignment: the frame's doubles sit at offset 8).
struct CPEObjProps {
  int32_t Kind;
  int32_t DataLength;
  CPEFrame Frame;
  char FaceName[128];
  int32_t FontSize;  // points
  int32_t TextColour;  // 0 black, 1 white
  int32_t Underline;
  int32_t Italic;
  int32_t Bold;
  int32_t TextOption;
  int32_t Alignment;  // 0 left, 1 centred, 2 right
  int32_t BorderOn;
  int32_t LineStyle;  // 0-4
  int32_t LineWidth;  // pixels at 100 %
  int32_t LineColour;  // 0 black, 1 white
  int32_t RoundCorners;
  int32_t FillOn;
  int32_t FillPattern;  // 0-8 (CPEFillType)
};
static_assert(sizeof(CPEObjProps) == 360);
static_assert(offsetof(CPEObjProps, DataLength) == 4);
static_assert(offsetof(CPEObjProps, Frame) == 8);
static_assert(offsetof(CPEObjProps, FaceName) == 176);
static_assert(offsetof(CPEObjProps, FontSize) == 304);
static_assert(offsetof(CPEObjProps, TextColour) == 308);
static_assert(offsetof(CPEObjProps, Underline) == 312);
static_assert(offsetof(CPEObjProps, Italic) == 316);
static_assert(offsetof(CPEObjProps, Bold) == 320);
static_assert(offsetof(CPEObjProps, TextOption) == 324);
static_assert(offsetof(CPEObjProps, Alignment) == 328);
static_assert(offsetof(CPEObjProps, BorderOn) == 332);
static_assert(offsetof(CPEObjProps, LineStyle) == 336);
static_assert(offsetof(CPEObjProps, LineWidth) == 340);
static_assert(offsetof(CPEObjProps, LineColour) == 344);
static_assert(offsetof(CPEObjProps, RoundCorners) == 348);
static_assert(offsetof(CPEObjProps, FillOn) == 352);
static_assert(offsetof(CPEObjProps, FillPattern) == 356);

// The 16 bytes a field object holds: its type and a reference slot. The
// reference is never written with an address nor read back: the text comes
// from the field type of the object's own document.
struct CPEFieldData {
  int32_t Type;
  int32_t Reserved;
  uint64_t Reference;
};
static_assert(sizeof(CPEFieldData) == 16);
static_assert(offsetof(CPEFieldData, Reference) == 8);

class CCPEObject : public CCPEDrawKit {
 public:
  static constexpr int kPropsSize = static_cast<int>(sizeof(CPEObjProps));
  static constexpr int kDashCells = 24;
  static constexpr int kFieldTypes = 10;

  explicit CCPEObject(MieEditContext* document);
  ~CCPEObject() override;

  virtual bool Init(int kind, const void* parameter, double scale);
  virtual bool Draw(HDC dc, int flag, double scale);
  virtual bool Write(HANDLE file);
  virtual bool Read(HANDLE file, double scale, bool newLayout);
  virtual bool HitTest(CPEPointD point, double scale);
  virtual int GetDataSize();
  virtual bool Prepare(HDC dc, double scale);
  // Reads the serial form from at most `size` bytes; false (object left
  // without data) when the block or its data do not fit.
  virtual bool FromData(const BYTE* buffer, size_t size);
  virtual void CopyFrom(const CCPEObject& other);
  // Writes GetDataSize() bytes.
  virtual void ToData(BYTE* buffer);

  static std::unique_ptr<CCPEObject> Create(MieEditContext* document, int kind);
  // Null for a kind outside 1-6 or a serial form that does not fit.
  static std::unique_ptr<CCPEObject> CreateFromData(MieEditContext* document, const BYTE* buffer, size_t size);
  // Where two blocks differ: an empty face name, -1 in each integer
  // property and in the rotation.
  static void MergeProps(CPEObjProps* into, const CPEObjProps& other);
  // The source's non-empty face name, its properties other than -1 and its
  // rotation other than -1.
  static void ApplyProps(CPEObjProps* target, const CPEObjProps& source);
  // Cell of the dash pattern of the style (0-4), 1 = drawn.
  static bool DashCell(int style, int cell);
  // Cell length in device pixels: min(width / 4 + 1, 8) x scale / base.
  static double DashCellLength(int lineWidth, double scale, double base);
  // The text of a field type in the document (empty for an unknown type).
  static std::string FieldText(const MieEditContext* document, int type);
  // Mirror of the frame on a page of the width (a line's x each W - x,
  // other kinds' left and right W - right and W - left).
  static void Mirror(CPEObjProps* props, int pageWidth);

  int Kind() const { return Props.Kind; }
  const std::vector<BYTE>& Data() const { return data_; }
  void SetData(std::vector<BYTE> data);
  // The text of a text object (ANSI), empty for the other kinds.
  std::string Text() const;
  // The field type of a field object, -1 for the other kinds.
  int FieldType() const;
  HBITMAP Bitmap() const { return bitmap_; }
  double BaseFactor() const;

  // Switches the DC to the advanced graphics mode with the world transform
  // that turns the frame (in dots, drawn at the scale) about its pivot,
  // clockwise on the page; false (nothing set) when the frame is not turned
  // or the system cannot turn.
  static bool BeginRotation(HDC dc, const CPEFrame& frame, double scale);
  // The identity again, and the compatible graphics mode.
  static void EndRotation(HDC dc);

  MieEditContext* Document;
  CPEObjProps Props;
  bool Selected = false;
  bool Moving = false;
  bool Resizing = false;
  HWND EditWindow = nullptr;
  CPEFrame SavedFrame;

 protected:
  // The border renderers' shapes.
  static constexpr int kBorderRect = 0, kBorderRound = 1, kBorderEllipse = 2;
  // The border renderer of shape painting: rounded when rounded corners are
  // on, else the rectangle.
  int BoxBorderShape() const { return Props.RoundCorners ? kBorderRound : kBorderRect; }
  // Frame of the object normalised and scaled to device pixels.
  RECT DeviceFrame(double scale) const;
  int PenWidth(double scale) const;
  void DrawBorder(HDC dc, double scale, int shape);
  // The rounded rectangle's outline of thickness t about the (deflated)
  // device frame, corner radius `radius`, dash cells `cell` pixels long.
  void DrawRoundOutline(HDC dc, const RECT& r, int t, int radius, double cell);
  // A text or field box's background: the border renderer when the border
  // is on, else the fill.
  void PaintBackground(HDC dc, double scale);
  void ReleaseBitmaps();

  std::vector<BYTE> data_;
  HBITMAP bitmap_ = nullptr;
  HBITMAP bitmap2_ = nullptr;
};

class CCPELineObj : public CCPEObject {
 public:
  using CCPEObject::CCPEObject;
  bool Draw(HDC dc, int flag, double scale) override;
  bool Write(HANDLE file) override;
  bool Read(HANDLE file, double scale, bool newLayout) override;
  bool HitTest(CPEPointD point, double scale) override;
};

class CCPERectObj : public CCPEObject {
 public:
  using CCPEObject::CCPEObject;
  bool Draw(HDC dc, int flag, double scale) override;
  bool Write(HANDLE file) override;
  bool Read(HANDLE file, double scale, bool newLayout) override;
};

class CCPEEllipseObj : public CCPEObject {
 public:
  using CCPEObject::CCPEObject;
  bool Draw(HDC dc, int flag, double scale) override;
  bool Write(HANDLE file) override;
  bool Read(HANDLE file, double scale, bool newLayout) override;
  bool HitTest(CPEPointD point, double scale) override;
};

class CCPEImageObj : public CCPEObject {
 public:
  // Where tests make the whole transfer of a picture fail (as a device that
  // refuses it does), so that it goes in tiles.
  static constexpr char kWholeTransferPoint[] = "image-whole-transfer";
  using CCPEObject::CCPEObject;
  bool Init(int kind, const void* parameter, double scale) override;
  bool Draw(HDC dc, int flag, double scale) override;
  bool Write(HANDLE file) override;
  bool Read(HANDLE file, double scale, bool newLayout) override;
  bool Prepare(HDC dc, double scale) override;
  virtual bool SetFromBitmap(HBITMAP bitmap, double scale);
  virtual bool DrawWithoutTransform(HDC dc, int flag, double scale);
  // The mask of a turned picture (white where the picture is), null for an
  // unturned one.
  HBITMAP Mask() const { return bitmap2_; }

  // The frame for a bitmap of the size on the page: fitted with its aspect
  // ratio when it is larger than the page in either direction.
  static RECT FitFrame(int bitmapWidth, int bitmapHeight, int pageWidth, int pageHeight);
  // The BMP file of a device bitmap (rows of W32 x H32 sizing), or empty.
  static std::vector<BYTE> BitmapFile(HBITMAP bitmap);
  // A device bitmap of BMP file bytes, or null when their headers, colour
  // table or rows do not lie within the bytes.
  static HBITMAP DecodeBitmapFile(const BYTE* bytes, size_t size);

  // The scale the last Prepare made its bitmap for (0: none).
  double PreparedScale = 0;

 private:
  // The unturned picture turned by the object's angle into a picture of its
  // bounding box (window colour around it) and the mask; the prepared
  // scale halved for each further attempt, up to 10. False when no attempt
  // made both (the last attempt's bitmaps stand).
  bool Turn(HDC screen, HBITMAP unturned, HBITMAP* turned, HBITMAP* mask);
};

class CCPETextObj : public CCPEObject {
 public:
  using CCPEObject::CCPEObject;
  bool Init(int kind, const void* parameter, double scale) override;
  bool Draw(HDC dc, int flag, double scale) override;
  bool Write(HANDLE file) override;
  bool Read(HANDLE file, double scale, bool newLayout) override;
};

class CCPEFieldObj : public CCPEObject {
 public:
  using CCPEObject::CCPEObject;
  // The size in tenths of a point the last Draw fitted (-1: none fitted).
  int FittedTenths = -1;
  // The field type whose text a field of type -1 shows (the property
  // dialog's preview draws its sample in plain black or white with the
  // edited field's text); -1: none.
  int PlainTextType = -1;
  bool Init(int kind, const void* parameter, double scale) override;
  bool Draw(HDC dc, int flag, double scale) override;
  bool Write(HANDLE file) override;
  bool Read(HANDLE file, double scale, bool newLayout) override;
};

namespace mie {
// ANSI text to UTF-8 and back, both through UTF-16.
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
}  // namespace mie
