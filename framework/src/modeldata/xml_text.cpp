// Text and number helpers of the XML model-file readers.
#include "framework/modeldata/xml_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace zv::xmltext {

bool IsDigit(WCHAR c) { return (c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19); }

int DigitValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= 0xFF10 && c <= 0xFF19) return c - 0xFF10;
  return 0;
}

bool IsSpace(WCHAR c) { return c == u' ' || (c >= 9 && c <= 13); }

bool IsBlank(std::u16string_view text) {
  for (WCHAR c : text)
    if (!IsSpace(c)) return false;
  return true;
}

std::u16string UpperAscii(std::u16string_view text) {
  std::u16string out(text);
  for (WCHAR& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - u'a' + u'A');
  return out;
}

void RemoveAll(std::u16string* pText, WCHAR ch) {
  if (!pText) return;
  std::erase(*pText, ch);
}

size_t FindFirstDigit(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (IsDigit(text[i])) return i;
  return std::u16string_view::npos;
}

bool ParseDecimal(std::u16string_view text, LONGLONG lo, LONGLONG hi, LONGLONG* pValue, size_t* pcchUsed) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool bNegative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    bNegative = text[i] == u'-';
    ++i;
  }
  size_t firstDigit = i;
  uint64_t magnitude = 0;
  bool bOverflow = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    uint64_t d = static_cast<uint64_t>(DigitValue(text[i]));
    if (magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10)
      bOverflow = true;
    else
      magnitude = magnitude * 10 + d;
  }
  if (i == firstDigit) {
    if (pcchUsed) *pcchUsed = 0;
    return false;
  }
  LONGLONG value;
  if (bNegative) {
    uint64_t limit = static_cast<uint64_t>(-(lo + 1)) + 1;  // |lo|
    value = (bOverflow || magnitude >= limit) ? lo : -static_cast<LONGLONG>(magnitude);
  } else {
    value = (bOverflow || magnitude > static_cast<uint64_t>(hi)) ? hi : static_cast<LONGLONG>(magnitude);
  }
  if (pValue) *pValue = value;
  if (pcchUsed) *pcchUsed = i;
  return true;
}

bool ParseFraction(std::u16string_view text, double* pValue) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool bNegative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    bNegative = text[i] == u'-';
    ++i;
  }
  std::string ascii;
  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) ascii += static_cast<char>('0' + DigitValue(text[i]));
  if (i < text.size() && text[i] == u'.') {
    ascii += '.';
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) ascii += static_cast<char>('0' + DigitValue(text[i]));
  }
  if (digits == 0) return false;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent += static_cast<char>(text[j++]);
    size_t expDigits = 0;
    for (; j < text.size() && IsDigit(text[j]) && expDigits < 6; ++j, ++expDigits)
      exponent += static_cast<char>('0' + DigitValue(text[j]));
    if (expDigits) ascii += exponent;
  }
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    bool bTiny = ascii.find("e-") != std::string::npos;
    value = bTiny ? 0.0 : std::numeric_limits<double>::max();
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  if (pValue) *pValue = bNegative ? -value : value;
  return true;
}

bool ParseNumber(std::u16string_view text, bool b64, ULONGLONG* pValue) {
  ULONGLONG value = 0;
  if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    const ULONGLONG max = b64 ? std::numeric_limits<ULONGLONG>::max() : 0xFFFFFFFFull;
    for (size_t i = 2; i < text.size(); ++i) {
      WCHAR c = text[i];
      int d;
      if (c >= u'0' && c <= u'9')
        d = c - u'0';
      else if (c >= u'a' && c <= u'f')
        d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F')
        d = c - u'A' + 10;
      else
        break;
      value = value > (max - static_cast<ULONGLONG>(d)) / 16 ? max : value * 16 + static_cast<ULONGLONG>(d);
    }
  } else if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'b' || text[1] == u'B')) {
    uint32_t bits = 0;
    for (size_t i = 2; i < text.size() && (text[i] == u'0' || text[i] == u'1'); ++i)
      bits = (bits << 1) | static_cast<uint32_t>(text[i] - u'0');
    value = bits;
  } else {
    LONGLONG signedValue = 0;
    bool bRead = b64 ? ParseDecimal(text, std::numeric_limits<LONGLONG>::min(), std::numeric_limits<LONGLONG>::max(),
                                    &signedValue)
                     : ParseDecimal(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                    &signedValue);
    if (!bRead) return false;
    value = static_cast<ULONGLONG>(signedValue);
  }
  if (pValue) *pValue = value;
  return true;
}

LONG TruncateToLong(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return std::numeric_limits<LONG>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(value);
}

}  // namespace zv::xmltext
