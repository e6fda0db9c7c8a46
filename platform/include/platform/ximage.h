// The imaging kit: a picture object that decodes BMP, GIF, JPEG and PNG
// (from files, memory and module resources), keeps its pixels as a packed
// device-independent bitmap, transforms them and draws them into device
// contexts.
//
// Layout: the pixels are a bottom-up DIB of 1, 4, 8 or 24 bits per pixel
// (rows padded to 32 bits; GetBits(0) is the bottom row, as in a DIB), with
// an optional alpha plane of one byte per pixel beside it. Pixel coordinates
// of GetPixelColor, SetPixelColor and the alpha calls count y from the bottom
// row as well; Crop and the drawing calls use top-down rectangles as GDI does.
//
// Safety: every decoder refuses pictures whose pixels would take more than
// the GlobalAlloc block limit (zv::gdi::GlobalBlockLimit) and computes sizes
// without overflow; a bad or truncated file leaves the image invalid
// (IsValid false), never half-made.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/wingdi.h"

// Image formats (the numbers callers pass to LoadW, Decode, LoadResource and
// Save).
enum ENUM_CXIMAGE_FORMATS : DWORD {
  CXIMAGE_FORMAT_UNKNOWN = 0,  // detect from the first bytes
  CXIMAGE_FORMAT_BMP = 1,
  CXIMAGE_FORMAT_GIF = 2,
  CXIMAGE_FORMAT_JPG = 3,
  CXIMAGE_FORMAT_PNG = 4,
};

class CxImage {
 public:
  // How Rotate2 and Resample read between pixels.
  enum InterpolationMethod {
    IM_NEAREST_NEIGHBOUR = 1,
    IM_BILINEAR = 2,
  };
  // What Rotate2 puts where the turned picture does not cover the canvas.
  enum OverflowMethod {
    OM_COLOR = 1,        // the replacement colour
    OM_BACKGROUND = 2,   // the transparent colour when the image has one, else the replacement colour
    OM_TRANSPARENT = 3,  // alpha 0 with an alpha plane, else the transparent colour, else the replacement
    OM_REPEAT = 5,       // the nearest edge pixel
  };
  // Resample's modes.
  enum ResampleMode {
    RM_BILINEAR = 0,
    RM_NEAREST = 1,  // the fast mode
    RM_BICUBIC = 2,
  };

  explicit CxImage(DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  CxImage(const CxImage& other);
  CxImage& operator=(const CxImage& other);
  virtual ~CxImage();

  // A new image of w x h pixels at 1, 4, 8 or 24 bits per pixel (other
  // depths are rounded up; 32 gives 24 with an alpha plane), zero-filled,
  // palettes grey. Answers the pixel bits, null when the size is refused.
  void* Create(DWORD dwWidth, DWORD dwHeight, DWORD wBpp, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  bool Destroy();

  // Copies pixels of 1, 4, 8, 24 or 32 bits (BGR(A) byte order; 32 gives an
  // alpha plane) with dwBytesperline bytes a row. The rows are taken as they
  // lie (the first row becomes GetBits(0), the bottom one) unless bFlipImage.
  bool CreateFromArray(const BYTE* pArray, DWORD dwWidth, DWORD dwHeight, DWORD dwBitsperpixel,
                       DWORD dwBytesperline, bool bFlipImage);

  // Decodes bytes in the given format (CXIMAGE_FORMAT_UNKNOWN: detected).
  bool Decode(const BYTE* buffer, DWORD size, DWORD imagetype);
  // Reads a file (a path of this system's file names) and decodes it.
  bool LoadW(LPCWSTR filename, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  // Decodes a module resource found with FindResource (type "PNGS" and the
  // like); hModule is the module the resource belongs to.
  bool LoadResource(HRSRC hRes, DWORD imagetype, HMODULE hModule = nullptr);

  // Encodes as PNG, BMP or JPEG.
  bool Encode(std::vector<BYTE>* out, DWORD imagetype) const;
  bool Save(LPCWSTR filename, DWORD imagetype) const;
  // JPEG quality for Encode and Save, 1 to 100 (default 75).
  void SetJpegQuality(BYTE q) { jpegQuality_ = q < 1 ? 1 : (q > 100 ? 100 : q); }
  BYTE GetJpegQuality() const { return jpegQuality_; }

  bool IsValid() const { return !dib_.empty(); }
  DWORD GetType() const { return type_; }
  DWORD GetWidth() const;
  DWORD GetHeight() const;
  WORD GetBpp() const;
  DWORD GetEffWidth() const;    // bytes a row
  DWORD GetNumColors() const;   // palette entries (0 at 24 bits)
  DWORD GetPaletteSize() const; // palette bytes
  // The pixels from row `row` (counted from the bottom) on; null outside.
  BYTE* GetBits(DWORD row = 0);
  const BYTE* GetBits(DWORD row = 0) const;
  DWORD GetBitsSize() const;    // bytes of pixels (biSizeImage)
  // Bytes of the packed DIB: header, palette and pixels.
  DWORD GetSize() const;
  // The packed DIB (a BITMAPINFOHEADER, the palette, the pixels); null when
  // invalid.
  void* GetDIB();
  const void* GetDIB() const;
  RGBQUAD* GetPalette();
  const RGBQUAD* GetPalette() const;
  void SetPalette(const RGBQUAD* colors, DWORD count);
  void SetGrayPalette();
  bool IsGrayScale() const;
  LONG GetXDPI() const;
  LONG GetYDPI() const;
  void SetXDPI(LONG dpi);
  void SetYDPI(LONG dpi);

  // Pixels (y from the bottom row). Outside the image: black, nothing set.
  RGBQUAD GetPixelColor(LONG x, LONG y, bool bGetAlpha = true) const;
  void SetPixelColor(LONG x, LONG y, RGBQUAD c, bool bSetAlpha = false);
  BYTE GetPixelIndex(LONG x, LONG y) const;
  void SetPixelIndex(LONG x, LONG y, BYTE i);

  // Depth changes: to 24 bits keeps every colour; GrayScale makes an 8-bit
  // grey-palette image with the luma of ITU-R BT.601 (0.299 R + 0.587 G +
  // 0.114 B, rounded).
  bool IncreaseBpp(DWORD nbit);
  bool GrayScale();
  bool Flip();
  bool Mirror();
  bool Crop(LONG left, LONG top, LONG right, LONG bottom, CxImage* iDst = nullptr);

  // The alpha plane.
  bool AlphaCreate();  // all opaque (255); keeps an existing plane
  void AlphaDelete();
  bool AlphaIsValid() const { return !alpha_.empty(); }
  void AlphaSet(BYTE level);  // every pixel
  bool AlphaSet(LONG x, LONG y, BYTE level);
  BYTE AlphaGet(LONG x, LONG y) const;
  BYTE* AlphaGetPointer(LONG x = 0, LONG y = 0);
  // Blends every pixel over the transparent colour (white when none was
  // set): p' = (p x a + c x (255 - a)) / 255, rounded; drops the plane.
  // Images under 24 bits become 24-bit first.
  void AlphaStrip();

  // Colour keying: a palette index (or, at 24 bits, any index >= 0 switches
  // on the colour kept with SetTransColor) drawn as transparent. -1: none.
  void SetTransIndex(LONG idx) { transIndex_ = idx; }
  LONG GetTransIndex() const { return transIndex_; }
  void SetTransColor(RGBQUAD rgb);
  RGBQUAD GetTransColor() const;
  bool IsTransparent() const { return transIndex_ >= 0 || AlphaIsValid(); }

  // Turns the picture by angle degrees, clockwise as shown (y down). The
  // canvas grows to hold the whole picture unless bKeepOriginalSize;
  // uncovered pixels follow ofMethod. Images under 24 bits become 24-bit.
  // The result goes to iDst when given, else replaces this image.
  bool Rotate2(float angle, CxImage* iDst = nullptr, InterpolationMethod inMethod = IM_BILINEAR,
               OverflowMethod ofMethod = OM_BACKGROUND, const RGBQUAD* replColor = nullptr,
               bool optimizeRightAngles = true, bool bKeepOriginalSize = false);
  // Scales to newx x newy (mode: RM_NEAREST, RM_BILINEAR, RM_BICUBIC with the
  // Catmull-Rom cubic). Nearest keeps the depth; the others give 24 bits.
  bool Resample(LONG newx, LONG newy, int mode = RM_NEAREST, CxImage* iDst = nullptr);
  // Shrinks to newx x newy (each at most the current size) by averaging
  // the block of source pixels under each new pixel; gives 24 bits.
  bool QIShrink(LONG newx, LONG newy, CxImage* iDst = nullptr);

  // A bitmap of the pixels (a DIB section at the image's depth, with its
  // palette); the caller deletes it. Null when invalid.
  HBITMAP MakeBitmap(HDC hdc = nullptr) const;
  // Draws into the bitmap selected into a memory DC at (x, y), cx x cy
  // (-1: the image's size), inside pClipRect and the DC's clip. With an
  // alpha plane each pixel is blended over what is there (straight alpha:
  // d' = (s x a + d x (255 - a)) / 255, rounded); with a transparent index or
  // colour those pixels are left; bSmooth reads bilinearly when stretching.
  // Answers 1 when drawn, 0 on failure.
  long Draw(HDC hdc, long x = 0, long y = 0, long cx = -1, long cy = -1, const RECT* pClipRect = nullptr,
            bool bSmooth = false) const;
  // Stretches opaquely (no alpha, no colour key), nearest pixel.
  long Draw2(HDC hdc, long x = 0, long y = 0, long cx = -1, long cy = -1) const;

  // Why the last load or operation failed, for debug lines.
  const std::string& LastErrorText() const { return error_; }

 private:
  BITMAPINFOHEADER* Header();
  const BITMAPINFOHEADER* Header() const;
  bool Fail(const char* why);
  void Transfer(CxImage& to);

  // The 4-byte pixels Draw made of this image last, with the bytes they
  // were made from: a drawing of the same bytes takes them as they are.
  // Each image keeps its own (a copy starts without); never part of what
  // the image holds.
  struct DrawnPixels;
  class DrawnKeeper {
   public:
    DrawnKeeper() = default;
    DrawnKeeper(const DrawnKeeper&) {}
    DrawnKeeper& operator=(const DrawnKeeper&) { return *this; }
    ~DrawnKeeper();
    std::shared_ptr<const DrawnPixels> Get() const;
    void Set(std::shared_ptr<const DrawnPixels> pixels);

   private:
    mutable std::mutex lock_;
    std::shared_ptr<const DrawnPixels> pixels_;
  };
  std::shared_ptr<const DrawnPixels> DrawnBgra() const;

  std::vector<BYTE> dib_;    // header, palette, pixels
  std::vector<BYTE> alpha_;  // width x height, bottom row first
  DWORD type_ = CXIMAGE_FORMAT_UNKNOWN;
  LONG transIndex_ = -1;
  RGBQUAD transColor_{255, 255, 255, 0};
  bool transColorSet_ = false;
  BYTE jpegQuality_ = 75;
  std::string error_;
  mutable DrawnKeeper drawn_;
};
