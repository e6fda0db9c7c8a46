// CPcl5ePrinter: the command writer of the monochrome PCL5 module. The
// shared PCL5 and HP-GL/2 writer, with one-bit user patterns, a second
// pattern-id word that follows the printer's area fill id, the position
// carried past raster graphics, the duplex raster mark where the page
// position is forgotten, and cached pen widths.
//
// One writer per emitter, used on its job's thread only.
#pragma once

#include "pdl/pcl5/pcl5_writer.h"
#include "platform/types.h"

struct PDMAIN;

class CPcl5ePrinter : public CPcl5Writer {
 public:
  static constexpr FLOAT kDefaultPenWidth = 0.35f;

  explicit CPcl5ePrinter(CApiPrintJob* pJob = nullptr) : CPcl5Writer(pJob) {}

  void ResetStateCaches() override;

  bool ComparePattern(CDownloadPattern* pCached, CDownloadPattern* pPending) override;
  DWORD HashPattern(CDownloadPattern* pPending) override;
  bool DownloadPattern(CDownloadPattern* pPending) override;

  // A one-bit user pattern under the current pattern number, sent when the
  // printer does not have it. 0 (nothing sent, the previous fill stays)
  // when its bytes and header would not fit the 16-bit count.
  INT DownloadUserPattern(WORD wWidth, WORD wHeight, WORD wXRes, WORD wYRes, WORD wCount, const BYTE* pBytes);
  INT SelectFillPattern(BYTE bType) override;
  INT FillRectangle(BYTE bType) override;
  INT EndRasterGraphics() override;
  INT EndPage(BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaperName);
  INT EndPageWithRasterMark(BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaperName);
  // With long- or short-edge duplex in the main settings, a one-dot raster
  // mark at 500, 500 keeps the sheet's back side.
  INT ForgetPagePosition(const PDMAIN* pMain);
  INT SetPenWidth(FLOAT fWidth, BYTE bPen) override;

  // Labels: CF with its mode and edge pen, cached; the fill type of the
  // current PCL pattern and CF2, so that labels are filled with it.
  INT SetCharacterFill(SHORT nMode, SHORT nPen);
  INT SetCharacterFillFromPattern();

  INT m_nAreaFillId = pcl5::kUnset;
  FLOAT m_afPenWidth[2] = {kDefaultPenWidth, kDefaultPenWidth};
  INT m_nLastPatternId = pcl5::kUnset;
  INT m_nCharFillMode = pcl5::kUnset;
  INT m_nCharFillPen = pcl5::kUnset;

 protected:
  void OnLeftHpglMode() override;
  // Entering HP-GL/2 forgets the PCL pattern number, area fill and
  // pattern id, as leaving it does.
  void OnEnteredHpglMode() override { OnLeftHpglMode(); }
  // Fonts: a fixed font's pitch may fall below 1, labels always give the
  // height, the italic bit and a heavy weight count.
  FontRules TextFontRules() const override { return {false, false, true, true}; }
  void BeforeCharLabels() override { SetCharacterFillFromPattern(); }
  bool SpacesFormFeeds() const override { return true; }
};
