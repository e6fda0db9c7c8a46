// DEVMODE to PrintTicket: the option writers of finishing and page
// decoration (stapling, punching, binding, folding, covers, inserts,
// interleaving, separation, posters, watermarks). Positions that the user
// chose relative to the page become the finisher's edge or corner through the
// paper feed direction recorded in pdMain.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cstddef>
#include <cstring>

#include "dm2pt.h"
#include "dm2pt_writer_support.h"
#include "framework/byte_fields.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/record_fields.h"
#include "pt_xml_handler.h"

using zv::ReadAt;
using namespace pt;
using namespace pt::dm2pt;

namespace {

// When the DWORD at offset 28 of the poster block holds this value, SelectPagePosterOption keeps
// one sheet per page and does not read the count at offset 300.
constexpr DWORD kOneSheetPoster = 65537;

// The feed-edge word of pdMain +902 split into its parts.
struct FeedEdge {
  bool bKnown = false;  // bit 9 set on a model that finishes by feed edge
  // e is an edge number from 0 to 3, or 4 when another part supplies the edge: g if o is 1, t if o
  // is 2. The two-bit parts g and t stay within 0 to 3 and can index a four-entry table unchecked,
  // while e is a whole byte and has to be tested first.
  int e = 0, o = 0, g = 0, t = 0;
};

// For example 0x0A01 has bit 9 set and gives e = 1, o = 2, g = 0 and t = 0. The parts are filled
// in even when bKnown ends up false, so a caller must test bKnown before it relies on them.
FeedEdge ReadFeedEdge(const PrivateBlockHeader* pMain, const ModelDataRecord* pHeader) {
  FeedEdge f;
  const WORD w = MainFields(pMain)->wFeedingEdge;
  f.e = w & 0xFF;
  f.o = (w >> 10) & 0x3;
  f.g = (w >> 12) & 0x3;
  f.t = (w >> 14) & 0x3;
  // Bit 9 alone is not enough: on a model without HasFeedingEdge the word is ignored and positions
  // are used as stored.
  f.bKnown = (w & 0x200) && ModelHeader(pHeader).HasFeedingEdge();
  return f;
}

int DeviceClass(const ModelDataRecord* pHeader) { return static_cast<int>(ModelHeaderWords(pHeader).DeviceClass()); }
int ModelFamily(const ModelDataRecord* pHeader) { return static_cast<int>(ModelHeaderWords(pHeader).Family()); }

// A private block that is there whole, or null (the walk refuses blocks
// that run past the private area).
const PrivateBlockHeader* FindBlock(DEVMODEW* pDevMode, WORD wId, DWORD cbWhole) {
  const PrivateBlockHeader* p = pDevMode ? CPTPCSupport::FindPrivateData(pDevMode, wId, 0) : nullptr;
  // A longer block is accepted and a shorter one counts as absent. Callers read fixed offsets from
  // the result without another check, so cbWhole has to cover every offset they use.
  return p && p->dwSize >= cbWhole ? p : nullptr;
}

}  // namespace

// Reduces the installed device options to a stapler class from 0 (none found) to 3, which decides
// how SelectJobStapleOption moves corner staples. Several matching options do not add up: the one
// with the highest index sets the result.
int IZvDM2PT::StaplerKind(bool* pbHighCapacity) {
  if (pbHighCapacity) *pbHighCapacity = false;
  if (!m_pPrinterData) return 0;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  const ModelDataRecord* pHeader = Header();
  if (!pSetup) return 0;
  const DWORD installed = pSetup->dwInstalledOptions;
  const int cls = DeviceClass(pHeader), family = ModelFamily(pHeader);
  int kind = 0;
  const INT n = m_pPrinterData->GetMDRecordCount(MD_SECTION_DEVICE_OPTION);
  // The option's index is also its bit in dwInstalledOptions. The walk stops after 32 records
  // because shifting a 32-bit value by 32 or more is undefined.
  for (INT i = 0; i < n && i < 32; ++i) {
    if (!(installed & (1u << i))) continue;
    const ModelDataRecord* p = m_pPrinterData->GetMDRecord(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i));
    if (!p) continue;
    const WORD optionKind = ReadMDField<WORD>(p, 12), id = ReadMDField<WORD>(p, 14);
    switch (optionKind) {
      case 13:
      case 24:
        kind = 3;
        // Only option kinds 13 and 24 write this flag. A later option of another kind may change
        // the returned class but leaves the flag alone.
        if (pbHighCapacity) *pbHighCapacity = id == 6822 || id == 6823;
        break;
      case 21: {
        // This option kind has no fixed class, so the model decides: device class 3 with family 63
        // gives 3, whereas device class 2 with family 63 gives 2.
        const bool big = (cls == 2 && (family == 94 || family == 95)) ||
                         (cls == 3 && (family == 34 || family == 51 || family == 52 || (family >= 61 && family <= 65)));
        kind = big ? 3 : 2;
        break;
      }
      case 31: kind = 1; break;
      case 35:
      case 42: kind = 3; break;
      default: break;
    }
  }
  return kind;
}

// Works in three steps: translate the stored staple position into a keyword, find the option of
// that name, then write the finisher's sheet capacity into the option found. The last step depends
// on the second having succeeded.
HRESULT IZvDM2PT::SelectJobStapleOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                        IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !m_pPrinterData) return S_FALSE;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pMain) return S_FALSE;
  const ModelDataRecord* pHeader = Header();
  bool highCapacity = false;
  const int kind = StaplerKind(&highCapacity);
  const WORD staple = MainFields(pMain)->Staple.wStaple;
  const WCHAR* word = u"None";
  const WCHAR* ns = kPsk;
  // Bits 8 and 9 must both be set before stapling counts, and the low byte is then the position.
  // 0x0302 is position 2, the top left corner unless the feed edge moves it, while 0x0102 yields
  // None.
  if ((staple & 0x300) == 0x300) {
    int p = staple & 0xFF;
    const FeedEdge f = ReadFeedEdge(pMain, pHeader);
    if (f.bKnown) {
      const bool cap = m_pPrinterData->CheckModelCapability();
      const int e = f.e, o = f.o;
      // Each of g1 to g4 stands for one effective edge: e itself below 4, otherwise g when o is 1
      // or t when o is 2. At most one can be true. For e from 0 to 3 they agree with
      // SelectBindFeedingEdgeOption: g1 is BindLeft, g2 BindRight, g3 BindTop and g4 BindBottom.
      // When o is 0 or 3 none is set and the position stays as stored.
      const bool g1 = (e == 0 && o == 1) || (e == 2 && o == 2) || (e == 4 && f.g == 0 && o == 1) ||
                      (e == 4 && f.t == 2 && o == 2);
      const bool g2 = (e == 1 && o == 1) || (e == 3 && o == 2) || (e == 4 && f.g == 1 && o == 1) ||
                      (e == 4 && f.t == 3 && o == 2);
      const bool g3 = (e == 0 && o == 2) || (e == 2 && o == 1) || (e == 4 && f.t == 0 && o == 2) ||
                      (e == 4 && f.g == 2 && o == 1);
      const bool g4 = (e == 1 && o == 2) || (e == 3 && o == 1) || (e == 4 && f.t == 1 && o == 2) ||
                      (e == 4 && f.g == 3 && o == 1);
      // Only the single corners 2 and 4 are ever moved; saddle stitch and the dual positions pass
      // through all four branches unchanged. Which corner moves depends on the stapler class and,
      // for classes 1 and 2, on the model capability.
      if (g1) {
        if ((kind == 3 || (kind == 2 && cap)) && p == 4) p = 8;
      } else if (g2) {
        // Without the capability, classes 1 and 2 move only position 2, straight to 9, and
        // position 4 stays at the top right.
        if ((kind == 1 || kind == 2) && !cap) {
          if (p == 2) p = 9;
        } else if (kind == 1 || kind == 2 || kind == 3) {
          // The two moves have to stay one if-else chain. As separate tests, position 2 would
          // become 4 and then go on to 9.
          if (p == 2)
            p = 4;
          else if (p == 4)
            p = 9;
        }
      } else if (g3) {
        // A class 3 stapler keeps its stored corner on this edge, and so do classes 1 and 2 when
        // the capability is present.
        if ((kind == 1 || kind == 2) && !cap && p == 2) p = 4;
      } else if (g4) {
        // Every stapler class moves here. With the feed word 0x0A01 and staple word 0x0302, e = 1
        // and o = 2 set g4, position 2 becomes 8 and the word is StapleBottomLeft. If no stapler
        // was found, position 2 remains StapleTopLeft.
        if (kind != 0) {
          if (p == 2)
            p = 8;
          else if (p == 4)
            p = 9;
        }
      }
    }
    switch (p) {
      case 1: word = u"SaddleStitch"; break;
      case 2: word = u"StapleTopLeft"; break;
      case 4: word = u"StapleTopRight"; break;
      case 5: word = u"StapleDualLeft"; break;
      case 6: word = u"StapleDualRight"; break;
      case 7: word = u"StapleDualTop"; break;
      case 8: word = u"StapleBottomLeft"; break;
      case 9: word = u"StapleBottomRight"; break;
      // Position 3 asks for two staples but names no edge, so the edge has to come from the feed
      // word. If that is not known, the private word StapleDual is used, which is why the
      // namespace changes along with it.
      case 3: {
        static const WCHAR* const kAcross[] = {u"StapleDualTop", u"StapleDualBottom", u"StapleDualLeft",
                                               u"StapleDualRight"};
        static const WCHAR* const kAlong[] = {u"StapleDualLeft", u"StapleDualRight", u"StapleDualTop",
                                              u"StapleDualBottom"};
        if (!f.bKnown) {
          word = u"StapleDual";
          ns = kPriv;
        } else if (f.o == 2) {
          // The same edge number means different sides in the two tables: e = 1 is
          // StapleDualBottom here and StapleDualRight in kAlong. When e is 4 the index comes from
          // t here and from g in the other branch. Larger values of e take the first entry, so the
          // lookup stays inside the table.
          word = f.e <= 3 ? kAcross[f.e] : f.e == 4 ? kAcross[f.t] : kAcross[0];
        } else {
          word = f.e <= 3 ? kAlong[f.e] : f.e == 4 ? kAlong[f.g] : kAlong[0];
        }
        break;
      }
      // Position 0 and positions above 9 leave the word at None.
      default: break;
    }
  }
  HRESULT hr = FindOption(pBase, pFeature, ns, word, ppOption);
  // S_FALSE leaves here as well as errors, because the code below writes into the option that was
  // just found.
  if (hr != S_OK) return hr;

  // The sheet capacity of the finisher behind the output bin.
  int capacity = 0;
  const ModelDataRecord* pBin = m_pPrinterData->GetMDRecord(MD_SECTION_OUTPUT_BIN, MainFields(pMain)->wOutputBin);
  const ModelDataRecord* pUnit =
      pBin ? m_pPrinterData->GetMDRecord(MD_SECTION_FINISHER, ReadMDField<WORD>(pBin, 16)) : nullptr;
  // If any of these conditions fails, the capacity stays 0 and is still written as SheetCapacity.
  if (pHeader && pUnit && ModelHeader(pHeader).HasStapleCount() && ReadMDField<BYTE>(pUnit, 30)) {
    // A high-capacity stapler replaces both limits of the finisher record with 100 and 38.
    const int first = highCapacity ? 100 : ReadMDField<WORD>(pUnit, 32);
    const int second = highCapacity ? 38 : ReadMDField<WORD>(pUnit, 34);
    const WORD sizeIndex = MainFields(pMain)->Paper.wDestPaperSizeIdx;
    // The size index is read from the DEVMODE, so it is compared with the record count before the
    // lookup. An index beyond the table leaves pSize null, which selects the second limit.
    const ModelDataRecord* pSize = static_cast<INT>(sizeIndex) < m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE)
                                       ? m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, sizeIndex)
                                       : nullptr;
    const WORD code = pSize ? ReadMDField<WORD>(pSize, 16) : 0;
    // Size codes 9, 13 and 1 take the first limit and all others the second. With a high-capacity
    // stapler, code 9 therefore gives 100 and code 8 gives 38.
    capacity = (pSize && (code == 9 || code == 13 || code == 1)) ? first : second;
  }
  return ReplaceScoredValue(pBase, *ppOption, kPsk, u"SheetCapacity", u"integer", Number(capacity).c_str());
}

HRESULT IZvDM2PT::SelectJobHolePunchOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                           IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  const WORD punch = MainFields(pMain)->Punch.wPunch;
  // Bits 14 and 15 must both be set for punching to count. The remaining 14 bits are the punch
  // code, which SelectHoleCountOption splits in the same way.
  if ((punch & 0xC000) != 0xC000) return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
  const WCHAR* word = u"None";
  // Codes 5 to 13 name the edge themselves, in the repeating order left, right, top. Codes 2 to 4
  // give only a number of holes and take their edge from the paper feed. Any other code ends as
  // None.
  switch (punch & 0x3FFF) {
    case 5:
    case 8:
    case 11: word = u"LeftEdge"; break;
    case 6:
    case 9:
    case 12: word = u"RightEdge"; break;
    case 7:
    case 10:
    case 13: word = u"TopEdge"; break;
    case 2:
    case 3:
    case 4: {
      const FeedEdge f = ReadFeedEdge(pMain, pHeader);
      // Punching is on but its edge cannot be told, so the private word On is reported instead of
      // a guessed edge.
      if (!f.bKnown) return FindOption(pBase, pFeature, kPriv, u"On", ppOption);
      static const WCHAR* const kAlong[] = {u"LeftEdge", u"RightEdge", u"TopEdge", u"BottomEdge"};
      static const WCHAR* const kAcross[] = {u"TopEdge", u"BottomEdge", u"LeftEdge", u"RightEdge"};
      // Only o = 1 reads kAlong; every other value reads kAcross. With e = 1 that means RightEdge
      // or BottomEdge. The test of e protects the four-entry tables, and an e of 4 or more becomes
      // LeftEdge.
      word = f.e <= 3 ? (f.o == 1 ? kAlong[f.e] : kAcross[f.e]) : u"LeftEdge";
      break;
    }
    default: break;
  }
  return FindOption(pBase, pFeature, kPsk, word, ppOption);
}

// Reads the same punch code as SelectJobHolePunchOption but takes the number of holes from it.
// 0xC009 is code 9, which gives ThreeHole here and RightEdge there, so a new code needs a case in
// both switches.
HRESULT IZvDM2PT::SelectHoleCountOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                        IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain || !Header()) return S_FALSE;
  const WORD punch = MainFields(pMain)->Punch.wPunch;
  if ((punch & 0xC000) == 0xC000) {
    switch (punch & 0x3FFF) {
      case 3:
      case 8:
      case 9:
      case 10: return FindOption(pBase, pFeature, kPriv, u"ThreeHole", ppOption);
      case 4:
      case 11:
      case 12:
      case 13: return FindOption(pBase, pFeature, kPriv, u"FourHole", ppOption);
      case 2:
      case 5:
      case 6:
      case 7: return FindOption(pBase, pFeature, kPriv, u"TwoHole", ppOption);
      default: break;
    }
  }
  return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
}

HRESULT IZvDM2PT::SelectJobBindOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                      IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  // Both low bits must be set for a booklet, and a booklet takes precedence over any gutter.
  if ((MainFields(pMain)->Booklet.wFlags & 0x3) == 0x3) return FindOption(pBase, pFeature, kPsk, u"Booklet", ppOption);
  const bool gutter = MainFields(pMain)->Binding.dGutter != 0.0 || MainFields(pMain)->Binding.dGutterY != 0.0;
  // On a model with feed-edge finishing, a gutter counts as binding only while bit 9 is clear;
  // with the bit set, SelectBindFeedingEdgeOption names the edge. Other models go by HasNoGutter.
  // A nonzero gutter in either direction is reported as BindLeft.
  const bool free = ModelHeader(pHeader).HasFeedingEdge() ? !(MainFields(pMain)->wFeedingEdge & 0x200)
                                                          : !ModelHeader(pHeader).HasNoGutter();
  return FindOption(pBase, pFeature, kPsk, gutter && free ? u"BindLeft" : u"None", ppOption);
}

HRESULT IZvDM2PT::SelectBindFeedingEdgeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                              IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain || !Header()) return S_FALSE;
  const WORD w = MainFields(pMain)->wFeedingEdge;
  if (!(w & 0x200)) return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
  // Any o other than 1 swaps the pairs left/right and top/bottom. 0x0601 has e = 1 and o = 1 and
  // gives BindRight, while 0x0A01 has o = 2 and gives BindBottom.
  const bool r = ((w >> 10) & 0x3) != 1;
  switch (w & 0xFF) {
    case 0: return FindOption(pBase, pFeature, kPsk, r ? u"BindTop" : u"BindLeft", ppOption);
    case 1: return FindOption(pBase, pFeature, kPsk, r ? u"BindBottom" : u"BindRight", ppOption);
    case 2: return FindOption(pBase, pFeature, kPsk, r ? u"BindLeft" : u"BindTop", ppOption);
    case 3: return FindOption(pBase, pFeature, kPsk, r ? u"BindRight" : u"BindBottom", ppOption);
    // Edge 4 is not resolved through bits 12 to 15 as it is for dual staples; it is reported as
    // mixed feeding, a word of the private namespace.
    case 4: return FindOption(pBase, pFeature, kPriv, u"MixedFeeding", ppOption);
    default: return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
  }
}

namespace {
// Gates all three fold writers. Only the bi-fold and tri-fold units count, so a model with just
// one of the further fold units gets no fold option from any of them.
bool HasFoldUnit(const ModelDataRecord* pHeader) {
  const ModelHeader header(pHeader);
  return header.Has(model_header::kBiFoldUnit) || header.Has(model_header::kTriFoldUnit);
}
}  // namespace

HRESULT IZvDM2PT::SelectJobFoldOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                      IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  // S_OK without a lookup means that the model has nothing to report, as opposed to the S_FALSE
  // above for missing data.
  if (!HasFoldUnit(pHeader)) return S_OK;
  const ModelHeader header(pHeader);
  const DWORD fold = MainFields(pMain)->Fold.dwFold, more = MainFields(pMain)->dwFold2;
  // A fold bit counts only if the model has the matching unit. Bi-fold is tested first, so it wins
  // when both bits are set and both units are present.
  if (header.Has(model_header::kBiFoldUnit) && (fold & 0x1)) return FindOption(pBase, pFeature, kPriv, u"BiFold", ppOption);
  if (header.Has(model_header::kTriFoldUnit) && (fold & 0x2)) return FindOption(pBase, pFeature, kPriv, u"TriFold", ppOption);
  // Further fold kinds have no word: the Feature stays out. Nothing is
  // looked for, and no error is given: the walk would make one the result
  // of the whole conversion.
  if ((header.Has(model_header::kZFoldUnit) && (more & 0x2)) || (header.Has(model_header::kFold9162Unit) && (more & 0x4)))
    return S_FALSE;
  return FindOption(pBase, pFeature, kPsk, u"Off", ppOption);
}

HRESULT IZvDM2PT::SelectJobFoldFaceOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                          IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  if (!HasFoldUnit(pHeader)) return S_OK;
  const DWORD fold = MainFields(pMain)->Fold.dwFold;
  // The two folds keep their face in different words: bit 15 of dwFold for the tri-fold, bit 0 of
  // dwFold2 for the bi-fold. A dwFold of 0x8002 gives FaceInside, and 0x0002 gives FaceOutside.
  if (fold & 0x2)
    return FindOption(pBase, pFeature, kPriv, (fold & 0x8000) ? u"FaceInside" : u"FaceOutside", ppOption);
  if (fold & 0x1)
    return FindOption(pBase, pFeature, kPriv, (MainFields(pMain)->dwFold2 & 0x1) ? u"FaceInside" : u"FaceOutside",
                      ppOption);
  return FindOption(pBase, pFeature, kPsk, u"Off", ppOption);
}

HRESULT IZvDM2PT::SelectJobFoldOrderOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                           IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  if (!HasFoldUnit(pHeader)) return S_OK;
  const DWORD fold = MainFields(pMain)->Fold.dwFold;
  // Only the tri-fold has an order, held in bit 14: 0x4002 gives LeftUp and 0x0002 gives RightUp.
  // A bi-fold is reported as Off here.
  if (fold & 0x2) return FindOption(pBase, pFeature, kPriv, (fold & 0x4000) ? u"LeftUp" : u"RightUp", ppOption);
  return FindOption(pBase, pFeature, kPsk, u"Off", ppOption);
}

namespace {
// The cover word of two printing bits: the first alone, the second alone,
// both, neither.
const WCHAR* CoverWord(bool a, bool b, const WCHAR* aOnly, const WCHAR* bOnly) {
  if (a && b) return u"PrintBoth";
  if (a) return aOnly;
  if (b) return bOnly;
  return u"BlankCover";
}
}  // namespace

HRESULT IZvDM2PT::SelectFrontCoverOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                         IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  const DWORD covers = MainFields(pMain)->Cover.dwFlags, printing = MainFields(pMain)->Cover.dwPrintSides;
  const WCHAR* word = u"NoCover";
  // Bit 0 switches covers on, and either bit 1 or bit 2 brings a front cover. Flags of 0x3 give a
  // front cover only, 0x5 gives front and back, and 0x1 alone gives neither.
  if ((covers & 0x1) && (covers & 0x6))
    word = CoverWord(printing & 0x4, printing & 0x8, u"PrintFront", u"PrintBack");
  return FindOption(pBase, pFeature, kPsk, word, ppOption);
}

// A back cover needs bits 0 and 2 together; bit 1 has no say here. The words are passed in the
// reverse order of the front cover, because the outside of a back cover is the back of its sheet.
// With cover flags 0x5 and print sides 0x14, the front cover is PrintFront and the back cover
// PrintBack.
HRESULT IZvDM2PT::SelectBackCoverOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                        IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  const DWORD covers = MainFields(pMain)->Cover.dwFlags, printing = MainFields(pMain)->Cover.dwPrintSides;
  const WCHAR* word = u"NoCover";
  // Bit 4: the outside of the back cover is printed, bit 5 its inside.
  if ((covers & 0x5) == 0x5) word = CoverWord(printing & 0x10, printing & 0x20, u"PrintBack", u"PrintFront");
  return FindOption(pBase, pFeature, kPsk, word, ppOption);
}

HRESULT IZvDM2PT::SelectJobPageInsertOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                            IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  const DWORD insert = MainFields(pMain)->Insert.dwFlags;
  static const WCHAR* const kKinds[] = {u"BlankPageInsert", u"PrintFront", u"PrintBack", u"PrintBoth"};
  // Bit 0 switches inserts on, and bits 1 and 2 form the index into kKinds, which the mask keeps
  // within its four entries. 0x5 gives index 2, PrintBack; 0x4 has bit 0 clear and gives
  // NoPageInsert.
  return FindOption(pBase, pFeature, kPriv, (insert & 0x1) ? kKinds[(insert >> 1) & 0x3] : u"NoPageInsert",
                    ppOption);
}

HRESULT IZvDM2PT::SelectJobTransparencyInterleavingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                          DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  const DWORD t = MainFields(pMain)->Interleave.dwFlags;
  // Bit 1 matters only while bit 0 is set: 0x3 is PrintBacking, 0x1 is BlankInterleaving and 0x2
  // is still NoInterleaving.
  const WCHAR* word = !(t & 0x1) ? u"NoInterleaving" : (t & 0x2) ? u"PrintBacking" : u"BlankInterleaving";
  return FindOption(pBase, pFeature, kPriv, word, ppOption);
}

HRESULT IZvDM2PT::SelectJobSeparationOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                            IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  const DWORD f = MainFields(pMain)->dwFlags;
  // The option can carry just one word, so the order of the tests ranks them: with bits 10 and 6
  // both set, Offset is reported.
  if (f & (1u << 10)) return FindOption(pBase, pFeature, kPriv, u"Offset", ppOption);
  if (f & (1u << 6)) return FindOption(pBase, pFeature, kPriv, u"Rotate", ppOption);
  return FindOption(pBase, pFeature, kPsk, u"Off", ppOption);
}

HRESULT IZvDM2PT::SelectPagePosterOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                         IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  const PrivateBlockHeader* pPoster = FindBlock(pDevMode, kBlockIdPoster, kPosterBlockSize);
  // One sheet is the answer unless the poster block is present, bit 28 of the main flags is set
  // and the DWORD at offset 28 is not kOneSheetPoster. Only then is the count at offset 300 used.
  // The option is looked up by this number and not by a name.
  LONG sheets = 1;
  if (pPoster && (MainFields(pMain)->dwFlags & (1u << 28)) && ReadAt<DWORD>(pPoster, 28) != kOneSheetPoster)
    sheets = static_cast<LONG>(ReadAt<DWORD>(pPoster, 300));
  return pBase->FindOptionByScoredValue(pFeature, kPsk, u"SheetsPerPage", sheets, ppOption);
}

HRESULT IZvDM2PT::SelectPrintFormatOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                          IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const PrivateBlockHeader* pPoster = FindBlock(pDevMode, kBlockIdPoster, kPosterBlockSize);
  if (!pPoster) return S_FALSE;
  // Formats 1 and 2 have their own words, and every other value, 0 included, falls back to
  // PosterPages. The poster flag in the main block is not consulted here.
  const SHORT format = ReadAt<SHORT>(pPoster, 32);
  return FindOption(pBase, pFeature, kPriv,
                    format == 1 ? u"ProofSheet" : format == 2 ? u"PosterAndProof" : u"PosterPages", ppOption);
}

namespace {
// Shared body of the overlap, crop mark and assembly mark writers, which differ only in the offset
// of their DWORD in the poster block. The offset is read as given, so it must lie within
// kPosterBlockSize.
HRESULT PosterSwitch(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, size_t offset,
                     IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const PrivateBlockHeader* pPoster = FindBlock(pDevMode, kBlockIdPoster, kPosterBlockSize);
  if (!pPoster) return S_FALSE;
  // Any nonzero value counts as On, not just 1.
  return FindOption(pBase, pFeature, kPsk, ReadAt<DWORD>(pPoster, offset) ? u"On" : u"Off", ppOption);
}
}  // namespace

HRESULT IZvDM2PT::SelectOverlapEdgesOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                           IXMLDOMElement** ppOption) {
  return PosterSwitch(pBase, pFeature, pDevMode, 16, ppOption);
}
HRESULT IZvDM2PT::SelectCropMarksOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                        IXMLDOMElement** ppOption) {
  return PosterSwitch(pBase, pFeature, pDevMode, 20, ppOption);
}
HRESULT IZvDM2PT::SelectAssemblyMarksOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                            IXMLDOMElement** ppOption) {
  return PosterSwitch(pBase, pFeature, pDevMode, 24, ppOption);
}

namespace {
// The watermark block's fields that the writers test.
constexpr size_t kWmPages = offsetof(WatermarkBlock, PageMode), kWmMode = offsetof(WatermarkBlock, Enabled),
                 kWmOnCover = offsetof(WatermarkBlock, OnCover), kWmText = offsetof(WatermarkBlock, Text),
                 kWmFont = offsetof(WatermarkBlock, FontName), kWmKind = offsetof(WatermarkBlock, IsImage),
                 kWmImage = offsetof(WatermarkBlock, ImagePath);
}  // namespace

// A watermark is reported only if it has something to draw. Text needs a nonempty string and a
// font name, an image needs a path, and otherwise the result is None even though the watermark is
// enabled.
HRESULT IZvDM2PT::SelectPageWatermarkOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                            IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const PrivateBlockHeader* pWm = FindBlock(pDevMode, kBlockIdWatermark, kWatermarkBlockSize);
  if (!pWm) return S_FALSE;
  const DWORD mode = ReadAt<DWORD>(pWm, kWmMode);
  const BYTE kind = ReadAt<BYTE>(pWm, kWmKind);
  // Reading the first character is enough to tell an empty string. The text is stored in WCHARs
  // and the font name in chars, so the two reads use different types.
  if (mode != 0 && kind == 0 && ReadAt<WCHAR>(pWm, kWmText) != 0 && ReadAt<char>(pWm, kWmFont) != 0)
    return FindOption(pBase, pFeature, kPsk, u"Text", ppOption);
  if (mode != 0 && kind == 1 && ReadAt<WCHAR>(pWm, kWmImage) != 0)
    return FindOption(pBase, pFeature, kPriv, u"BitmapGraphic", ppOption);
  return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
}

HRESULT IZvDM2PT::SelectLayeringOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                       IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const PrivateBlockHeader* pWm = FindBlock(pDevMode, kBlockIdWatermark, kWatermarkBlockSize);
  if (!pWm) return S_FALSE;
  // Only mode 1 yields a layering word. In any other mode the writer returns S_OK without looking
  // for an option, where SelectPageWatermarkOption would answer None.
  if (ReadAt<DWORD>(pWm, kWmMode) != 1) return S_OK;
  return FindOption(pBase, pFeature, kPsk, u"Overlay", ppOption);
}

HRESULT IZvDM2PT::SelectPrintOnCoverOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                           IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const PrivateBlockHeader* pWm = FindBlock(pDevMode, kBlockIdWatermark, kWatermarkBlockSize);
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pWm || !pMain) return S_FALSE;
  // The question arises only with both a watermark in mode 1 and covers switched on in bit 0 of
  // the cover flags. Otherwise S_OK is returned and no option is looked for, which differs from
  // reporting Off.
  if (ReadAt<DWORD>(pWm, kWmMode) != 1 || !(MainFields(pMain)->Cover.dwFlags & 0x1)) return S_OK;
  return FindOption(pBase, pFeature, kPsk, ReadAt<DWORD>(pWm, kWmOnCover) ? u"On" : u"Off", ppOption);
}

HRESULT IZvDM2PT::SelectWatermarkPageSelectionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                     DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const PrivateBlockHeader* pWm = FindBlock(pDevMode, kBlockIdWatermark, kWatermarkBlockSize);
  if (!pWm) return S_FALSE;
  static const WCHAR* const kSelections[] = {u"AllPages", u"FirstPageOnly", u"ExceptFirstPage",
                                             u"OnlyOnSpecifiedPages"};
  const DWORD selection = ReadAt<DWORD>(pWm, kWmPages);
  // The bound on selection guards the four-entry table; the value is unsigned, so no lower bound
  // is needed. Selection 2 gives ExceptFirstPage, while 4 or more, or a mode other than 1, gives
  // None.
  if (ReadAt<DWORD>(pWm, kWmMode) == 1 && selection <= 3)
    return FindOption(pBase, pFeature, kPriv, kSelections[selection], ppOption);
  return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
}
