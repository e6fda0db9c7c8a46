// The manual-duplex instruction page: drawn with GDI into a page bitmap, or
// written as a page of the command language.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "job_settings.h"
#include "pdl/pdl_init.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace {

// Texts of the UI resource module.
constexpr UINT kTextTitle = 2200;
constexpr UINT kTextLongEdge = 2201;
constexpr UINT kTextBoxLine1 = 2202;  // to 2205
constexpr UINT kTextQuillcodeShortNote = 2207;
constexpr UINT kTextNote = 2208;
constexpr UINT kTextShortEdge = 2209;
// The command-language page outside the language set G.
constexpr UINT kAltTextOffset = 8920 - 2200;

constexpr size_t kTextUnits = 261;  // 260 characters and the terminator

struct PageInputs {
  BYTE L = 0;          // primary language id (low byte)
  bool bShort = false;  // short-edge duplex
};

PageInputs ReadInputs(CApiPrintJob* pJob) {
  PageInputs in;
  const pdl_detail::JobSettings s(pJob);
  WORD wLang = 0;
  DWORD dwUserSet = 0;
  if (s.pSetup) std::memcpy(&dwUserSet, reinterpret_cast<const BYTE*>(s.pSetup) + 252, sizeof dwUserSet);
  if (s.pSetup && dwUserSet == 1)
    std::memcpy(&wLang, reinterpret_cast<const BYTE*>(s.pSetup) + 256, sizeof wLang);
  else if (s.pData)
    wLang = s.pData->GetLanguageId();
  in.L = static_cast<BYTE>(wLang & 0xFF);
  in.bShort = s.pMain && (s.pMain->Duplex.wDuplex & 0x3FFF) == 3;
  return in;
}

// A text of the user's language (or the English one it falls back to);
// empty when there is none.
std::u16string LoadText(CApiPrinterData* pData, UINT uId) {
  WCHAR sz[kTextUnits] = {};
  if (!pData || pData->GetString(uId, sz, kTextUnits, nullptr, 0) == 0) return {};
  sz[kTextUnits - 1] = 0;
  return sz;
}

// ---- Bitmap page

bool In(BYTE L, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), L) != set.end(); }

int TitleSize(BYTE L) {
  if (In(L, {2, 8, 22, 25, 39})) return 25;
  if (L == 7) return 20;
  if (L == 10) return 24;
  if (In(L, {12, 16})) return 28;
  if (L == 19) return 26;
  if (L == 21) return 22;
  return 30;
}

int InstructionSize(BYTE L) {
  if (In(L, {2, 8, 25})) return 30;
  if (In(L, {6, 12, 16})) return 40;
  if (L == 10) return 27;
  if (In(L, {19, 21, 22})) return 35;
  return 45;
}

int BoxLineSize(BYTE L) {
  if (In(L, {2, 7})) return 20;
  if (In(L, {8, 12, 16, 22, 25})) return 18;
  if (L == 10) return 22;
  if (L == 19) return 21;
  return 24;
}

bool IsRightToLeft(BYTE L) { return L == 1 || L == 13 || L == 41; }

struct FaceChoice {
  const char16_t* face;
  BYTE charset;
};

FaceChoice FaceFor(BYTE L, INT nPlatform) {
  if (IsRightToLeft(L)) return {nPlatform == 3 ? u"Ms Sans Serif" : u"Microsoft Sans Serif", 178};
  switch (L) {
    case 8: return {u"Arial", 161};
    case 17: return {u"MS PGothic", 128};
    case 18: return {u"Gulim", 129};
    case 30: return {u"Microsoft Sans Serif", 222};
    case 192: return {u"SimSun", 134};
    case 193: return {u"MingLiU", 136};
    default: return {u"Arial", 0};
  }
}

// Truncation toward zero, as the page positions take it.
INT Trunc(double v) { return static_cast<INT>(v); }

// Truncation of a double coordinate; a value outside 32 bits becomes the
// smallest 32-bit value.
INT ArrowCoord(double v) {
  if (!(v >= static_cast<double>(std::numeric_limits<INT>::min()) &&
        v < static_cast<double>(std::numeric_limits<INT>::max()) + 1.0))
    return std::numeric_limits<INT>::min();
  return static_cast<INT>(v);
}

class PageDrawer {
 public:
  PageDrawer(CPDLInit& base, HDC hdc, const PageInputs& in, CApiPrinterData* pData, bool bNarrow, INT W, float sx,
             float sy)
      : m_base(base), m_hdc(hdc), m_pData(pData), m_bNarrow(bNarrow), m_W(W), m_sx(sx), m_sy(sy) {
    m_face = FaceFor(in.L, pData ? pData->GetPlatform() : 0);
  }

  INT X(double inches) const { return Trunc(inches * m_sx); }
  INT Y(double inches) const { return Trunc(inches * m_sy); }
  // A pixel value plus a distance: the pixel value is already whole.
  INT XFrom(INT px, double inches) const { return Trunc(px + inches * m_sx); }
  INT YFrom(INT px, double inches) const { return Trunc(px + inches * m_sy); }
  INT W() const { return m_W; }

  HFONT MakeFont(int nPoints, LONG lWeight) {
    LOGFONTW lf{};
    lf.lfHeight = Trunc(static_cast<double>(nPoints) * m_sy / 72.0f);
    lf.lfWeight = lWeight;
    lf.lfCharSet = m_face.charset;
    std::u16string face(m_face.face);
    std::copy_n(face.c_str(), std::min<size_t>(face.size() + 1, LF_FACESIZE), lf.lfFaceName);
    m_lFontHeight = lf.lfHeight;
    return CreateFontIndirectW(&lf);
  }

  // A text centred on the line at d pixels, in its own font.
  void Centred(UINT uId, int nPoints, LONG lWeight, INT d) {
    HFONT hFont = MakeFont(nPoints, lWeight);
    HGDIOBJ hOld = SelectObject(m_hdc, hFont);
    RECT rc{0, d - m_lFontHeight, m_W, d + m_lFontHeight};
    Draw(LoadText(m_pData, uId), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    SelectObject(m_hdc, hOld);
    DeleteObject(hFont);
  }

  void Draw(const std::u16string& text, RECT* prc, UINT uFormat) {
    if (text.empty()) return;
    if (m_bNarrow) {
      const std::string narrow = Narrow(text);
      DrawTextA(m_hdc, narrow.c_str(), static_cast<int>(narrow.size()), prc, uFormat);
    } else {
      DrawTextW(m_hdc, text.c_str(), static_cast<int>(text.size()), prc, uFormat);
    }
  }

  void Out(const std::u16string& text, INT x, INT y) {
    if (text.empty()) return;
    if (m_bNarrow) {
      const std::string narrow = Narrow(text);
      TextOutA(m_hdc, x, y, narrow.c_str(), static_cast<int>(narrow.size()));
    } else {
      TextOutW(m_hdc, x, y, text.c_str(), static_cast<int>(text.size()));
    }
  }

 private:
  std::string Narrow(const std::u16string& text) {
    auto buf = std::make_unique<char[]>(CPDLInit::kCopyStringABytes);
    return m_base.CopyStringA(buf.get(), text.c_str(), FALSE);
  }

  CPDLInit& m_base;
  HDC m_hdc;
  CApiPrinterData* m_pData;
  bool m_bNarrow;
  INT m_W;
  float m_sx, m_sy;
  FaceChoice m_face{};
  LONG m_lFontHeight = 0;
};

// ---- Command-language page

// A part of the page: a command as it stands, or a text that may be cut.
struct Piece {
  std::string bytes;
  bool bText;
};

// The text as the command language may carry it: no double quote,
// semicolon or control byte; double-byte characters stay whole.
std::string CleanText(const std::string& text, UINT uCodePage) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const BYTE b = static_cast<BYTE>(text[i]);
    if (uCodePage != 0 && IsDBCSLeadByteEx(uCodePage, b)) {
      if (i + 1 < text.size()) {
        out += text[i];
        out += text[i + 1];
      }
      ++i;  // a lead byte without its trail byte is dropped
      continue;
    }
    if (b == '"' || b == ';' || b < 0x20 || b == 0x7F) continue;
    out += text[i];
  }
  return out;
}

// The longest start of the text within cbMax bytes that ends on a
// character boundary.
size_t FitText(const std::string& text, size_t cbMax, UINT uCodePage) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = (uCodePage != 0 && IsDBCSLeadByteEx(uCodePage, static_cast<BYTE>(text[i]))) ? 2 : 1;
    if (i + n > cbMax || i + n > text.size()) break;
    i += n;
  }
  return i;
}

}  // namespace

void CPDLInit::DrawInstructionArrow(HDC hdc, INT x, INT y, FLOAT sx, FLOAT sy, bool bShortEdge) {
  const double X = x, Y = y, SX = sx, SY = sy;
  const double tipY = bShortEdge ? Y : Y + 1.25 * SY;
  const double baseY = bShortEdge ? Y + 0.5 * SY : Y + 0.75 * SY;
  const double shaftY = bShortEdge ? Y + 1.25 * SY : Y;
  const POINT pts[] = {
      {ArrowCoord(X), ArrowCoord(tipY)},
      {ArrowCoord(X + 0.5 * SX), ArrowCoord(baseY)},
      {ArrowCoord(X + 0.25 * SX), ArrowCoord(baseY)},
      {ArrowCoord(X + 0.25 * SX), ArrowCoord(shaftY)},
      {ArrowCoord(X - 0.25 * SX), ArrowCoord(shaftY)},
      {ArrowCoord(X - 0.25 * SX), ArrowCoord(baseY)},
      {ArrowCoord(X - 0.5 * SX), ArrowCoord(baseY)},
  };
  BeginPath(hdc);
  MoveToEx(hdc, pts[0].x, pts[0].y, nullptr);
  for (size_t i = 1; i < sizeof pts / sizeof pts[0]; ++i) LineTo(hdc, pts[i].x, pts[i].y);
  LineTo(hdc, pts[0].x, pts[0].y);
  CloseFigure(hdc);
  EndPath(hdc);
  FillPath(hdc);
}

bool CPDLInit::DrawManualDuplexInstructionPage(CApiPrintJob* pJob, CApiObjBitmap* pBitmap) {
  if (!pJob || !pBitmap) return false;
  const bool bNarrow = pJob->GetPlatform() == 3;
  CApiPrinterData* pData = pJob->GetPrinterData();
  const PageInputs in = ReadInputs(pJob);

  // Page size in device pixels, upright.
  const DWORD* pState = pJob->GetPageState();
  const INT nOrientation = pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 1;
  SIZEL size{0, 0};
  if (pData) pData->GetPaperSizeDevUnits(&size, nOrientation);
  const bool bExchanged = pData && pData->GetEffectiveOrientation(nOrientation) == 2;
  if (bExchanged) std::swap(size.cx, size.cy);
  const INT W = size.cx, H = size.cy;

  // The target takes the page surface's format.
  CApiObjBitmap* pPage = pJob->GetPageSurface();
  const BITMAPINFOHEADER* pPageHeader = pPage ? pPage->GetBitmapInfo() : nullptr;
  BITMAPINFOHEADER* pHeader = pBitmap->GetBitmapInfo();
  // A side of the lowest 32-bit value has no magnitude to exchange.
  if (!pPageHeader || !pHeader || W <= 0 || H <= 0 || pPageHeader->biWidth == INT32_MIN ||
      pPageHeader->biHeight == INT32_MIN) {
    DebugPrint("CPDLInit::DrawManualDuplexInstructionPage(): no page surface or page size\n");
    return false;
  }
  *pHeader = *pPageHeader;
  const DWORD dwColors = std::min<DWORD>(pPageHeader->biClrUsed, 256);
  if (dwColors && pPage->GetColorTable() && pBitmap->GetColorTable())
    std::memcpy(pBitmap->GetColorTable(), pPage->GetColorTable(), dwColors * sizeof(RGBQUAD));
  if (bExchanged) {
    // Rows keep their direction (a top-down surface stays top-down).
    const LONG lRows = pPageHeader->biWidth;
    pHeader->biWidth = std::abs(pPageHeader->biHeight);
    pHeader->biHeight = pPageHeader->biHeight < 0 ? -lRows : lRows;
  }

  CApiRender* pRender = pJob->GetRenderObject();
  if (!pRender) return false;
  pRender->SetDirty();
  HBITMAP hBitmap = pBitmap->GetBitmapHandle();
  if (!hBitmap) return false;
  if (void* pBits = pBitmap->GetBits()) std::memset(pBits, 0xFF, pBitmap->GetBitmapInfo()->biSizeImage);

  const float sx = static_cast<float>(W) / 8.5f;
  const float sy = static_cast<float>(H) / 11.0f;
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) return false;
  HGDIOBJ hOldBitmap = SelectObject(hdc, hBitmap);
  SetTextColor(hdc, RGB(0, 0, 0));
  // Text cells leave what lies under them: a long text must not erase the
  // boxes' outlines.
  SetBkMode(hdc, TRANSPARENT);
  HPEN hPen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HBRUSH hBlack = CreateSolidBrush(RGB(0, 0, 0));
  HBRUSH hWhite = CreateSolidBrush(RGB(255, 255, 255));
  HGDIOBJ hOldPen = SelectObject(hdc, hPen);
  HGDIOBJ hOldBrush = SelectObject(hdc, hWhite);

  PageDrawer d(*this, hdc, in, pData, bNarrow, W, sx, sy);
  // Title and rule.
  d.Centred(kTextTitle, TitleSize(in.L), FW_BOLD, d.Y(1.25));
  const INT left = d.X(0.625), right = d.XFrom(W, -0.625);
  RECT rule{left, d.Y(1.5), right, d.YFrom(d.Y(1.5), 0.1875)};
  FillRect(hdc, &rule, hBlack);
  // The upper box with its shadow.
  auto box = [&](double top, double height) {
    const INT shadowTop = d.Y(top + 0.05);
    RECT shadow{d.X(0.675), shadowTop, d.XFrom(W, -0.575), d.YFrom(shadowTop, height)};
    FillRect(hdc, &shadow, hBlack);
    const INT boxTop = d.Y(top);
    Rectangle(hdc, left, boxTop, right, d.YFrom(boxTop, height));
  };
  box(2.0, 1.5);
  d.Centred(in.bShort ? kTextShortEdge : kTextLongEdge, InstructionSize(in.L), FW_BOLD, d.Y(2.5));
  d.Centred(kTextNote, 20, FW_NORMAL, d.Y(3.125));
  // Six arrows in grey.
  HBRUSH hGrey = CreateSolidBrush(RGB(105, 105, 105));
  SelectObject(hdc, hGrey);
  const INT half = W / 2;
  const struct {
    INT x;
    double top;
  } arrows[] = {{half, 4.0},
                {d.XFrom(half, -1.25), 5.25},
                {d.XFrom(half, 1.25), 5.25},
                {d.XFrom(half, -2.5), 6.5},
                {half, 6.5},
                {d.XFrom(half, 2.5), 6.5}};
  for (const auto& a : arrows) DrawInstructionArrow(hdc, a.x, d.Y(a.top), sx, sy, in.bShort);
  SelectObject(hdc, hWhite);
  DeleteObject(hGrey);
  // The lower box and its four lines.
  box(8.0, 1.875);
  HFONT hFont = d.MakeFont(BoxLineSize(in.L), FW_NORMAL);
  HGDIOBJ hOldFont = SelectObject(hdc, hFont);
  INT y = d.Y(8.125);
  for (UINT i = 0; i < 4; ++i) {
    const std::u16string text = LoadText(pData, kTextBoxLine1 + i);
    if (IsRightToLeft(in.L)) {
      RECT rc{left, y, d.XFrom(W, -1.125), d.YFrom(y, 0.1875)};
      d.Draw(text, &rc, DT_RIGHT | DT_RTLREADING | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    } else {
      d.Out(text, d.X(1.0), y);
    }
    y = d.YFrom(y, 0.375);
  }
  SelectObject(hdc, hOldFont);
  DeleteObject(hFont);
  SelectObject(hdc, hOldPen);
  SelectObject(hdc, hOldBrush);
  DeleteObject(hPen);
  DeleteObject(hBlack);
  DeleteObject(hWhite);
  SelectObject(hdc, hOldBitmap);
  DeleteDC(hdc);
  return true;
}

bool CPDLInit::SendManualDuplexInstructionPage(CApiPrintJob* pJob) {
  if (!pJob) return true;
  CApiPrinterData* pData = pJob->GetPrinterData();
  const PageInputs in = ReadInputs(pJob);
  const BYTE L = in.L;
  const bool bG = In(L, {7, 10, 12, 16, 19, 22});
  const UINT uOffset = bG ? 0 : kAltTextOffset;
  // Sizes: title, instruction, note, box lines.
  int sizes[4] = {30, 45, 20, 24};
  if (L == 7) sizes[0] = 20, sizes[1] = 45, sizes[2] = 20, sizes[3] = 20;
  else if (L == 10) sizes[0] = 24, sizes[1] = 27, sizes[2] = 19, sizes[3] = 22;
  else if (L == 12 || L == 16) sizes[0] = 28, sizes[1] = 40, sizes[2] = 20, sizes[3] = 18;
  else if (L == 19) sizes[0] = 26, sizes[1] = 35, sizes[2] = 20, sizes[3] = 21;
  else if (L == 22) sizes[0] = 28, sizes[1] = 37, sizes[2] = 18, sizes[3] = 18;

  auto buf = std::make_unique<char[]>(kCopyStringABytes);
  auto text = [&](UINT uId) {
    const std::u16string wide = LoadText(pData, uId + uOffset);
    return CleanText(CopyStringA(buf.get(), wide.c_str(), FALSE), m_dwCodePage);
  };
  std::vector<Piece> pieces;
  auto cmd = [&](const std::string& s) { pieces.push_back({s, false}); };
  auto font = [&](int nSize) { cmd("SFNT 'Arial', " + std::to_string(nSize) + ";"); };
  auto textCommand = [&](UINT uId, const char* pszClose) {
    cmd("TEXT \"");
    pieces.push_back({text(uId), true});
    cmd(pszClose);
  };

  cmd("!R! RES; UNIT C;");
  cmd("CSET  9U;");
  cmd("MZP 3.5, 3;");
  font(sizes[0]);
  textCommand(kTextTitle, " \";");
  for (const char* s : {"MZP 1, 3.25;", "BOX 18.5, 0.3; BLK 18.5, 0.5; PAT 9;", "MZP 1, 4.5;", "BOX 18.5, 4;",
                        "MZP 1.1, 8.5; SPD 0.15; ", "DRP 18.5, 0, 0, -3.9;", "MZP 3, 6.5; "})
    cmd(s);
  font(sizes[1]);
  textCommand(in.bShort ? kTextShortEdge : kTextLongEdge, "\";");
  cmd("MZP 6, 7.5;");
  font(sizes[2]);
  textCommand(in.bShort ? kTextQuillcodeShortNote : kTextNote, "\";");
  static const char* const kLongPositions[] = {"PMZP 10.5, 12.5;", "PMZP 7, 15;",    "PMZP 14, 15;",
                                               "PMZP 4, 18;",      "PMZP 10.5, 18;", "PMZP 16.5, 18;"};
  static const char* const kShortPositions[] = {"PMZP 10.5, 9;", "PMZP 7, 12;",    "PMZP 14, 12;",
                                                "PMZP 4, 15;",   "PMZP 10.5, 15;", "PMZP 16.5, 15;"};
  static const char* const kLongOutline[] = {"PDRP 1.25,  -1.5, -0.75, 0,", "0,  -1.5, -1,    0,",
                                             "0,   1.5, -0.75, 0,", "1.25,   1.5;"};
  static const char* const kShortOutline[] = {"PDRP 1,  1.5,  -0.5, 0,", "0,  1.5,    -1, 0,", "0, -1.5,  -0.5, 0,",
                                              "1, -1.5;"};
  for (int i = 0; i < 6; ++i) {
    cmd("NEWP;");
    cmd(in.bShort ? kShortPositions[i] : kLongPositions[i]);
    for (const char* s : in.bShort ? kShortOutline : kLongOutline) cmd(s);
    if (i == 0) cmd("GPAT 0.875; FILL;");
    else if (i < 3) cmd("GPAT 0.625; FILL;");
    else if (i == 3 && !in.bShort) cmd("GPAT 0.375;  FILL;");
    else cmd("GPAT 0.375; FILL;");
  }
  cmd("SLS 0.8;");
  font(sizes[3]);
  cmd("MZP \t1, 20; SPD 0.02; BOX 18.5, 5;");
  cmd("MZP 1.1, 25; SPD 0.15;");
  cmd("DRP 18.45, 0, 0, -4.9;");
  static const char* const kLinePositions[] = {"MZP 1.8, 21; ", "MZP 1.8, 22; ", "MZP 1.8, 23; ", "MZP 1.8, 24; "};
  for (UINT i = 0; i < 4; ++i) {
    cmd(kLinePositions[i]);
    textCommand(kTextBoxLine1 + i, "\";");
  }
  cmd("PAGE; EXIT; ");

  // Commands always go out whole; the texts share what is left of the
  // buffer, in order, each cut at a character boundary when it would not fit.
  size_t cbFixed = 0;
  for (const Piece& p : pieces)
    if (!p.bText) cbFixed += p.bytes.size();
  size_t cbLeft = kInstructionPageBufferSize - 1 > cbFixed ? kInstructionPageBufferSize - 1 - cbFixed : 0;
  std::string page;
  page.reserve(kInstructionPageBufferSize);
  for (const Piece& p : pieces) {
    if (!p.bText) {
      page += p.bytes;
      continue;
    }
    const size_t n = FitText(p.bytes, cbLeft, m_dwCodePage);
    if (n < p.bytes.size()) DebugPrint("CPDLInit::SendManualDuplexInstructionPage(): a text was cut to fit the page\n");
    page.append(p.bytes, 0, n);
    cbLeft -= n;
  }
  pJob->WritePrinterData(page.data(), static_cast<DWORD>(page.size()));
  return true;
}
