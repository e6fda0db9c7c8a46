// A job for the mapping tests: a model image made of a header, media-size
// records and output-bin records, a DEVMODE with pdMain, a setup record and
// the job's page state, all chosen by one description.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "pdl/pdl_init.h"
#include "platform/devmode.h"
#include "fixed_poster.h"
#include "test_print_job.h"

namespace maptest {

struct JobSpec {
  // Model header.
  bool bHeader = true;
  DWORD h190 = 0, h194 = 0, h198 = 0, h202 = 0, h206 = 0, h210 = 0;
  WORD wPclXlVersion = 0, wModelNumber = 0, wRcSizeLower = 0, wRcSizeUpper = 0;
  WORD wRefDpi = 600;
  // Media-size records: paper id, printable width and height (portrait,
  // dots of the reference resolution).
  struct Size {
    WORD wPaper;
    WORD wPrintableX = 4762;
    WORD wPrintableY = 6817;
  };
  std::vector<Size> sizes{{9}};
  // Output-bin records: id, sorts byte.
  std::vector<std::pair<WORD, BYTE>> bins{};
  // Paper-source commands of PDL 0 (key, number; a number with bit 31 set
  // names a text).
  std::vector<std::pair<INT, DWORD>> sourceCommands{};
  // DEVMODE.
  SHORT sPaper = 9, sOrientation = 1, sDuplex = 1, sCopies = 1, sCollate = 0, sSource = 7, sDpi = 600;
  DWORD dwFields = 0;
  // pdMain, given as a change of the zeroed block.
  std::function<void(PDMAIN&)> main{};
  bool bMain = true;
  // Setup record.
  bool bSetup = true;
  DWORD dwOptions = 0, dwLargeSizeTurn = 0;
  // Page state: bits 4-7 the application orientation.
  DWORD dwPageState = 1u << 4;
};

inline std::vector<BYTE> BuildImage(const JobSpec& spec) {
  mdtest::ModelImage image;
  if (spec.bHeader) {
    const size_t at = image.AddHeader();
    image.Put<WORD>(at + 48, spec.wRefDpi);
    image.Put<WORD>(at + 50, spec.wRefDpi);
    image.Put<WORD>(at + 178, spec.wPclXlVersion);
    mdtest::PutFlagWords(image, at, spec);
    image.Put<WORD>(at + 250, spec.wModelNumber);
    image.Put<WORD>(at + 270, spec.wRcSizeLower);
    image.Put<WORD>(at + 272, spec.wRcSizeUpper);
  }
  WORD i = 0;
  for (const JobSpec::Size& s : spec.sizes) {
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, i++, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(at + 16, s.wPaper);
    image.Put<WORD>(at + 24, 2100);
    image.Put<WORD>(at + 26, 2970);
    image.Put<WORD>(at + 32, s.wPrintableX);
    image.Put<WORD>(at + 34, s.wPrintableY);
    image.Put<WORD>(at + 40, s.wPrintableY);
    image.Put<WORD>(at + 42, s.wPrintableX);
  }
  // The resolution the DEVMODE is brought to.
  const size_t atQuality = image.Add(MD_SECTION_RESOLUTION, 0, MD_RESOLUTION_SIZE);
  image.Put<WORD>(atQuality + 14, static_cast<WORD>(spec.sDpi));
  image.Put<WORD>(atQuality + 16, static_cast<WORD>(spec.sDpi));
  i = 0;
  for (const auto& [wId, bSorts] : spec.bins) {
    const size_t at = image.Add(MD_SECTION_OUTPUT_BIN, i++, MD_OUTPUT_BIN_SIZE);
    image.Put<WORD>(at + 14, wId);
    image.Put<BYTE>(at + 20, bSorts);
  }
  if (!spec.sourceCommands.empty()) {
    const DWORD cb = MD_PDL_COMMAND_SIZE + 8 * static_cast<DWORD>(spec.sourceCommands.size()) + 8;
    const size_t at = image.Add(MD_SECTION_PDL_COMMAND, 0, cb);
    image.Put<WORD>(at + 12, 0);
    image.Put<WORD>(at + 14, 1);
    image.Put<WORD>(at + 16, static_cast<WORD>(spec.sourceCommands.size()));
    size_t entry = at + 18;
    for (const auto& [nKey, dwValue] : spec.sourceCommands) {
      image.Put<INT>(entry, nKey);
      // A text command points at the text after the entries.
      image.Put<DWORD>(entry + 4, (dwValue & 0x80000000u) ? (0x80000000u | (cb - 8)) : dwValue);
      entry += 8;
    }
    image.PutBytes(at + cb - 8, "TRAY\0\0\0", 8);
  }
  return image.Bytes();
}

// The job and the base the mapping runs on.
class CMapJob {
 public:
  explicit CMapJob(const JobSpec& spec) {
    m_image = BuildImage(spec);
    if (!m_image.empty()) job.printerData.SetModelDataForTest(m_image.data(), static_cast<DWORD>(m_image.size()));
    std::vector<BYTE> devmode = mdtest::MakeDevMode(spec.sPaper);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDevMode->dmOrientation = spec.sOrientation;
    pDevMode->dmDuplex = spec.sDuplex;
    pDevMode->dmCopies = spec.sCopies;
    pDevMode->dmCollate = spec.sCollate;
    pDevMode->dmFields |= spec.dwFields;
    pDevMode->dmDefaultSource = spec.sSource;
    pDevMode->dmPrintQuality = spec.sDpi;
    pDevMode->dmYResolution = spec.sDpi;
    auto* pMain = reinterpret_cast<PDMAIN*>(devmode.data() + kDevModeWPublicSize);
    if (!spec.bMain) pMain->header.dwSize = 16;  // too short to be pdMain
    else if (spec.main) spec.main(*pMain);
    job.printerData.SetCurrentDevModeWForTest(devmode.data(), devmode.size());
    if (spec.bSetup) {
      job.printerData.UseSetup();
      job.printerData.setup.dwOptionFlags = spec.dwOptions;
      job.printerData.setup.dwLargeSizeTurn = spec.dwLargeSizeTurn;
    }
    job.pageState[0] = spec.dwPageState;
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(job.printerData.GetMainPrivateData()); }

  CTestPrintJob job;
  CPDLInit base;

 private:
  std::vector<BYTE> m_image;
};

}  // namespace maptest
