// The job frame of both PCL5 emitters over arbitrary model-header, pdMain,
// setup and DEVMODE bytes: start of document, pages with arbitrary page
// entries and states, pass-through, end of document. Nothing may crash or
// read outside its records; every "!R!" block the frame opens is closed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "pcl5c_fuzz_support.h"
#include "pdl/pcl5c/pdl_pcl5c.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

using pcl5fuzz::Input;

using CFrameJob = pcl5fuzz::CSettingsJob;

// Every "!R!" block ends with "EXIT;" before the next one begins.
void CheckBlocksClosed(const std::string& text) {
  for (size_t at = text.find("!R!"); at != std::string::npos;) {
    const size_t exit = text.find("EXIT;", at);
    const size_t next = text.find("!R!", at + 3);
    if (exit == std::string::npos || (next != std::string::npos && next < exit)) std::abort();
    at = next;
  }
}

template <typename Emitter>
void RunFrame(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  CFrameJob job;
  // Model data: the header record with input bytes, one media-size record.
  std::vector<BYTE> image(MD_MODEL_HEADER_SIZE + MD_MEDIA_SIZE_SIZE, 0);
  const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
  std::memcpy(image.data(), &header, sizeof header);
  in.Fill(image.data() + sizeof header, 230);
  const ModelDataRecord media{MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE, MD_SIGNATURE};
  std::memcpy(image.data() + MD_MODEL_HEADER_SIZE, &media, sizeof media);
  in.Fill(image.data() + MD_MODEL_HEADER_SIZE + sizeof media, 24);
  job.data.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()));
  // DEVMODE and pdMain: the settings the frame reads from input.
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  in.Fill(&pDevMode->dmOrientation, sizeof(SHORT) * 8);
  in.Fill(&pDevMode->dmMediaType, sizeof pDevMode->dmMediaType);
  const PrivateBlockHeader mainHead{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  BYTE* pMain = devmode.data() + kDevModeWPublicSize;
  std::memcpy(pMain, &mainHead, sizeof mainHead);
  for (size_t at : {offsetof(PDMAIN, dwFlags), offsetof(PDMAIN, Duplex), offsetof(PDMAIN, Booklet),
                    offsetof(PDMAIN, Paper.wDestPaperSizeIdx), offsetof(PDMAIN, dwPrintSize),
                    offsetof(PDMAIN, Color.wColorMode), offsetof(PDMAIN, Color.wFlags), offsetof(PDMAIN, Staple),
                    offsetof(PDMAIN, Punch), offsetof(PDMAIN, wCopies), offsetof(PDMAIN, Nup.wPagesPerSheet),
                    offsetof(PDMAIN, bNo1200Dpi), offsetof(PDMAIN, bCarbonCopy), offsetof(PDMAIN, CarbonCopies),
                    offsetof(PDMAIN, wCarbonCopySetCount), offsetof(PDMAIN, wEnvelopeWidth),
                    offsetof(PDMAIN, bBlackColorEntry)})
    in.Fill(pMain + at, 4);
  job.data.SetCurrentDevModeWForTest(devmode.data(), devmode.size());
  // Setup: the flag words and bytes the frame reads.
  BYTE* pSetup = reinterpret_cast<BYTE*>(&job.data.setup);
  for (size_t at : {offsetof(PRINTER_SETUP, dwOptionFlags), offsetof(PRINTER_SETUP, sAdminFlags),
                    offsetof(PRINTER_SETUP, dwRasterFlags)})
    in.Fill(pSetup + at, 4);
  job.data.setup.bInstallVqpm = in.Byte();
  job.data.setup.bVqpm = in.Byte();
  job.data.setup.bDisplayAccountInfoAfterPrint = in.Byte();
  in.Fill(job.data.setup.wServername, 40);
  in.Fill(job.data.setup.wPort, sizeof job.data.setup.wPort - 2);

  Emitter pdl;
  pdl.SetPrintJob(&job);
  pdl.EmitStartDoc(1);
  const int nPages = in.Byte() % 4;
  for (int i = 0; i < nPages; ++i) {
    ULONGLONG qwPage = 0;
    in.Fill(&qwPage, sizeof qwPage);
    job.pageState[0] = in.Byte();
    pdl.EmitStartPage(1, qwPage);
    pdl.m_bColorPage = in.Byte() & 1;
    pdl.EmitEndPage(1, in.Byte() & 1);
  }
  CheckBlocksClosed(job.output);
  std::vector<BYTE> block(kPassThroughBlockHead + 16, 0);
  PassThroughBlock pass{};
  pass.dwFlags = in.Byte();
  pass.cbData = in.Byte() % 17;
  std::memcpy(block.data(), &pass, sizeof pass);
  in.Fill(block.data() + kPassThroughBlockHead, 16);
  pdl.EmitPassThrough(1, block.data());
  const size_t cbAfterPassThrough = job.output.size();
  pdl.EmitEndDoc(1);
  CheckBlocksClosed(job.output.substr(cbAfterPassThrough));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunFrame<CPdlPcl5C>(data, size);
  RunFrame<CPdlPcl5e>(data, size);
  return 0;
}
