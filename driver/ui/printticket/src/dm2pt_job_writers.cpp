// DEVMODE to PrintTicket: the option writers of job storage and its virtual
// mailboxes, user boxes, job names, barcodes, accounting and user login,
// e-mail notice and suspension, and of the imaging settings (toner saving,
// gloss, black text and graphics, edge smoothing, pattern scaling, colour
// correction and adjustment, trapping, screening, overprint).
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cstdio>
#include <string>

#include "dm2pt.h"
#include "dm2pt_writer_support.h"
#include "framework/byte_fields.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/record_fields.h"
#include "pt_xml_handler.h"

using namespace pt;
using namespace pt::dm2pt;

namespace {

// Each selector reads one setting and asks FindOption for the matching option of the given
// feature, in the public keywords namespace for common words such as On, Off and None and in the
// private one for the driver's own. Most start with BeginOption, which supplies the private block;
// those driven by the setup record start with Begin. S_FALSE reports a missing source or a value
// with no option, and several return S_OK without an option when the model does not offer the
// feature. The virtual mailboxes are different: a counter kept between calls lets repeated calls
// deliver one selected mailbox after another.
constexpr unsigned kMailboxWords = 8;

bool Bit(DWORD v, unsigned bit) { return (v >> bit) & 1u; }

// Job storage is on by either of its two switches.
bool StorageOn(const PrivateBlockHeader* pMain) {
  return Bit(MainFields(pMain)->dwJobRetention, 20) || Bit(MainFields(pMain)->JobStorage.dwAltMode, 30);
}
// The low 20 bits index the mode table in SelectJobStorageOption; the switches above them must be
// masked off first.
DWORD StorageMode(const PrivateBlockHeader* pMain) { return MainFields(pMain)->dwJobRetention & 0xFFFFF; }

// An On/Off option in the keywords namespace.
HRESULT OnOff(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, bool on, IXMLDOMElement** ppOption) {
  return FindOption(pBase, pFeature, kPsk, on ? u"On" : u"Off", ppOption);
}

// Colour locked to monochrome by the administrator, or not allowed for this
// user.
bool ColourRestricted(const ModelHeaderWords& h, const PRINTER_SETUP* pSetup, const PrivateBlockHeader* pMain) {
  // Without a setup record both flag words count as 0, so the colour of the job is then not
  // restricted.
  const DWORD s8 = pSetup ? pSetup->dwOptionFlags : 0, s16 = pSetup ? pSetup->sAdminFlags.dwFlags : 0;
  const bool locked = WordsHave(h, model_header::kColourLockOption) && Bit(s8, 10);
  const bool userRestricted = Bit(s16, 7) && MainFields(pMain)->bColorLockReleased == 0;
  return locked || userRestricted;
}

// Without a setup record the result is 0, which differs from the values 4 and 7 that the colour
// selectors treat specially.
BYTE PdlClass(const PRINTER_SETUP* pSetup) { return pSetup ? pSetup->bPdlId : 0; }
WORD ColourMode(const PrivateBlockHeader* pMain) { return MainFields(pMain)->Color.wColorMode & 0x7; }

}  // namespace

// Shared by the settings that are a single bit of the private block. The accessor is a plain
// function pointer returning a DWORD, so callers pass lambdas without captures, and narrower
// fields are widened before the bit is tested.
HRESULT IZvDM2PT::MainBitOnOff(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                               IXMLDOMElement** ppOption, DWORD (*field)(const PDMAIN&), unsigned bit) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  return OnOff(pBase, pFeature, Bit(field(*MainFields(pMain)), bit), ppOption);
}

HRESULT IZvDM2PT::SelectJobStorageOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                         IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  // The position is the storage mode, so entries must stay in place. Mode 4 has no option and
  // keeps a null entry to hold the later modes at their numbers.
  static const char16_t* const kModes[] = {u"QuickCopy", u"ProofHold", u"JobStorage", u"PrivatePrint", nullptr,
                                           u"Temporary", u"Permanent", u"VirtualMailBox", u"HarborPrintBox",
                                           u"FormGallery", u"UserBox"};
  const DWORD mode = StorageMode(pMain);
  // The bound is tested before the table is read. Storage switched off, a mode above 10 and the
  // null entry for mode 4 all end in None.
  if (StorageOn(pMain) && mode < sizeof(kModes) / sizeof(kModes[0]) && kModes[mode])
    return FindOption(pBase, pFeature, kPriv, kModes[mode], ppOption);
  return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
}

// Uses the walk counter of the object; the longer overload lets a caller supply its own or pass
// null for a single lookup.
HRESULT IZvDM2PT::SelectVirtualMailBoxOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                             IXMLDOMElement** ppOption) {
  return SelectVirtualMailBoxOption(pBase, pFeature, pDevMode, ppOption, m_pWalk);
}

HRESULT IZvDM2PT::SelectVirtualMailBoxOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                             IXMLDOMElement** ppOption, int* pWalk) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  // A null pointer or a counter that is zero or negative starts at the first selected mailbox.
  const int walk = pWalk && *pWalk > 0 ? *pWalk : 0;
  // The selected mailboxes in ascending number: the one counted walk is this
  // call's, and the walk goes on while another one follows it.
  int count = 0;
  // With mailboxes 3 and 40 selected, the first call finds 3, sees 40 behind it and sets the
  // counter to 1. The next call skips 3, returns 40 and sets the counter back to 0.
  int mailbox = -1;
  bool more = false;
  for (unsigned j = 0; j < kMailboxWords && !more; ++j) {
    // The eight words hold one bit for each mailbox number from 0 to 255, lowest first, so
    // scanning words and bits upwards gives ascending order.
    const DWORD word = MainFields(pMain)->Vmb.dwBoxBits[j];
    if (!word) continue;
    for (unsigned k = 0; k < 32; ++k) {
      if (!Bit(word, k)) continue;
      // This test has to come before the counting: once the mailbox of this call is known, one
      // further set bit proves that the walk goes on, and both loops can stop.
      if (mailbox >= 0) {
        more = true;
        break;
      }
      // The count is compared first and raised afterwards, so a walk value of 0 means the first
      // selected mailbox. Bit 8 of word 1 gives 32 + 8 = 40.
      if (count++ == walk) mailbox = static_cast<int>(32 * j + k);
    }
  }
  // Set before the early return below, so a counter beyond the selection is also reset to 0 and
  // the next walk starts afresh.
  if (pWalk) *pWalk = more ? walk + 1 : 0;
  if (mailbox < 0) {
    // No mailbox selected: mailbox 0. (A counter past the selection ends
    // the walk without an option.)
    if (walk > 0) return S_FALSE;
    mailbox = 0;
  }
  char text[16];
  // The number is written as at least four hexadecimal digits: mailbox 40 becomes VMB0028 and
  // mailbox 255 becomes VMB00FF.
  std::snprintf(text, sizeof text, "VMB%.4X", static_cast<unsigned>(mailbox));
  const std::u16string word(text, text + std::char_traits<char>::length(text));
  return FindOption(pBase, pFeature, kPriv, word.c_str(), ppOption);
}

HRESULT IZvDM2PT::SelectVMBPromptOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                        IXMLDOMElement** ppOption) {
  return MainBitOnOff(
      pBase, pFeature, pDevMode, ppOption, [](const PDMAIN& m) -> DWORD { return m.dwFlags; }, 26);
}

HRESULT IZvDM2PT::SelectJobUserBoxOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                         IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  // The same conditions as in TakesUserBox, so the option and the box parameters apply to the same
  // jobs. A job outside them gets S_OK and no option.
  if (!ModelHeader(pHeader).OffersUserBox() || !StorageOn(pMain) || StorageMode(pMain) != 10) return S_OK;
  // Mode 0 and each mode without a case of its own keep this word.
  const WCHAR* word = u"PromptOnly";
  switch (static_cast<SHORT>(MainFields(pMain)->UserBox.wUserBoxMode)) {
    case 1: word = u"UseSpecificBox"; break;
    case 2: word = u"DisplayList"; break;
    case 3: word = u"VerifyUsername"; break;
    default: break;
  }
  return FindOption(pBase, pFeature, kPriv, word, ppOption);
}

HRESULT IZvDM2PT::SelectJobJobNameOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                         IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  // The same bit decides which of the two job-name parameters is written, so the option and the
  // parameters agree.
  const bool custom = Bit(MainFields(pMain)->JobName.bCustomJobName, 0);
  return FindOption(pBase, pFeature, kPriv, custom ? u"CustomJobName" : u"ApplicationDefined", ppOption);
}

HRESULT IZvDM2PT::SelectJobBarcodeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                         IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  // The barcode settings share this one word: bit 0 switches the barcode on, bit 1 selects all
  // pages, bit 2 prints the id, bits 7 and 8 give the corner and bit 9 the direction.
  const DWORD b = MainFields(pMain)->Barcode.dwFlags;
  if (!Bit(b, 0)) return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
  return FindOption(pBase, pFeature, kPriv, Bit(b, 1) ? u"AllPages" : u"FirstPageOnly", ppOption);
}

HRESULT IZvDM2PT::SelectPrintBarcodeIDOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                             IXMLDOMElement** ppOption) {
  return MainBitOnOff(
      pBase, pFeature, pDevMode, ppOption, [](const PDMAIN& m) -> DWORD { return m.Barcode.dwFlags; }, 2);
}

HRESULT IZvDM2PT::SelectBarcodePositionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                              IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  static const char16_t* const kCorners[] = {u"UpperLeft", u"UpperRight", u"LowerLeft", u"LowerRight"};
  // Two bits give four values, so the index cannot leave the table. Flags of 0x100 give index 2,
  // LowerLeft.
  return FindOption(pBase, pFeature, kPriv, kCorners[(MainFields(pMain)->Barcode.dwFlags >> 7) & 0x3], ppOption);
}

HRESULT IZvDM2PT::SelectBarcodeOrientationOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                 DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  return FindOption(pBase, pFeature, kPriv, Bit(MainFields(pMain)->Barcode.dwFlags, 9) ? u"Vertical" : u"Horizontal",
                    ppOption);
}

HRESULT IZvDM2PT::SelectJobAccountingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                            IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pMain || !pHeader || !pSetup) return S_FALSE;
  const DWORD f = pSetup->sAdminFlags.dwFlags;
  // Stays null when the model offers no accounting, when it is switched off, or when none of the
  // cases below fits.
  const WCHAR* word = nullptr;  // Off
  if (ModelHeader(pHeader).OffersJobAccounting() && Bit(f, 2)) {
    const BYTE v = pSetup->sAdminFlags.bCodeList;
    // The order of these tests decides. A fixed code beats the rest; without one, flags 0x14 give
    // PromptOnly when bCodeList is 0 and PromptAndValidate when it is not. Adding bit 24 turns
    // both into UseSpecificID. With bit 4 clear, a code list gives DisplayList and no list gives
    // Off.
    if (pSetup->sAdminFlags.bFixedCode)
      word = u"UseSpecificID";
    else if (v == 0 && !Bit(f, 24) && Bit(f, 4))
      word = u"PromptOnly";
    else if (Bit(f, 24) && Bit(f, 4))
      word = u"UseSpecificID";
    else if (v != 0 && Bit(f, 4))
      word = u"PromptAndValidate";
    else if (v != 0)
      word = u"DisplayList";
  }
  return word ? FindOption(pBase, pFeature, kPriv, word, ppOption) : FindOption(pBase, pFeature, kPsk, u"Off", ppOption);
}

HRESULT IZvDM2PT::SelectJobUserLoginOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                           IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pMain || !pHeader || !pSetup) return S_FALSE;
  // A model without login gets an explicit Off, not a missing option.
  if (!ModelHeader(pHeader).OffersUserLogin() || !pSetup->sAdminFlags2.bUserLogin)
    return FindOption(pBase, pFeature, kPsk, u"Off", ppOption);
  // List and prompt are independent switches, and their four combinations each have a word. With
  // both off, the single stored user name applies.
  const bool list = pSetup->sAdminFlags2.bUserIDList != 0, prompt = pSetup->sAdminFlags2.bPrompt != 0;
  const WCHAR* word = list ? (prompt ? u"PromptAndValidate" : u"VerifyUsername")
                           : (prompt ? u"PromptOnly" : u"UseSpecificUserID");
  return FindOption(pBase, pFeature, kPriv, word, ppOption);
}

HRESULT IZvDM2PT::SelectJobColorPageCountOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW*,
                                                IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pSetup) return S_FALSE;
  // A setting of the administrator flags, so the DEVMODE is not read and no model support is asked
  // for.
  return OnOff(pBase, pFeature, Bit(pSetup->sAdminFlags.dwFlags, 6), ppOption);
}

HRESULT IZvDM2PT::SelectJobEmailNotificationOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW*,
                                                   IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pHeader || !pSetup) return S_FALSE;
  if (!ModelHeader(pHeader).OffersEmailNotification()) return S_OK;
  const WCHAR* word = nullptr;  // Off
  // A fixed address has priority over the prompt. If the notice is on but neither switch is set,
  // the option is Off, the same as with the notice switched off.
  if (pSetup->bJobEmail) {
    if (pSetup->bJobEmailOption)
      word = u"UseSpecificEmailAddress";
    else if (pSetup->bJobEmailPrompt)
      word = u"PromptOnly";
  }
  return word ? FindOption(pBase, pFeature, kPriv, word, ppOption) : FindOption(pBase, pFeature, kPsk, u"Off", ppOption);
}

HRESULT IZvDM2PT::SelectJobSuspendModeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW*,
                                             IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const ModelDataRecord* pHeader = Header();
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pHeader || !pSetup) return S_FALSE;
  if (!ModelHeader(pHeader).HasSuspendMode()) return S_OK;
  // Holding the job depends on the e-mail notice: bJobHold has no effect while bJobEmail is 0.
  return OnOff(pBase, pFeature, pSetup->bJobEmail && pSetup->bJobHold, ppOption);
}

HRESULT IZvDM2PT::SelectJobLeanPrintOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                           IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  const DWORD level = (MainFields(pMain)->dwFlags >> 20) & 0xF;
  // A nonzero word at this offset of the model header reduces the choice to On or Off, so level 2
  // becomes On there and LeanPrint75 on other models.
  if (ReadMDField<WORD>(Header(), 296) != 0) return OnOff(pBase, pFeature, level != 0, ppOption);
  switch (level) {
    case 1: return FindOption(pBase, pFeature, kPsk, u"On", ppOption);
    case 2: return FindOption(pBase, pFeature, kPriv, u"LeanPrint75", ppOption);
    case 3: return FindOption(pBase, pFeature, kPriv, u"LeanPrint50", ppOption);
    // Level 0 and the unnamed levels 4 to 15 all end here.
    default: return FindOption(pBase, pFeature, kPsk, u"Off", ppOption);
  }
}

HRESULT IZvDM2PT::SelectJobGlossModeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                           IXMLDOMElement** ppOption) {
  return MainBitOnOff(
      pBase, pFeature, pDevMode, ppOption, [](const PDMAIN& m) -> DWORD { return m.Color.wFlags; }, 5);
}

HRESULT IZvDM2PT::SelectJobBlackTextOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                           IXMLDOMElement** ppOption) {
  // The graphics flags are shared: bit 0 is read here, bit 10 by SelectJobBlackGraphicsOption, and
  // bits 11 to 13 by SelectPatternScalingOption.
  return MainBitOnOff(
      pBase, pFeature, pDevMode, ppOption, [](const PDMAIN& m) -> DWORD { return m.Graphics.wFlags; }, 0);
}

HRESULT IZvDM2PT::SelectJobBlackGraphicsOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                               IXMLDOMElement** ppOption) {
  return MainBitOnOff(
      pBase, pFeature, pDevMode, ppOption, [](const PDMAIN& m) -> DWORD { return m.Graphics.wFlags; }, 10);
}

HRESULT IZvDM2PT::SelectPrintGraysWithBlackTonerOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                       DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  return MainBitOnOff(
      pBase, pFeature, pDevMode, ppOption, [](const PDMAIN& m) -> DWORD { return m.dwFlags; }, 30);
}

HRESULT IZvDM2PT::SelectJobEdgeSmoothingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                               IXMLDOMElement** ppOption) {
  return MainBitOnOff(
      pBase, pFeature, pDevMode, ppOption, [](const PDMAIN& m) -> DWORD { return m.dwFlags; }, 4);
}

HRESULT IZvDM2PT::SelectPatternScalingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                             IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  static const char16_t* const kScales[] = {u"Auto", u"Coarse", u"Medium", u"Fine"};
  // Three bits allow values up to 7 but there are four names; 4 to 7 fall back to Auto. Flags of
  // 0x1000 give 2, Medium.
  const unsigned s = (MainFields(pMain)->Graphics.wFlags >> 11) & 0x7;
  return FindOption(pBase, pFeature, kPriv, kScales[s < 4 ? s : 0], ppOption);
}

HRESULT IZvDM2PT::SelectJobColorCorrectionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                 DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  const ModelHeaderWords h(pHeader);
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  const BYTE pdl = PdlClass(pSetup);
  const WORD mode = ColourMode(pMain);
  const DWORD colourClass = h.ColourUiType();  // the model's colour class
  // Gathers the cases in which correction cannot apply, whatever the job asks for. Colour mode 1
  // is ruled out only for the four colour classes listed; on other classes it is corrected like
  // the rest.
  const bool noCorrection = !h.IsColorDevice() || ColourRestricted(h, pSetup, pMain) || pdl == 4 || pdl == 7 ||
                            mode == 2 ||
                            (mode == 1 && (colourClass == 2 || colourClass == 4 || colourClass == 5 || colourClass == 6));
  const DWORD flags = MainFields(pMain)->Color.dwColorCorrection;
  // Bit 1 switches correction off explicitly and overrides the choices below, so it must be tested
  // ahead of them.
  if (noCorrection || Bit(flags, 1)) return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
  const WCHAR* word = u"PrinterSettings";
  // The first group whose switch is set decides and the later ones are not looked at: flags of 0x9
  // give ICM although the table bit is set as well. A value without a name inside a group keeps
  // PrinterSettings.
  if (Bit(flags, 3)) {
    word = u"ICM";
  } else if (Bit(flags, 0)) {
    switch (static_cast<SHORT>(MainFields(pMain)->wColorTableId)) {
      case 1: word = u"TextGraphics"; break;
      case 2: word = u"TextPhotos"; break;
      case 3: word = u"VividColors"; break;
      case 10: word = u"Publications"; break;
      case 11: word = u"LineArt"; break;
      case 12: word = u"Graph"; break;
      case 13: word = u"CustomTable"; break;
      case 14: word = u"Pantone"; break;
      case 15: word = u"RedStamp"; break;
      default: break;
    }
  } else if (Bit(MainFields(pMain)->Color.dwMonitorSimulation, 0)) {
    static const char16_t* const kMonitor[] = {u"MonitorSimulationRGBHDTV", u"MonitorSimulationSMPTE240M",
                                               u"MonitorSimulationSonyTrinitron", u"MonitorSimulationAppleRGB",
                                               u"MonitorSimulationNTSC", u"MonitorSimulationCustom"};
    const unsigned m = MainFields(pMain)->Color.wMonitorProfile & 0xF;
    // Profiles count from 1, hence the shift by one. Profile 6 is the custom one, whose
    // temperature, coordinates and gamma the parameter writers supply.
    if (m >= 1 && m <= 6) word = kMonitor[m - 1];
  } else if (Bit(flags, 2)) {
    static const char16_t* const kInk[] = {u"InkSimulationEuroscalePress", u"InkSimulationSWOPPress",
                                           u"InkSimulationTOYO", u"InkSimulationDIC"};
    const unsigned k = MainFields(pMain)->Color.wInkSimulation & 0x7;
    // Ink values also count from 1; 0 and 5 to 7 keep PrinterSettings.
    if (k >= 1 && k <= 4) word = kInk[k - 1];
  }
  return FindOption(pBase, pFeature, kPriv, word, ppOption);
}

HRESULT IZvDM2PT::SelectJobColorAdjustmentOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                 DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  const ModelHeaderWords h(pHeader);
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  const BYTE pdl = PdlClass(pSetup);
  const WORD mode = ColourMode(pMain);
  const bool restricted = ColourRestricted(h, pSetup, pMain);
  const bool adjusting = static_cast<int32_t>(MainFields(pMain)->ColorAdj.nCustomId) != 0;
  // For an unrestricted colour model, bPdlId 4 or 7 gives None even if the job is monochrome. This
  // test must therefore stay ahead of the next one, which would answer Monochrome.
  if (h.IsColorDevice() && !restricted && (pdl == 4 || pdl == 7 || (mode != 2 && !adjusting)))
    return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
  if (mode == 2 || !h.IsColorDevice() || restricted) return FindOption(pBase, pFeature, kPriv, u"Monochrome", ppOption);
  if (!adjusting) return S_OK;
  // The same kinds that the parameter writers test: 1 goes with the red, green and blue levels, 3
  // with the hue group. Kinds 0 and 2 return S_OK without an option.
  switch (MainFields(pMain)->ColorAdj.dwMode & 0x3) {
    case 1: return FindOption(pBase, pFeature, kPriv, u"RGB", ppOption);
    case 3: return FindOption(pBase, pFeature, kPriv, u"HSL", ppOption);
    default: return S_OK;
  }
}

HRESULT IZvDM2PT::SelectPageColorTrappingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                                IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  if (!ModelHeader(pHeader).OffersColorTrapping()) return S_OK;
  // Level 0 is written as Off here, while WritePageColorTrappingLevel adds the number for the
  // other levels.
  return OnOff(pBase, pFeature, static_cast<SHORT>(MainFields(pMain)->Trapping.wLevel) != 0, ppOption);
}

HRESULT IZvDM2PT::SelectJobScreenModeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                            IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  // An unsupported model gives S_FALSE here, unlike the trapping selector, which returns S_OK in
  // that case.
  if (!ModelHeader(pHeader).HasScreenMode() || !ModelHeader(pHeader).IsColorDevice()) return S_FALSE;
  static const char16_t* const kScreens[] = {u"Normal", u"Gradation", u"Resolution", u"HighDefinition"};
  const unsigned s = MainFields(pMain)->wScreenMode & 0xF;
  // The four-bit field can hold up to 15, so this test also keeps the index inside the table. An
  // unknown screen is not replaced by Normal.
  if (s >= 4) return S_FALSE;
  return FindOption(pBase, pFeature, kPriv, kScreens[s], ppOption);
}

HRESULT IZvDM2PT::SelectJobOverPrintModeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                               IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  // Any nonzero value counts as On, and the model header is not consulted.
  return OnOff(pBase, pFeature, static_cast<SHORT>(MainFields(pMain)->wOverPrint) != 0, ppOption);
}
