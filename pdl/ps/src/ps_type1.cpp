// Type 1 downloads of outline fonts: every character's outline (segment
// records in sixteenths of a device pixel, y down) becomes an encrypted
// Type 1 charstring, which the operator writer places into the block font
// that holds the character.
//
// The outline records come from the application's glyphs: a record that
// claims more points than its bytes hold ends the outline; a singular font
// transform or a Bézier record with a broken point count is reported to the
// debug output (never into the job, where it would corrupt the font); a
// charstring too long for its 16-bit length defines the character without
// one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/print_job_api.h"
#include "pdl/ps/ps_font.h"
#include "pdl/ps/tpdl_printer.h"

namespace {

constexpr DWORD kRecStart = 0x10;
constexpr DWORD kRecBezier = 0x4;
constexpr DWORD kRecHidden = 0x8 | 0x2000 | 0x4000 | 0x8000;
constexpr DWORD kRecClose = 0x80;
constexpr DWORD kRecLast = 0x100;
constexpr size_t kFirstBlock = 2048;
constexpr size_t kMaxCharString = 65535;

INT Saturate(int64_t v) {
  return static_cast<INT>(std::clamp<int64_t>(v, std::numeric_limits<INT>::min(), std::numeric_limits<INT>::max()));
}

INT Clamp16(INT v) { return std::clamp(v, -32768, 32767); }

// Float to integer, truncated toward zero; out-of-range values are held at
// the limits and a value that is no number gives 0.
INT TruncToInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return std::numeric_limits<INT>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<INT>::min();
  return static_cast<INT>(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Charstring encoding

void CPSFont::AddCharStringNumber(std::vector<BYTE>* pBuffer, INT v) {
  std::vector<BYTE>& b = *pBuffer;
  if (v >= -107 && v <= 107) {
    b.push_back(static_cast<BYTE>(v + 139));
  } else if (v >= 108 && v <= 1131) {
    b.push_back(static_cast<BYTE>(((v - 108) >> 8) + 247));
    b.push_back(static_cast<BYTE>((v - 108) & 0xFF));
  } else if (v >= -1131 && v <= -108) {
    b.push_back(static_cast<BYTE>(((-v - 108) >> 8) + 251));
    b.push_back(static_cast<BYTE>((-v - 108) & 0xFF));
  } else {
    const uint32_t u = static_cast<uint32_t>(v);
    b.push_back(255);
    b.push_back(static_cast<BYTE>(u >> 24));
    b.push_back(static_cast<BYTE>(u >> 16));
    b.push_back(static_cast<BYTE>(u >> 8));
    b.push_back(static_cast<BYTE>(u));
  }
}

void CPSFont::AddCharStringOp(std::vector<BYTE>* pBuffer, INT nOp, INT nArgs, const INT* pArgs) {
  if (nOp == kOpBegin) {
    static const BYTE kLead[4] = {0x47, 0x24, 0xB5, 0xCA};
    pBuffer->insert(pBuffer->end(), kLead, kLead + 4);
    return;
  }
  INT a[6] = {};
  for (INT i = 0; i < nArgs && i < 6; ++i) a[i] = pArgs[i];
  INT args[6];
  INT n = nArgs;
  std::copy(a, a + 6, args);
  switch (nOp) {
    case kOpRLineTo:
      if (a[1] == 0) nOp = kOpHLineTo, n = 1, args[0] = a[0];
      else if (a[0] == 0) nOp = kOpVLineTo, n = 1, args[0] = a[1];
      break;
    case kOpRMoveTo:
      if (a[1] == 0) nOp = kOpHMoveTo, n = 1, args[0] = a[0];
      else if (a[0] == 0) nOp = kOpVMoveTo, n = 1, args[0] = a[1];
      break;
    case kOpSbw:
      if (a[1] == 0 && a[3] == 0) nOp = kOpHsbw, n = 2, args[0] = a[0], args[1] = a[2];
      break;
    case kOpRRCurveTo:
      if (a[1] == 0 && a[4] == 0) {
        nOp = kOpHVCurveTo, n = 4;
        args[0] = a[0], args[1] = a[2], args[2] = a[3], args[3] = a[5];
      } else if (a[0] == 0 && a[5] == 0) {
        nOp = kOpVHCurveTo, n = 4;
        args[0] = a[1], args[1] = a[2], args[2] = a[3], args[3] = a[4];
      }
      break;
    default:
      break;
  }
  for (INT i = 0; i < n && i < 6; ++i) AddCharStringNumber(pBuffer, args[i]);
  if (nOp >= 256) {
    pBuffer->push_back(static_cast<BYTE>(nOp >> 8));
    pBuffer->push_back(static_cast<BYTE>(nOp & 0xFF));
  } else {
    pBuffer->push_back(static_cast<BYTE>(nOp));
  }
  if (nOp == kOpEndChar) EexecEncrypt(pBuffer->data(), pBuffer->size(), 4330);
}

WORD CPSFont::EexecEncrypt(BYTE* pData, size_t cbData, WORD wR) {
  uint32_t r = wR;
  for (size_t i = 0; i < cbData; ++i) {
    const BYTE c = static_cast<BYTE>(pData[i] ^ (r >> 8));
    r = ((c + r) * 52845u + 22719u) & 0xFFFF;
    pData[i] = c;
  }
  return static_cast<WORD>(r);
}

// ---------------------------------------------------------------------------
// Matrices and points

bool CPSFont::InvertMatrix(FLOAT* pOut, const FLOAT* m) {
  const float det = m[0] * m[3] - m[1] * m[2];
  if (det == 0.0f || !std::isfinite(det)) {
    static const FLOAT kIdentity[6] = {1, 0, 0, 1, 0, 0};
    std::copy(kIdentity, kIdentity + 6, pOut);
    DebugPrint("JACKPOT!!! Matrix Inversion\n");
    return false;
  }
  pOut[0] = m[3] / det;
  pOut[1] = m[1] / det;
  pOut[2] = m[2] / det;
  pOut[3] = m[0] / det;
  pOut[4] = (m[2] * m[5] - m[3] * m[4]) / det;
  pOut[5] = (m[0] * m[5] - m[1] * m[4]) / det;
  return true;
}

void CPSFont::TransformPoints(const FLOAT* pW, POINT* pPoints, size_t nCount, INT nDivisor) {
  const float div = nDivisor ? static_cast<float>(nDivisor) : 1.0f;
  for (size_t i = 0; i < nCount; ++i) {
    const float x = static_cast<float>(pPoints[i].x), y = static_cast<float>(pPoints[i].y);
    pPoints[i].x = TruncToInt((x * pW[0] + y * pW[2]) / div);
    pPoints[i].y = TruncToInt((x * pW[1] + y * pW[3]) / div);
  }
}

// ---------------------------------------------------------------------------
// Characters

void CPSFont::DownloadType1Char(CTpdlPrinter* pPrinter, const Type1Metrics& metrics, const BYTE* pOutline,
                                const FLOAT* pCharMatrix, const FLOAT* pW, INT cbOutline, WORD wCode) {
  if (cbOutline < 0 || !pOutline) {
    pPrinter->AddType1Glyph(wCode, 6, pCharMatrix, 0, nullptr);
    return;
  }
  std::vector<BYTE> cs;
  cs.reserve(kFirstBlock);
  AddCharStringOp(&cs, kOpBegin, 0, nullptr);
  POINT p{-metrics.lLeftOffset, 0};
  if (metrics.lLeftOffset == std::numeric_limits<INT>::min()) p.x = std::numeric_limits<INT>::max();
  TransformPoints(pW, &p, 1, 10);
  const INT wx = static_cast<SHORT>(TruncToInt(static_cast<float>(metrics.sAdvanceX) * pW[0]));
  const INT wy = static_cast<SHORT>(TruncToInt(static_cast<float>(-metrics.sAdvanceY) * pW[3]));
  {
    const INT a[4] = {p.x, p.y, wx, wy};
    AddCharStringOp(&cs, kOpSbw, 4, a);
  }
  const size_t cb = static_cast<size_t>(cbOutline);
  std::vector<POINT> pts;
  for (size_t at = 0; at + 8 <= cb;) {
    DWORD flags, count;
    std::memcpy(&flags, pOutline + at, 4);
    std::memcpy(&count, pOutline + at + 4, 4);
    if (static_cast<uint64_t>(count) * 8 > cb - at - 8) break;  // more points than bytes: the outline ends
    pts.resize(count);
    for (DWORD i = 0; i < count; ++i) {
      std::memcpy(&pts[i].x, pOutline + at + 8 + 8 * i, 4);
      std::memcpy(&pts[i].y, pOutline + at + 12 + 8 * i, 4);
    }
    at += 8 + static_cast<size_t>(count) * 8;
    TransformPoints(pW, pts.data(), pts.size(), 10);
    size_t first = 0;
    if ((flags & kRecStart) && count) {
      POINT q{Clamp16(pts[0].x), Clamp16(pts[0].y)};
      const INT a[2] = {Saturate(int64_t{q.x} - p.x), Saturate(int64_t{p.y} - q.y)};
      AddCharStringOp(&cs, kOpRMoveTo, 2, a);
      p = q;
      first = 1;
    }
    const size_t rest = count - first;
    if (flags & kRecBezier) {
      if (rest % 3 != 0) {
        DebugPrint("JACKPOT!!! DownloadType1Char Incorrect number of points.\n");
        return;  // the character is not sent
      }
      for (size_t i = first; i < count; i += 3) {
        POINT c1 = pts[i], c2 = pts[i + 1], e = pts[i + 2];
        for (POINT* q : {&c1, &c2, &e}) {
          q->x = std::min(q->x, 32767);
          q->y = std::min(q->y, 32767);
        }
        const INT a[6] = {Saturate(int64_t{c1.x} - p.x), Saturate(int64_t{p.y} - c1.y),
                          Saturate(int64_t{c2.x} - c1.x), Saturate(int64_t{c1.y} - c2.y),
                          Saturate(int64_t{e.x} - c2.x),  Saturate(int64_t{c2.y} - e.y)};
        AddCharStringOp(&cs, kOpRRCurveTo, 6, a);
        p = e;
      }
    } else if (!(flags & kRecHidden)) {
      for (size_t i = first; i < count; ++i) {
        const POINT q{Clamp16(pts[i].x), Clamp16(pts[i].y)};
        const INT a[2] = {Saturate(int64_t{q.x} - p.x), Saturate(int64_t{p.y} - q.y)};
        AddCharStringOp(&cs, kOpRLineTo, 2, a);
        p = q;
      }
    }
    if (flags & kRecClose) AddCharStringOp(&cs, kOpClosePath, 0, nullptr);
    if (flags & kRecLast) break;
  }
  AddCharStringOp(&cs, kOpEndChar, 0, nullptr);
  if (cs.size() > kMaxCharString) {
    // Its length would not survive the 16-bit count: defined without one.
    DebugPrint("CPSFont::DownloadType1Char(): charstring of %u bytes for code %u not sent\n",
               static_cast<unsigned>(cs.size()), static_cast<unsigned>(wCode));
    pPrinter->AddType1Glyph(wCode, 6, pCharMatrix, 0, nullptr);
    return;
  }
  pPrinter->AddType1Glyph(wCode, 6, pCharMatrix, static_cast<DWORD>(cs.size()), cs.data());
}

INT CPSFont::DownloadType1Font(CTpdlPrinter* pPrinter, WCHAR* pBuffer, const TextOutEvent* pText,
                               const WORD* pCodes) {
  CApiObjFont* pFont = pText->pFont;
  FontDescription* d = pFont->GetFontInfo();
  const DWORD count = pText->pText ? std::min(pText->dwTextLength, pText->dwGlyphCount) : 0;
  for (DWORD i = 0; i < count; ++i) pBuffer[i] = pText->pText[i];
  pBuffer[count] = 0;
  std::vector<WORD> q;
  if (pCodes) {
    for (size_t i = 0; pCodes[i] && i < 0xFFFF; ++i) q.push_back(pCodes[i]);
  } else {
    q.assign(pBuffer, pBuffer + count);
  }
  const size_t nCodes = q.size();
  q.resize(nCodes + 2, 0);
  pPrinter->SetDownloadKind(pFont, CTpdlPrinter::kKindType1);
  size_t n = count;
  if (pText->pPositions) {
    pPrinter->FilterGlyphsForDownload(pFont, q.data(), false, 0);
    if (!pCodes) {
      size_t i = 0;
      for (; q[i]; ++i) pBuffer[i] = q[i];
      pBuffer[i] = 0;
      n = i;
    }
  }
  n = std::min(n, pCodes ? nCodes : n);
  if (n == 0 && (d->dwFlags & (1u << 4))) n = 1;  // the code 0 is tried
  if (n == 0) return 1;

  FLOAT t[6] = {d->xform.eM11, d->xform.eM12, d->xform.eM21, d->xform.eM22, d->xform.eDx, d->xform.eDy};
  if (d->lEscapement == 900 || d->lEscapement == -900) {
    const FLOAT m11 = std::fabs(t[1]), m22 = std::fabs(t[2]);
    t[0] = m11;
    t[3] = m22;
    t[1] = t[2] = 0;
  }
  FLOAT w[6];
  InvertMatrix(w, t);

  auto glyphOf = [&](WORD c) { return m_pFontJob ? m_pFontJob->FindGlyphObject(d->dwFontId, c) : nullptr; };
  size_t firstFound = n;
  for (size_t i = 0; i < n && firstFound == n; ++i)
    if (glyphOf(q[i])) firstFound = i;
  if (firstFound == n) return 1;

  pPrinter->BeginFontDownload(pFont, pCodes != nullptr);
  const FLOAT h = static_cast<FLOAT>(EmHeight(d));
  const FLOAT charMatrix[6] = {0.625f / h, 0, 0, 0.625f / h, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    CApiObjGlyph* pGlyph = glyphOf(q[i]);
    if (!pGlyph) continue;
    Type1Metrics metrics;
    if (pText->pGlyphIndexes && pText->pGlyphMetrics && pText->pText) {
      for (DWORD j = 0; j < count; ++j) {
        if (pText->pText[j] != q[i]) continue;
        const BYTE* r = pText->pGlyphMetrics + 20 * static_cast<size_t>(j);
        std::memcpy(&metrics.lLeftOffset, r + 8, 4);
        std::memcpy(&metrics.sAdvanceX, r + 16, 2);
        std::memcpy(&metrics.sAdvanceY, r + 18, 2);
        break;
      }
    }
    const BYTE* pOutline = pGlyph->GetOutlineData();
    const DWORD cb = pGlyph->GetOutlineSize();
    const INT cbOutline = (!pOutline || cb == 0xFFFFFFFF || cb > 0x7FFFFFFF) ? -1 : static_cast<INT>(cb);
    DownloadType1Char(pPrinter, metrics, pOutline, charMatrix, w, cbOutline, q[i]);
  }
  pPrinter->EndFontDownload();
  return 1;
}

INT CPSFont::EmHeight(const FontDescription* d) {
  if (!d) return 1;
  const int64_t h = d->lHeight < 0 ? -int64_t{d->lHeight} : int64_t{d->lHeight};
  if (h > 0) return static_cast<INT>(std::min<int64_t>(h, 0x7FFFFFFF));
  const float z = d->fPointSize;
  if (z >= 1.0f && z < 1e9f) return static_cast<INT>(z);
  return 1;
}
