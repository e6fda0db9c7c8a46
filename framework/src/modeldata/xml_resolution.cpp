// CXMLParser: the resolution section (7) and the default resolution or
// print quality of each PDL (section 19).
//
// Resolution kinds: 1 fine or 1200 dpi, 2 fast, 4 600 dpi, 8 300 dpi; the
// quality records name a kind by its bit number (0 to 3).
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/modeldata/xml_text.h"

using namespace zv::xmltext;

namespace {

constexpr WORD kKindFine = 1;
constexpr WORD kKindFast = 2;
constexpr WORD kKind600 = 4;
constexpr WORD kKind300 = 8;

WORD BitNumber(WORD kind) { return static_cast<WORD>(std::countr_zero(static_cast<unsigned>(kind))); }

void SetHeaderFlag(MDModelHeaderRecord* pHeader, DWORD word, UINT bit, bool bOn) {
  if (!pHeader) return;
  UINT i = MDHFlagIndex(word);
  DWORD value = pHeader->dwFlags[i];
  pHeader->dwFlags[i] = bOn ? (value | (1u << bit)) : (value & ~(1u << bit));
}

// Splits at sep, leaving out empty fields.
std::vector<std::u16string> SplitNonEmpty(std::u16string_view text, WCHAR sep) {
  std::vector<std::u16string> fields;
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find(sep, begin);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > begin) fields.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return fields;
}

}  // namespace

BOOL CXMLParser::BuildResolutions() {
  ZV_TRACE_SCOPE("CXMLParser::BuildResolutions()");
  m_wResolutionMask = 0;
  std::memset(m_awResolutionKinds, 0, sizeof(m_awResolutionKinds));
  if (!m_pTopList) return FALSE;
  INT position = FindRequired(u"Resolution_or_Print_Quality");
  if (position < 0) return FALSE;

  MDModelHeaderRecord* h = FindModelHeader();
  SetHeaderFlag(h, MDH_WORD_202, 20, false);
  SetHeaderFlag(h, MDH_WORD_190, 10, false);
  WORD quality[4] = {};
  WORD kindRecord[4] = {};  // fine, fast, 600, 300
  const WORD group = h ? h->wResolutionGroup : 0;
  const bool bColor = h && (h->dwFlags[MDHFlagIndex(MDH_WORD_190)] & 1u);

  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  UINT n = 0;
  LONG sharedSlot = -1;  // the record that fast and 600 dpi share
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    SetContext(u"Resolution_or_Print_Quality", i);
    IXMLDOMNode* pEntry = pEntries->GetItem(i);
    // Each entry is classified by its own name (an entry without one has none).
    std::u16string name;
    GetAttribute(pEntry, u"name", &name);
    name = UpperAscii(name);
    const bool bStar = Contains(name, u"*");
    WORD kind = 0;
    bool bSkip = false;
    if (group == 3) {
      if (Contains(name, u"1200")) {
        m_wResolutionMask |= kKindFast;
        kindRecord[1] = static_cast<WORD>(n);
        if (bStar) m_wDefaultResolutionKind = kKindFast;
        bSkip = true;
      } else if (Contains(name, u"600")) {
        kind = kKind600;
        m_wResolutionMask |= kKind600;
        kindRecord[2] = static_cast<WORD>(n);
        SetHeaderFlag(h, MDH_WORD_190, 10, true);
        if (bStar) m_wDefaultResolutionKind = kKind600;
      } else {
        bSkip = true;
      }
    } else if (group == 2 || group == 4 || group == 5) {
      if (Contains(name, u"1200")) {
        kind = kKindFine;
        m_wResolutionMask |= kKindFine;
        kindRecord[0] = static_cast<WORD>(n);
        if (bStar) m_wDefaultResolutionKind = kKindFine;
      } else if (Contains(name, u"600")) {
        kind = kKind600;
        m_wResolutionMask |= kKind600;
        kindRecord[2] = static_cast<WORD>(n);
        SetHeaderFlag(h, MDH_WORD_190, 10, true);
        if (bStar) m_wDefaultResolutionKind = kKind600;
      } else {
        bSkip = true;
      }
    } else if (group == 1) {
      bSkip = true;
    } else {
      if (Contains(name, u"FINE")) {
        kind = kKindFine;
        m_wResolutionMask |= kKindFine;
        kindRecord[0] = static_cast<WORD>(n);
      } else if (Contains(name, u"FAST")) {
        kind = kKindFast;
        m_wResolutionMask |= kKindFast;
        if (sharedSlot < 0) {
          kindRecord[1] = static_cast<WORD>(n);
          sharedSlot = static_cast<LONG>(n);
        } else {
          kindRecord[1] = static_cast<WORD>(sharedSlot);
          bSkip = true;
        }
      } else if (Contains(name, u"600")) {
        kind = kKind600;
        m_wResolutionMask |= kKind600;
        SetHeaderFlag(h, MDH_WORD_190, 10, true);
        if (sharedSlot < 0) {
          kindRecord[2] = static_cast<WORD>(n);
          sharedSlot = static_cast<LONG>(n);
        } else {
          kindRecord[2] = static_cast<WORD>(sharedSlot);
          bSkip = true;
        }
      } else if (Contains(name, u"300")) {
        kind = kKind300;
        m_wResolutionMask |= kKind300;
        SetHeaderFlag(h, MDH_WORD_202, 20, true);
        kindRecord[3] = static_cast<WORD>(n);
      }
    }
    if (bSkip || !pEntries->IsElement(i)) continue;

    auto* r = reinterpret_cast<MDResolutionRecord*>(AppendRecord(MD_SECTION_RESOLUTION, n, MD_RESOLUTION_SIZE));
    if (!r) return FALSE;
    std::unique_ptr<CXmlNodeList> pChildren = CXmlNodeList::ChildrenOf(pEntry);
    if (pChildren) {
      const CXmlNodeList* L = pChildren.get();
      auto dither = [&](std::u16string_view key) {
        LONG value = -1;
        ReadChildLong(L, key, &value, -1, 0);
        return static_cast<SHORT>(static_cast<WORD>(static_cast<DWORD>(value)));
      };
      r->wStringId = ChildWord(L, u"StringID");
      r->wResolutionX = ChildWord(L, u"Resolution", 300, 0);
      r->wResolutionY = ChildWord(L, u"Resolution", 300, 1);
      r->sDitherCOThresh = dither(u"DitherCOThresh");
      r->sDitherDOThresh = dither(u"DitherDOThresh");
      r->sDitherCOTransfer = dither(u"DitherCOTransfer");
      r->sDitherDOTransfer = dither(u"DitherDOTransfer");
      r->sErrorDiffTransfer = dither(u"ErrorDiffTransfer");
    }
    r->bColorFormat = bColor ? 2 : 1;
    if (n < kResolutionKindSlots) m_awResolutionKinds[n] = kind;
    ++n;
  }
  m_strContext.clear();

  if (n == 2) {
    quality[0] = 1;
    quality[1] = 1;
  } else if (n == 3) {
    quality[0] = 2;
    quality[1] = 1;
  }
  quality[3] = quality[1];
  if (h) {
    for (int k = 0; k < 4; ++k) {
      h->wQualityRes[k] = quality[k];
      h->wKindRes[k] = kindRecord[k];
    }
  }
  return TRUE;
}

BOOL CXMLParser::BuildPdlQualities() {
  ZV_TRACE_SCOPE("CXMLParser::BuildPdlQualities()");
  MDModelHeaderRecord* h = FindModelHeader();
  if (!m_pTopList) return FALSE;
  static constexpr char16_t kName[] = u"Default_Resolution_or_Print_Quality_for_each_PDL";
  INT position = FindRequired(kName);
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  if (!pEntries) return TRUE;
  if (pEntries->GetLength() == 0) {
    SetError(std::u16string(kName) + u" has no entries");
    return FALSE;
  }

  static constexpr struct {
    const char16_t* pszName;
    WORD id;
  } kPdls[] = {{u"PCLXL", kPdlPclXl}, {u"XPS", kPdlXps},   {u"PCL5C", kPdlPcl5c}, {u"PCL5E", kPdlPcl5e},
               {u"TPDL", kPdlTpdl},   {u"QUILLCODE", kPdlQuillcode}, {u"TIFF", kPdlTiff}};

  const WORD m = m_wResolutionMask;
  const WORD group = h ? h->wResolutionGroup : 0;
  UINT counter = 0;
  std::u16string defaultEntry;  // the last entry marked default, over all children
  for (LONG i = 0; i < pEntries->GetLength(); ++i) {
    SetContext(kName, i);
    std::u16string text;
    GetNodeText(pEntries->GetItem(i), &text);
    if (text.empty()) continue;
    RemoveAll(&text, u' ');
    std::vector<std::u16string> parts = SplitNonEmpty(text, u':');
    std::u16string pdlPart = parts.size() > 0 ? UpperAscii(parts[0]) : std::u16string();
    std::vector<std::u16string> qualities = parts.size() > 1 ? SplitNonEmpty(parts[1], u',') : std::vector<std::u16string>();
    if (qualities.size() > 10) qualities.resize(10);
    for (std::u16string& q : qualities) q = UpperAscii(q);

    for (const auto& pdl : kPdls) {
      if (!Contains(pdlPart, pdl.pszName)) continue;
      const bool bRestricted = pdl.id == kPdlPcl5c || pdl.id == kPdlPcl5e || pdl.id == kPdlQuillcode;
      const WORD allowed = bRestricted ? (kKind600 | kKind300) : (kKindFine | kKindFast | kKind600 | kKind300);

      auto* r = reinterpret_cast<MDPdlQualityRecord*>(AppendRecord(MD_SECTION_PDL_QUALITY, counter++, MD_PDL_QUALITY_SIZE));
      if (!r) return FALSE;
      r->wPdlId = pdl.id;

      int slots = std::popcount(static_cast<unsigned>(m));
      if (bRestricted) slots -= ((m & kKindFine) ? 1 : 0) + ((m & kKindFast) ? 1 : 0);
      r->wSlotCount = static_cast<WORD>(slots);
      WORD remaining = static_cast<WORD>(m & allowed);
      WORD kindMask = 0;
      for (int s = 0; s < slots && s < static_cast<int>(MD_PDL_QUALITY_SLOTS); ++s) {
        WORD slot = 2;
        for (WORD kind : {kKindFine, kKindFast, kKind600, kKind300}) {
          if (remaining & kind) {
            slot = BitNumber(kind);
            remaining = static_cast<WORD>(remaining & ~kind);
            kindMask = static_cast<WORD>(kindMask | kind);
            break;
          }
        }
        r->wSlots[s] = slot;
      }
      r->wKindMask = kindMask;

      WORD qualityMask = 0;
      WORD defaultQuality = 0;
      for (const std::u16string& q : qualities) {
        const bool bDefault = Contains(q, u"DEFAULT");
        if (bDefault) defaultEntry = q;
        if (Contains(q, u"CUSTOM")) {
          qualityMask |= 8;
          if (bDefault) defaultQuality = 3;
        } else if (Contains(q, u"DRAFT")) {
          qualityMask |= 4;
          if (bDefault) defaultQuality = 2;
        } else if (Contains(q, u"PROOF") || Contains(q, u"STANDARD")) {
          qualityMask |= 2;
          if (bDefault) defaultQuality = 1;
        } else if (Contains(q, u"HIGH")) {
          qualityMask |= 1;
          if (bDefault) defaultQuality = 0;
        }
      }
      r->wQualityMask = qualityMask;
      r->wDefaultQuality = defaultQuality;

      // The default resolution: the first resolution record of the kind
      // that the default entry names.
      std::u16string defaultText = UpperAscii(defaultEntry);
      RemoveAll(&defaultText, u' ');
      WORD defaultKind = kKind300;
      if (Contains(defaultText, u"FINE1200"))
        defaultKind = kKindFine;
      else if (Contains(defaultText, u"FAST1200") || Contains(defaultText, u"1200"))
        defaultKind = kKindFast;
      else if (Contains(defaultText, u"600"))
        defaultKind = kKind600;
      for (UINT p = 0; p < kResolutionKindSlots; ++p) {
        if (m_awResolutionKinds[p] == defaultKind) {
          if (h) h->wDefResolutionPos = static_cast<WORD>(p);
          break;
        }
      }

      const bool bAll = !bRestricted;
      r->wKindHigh = r->wKindProof = r->wKindDraft = r->wKindCustom = 2;
      if (qualityMask & 1) {
        if ((m & kKindFine) && bAll)
          r->wKindHigh = 0;
        else if ((m & kKindFast) && bAll)
          r->wKindHigh = 1;
        else if (m & kKind600)
          r->wKindHigh = 2;
        else if (m & kKind300)
          r->wKindHigh = 3;
      }
      if ((qualityMask & 2) && std::popcount(static_cast<unsigned>(m)) >= 2) {
        unsigned rest = static_cast<unsigned>(m) & (static_cast<unsigned>(m) - 1);  // lowest bit cleared
        r->wKindProof = static_cast<WORD>(std::countr_zero(rest));
      }
      if (qualityMask & 4) r->wKindDraft = (m & kKind600) ? 2 : 3;
      if (qualityMask & 8) {
        const WORD dk = m_wDefaultResolutionKind;
        if (dk != 0) {
          if (dk == kKindFine && (m & kKindFine))
            r->wKindCustom = 0;
          else if (dk == kKindFast && (m & kKindFast))
            r->wKindCustom = 1;
          else if (dk == kKind600 && (m & kKind600))
            r->wKindCustom = 2;
          else
            r->wKindCustom = 3;
        } else if ((group == 4 || group == 5) && (m & kKindFine) && bAll) {
          r->wKindCustom = 0;
        } else if ((m & kKindFast) && bAll) {
          r->wKindCustom = 1;
        } else if (m & kKind600) {
          r->wKindCustom = 2;
        } else {
          r->wKindCustom = 3;
        }
      }
    }
  }
  m_strContext.clear();
  return TRUE;
}
