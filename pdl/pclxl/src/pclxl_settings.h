// What the emitter's job and page operations read of the job: the printer
// data, its DEVMODE, pdMain, the setup record and the model header, each
// read at the offset of its named field and bounded by its record. Private
// to pdl_pclxl.
#pragma once

#include <cstddef>
#include <cstring>

#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "pdl/job_settings.h"
#include "platform/devmode.h"
#include "platform/types.h"

namespace xl_detail {

using pdl::ReadAt;
using pdl::RecordField;

// Model-header bits the page attributes read, named once.
namespace bits {
// Model header: the PCL XL class word (version x 10); class 11 devices
// select no media type.
inline constexpr DWORD kModelXlClassOffset = 178;
inline constexpr WORD kXlClassNoMediaType = 11;
// Model header word 210 bit 27: the model has a media type meaning
// "unspecified", so the fallback MediaType is "None" rather than "Auto".
inline constexpr DWORD kModelNoAutoWord = 210;
inline constexpr unsigned kModelNoAutoBit = 27;
// Model header word 214 bit 22 (envelope mode): media type 264 is named
// "Envelope" (else the device's older name "Emvelope").
inline constexpr DWORD kModelEnvelopeNameWord = 214;
inline constexpr unsigned kModelEnvelopeNameBit = 22;
// Model header word 198 bit 28: the device binds landscape duplex pages the
// other way round; long and short edge are exchanged for orientations 1, 3.
inline constexpr DWORD kModelLandscapeSwapWord = 198;
inline constexpr unsigned kModelLandscapeSwapBit = 28;
}  // namespace bits

// The pdMain and PRINTER_SETUP fields the emitter reads, by their names.
namespace field {
inline constexpr size_t kDocFlags = offsetof(PDMAIN, dwFlags);        // bit 3 reverse, 12 face up, 24 job info
inline constexpr size_t kDuplex = offsetof(PDMAIN, Duplex.wFlags);    // bit 0 duplex, 1 manual, 3 filler rule
inline constexpr size_t kDuplexBinding = offsetof(PDMAIN, Duplex.wDuplex);  // low 14 bits, 2 long edge
inline constexpr size_t kBooklet = offsetof(PDMAIN, Booklet.wFlags);  // bit 0 booklet on
inline constexpr size_t kPaperSizeIndex = offsetof(PDMAIN, Paper.wDestPaperSizeIdx);
inline constexpr size_t kPrintSize = offsetof(PDMAIN, dwPrintSize);  // scaling factors, bits 7-18 and 19-30
inline constexpr size_t kColorMode = offsetof(PDMAIN, Color.wColorMode);  // low 3 bits
inline constexpr size_t kColorFlags = offsetof(PDMAIN, Color.wFlags);     // bit 6 monochrome with mode 3
inline constexpr size_t kStaple = offsetof(PDMAIN, Staple.wStaple);       // bit 9 on, low byte position
inline constexpr size_t kPunch = offsetof(PDMAIN, Punch.wPunch);          // bit 15 on, low 14 bits holes
inline constexpr size_t kCopies = offsetof(PDMAIN, wCopies);              // bit 15 marks an invalid value
// The first image-mode value, the signed word before the grey brightness.
inline constexpr size_t kImageModeValue = offsetof(PDMAIN, wProfileItem88);
inline constexpr size_t kGrayBrightness = offsetof(PDMAIN, sMonoBrightness);
inline constexpr size_t kGrayContrast = offsetof(PDMAIN, sMonoContrast);
inline constexpr size_t kPagesPerSheet = offsetof(PDMAIN, Nup.wPagesPerSheet);
inline constexpr size_t kColorAdjustMode = offsetof(PDMAIN, ColorAdj.dwMode);  // bits 0-1: 1 RGB, 3 hue
inline constexpr size_t kColorAdjustId = offsetof(PDMAIN, ColorAdj.nCustomId);  // 0: no adjustment
inline constexpr size_t kImageModeWord = offsetof(PDMAIN, bImageCompression);  // the second image-mode word
inline constexpr size_t kCarbonCopy = offsetof(PDMAIN, bCarbonCopy);
inline constexpr size_t kCarbonCopySetCount = offsetof(PDMAIN, wCarbonCopySetCount);
// The copies of carbon-copy entry i.
constexpr size_t CarbonCopies(size_t i) {
  return offsetof(PDMAIN, CarbonCopies) + i * sizeof(PDMAIN_CARBON_COPY) + offsetof(PDMAIN_CARBON_COPY, dwCopies);
}
inline constexpr size_t kCarbonCopyEntries = sizeof(PDMAIN::CarbonCopies) / sizeof(PDMAIN_CARBON_COPY);

inline constexpr size_t kSetupOptions = offsetof(PRINTER_SETUP, dwOptionFlags);  // the setup flag word
// bit 6 colour counting, bits 8-9 the copies' source (2 the DEVMODE's)
inline constexpr size_t kSetupAdminFlags = offsetof(PRINTER_SETUP, sAdminFlags.dwFlags);
inline constexpr size_t kSetupPdlId = offsetof(PRINTER_SETUP, bPdlId);  // the language byte
inline constexpr size_t kSetupManagementInstalled = offsetof(PRINTER_SETUP, bInstallVqpm);
inline constexpr size_t kSetupManagementOn = offsetof(PRINTER_SETUP, bVqpm);
// The byte that shows the account information after printing also asks for
// the job's page totals.
inline constexpr size_t kSetupPageTotals = offsetof(PRINTER_SETUP, bDisplayAccountInfoAfterPrint);
}  // namespace field

struct XlSettings : pdl::JobSettings {
  using JobSettings::JobSettings;

  template <typename T>
  T Model(DWORD offset) const {
    return ReadMDField<T>(pHeader, offset);
  }
  bool ModelBit(DWORD offset, unsigned bit) const { return (Model<DWORD>(offset) >> bit) & 1u; }
  INT Resolution() const { return pDevMode ? pDevMode->dmPrintQuality : 0; }

  // pdMain words used by several operations.
  WORD DuplexWord() const { return Main<WORD>(field::kDuplex); }
  bool Duplex() const { return DuplexWord() & 1u; }
  bool ManualDuplex() const { return (DuplexWord() >> 1) & 1u; }
  DWORD DocFlags() const { return Main<DWORD>(field::kDocFlags); }
  // The second setup flag word (+16) and the first (+8).
  bool SetupFlag(unsigned bit) const { return SetupBit(field::kSetupOptions, bit); }
  bool NoAutoModel() const { return ModelBit(bits::kModelNoAutoWord, bits::kModelNoAutoBit); }
  bool NoMediaTypeDevice() const { return Model<WORD>(bits::kModelXlClassOffset) == bits::kXlClassNoMediaType; }
  // The model may write a second PJL job for the second manual-duplex pass.
  bool RestartAllowed() const { return header.Has(model_header::kTwoPassManualDuplex); }
};

// Job page flags (the first word of the job's page state).
inline constexpr DWORD kJobPageSideEnds = 1u << 0;
inline constexpr DWORD kJobPageCustomSize = 1u << 1;
inline constexpr DWORD kJobPageListRule = 1u << 8;
inline constexpr WORD kCustomSizeCode = 266;

inline DWORD JobPageFlags(CApiPrintJob* pJob) {
  const DWORD* pState = pJob ? pJob->GetPageState() : nullptr;
  return pState ? pState[0] : 0;
}

// The page asks for its custom size.
inline bool IsCustomPage(CApiPrintJob* pJob, WORD wSizeCode) {
  return (JobPageFlags(pJob) & kJobPageCustomSize) && wSizeCode == kCustomSizeCode;
}

}  // namespace xl_detail
