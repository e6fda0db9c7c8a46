// The page-device changes of a page start: when the application changed the
// paper source or the duplex state between pages, the saved page device is
// put back and the colour processing, duplex, input slot, page size and
// transfer blocks are written again.
#include <cstddef>

#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_setup.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/devmode.h"
#include "platform/memory.h"
#include "ps_settings.h"

namespace mh = model_header;

using ps_detail::LoadSettingName;
using ps_detail::PsSettings;
using ps_detail::RecordField;

namespace {

constexpr char kFeatureEnd[] = "}EF\n%%EndFeature\n";
constexpr unsigned kPageCover = 2;

bool IsAutoSource(WORD w) { return w == 0 || w == 7 || w == 15; }

}  // namespace

void CPdlTpdl::WritePageDeviceFeatures(ULONGLONG qwPage, INT nDuplexMode) {
  const PsSettings s(m_pJob);
  if (!s.pData || !s.pDevMode) return;
  const DWORD dwPageFlags = static_cast<DWORD>(qwPage >> 32);
  const WORD wSource = static_cast<WORD>(s.pDevMode->dmDefaultSource);
  const INT bDuplex = s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 0) ? 1 : 0;
  const bool bDuplexChanged = bDuplex != m_bLastDuplex || nDuplexMode != static_cast<INT>(m_wLastDuplexMode);
  const bool S = m_nPageNumber != 1 && wSource != m_wLastSource && !(m_dwState & kStateSpecialBack);
  const bool D = !s.MainBit(offsetof(PDMAIN, Booklet.wFlags), 0) && bDuplexChanged;
  const SHORT nBrightness = s.Main<SHORT>(offsetof(PDMAIN, sMonoBrightness)),
              nContrast = s.Main<SHORT>(offsetof(PDMAIN, sMonoContrast));
  const bool bTransfer = m_nColorMode == 1 && (nBrightness != 0 || nContrast != 0);

  auto reset = [&](bool bColorProcessing) {
    // The page device is saved at the first page's start, after these
    // changes: on the first page of a document there is none to go back to.
    if (m_nPageNumber != 1) Text("PageDevice setpagedevice\n");
    m_pPrinter->ClearPatternCache();
    ResetWriterState();
    if (bColorProcessing) WriteColorProcessingFeature();
    if (bDuplexChanged) EmitDuplexFeature();
  };
  auto inputSlot = [&] {
    m_wLastSource = wSource;
    if (!IsAutoSource(wSource)) {
      char szName[80];
      LoadSettingName(s.pData, s.pData->GetCurrentSourceRecord(), false, szName, sizeof szName);
      EmitInputSlotFeature(wSource, szName, 0);
      return true;
    }
    Text("%%BeginFeature: *InputSlot (Auto Tray Select)\nBF{\n");
    Text("<</DeferredMediaSelection t>> SP\n");
    Text(kFeatureEnd);
    return false;
  };

  // A device that selects the feed edge itself: source and duplex only.
  if (s.header.Has(mh::kFeedingEdge) && s.MainBit(offsetof(PDMAIN, wFeedingEdge), 9)) {
    if (!S && !D) return;
    reset(s.header.Has(mh::kCmykProcessing) && m_nColorMode != 2);
    if (S) {
      inputSlot();
      Text("TPDLBASE /PageDevice currentpagedevice put\n");
    }
    return;
  }

  if (s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 20) && m_bSimplexForced) return;
  if (!S && !D) return;
  reset(true);
  bool bTransferWritten = false;
  if (S) {
    if (inputSlot() && !(s.MainBit(offsetof(PDMAIN, dwFold2), 2) && ((dwPageFlags >> kPageCover) & 1u))) {
      // Page size, taken for portrait when the portrait-only byte is set.
      const DWORD* pState = m_pJob->GetPageState();
      const INT A = pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 1;
      const bool bPortraitOnly = s.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi)) != 0;
      SIZEL size{0, 0};
      if (bPortraitOnly) {
        const SHORT sSaved = m_pJob->ForcePortrait();
        s.pData->GetPaperSizeDevUnits(&size, s.pDevMode->dmOrientation);
        m_pJob->RestoreOrientation(sSaved);
      } else {
        s.pData->GetPaperSizeDevUnits(&size, A);
      }
      const ModelDataRecord* pQuality = s.pData->GetCurrentQualityRecord();
      const INT X = RecordField<WORD>(pQuality, 14) ? RecordField<WORD>(pQuality, 14) : (m_nResX > 0 ? m_nResX : 1);
      const INT Y = RecordField<WORD>(pQuality, 16) ? RecordField<WORD>(pQuality, 16) : (m_nResY > 0 ? m_nResY : 1);
      Text("%%BeginFeature: *PageSize\nBF{\n");
      const INT V = (s.pData->GetEffectiveOrientation(A) == 1 || bPortraitOnly) ? 0 : 1;
      WritePageSizeLine(size, X, Y, V, false);
      Text(kFeatureEnd);
    }
    if (bTransfer) {
      WriteGammaCorrectionFeature(nBrightness, nContrast);
      bTransferWritten = true;
    }
  }
  Text("TPDLBASE /PageDevice currentpagedevice put\n");
  if (bTransfer && !bTransferWritten) WriteGammaCorrectionFeature(nBrightness, nContrast);
  if (s.MainBit(offsetof(PDMAIN, Graphics.wFlags), 1)) WriteNegativePrintFeature();
}
