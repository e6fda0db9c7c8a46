// DEVMODE to PrintTicket: the ParameterInits of the job settings (copies,
// staple count, colour mode and colour adjustment, job names, job storage,
// user box, user login, job accounting, e-mail notice, fold count, toner
// saving, save to file).
//
// Secrets stay out of the ticket: the job-storage access code, the login
// password, the user-box password and the job-accounting code are written
// empty wherever their parameter applies.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dm2pt.h"
#include "framework/byte_fields.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/reg_read.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/record_fields.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "pt_xml_handler.h"

using namespace pt;

namespace {

// Every writer here follows the same path: it looks up what it needs of the private block in the
// DEVMODE, the model header and the setup record, tests whether the setting applies, and hands one
// named value to the ticket handler. S_FALSE means that a needed source is missing, while S_OK is
// also returned when the setting does not apply and nothing was written. The colour writers share
// a few gate helpers, so that related values appear or stay out together. The login, user-box and
// e-mail writers load their lists into members of the object and fall back to single stored
// values. No writer relies on another having run before it.
constexpr DWORD kCieMatching = 6;
constexpr size_t kLongAddressChars = 256;
constexpr size_t kShortAddressChars = 128;
// This is a byte count for the registry read, not a character count: with two-byte WCHARs it holds
// 260 characters, and the buffer in WriteJobSavePath adds one more for the terminator.
constexpr DWORD kSavePathBytes = 520;
constexpr size_t kSaveKeyChars = 511;

bool Bit(DWORD v, unsigned bit) { return (v >> bit) & 1u; }

// Either switch is enough, so callers must use this test rather than look at bit 20 of
// dwJobRetention alone.
bool StorageOn(const PrivateBlockHeader* pMain) {
  return Bit(MainFields(pMain)->dwJobRetention, 20) || Bit(MainFields(pMain)->JobStorage.dwAltMode, 30);
}
// The mode is the low 20 bits, below the switch in bit 20 and the access-code flag in bit 21. A
// dwJobRetention of 0x00300002 therefore means storage on, access code in use, mode 2.
DWORD StorageMode(const PrivateBlockHeader* pMain) { return MainFields(pMain)->dwJobRetention & 0xFFFFF; }
// Only the low three bits hold the mode. Mode 2 is the monochrome job that the gates below test
// for.
WORD ColourMode(const PrivateBlockHeader* pMain) { return MainFields(pMain)->Color.wColorMode & 0x7; }

// Colour not allowed for this user (setup bit 7 of +16 with pdMain +1000 0).
bool UserRestricted(const PRINTER_SETUP* pSetup, const PrivateBlockHeader* pMain) {
  // Both halves are needed: the setup bit alone does not restrict a job whose block has a nonzero
  // bColorLockReleased.
  return Bit(pSetup->sAdminFlags.dwFlags, 7) && MainFields(pMain)->bColorLockReleased == 0;
}
// Bit 10 of the setup options counts only on a model whose header words carry the lock option; on
// other models a set bit is ignored.
bool ColourLocked(const ModelHeaderWords& h, const PRINTER_SETUP* pSetup) {
  return WordsHave(h, model_header::kColourLockOption) && Bit(pSetup->dwOptionFlags, 10);
}

// Gate of the colour-adjustment values: a colour job on a colour model that
// neither the administrator nor the user's rights make monochrome.
bool ColourAdjustable(const ModelHeaderWords& h, const PRINTER_SETUP* pSetup, const PrivateBlockHeader* pMain) {
  // Two values of bPdlId, 4 and 7, also close this gate, whatever the colour mode is.
  const BYTE pdl = pSetup->bPdlId;
  return h.IsColorDevice() && !ColourLocked(h, pSetup) && !UserRestricted(pSetup, pMain) && pdl != 4 && pdl != 7 &&
         ColourMode(pMain) != 2;
}
// The two low bits choose the family of values: 1 for the red, green and blue levels, 3 for the
// hue, saturation, lightness and contrast values. The other two codes write none of them.
DWORD AdjustmentKind(const PrivateBlockHeader* pMain) { return MainFields(pMain)->ColorAdj.dwMode & 0x3; }
// An id of 0 stands for no adjustment, and then the level and hue fields are ignored even if they
// hold values.
bool Adjusting(const PrivateBlockHeader* pMain) {
  return static_cast<DWORD>(MainFields(pMain)->ColorAdj.nCustomId) != 0;
}

// Gate of the colour temperature, the chromaticity coordinates and the gamma. The simulation must
// be switched on and the low four bits of the profile must be 6, the profile that
// SelectJobColorCorrectionOption names MonitorSimulationCustom.
bool CieMatching(const PrivateBlockHeader* pMain) {
  return Bit(MainFields(pMain)->Color.dwMonitorSimulation, 0) &&
         (MainFields(pMain)->Color.wMonitorProfile & 0xF) == kCieMatching;
}

// A narrow text field, cut at its width, widened byte for byte.
std::u16string Widened(const char* p, size_t cb) {
  // The cast to unsigned char matters where char is signed: byte 0xE9 becomes U+00E9, while
  // without it sign extension would give 0xFFE9. A field filled to its width needs no terminator,
  // as the loop stops at cb.
  std::u16string s;
  for (size_t i = 0; i < cb && p[i]; ++i) s.push_back(static_cast<unsigned char>(p[i]));
  return s;
}
// A UTF-8 text field, cut at its width.
std::u16string FromUtf8(const char* p, size_t cb) { return zv::Utf8ToUtf16(std::string_view(p, strnlen(p, cb))); }
// A wide text field of the setup record, cut at cch characters.
std::u16string WideText(const WCHAR* p, size_t cch) {
  // The bound is tested before the character is read, so a field without a terminator is not read
  // past its end.
  std::u16string s;
  for (size_t i = 0; i < cch && p[i]; ++i) s.push_back(p[i]);
  return s;
}

// Models whose e-mail addresses take 256 characters: device class 3 of the
// families 36, 42, 43 and 54 to 57.
bool TakesLongAddresses(const ModelHeaderWords& h) {
  // The class is tested first, so a listed family of another device class keeps the 128-character
  // limit.
  if (h.DeviceClass() != 3) return false;
  const DWORD f = h.Family();
  return f == 36 || f == 42 || f == 43 || (f >= 54 && f <= 57);
}

}  // namespace

// Shared by the colour levels and the hue values. It writes two decimals in the private namespace,
// so 12.5 becomes "12.50", typed as an XML Schema decimal.
HRESULT IZvDM2PT::WriteDecimal(ZvPTXMLHandler* pTicket, const WCHAR* pszName, float value) {
  // A value that is no number has no decimal text: nothing is written.
  if (!std::isfinite(value)) return S_OK;
  // Negative zero compares equal to 0.0f, so this assignment also replaces it with positive zero.
  // WriteHueAdjustment can produce one when it negates a hue of 0.
  if (value == 0.0f) value = 0.0f;  // no "-0.00"
  // The largest float has 39 digits before the point; with a sign, the point, two decimals and the
  // terminator it takes 44 characters and fits.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  const std::u16string wide = zv::Utf8ToUtf16(text);
  return pTicket->SetParameterInit(kPriv, pszName, kXsd, u"decimal", wide.c_str());
}

// ---- Copies, colour mode, staples ---------------------------------------------------

HRESULT IZvDM2PT::WriteJobCopiesAllDocuments(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  // The copy count is a public member of the DEVMODE, so this writer works without the private
  // block and uses the public keywords namespace.
  if (!pTicket || !pDevMode) return S_FALSE;
  return WriteInteger(pTicket, Ns::Keywords, u"JobCopiesAllDocuments", pDevMode->dmCopies);
}

HRESULT IZvDM2PT::WritePageOutputColorMode(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pMain || !pSetup) return S_FALSE;
  // A monochrome job and a user without colour rights get no parameter at all. Otherwise modes 1
  // and 3 have names of their own, and each remaining code, 0 included, is written as CMYK.
  const WORD mode = ColourMode(pMain);
  if (mode == 2 || UserRestricted(pSetup, pMain)) return S_OK;
  return WriteString(pTicket, Ns::Private, u"PageOutputColorMode",
                     mode == 1 ? u"QuickCMY" : (mode == 3 ? u"Custom" : u"CMYK"));
}

HRESULT IZvDM2PT::WriteJobStapleCount(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  if (!pTicket || !pMain || !pHeader) return S_FALSE;
  // The staple word packs several things: bits 8 and 9 must both be set for a count to apply, the
  // low byte rules it out when it is 1, and bits 10 to 15 can hold the count itself.
  const WORD staple = MainFields(pMain)->Staple.wStaple;
  if ((staple & 0x300) != 0x300 || !ModelHeader(pHeader).HasStapleCount() || (staple & 0xFF) == 1) return S_OK;
  // Models with a count field of their own use its low byte. The others take the six bits from the
  // staple word: 0x1700 has bits 8 and 9 set and gives 0x1700 >> 10 = 5 staples.
  const long long count =
      ModelHeader(pHeader).HasOwnStapleCount() ? (MainFields(pMain)->wStapleCount & 0xFF) : ((staple >> 10) & 0x3F);
  return WriteInteger(pTicket, Ns::Private, u"JobStapleCount", count);
}

// ---- Job names ----------------------------------------------------------------------

HRESULT IZvDM2PT::WriteJobNameNoApplicationName(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  // This writer and WriteJobNameCustomName test the same bit in opposite ways, so one job gets one
  // of the two parameters and not both. Keep the two tests in step.
  if (Bit(MainFields(pMain)->JobName.bCustomJobName, 0)) return S_OK;
  return WriteString(pTicket, Ns::Private, u"JobNameNoApplicationName",
                     Bit(static_cast<BYTE>(MainFields(pMain)->bNoApplicationName), 0) ? u"On" : u"Off");
}

HRESULT IZvDM2PT::WriteJobNameCustomName(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  if (!Bit(MainFields(pMain)->JobName.bCustomJobName, 0)) return S_OK;
  // The two name fields are addressed by byte offset from the start of the private block, so the
  // offsets and widths here must follow any change of its layout.
  const char* base = reinterpret_cast<const char*>(pMain);
  std::u16string name = FromUtf8(base + 160, 80);
  // The 80-byte field has priority, and the 260-byte field is read only when the first decodes to
  // nothing. If both are empty, an empty name is written.
  if (name.empty()) name = FromUtf8(base + 4356, 260);
  // UTF-8 does not yield more UTF-16 units than it has bytes, so the cut can only take effect when
  // the larger field is full to its last byte with one-byte characters.
  if (name.size() > 259) name.resize(259);
  return WriteString(pTicket, Ns::Private, u"JobNameCustomName", name.c_str());
}

HRESULT IZvDM2PT::WriteJobNameOverwriteMode(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  // Written for custom and application-defined names alike; a nonzero field allows overwriting.
  return WriteString(pTicket, Ns::Private, u"JobNameOverwriteMode",
                     MainFields(pMain)->bJobNameOverwrite ? u"AllowOverwrite" : u"AppendDateTime");
}

// ---- Job storage --------------------------------------------------------------------

HRESULT IZvDM2PT::WriteJobStorageAccessCode(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  const DWORD mode = StorageMode(pMain);
  // Modes 2 and 3 are the ones that SelectJobStorageOption names JobStorage and PrivatePrint. The
  // empty value tells a reader that a code applies without giving it away.
  if (!StorageOn(pMain) || (mode != 2 && mode != 3)) return S_OK;
  return WriteString(pTicket, Ns::Private, u"JobStorageAccessCode", u"");
}

HRESULT IZvDM2PT::WriteJobStorageUseAccessCode(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  // Narrower than the gate of the access code itself: mode 3 gets a code parameter but no on/off
  // switch.
  if (!StorageOn(pMain) || StorageMode(pMain) != 2) return S_OK;
  return WriteString(pTicket, Ns::Private, u"JobStorageUseAccessCode",
                     Bit(MainFields(pMain)->dwJobRetention, 21) ? u"On" : u"Off");
}

HRESULT IZvDM2PT::WriteJobStorageHPBSelection(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  // Mode 8 is the one SelectJobStorageOption names HarborPrintBox. The selection is four narrow
  // characters at byte offset 244, and it may fill them without a terminator.
  if (!StorageOn(pMain) || StorageMode(pMain) != 8) return S_OK;
  const std::u16string box = Widened(reinterpret_cast<const char*>(pMain) + 244, 4);
  return WriteString(pTicket, Ns::Private, u"JobStorageHPBSelection", box.c_str());
}

// ---- Colour space -------------------------------------------------------------------

HRESULT IZvDM2PT::WriteJobColorTemperature(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  if (!CieMatching(pMain)) return S_OK;
  // The position in this table is the stored code, so entries must not be reordered. A
  // wTemperature of 0x0030 gives code 3 and "6500".
  static const char16_t* const kKelvin[] = {u"5000", u"5500", u"6000", u"6500", u"7500", u"9300"};
  const unsigned code = (MainFields(pMain)->MonitorSim.wTemperature >> 4) & 0xF;
  // Codes 6 to 15 have no entry. The parameter is still written for them, with an empty value, and
  // the comparison keeps the index inside the table.
  return WriteString(pTicket, Ns::Private, u"JobColorTemperature", code < 6 ? kKelvin[code] : u"");
}

namespace {
// Pairs a parameter name with the function that fetches its value. A plain function pointer is
// used, so the lambdas in the table must not capture anything.
struct CieField {
  const char16_t* name;
  LONG (*value)(const PDMAIN&);
};
// The names go into the ticket exactly as spelled here, so changing one changes what a reader of
// the ticket has to look for.
constexpr CieField kCie[] = {{u"JobCIEChromaticityRedX", [](const PDMAIN& m) { return m.MonitorSim.dwRedX; }},
                             {u"JobCIEChromatocityRedY", [](const PDMAIN& m) { return m.MonitorSim.dwRedY; }},
                             {u"JobCIEChromaticityGreenX", [](const PDMAIN& m) { return m.MonitorSim.dwGreenX; }},
                             {u"JobCIEChromaticityGreenY", [](const PDMAIN& m) { return m.MonitorSim.dwGreenY; }},
                             {u"JobCIEChromaticityBlueX", [](const PDMAIN& m) { return m.MonitorSim.dwBlueX; }},
                             {u"JobCIEChromaticityBlueY", [](const PDMAIN& m) { return m.MonitorSim.dwBlueY; }}};
}  // namespace

// Generates one writer for each coordinate, all with the same gate. The index ties a method to its
// row in kCie, so a changed table order must be matched in the list below.
#define ZV_CIE_WRITER(fn, index)                                                      \
  HRESULT IZvDM2PT::fn(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {                 \
    const PrivateBlockHeader* pMain = FindMain(pDevMode);                             \
    if (!pTicket || !pMain) return S_FALSE;                                           \
    if (!CieMatching(pMain)) return S_OK;                                             \
    return WriteInteger(pTicket, Ns::Private, kCie[index].name,                       \
                        static_cast<int32_t>(kCie[index].value(*MainFields(pMain)))); \
  }
ZV_CIE_WRITER(WriteJobCIEChromaticityRedX, 0)
ZV_CIE_WRITER(WriteJobCIEChromatocityRedY, 1)
ZV_CIE_WRITER(WriteJobCIEChromaticityGreenX, 2)
ZV_CIE_WRITER(WriteJobCIEChromaticityGreenY, 3)
ZV_CIE_WRITER(WriteJobCIEChromaticityBlueX, 4)
ZV_CIE_WRITER(WriteJobCIEChromaticityBlueY, 5)
#undef ZV_CIE_WRITER

HRESULT IZvDM2PT::WriteJobGammaAdjustment(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  if (!CieMatching(pMain)) return S_OK;
  // The value is widened to 64 bits before it is multiplied, because a stored 30000000 times 100
  // would overflow 32 bits. A stored 2 is written as 200.
  return WriteInteger(pTicket, Ns::Private, u"JobGammaAdjustment",
                      static_cast<long long>(static_cast<int32_t>(MainFields(pMain)->MonitorSim.dwGamma)) * 100);
}

// ---- Colour adjustment --------------------------------------------------------------

HRESULT IZvDM2PT::WriteJobColorAdjustmentID(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pMain || !pHeader || !pSetup) return S_FALSE;
  // The id belongs to both families of adjustment, so kinds 1 and 3 are accepted here, while the
  // level and hue writers each accept just one.
  const DWORD kind = AdjustmentKind(pMain);
  if (!ColourAdjustable(ModelHeaderWords(pHeader), pSetup, pMain) || !Adjusting(pMain) || (kind != 1 && kind != 3))
    return S_OK;
  return WriteInteger(pTicket, Ns::Private, u"JobColorAdjustmentID",
                      static_cast<int32_t>(MainFields(pMain)->ColorAdj.nCustomId));
}

// Does the work for the three level methods below, which differ only in the index they pass. The
// index selects both the name and the field, so the two orders must agree.
HRESULT IZvDM2PT::WriteColorLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, int nIndex) {
  static const char16_t* const kNames[] = {u"JobRedLevel", u"JobGreenLevel", u"JobBlueLevel"};
  // A bad index is a caller's mistake and is reported as a failure code, unlike a setting that
  // does not apply, which ends in S_OK.
  if (nIndex < 0 || nIndex > 2) return E_INVALIDARG;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pMain || !pHeader || !pSetup) return S_FALSE;
  // Kind must be exactly 1 here. WriteHueAdjustment asks for 3 behind the same two other tests, so
  // levels and hues do not appear in one ticket.
  if (!ColourAdjustable(ModelHeaderWords(pHeader), pSetup, pMain) || !Adjusting(pMain) || AdjustmentKind(pMain) != 1)
    return S_OK;
  return WriteDecimal(pTicket, kNames[nIndex],
                      nIndex == 0   ? MainFields(pMain)->ColorAdj.fRed
                      : nIndex == 1 ? MainFields(pMain)->ColorAdj.fGreen
                                    : MainFields(pMain)->ColorAdj.fBlue);
}
HRESULT IZvDM2PT::WriteJobRedLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteColorLevel(pTicket, pDevMode, 0); }
HRESULT IZvDM2PT::WriteJobGreenLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteColorLevel(pTicket, pDevMode, 1); }
HRESULT IZvDM2PT::WriteJobBlueLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteColorLevel(pTicket, pDevMode, 2); }

HRESULT IZvDM2PT::WriteHueAdjustment(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, int nIndex) {
  // Name, field, and whether the value is a hue (negated on the models
  // that store hues with the other sign).
  using Adj = decltype(PDMAIN::ColorAdj);
  // The row number is the index that the wrapper methods below pass. Row 0 has no accessor because
  // its value is an integer and is handled before the accessor is called.
  static const struct {
    const char16_t* name;
    FLOAT (*value)(const Adj&);
    bool hue;
  } kItems[] = {{u"JobHueMaster", nullptr, false},
                {u"JobHueRed", [](const Adj& a) { return a.fHueRed; }, true},
                {u"JobHueGreen", [](const Adj& a) { return a.fHueGreen; }, true},
                {u"JobHueBlue", [](const Adj& a) { return a.fHueBlue; }, true},
                {u"JobHueCyan", [](const Adj& a) { return a.fHueCyan; }, true},
                {u"JobHueMagenta", [](const Adj& a) { return a.fHueMagenta; }, true},
                {u"JobHueYellow", [](const Adj& a) { return a.fHueYellow; }, true},
                {u"JobSaturation", [](const Adj& a) { return a.fSaturation; }, false},
                {u"JobLightness", [](const Adj& a) { return a.fLightness; }, false},
                {u"JobContrast", [](const Adj& a) { return a.fContrast; }, false}};
  if (nIndex < 0 || nIndex > 9) return E_INVALIDARG;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pMain || !pHeader || !pSetup) return S_FALSE;
  const ModelHeaderWords h(pHeader);
  if (!ColourAdjustable(h, pSetup, pMain) || !Adjusting(pMain) || AdjustmentKind(pMain) != 3) return S_OK;
  const auto& item = kItems[nIndex];
  const auto& adj = MainFields(pMain)->ColorAdj;
  // This branch has to come before the accessor call, since the pointer in row 0 is null. The
  // master hue is written as an integer and its sign is not changed.
  if (nIndex == 0) return WriteInteger(pTicket, Ns::Private, item.name, static_cast<int32_t>(adj.nHue));
  float v = item.value(adj);
  // On a model without the keep-sign option a stored red hue of 15 is written as "-15.00".
  // Saturation, lightness and contrast have the flag cleared and keep their sign on each model.
  if (item.hue && !WordsHave(h, model_header::kHuesKeepSign)) v = -v;
  return WriteDecimal(pTicket, item.name, v);
}
HRESULT IZvDM2PT::WriteJobHueMaster(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteHueAdjustment(pTicket, pDevMode, 0); }
HRESULT IZvDM2PT::WriteJobHueRed(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteHueAdjustment(pTicket, pDevMode, 1); }
HRESULT IZvDM2PT::WriteJobHueGreen(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteHueAdjustment(pTicket, pDevMode, 2); }
HRESULT IZvDM2PT::WriteJobHueBlue(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteHueAdjustment(pTicket, pDevMode, 3); }
HRESULT IZvDM2PT::WriteJobHueCyan(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteHueAdjustment(pTicket, pDevMode, 4); }
HRESULT IZvDM2PT::WriteJobHueMagenta(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteHueAdjustment(pTicket, pDevMode, 5); }
HRESULT IZvDM2PT::WriteJobHueYellow(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteHueAdjustment(pTicket, pDevMode, 6); }
HRESULT IZvDM2PT::WriteJobSaturation(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteHueAdjustment(pTicket, pDevMode, 7); }
HRESULT IZvDM2PT::WriteJobLightness(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteHueAdjustment(pTicket, pDevMode, 8); }
HRESULT IZvDM2PT::WriteJobContrast(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) { return WriteHueAdjustment(pTicket, pDevMode, 9); }

namespace {
// Gate of the monochrome values: a monochrome job, a model without colour,
// or colour locked or not allowed.
bool Monochrome(const ModelHeaderWords& h, const PRINTER_SETUP* pSetup, const PrivateBlockHeader* pMain) {
  // Not the exact opposite of ColourAdjustable: a colour job on an unrestricted colour model with
  // bPdlId 4 or 7 passes neither gate, so it gets no colour adjustment and no monochrome values.
  return ColourMode(pMain) == 2 || !h.IsColorDevice() || ColourLocked(h, pSetup) || UserRestricted(pSetup, pMain);
}
}  // namespace

HRESULT IZvDM2PT::WriteJobMonochromeBrightness(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pMain || !pHeader || !pSetup) return S_FALSE;
  if (!Monochrome(ModelHeaderWords(pHeader), pSetup, pMain)) return S_OK;
  // The cast reads the field as a signed 16-bit number, so 0xFFF6 is written as -10. A value of 0
  // is written too, as this gate does not ask for an active adjustment.
  return WriteInteger(pTicket, Ns::Private, u"JobMonochromeBrightness",
                      static_cast<int16_t>(MainFields(pMain)->sMonoBrightness));
}

HRESULT IZvDM2PT::WriteJobMonochromeContrast(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pMain || !pHeader || !pSetup) return S_FALSE;
  // The same gate as for the brightness, so the two values appear in the ticket as a pair.
  if (!Monochrome(ModelHeaderWords(pHeader), pSetup, pMain)) return S_OK;
  return WriteInteger(pTicket, Ns::Private, u"JobMonochromeContrast",
                      static_cast<int16_t>(MainFields(pMain)->sMonoContrast));
}

// ---- Trapping, toner saving, folding ------------------------------------------------

HRESULT IZvDM2PT::WritePageColorTrappingLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  if (!pTicket || !pMain || !pHeader) return S_FALSE;
  // Level 0 means that trapping is off. It gets no parameter here, and
  // SelectPageColorTrappingOption writes Off for it.
  const WORD level = MainFields(pMain)->Trapping.wLevel;
  if (!ModelHeader(pHeader).OffersColorTrapping() || level == 0) return S_OK;
  return WriteInteger(pTicket, Ns::Private, u"PageColorTrappingLevel", level);
}

HRESULT IZvDM2PT::WriteJobLeanPrintLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  if (!pTicket || !pMain || !pHeader) return S_FALSE;
  // The level sits in bits 20 to 23 of the flags, so 0x00300000 is level 3. It is written as the
  // plain number, without regard to the names that SelectJobLeanPrintOption gives to levels 1 to
  // 3.
  const unsigned level = (MainFields(pMain)->dwFlags >> 20) & 0xF;
  if (ModelHeader(pHeader).LeanPrintLevels() == 0 || level == 0) return S_OK;
  char text[16];
  std::snprintf(text, sizeof text, "%u", level);
  const std::u16string wide = zv::Utf8ToUtf16(text);
  return pTicket->SetParameterInit(kPriv, u"JobLeanPrintLevel", kXsd, u"integer", wide.c_str());
}

HRESULT IZvDM2PT::WriteJobFoldSheetCount(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  if (!pTicket || !pMain || !pHeader) return S_FALSE;
  const ModelHeader header(pHeader);
  const DWORD fold = MainFields(pMain)->Fold.dwFold;
  // Either fold unit is enough to let the count through.
  const bool bFoldUnit = header.Has(model_header::kBiFoldUnit) || header.Has(model_header::kTriFoldUnit);
  if (!bFoldUnit || !(fold & 0x3)) return S_OK;
  // Each fold kind has its own six-bit count, and bit 1 wins if both kind bits are set. A fold
  // word of 0x0502 gives 0x0502 >> 8 = 5; 0x15 has only bit 0 of the two and gives 0x15 >> 2 = 5.
  return WriteInteger(pTicket, Ns::Private, u"JobFoldSheetCount", Bit(fold, 1) ? (fold >> 8) & 0x3F : (fold >> 2) & 0x3F);
}

// ---- Accounting, login, user box, e-mail ---------------------------------------------

HRESULT IZvDM2PT::WriteJobAccountID(ZvPTXMLHandler* pTicket, DEVMODEW*) {
  // The DEVMODE goes unused, because accounting is set up for the printer and not for the single
  // job. The model must offer it and bit 2 of the administrator flags must be on.
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pHeader || !pSetup) return S_FALSE;
  if (!ModelHeader(pHeader).OffersJobAccounting() || !Bit(pSetup->sAdminFlags.dwFlags, 2)) return S_OK;
  // The job-accounting code is never shown: the parameter says that
  // accounting applies and carries no code.
  return WriteString(pTicket, Ns::Private, u"JobAccountID", u"");
}

// Common gate of the login name and the login password, so that a ticket holds both parameters or
// neither. Missing sources count as no login.
bool IZvDM2PT::TakesUserLogin() {
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  return pHeader && pSetup && ModelHeader(pHeader).OffersUserLogin() && pSetup->sAdminFlags2.bUserLogin;
}

HRESULT IZvDM2PT::WriteJobUserLoginID(ZvPTXMLHandler* pTicket, DEVMODEW*) {
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pHeader || !pSetup) return S_FALSE;
  if (!TakesUserLogin()) return S_OK;
  std::u16string id;
  bool fromList = false;
  // The stored list is consulted when either the list or the prompt is switched on. A list that
  // fails to load or has no current entry is no error; the single stored name is used instead.
  if (pSetup->sAdminFlags2.bUserIDList || pSetup->sAdminFlags2.bPrompt) {
    WCHAR user[CUserLoginList::kUserChars + 1] = {};
    // Only the user name is read out of the entry.
    fromList = m_pPrinterData->LoadUserLoginList(&m_userLogins) &&
               m_userLogins.GetCurrentEntry(user, CUserLoginList::kUserChars + 1, nullptr, 0);
    if (fromList) id = user;
  }
  if (!fromList) {
    const auto& f2 = pSetup->sAdminFlags2;
    const auto& f3 = pSetup->sAdminFlags3;
    const ModelHeader header(pHeader);
    // The extended form is tested first and overrides the other two. A login form other than 0 or
    // 1 leaves the name empty, and the parameter is still written.
    if (header.LoginIdExtended() != 0)
      id = FromUtf8(f3.szUserIDExt4, sizeof f3.szUserIDExt4);  // the long form is kept in UTF-8
    else if (header.LoginIdForm() == 0)
      id = Widened(f2.szUserID, sizeof f2.szUserID);
    else if (header.LoginIdForm() == 1)
      id = Widened(f3.szUserIDExt3, sizeof f3.szUserIDExt3);
  }
  return WriteString(pTicket, Ns::Private, u"JobUserLoginID", id.c_str());
}

HRESULT IZvDM2PT::WriteJobUserLoginPassword(ZvPTXMLHandler* pTicket, DEVMODEW*) {
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pHeader || !pSetup) return S_FALSE;
  if (!TakesUserLogin()) return S_OK;
  return WriteString(pTicket, Ns::Private, u"JobUserLoginPassword", u"");
}

// Mode 10 is the user-box mode of job storage. The number and the password share this gate and so
// appear together.
bool IZvDM2PT::TakesUserBox(const PrivateBlockHeader* pMain) {
  const ModelDataRecord* pHeader = Header();
  return pHeader && pMain && ModelHeader(pHeader).OffersUserBox() && StorageOn(pMain) && StorageMode(pMain) == 10;
}

HRESULT IZvDM2PT::WriteJobUserBoxNumber(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain || !Header()) return S_FALSE;
  if (!TakesUserBox(pMain)) return S_OK;
  // The box of custom-box mode: the DEVMODE's own number outside the shell,
  // else the one kept for the user (0 without one).
  auto customNumber = [&]() -> WORD {
    const WORD own = MainFields(pMain)->UserBox.wBoxNumber;
    // Numbers 0 and 1 in the DEVMODE are passed over in favour of the stored one. Inside the shell
    // process even a number such as 25 is passed over.
    if (own > 1 && zv::ui::IsNotExplorerProcess()) return own;
    WORD stored = 0;
    if (!m_pPrinterData->GetCustomBoxInfo("CustomBoxNumber", &stored, nullptr, 1)) stored = 0;
    return stored;
  };
  WORD number = 0;
  // Mode 1 goes straight to the custom number. The other modes take the current entry of the list,
  // which is asked for only after the list has loaded, and use the custom number if either step
  // fails.
  if (MainFields(pMain)->UserBox.wUserBoxMode == 1) {
    number = customNumber();
  } else if (!m_pPrinterData->LoadUserBoxList(&m_userBoxes) ||
             !m_userBoxes.GetCurrentEntry(&number, nullptr, 0, nullptr)) {
    number = customNumber();
  }
  return WriteInteger(pTicket, Ns::Private, u"JobUserBoxNumber", number);
}

HRESULT IZvDM2PT::WriteJobUserBoxPassword(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain || !Header()) return S_FALSE;
  if (!TakesUserBox(pMain)) return S_OK;
  // Written empty in every mode: the reader keeps the password the DEVMODE
  // holds for an empty value, and no stored password enters the ticket.
  return WriteString(pTicket, Ns::Private, u"JobUserBoxPassword", u"");
}

HRESULT IZvDM2PT::WriteJobEmailNotificationAddress(ZvPTXMLHandler* pTicket, DEVMODEW*) {
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pHeader || !pSetup) return S_FALSE;
  if (!ModelHeader(pHeader).OffersEmailNotification() || !pSetup->bJobEmail) return S_OK;
  const bool bLong = TakesLongAddresses(ModelHeaderWords(pHeader));
  // The same flag later picks the setup field, so the limit and the source of the address stay
  // matched.
  const size_t limit = bLong ? kLongAddressChars : kShortAddressChars;
  std::u16string address;
  bool fromList = false;
  // The list is loaded only when prompting is on; otherwise the address comes straight from the
  // setup record.
  if (pSetup->bJobEmailPrompt && m_pPrinterData->LoadJobEmailList(&m_emails)) {
    WCHAR text[CJobEmailList::kLongChars + 1] = {};
    // A model with long addresses tries the long text first, but an empty one does not count, and
    // the ordinary text of the entry is then tried in the same buffer.
    fromList = (bLong && m_emails.GetCurrentLongText(text, CJobEmailList::kLongChars + 1) && text[0]) ||
               m_emails.GetCurrentText(text, CJobEmailList::kLongChars + 1);
    if (fromList) address = text;
  }
  // Long addresses are kept in a field of their own.
  if (!fromList)
    address = bLong ? WideText(pSetup->wszJobEmailExt, kLongAddressChars)
                    : WideText(pSetup->wszJobEmail, kShortAddressChars);
  // Needed for text from the list, because the buffer has the long size even on models limited to
  // 128 characters.
  if (address.size() > limit) address.resize(limit);
  return WriteString(pTicket, Ns::Private, u"JobEmailNotificationAddress", address.c_str());
}

// ---- Save to file -------------------------------------------------------------------

HRESULT IZvDM2PT::WriteJobSavePath(ZvPTXMLHandler* pTicket, DEVMODEW*) {
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pSetup) return S_FALSE;
  // Bit 0 switches saving on and bit 1 chooses a folder instead of a file. The path, its type and
  // the naming mode all depend on bit 0.
  if (!Bit(pSetup->wXpsSaveFlags, 0)) return S_OK;
  if (Bit(pSetup->wXpsSaveFlags, 1)) {
    const std::u16string folder = WideText(pSetup->wszXpsFolder, 259);
    return WriteString(pTicket, Ns::Private, u"JobSavePath", folder.c_str());
  }
  // The file the user chose last, kept per user beside the printer's name.
  std::string key = "Software\\Morvade Quel\\";
  const WCHAR* printer = m_pPrinterData->GetFullPrinterName();
  // Each character of the printer name is reduced to its low byte, so the code that stores the
  // value must build the key in the same way. A null name leaves just the prefix.
  for (size_t i = 0; printer && printer[i]; ++i) key.push_back(static_cast<char>(printer[i] & 0xFF));
  // A key over the limit is not cut, as a shortened key would name another entry; the path is left
  // out.
  if (key.size() > kSaveKeyChars) return S_OK;
  WCHAR path[kSavePathBytes / sizeof(WCHAR) + 1] = {};
  // The size goes in as the room for text and comes back as the number of bytes read. The last
  // element of the buffer is not offered to the read.
  DWORD cb = kSavePathBytes;
  if (!RegReadValueA(HKEY_CURRENT_USER, key.c_str(), "ZvXPSFile", reinterpret_cast<BYTE*>(path), &cb)) return S_OK;
  // Registry text need not end in a terminator, so one is set behind the bytes read: with two-byte
  // characters, 10 bytes put it at index 5. The index is held to 260 at most, the last element.
  path[cb / sizeof(WCHAR) < kSavePathBytes / sizeof(WCHAR) ? cb / sizeof(WCHAR) : kSavePathBytes / sizeof(WCHAR)] = 0;
  return WriteString(pTicket, Ns::Private, u"JobSavePath", path);
}

HRESULT IZvDM2PT::WriteJobSavePathType(ZvPTXMLHandler* pTicket, DEVMODEW*) {
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pSetup) return S_FALSE;
  if (!Bit(pSetup->wXpsSaveFlags, 0)) return S_OK;
  // Tests the same bit as WriteJobSavePath, so the type agrees with the path. It is written even
  // when no stored file path was found.
  return WriteString(pTicket, Ns::Private, u"JobSavePathType", Bit(pSetup->wXpsSaveFlags, 1) ? u"Folder" : u"File");
}

HRESULT IZvDM2PT::WriteJobSaveNamingMode(ZvPTXMLHandler* pTicket, DEVMODEW*) {
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pTicket || !pSetup) return S_FALSE;
  if (!Bit(pSetup->wXpsSaveFlags, 0)) return S_OK;
  // Only bits 8 to 15 count: options of 0x0100 give AppendDateTime, and 0x0001 gives None.
  return WriteString(pTicket, Ns::Private, u"JobSaveNamingMode",
                     ((pSetup->dwXpsSaveOptions >> 8) & 0xFF) ? u"AppendDateTime" : u"None");
}
