/*
 * Turns picture files into one-bit pixel buffers and lays background patterns over a page bitmap.
 * A bitmap file is read whole, parsed and checked before its pixels are copied; an editor picture
 * is instead drawn by the image editor into a memory bitmap and read back from there. Patterns go
 * through the same parse and check, then are repeated across the page from the bytes in memory. A
 * loaded picture owns its pixel buffer until FreeSecurityImage releases it.
 */
#include "security/security_image_sources.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/printer_data_api.h"
#include "framework/image_editor_api.h"
#include "framework/security_package_settings.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "security/mie_edit_if.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
// Files are read whole; ReadFile takes a 32-bit count.
constexpr uint64_t kPictureFileMax = 0x7FFFFFFF;

// Built byte by byte because the info header starts at offset 14, where a 32-bit field is not
// aligned. The bytes 40 01 00 00 give 0x140, or 320.
uint32_t ReadU32(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The extension from the last ".", or empty.
std::u16string ExtensionOf(LPCWSTR pszFile) {
  // When the last dot sits in a folder name, the result runs on through the file name and so
  // matches no known extension.
  std::u16string name(pszFile);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot);
}
// Folds only the letters A to Z; all other characters must match exactly, whatever the locale.
bool SameNoCase(const std::u16string& a, const char16_t* b) {
  const std::u16string other(b);
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = other[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

enum class FileRead { kOk, kNotOpened, kTooLarge, kReadFailed };

// The whole file, opened for reading without sharing, only when it exists.
// With pBytes null the file is only opened and closed.
FileRead ReadWholeFile(LPCWSTR pszFile, std::vector<BYTE>* pBytes) {
  // Any failure to open, including a file that another handle holds open, ends as kNotOpened.
  HANDLE h = CreateFileW(pszFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FileRead::kNotOpened;
  FileRead result = FileRead::kOk;
  LARGE_INTEGER size{};
  if (pBytes) {
    if (!GetFileSizeEx(h, &size) || size.QuadPart < 0) {
      result = FileRead::kReadFailed;
    } else if (static_cast<uint64_t>(size.QuadPart) > kPictureFileMax) {
      result = FileRead::kTooLarge;
    } else {
      pBytes->resize(static_cast<size_t>(size.QuadPart));
      DWORD cbRead = 0;
      // A file of zero bytes skips the read and stays kOk with an empty vector, which callers test
      // for themselves. A short read counts as a failure.
      if (!pBytes->empty() &&
          (!ReadFile(h, pBytes->data(), static_cast<DWORD>(pBytes->size()), &cbRead, nullptr) ||
           cbRead != pBytes->size()))
        result = FileRead::kReadFailed;
    }
  }
  CloseHandle(h);
  return result;
}

// Row bytes of a one-bit row of nWidth pixels, padded to 32 bits.
uint64_t OneBitRowBytes(uint64_t nWidth) { return ((nWidth + 31) / 32) * 4; }

void ShowImageError(CSPKGSettings& strings, UINT nId) {
  WCHAR szText[401] = {};
  WCHAR szCaption[401] = {};
  strings.GetResString(nId, szText, nullptr);
  strings.GetResString(kSecurityStringWatermarkCaption, szCaption, nullptr);
  MessageBoxW(GetActiveWindow(), szText, szCaption, MB_OK);
}

// The editor's picture of pszFile drawn into a one-bit bitmap. 0 on
// success, else the message to show (0xFFFFFFFF: none).
constexpr UINT kNoMessage = 0xFFFFFFFF;
// Calls the editor twice, first to measure and then to draw. kNoMessage remains the answer only
// when there is no editor object or no process function; any later failure carries a message. On
// success pImage takes ownership of the pixel buffer.
UINT DrawEditorImage(CApiPrinterData* pPrinterData, LPCWSTR pszFile, SecurityImage* pImage) {
  char szFolder[MAX_PATH] = {};
  const LPCWSTR pszFolder = pPrinterData ? pPrinterData->GetDriverDirectory() : nullptr;
  if (pszFolder) CSPKGSettings::CopyString(szFolder, pszFolder);
  char szPath[MAX_PATH] = {};
  CSPKGSettings::CopyString(szPath, pszFile);

  HWND hWnd = GetActiveWindow();
  HDC hdcWindow = GetDC(hWnd);
  CMIEEditIF* pEditor = new (std::nothrow) CMIEEditIF(pszFolder ? szFolder : nullptr);
  UINT nResult = kNoMessage;
  if (pEditor && pEditor->m_pfnProcess) {
    nResult = kSecurityStringImageNotDrawable;
    MieCommandBlock block{};
    block.Command = kMieCommandMeasure;
    std::memcpy(block.FilePath, szPath, sizeof block.FilePath);
    pEditor->m_pfnProcess(&block);
    const INT nWidth = block.Width;
    const INT nHeight = block.Height;
    // The size comes from the editor, so it is bounded before a bitmap is made from it. A null DC
    // here makes the steps below fall through to the cleanup.
    HDC hdcMem = nWidth > 0 && nHeight > 0 && nWidth <= kSecurityPictureSideMax && nHeight <= kSecurityPictureSideMax
                     ? CreateCompatibleDC(hdcWindow)
                     : nullptr;
    HBITMAP hBitmap = hdcMem ? CreateBitmap(nWidth, nHeight, 1, 1, nullptr) : nullptr;
    if (hBitmap) {
      HGDIOBJ hOld = SelectObject(hdcMem, hBitmap);
      // A bitmap created without initial bits has undefined pixels, so it is painted white before
      // the editor draws.
      PatBlt(hdcMem, 0, 0, nWidth, nHeight, WHITENESS);
      std::memset(&block, 0, sizeof block);
      block.Command = kMieCommandDraw;
      std::memcpy(block.FilePath, szPath, sizeof block.FilePath);
      block.TargetDC = hdcMem;
      block.OwnerWindow = hWnd;
      block.Width = nWidth;
      block.Height = nHeight;
      pEditor->m_pfnProcess(&block);
      // GetDIBits requires that the bitmap is not selected into a DC, so the old one goes back
      // first.
      SelectObject(hdcMem, hOld);

      // The bitmap in its own format: first the header, then the pixels.
      struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
      } info{};
      info.header.biSize = sizeof(BITMAPINFOHEADER);
      // With a zero bit count and no buffer, GetDIBits only fills in the header. The buffer size
      // is taken from that header, so it must agree with the measured size first.
      if (GetDIBits(hdcMem, hBitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) &&
          info.header.biSizeImage != 0 && info.header.biBitCount == 1 && info.header.biWidth == nWidth &&
          info.header.biHeight == nHeight &&
          info.header.biSizeImage >= OneBitRowBytes(static_cast<uint64_t>(nWidth)) * static_cast<uint64_t>(nHeight)) {
        const DWORD cbBits = info.header.biSizeImage;
        BYTE* pBits = new (std::nothrow) BYTE[cbBits];
        if (pBits && GetDIBits(hdcMem, hBitmap, 0, static_cast<UINT>(nHeight), pBits,
                               reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == nHeight) {
          pImage->pImageBits = pBits;
          pImage->cbImageBits = cbBits;
          pImage->nImageWidth = nWidth;
          pImage->nImageHeight = nHeight;
          // The stride counts pixels, not bytes: a width of 100 gives 128, which is 16 bytes a
          // row.
          pImage->nImageStride = (nWidth + 31) & ~31;
          pImage->nImageRows = nHeight;
          nResult = 0;
        } else {
          delete[] pBits;
        }
      }
      DeleteObject(hBitmap);
    }
    if (hdcMem) DeleteDC(hdcMem);
  }
  delete pEditor;
  ReleaseDC(hWnd, hdcWindow);
  return nResult;
}

}  // namespace

// The reset leaves a null pointer behind, so a second call does no harm.
void FreeSecurityImage(SecurityImage* pImage) {
  delete[] pImage->pImageBits;
  *pImage = SecurityImage{};
}

// The pixels are taken to start right after the palette: one plane of one bit has 2 entries, 8
// bytes, so they begin at 14 + 40 + 8 = 62. pPixels points into pData, which must outlive the
// header.
bool ReadPictureFileHeader(const BYTE* pData, size_t cbData, PictureFileHeader* pHeader) {
  *pHeader = PictureFileHeader{};
  if (!pData || cbData < kFileHeaderBytes + kInfoHeaderBytes) return false;
  const BYTE* pInfo = pData + kFileHeaderBytes;
  pHeader->nWidth = static_cast<INT>(ReadU32(pInfo + 4));
  pHeader->nHeight = static_cast<INT>(ReadU32(pInfo + 8));
  pHeader->wPlanes = ReadU16(pInfo + 12);
  pHeader->wBitCount = ReadU16(pInfo + 14);
  uint64_t cbPalette = 0;
  if (pHeader->wBitCount <= 8) {
    // 2^(planes x bits) entries; beyond 8 bits a pixel there is no palette
    // a picture of this depth could have.
    const uint64_t nBits = static_cast<uint64_t>(pHeader->wPlanes) * pHeader->wBitCount;
    // Checked before the shift, which would be undefined for 64 or more bits.
    if (nBits > 8) return false;
    cbPalette = (uint64_t{1} << nBits) * 4;
  }
  const uint64_t cbHead = kFileHeaderBytes + kInfoHeaderBytes + cbPalette;
  // Without this test the subtraction for cbPixels below could wrap to a huge size.
  if (cbHead > cbData) return false;
  if (cbPalette) {
    const BYTE* pEntry = pData + kFileHeaderBytes + kInfoHeaderBytes;
    pHeader->bFirstEntryWhite = pEntry[0] == 255 && pEntry[1] == 255 && pEntry[2] == 255;
  }
  pHeader->pPixels = pData + cbHead;
  pHeader->cbPixels = cbData - static_cast<size_t>(cbHead);
  return true;
}

bool IsUsableOneBitPicture(const PictureFileHeader& header) {
  if (header.wPlanes != 1 || header.wBitCount != 1) return false;
  // A negative height marks a top-down bitmap; refusing it lets the other code count on rows
  // stored bottom-up.
  if (header.nWidth <= 0 || header.nHeight <= 0) return false;
  if (header.nWidth > kSecurityPictureSideMax || header.nHeight > kSecurityPictureSideMax) return false;
  // For 100 x 50 pixels this is 16 x 50 = 800 bytes. Surplus bytes after the rows are accepted.
  const uint64_t cbNeeded = OneBitRowBytes(static_cast<uint64_t>(header.nWidth)) * static_cast<uint64_t>(header.nHeight);
  return header.cbPixels >= cbNeeded;
}

// pImage must be initialised on entry, since its old buffer is freed first; only a null pszFile
// leaves it untouched. True does not promise pixels: an empty bitmap file, or an extension matched
// by neither test, succeeds with an empty image.
bool LoadSecurityImage(CApiPrinterData* pPrinterData, LPCWSTR pszFile, bool bShowErrors, SecurityImage* pImage) {
  if (!pszFile) return false;
  CSPKGSettings strings(pPrinterData, kSPKGKindWatermark);
  FreeSecurityImage(pImage);

  UINT nError = 0;
  if (!*pszFile) {
    nError = kSecurityStringNoImageName;
  } else {
    const std::u16string extension = ExtensionOf(pszFile);
    const bool bBitmap = extension == u".bmp";
    const bool bEditor = SameNoCase(extension, u".mie");
    std::vector<BYTE> bytes;
    // The editor reads its file itself; other files are opened only to see
    // that they are there.
    const FileRead read = ReadWholeFile(pszFile, bBitmap ? &bytes : nullptr);
    if (read == FileRead::kNotOpened) {
      nError = kSecurityStringImageNotFound;
    } else if (bBitmap) {
      PictureFileHeader header;
      if (read != FileRead::kOk) {
        nError = kSecurityStringBadImageFormat;
      } else if (bytes.empty()) {
        return true;
      } else if (!ReadPictureFileHeader(bytes.data(), bytes.size(), &header) || !IsUsableOneBitPicture(header)) {
        nError = kSecurityStringBadImageFormat;
      } else {
        BYTE* pBits = new (std::nothrow) BYTE[header.cbPixels];
        if (!pBits) {
          nError = kSecurityStringBadImageFormat;
        } else {
          // The header points into the local vector, so the pixels need a copy that outlives this
          // call. The file size limit keeps the count within a DWORD.
          std::memcpy(pBits, header.pPixels, header.cbPixels);
          pImage->pImageBits = pBits;
          pImage->cbImageBits = static_cast<DWORD>(header.cbPixels);
          pImage->nImageWidth = header.nWidth;
          pImage->nImageHeight = header.nHeight;
          pImage->nImageStride = (header.nWidth + 31) & ~31;
          pImage->nImageRows = header.nHeight;
        }
      }
    } else if (bEditor) {
      const UINT nDraw = DrawEditorImage(pPrinterData, pszFile, pImage);
      // Handled apart from the other errors because there is no text to show, even with
      // bShowErrors set.
      if (nDraw == kNoMessage) {
        FreeSecurityImage(pImage);
        return false;
      }
      nError = nDraw;
    }
  }
  if (nError) {
    FreeSecurityImage(pImage);
    if (bShowErrors) ShowImageError(strings, nError);
    return false;
  }
  return true;
}

// Only sets bits and never clears them, so what is already on the page stays. pPageBits must hold
// nPageHeight rows, each padded to 32 bits. An unusable pattern leaves the page unchanged.
void TileBackgroundPattern(const BYTE* pData, size_t cbData, BYTE* pPageBits, INT nPageWidth, INT nPageHeight,
                           bool bBottomUp) {
  PictureFileHeader header;
  if (!pPageBits || nPageWidth <= 0 || nPageHeight <= 0) return;
  if (!ReadPictureFileHeader(pData, cbData, &header) || !IsUsableOneBitPicture(header)) return;
  const uint64_t w = static_cast<uint64_t>(header.nWidth);
  const uint64_t h = static_cast<uint64_t>(header.nHeight);
  const uint64_t W = static_cast<uint64_t>(nPageWidth);
  const uint64_t H = static_cast<uint64_t>(nPageHeight);
  const uint64_t R = OneBitRowBytes(w);
  const uint64_t T = ((W + 31) & ~uint64_t{31}) / 8;
  // With white as palette entry 0, a white pixel is a 0 bit in the file; the flip brings it to the
  // page as a 1.
  const BYTE bFlip = header.bFirstEntryWhite ? 0xFF : 0x00;

  // Centring: the pattern turns left by 8 x B bits and its rows by t.
  uint64_t nTurn = 0;
  if (W % w) {
    // For W = 1000 and w = 64: 500 - 32 = 468, 468 % 64 = 20, s = 44, rounded down to whole bytes
    // nTurn = 40.
    const uint64_t s = w - ((W / 2 - w / 2) % w);
    nTurn = (8 * (s / 8)) % w;
  }
  uint64_t t = 0;
  // For H = 1000 and h = 300: 500 - 150 = 350, 350 % 300 = 50, t = 250. The outer remainder turns
  // a result of h into 0.
  if (H % h) t = (h - ((H / 2 - h / 2) % h)) % h;

  // The wrap at w, not at the row's byte length, keeps padding bits out of the pattern. The
  // leftmost pixel is the top bit of its byte.
  auto PatternBit = [&](uint64_t row, uint64_t x) -> bool {
    const uint64_t bit = (x + nTurn) % w;
    const BYTE b = static_cast<BYTE>(header.pPixels[row * R + bit / 8] ^ bFlip);
    return (b >> (7 - bit % 8)) & 1;
  };
  for (uint64_t n = 0; n < h && n < H; ++n) {
    // Line n takes the n-th row from the top of the turned rows.
    const uint64_t turned = h - 1 - n;
    const uint64_t fileRow = (turned + t) % h;
    std::vector<BYTE> line(static_cast<size_t>(T), 0);
    for (uint64_t x = 0; x < W; ++x)
      if (PatternBit(fileRow, x)) line[x / 8] = static_cast<BYTE>(line[x / 8] | (0x80 >> (x % 8)));
    // Each pattern row is built once and then repeated on every h-th page line.
    for (uint64_t y = n; y < H; y += h) {
      BYTE* pRow = pPageBits + (bBottomUp ? H - 1 - y : y) * T;
      for (uint64_t i = 0; i < T; ++i) pRow[i] = static_cast<BYTE>(pRow[i] | line[i]);
    }
  }
}

// True means that the file could be opened, not that a pattern was drawn: another extension, a
// failed read or an empty file also answers true with the page unchanged.
bool LoadBackgroundPattern(LPCWSTR pszFile, BYTE* pPageBits, INT nPageWidth, INT nPageHeight, bool bBottomUp) {
  if (!pszFile || !*pszFile) return false;
  std::vector<BYTE> bytes;
  const FileRead read = ReadWholeFile(pszFile, &bytes);
  if (read == FileRead::kNotOpened) return false;
  if (!SameNoCase(ExtensionOf(pszFile), u".bgp")) return true;
  if (read == FileRead::kOk && !bytes.empty())
    TileBackgroundPattern(bytes.data(), bytes.size(), pPageBits, nPageWidth, nPageHeight, bBottomUp);
  return true;
}
