// The setting blocks of the document setup, in their fixed order:
// resolution and rendering, colour model and simulations, paper, copies and
// output, finishing, job processing and job storage (ps_job_blocks.cpp),
// screens, and the tone transfers.
#include <cstddef>
#include <cstring>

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

// Closes what a block's BF{ header opened, so every feature block written below has to end with it
// exactly once.
constexpr char kFeatureEnd[] = "}EF\n%%EndFeature\n";

constexpr char kEnhanceOn[] = "  <</PreRenderingEnhance t>> SP\n";
constexpr char kEnhanceOff[] = "  <</PreRenderingEnhance f>> SP\n";
// The one text of this group with a conversion in it, so it goes out through Line, which formats;
// the rest go through Text as they stand. For the same reason a comment header is spelled
// "%%%%BeginFeature" in Line and "%%BeginFeature" in Text.
constexpr char kDepthFormat[] = "  <</PreRenderingEnhanceDetails <</BitsPerPixel %d>> >> SP\n";
constexpr char kDepth4[] = "  <</PreRenderingEnhanceDetails <</BitsPerPixel 4>> >> SP\n";
constexpr char kDepth2[] = "  <</PreRenderingEnhanceDetails <</BitsPerPixel 2>> >> SP\n";
// In the kConv names T or F is the ResolutionConversion value and the digit the BitsPerPixel:
// kConvF2 sends false and 2.
constexpr char kConvT8[] = "  <</PreRenderingEnhanceDetails <</ResolutionConversion true /BitsPerPixel 8>> >> SP\n";
constexpr char kConvF8[] = "  <</PreRenderingEnhanceDetails <</ResolutionConversion false /BitsPerPixel 8>> >> SP\n";
constexpr char kConvT1[] = "  <</PreRenderingEnhanceDetails <</ResolutionConversion true /BitsPerPixel 1>> >> SP\n";
constexpr char kConvF2[] = "  <</PreRenderingEnhanceDetails <</ResolutionConversion false /BitsPerPixel 2>> >> SP\n";
constexpr char kConvF1[] = "  <</PreRenderingEnhanceDetails <</ResolutionConversion false /BitsPerPixel 1>> >> SP\n";

// The monitor-simulation names of values 1 to 5.
const char* MonitorNameOf(unsigned v) {
  // Indexed by v - 1. The monitor profile field is four bits wide, so 0 and 6 to 15 can arrive
  // too; they give nullptr, which the caller turns into its "n" form.
  static const char* const kNames[] = {"/sRGB", "/SMPTE240M", "/Trinitron", "/AppleRGB", "/NTSC"};
  return (v >= 1 && v <= 5) ? kNames[v - 1] : nullptr;
}

}  // namespace

// Returns the flap edge and the page's two sides in points, and as a side effect sets
// m_nPageWidthPt, so calling it for another sheet's paper replaces the width kept for the page.
CPdlTpdl::PageSizePoints CPdlTpdl::MeasurePageSize(SIZEL paper, INT nResX, INT nResY) {
  const PsSettings s(m_pJob);
  // Envelopes with their flap edge on the newer device generation.
  const WORD wPaperCode = s.pData ? RecordField<WORD>(s.pData->GetDestMediaSize(), 16) : 0;
  // -1 stands for "no flap": an ordinary paper, an older device or no printer data. 0 and 1 are
  // real edge values, so callers test for a negative number.
  INT nFlap = -1;
  if (!IsOlderDeviceGeneration(m_pJob)) {
    if (wPaperCode == 71 || wPaperCode == 73 || wPaperCode == 74)
      nFlap = 0;
    else if (wPaperCode == 540)
      nFlap = 1;
  }
  const INT w = paper.cx, h = paper.cy;
  // A resolution of zero or less becomes 1, which keeps the divisions below from dividing by zero.
  const INT X = nResX > 0 ? nResX : 1, Y = nResY > 0 ? nResY : 1;
  // The shorter side first; the page width in points is truncated, the
  // other sizes rounded.
  INT W, H;
  // Truncated and rounded sizes can differ by a point: 4299 pixels at 600 dpi is 515.88, so
  // m_nPageWidthPt is 515. Without a flap W repeats that 515; with one MulDiv gives 516.
  if (w < h) {
    m_nPageWidthPt = w * 72 / X;
    W = nFlap < 0 ? m_nPageWidthPt : MulDiv(w, 72, X);
    H = MulDiv(h, 72, Y);
  } else {
    // Paper that is wide or square takes this way: cx is measured with the vertical resolution and
    // cy with the horizontal one, and the sides change places. m_nPageWidthPt then holds the
    // longer side, and without a flap it is H that repeats it.
    m_nPageWidthPt = w * 72 / Y;
    W = MulDiv(h, 72, X);
    H = nFlap < 0 ? m_nPageWidthPt : MulDiv(w, 72, Y);
  }
  return {nFlap, W, H};
}

// Unlike the short page-size feature of the special sheets, this line carries /Orientation. It
// writes the line alone; the caller supplies the feature header and its end.
void CPdlTpdl::WritePageSizeLine(SIZEL paper, INT nResX, INT nResY, INT nOrientationValue, bool bNamedPaper) {
  const auto [nFlap, W, H] = MeasurePageSize(paper, nResX, nResY);
  const INT w = paper.cx, h = paper.cy;
  // The flap edge picks the form. The two envelope forms carry the same keys and differ by one
  // blank before the bracket, used for a named paper that is not taller than wide.
  if (nFlap < 0)
    Line("  <</Policies <</PageSize 7>> /PageSize [%d %d] /Orientation %d /ImagingBBox n>> SP\n", W, H,
         nOrientationValue);
  else if (bNamedPaper && w >= h)
    Line("  <</Policies  << /PageSize 7 >> /EnvelopeDetails << /FlapEdge %d >> /PageSize  [%d %d] /Orientation %d "
         "/ImagingBBox n>> SP\n",
         nFlap, W, H, nOrientationValue);
  else
    Line("  <</Policies  << /PageSize 7 >> /EnvelopeDetails << /FlapEdge %d >> /PageSize [%d %d] /Orientation %d "
         "/ImagingBBox n>> SP\n",
         nFlap, W, H, nOrientationValue);
}

// Writes the blocks in sequence, leaving marks in members for later pages. Without printer data or
// a DEVMODE it writes nothing and still returns true; false comes from a failed job hold block
// alone, and then the barcode block and blocks 26 to 33 are not written and their members keep
// their earlier values.
bool CPdlTpdl::WriteSetupBlocks(INT nOrientation) {
  PsSettings s(m_pJob);
  if (!s.pData || !s.pDevMode) return true;
  const ModelHeaderWords& h = s.header;
  const DEVMODEW& dm = *s.pDevMode;
  const bool bColorModel = h.IsColorDevice();
  const unsigned E = h.ColourUiType();                 // colour class
  const INT D = static_cast<INT>(h.ColorModelByte());  // device depth
  const WORD R = h.ResolutionConversion();             // resolution-conversion type
  const bool b1200 = dm.dmPrintQuality == 1200;
  const bool M = s.MainBit(offsetof(PDMAIN, dwResolutionFlags), 0);
  const DWORD X = s.Main<DWORD>(offsetof(PDMAIN, dwQualityMode));
  // One word serves three blocks: bit 4 is the four-level choice, bit 5 gloss and bit 6 part of
  // the forced monochrome test.
  const WORD w428 = s.Main<WORD>(offsetof(PDMAIN, Color.wFlags));
  const bool bFourLevel = (w428 >> 4) & 1u;
  const unsigned nColorSelection = s.Main<WORD>(offsetof(PDMAIN, Color.wColorMode)) & 7u;
  const BYTE byPdlClass = s.Setup<BYTE>(offsetof(PRINTER_SETUP, bPdlId));
  const bool bNoJobBlocks = h.Has(mh::kNoJobBlocks);
  const WORD wModelKind = h.ModelClass();

  // 1. Resolution and rendering enhancement.
  Line("%%%%BeginFeature: *Resolution %ddpi\nBF{\n", m_nResX);
  Line("  <</HWResolution [%d %d]>> SP\n", m_nResX, m_nResY);
  auto depth = [this](INT n) { Line(kDepthFormat, n); };
  // Conversion is sent as true when M is set, except on device class 2, models 81 to 83, with X at
  // 0. With M set and X 0, model 82 of that class gets kConvF8 and model 84 kConvT8.
  auto type3 = [&] {
    const WORD wModel = h.ModelNumber();
    const bool bT8 = M && (X != 0 || h.DeviceClass() != 2 || wModel < 81 || wModel > 83);
    Text(bT8 ? kConvT8 : kConvF8);
  };
  // Answers for a monochrome device with neither M nor a conversion type. A monochrome device that
  // has one of them goes on to the tests of E like a colour device, so the order of these branches
  // matters.
  if (!M && !bColorModel && R == 0) {
    if (D == 0) {
      Text(kEnhanceOff);
    } else {
      Text(kEnhanceOn);
      depth(D);
    }
  } else if (E == 1) {
    Text(kEnhanceOff);
  } else if (E == 2 || E == 3) {
    Text(bFourLevel ? kEnhanceOn : kEnhanceOff);
  } else if (E == 0) {
    Text(kEnhanceOn);
    // A depth of 0 leaves just the enhancement line; no BitsPerPixel of 0 is sent from here.
    if (D != 0) {
      switch (R) {
        case 3: type3(); break;
        case 4: Text(b1200 ? kConvT8 : kConvF8); break;
        case 5: Text(kConvF8); break;
        // Three outcomes: 1200 dpi wins over M, and M decides between two bits and one bit below
        // that.
        case 6: Text(b1200 ? kConvT1 : (M ? kConvF2 : kConvF1)); break;
        case 2: Text(b1200 ? kConvT8 : kConvF8); break;
        default: depth(D); break;
      }
    }
  } else if (E == 5) {
    Text(kEnhanceOn);
    if (D != 0) {
      if (R == 0) {
        depth(D);
      } else if (b1200) {
        // At 1200 dpi type 1 halves the depth, below it type 1 keeps it: D = 8 and R = 1 send 4
        // bits at 1200 and 8 bits at 600. Types not listed halve it in both switches. The division
        // is an integer one.
        switch (R) {
          case 1: depth(D / 2); break;
          case 2: case 5: Text(kConvF8); break;
          case 3: type3(); break;
          case 4: Text(kConvT8); break;
          default: depth(D / 2); break;
        }
      } else {
        switch (R) {
          case 1: depth(D); break;
          case 2: Text(kConvT8); break;
          case 3: type3(); break;
          case 4: case 5: Text(kConvF8); break;
          default: depth(D / 2); break;
        }
      }
    }
  } else {  // 4, 6 and above
    Text(kEnhanceOn);
    Text(bFourLevel ? kDepth4 : kDepth2);
  }
  Text(kFeatureEnd);

  // 2. Colour model.
  if (m_nColorMode == 2) {
    // Two independent ways to grey: the colour device's own four conditions together, or setup bit
    // 10 by itself. m_nColorMode stays 2 either way, so the gamma block further down, which asks
    // for 1, is not written for a job forced to grey here.
    const bool bForced = (bColorModel && E != 1 && nColorSelection == 3 && ((w428 >> 6) & 1u)) ||
                         s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 10);
    Line("%%%%BeginFeature: *ColorModel %s\nBF{\n", bForced ? "Monochrome" : "Color");
    Line("  <</ProcessColorModel %s>> SP\n", bForced ? "/DeviceGray" : "/DeviceCMYK");
    Text(kFeatureEnd);
  } else if (bColorModel) {
    // A colour device has to be told that the job is monochrome; a monochrome device gets no
    // ColorModel block for such a job.
    Text("%%BeginFeature: *ColorModel Monochrome\nBF{\n");
    Text("  <</ProcessColorModel /DeviceGray>> SP\n");
    Text(kFeatureEnd);
  }

  // 3. Greys with black toner.
  if (s.MainBit(offsetof(PDMAIN, dwFlags), 30)) {
    Text("%%BeginFeature: *Print grays with black toner\nBF{\n");
    Text("  <</PrintGraysWithBlackToner t>> SP\n");
    Text(kFeatureEnd);
  }

  // 4. Rejection of CIE colour.
  if (h.Has(mh::kCieOptimization) && (s.Main<WORD>(offsetof(PDMAIN, wPdlOptions)) & 1u)) {
    Text("%%BeginFeature: *Rejection CIE color\nBF{\n");
    Text("  <</RejectionCIEcolor true>> setuserparams\n");
    Text(kFeatureEnd);
  }

  // 5. CMYK processing mode.
  const bool bOverprintOff = s.MainBit(offsetof(PDMAIN, dwFlags), 28);
  const WORD w2662 = s.Main<WORD>(offsetof(PDMAIN, wOverPrint));
  // The bracketed tests are the exact opposite of those on the overprint block (29). On a colour
  // model with both header features and byPdlClass 3, one of the two blocks is written and never
  // both. Change a condition here and its counterpart there together.
  if (h.Has(mh::kCmykProcessing) && byPdlClass == 3 &&
      (nColorSelection == 2 || w2662 == 0 || !s.SetupBit(offsetof(PRINTER_SETUP, wTpdlOptions), 2) ||
       s.SetupBit(offsetof(PRINTER_SETUP, dwRasterFlags), 0) || bOverprintOff))
    WriteColorProcessingFeature();

  // 6. Ink and monitor simulation.
  if (bColorModel) {
    const bool bReset = s.MainBit(offsetof(PDMAIN, Color.dwColorCorrection), 1);
    // A reset brings the block out even if simulation is off. The body then takes the default form
    // while the header keeps the stored number: stored 2 with a reset gives "*InkSimulation 2"
    // above the "n" line, not /SWOP.
    if (s.MainBit(offsetof(PDMAIN, Color.dwColorCorrection), 2) || bReset) {
      const unsigned nStored = s.Main<WORD>(offsetof(PDMAIN, Color.wInkSimulation)) & 7u;
      const unsigned v = bReset ? 0 : nStored;
      Line("%%%%BeginFeature: *InkSimulation %u\nBF{\n", nStored);
      // Ends both procedures of a conditional, so it may follow only a line that has opened the
      // first one, as cases 3 and 4 do. When resourcestatus finds the resource it leaves a status
      // and a size under its true, and the first "pop pop" drops those two.
      static const char kSecond[] = "  <</VirtualColorDevice <</ColorTransform 7 -1 : >> >> >> SP}{pop pop} ?\n";
      switch (v) {
        case 1:
          Text("  /EURO <</DeviceRenderingCMYKInfo <</VirtualColorDevice <</ColorTransform 7 -1 : >> >> >> SP\n");
          break;
        case 2:
          Text("  /SWOP <</DeviceRenderingCMYKInfo <</VirtualColorDevice <</ColorTransform 7 -1 : >> >> >> SP\n");
          break;
        case 3:
          Line("  /TOYO @ /DeviceRenderingCMYKInfo resourcestatus {pop pop << /DeviceRenderingCMYKInfo\n%s", kSecond);
          break;
        case 4:
          Line("  /DIC @ /DeviceRenderingCMYKInfo resourcestatus {pop pop << /DeviceRenderingCMYKInfo\n%s", kSecond);
          break;
        default:
          // Reached by a reset and by the stored values 0 and 5 to 7.
          Text("n <</DeviceRenderingCMYKInfo <</VirtualColorDevice 5 -1 : >> >> SP\n");
          break;
      }
      Text(kFeatureEnd);
    }
    // The same reset bit opens this block too, so a reset puts both simulations back to the
    // default form.
    if (s.MainBit(offsetof(PDMAIN, Color.dwMonitorSimulation), 0) || bReset) {
      const unsigned nStored = s.Main<WORD>(offsetof(PDMAIN, Color.wMonitorProfile)) & 0xFu;
      const unsigned v = bReset ? 0 : nStored;
      Line("%%%%BeginFeature: *MonitorSimulation %u\nBF{\n", nStored);
      if (const char* pszName = MonitorNameOf(v))
        Line("  %s <</DeviceRenderingRGBInfo <</VirtualColorDevice <</ColorTransform 7 -1 : >> >> >> SP\n", pszName);
      else
        Text("n <</DeviceRenderingRGBInfo <</VirtualColorDevice 5 -1 : >> >> SP\n");
      Text(kFeatureEnd);
    }
  }

  // 7. Gloss mode.
  if (bColorModel && E != 1) {
    const bool bGloss = (w428 >> 5) & 1u;
    Line("%%%%BeginFeature: *GlossMode %s\nBF{\n", bGloss ? "ON" : "OFF");
    // The "known" test guards the call, so a device that does not define setglossmode passes over
    // it.
    Line("  mark %d & /setglossmode 2 c known {g e} if q\n", bGloss ? 1 : 0);
    Text(kFeatureEnd);
  }

  // 8. Input slot, or automatic tray selection.
  const WORD wSource = static_cast<WORD>(dm.dmDefaultSource);
  // Sources 0, 7 and 15 name no tray here; the choice is left to the printer through
  // DeferredMediaSelection.
  if (wSource != 0 && wSource != 7 && wSource != 15) {
    char szName[80];
    LoadSettingName(s.pData, s.pData->GetCurrentSourceRecord(), false, szName, sizeof szName);
    EmitInputSlotFeature(wSource, szName, 0);
  } else {
    Text("%%BeginFeature: *InputSlot (Auto Tray Select)\nBF{\n");
    Text("<</DeferredMediaSelection t>> SP\n");
    Text(kFeatureEnd);
  }
  // Kept as the raw DEVMODE value, for automatic selection as well, so 0, 7 or 15 can be found
  // here later.
  m_wLastSource = wSource;

  // 9. Page size.
  {
    // Whatever its name says, a nonzero byte here pins the page to portrait. Block 16 applies the
    // same rule, and the two must agree or /Orientation and /MorientationMode would contradict
    // each other.
    const bool bPortraitOnly = s.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi)) != 0;
    const INT v = (s.pData->GetEffectiveOrientation(nOrientation) == 1 || bPortraitOnly) ? 0 : 1;
    // Paper 265 is headed by its number, not by a record name, and is passed on as not named,
    // which decides the spacing of the envelope line.
    if (dm.dmPaperSize == 265) {
      Line("%%%%BeginFeature: *PageSize %d\nBF{\n", 265);
    } else {
      char szName[80];
      LoadSettingName(s.pData, s.pData->GetDestMediaSize(), false, szName, sizeof szName);
      Line("%%%%BeginFeature: *PageSize (%s)\nBF{\n", szName);
    }
    WritePageSizeLine(m_sizePaper, m_nResX, m_nResY, v, dm.dmPaperSize != 265);
    Text(kFeatureEnd);
  }

  // 10. Media type.
  if (dm.dmFields & DM_MEDIATYPE) {
    char szName[80];
    LoadSettingName(s.pData, s.pData->GetCurrentMediaTypeRecord(), true, szName, sizeof szName);
    EmitMediaTypeFeature(static_cast<WORD>(dm.dmMediaType), szName);
  }

  // 11. Copies.
  {
    INT n;
    const BYTE byOneCopy = s.Main<BYTE>(offsetof(PDMAIN, bOneCopyPageCount));
    const WORD wMainCopies = s.Main<WORD>(offsetof(PDMAIN, wCopies));
    // Any one of these four is enough, but it counts only together with setup bit 12 and dwFlags
    // bit 7.
    const bool bDeviceOption = s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 21) ||
                               s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 2) ||
                               s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 1) || h.Has(mh::kRotateCollate);
    if (s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 12) && s.MainBit(offsetof(PDMAIN, dwFlags), 7) &&
        bDeviceOption) {
      // With wCopies 5 and dmCopies 3, an admin field of 2 sends 3 and any other value sends 5. A
      // wCopies of 0 or the one-copy byte gives 1 before that choice matters.
      const INT nBase =
          ((s.Setup<DWORD>(offsetof(PRINTER_SETUP, sAdminFlags.dwFlags)) >> 8) & 3u) == 2 ? dm.dmCopies : wMainCopies;
      n = (byOneCopy || wMainCopies == 0) ? 1 : nBase;
    } else {
      // dmCopies is signed, so the test for less than 1 turns zero and negative counts into one
      // copy.
      n = (byOneCopy || dm.dmCopies < 1) ? 1 : dm.dmCopies;
    }
    Line("%%%%BeginFeature: Copies %d\nBF{\n", n);
    Line("  <</NumCopies %d>> SP\n", n);
    Text(kFeatureEnd);
  }

  // 12. Duplex.
  EmitDuplexFeature();

  // 13. Output bin.
  if (!bNoJobBlocks) {
    const ModelDataRecord* pBin = s.pData->GetCurrentOutputBinRecord();
    const WORD wBin = RecordField<WORD>(pBin, 14);
    // A bin code of 0 writes no block at all. The mailbox number passed below is the low 12 bits
    // of its word; the upper four are masked off.
    if (pBin && wBin != 0) {
      char szName[80];
      LoadSettingName(s.pData, pBin, true, szName, sizeof szName);
      Line("%%%%BeginFeature: *OutputBin (%s)\nBF{\n", szName);
      WriteOutputBinFeature(2, wBin, static_cast<WORD>(s.Main<WORD>(offsetof(PDMAIN, wMailbox)) & 0xFFFu));
      Text(kFeatureEnd);
    }
  }

  // 14. Smoothing.
  {
    const bool bSmoothing = s.MainBit(offsetof(PDMAIN, dwFlags), 4);
    Line("%%%%BeginFeature: *Smoothing %s\nBF{\n", bSmoothing ? "ON" : "OFF");
    Line("  %d & /setdoret g e\n", bSmoothing ? 1 : 0);
    Text(kFeatureEnd);
  }

  // 15. Jog.
  if (s.MainBit(offsetof(PDMAIN, dwFlags), 11)) {
    // Bit 11 decides whether the block is written, bit 10 what it says, so "None" is sent
    // explicitly when only bit 11 is set.
    const bool bEndOfSet = s.MainBit(offsetof(PDMAIN, dwFlags), 10);
    Line("%%%%BeginFeature: *Jog %s\nBF{\n", bEndOfSet ? "EndOfSet" : "None");
    Line("  << /Jog %d >> SP\n", bEndOfSet ? 3 : 0);
    Text(kFeatureEnd);
  }

  // 16. MOrientation.
  if (wModelKind == 3 || wModelKind == 5 || h.Has(mh::kOrientationFeature)) {
    const bool bPortrait =
        s.pData->GetEffectiveOrientation(nOrientation) == 1 || s.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi)) != 0;
    Line("%%%%BeginFeature: *MOrientation %s\nBF{\n", bPortrait ? "Portrait" : "Landscape");
    Line("  << /Morientation true /MorientationDetails << /MorientationMode %d >> >> SP\n", bPortrait ? 0 : 1);
    Text(kFeatureEnd);
    m_bMorientation = 1;
    // The kept mode is one more than the value sent: portrait sends 0 and keeps 1, landscape sends
    // 1 and keeps 2.
    m_byMorientationMode = bPortrait ? 1 : 2;
  }

  // 17-19. Staple, punch, booklet.
  WriteFinishingBlocks();
  // 20-25. Job management, tandem, spool and print, document management,
  // job retention / storage / collate, barcode.
  m_bCollateDetails = 0;
  // m_bCollateDetails is cleared ahead of this test, so a model that skips the job blocks does not
  // carry over an earlier document's value.
  if (!bNoJobBlocks) {
    WriteJobProcessingBlocks();
    if (!WriteJobHoldBlock()) return false;
    WriteBarcodeBlock(nOrientation);
  }

  // 26-28. Screen settings, moire prevention, super resolution.
  if (h.Has(mh::kScreenMode) && bColorModel) EmitScreenModeFeature();
  if (h.Has(mh::kMoirePrevention) && bColorModel) EmitMoirePreventionFeature();
  if (h.Has(mh::kSuperResolution) && !s.SetupBit(offsetof(PRINTER_SETUP, dwRasterFlags), 0)) EmitSuperResolutionFeature();

  // 29. Overprint.
  if (h.Has(mh::kColorTunerOverprint) && bColorModel && w2662 != 0 && byPdlClass == 3 && nColorSelection != 2 &&
      !s.SetupBit(offsetof(PRINTER_SETUP, dwRasterFlags), 0) && s.SetupBit(offsetof(PRINTER_SETUP, wTpdlOptions), 2) &&
      !bOverprintOff) {
    Text("%%BeginFeature: *Overprint ON\nBF{\n");
    Text("  & ` t setjtcompositeoverprint E\n");
    Text(kFeatureEnd);
  }

  // 30. Rotated collation.
  WriteRotatedCollationBlock();

  // 31. Gamma correction.
  const SHORT nBrightness = s.Main<SHORT>(offsetof(PDMAIN, sMonoBrightness)),
              nContrast = s.Main<SHORT>(offsetof(PDMAIN, sMonoContrast));
  // Brightness and contrast are sent as a pair if either is nonzero, and kept so that it is known
  // what the document setup has sent. When nothing is sent, the kept pair is left untouched.
  if (m_nColorMode == 1 && (nBrightness != 0 || nContrast != 0)) {
    WriteGammaCorrectionFeature(nBrightness, nContrast);
    m_nDocBrightness = nBrightness;
    m_nDocContrast = nContrast;
  }

  // 32. Negative print.
  if (s.MainBit(offsetof(PDMAIN, Graphics.wFlags), 1)) {
    WriteNegativePrintFeature();
    m_bNegativeSent = 1;
  } else {
    // Cleared explicitly, since an earlier document may have left it set.
    m_bNegativeSent = 0;
  }

  // 33. Halftone screen.
  if (!s.MainBit(offsetof(PDMAIN, dwHalftoneFlags), 0)) {
    Text("%%BeginFeature: *Halftone Screen \nBF{\n");
    EmitHalftoneScreens(s.pMain, s.cbMain);
    Text(kFeatureEnd);
  }
  return true;
}
