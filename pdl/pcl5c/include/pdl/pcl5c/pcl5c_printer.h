// CPcl5cPrinter: the command writer of the colour PCL5 module. The shared
// PCL5 and HP-GL/2 writer, with user patterns in any format and pixel
// encoding, and the colour configuration commands (image data, palettes,
// colour entries, pens) whose caches are dropped whenever the palette
// changes.
//
// One writer per emitter, used on its job's thread only.
#pragma once

#include "pdl/pcl5/pcl5_writer.h"
#include "platform/types.h"

class CPcl5cPrinter : public CPcl5Writer {
 public:
  // Long-form data of a configure-image-data command: at most 116 bytes.
  static constexpr size_t kImageDataLongSize = 116;
  static constexpr WORD kMaxImageDataValues = 29;

  // What the writer last sent as configure image data.
  struct ImageDataRecord {
    INT nKind = pcl5::kUnset;  // 0 short form, 1 long form
    BYTE abHeader[6] = {};
    BYTE abData[kImageDataLongSize] = {};
  };
  struct ColorEntry {
    FLOAT afComponent[3] = {pcl5::kUnsetReal, pcl5::kUnsetReal, pcl5::kUnsetReal};
    INT nIndex = pcl5::kUnset;
  };

  explicit CPcl5cPrinter(CApiPrintJob* pJob = nullptr) : CPcl5Writer(pJob) {}

  void ResetStateCaches() override;

  // Pattern callbacks of the download cache.
  bool ComparePattern(CDownloadPattern* pCached, CDownloadPattern* pPending) override;
  DWORD HashPattern(CDownloadPattern* pPending) override;
  bool DownloadPattern(CDownloadPattern* pPending) override;

  // A user pattern under the current pattern number, sent when the printer
  // does not have it. 0 (nothing sent, the previous fill stays) when its
  // bytes and header would not fit the 16-bit count.
  INT DownloadUserPattern(BYTE bFormat, BYTE bPixelEncoding, WORD wWidth, WORD wHeight, WORD wXRes, WORD wYRes,
                          WORD wCount, const BYTE* pBytes);
  INT SelectFillPattern(BYTE bType) override;
  INT FillRectangle(BYTE bType) override;
  INT EndRasterGraphics() override;
  INT SetDestRasterHeightReal(FLOAT f);
  INT SetDestRasterWidthReal(FLOAT f);
  INT EndPage(BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaperName);
  INT EndPageWithRasterMark(BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaperName);
  INT ForgetPagePosition(const void* pUnused);
  INT SetPenWidth(FLOAT fWidth, BYTE bPen) override;

  // Colour configuration.
  INT SetPaletteControl(BYTE bControl, WORD wPaletteId);
  INT ConfigureImageData(BYTE bSpace, BYTE bEncoding, BYTE bBitsPerIndex, BYTE bBits1, BYTE bBits2, BYTE bBits3);
  INT ConfigureImageDataLong(const BYTE* pHeader6, const WORD* pReferences6);
  INT ConfigureImageDataEx(const BYTE* pHeader6, WORD wCount, const DWORD* pValues);
  INT SetDriverConfiguration(BYTE bFunction, SHORT nValue1, SHORT nValue2);
  INT SetRenderAlgorithm(BYTE bAlgorithm);
  INT SetForegroundColor(INT nIndex);
  INT SetColorEntry(INT nIndex, FLOAT fA, FLOAT fB, FLOAT fC);
  INT SetSimpleColor(INT nMode);
  INT PushPopPalette(INT nPop);
  INT SelectPalette(INT nPaletteId);
  INT SetMonochromePrintMode(INT nMode);
  INT SetPenColor(INT nPen, FLOAT fRed, FLOAT fGreen, FLOAT fBlue);
  INT SetNumberOfPens(INT nCount);
  INT SetColorRange(const FLOAT* pValues6);
  INT SaveColorEntryCache();
  INT RestoreColorEntryCache();
  static INT UpdateImageDataCache(ImageDataRecord& cache, const ImageDataRecord& record);
  static INT UpdateColorEntryCache(ColorEntry& cache, const ColorEntry& entry);
  // Bytes of long-form data that a colour space has.
  static size_t ImageDataLongLength(BYTE bSpace);

  INT m_nPaletteControlId = pcl5::kUnset;
  ImageDataRecord m_imageData;
  // Driver configuration by function index; index 5 has two values (5, 6).
  INT m_anDriverConfig[7] = {pcl5::kUnset, pcl5::kUnset, pcl5::kUnset, pcl5::kUnset,
                             pcl5::kUnset, pcl5::kUnset, pcl5::kUnset};
  INT m_nRenderAlgorithm = pcl5::kUnset;
  INT m_nForegroundColor = pcl5::kUnset;
  INT m_nMonochromeMode = pcl5::kUnset;
  ColorEntry m_colorEntry;
  ColorEntry m_savedColorEntry;

 private:
  // The palette changed: the colour entry and the foreground go again.
  void ForgetPaletteColors();
  INT WriteImageData(const ImageDataRecord& record, size_t cbData);
};
