// Text and number helpers of the XML model-file readers.
//
// Digits are the ASCII digits and the fullwidth digits U+FF10 to U+FF19;
// upper-casing touches only the ASCII letters; white space is the blank and
// the ASCII control characters 9 to 13.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace zv::xmltext {

bool IsDigit(WCHAR c);
int DigitValue(WCHAR c);  // 0 for a non-digit
bool IsSpace(WCHAR c);
// True for a text made only of white space (or empty).
bool IsBlank(std::u16string_view text);

std::u16string UpperAscii(std::u16string_view text);
inline bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}
// Removes every occurrence of ch.
void RemoveAll(std::u16string* pText, WCHAR ch);
// Position of the first digit; npos when there is none.
size_t FindFirstDigit(std::u16string_view text);

// Decimal conversion: leading white space and a sign accepted, digits up to
// the first other character; the result saturates at lo and hi. False when
// no digit was read. *pcchUsed (when given) receives the characters used.
bool ParseDecimal(std::u16string_view text, LONGLONG lo, LONGLONG hi, LONGLONG* pValue, size_t* pcchUsed = nullptr);
// Decimal fraction: leading white space, a sign, digits with an optional
// point and exponent. False when no digit was read.
bool ParseFraction(std::u16string_view text, double* pValue);
// A number as the value readers take it: "0x"/"0X" hexadecimal (saturating
// at the width), "0b"/"0B" binary in 32-bit arithmetic, else decimal (of
// 32 or 64 bits, saturating). False when the text holds no number.
bool ParseNumber(std::u16string_view text, bool b64, ULONGLONG* pValue);

// Truncates a single-precision value toward zero into 32 bits; values
// beyond the range saturate and NaN gives 0.
LONG TruncateToLong(float value);
// value x 10 + 0.5 in single precision, truncated: a stored tenth.
inline SHORT Tenths(float value) {
  float scaled = value * 10.0f;
  scaled = scaled + 0.5f;
  return static_cast<SHORT>(static_cast<WORD>(static_cast<DWORD>(TruncateToLong(scaled))));
}

}  // namespace zv::xmltext
