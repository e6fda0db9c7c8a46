// The command-language writers of CPDLInit: the gates, the fixed texts, the
// colour commands, the custom colour space, "SIR", the account code and the
// plug-in job-control hook.
#include <cstring>

#include "framework/feature_set_api.h"
#include "framework/modeldata/pointer_array.h"
#include "job_settings.h"
#include "pdl/pdl_init.h"
#include "platform/registry.h"

namespace mh = model_header;

using pdl_detail::JobSettings;
using pdl_detail::WriteBytes;
using pdl_detail::WriteFormatted;

namespace {

constexpr char kSharedFilesKey[] = "SOFTWARE\\Morvade Quel\\Shared Files";

// A DWORD switch under the shared-files key; true with the value when the
// read succeeded.
bool ReadSharedSwitch(CApiPrintJob* pJob, LPCSTR pszName, DWORD* pValue) {
  // A failed read leaves the caller's value untouched, so callers test the result before they use
  // it.
  DWORD dw = 0;
  DWORD cb = sizeof dw;
  if (!pJob->GetRegistryData(HKEY_LOCAL_MACHINE, kSharedFilesKey, pszName, &dw, &cb)) return false;
  *pValue = dw;
  return true;
}

template <size_t N>
void WriteText(CApiPrintJob* pJob, const char (&text)[N]) {
  // N counts the terminating zero of the literal, which must not reach the printer: "!R!" has N =
  // 4 and sends 3 bytes. Pass literals only, since a partly filled buffer would be sent to its
  // full size.
  WriteBytes(pJob, text, N - 1);
}

// A chromaticity in thousandths as one digit, a point and three digits:
// 0 to 999 as 0.ddd, 1000 as 1.000, anything else 0.000.
struct Chromaticity {
  int whole, d1, d2, d3;
  // 640 splits into 6, 4 and 0 and prints as 0.640; 45 gives 0.045. The leading zeros survive
  // because each digit is printed on its own.
  explicit Chromaticity(LONG v) : whole(0), d1(0), d2(0), d3(0) {
    if (v == 1000) {
      whole = 1;
    } else if (v >= 0 && v < 1000) {
      d1 = static_cast<int>(v / 100);
      d2 = static_cast<int>(v / 10 % 10);
      d3 = static_cast<int>(v % 10);
    }
  }
};

// The gate, then fn with the job's settings and pdMain; nothing without
// pdMain.
template <typename Fn>
void WithMain(CPDLInit* pBase, CApiPrintJob* pJob, Fn fn) {
  // The gate comes first, so a disabled job never has its settings read here. fn runs at most
  // once, and its PDMAIN reference is never null.
  if (!pBase->IsQuillcodeEnabled(pJob)) return;
  const JobSettings s(pJob);
  if (s.pMain) fn(s, *s.pMain);
}

// One command with one single-precision value of pdMain, widened to double.
void WriteMainFloat(CPDLInit* pBase, CApiPrintJob* pJob, const char* pszFormat, FLOAT (*pfnValue)(const PDMAIN&)) {
  // pfnValue is a plain function pointer, so the lambdas passed in must not capture anything.
  WithMain(pBase, pJob, [&](const JobSettings&, const PDMAIN& m) {
    WriteFormatted(pJob, pszFormat, static_cast<double>(pfnValue(m)));
  });
}

}  // namespace

// ---- Gates ------------------------------------------------------------------

bool CPDLInit::IsQuillcodeEnabled(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  if (!pData) return false;
  // For a universal driver this answer is final: neither the registry switch nor the model header
  // is looked at.
  if (pData->GetUniversalDriverFlag()) return pData->GetUniversalOwnDevice();
  bool bEnabled = true;
  DWORD dw = 0;
  // A missing switch leaves the language enabled; only a stored 0 turns it off.
  if (ReadSharedSwitch(pJob, "IsQuillcode", &dw)) bEnabled = dw != 0;
  const ModelHeaderWords header(pData->GetModelHeader());
  // Tested last so that the model's flag wins: a switch of 1 can't enable a model without the
  // command language.
  if (header.Has(mh::kNoCommandLanguage)) bEnabled = false;
  return bEnabled;
}

bool CPDLInit::IsUnicodeModel(CApiPrintJob* pJob) {
  DWORD dw = 0;
  // True unless the switch was read and holds 0, so a null job or a missing switch also gives
  // true.
  return !(pJob && ReadSharedSwitch(pJob, "IsUnicodeModel", &dw) && dw == 0);
}

bool CPDLInit::IsNewestDeviceGeneration(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  if (!pData) return false;
  const ModelHeaderWords header(pData->GetModelHeader());
  const DWORD model = header.Family();
  // Both numbers must reach their limit: class 3 with model 62 passes, class 2 with model 62 does
  // not, and model 70 is left out in every class.
  return header.DeviceClass() >= 3 && model >= 62 && model != 70;
}

// ---- Fixed texts --------------------------------------------------------------

#define ZV_FIXED_TEXT_WRITER(name, text)              \
  void CPDLInit::name(CApiPrintJob* pJob) {           \
    if (IsQuillcodeEnabled(pJob)) WriteText(pJob, text); \
  }

// "!R!" opens a command sequence and "EXIT;" ends it. Most texts below are bare commands that need
// a sequence already open; F_OF and F_ON bring their own and must not be sent inside another one.
ZV_FIXED_TEXT_WRITER(SendQuillcode_Begin, "!R!")
ZV_FIXED_TEXT_WRITER(SendQuillcode_End, "EXIT;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_SCG, "SCG;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_RPG, "RPG;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_JOBT, "JOBT;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_STM, "STM0;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_CRES, "CRES;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_SMNT0, "SMNT 0;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_SPSZ0, "SPSZ0,0;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_F_OF, "!R!F_OF;EXIT;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_F_ON, "!R!F_ON;EXIT;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_CCPY_E, "CCPY E;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_CCPY_D, "CCPY D;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_ENDC, "ENDC;")
ZV_FIXED_TEXT_WRITER(SendQuillcode_TERM, "TERM;")

#undef ZV_FIXED_TEXT_WRITER

void CPDLInit::SendQuillcodeReset(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobSettings s(pJob);
  // A complete sequence, to be sent where none is open.
  if (s.header.Has(mh::kCategoryLs)) WriteText(pJob, "!R!RES;EXIT;");
}

void CPDLInit::SendQuillcode_RES(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobSettings s(pJob);
  if (!s.header.Has(mh::kCategoryLs)) return;
  // Unlike SendQuillcodeReset, this leaves the sequence open after "RES;", so the caller has to
  // follow it with an "EXIT;".
  WriteText(pJob, "!R!");
  WriteText(pJob, "RES;");
}

void CPDLInit::SendQuillcode_JOG(CApiPrintJob* pJob) {
  WithMain(this, pJob, [&](const JobSettings& s, const PDMAIN& m) {
    // Bit 10 asks for the offset, but a model with the full finishing vocabulary gets no JOG.
    if ((m.dwFlags & (1u << 10)) && !s.HasFullFinishingVocabulary()) WriteText(pJob, "JOG;");
  });
}

void CPDLInit::SendQuillcode_RCLT(CApiPrintJob* pJob) {
  WithMain(this, pJob, [&](const JobSettings& s, const PDMAIN& m) {
    // Only generation 0 models get RCLT; on others bit 6 has no effect here.
    if ((m.dwFlags & (1u << 6)) && s.header.ModelGeneration() == 0) WriteText(pJob, "RCLT;");
  });
}

void CPDLInit::SendQuillcode_NoScreen(CApiPrintJob* pJob) { IsQuillcodeEnabled(pJob); }

// ---- Colour commands ------------------------------------------------------------

void CPDLInit::SendQuillcode_CMOD(CApiPrintJob* pJob) {
  WithMain(this, pJob, [&](const JobSettings& s, const PDMAIN& main) {
    const WORD m = main.Color.wColorMode & 7u;
    const bool bMonoOverride = (main.Color.wFlags & (1u << 6)) != 0;
    const bool bForcedMono = s.pSetup && (s.pSetup->dwOptionFlags & (1u << 10));
    // Devices outside colour class 3 get CMOD alone, without QCLR. Forced mono takes this path for
    // class 3 too and always writes 0, whatever the mode.
    if (s.ColorClass() != 3 || bForcedMono) {
      int c = 1;
      // Mode 2 gives 0 and mode 1 gives 2; mode 3 gives 1, or 0 with the override. Modes 0 and 4
      // to 7 keep the 1 set above.
      if (m == 2) c = 0;
      else if (m == 1) c = 2;
      else if (m == 3) c = bMonoOverride ? 0 : 1;
      WriteFormatted(pJob, "CMOD %d;", bForcedMono ? 0 : c);
      return;
    }
    // On class 3 the mode is split over two commands: mode 1 differs from 0 and 4 only in QCLR,
    // and mode 2 is the one that always switches CMOD to 0.
    switch (m) {
      case 0: case 4: WriteText(pJob, "CMOD 1;QCLR 0;"); break;
      case 1: WriteText(pJob, "CMOD 1;QCLR 1;"); break;
      case 2: WriteText(pJob, "CMOD 0;QCLR 0;"); break;
      case 3:
        if (bMonoOverride) WriteText(pJob, "CMOD 0;QCLR 0;");
        else WriteText(pJob, "CMOD 1;QCLR 0;");
        break;
      default: break;  // 5 to 7: no command
    }
  });
}

namespace {

// The custom colour space's SMNT command; bOwnSequence wraps it in "!R!" and
// "EXIT;" of its own.
void WriteCustomColorSpace(CApiPrintJob* pJob, const PDMAIN& main, bool bOwnSequence) {
  const auto& m = main.MonitorSim;
  const DWORD kind = m.wTemperature & 0xFu;
  const char* open = bOwnSequence ? "!R!" : "";
  const char* close = bOwnSequence ? "EXIT;" : "";
  // Kinds 0 to 4 are numbered from 1 in the command, so kind 2 is written as "SMNT3;". Kinds above
  // 5 write nothing, not even the opening and closing texts.
  if (kind <= 4) {
    WriteFormatted(pJob, "%sSMNT%d;%s", open, static_cast<int>(kind) + 1, close);
    return;
  }
  if (kind != 5) return;
  static constexpr int kWhitePoint[6] = {5000, 5500, 6000, 6500, 7500, 9300};
  // The white point is the next four bits: a word of 0x35 has kind 5 and code 3, which is 6500.
  // Codes 6 to 15 lie outside the table and use 5000.
  const DWORD code = (m.wTemperature >> 4) & 0xFu;
  const int t = code < 6 ? kWhitePoint[code] : 5000;
  const Chromaticity rx(m.dwRedX), ry(m.dwRedY), gx(m.dwGreenX), gy(m.dwGreenY), bx(m.dwBlueX), by(m.dwBlueY);
  // Gamma is held in tenths and raised to at least 10: 22 prints as 2.2, while 0 or a negative
  // value prints as 1.0.
  const LONG gamma = m.dwGamma < 10 ? 10 : m.dwGamma;
  WriteFormatted(pJob,
                 "%sSMNT7,%d,%d.%d%d%d,%d.%d%d%d,%d.%d%d%d,%d.%d%d%d,%d.%d%d%d,%d.%d%d%d,%d.%d;%s", open, t,
                 rx.whole, rx.d1, rx.d2, rx.d3, ry.whole, ry.d1, ry.d2, ry.d3, gx.whole, gx.d1, gx.d2, gx.d3,
                 gy.whole, gy.d1, gy.d2, gy.d3, bx.whole, bx.d1, bx.d2, bx.d3, by.whole, by.d1, by.d2, by.d3,
                 static_cast<int>(gamma / 10), static_cast<int>(gamma % 10), close);
}

}  // namespace

void CPDLInit::SendQuillcode_SMNT(CApiPrintJob* pJob) {
  WithMain(this, pJob, [&](const JobSettings&, const PDMAIN& m) {
    // The table has an entry for each value of the four-bit index, so the lookup can't run past
    // it. Values 1 and 2 change places, 6 selects the custom colour space, and 7 to 15 fall back
    // to 0.
    static constexpr int kMode[16] = {0, 2, 1, 3, 4, 5, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int n = kMode[m.Color.wMonitorProfile & 0xFu];
    // SMNT is only written inside the job header's open "!R!" sequence: the
    // custom colour space goes there as a bare command, since a sequence of
    // its own would end the open one at its "EXIT;" and the colour commands
    // after it would reach the page as text.
    if (n < 0) WriteCustomColorSpace(pJob, m, false);
    else WriteFormatted(pJob, "SMNT %d;", n);
  });
}

void CPDLInit::SendQuillcode_SCRN(CApiPrintJob* pJob) {
  // The low three bits go out as they are, 0 to 7. GRAY, GLOS and MCLR take bits 3, 5 and 7 of the
  // same word.
  WithMain(this, pJob,
           [&](const JobSettings&, const PDMAIN& m) { WriteFormatted(pJob, "SCRN %d;", m.Color.wFlags & 7); });
}

void CPDLInit::SendQuillcode_GRAY(CApiPrintJob* pJob) {
  WithMain(this, pJob, [&](const JobSettings&, const PDMAIN& m) {
    WriteFormatted(pJob, "GRAY %d;", (m.Color.wFlags >> 3) & 1);
  });
}

void CPDLInit::SendQuillcode_GLOS(CApiPrintJob* pJob) {
  WithMain(this, pJob, [&](const JobSettings&, const PDMAIN& m) {
    WriteFormatted(pJob, "GLOS %d;", (m.Color.wFlags >> 5) & 1);
  });
}

void CPDLInit::SendQuillcode_MCLR(CApiPrintJob* pJob) {
  WithMain(this, pJob, [&](const JobSettings&, const PDMAIN& m) {
    // The command takes 2 or 0 here, not the bit's own value.
    if (m.Color.wFlags & (1u << 7)) WriteText(pJob, "MCLR 2;");
    else WriteText(pJob, "MCLR 0;");
  });
}

void CPDLInit::SendQuillcode_LGHT1(CApiPrintJob* pJob) {
  // The first number selects the quantity: 1 is contrast and 0 is lightness. A contrast of 0.5 is
  // written as "LGHT 1,0.500000;".
  WriteMainFloat(this, pJob, "LGHT 1,%f;", [](const PDMAIN& m) { return m.ColorAdj.fContrast; });
}

void CPDLInit::SendQuillcode_LGHT0(CApiPrintJob* pJob) {
  WriteMainFloat(this, pJob, "LGHT 0,%f;", [](const PDMAIN& m) { return m.ColorAdj.fLightness; });
}

void CPDLInit::SendQuillcode_SATU(CApiPrintJob* pJob) {
  WriteMainFloat(this, pJob, "SATU %f;", [](const PDMAIN& m) { return m.ColorAdj.fSaturation; });
}

void CPDLInit::SendQuillcode_RGBL(CApiPrintJob* pJob) {
  WithMain(this, pJob, [&](const JobSettings&, const PDMAIN& m) {
    // The array order is the channel number in the command: 0 red, 1 green, 2 blue. Three commands
    // are written, including those for unchanged channels.
    const FLOAT levels[3] = {m.ColorAdj.fRed, m.ColorAdj.fGreen, m.ColorAdj.fBlue};
    for (int i = 0; i < 3; ++i) WriteFormatted(pJob, "RGBL %d,%f;", i, static_cast<double>(levels[i]));
  });
}

void CPDLInit::SendQuillcode_HUE(CApiPrintJob* pJob) {
  WithMain(this, pJob, [&](const JobSettings&, const PDMAIN& m) {
    const auto& a = m.ColorAdj;
    // The hue mode is bits 2-4 of dwMode: 0 sends one overall hue, 7 sends nothing.
    const DWORD h = (a.dwMode >> 2) & 7u;
    if (h == 0) {
      WriteFormatted(pJob, "HUE 0,%d;", static_cast<int>(a.nHue));
    } else if (h <= 6) {
      // Any mode from 1 to 6 sends all six shifts, not just the one of that number. The order of
      // the array fixes the numbers 1 to 6 in the commands.
      const FLOAT shifts[6] = {a.fHueRed, a.fHueYellow, a.fHueGreen, a.fHueCyan, a.fHueBlue, a.fHueMagenta};
      for (int n = 1; n <= 6; ++n) WriteFormatted(pJob, "HUE %d,%f;", n, static_cast<double>(shifts[n - 1]));
    }
  });
}


void CPDLInit::SendQuillcode_CustomColorSpace(CApiPrintJob* pJob) {
  // Passing true makes this a sequence of its own, so call it outside an open one;
  // SendQuillcode_SMNT covers the case inside the job header.
  WithMain(this, pJob, [&](const JobSettings&, const PDMAIN& main) { WriteCustomColorSpace(pJob, main, true); });
}

// ---- SIR and the account code ---------------------------------------------------------

void CPDLInit::SendQuillcode_SIR(CApiPrintJob* pJob) {
  WithMain(this, pJob, [&](const JobSettings& s, const PDMAIN& m) {
    // A colour device of colour class 1 gets no SIR at all; the others get 2 or 0 by bit 4, so
    // "off" is stated explicitly.
    if (s.header.IsColorDevice() && s.ColorClass() == 1) return;
    WriteFormatted(pJob, "SIR%d;", (m.dwFlags & (1u << 4)) ? 2 : 0);
  });
}

void CPDLInit::SendQuillcode_ACNT(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobSettings s(pJob);
  // The account code needs both this bit in the setup and the model's accounting flag; if either
  // is lacking, nothing is written.
  if (!s.pSetup || !(s.pSetup->sAdminFlags.dwFlags & (1u << 2))) return;
  if (!s.header.Has(mh::kExtendedAccounting)) return;
  const char* pCode = s.pSetup->sAdminFlags.szManageCode;
  // The length is bounded by the field, so a code that fills it without a terminating zero is
  // still read within its limits.
  const size_t cch = strnlen(pCode, sizeof s.pSetup->sAdminFlags.szManageCode);
  if (cch == 0) return;
  // The code stands between double quotes and the command ends at a
  // semicolon; the language has no escape, so such a code is not sent.
  for (size_t i = 0; i < cch; ++i) {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed; they would
    // otherwise fail the test for control characters.
    const unsigned char c = static_cast<unsigned char>(pCode[i]);
    if (c < 0x20 || c == '"' || c == ';') return;
  }
  char sz[32];
  size_t n = 0;
  static constexpr char kHead[] = "ACNT\"CODE\",\"";
  // The buffer is built without a terminating zero and sent by length. Code 1234 gives
  // ACNT"CODE","1234"; which is 12 + 4 + 2 = 18 bytes.
  std::memcpy(sz, kHead, sizeof kHead - 1);
  n += sizeof kHead - 1;
  std::memcpy(sz + n, pCode, cch);
  n += cch;
  sz[n++] = '"';
  sz[n++] = ';';
  WriteBytes(pJob, sz, n);
}

// ---- Plug-in job control ---------------------------------------------------------------

void CPDLInit::SendPlugInPJL(CApiPrintJob* pJob, INT nPhase, INT nReserved) {
  if (!pJob) return;
  CPointerArray<CApiCommonFeatureSet*>* pSets = pJob->GetFeatureSets();
  // A single feature set is not searched, even if it is itself a plug-in wrapper.
  if (!pSets || pSets->GetCount() < 2) return;
  CApiPrinterData* pData = pJob->GetPrinterData();
  const PRINTER_SETUP* pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  // Without printer data or a setup the plug-ins still get called, with class 0. The language gate
  // isn't consulted here.
  const DWORD dwPdlClass = pSetup ? pSetup->bPdlId : 0;
  LPVOID pMain = pData ? pData->GetMainPrivateData() : nullptr;
  for (INT i = 0; i < pSets->GetCount(); ++i) {
    CApiCommonFeatureSet** pp = pSets->GetAt(i);
    CApiCommonFeatureSet* pSet = pp ? *pp : nullptr;
    // The kind test has to come before the cast below, since static_cast does no check at run
    // time. Empty slots are skipped, and the loop goes on so that every wrapper is called, in list
    // order.
    if (!pSet || !pSet->IsKind(kFeatureSetKindPlugInWrapper)) continue;
    // The wrapper hands the PDL class, the phase and the reserved number to
    // a plug-in that takes job control, and answers true in any case.
    static_cast<CApiPlugInWrapFS*>(pSet)->ForwardToPlugIn(dwPdlClass, static_cast<DWORD>(nPhase),
                                                           static_cast<DWORD>(nReserved), pMain);
  }
}
