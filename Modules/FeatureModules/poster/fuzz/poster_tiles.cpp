// Arbitrary bytes as a poster block and a sheet: the first 304 bytes are
// block 50000 (its header made current, its dwSize as given), then the
// printable width and height, the vertical resolution and the measured
// digit size (16 bits each), then a tile list. The poster builds its tile
// orders and computes every sheet of a page and of its proof sheet and
// draws its marks; the tile list is tested for the first tiles, checked as
// the tab checks a typed list and read as a typed overlap width. Nothing is
// read past the block or the list, every printed tile lies in the grid and
// every width read lies within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fake_print_job.h"
#include "framework/printer_data.h"
#include "poster/adv_poster_dlg.h"
#include "poster/poster.h"
#include "poster/poster_tab.h"

namespace {

class FuzzData : public CPrinterData {
 public:
  PosterBlock block{};
  std::vector<BYTE> devmode = std::vector<BYTE>(sizeof(DEVMODEW), 0);
  SIZEL printable{0, 0};
  PrivateBlockHeader* FindPrivateBlock(WORD wMainID, WORD wSubID) override {
    return wMainID == kBlockIdPoster && wSubID == 0 ? &block.header : nullptr;
  }
  DEVMODEW* GetDevModeW() override { return reinterpret_cast<DEVMODEW*>(devmode.data()); }
  PrivateBlockHeader* GetMainPrivateData() override { return nullptr; }
  PRINTER_SETUP* GetPrinterSetup() override { return nullptr; }
  bool GetPrintableSizeDevUnits(SIZEL* pSize, INT, CApiPrintJob*) override {
    *pSize = printable;
    return true;
  }
};

class FuzzJob : public CFakePrintJob {
 public:
  CApiPrinterData* pData = nullptr;
  PageTransform transform{};
  CApiPrinterData* GetPrinterData() override { return pData; }
  PageTransform* GetPageTransform() override { return &transform; }
};

class FuzzPoster : public CPoster {
 public:
  LONG lDigit = 60;

 protected:
  LONG MeasureDigitZero(HDC) override { return lDigit; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(PosterBlock) + 8) return 0;
  FuzzData pd;
  std::memcpy(&pd.block, data, sizeof(PosterBlock));
  pd.block.header.dwSignature = kPrivateBlockSignature;
  pd.block.header.wMainID = kBlockIdPoster;
  pd.block.header.wSubID = 0;
  int16_t words[4];
  std::memcpy(words, data + sizeof(PosterBlock), sizeof(words));
  pd.printable = SIZEL{words[0], words[1]};
  reinterpret_cast<DEVMODEW*>(pd.devmode.data())->dmYResolution = words[2];
  reinterpret_cast<DEVMODEW*>(pd.devmode.data())->dmPrintQuality = words[2];
  const char* pszList = reinterpret_cast<const char*>(data + sizeof(PosterBlock) + 8);
  const size_t cchList = size - sizeof(PosterBlock) - 8;

  FuzzJob job;
  job.pData = &pd;
  FuzzPoster poster;
  poster.lDigit = words[3] & 0x3FF;
  poster.SetPrintJob(&job);
  poster.Init(&job);
  poster.Init2(&job);
  const DWORD dwTiling = poster.GetTiling();
  const DWORD a = dwTiling & 0xFFFF, d = dwTiling >> 16;
  if (a < 1 || d < 1 || a > 5 || d > 5) std::abort();
  if (poster.GetSelectedTileCount() > a * d) std::abort();
  for (int bCell = 0; bCell < 2; ++bCell) {
    const DWORD n = bCell ? a * d : poster.GetSelectedTileCount();
    for (DWORD i = 0; i <= n; ++i) {
      poster.SetTileIndex(i);
      RECT sheet{0, 0, 1000, 1400};
      poster.ComputePageRect(static_cast<BYTE>(bCell), &sheet);
      RECT copy = sheet;
      poster.ComputeScale(static_cast<BYTE>(bCell), &copy);
      copy = sheet;
      poster.ComputeTileShift(static_cast<BYTE>(bCell), &copy);
      RECT crop{};
      poster.GetCropOutline(&crop);
      poster.DrawMarks(&crop);
      poster.DrawAssemblyMarks();
    }
  }
  for (DWORD n = 0; n < 30; ++n) IsPosterTileSelected(n, static_cast<WORD>(data[0] & 3), pszList, cchList);
  PosterSeamNumbersOf(pd.block.dwTiling, data[1], data[2]);
  // The list as the tab's edit would hold it, and as a width text of the
  // advanced dialog.
  char text[260] = {};
  std::memcpy(text, pszList, cchList < sizeof(text) - 1 ? cchList : sizeof(text) - 1);
  const size_t cchBefore = std::strlen(text);
  CheckPosterRangeText(text);
  if (std::strlen(text) > cchBefore) std::abort();
  WCHAR wide[8] = {};
  for (size_t i = 0; i < 7 && i < cchList; ++i) wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(pszList[i]));
  INT w = -1;
  if (ReadPosterWidth(wide, (data[0] & 4) != 0, (data[0] & 8) != 0, 0, 304, &w) == PosterWidthText::kValid &&
      (w < 0 || w > 304))
    std::abort();
  return 0;
}
