// The picture object: storage, loading and saving, depth changes, alpha and
// colour keys. The geometric operations and drawing are in ximage_ops.cpp.
#include "platform/ximage.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "image/codecs.h"
#include "image/ximage_internal.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/resources.h"

namespace zv::image {

// Rounds a requested depth up to one the DIB can hold: 2 becomes 4, 16 becomes 24. 32 also becomes
// 24, because alpha is kept in a plane of its own.
int StoredBpp(DWORD bpp) {
  if (bpp <= 1) return 1;
  if (bpp <= 4) return 4;
  if (bpp <= 8) return 8;
  return 24;
}

// The weights add up to 1000 and the 500 rounds to nearest, so a grey keeps its value exactly.
// Pure red gives (76245 + 500) / 1000 = 76.
uint8_t Luma(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((299u * r + 587u * g + 114u * b + 500u) / 1000u);
}

namespace {

// The PNG pictures decoded lately, by their bytes: a settings page draws the
// same few small pictures of its resources at every paint, and each
// decoding takes tens of kilobytes of fresh inflate state. Only small
// pictures are kept, and few of them: kCount at most, kBytes in all (their
// bytes and pixels); the one used longest ago goes first.
class DecodedPngs {
 public:
  static DecodedPngs& Get() {
    static auto* kept = new DecodedPngs;  // never destroyed: pictures are decoded during exit too
    return *kept;
  }

  // The decoding of the bytes when it is kept (null when not).
  std::shared_ptr<const Decoded> Find(const uint8_t* data, size_t size) {
    // Hashed before the lock is taken, so other threads do not wait while the bytes are read.
    const size_t hash = Hash(data, size);
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      // The hash only rules entries out quickly; the full comparison decides. The size test must
      // come before memcmp, which reads size bytes of the entry.
      if (it->hash != hash || it->bytes.size() != size || std::memcmp(it->bytes.data(), data, size) != 0) continue;
      // splice relinks the node without copying it, and the iterator stays valid for the line
      // after.
      entries_.splice(entries_.begin(), entries_, it);
      // The caller shares ownership, so the decoding outlives its entry if another thread pushes
      // that out meanwhile.
      return it->decoded;
    }
    return nullptr;
  }

  // Keeps a decoding that succeeded, when it is small enough.
  void Keep(const uint8_t* data, size_t size, const Decoded& d) {
    const size_t cost = size + d.bits.size() + d.alpha.size() + d.palette.size() * sizeof(RGBQUAD);
    if (cost > kLargest) return;
    // The copies are made outside the lock, at the price of wasting them when the entry turns out
    // to be there.
    Entry e{Hash(data, size), std::vector<uint8_t>(data, data + size), std::make_shared<const Decoded>(d), cost};
    std::lock_guard<std::mutex> lock(mu_);
    // Two threads can both miss in Find and decode the same picture; the second one's copy is
    // dropped here.
    for (const Entry& k : entries_)
      if (k.hash == e.hash && k.bytes == e.bytes) return;
    entries_.push_front(std::move(e));
    bytes_ += cost;
    // This cannot remove the entry just added: alone it costs at most kLargest, 64 KiB, well below
    // the 1 MiB of kBytes.
    while (entries_.size() > kCount || bytes_ > kBytes) {
      bytes_ -= entries_.back().cost;
      entries_.pop_back();
    }
  }

 private:
  static constexpr size_t kCount = 64;
  static constexpr size_t kBytes = size_t{1} << 20;
  static constexpr size_t kLargest = size_t{64} << 10;
  struct Entry {
    size_t hash;
    std::vector<uint8_t> bytes;
    std::shared_ptr<const Decoded> decoded;
    // Remembered so that removal subtracts exactly what Keep added to bytes_.
    size_t cost;
  };
  static size_t Hash(const uint8_t* data, size_t size) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size));
  }
  // Guards entries_ and bytes_. Find needs it too, as it reorders the list.
  std::mutex mu_;
  std::list<Entry> entries_;  // the one used last first
  size_t bytes_ = 0;
};

}  // namespace

}  // namespace zv::image

using zv::image::DibBytes;

CxImage::CxImage(DWORD imagetype) : type_(imagetype) {}
CxImage::CxImage(const CxImage& other) = default;
CxImage& CxImage::operator=(const CxImage& other) = default;
CxImage::~CxImage() = default;

// dib_ holds the header, then the palette, then the rows, in one block; an empty block means there
// is no picture. Pointers into it go stale once Create, Destroy or Transfer replaces the block.
BITMAPINFOHEADER* CxImage::Header() {
  return dib_.empty() ? nullptr : reinterpret_cast<BITMAPINFOHEADER*>(dib_.data());
}
const BITMAPINFOHEADER* CxImage::Header() const {
  return dib_.empty() ? nullptr : reinterpret_cast<const BITMAPINFOHEADER*>(dib_.data());
}

bool CxImage::Fail(const char* why) {
  error_ = why ? why : "";
  return false;
}

// Moves the picture and its settings into the target, whose old contents are lost. This object is
// left without a picture, but keeps its own type, colour key and quality.
void CxImage::Transfer(CxImage& to) {
  if (&to == this) return;
  to.dib_ = std::move(dib_);
  to.alpha_ = std::move(alpha_);
  to.type_ = type_;
  to.transIndex_ = transIndex_;
  to.transColor_ = transColor_;
  to.transColorSet_ = transColorSet_;
  to.jpegQuality_ = jpegQuality_;
  to.error_.clear();
  // A moved-from vector has no promised contents, so both are emptied explicitly; Header takes
  // emptiness as the sign for no picture.
  dib_.clear();
  alpha_.clear();
}

// Drops the old picture first, so a failure leaves none. Asking for 32 bits gives 24-bit rows plus
// an opaque alpha plane. Pixels start as zeros and palettes as a grey ramp.
void* CxImage::Create(DWORD dwWidth, DWORD dwHeight, DWORD wBpp, DWORD imagetype) {
  Destroy();
  const int bpp = zv::image::StoredBpp(wBpp);
  if (!zv::image::SizeAllowed(dwWidth, dwHeight, 0)) {
    Fail("image size refused");
    return nullptr;
  }
  const uint64_t bytes = DibBytes(dwWidth, dwHeight, bpp);
  const uint64_t colours = bpp <= 8 ? (1u << bpp) : 0;
  const uint64_t alphaBytes = wBpp == 32 ? static_cast<uint64_t>(dwWidth) * dwHeight : 0;
  // For 100 x 50 at 8 bits: 40 for the header, 256 * 4 for the palette and 5000 for the rows make
  // 6064 bytes.
  const uint64_t total = sizeof(BITMAPINFOHEADER) + colours * 4 + bytes;
  // The sums are done in 64 bits so that they cannot wrap before the test. Alpha counts towards
  // the block limit, but not towards the 32-bit bound, which is there because sizes are reported
  // as DWORD.
  if (bytes == 0 || total + alphaBytes > zv::gdi::GlobalBlockLimit() || total > 0xFFFFFFFFu) {
    Fail("image too large");
    return nullptr;
  }
  dib_.assign(static_cast<size_t>(total), 0);
  BITMAPINFOHEADER* h = Header();
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = static_cast<LONG>(dwWidth);
  h->biHeight = static_cast<LONG>(dwHeight);
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bpp);
  h->biCompression = BI_RGB;
  h->biSizeImage = static_cast<DWORD>(bytes);
  h->biClrUsed = static_cast<DWORD>(colours);
  // Must follow biClrUsed, from which SetGrayPalette takes the number of entries.
  if (colours) SetGrayPalette();
  if (wBpp == 32) alpha_.assign(static_cast<size_t>(alphaBytes), 255);
  type_ = imagetype;
  error_.clear();
  return GetBits();
}

// Also resets the colour key to unset white. type_, jpegQuality_ and error_ are kept, so the
// quality chosen before a load survives it.
bool CxImage::Destroy() {
  dib_.clear();
  alpha_.clear();
  transIndex_ = -1;
  transColor_ = RGBQUAD{255, 255, 255, 0};
  transColorSet_ = false;
  return true;
}

// Source rows are taken as stored bottom first; bFlipImage is for arrays that begin with the top
// row. The array is copied, and the caller keeps it.
bool CxImage::CreateFromArray(const BYTE* pArray, DWORD dwWidth, DWORD dwHeight, DWORD dwBitsperpixel,
                              DWORD dwBytesperline, bool bFlipImage) {
  if (!pArray) return Fail("no pixels");
  if (dwBitsperpixel != 1 && dwBitsperpixel != 4 && dwBitsperpixel != 8 && dwBitsperpixel != 24 &&
      dwBitsperpixel != 32)
    return Fail("unknown depth");
  // Compared in bits and in 64-bit arithmetic: 10 pixels at 1 bit need 10 bits, so one byte is
  // refused and two are accepted.
  if (static_cast<uint64_t>(dwBytesperline) * 8 < static_cast<uint64_t>(dwWidth) * dwBitsperpixel)
    return Fail("rows shorter than the width");
  if (!Create(dwWidth, dwHeight, dwBitsperpixel)) return false;
  const DWORD eff = GetEffWidth();
  for (DWORD y = 0; y < dwHeight; ++y) {
    const BYTE* src = pArray + static_cast<size_t>(bFlipImage ? dwHeight - 1 - y : y) * dwBytesperline;
    BYTE* dst = GetBits(y);
    if (dwBitsperpixel == 32) {
      BYTE* a = alpha_.data() + static_cast<size_t>(y) * dwWidth;
      for (DWORD x = 0; x < dwWidth; ++x) {
        dst[3 * x] = src[4 * x];
        dst[3 * x + 1] = src[4 * x + 1];
        dst[3 * x + 2] = src[4 * x + 2];
        a[x] = src[4 * x + 3];
      }
    } else {
      // Copies only bytes that carry pixels, because a source row may be shorter than the padded
      // DIB row. 10 pixels at 4 bits copy 5 of the 8 bytes; the rest stay zero from Create.
      std::memcpy(dst, src, std::min<size_t>(eff, (static_cast<size_t>(dwWidth) * dwBitsperpixel + 7) / 8));
    }
  }
  return true;
}

// The one way in for files and resources: a codec fills a Decoded, which is then copied into a
// fresh DIB. The old picture is gone even when decoding fails.
bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imagetype) {
  Destroy();
  if (!buffer || size == 0) return Fail("no data");
  // A format named by the caller is taken as given; the bytes are examined only for
  // CXIMAGE_FORMAT_UNKNOWN.
  const DWORD format = imagetype == CXIMAGE_FORMAT_UNKNOWN ? zv::image::DetectFormat(buffer, size) : imagetype;
  zv::image::Decoded d;
  // The decoding used: d, or a kept one (read, never changed).
  std::shared_ptr<const zv::image::Decoded> kept;
  bool ok = false;
  switch (format) {
    case CXIMAGE_FORMAT_BMP: ok = zv::image::DecodeBmp(buffer, size, &d); break;
    case CXIMAGE_FORMAT_GIF: ok = zv::image::DecodeGif(buffer, size, &d); break;
    case CXIMAGE_FORMAT_JPG: ok = zv::image::DecodeJpeg(buffer, size, &d); break;
    case CXIMAGE_FORMAT_PNG:
      // A picture kept is taken as decoded while it is still within the
      // size limit (which a setting may have lowered since).
      kept = zv::image::DecodedPngs::Get().Find(buffer, size);
      if (kept && zv::image::SizeAllowed(kept->width, kept->height, 4)) {
        ok = true;
        break;
      }
      kept = nullptr;
      ok = zv::image::DecodePng(buffer, size, &d);
      if (ok) zv::image::DecodedPngs::Get().Keep(buffer, size, d);
      break;
    default: return Fail("unknown image format");
  }
  if (!ok) return Fail(d.error.c_str());
  const zv::image::Decoded& got = kept ? *kept : d;
  if (!Create(got.width, got.height, static_cast<DWORD>(got.bpp), format)) return false;
  // Guards the memcpy below: the codec's row size and the DIB's must agree to the byte.
  if (got.bits.size() != GetBitsSize()) {
    Destroy();
    return Fail("decoded pixels of the wrong size");
  }
  std::memcpy(GetBits(), got.bits.data(), got.bits.size());
  if (got.bpp <= 8) SetPalette(got.palette.data(), static_cast<DWORD>(got.palette.size()));
  if (!got.alpha.empty()) {
    if (got.alpha.size() != static_cast<size_t>(got.width) * got.height) {
      Destroy();
      return Fail("decoded alpha of the wrong size");
    }
    // A kept decoding is shared with later loads and has to be copied; a fresh one belongs to this
    // call and can be moved.
    if (kept)
      alpha_ = kept->alpha;
    else
      alpha_ = std::move(d.alpha);
  }
  // Set only now, since Create resets the colour key through Destroy and zeroes the header's
  // resolution.
  transIndex_ = got.transIndex;
  Header()->biXPelsPerMeter = got.xPelsPerMeter;
  Header()->biYPelsPerMeter = got.yPelsPerMeter;
  return true;
}

bool CxImage::LoadW(LPCWSTR filename, DWORD imagetype) {
  Destroy();
  if (!filename) return Fail("no file name");
  HANDLE file = CreateFileW(filename, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail("the file cannot be opened");
  LARGE_INTEGER size{};
  std::vector<BYTE> data;
  bool ok = GetFileSizeEx(file, &size) != 0;
  // No picture the kit keeps can come from a file twice the block limit.
  if (ok && (size.QuadPart <= 0 || static_cast<uint64_t>(size.QuadPart) > 2 * static_cast<uint64_t>(zv::gdi::GlobalBlockLimit()) ||
             static_cast<uint64_t>(size.QuadPart) > 0xFFFFFFFFu))
    ok = false;
  if (ok) {
    data.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (ok && done < data.size()) {
      DWORD got = 0;
      // ReadFile counts in a DWORD, so large files are read in pieces of at most 1 GiB.
      const DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
      // Zero bytes before the expected end means that the file got shorter; treating it as a
      // failure also keeps the loop from running forever.
      if (!ReadFile(file, data.data() + done, want, &got, nullptr) || got == 0) ok = false;
      done += got;
    }
  }
  CloseHandle(file);
  if (!ok) return Fail("the file cannot be read");
  return Decode(data.data(), static_cast<DWORD>(data.size()), imagetype);
}

bool CxImage::LoadResource(HRSRC hRes, DWORD imagetype, HMODULE hModule) {
  Destroy();
  if (!hRes) return Fail("no resource");
  // The leading colons pick the platform function; without them the name would find this member.
  HGLOBAL block = ::LoadResource(hModule, hRes);
  const void* data = block ? LockResource(block) : nullptr;
  const DWORD size = SizeofResource(hModule, hRes);
  if (!data || size == 0) return Fail("the resource cannot be loaded");
  return Decode(static_cast<const BYTE*>(data), size, imagetype);
}

// Appends to out. Rows are handed to the PNG and JPEG encoders from the top down, by starting at
// the last stored row with a negative stride.
bool CxImage::Encode(std::vector<BYTE>* out, DWORD imagetype) const {
  if (!out || !IsValid()) return false;
  const LONG xppm = Header()->biXPelsPerMeter, yppm = Header()->biYPelsPerMeter;
  const DWORD w = GetWidth(), h = GetHeight();
  switch (imagetype) {
    case CXIMAGE_FORMAT_BMP: {
      // dib_ is already laid out as a BMP body, so only the 14-byte file header is added. The
      // alpha plane is not written.
      const uint64_t total = 14 + static_cast<uint64_t>(dib_.size());
      if (total > 0xFFFFFFFFu) return false;
      // Where the pixels start: 14 + 40 + 1024 = 1078 for an 8-bit picture, 54 for a 24-bit one.
      const DWORD offBits = 14 + sizeof(BITMAPINFOHEADER) + GetPaletteSize();
      BYTE file[14] = {'B', 'M'};
      // Least significant byte first, as BMP wants it: a total of 6078 (0x17BE) is stored as BE 17
      // 00 00.
      for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<BYTE>(total >> (8 * i));
      for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<BYTE>(offBits >> (8 * i));
      out->insert(out->end(), file, file + 14);
      out->insert(out->end(), dib_.begin(), dib_.end());
      return true;
    }
    case CXIMAGE_FORMAT_PNG: {
      zv::image::PngOptions options;
      options.xPelsPerMeter = xppm;
      options.yPelsPerMeter = yppm;
      std::string error;
      // Opaque 24-bit rows already have the kBgr layout and need no conversion.
      if (GetBpp() == 24 && !AlphaIsValid())
        return zv::image::EncodePng(w, h, GetBits(h - 1), -static_cast<ptrdiff_t>(GetEffWidth()),
                                    zv::image::RowLayout::kBgr, options, out, &error);
      // Palette pictures and those with alpha go through 32-bit pixels, so a palette picture is
      // saved as true colour and loses its colour table.
      std::vector<BYTE> bgra;
      if (!zv::image::ToBgra(*this, &bgra)) return false;
      return zv::image::EncodePng(w, h, bgra.data() + static_cast<size_t>(h - 1) * w * 4,
                                  -static_cast<ptrdiff_t>(w) * 4,
                                  AlphaIsValid() ? zv::image::RowLayout::kBgra : zv::image::RowLayout::kBgrx, options,
                                  out, &error);
    }
    case CXIMAGE_FORMAT_JPG: {
      std::string error;
      // 8-bit rows can be passed as grey samples only when each palette entry equals its index,
      // which is what IsGrayScale checks.
      if (GetBpp() == 24 || (GetBpp() == 8 && IsGrayScale()))
        return zv::image::EncodeJpeg(w, h, GetBits(h - 1), -static_cast<ptrdiff_t>(GetEffWidth()), GetBpp() == 8,
                                     jpegQuality_, xppm, yppm, out, &error);
      // IncreaseBpp replaces the picture it works on, and this method is const, so a copy is
      // widened.
      CxImage copy(*this);
      if (!copy.IncreaseBpp(24)) return false;
      return zv::image::EncodeJpeg(w, h, copy.GetBits(h - 1), -static_cast<ptrdiff_t>(copy.GetEffWidth()), false,
                                   jpegQuality_, xppm, yppm, out, &error);
    }
    default:
      return false;
  }
}

bool CxImage::Save(LPCWSTR filename, DWORD imagetype) const {
  std::vector<BYTE> data;
  // Encoded before the file is opened: CREATE_ALWAYS empties an existing file, which should not
  // happen for a picture that cannot be encoded.
  if (!filename || !Encode(&data, imagetype) || data.size() > 0xFFFFFFFFu) return false;
  HANDLE file = CreateFileW(filename, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
                  written == data.size();
  // The handle is closed whether or not the write went through, and a failed close fails the save
  // as well.
  const bool closed = CloseHandle(file) != 0;
  return ok && closed;
}

DWORD CxImage::GetWidth() const { return IsValid() ? static_cast<DWORD>(Header()->biWidth) : 0; }
DWORD CxImage::GetHeight() const { return IsValid() ? static_cast<DWORD>(Header()->biHeight) : 0; }
WORD CxImage::GetBpp() const { return IsValid() ? Header()->biBitCount : 0; }
// Bytes from one row to the next, padding included; row arithmetic must use this and not the
// width.
DWORD CxImage::GetEffWidth() const { return IsValid() ? DibStride(Header()->biWidth, Header()->biBitCount) : 0; }
DWORD CxImage::GetNumColors() const { return IsValid() ? Header()->biClrUsed : 0; }
DWORD CxImage::GetPaletteSize() const { return GetNumColors() * 4; }
DWORD CxImage::GetBitsSize() const { return IsValid() ? Header()->biSizeImage : 0; }
DWORD CxImage::GetSize() const { return static_cast<DWORD>(dib_.size()); }
void* CxImage::GetDIB() { return IsValid() ? dib_.data() : nullptr; }
const void* CxImage::GetDIB() const { return IsValid() ? dib_.data() : nullptr; }

// Row 0 is the bottom row of the picture. Gives null for a row past the end or when there is no
// picture.
BYTE* CxImage::GetBits(DWORD row) {
  if (!IsValid() || row >= GetHeight()) return nullptr;
  return dib_.data() + sizeof(BITMAPINFOHEADER) + GetPaletteSize() + static_cast<size_t>(row) * GetEffWidth();
}
const BYTE* CxImage::GetBits(DWORD row) const { return const_cast<CxImage*>(this)->GetBits(row); }

RGBQUAD* CxImage::GetPalette() {
  if (!IsValid() || GetNumColors() == 0) return nullptr;
  return reinterpret_cast<RGBQUAD*>(dib_.data() + sizeof(BITMAPINFOHEADER));
}
const RGBQUAD* CxImage::GetPalette() const { return const_cast<CxImage*>(this)->GetPalette(); }

// Extra colours are ignored. With fewer than the table holds, the remaining entries keep what they
// had, which is the grey ramp after Create.
void CxImage::SetPalette(const RGBQUAD* colors, DWORD count) {
  RGBQUAD* p = GetPalette();
  if (!p || !colors) return;
  const DWORD n = std::min(count, GetNumColors());
  std::memcpy(p, colors, n * sizeof(RGBQUAD));
  for (DWORD i = 0; i < GetNumColors(); ++i) p[i].rgbReserved = 0;
}

void CxImage::SetGrayPalette() {
  RGBQUAD* p = GetPalette();
  const DWORD n = GetNumColors();
  if (!p || n < 2) return;
  for (DWORD i = 0; i < n; ++i) {
    // Spreads the levels from 0 to 255: steps of 17 for 16 colours, just black and white for two.
    const BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
    p[i] = RGBQUAD{v, v, v, 0};
  }
}

// True only for 256 entries that each equal their index. A 16-level grey picture or a reversed
// ramp is not accepted, because its indexes are not grey values.
bool CxImage::IsGrayScale() const {
  const RGBQUAD* p = GetPalette();
  const DWORD n = GetNumColors();
  if (!p || n != 256) return false;
  for (DWORD i = 0; i < n; ++i)
    if (p[i].rgbRed != i || p[i].rgbGreen != i || p[i].rgbBlue != i) return false;
  return true;
}

LONG CxImage::GetXDPI() const {
  return IsValid() ? static_cast<LONG>(Header()->biXPelsPerMeter * 0.0254 + 0.5) : 0;
}
LONG CxImage::GetYDPI() const {
  return IsValid() ? static_cast<LONG>(Header()->biYPelsPerMeter * 0.0254 + 0.5) : 0;
}
void CxImage::SetXDPI(LONG dpi) {
  // 96 dpi gives 3779.5, stored as 3780; GetXDPI turns that into 96.01 and so back into 96.
  if (IsValid()) Header()->biXPelsPerMeter = static_cast<LONG>(dpi * 10000.0 / 254.0 + 0.5);
}
void CxImage::SetYDPI(LONG dpi) {
  if (IsValid()) Header()->biYPelsPerMeter = static_cast<LONG>(dpi * 10000.0 / 254.0 + 0.5);
}

// y counts from the bottom row. A place outside the picture, or a 24-bit picture, gives 0, which
// cannot be told from a real index 0.
BYTE CxImage::GetPixelIndex(LONG x, LONG y) const {
  if (!IsValid() || GetBpp() > 8 || x < 0 || y < 0 || x >= static_cast<LONG>(GetWidth()) ||
      y >= static_cast<LONG>(GetHeight()))
    return 0;
  const BYTE* row = GetBits(static_cast<DWORD>(y));
  switch (GetBpp()) {
    // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

void CxImage::SetPixelIndex(LONG x, LONG y, BYTE i) {
  if (!IsValid() || GetBpp() > 8 || x < 0 || y < 0 || x >= static_cast<LONG>(GetWidth()) ||
      y >= static_cast<LONG>(GetHeight()))
    return;
  BYTE* row = GetBits(static_cast<DWORD>(y));
  switch (GetBpp()) {
    case 1: {
      const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = (i & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4:
      // Replaces one half of the byte and keeps the neighbour's. Even x is the upper half, and the
      // cast drops the bits of i above its low four.
      row[x >> 1] = (x & 1) ? static_cast<BYTE>((row[x >> 1] & 0xF0) | (i & 0x0F))
                            : static_cast<BYTE>((row[x >> 1] & 0x0F) | (i << 4));
      break;
    default: row[x] = i; break;
  }
}

// Outside the picture the result is all zeros. rgbReserved carries alpha only when asked for and
// when there is a plane; otherwise it is 0, even though the pixel is opaque.
RGBQUAD CxImage::GetPixelColor(LONG x, LONG y, bool bGetAlpha) const {
  RGBQUAD c{0, 0, 0, 0};
  if (!IsValid() || x < 0 || y < 0 || x >= static_cast<LONG>(GetWidth()) || y >= static_cast<LONG>(GetHeight()))
    return c;
  if (GetBpp() <= 8) {
    const BYTE i = GetPixelIndex(x, y);
    if (i < GetNumColors()) c = GetPalette()[i];
    c.rgbReserved = 0;
  } else {
    const BYTE* p = GetBits(static_cast<DWORD>(y)) + 3 * x;
    c = RGBQUAD{p[0], p[1], p[2], 0};
  }
  if (bGetAlpha && AlphaIsValid()) c.rgbReserved = alpha_[static_cast<size_t>(y) * GetWidth() + x];
  return c;
}

namespace {

// Least squared distance in RGB, with -1 standing for nothing found yet. Among equally near
// entries the lowest index wins, and an exact match ends the search.
BYTE NearestIndex(const RGBQUAD* pal, DWORD n, RGBQUAD c) {
  DWORD best = 0;
  long bestDistance = -1;
  for (DWORD i = 0; i < n; ++i) {
    const long dr = pal[i].rgbRed - c.rgbRed, dg = pal[i].rgbGreen - c.rgbGreen, db = pal[i].rgbBlue - c.rgbBlue;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    if (d == 0) break;
  }
  return static_cast<BYTE>(best);
}

}  // namespace

// In a palette picture the pixel takes the nearest existing colour; the palette itself is not
// changed, so reading the pixel back may give another colour.
void CxImage::SetPixelColor(LONG x, LONG y, RGBQUAD c, bool bSetAlpha) {
  if (!IsValid() || x < 0 || y < 0 || x >= static_cast<LONG>(GetWidth()) || y >= static_cast<LONG>(GetHeight()))
    return;
  if (GetBpp() <= 8) {
    SetPixelIndex(x, y, NearestIndex(GetPalette(), GetNumColors(), c));
  } else {
    BYTE* p = GetBits(static_cast<DWORD>(y)) + 3 * x;
    p[0] = c.rgbBlue, p[1] = c.rgbGreen, p[2] = c.rgbRed;
  }
  if (bSetAlpha && AlphaIsValid()) alpha_[static_cast<size_t>(y) * GetWidth() + x] = c.rgbReserved;
}

// Only ever widens: a depth at or below the present one succeeds without touching the picture. The
// result is built aside, so a failed Create leaves this picture intact.
bool CxImage::IncreaseBpp(DWORD nbit) {
  if (!IsValid()) return false;
  if (nbit <= GetBpp()) return true;
  if (nbit != 24 && nbit != 8 && nbit != 4) return Fail("unknown depth");
  CxImage out;
  const DWORD w = GetWidth(), h = GetHeight();
  if (!out.Create(w, h, nbit)) return Fail(out.error_.c_str());
  if (nbit <= 8) {
    // A wider palette holds the same colours first.
    RGBQUAD pal[256] = {};
    // From 4 to 8 bits this copies 64 bytes. Entries 16 to 255 become black instead of the grey
    // ramp from Create, and the pixel indexes carry over unchanged.
    std::memcpy(pal, GetPalette(), GetPaletteSize());
    out.SetPalette(pal, out.GetNumColors());
    for (DWORD y = 0; y < h; ++y)
      for (DWORD x = 0; x < w; ++x) out.SetPixelIndex(static_cast<LONG>(x), static_cast<LONG>(y), GetPixelIndex(static_cast<LONG>(x), static_cast<LONG>(y)));
  } else {
    for (DWORD y = 0; y < h; ++y) {
      BYTE* row = out.GetBits(y);
      for (DWORD x = 0; x < w; ++x) {
        const RGBQUAD c = GetPixelColor(static_cast<LONG>(x), static_cast<LONG>(y), false);
        row[3 * x] = c.rgbBlue, row[3 * x + 1] = c.rgbGreen, row[3 * x + 2] = c.rgbRed;
      }
    }
    // At 24 bits there is no palette left to look the index up in, so the key's colour is fixed
    // now, while the old palette is still here.
    if (transIndex_ >= 0 && !transColorSet_) {
      transColor_ = GetTransColor();
      transColorSet_ = true;
    }
  }
  // The 8 bytes cover the horizontal and vertical resolution, two LONG fields next to each other
  // in the header.
  std::memcpy(&out.Header()->biXPelsPerMeter, &Header()->biXPelsPerMeter, 8);
  // Moving is fine because no step after this one can fail and give the old picture back to the
  // caller.
  out.alpha_ = std::move(alpha_);
  out.type_ = type_;
  out.transIndex_ = transIndex_;
  out.transColor_ = transColor_;
  out.transColorSet_ = transColorSet_;
  out.jpegQuality_ = jpegQuality_;
  out.Transfer(*this);
  return true;
}

bool CxImage::GrayScale() {
  if (!IsValid()) return false;
  if (IsGrayScale()) return true;
  const DWORD w = GetWidth(), h = GetHeight();
  CxImage out;
  if (!out.Create(w, h, 8)) return Fail(out.error_.c_str());
  for (DWORD y = 0; y < h; ++y) {
    BYTE* row = out.GetBits(y);
    for (DWORD x = 0; x < w; ++x) {
      const RGBQUAD c = GetPixelColor(static_cast<LONG>(x), static_cast<LONG>(y), false);
      row[x] = zv::image::Luma(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
  }
  std::memcpy(&out.Header()->biXPelsPerMeter, &Header()->biXPelsPerMeter, 8);
  // In the new picture an index is its own grey level, so the key's index becomes the key's
  // brightness: a pure red key moves to index 76.
  if (transIndex_ >= 0) {
    const RGBQUAD t = GetTransColor();
    const BYTE l = zv::image::Luma(t.rgbRed, t.rgbGreen, t.rgbBlue);
    out.transIndex_ = l;
    out.transColor_ = RGBQUAD{l, l, l, 0};
  }
  out.alpha_ = std::move(alpha_);
  out.type_ = type_;
  out.jpegQuality_ = jpegQuality_;
  out.Transfer(*this);
  return true;
}

bool CxImage::Flip() {
  if (!IsValid()) return false;
  const DWORD h = GetHeight(), eff = GetEffWidth(), w = GetWidth();
  std::vector<BYTE> tmp(eff);
  // Stops at half the height, so each pair is swapped once; the middle row of an odd height stays
  // where it is.
  for (DWORD y = 0; y < h / 2; ++y) {
    BYTE* a = GetBits(y);
    BYTE* b = GetBits(h - 1 - y);
    std::memcpy(tmp.data(), a, eff);
    std::memcpy(a, b, eff);
    std::memcpy(b, tmp.data(), eff);
    // The alpha plane has no row padding, so its offsets use w where the pixel rows use eff.
    if (AlphaIsValid())
      std::swap_ranges(alpha_.begin() + static_cast<ptrdiff_t>(y) * w, alpha_.begin() + static_cast<ptrdiff_t>(y + 1) * w,
                       alpha_.begin() + static_cast<ptrdiff_t>(h - 1 - y) * w);
  }
  return true;
}

bool CxImage::Mirror() {
  if (!IsValid()) return false;
  const LONG w = static_cast<LONG>(GetWidth()), h = static_cast<LONG>(GetHeight());
  for (LONG y = 0; y < h; ++y) {
    for (LONG x = 0; x < w / 2; ++x) {
      if (GetBpp() <= 8) {
        // Both are read before either is written, because at 1 or 4 bits the two pixels may share
        // a byte.
        const BYTE a = GetPixelIndex(x, y), b = GetPixelIndex(w - 1 - x, y);
        SetPixelIndex(x, y, b);
        SetPixelIndex(w - 1 - x, y, a);
      } else {
        BYTE* row = GetBits(static_cast<DWORD>(y));
        for (int k = 0; k < 3; ++k) std::swap(row[3 * x + k], row[3 * (w - 1 - x) + k]);
      }
    }
    if (AlphaIsValid()) std::reverse(alpha_.begin() + static_cast<ptrdiff_t>(y) * w, alpha_.begin() + static_cast<ptrdiff_t>(y + 1) * w);
  }
  return true;
}

// Coordinates count from the top left of the picture as displayed, with right and bottom
// exclusive, and are clipped to it. With iDst given the result goes there and this picture stays
// as it is.
bool CxImage::Crop(LONG left, LONG top, LONG right, LONG bottom, CxImage* iDst) {
  if (!IsValid()) return false;
  const LONG w = static_cast<LONG>(GetWidth()), h = static_cast<LONG>(GetHeight());
  left = std::max<LONG>(0, left), top = std::max<LONG>(0, top);
  right = std::min(w, right), bottom = std::min(h, bottom);
  if (right <= left || bottom <= top) return Fail("empty crop");
  const LONG nw = right - left, nh = bottom - top;
  CxImage out;
  if (!out.Create(static_cast<DWORD>(nw), static_cast<DWORD>(nh), GetBpp())) return Fail(out.error_.c_str());
  if (GetNumColors()) out.SetPalette(GetPalette(), GetNumColors());
  if (AlphaIsValid()) out.alpha_.assign(static_cast<size_t>(nw) * nh, 255);
  // Display row top + r is stored at h - 1 - (top + r).
  for (LONG ny = 0; ny < nh; ++ny) {
    // With a height of 100, top 10 and bottom 30, stored rows 70 to 89 are taken; the last of them
    // is display row 10.
    const LONG sy = h - bottom + ny;
    if (GetBpp() == 24 || GetBpp() == 8) {
      const int bytes = GetBpp() / 8;
      std::memcpy(out.GetBits(static_cast<DWORD>(ny)), GetBits(static_cast<DWORD>(sy)) + left * bytes,
                  static_cast<size_t>(nw) * bytes);
    } else {
      // At 1 or 4 bits the left edge may fall inside a byte, so pixels are moved one at a time.
      for (LONG x = 0; x < nw; ++x) out.SetPixelIndex(x, ny, GetPixelIndex(left + x, sy));
    }
    if (AlphaIsValid())
      std::memcpy(out.alpha_.data() + static_cast<size_t>(ny) * nw, alpha_.data() + static_cast<size_t>(sy) * w + left,
                  static_cast<size_t>(nw));
  }
  std::memcpy(&out.Header()->biXPelsPerMeter, &Header()->biXPelsPerMeter, 8);
  out.type_ = type_;
  out.transIndex_ = transIndex_;
  out.transColor_ = transColor_;
  out.transColorSet_ = transColorSet_;
  out.jpegQuality_ = jpegQuality_;
  out.Transfer(iDst ? *iDst : *this);
  return true;
}

// Adds an opaque plane; one that exists already is kept with its values.
bool CxImage::AlphaCreate() {
  if (!IsValid()) return false;
  if (alpha_.empty()) alpha_.assign(static_cast<size_t>(GetWidth()) * GetHeight(), 255);
  return true;
}

void CxImage::AlphaDelete() { alpha_.clear(); }

void CxImage::AlphaSet(BYTE level) {
  if (!alpha_.empty()) std::fill(alpha_.begin(), alpha_.end(), level);
}

bool CxImage::AlphaSet(LONG x, LONG y, BYTE level) {
  BYTE* p = AlphaGetPointer(x, y);
  if (!p) return false;
  *p = level;
  return true;
}

// Gives 0 when there is no alpha plane too, so such a picture reads as transparent here although
// it is opaque.
BYTE CxImage::AlphaGet(LONG x, LONG y) const {
  const BYTE* p = const_cast<CxImage*>(this)->AlphaGetPointer(x, y);
  return p ? *p : 0;
}

BYTE* CxImage::AlphaGetPointer(LONG x, LONG y) {
  if (alpha_.empty() || x < 0 || y < 0 || x >= static_cast<LONG>(GetWidth()) || y >= static_cast<LONG>(GetHeight()))
    return nullptr;
  // Stored rows again, bottom first, and without padding: in a picture 100 wide, x = 5, y = 2 is
  // byte 205.
  return alpha_.data() + static_cast<size_t>(y) * GetWidth() + x;
}

void CxImage::AlphaStrip() {
  if (!IsValid() || alpha_.empty()) return;
  // Blended colours need not be in a palette, so the picture becomes 24-bit first. IncreaseBpp
  // brings the alpha plane along; if it fails, picture and alpha stay as they were.
  if (GetBpp() < 24 && !IncreaseBpp(24)) return;
  // The background is the key colour, or white when none was set since Create. A palette key still
  // works after the widening, because IncreaseBpp has fixed its colour.
  const RGBQUAD bg = GetTransColor();
  const DWORD w = GetWidth(), h = GetHeight();
  for (DWORD y = 0; y < h; ++y) {
    BYTE* row = GetBits(y);
    const BYTE* a = alpha_.data() + static_cast<size_t>(y) * w;
    for (DWORD x = 0; x < w; ++x) {
      row[3 * x] = zv::image::Blend(row[3 * x], bg.rgbBlue, a[x]);
      row[3 * x + 1] = zv::image::Blend(row[3 * x + 1], bg.rgbGreen, a[x]);
      row[3 * x + 2] = zv::image::Blend(row[3 * x + 2], bg.rgbRed, a[x]);
    }
  }
  alpha_.clear();
}

// A colour set here takes precedence over the palette entry that transIndex_ names, and stays
// until the picture is destroyed or replaced.
void CxImage::SetTransColor(RGBQUAD rgb) {
  transColor_ = RGBQUAD{rgb.rgbBlue, rgb.rgbGreen, rgb.rgbRed, 0};
  transColorSet_ = true;
}

RGBQUAD CxImage::GetTransColor() const {
  // The palette is asked only while no colour was set explicitly and the index lies within the
  // table; in any other case the stored colour is the answer.
  if (!transColorSet_ && transIndex_ >= 0 && GetBpp() <= 8 && static_cast<DWORD>(transIndex_) < GetNumColors()) {
    RGBQUAD c = GetPalette()[transIndex_];
    c.rgbReserved = 0;
    return c;
  }
  return transColor_;
}
