// Small text and number routines of the PDEV code: 8-bit and UTF-16 texts
// (paths of at most 260 units), and the rounding scale of device
// coordinates.
#pragma once

#include "platform/types.h"

inline constexpr size_t kPdevPathChars = 260;

// Sets count bytes to 0; returns the buffer.
void* ClearBytes(void* pBuffer, size_t cb);
// Length of a zero-terminated 8-bit text.
size_t TextLength(LPCSTR pszText);
// Copies the 8-bit text with its terminator; returns the destination.
LPSTR CopyText(LPSTR pszDest, LPCSTR pszSource);
// Appends the 8-bit text with its terminator.
LPSTR AppendText(LPSTR pszDest, LPCSTR pszSource);
// Compares 8-bit texts character by character (as unsigned bytes): -1, 0, 1.
int CompareText(LPCSTR pszA, LPCSTR pszB);
// Length of a UTF-16 text, at most 260.
size_t BoundedWideLength(LPCWSTR pszText);
// Copies a UTF-16 text with its terminator into a 260-unit buffer; a source
// of 260 or more characters is cut to 259 and terminated.
LPWSTR CopyWidePath(LPWSTR pszDest, LPCWSTR pszSource);
// Appends a UTF-16 text with its terminator to a 260-unit buffer, each
// length taken at most 260; what does not fit the buffer is cut.
LPWSTR AppendWidePath(LPWSTR pszDest, LPCWSTR pszSource);
// Compares UTF-16 texts unit by unit: -1, 0, 1.
int CompareWide(LPCWSTR pszA, LPCWSTR pszB);
// The last occurrence of a character, or null.
LPCWSTR FindLastWideChar(LPCWSTR pszText, WCHAR ch);
// Copies the low byte of each unit, then a terminating 0.
LPSTR NarrowText(LPSTR pszDest, LPCWSTR pszSource);
// Compares at most count units: the difference of the first differing
// units, 0 when they agree (and for count 0).
int CompareWideN(LPCWSTR pszA, LPCWSTR pszB, size_t count);
// The first occurrence of a pattern (lengths taken at most 260); null for
// an empty pattern or when absent.
LPCWSTR FindWideText(LPCWSTR pszText, LPCWSTR pszPattern);
// a x b / c with a 64-bit product, rounded half away from zero; 0 when c
// is 0 (and -1 when the result leaves the 32-bit range).
LONG ScaleRounded(LONG a, LONG b, LONG c);
// The part after the last backslash, or the whole text.
LPCWSTR FilePart(LPCWSTR pszPath);
