// The outline paths of the watermark text and of the index-tab texts: the
// texts are drawn into a path with the system's fonts, flattened, centred
// on the origin and handed to the rendering core with escape 12001 after
// every creation and reset of a printer device context.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/escape_blocks.h"
#include "framework/face_charset.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "framework/tab_print.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "ui/document_events.h"

namespace zv::ui {
namespace {

constexpr int kWatermarkHeight = 500;
// This limit counts the entries walked over, including those that are not to be printed.
constexpr int kMaxTabEntriesVisited = 52;

// The flattened path of one text, centred on the origin.
struct Outline {
  // Points and types run in parallel, one type byte for each point; both are empty when nCount is
  // 0 or negative.
  std::vector<POINT> points;
  std::vector<BYTE> types;
  int nCount = -1;  // GetPath's count; negative when there is no path
};

Outline OutlineText(HDC hdc, const std::u16string& text, bool bEmptyAllowed) {
  Outline out;
  SIZE size{};
  GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
  if (!BeginPath(hdc)) return out;
  // In opaque mode the background box of the text would become part of the path, so the mode is
  // transparent while the text is drawn and is put back afterwards.
  const int nOldMode = SetBkMode(hdc, TRANSPARENT);
  TextOutW(hdc, 0, 0, text.c_str(), static_cast<int>(text.size()));
  SetBkMode(hdc, nOldMode);
  EndPath(hdc);
  // Curves become line segments here, so the counts and points read below already describe
  // straight lines only.
  FlattenPath(hdc);
  out.nCount = GetPath(hdc, nullptr, nullptr, 0);
  // A path without points is a result only if the caller allows it; either way the vectors stay
  // empty.
  if (out.nCount < 0 || (out.nCount == 0 && !bEmptyAllowed)) return out;
  out.points.resize(static_cast<size_t>(out.nCount));
  out.types.resize(static_cast<size_t>(out.nCount));
  // A second call that does not deliver the promised number of points makes the whole outline
  // invalid, so no half-filled vectors get out.
  if (out.nCount > 0 && GetPath(hdc, out.points.data(), out.types.data(), out.nCount) != out.nCount) {
    out.nCount = -1;
    out.points.clear();
    out.types.clear();
    return out;
  }
  // The text was drawn from (0, 0), so half its extent moves its middle to the origin: with an
  // extent of 301 by 500, the point (0, 0) becomes (-150, -250).
  const LONG dx = size.cx / 2, dy = size.cy / 2;
  for (POINT& p : out.points) {
    p.x -= dx;
    p.y -= dy;
  }
  return out;
}

// n points (two little-endian 32-bit values each), then n type bytes.
void AppendPath(std::vector<BYTE>* pOut, const Outline& o) {
  // A POINT is the two 32-bit values as they lie in memory.
  static_assert(sizeof(POINT) == 2 * sizeof(int32_t) && offsetof(POINT, y) == sizeof(int32_t));
  const BYTE* b = reinterpret_cast<const BYTE*>(o.points.data());
  pOut->insert(pOut->end(), b, b + o.points.size() * sizeof(POINT));
  pOut->insert(pOut->end(), o.types.begin(), o.types.end());
}

std::vector<BYTE> TaggedBlock(DWORD dwId, const std::vector<BYTE>& payload, bool bCount, DWORD cPoints) {
  // Without a count the block ends just before cPoints, and the payload starts in that place; a
  // reader has to know from dwId which form it has.
  std::vector<BYTE> block(bCount ? sizeof(OutlinePathBlock) : offsetof(OutlinePathBlock, cPoints));
  EscapeBlockHeader header{};
  std::memcpy(header.tag, kEscapeBlockTag, sizeof header.tag);
  // The size covers the header, the id, the optional count and the payload, so it equals the
  // length of the returned vector.
  header.dwSize = static_cast<DWORD>(block.size() + payload.size());
  header.dwCode = kEscapeCodeTaggedData;
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + offsetof(OutlinePathBlock, dwId), &dwId, sizeof dwId);
  if (bCount) std::memcpy(block.data() + offsetof(OutlinePathBlock, cPoints), &cPoints, sizeof cPoints);
  block.insert(block.end(), payload.begin(), payload.end());
  return block;
}

// A narrow face name cut to the font's face field.
std::u16string FaceName(const CHAR* pszFace, size_t cbField) {
  // At most 31 characters are taken, and the bounded length also copes with a field that is filled
  // without a terminator.
  const std::string face(pszFace, strnlen(pszFace, std::min<size_t>(cbField, LF_FACESIZE - 1)));
  return zv::MultiByteToU16(CP_ACP, face);
}

HFONT MakeFont(int nHeight, int nOrientation, DWORD dwStyle, const std::u16string& face, BYTE bCharSet) {
  LOGFONTW lf{};
  lf.lfHeight = nHeight;
  lf.lfOrientation = nOrientation;
  // Style 2 is italic, 4 is bold and 6 is both; other values give the regular face.
  lf.lfWeight = (dwStyle == 4 || dwStyle == 6) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (dwStyle == 2 || dwStyle == 6) ? 1 : 0;
  lf.lfCharSet = bCharSet;
  // Paths need outline glyphs, so the font mapper is limited to TrueType fonts.
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // The copy stops at 31 units, so the zero-initialised structure keeps the terminator.
  const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::memcpy(lf.lfFaceName, face.data(), n * sizeof(WCHAR));
  return CreateFontIndirectW(&lf);
}

// The first vertical face ("@" before the name) of the family.
struct VerticalFaceSearch {
  std::u16string wanted;  // with the "@"
  std::u16string found;
};

int FindVerticalFace(const LOGFONTW* plf, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  auto* pSearch = reinterpret_cast<VerticalFaceSearch*>(lParam);
  // The search for the end is bounded because the name may fill the whole array.
  const std::u16string name(plf->lfFaceName, std::find(plf->lfFaceName, plf->lfFaceName + LF_FACESIZE, u'\0'));
  if (!name.empty() && name[0] == u'@' && name == pSearch->wanted) {
    pSearch->found = name;
    // Returning 0 ends the enumeration, and 1 asks for the next font.
    return 0;
  }
  return 1;
}

// Control characters the font has no glyph for are left out; every other
// character stays, also when the lookup fails.
std::u16string Printable(HDC hdc, const std::u16string& text) {
  if (text.empty()) return text;
  std::vector<WORD> glyphs(text.size());
  if (GetGlyphIndicesW(hdc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) ==
      GDI_ERROR)
    return text;
  std::u16string kept;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool bControl = c < 0x20 || (c >= 0x7F && c < 0xA0);
    // The glyph index 0xFFFF marks a missing glyph. A tab character (0x09) without a glyph is
    // dropped, but a letter without one stays and is drawn as the font's substitute.
    if (glyphs[i] == 0xFFFF && bControl) continue;
    kept += c;
  }
  return kept;
}

std::u16string LineText(const TabEntry& entry, int nLine) {
  const WCHAR* p = entry.szLine[nLine];
  // A line that uses all kTabTextUnits units has no terminator, so the search stops at the end of
  // the array.
  return std::u16string(p, std::find(p, p + kTabTextUnits, u'\0'));
}

}  // namespace

TabEntryNode* ReadTabEntries(CPrinterData* pData) {
  if (!pData) return nullptr;
  std::unique_ptr<CTabPrint> tabs(new (std::nothrow) CTabPrint());
  if (!tabs) return nullptr;
  BYTE* pRaw = nullptr;
  DWORD cb = 0;
  tabs->ReadTabData(pData, &pRaw, &cb);
  // The raw buffer is owned from here on, so each later return frees it.
  std::unique_ptr<BYTE[]> data(pRaw);
  if (!data) return nullptr;
  TabEntryNode* pHead = nullptr;
  TabEntryNode** ppLink = &pHead;
  // Trailing bytes that do not make up a whole entry are ignored, and the number of entries is
  // capped at kMaxTabEntries.
  const size_t nWhole = std::min<size_t>(cb / sizeof(TabEntry), kMaxTabEntries);
  for (size_t i = 0; i < nWhole; ++i) {
    auto* pNode = new (std::nothrow) TabEntryNode{};
    // When memory runs out, the entries linked so far are still returned; the caller frees the
    // list with FreeTabEntries.
    if (!pNode) break;
    std::memcpy(&pNode->entry, data.get() + i * sizeof(TabEntry), sizeof(TabEntry));
    *ppLink = pNode;
    // Pointing at the link of the last node appends without a special case for the head and keeps
    // the stored order.
    ppLink = &pNode->pNext;
  }
  return pHead;
}

void FreeTabEntries(TabEntryNode* pHead) {
  while (pHead) {
    // The link has to be read before its node is deleted.
    TabEntryNode* pNext = pHead->pNext;
    delete pHead;
    pHead = pNext;
  }
}

std::vector<BYTE> WatermarkOutlineBlock(CPrinterData* pd) {
  std::vector<BYTE> block;
  if (!pd) return block;
  const PrivateBlockHeader* pBlock = pd->FindPrivateBlock(kBlockIdWatermark, 0);
  // A block need only reach up to bPadding299. Fields beyond the end of a shorter block stay zero
  // in the copy, and a longer block is cut to the structure.
  if (!pBlock || pBlock->dwSize < offsetof(WatermarkBlock, bPadding299)) return block;
  WatermarkBlock wm{};
  std::memcpy(&wm, pBlock, std::min<size_t>(pBlock->dwSize, sizeof wm));
  if (wm.Enabled == 0) return block;
  const std::u16string text(wm.Text, std::find(wm.Text, wm.Text + 40, u'\0'));
  // An empty text ends here only for an image watermark. Otherwise it goes on, and an empty path
  // then gives a block with a count of 0 and no points.
  if (text.empty() && wm.IsImage) return block;

  HDC hMem = CreateCompatibleDC(nullptr);
  if (!hMem) return block;
  const std::string narrowFace(wm.FontName, strnlen(wm.FontName, sizeof wm.FontName));
  HFONT hFont = MakeFont(kWatermarkHeight, 0, wm.FontStyle, FaceName(wm.FontName, sizeof wm.FontName),
                         GetFaceCharSet(narrowFace.c_str()));
  if (hFont) {
    HGDIOBJ hOld = SelectObject(hMem, hFont);
    // The font height is a fixed 500 units whatever the printer's resolution, so these points are
    // not in device pixels of the page.
    const Outline o = OutlineText(hMem, text, true);
    if (o.nCount >= 0) {
      std::vector<BYTE> payload;
      AppendPath(&payload, o);
      block = TaggedBlock(kTaggedDataOutlinePath, payload, true, static_cast<DWORD>(o.nCount));
    }
    // A font must not be deleted while it is selected into a device context.
    SelectObject(hMem, hOld);
    DeleteObject(hFont);
  }
  DeleteDC(hMem);
  return block;
}

std::vector<BYTE> TabOutlinesBlock(CPrinterData* pd, const DEVMODEW* pDevMode) {
  std::vector<BYTE> block;
  if (!pd) return block;
  const PrivateBlockHeader* pMainBlock = pd->GetMainPrivateData();
  if (!pMainBlock || pMainBlock->dwSize < sizeof(PDMAIN)) return block;
  const PDMAIN& main = *reinterpret_cast<const PDMAIN*>(pMainBlock);
  if (!main.TabPrintSettings.bTabInsert) return block;

  HDC hMem = CreateCompatibleDC(nullptr);
  if (!hMem) return block;
  const int nOldGraphicsMode = GetGraphicsMode(hMem);
  const auto& tab = main.TabPrintSettings;
  std::u16string face = FaceName(tab.szFaceName, sizeof tab.szFaceName);
  int nOrientation = 0;
  if (tab.sDirection == 2) {
    VerticalFaceSearch search;
    // The wanted name is cut to 31 units, like the names the enumeration delivers, so that a long
    // face name can still match.
    search.wanted = (u"@" + face).substr(0, LF_FACESIZE - 1);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(lf.lfFaceName, search.wanted.data(), search.wanted.size() * sizeof(WCHAR));
    EnumFontFamiliesExW(hMem, &lf, &FindVerticalFace, reinterpret_cast<LPARAM>(&search), 0);
    if (!search.found.empty()) {
      face = search.found;
    } else {
      // Without a vertical face the characters are turned by 90 degrees (900 tenths). Only the
      // advanced graphics mode lets the orientation differ from the escapement, which stays 0 in
      // MakeFont.
      SetGraphicsMode(hMem, GM_ADVANCED);
      nOrientation = 900;
    }
  }
  const std::string narrowFace(tab.szFaceName, strnlen(tab.szFaceName, sizeof tab.szFaceName));
  const int nResolution = pDevMode ? pDevMode->dmYResolution : 0;
  // The size is in points: 12 points at 600 dpi give -MulDiv(12, 600, 72) = -100, an em height of
  // 100 pixels. Without a DEVMODE the height is 0, which selects the font mapper's default. The
  // character set is looked up by the name without "@".
  HFONT hFont = MakeFont(-MulDiv(tab.sFontSize, nResolution, 72), nOrientation, static_cast<DWORD>(tab.lFontStyle),
                         face, GetFaceCharSet(narrowFace.c_str()));
  if (hFont) {
    HGDIOBJ hOld = SelectObject(hMem, hFont);
    TabEntryNode* pHead = ReadTabEntries(pd);
    std::vector<BYTE> records;
    int nVisited = 0;
    for (const TabEntryNode* p = pHead; p && nVisited < kMaxTabEntriesVisited; p = p->pNext, ++nVisited) {
      if (!p->entry.bPrint) continue;
      Outline lines[3];
      for (int i = 0; i < 3; ++i) lines[i] = OutlineText(hMem, Printable(hMem, LineText(p->entry, i)), false);
      TabOutlineRecord record{};
      // A record gives its page, its total size and the three path lengths; the paths follow in
      // the same order.
      record.dwPage = p->entry.wPage;
      record.dwSize = sizeof record;
      for (int i = 0; i < 3; ++i) {
        // One point takes 9 bytes, 8 for the coordinates and 1 for the type. Lines of 100, 50 and
        // 0 points give lengths of 900, 450 and 0, and the record grows by 1350 bytes.
        record.dwLength[i] = static_cast<DWORD>(lines[i].points.size() * (sizeof(int32_t) * 2 + 1));
        record.dwSize += record.dwLength[i];
      }
      const BYTE* b = reinterpret_cast<const BYTE*>(&record);
      records.insert(records.end(), b, b + sizeof record);
      for (const Outline& o : lines) AppendPath(&records, o);
    }
    FreeTabEntries(pHead);
    if (!records.empty()) {
      BYTE* pPacked = nullptr;
      DWORD cbPacked = static_cast<DWORD>(records.size());
      // cbPacked holds the raw size on the way in and is used as the packed size afterwards. A
      // result other than 0 leaves the block empty, so nothing is sent.
      if (CTabPrint::CompressData(records.data(), &pPacked, &cbPacked) == 0 && pPacked) {
        std::unique_ptr<BYTE[]> packed(pPacked);
        const std::vector<BYTE> payload(packed.get(), packed.get() + cbPacked);
        block = TaggedBlock(kTaggedDataTabOutlines, payload, false, 0);
      }
    }
    SelectObject(hMem, hOld);
    DeleteObject(hFont);
  }
  SetGraphicsMode(hMem, nOldGraphicsMode);
  DeleteDC(hMem);
  return block;
}

namespace {
void SendTaggedBlock(HDC hdc, const std::vector<BYTE>& block) {
  // The builders return an empty block when there is nothing to send or a step failed; no escape
  // is issued then.
  if (block.empty()) return;
  ExtEscape(hdc, ZV_TAGGEDDATA_ESC, static_cast<int>(block.size()), reinterpret_cast<LPCSTR>(block.data()), 0,
            nullptr);
}
}  // namespace

void SendWatermarkOutline(HANDLE hPrinter, HDC hdc, const DEVMODEW* /*pDevMode*/) {
  SendTaggedBlock(hdc, WatermarkOutlineBlock(GetPrinterClass(hPrinter, nullptr, true, false)));
}

void SendTabTextOutlines(HANDLE hPrinter, HDC hdc, const DEVMODEW* pDevMode) {
  SendTaggedBlock(hdc, TabOutlinesBlock(GetPrinterClass(hPrinter, nullptr, true, false), pDevMode));
}

}  // namespace zv::ui
