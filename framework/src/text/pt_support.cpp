// The PrintTicket code's support helpers (the PJL text test is in
// pjl_text.cpp).
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/modeldata/reg_read.h"
#include "framework/pjl_text.h"
#include "framework/printer_data.h"
#include "platform/locale.h"
#include "platform/no_coverage.h"
#include "platform/strings.h"

#define ZV_DEBUG_PREFIX "Jt User  : "
#include "framework/debug.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Each character's six bits; kDecodeSkip for a character outside the
// alphabet (skipped), kDecodeEnd for the terminating zero.
constexpr BYTE kDecodeSkip = 64;
constexpr BYTE kDecodeEnd = 65;
constexpr auto kDecode = [] {
  std::array<BYTE, 256> table{};
  for (BYTE& d : table) d = kDecodeSkip;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<BYTE>(i);
  table[0] = kDecodeEnd;
  return table;
}();

// Encodes n whole groups of three bytes into 4 n characters.
ZV_NO_COVERAGE void EncodeBase64Groups(const BYTE* p, DWORD n, char* d) {
  for (; n > 0; --n, p += 3, d += 4) {
    const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    d[0] = kAlphabet[(v >> 18) & 63];
    d[1] = kAlphabet[(v >> 12) & 63];
    d[2] = kAlphabet[(v >> 6) & 63];
    d[3] = kAlphabet[v & 63];
  }
}

// Decodes up to n groups of four alphabet characters into three bytes each,
// stopping before the first group that holds anything else; the groups
// decoded. Nothing after a terminating zero is read.
ZV_NO_COVERAGE DWORD DecodeBase64Groups(const char* s, DWORD n, BYTE* out) {
  DWORD done = 0;
  for (; done < n; ++done, s += 4, out += 3) {
    BYTE six[4];
    int got = 0;
    for (; got < 4; ++got) {
      six[got] = kDecode[static_cast<unsigned char>(s[got])];
      if (six[got] >= 64) break;
    }
    if (got < 4) break;
    const uint32_t v = (uint32_t{six[0]} << 18) | (uint32_t{six[1]} << 12) | (uint32_t{six[2]} << 6) | six[3];
    out[0] = static_cast<BYTE>(v >> 16);
    out[1] = static_cast<BYTE>(v >> 8);
    out[2] = static_cast<BYTE>(v);
  }
  return done;
}

UINT ResolveCodePage(int nCodePage) {
  if (nCodePage == -1) return CPTPCSupport::GetCodePage(CPTPCSupport::GetUILangID(1));
  return static_cast<UINT>(nCodePage);
}

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

CPTPCSupport::~CPTPCSupport() { delete[] m_pBuffer; }

PrivateBlockHeader* CPTPCSupport::FindPrivateData(DEVMODEW* pDevMode, WORD wId, WORD wSubId) {
  if (!pDevMode) return nullptr;
  PrivateBlockWalk rule;
  rule.headerRule = PrivateBlockHeaderRule::kOffsetBeforeEnd;
  rule.bEndBeforeAreaEnd = false;
  return WalkPrivateBlocks(GetPrivateArea(pDevMode), pDevMode->dmDriverExtra, wId, wSubId, rule).pBlock;
}

LANGID CPTPCSupport::GetUILangID(int /*nKind*/) {
  char text[16] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, text, sizeof text) <= 0) return 1033;
  char* end = nullptr;
  unsigned long id = std::strtoul(text, &end, 16);
  if (end == text) return 1033;
  return static_cast<LANGID>(id);
}

UINT CPTPCSupport::GetCodePage(LANGID wLang) {
  struct Row {
    BYTE primary;
    UINT codePage;
  };
  static constexpr Row kRows[] = {
      {1, 1256},  {41, 1256}, {2, 1251},  {25, 1251}, {3, 1252},  {6, 1252},  {7, 1252},  {9, 1252},  {10, 1252},
      {11, 1252}, {12, 1252}, {16, 1252}, {19, 1252}, {20, 1252}, {22, 1252}, {29, 1252}, {5, 1250},  {14, 1250},
      {21, 1250}, {8, 1253},  {13, 1255}, {17, 932},  {18, 949},  {27, 852},  {30, 874},  {31, 1254}, {39, 1257},
      {42, 1258},
  };
  const BYTE primary = static_cast<BYTE>(wLang & 0xFF);
  for (const Row& r : kRows)
    if (r.primary == primary) return r.codePage;
  return GetACP();
}

WCHAR* CPTPCSupport::CopyString(WCHAR* pszDest, size_t cchDest, const char* pszSrc, int bConvert, int nCodePage) {
  if (!pszDest || cchDest == 0) return pszDest;
  pszDest[0] = 0;
  if (!pszSrc) return pszDest;
  const int cchMax = cchDest > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(cchDest);
  if (!bConvert) {
    size_t n = 0;
    for (; pszSrc[n] && n + 1 < cchDest; ++n)
      pszDest[n] = static_cast<WCHAR>(static_cast<int16_t>(static_cast<signed char>(pszSrc[n])));
    pszDest[n] = 0;
    return pszDest;
  }
  const UINT cp = ResolveCodePage(nCodePage);
  const int need = MultiByteToWideChar(cp, 0, pszSrc, -1, nullptr, 0);
  bool ok = need > 0;
  if (ok && need <= cchMax) {
    ok = MultiByteToWideChar(cp, 0, pszSrc, -1, pszDest, cchMax) > 0;
  } else if (ok) {
    std::vector<WCHAR> whole(static_cast<size_t>(need));
    ok = MultiByteToWideChar(cp, 0, pszSrc, -1, whole.data(), need) > 0;
    if (ok) {
      size_t n = cchDest - 1;
      if (n > 0 && IsHighSurrogate(whole[n - 1])) --n;  // keep pairs whole
      std::memcpy(pszDest, whole.data(), n * sizeof(WCHAR));
      pszDest[n] = 0;
    }
  }
  if (!ok) {
    pszDest[0] = 0;
    DebugPrint("CPTPCSupport::CopyString(): Error - Could not convert the string!\n");
  }
  return pszDest;
}

char* CPTPCSupport::CopyStringToMultiByte(char* pszDest, size_t cbDest, const WCHAR* pszSrc, int bConvert,
                                          int nCodePage) {
  if (!pszDest || cbDest == 0) return pszDest;
  pszDest[0] = 0;
  if (!pszSrc) return pszDest;
  if (!bConvert) {
    size_t n = 0;
    for (; pszSrc[n] && n + 1 < cbDest; ++n) pszDest[n] = static_cast<char>(pszSrc[n] & 0xFF);
    pszDest[n] = 0;
    return pszDest;
  }
  const UINT cp = ResolveCodePage(nCodePage);
  size_t cch = 0;
  while (pszSrc[cch] && cch < 0x7FFFFFFF) ++cch;
  const int room = cbDest - 1 > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(cbDest - 1);
  auto bytesFor = [&](size_t n) {
    return n == 0 ? 0 : WideCharToMultiByte(cp, 0, pszSrc, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  };
  // The longest run of whole characters whose bytes fit.
  size_t n = cch;
  if (bytesFor(n) > room || (n > 0 && bytesFor(n) == 0)) {
    size_t lo = 0, hi = cch;
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      int b = bytesFor(mid);
      if (b > 0 && b <= room)
        lo = mid;
      else
        hi = mid - 1;
    }
    n = lo;
    if (n > 0 && IsHighSurrogate(pszSrc[n - 1])) --n;
  }
  if (n == 0) return pszDest;
  const int written =
      WideCharToMultiByte(cp, 0, pszSrc, static_cast<int>(n), pszDest, room, nullptr, nullptr);
  pszDest[written > 0 ? written : 0] = 0;
  return pszDest;
}

DWORD CPTPCSupport::GetBase64Length(DWORD cb, DWORD dwFlags) {
  if (cb > 0x1FFFFFFF) return 0;
  DWORD a = cb * 4 / 3;
  if (!(dwFlags & kBase64NoPad)) a += cb % 3;
  const DWORD before = a;
  if ((a % 76) % 4 != 0) a += 4 - (a % 4);
  if (!(dwFlags & kBase64NoCrLf)) a += 2 * (before / 76 + 1);
  return a;
}

int CPTPCSupport::EncodeBase64(const BYTE* pData, DWORD cb, char* pszText, DWORD* pcch, DWORD dwFlags) {
  if (!pData || !pszText || !pcch) return 0;
  const DWORD need = GetBase64Length(cb, dwFlags);
  if ((need == 0 && cb != 0) || *pcch < need) return 0;
  const DWORD cap = *pcch;
  const bool lines = !(dwFlags & kBase64NoCrLf);
  const bool pad = !(dwFlags & kBase64NoPad);
  const DWORD groups = cb / 3;
  const DWORD rest = cb % 3;
  // Every line of 19 groups is followed by CR LF; the break after the last
  // line goes only when that line is full.
  const DWORD out = 4 * groups + (lines ? 2 * (groups / 19) : 0) + (rest == 0 ? 0 : pad ? 4 : rest + 1);
  if (out > cap) return 0;  // cannot happen with the length above
  char* d = pszText;
  const BYTE* p = pData;
  for (DWORD g = 0; g < groups;) {
    const DWORD line = lines ? (groups - g < 19 ? groups - g : 19) : groups - g;
    EncodeBase64Groups(p, line, d);
    p += 3 * line;
    d += 4 * line;
    g += line;
    if (lines && line == 19) {
      *d++ = '\r';
      *d++ = '\n';
    }
  }
  if (rest) {
    const uint32_t v = (uint32_t{p[0]} << 16) | (rest == 2 ? uint32_t{p[1]} << 8 : 0);
    *d++ = kAlphabet[(v >> 18) & 63];
    *d++ = kAlphabet[(v >> 12) & 63];
    if (rest == 2) *d++ = kAlphabet[(v >> 6) & 63];
    if (pad) {
      *d++ = '=';
      if (rest == 1) *d++ = '=';
    }
  }
  if (out < cap) pszText[out] = 0;
  *pcch = out;
  return 1;
}

int CPTPCSupport::DecodeBase64Char(char c) {
  const BYTE d = kDecode[static_cast<unsigned char>(c)];
  return d < 64 ? d : -1;
}

int CPTPCSupport::DecodeBase64(const char* pszText, DWORD cch, BYTE* pData, DWORD* pcb) {
  if (!pszText || !pcb) return 0;
  const DWORD cap = pData ? *pcb : 0;
  bool storing = pData != nullptr;
  DWORD total = 0;
  uint32_t acc = 0;
  int k = 0;
  auto flush = [&]() {
    const DWORD bytes = static_cast<DWORD>(6 * k / 8);
    const uint32_t v = acc << (6 * (4 - k));
    if (storing && total + bytes <= cap) {
      for (DWORD i = 0; i < bytes; ++i) pData[total + i] = static_cast<BYTE>(v >> (16 - 8 * i));
    } else {
      storing = false;
    }
    total += bytes;
    acc = 0;
    k = 0;
  };
  DWORD i = 0;
  while (i < cch) {
    // Whole groups of four alphabet characters go in one step while they
    // fit; anything else (a space, a line break, a stray character, the
    // padding, the end) one character at a time.
    if (k == 0 && storing) {
      const DWORD fit = (cap - total) / 3;
      const DWORD done = DecodeBase64Groups(pszText + i, (cch - i) / 4 < fit ? (cch - i) / 4 : fit, pData + total);
      i += 4 * done;
      total += 3 * done;
      if (i >= cch) break;
    }
    const BYTE d = kDecode[static_cast<unsigned char>(pszText[i])];
    if (d == kDecodeEnd) break;
    ++i;
    if (d == kDecodeSkip) continue;
    acc = (acc << 6) | d;
    if (++k == 4) flush();
  }
  if (k) flush();
  *pcb = total;
  return storing ? 1 : 0;
}

int CPTPCSupport::IsUnicodeModel() {
  DWORD value = 0;
  DWORD cb = sizeof value;
  if (!RegReadValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvade Quel\\Shared Files", "IsUnicodeModel",
                     reinterpret_cast<BYTE*>(&value), &cb) ||
      cb != sizeof value)
    return 1;
  return value ? 1 : 0;
}

char* CPTPCSupport::MakeJobName(const char* pszName, char* pszDest, size_t cbDest, CPrinterData* pPrinterData,
                                int /*bNoStamp*/) {
  if (!pszDest || cbDest == 0) return pszDest;
  pszDest[0] = 0;
  WCHAR wide[512];
  CopyString(wide, 512, pszName, 1, 0);
  CopyStringToMultiByte(pszDest, cbDest, wide, 1, CP_UTF8);
  if (pPrinterData) pPrinterData->GetPlatform();  // the PrintTicket side's platform: nothing further
  return pszDest;
}
