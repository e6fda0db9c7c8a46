// printf-style formatting for narrow and wide text (wsprintf, wnsprintf,
// StringCch*Printf) and the StringCch copy/concatenate/length functions.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/strings.h"

namespace {

// Output into a fixed buffer of `cap` characters (the NUL not counted). Once
// full, further output is dropped and `cut` is set, so that a huge width or
// precision costs nothing.
template <class C>
struct Sink {
  C* buf;
  size_t cap;
  size_t len = 0;
  bool cut = false;

  void Put(C c) {
    if (len < cap)
      buf[len++] = c;
    else
      cut = true;
  }
  void Fill(C c, size_t n) {
    for (; n > 0 && !cut; --n) Put(c);
  }
  template <class S>
  void Write(const S* s, size_t n) {
    for (size_t i = 0; i < n && !cut; ++i) Put(static_cast<C>(s[i]));
  }
};

enum class Len { None, HH, H, L, LL, Size, LongDouble, Ptr };

struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  size_t width = 0;
  bool hasPrecision = false;
  size_t precision = 0;
  Len len = Len::None;
  bool wideArg = false;  // for %s/%c: the argument is WCHAR text
};

// Reading the argument list through a pointer keeps one position across the
// helper functions.
struct Args {
  va_list* ap;
  int Int() { return va_arg(*ap, int); }
  long long LongLong() { return va_arg(*ap, long long); }
  double Double() { return va_arg(*ap, double); }
  long double LongDouble() { return va_arg(*ap, long double); }
  void* Ptr() { return va_arg(*ap, void*); }
};

template <class C>
void Pad(Sink<C>& out, const Spec& sp, size_t bodyLen, bool before) {
  if (sp.width <= bodyLen) return;
  if (before != sp.left) out.Fill(C(' '), sp.width - bodyLen);
}

// Text already in the output's character type, cut to the precision.
template <class C>
void EmitText(Sink<C>& out, const Spec& sp, const C* s, size_t n) {
  if (sp.hasPrecision && sp.precision < n) n = sp.precision;
  Pad(out, sp, n, true);
  out.Write(s, n);
  Pad(out, sp, n, false);
}

size_t BoundedLength(const char* s, const Spec& sp) {
  size_t max = sp.hasPrecision ? sp.precision : SIZE_MAX;
  size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

size_t BoundedLength(const char16_t* s, const Spec& sp) {
  size_t max = sp.hasPrecision ? sp.precision : SIZE_MAX;
  return zv::StrLenN(s, max);
}

// A narrow string (ANSI code page) into wide output.
void EmitString(Sink<char16_t>& out, const Spec& sp, const char* s) {
  if (s == nullptr) return EmitText(out, sp, u"(null)", 6);
  std::u16string w = zv::MultiByteToU16(CP_ACP, std::string_view(s, BoundedLength(s, sp)));
  EmitText(out, sp, w.data(), w.size());
}

void EmitString(Sink<char16_t>& out, const Spec& sp, const char16_t* s) {
  if (s == nullptr) return EmitText(out, sp, u"(null)", 6);
  EmitText(out, sp, s, BoundedLength(s, sp));
}

void EmitString(Sink<char>& out, const Spec& sp, const char* s) {
  if (s == nullptr) return EmitText(out, sp, "(null)", 6);
  EmitText(out, sp, s, BoundedLength(s, sp));
}

// A wide string into narrow output: the precision counts output bytes and a
// double-byte character is never split.
void EmitString(Sink<char>& out, const Spec& sp, const char16_t* s) {
  if (s == nullptr) return EmitText(out, sp, "(null)", 6);
  size_t n = zv::StrLen(s);
  if (sp.hasPrecision && sp.precision < n) n = sp.precision;  // each character gives at least one byte
  std::string a = zv::U16ToMultiByte(CP_ACP, std::u16string_view(s, n));
  if (sp.hasPrecision && sp.precision < a.size()) {
    size_t keep = 0;
    while (keep < a.size()) {
      size_t step = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(a[keep])) && keep + 1 < a.size() ? 2 : 1;
      if (keep + step > sp.precision) break;
      keep += step;
    }
    a.resize(keep);
  }
  Spec whole = sp;
  whole.hasPrecision = false;
  EmitText(out, whole, a.data(), a.size());
}

template <class C>
void EmitChar(Sink<C>& out, const Spec& sp, int value);

template <>
void EmitChar(Sink<char16_t>& out, const Spec& sp, int value) {
  Spec s = sp;
  s.hasPrecision = false;
  if (sp.wideArg) {
    char16_t c = static_cast<char16_t>(value);
    return EmitText(out, s, &c, 1);
  }
  char b = static_cast<char>(value);
  std::u16string w = zv::MultiByteToU16(CP_ACP, std::string_view(&b, 1));
  EmitText(out, s, w.data(), w.size());
}

template <>
void EmitChar(Sink<char>& out, const Spec& sp, int value) {
  Spec s = sp;
  s.hasPrecision = false;
  if (!sp.wideArg) {
    char c = static_cast<char>(value);
    return EmitText(out, s, &c, 1);
  }
  char16_t w = static_cast<char16_t>(value);
  std::string a = zv::U16ToMultiByte(CP_ACP, std::u16string_view(&w, 1));
  EmitText(out, s, a.data(), a.size());
}

template <class C>
void EmitInteger(Sink<C>& out, const Spec& sp, unsigned long long magnitude, bool negative, bool isSigned,
                 int base, bool upper) {
  char digits[72];
  size_t nd = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (unsigned long long v = magnitude; v != 0; v /= static_cast<unsigned>(base))
    digits[nd++] = set[v % static_cast<unsigned>(base)];
  // digits[] holds the number reversed; an explicit precision of 0 prints no
  // digits for 0.
  size_t minDigits = sp.hasPrecision ? sp.precision : 1;
  size_t zeros = minDigits > nd ? minDigits - nd : 0;
  if (sp.alt && base == 8 && zeros == 0 && (nd == 0 || digits[nd - 1] != '0')) zeros = 1;

  char prefix[3];
  size_t np = 0;
  if (isSigned) {
    if (negative)
      prefix[np++] = '-';
    else if (sp.plus)
      prefix[np++] = '+';
    else if (sp.space)
      prefix[np++] = ' ';
  }
  if (sp.alt && base == 16 && magnitude != 0) {
    prefix[np++] = '0';
    prefix[np++] = upper ? 'X' : 'x';
  }
  size_t body = np + zeros + nd;
  if (sp.zero && !sp.left && !sp.hasPrecision && sp.width > body) {
    zeros += sp.width - body;
    body = sp.width;
  }
  Pad(out, sp, body, true);
  out.Write(prefix, np);
  out.Fill(C('0'), zeros);
  for (size_t i = nd; i > 0 && !out.cut; --i) out.Put(static_cast<C>(digits[i - 1]));
  Pad(out, sp, body, false);
}

template <class C>
void EmitFloat(Sink<C>& out, const Spec& sp, char conv, Args& args) {
  long double value = sp.len == Len::LongDouble ? args.LongDouble() : static_cast<long double>(args.Double());
  // The C library formats the number; width and zero padding are applied
  // here so that a huge width cannot make a huge temporary string.
  char fmt[16];
  size_t f = 0;
  fmt[f++] = '%';
  if (sp.plus) fmt[f++] = '+';
  if (sp.space) fmt[f++] = ' ';
  if (sp.alt) fmt[f++] = '#';
  fmt[f++] = '.';
  fmt[f++] = '*';
  fmt[f++] = 'L';
  fmt[f++] = conv;
  fmt[f] = 0;
  int precision = sp.hasPrecision ? static_cast<int>(sp.precision > 512 ? 512 : sp.precision) : -1;
  char small[128];
  int n = std::snprintf(small, sizeof small, fmt, precision, value);
  if (n < 0) return;
  std::string text;
  if (static_cast<size_t>(n) < sizeof small) {
    text.assign(small, static_cast<size_t>(n));
  } else {
    text.resize(static_cast<size_t>(n) + 1);
    std::snprintf(text.data(), text.size(), fmt, precision, value);
    text.resize(static_cast<size_t>(n));
  }
  size_t signLen = (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) ? 1 : 0;
  if ((conv == 'a' || conv == 'A') && text.size() >= signLen + 2 && text[signLen] == '0') signLen += 2;
  bool finite = text.find_first_of("iInN") == std::string::npos;
  size_t zeros = 0;
  if (sp.zero && !sp.left && finite && sp.width > text.size()) zeros = sp.width - text.size();
  size_t body = text.size() + zeros;
  Pad(out, sp, body, true);
  out.Write(text.data(), signLen);
  out.Fill(C('0'), zeros);
  out.Write(text.data() + signLen, text.size() - signLen);
  Pad(out, sp, body, false);
}

template <class C>
void EmitSigned(Sink<C>& out, const Spec& sp, Args& args) {
  long long v;
  switch (sp.len) {
    case Len::HH: v = static_cast<signed char>(args.Int()); break;
    case Len::H: v = static_cast<short>(args.Int()); break;
    case Len::LL:
    case Len::Size:
    case Len::Ptr: v = args.LongLong(); break;
    default: v = args.Int(); break;  // int and (32-bit) long
  }
  unsigned long long magnitude = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  EmitInteger(out, sp, magnitude, v < 0, true, 10, false);
}

template <class C>
void EmitUnsigned(Sink<C>& out, const Spec& sp, Args& args, int base, bool upper) {
  unsigned long long v;
  switch (sp.len) {
    case Len::HH: v = static_cast<unsigned char>(args.Int()); break;
    case Len::H: v = static_cast<unsigned short>(args.Int()); break;
    case Len::LL:
    case Len::Size:
    case Len::Ptr: v = static_cast<unsigned long long>(args.LongLong()); break;
    default: v = static_cast<unsigned>(args.Int()); break;
  }
  EmitInteger(out, sp, v, false, false, base, upper);
}

// The formatter shared by all the narrow and wide functions. Without a size
// prefix, %s and %c take text of the format's own width, %S and %C the other.
template <class C>
void Format(Sink<C>& out, const C* fmt, va_list* ap) {
  constexpr bool kWide = sizeof(C) == 2;
  Args args{ap};
  for (const C* p = fmt; *p != 0 && !out.cut;) {
    if (*p != C('%')) {
      out.Put(*p++);
      continue;
    }
    ++p;
    Spec sp;
    for (;; ++p) {
      if (*p == C('-')) sp.left = true;
      else if (*p == C('+')) sp.plus = true;
      else if (*p == C(' ')) sp.space = true;
      else if (*p == C('#')) sp.alt = true;
      else if (*p == C('0')) sp.zero = true;
      else break;
    }
    if (*p == C('*')) {
      int w = args.Int();
      if (w < 0) {
        sp.left = true;
        w = -w;
      }
      sp.width = static_cast<size_t>(w);
      ++p;
    } else {
      while (*p >= C('0') && *p <= C('9')) {
        if (sp.width < 100000000) sp.width = sp.width * 10 + static_cast<size_t>(*p - C('0'));
        ++p;
      }
    }
    if (*p == C('.')) {
      ++p;
      sp.hasPrecision = true;
      if (*p == C('*')) {
        int pr = args.Int();
        if (pr < 0)
          sp.hasPrecision = false;
        else
          sp.precision = static_cast<size_t>(pr);
        ++p;
      } else {
        while (*p >= C('0') && *p <= C('9')) {
          if (sp.precision < 100000000) sp.precision = sp.precision * 10 + static_cast<size_t>(*p - C('0'));
          ++p;
        }
      }
    }
    // Size prefixes: h hh l ll w L I I32 I64 z j t.
    if (*p == C('h')) {
      ++p;
      sp.len = Len::H;
      if (*p == C('h')) {
        ++p;
        sp.len = Len::HH;
      }
    } else if (*p == C('l')) {
      ++p;
      sp.len = Len::L;
      if (*p == C('l')) {
        ++p;
        sp.len = Len::LL;
      }
    } else if (*p == C('w')) {
      ++p;
      sp.len = Len::L;
    } else if (*p == C('L')) {
      ++p;
      sp.len = Len::LongDouble;
    } else if (*p == C('z') || *p == C('j') || *p == C('t')) {
      ++p;
      sp.len = Len::Size;
    } else if (*p == C('I')) {
      if (p[1] == C('6') && p[2] == C('4')) {
        p += 3;
        sp.len = Len::LL;
      } else if (p[1] == C('3') && p[2] == C('2')) {
        p += 3;
        sp.len = Len::None;
      } else {
        ++p;
        sp.len = Len::Ptr;
      }
    }
    C conv = *p;
    if (conv == 0) break;
    ++p;
    switch (conv) {
      case C('d'):
      case C('i'):
        EmitSigned(out, sp, args);
        break;
      case C('u'):
        EmitUnsigned(out, sp, args, 10, false);
        break;
      case C('x'):
        EmitUnsigned(out, sp, args, 16, false);
        break;
      case C('X'):
        EmitUnsigned(out, sp, args, 16, true);
        break;
      case C('o'):
        EmitUnsigned(out, sp, args, 8, false);
        break;
      case C('p'): {
        Spec ps = sp;
        ps.hasPrecision = true;
        ps.precision = 16;
        ps.alt = false;
        EmitInteger(out, ps, reinterpret_cast<uintptr_t>(args.Ptr()), false, false, 16, true);
        break;
      }
      case C('c'):
      case C('C'): {
        // Lower case: the format's own width; upper case: the other one.
        bool wide = (conv == C('c')) == kWide;
        if (sp.len == Len::H) wide = false;
        if (sp.len == Len::L) wide = true;
        sp.wideArg = wide;
        EmitChar(out, sp, args.Int());
        break;
      }
      case C('s'):
      case C('S'): {
        bool wide = (conv == C('s')) == kWide;
        if (sp.len == Len::H) wide = false;
        if (sp.len == Len::L) wide = true;
        void* s = args.Ptr();
        if (wide)
          EmitString(out, sp, static_cast<const char16_t*>(s));
        else
          EmitString(out, sp, static_cast<const char*>(s));
        break;
      }
      case C('e'):
      case C('E'):
      case C('f'):
      case C('F'):
      case C('g'):
      case C('G'):
      case C('a'):
      case C('A'):
        EmitFloat(out, sp, static_cast<char>(conv), args);
        break;
      case C('n'):
        args.Ptr();  // writing through %n is refused
        break;
      default:
        out.Put(conv);  // "%%" and unknown conversions print the character
        break;
    }
  }
}

// Formats into buf[0..cch) with a terminating NUL; returns the characters
// stored and whether the output was cut.
template <class C>
size_t FormatInto(C* buf, size_t cch, const C* fmt, va_list ap, bool& cut) {
  Sink<C> out{buf, cch - 1};
  va_list copy;
  va_copy(copy, ap);
  Format(out, fmt, &copy);
  va_end(copy);
  buf[out.len] = 0;
  cut = out.cut;
  return out.len;
}

constexpr size_t kWsprintfMax = 1024;

template <class C>
int VSPrintf(C* buf, const C* fmt, va_list ap) {
  if (buf == nullptr) return 0;
  if (fmt == nullptr) {
    buf[0] = 0;
    return 0;
  }
  bool cut;
  return static_cast<int>(FormatInto(buf, kWsprintfMax, fmt, ap, cut));
}

template <class C>
int VNSPrintf(C* buf, int cch, const C* fmt, va_list ap) {
  if (buf == nullptr || cch <= 0) return -1;
  if (fmt == nullptr) {
    buf[0] = 0;
    return -1;
  }
  bool cut;
  size_t n = FormatInto(buf, static_cast<size_t>(cch), fmt, ap, cut);
  return cut ? -1 : static_cast<int>(n);
}

template <class C>
HRESULT CchVPrintf(C* dst, size_t cch, const C* fmt, va_list ap) {
  if (dst == nullptr || cch == 0 || cch > STRSAFE_MAX_CCH) {
    if (dst != nullptr && cch != 0) dst[0] = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  if (fmt == nullptr) {
    dst[0] = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  bool cut;
  FormatInto(dst, cch, fmt, ap, cut);
  return cut ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

template <class C>
HRESULT CchCopyN(C* dst, size_t cch, const C* src, size_t maxCopy) {
  if (dst == nullptr || cch == 0 || cch > STRSAFE_MAX_CCH) {
    if (dst != nullptr && cch != 0) dst[0] = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  size_t i = 0;
  if (src != nullptr) {
    for (; i < maxCopy && src[i] != 0; ++i) {
      if (i + 1 >= cch) {
        dst[i] = 0;
        return STRSAFE_E_INSUFFICIENT_BUFFER;
      }
      dst[i] = src[i];
    }
  }
  dst[i] = 0;
  return S_OK;
}

template <class C>
HRESULT CchCat(C* dst, size_t cch, const C* src) {
  if (dst == nullptr || cch == 0 || cch > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  size_t used = 0;
  while (used < cch && dst[used] != 0) ++used;
  if (used == cch) return STRSAFE_E_INVALID_PARAMETER;  // the destination is not terminated
  return CchCopyN(dst + used, cch - used, src, SIZE_MAX);
}

template <class C>
HRESULT CchLength(const C* s, size_t cchMax, size_t* pcch) {
  if (s == nullptr || cchMax > STRSAFE_MAX_CCH) {
    if (pcch) *pcch = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  size_t n = 0;
  while (n < cchMax && s[n] != 0) ++n;
  if (n == cchMax) {
    if (pcch) *pcch = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  if (pcch) *pcch = n;
  return S_OK;
}

}  // namespace

int wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) { return VSPrintf(lpOut, lpFmt, arglist); }
int wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) { return VSPrintf(lpOut, lpFmt, arglist); }

int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list ap;
  va_start(ap, lpFmt);
  int r = VSPrintf(lpOut, lpFmt, ap);
  va_end(ap);
  return r;
}

int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list ap;
  va_start(ap, lpFmt);
  int r = VSPrintf(lpOut, lpFmt, ap);
  va_end(ap);
  return r;
}

int wvnsprintfA(LPSTR lpOut, int cchLimitIn, LPCSTR lpFmt, va_list arglist) {
  return VNSPrintf(lpOut, cchLimitIn, lpFmt, arglist);
}
int wvnsprintfW(LPWSTR lpOut, int cchLimitIn, LPCWSTR lpFmt, va_list arglist) {
  return VNSPrintf(lpOut, cchLimitIn, lpFmt, arglist);
}

int wnsprintfA(LPSTR lpOut, int cchLimitIn, LPCSTR lpFmt, ...) {
  va_list ap;
  va_start(ap, lpFmt);
  int r = VNSPrintf(lpOut, cchLimitIn, lpFmt, ap);
  va_end(ap);
  return r;
}

int wnsprintfW(LPWSTR lpOut, int cchLimitIn, LPCWSTR lpFmt, ...) {
  va_list ap;
  va_start(ap, lpFmt);
  int r = VNSPrintf(lpOut, cchLimitIn, lpFmt, ap);
  va_end(ap);
  return r;
}

HRESULT StringCchVPrintfW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszFormat, va_list argList) {
  return CchVPrintf(pszDest, cchDest, pszFormat, argList);
}
HRESULT StringCchVPrintfA(LPSTR pszDest, size_t cchDest, LPCSTR pszFormat, va_list argList) {
  return CchVPrintf(pszDest, cchDest, pszFormat, argList);
}

HRESULT StringCchPrintfW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  HRESULT hr = CchVPrintf(pszDest, cchDest, pszFormat, ap);
  va_end(ap);
  return hr;
}

HRESULT StringCchPrintfA(LPSTR pszDest, size_t cchDest, LPCSTR pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  HRESULT hr = CchVPrintf(pszDest, cchDest, pszFormat, ap);
  va_end(ap);
  return hr;
}

HRESULT StringCbVPrintfW(LPWSTR pszDest, size_t cbDest, LPCWSTR pszFormat, va_list argList) {
  return CchVPrintf(pszDest, cbDest / sizeof(WCHAR), pszFormat, argList);
}
HRESULT StringCbVPrintfA(LPSTR pszDest, size_t cbDest, LPCSTR pszFormat, va_list argList) {
  return CchVPrintf(pszDest, cbDest, pszFormat, argList);
}

HRESULT StringCbPrintfW(LPWSTR pszDest, size_t cbDest, LPCWSTR pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  HRESULT hr = CchVPrintf(pszDest, cbDest / sizeof(WCHAR), pszFormat, ap);
  va_end(ap);
  return hr;
}

HRESULT StringCbPrintfA(LPSTR pszDest, size_t cbDest, LPCSTR pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  HRESULT hr = CchVPrintf(pszDest, cbDest, pszFormat, ap);
  va_end(ap);
  return hr;
}

HRESULT StringCchCopyW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSrc) {
  return CchCopyN(pszDest, cchDest, pszSrc, SIZE_MAX);
}
HRESULT StringCchCopyA(LPSTR pszDest, size_t cchDest, LPCSTR pszSrc) {
  return CchCopyN(pszDest, cchDest, pszSrc, SIZE_MAX);
}
HRESULT StringCchCopyNW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSrc, size_t cchToCopy) {
  return CchCopyN(pszDest, cchDest, pszSrc, cchToCopy);
}
HRESULT StringCchCopyNA(LPSTR pszDest, size_t cchDest, LPCSTR pszSrc, size_t cchToCopy) {
  return CchCopyN(pszDest, cchDest, pszSrc, cchToCopy);
}
HRESULT StringCbCopyW(LPWSTR pszDest, size_t cbDest, LPCWSTR pszSrc) {
  return CchCopyN(pszDest, cbDest / sizeof(WCHAR), pszSrc, SIZE_MAX);
}
HRESULT StringCbCopyA(LPSTR pszDest, size_t cbDest, LPCSTR pszSrc) {
  return CchCopyN(pszDest, cbDest, pszSrc, SIZE_MAX);
}

HRESULT StringCchCatW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSrc) { return CchCat(pszDest, cchDest, pszSrc); }
HRESULT StringCchCatA(LPSTR pszDest, size_t cchDest, LPCSTR pszSrc) { return CchCat(pszDest, cchDest, pszSrc); }
HRESULT StringCbCatW(LPWSTR pszDest, size_t cbDest, LPCWSTR pszSrc) {
  return CchCat(pszDest, cbDest / sizeof(WCHAR), pszSrc);
}
HRESULT StringCbCatA(LPSTR pszDest, size_t cbDest, LPCSTR pszSrc) { return CchCat(pszDest, cbDest, pszSrc); }

HRESULT StringCchLengthW(LPCWSTR psz, size_t cchMax, size_t* pcchLength) { return CchLength(psz, cchMax, pcchLength); }
HRESULT StringCchLengthA(LPCSTR psz, size_t cchMax, size_t* pcchLength) { return CchLength(psz, cchMax, pcchLength); }
