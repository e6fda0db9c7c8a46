// The job identification token: 15 printable characters from the computer's
// IPv4 address and the local time, each written in base 94 and interleaved,
// so that jobs from different computers and moments carry different tokens.
// Every library that writes tokens uses these functions and so the same
// alphabet.
#pragma once

#include <cstddef>

#include "platform/iphlpapi.h"
#include "platform/types.h"

class CApiPrinterData;

namespace jobtoken {

inline constexpr size_t kTokenLength = 15;
inline constexpr size_t kTokenBufferSize = kTokenLength + 1;

// The 94 digits: the printable characters 32 to 126 except the double quote,
// in this system's order (the space and the backslash are among them).
inline constexpr char kBase94Digits[95] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz !#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// Writes value as nLength (1 or 2) base-94 digits, the most significant
// first, and a terminator into pszOut (3 bytes). Digit 0 is value mod 94,
// digit 1 (value / 94) mod 94; what does not fit is dropped. Gives 1; 0 for
// another length (nothing written).
int EncodeBase94(DWORD dwValue, char* pszOut, int nLength);

// The token from the address table that pfnGetIpAddrTable reads (null: no
// table) and the platform clock; the C library's random generator is seeded
// with the clock's seconds first, and gives the address part when no address
// other than 0 and 127.0.0.1 is found. pszOut gets kTokenBufferSize bytes.
void BuildJobToken(PFN_GetIpAddrTable pfnGetIpAddrTable, char* pszOut);

// The same with the system's IP helper library, loaded by its narrow name on
// platform code 3, else by its wide name, and freed again. Without the
// library or its address-table function nothing is written and the answer is
// false.
bool BuildJobToken(CApiPrinterData* pData, char* pszOut);

// The address table's first IPv4 address other than 0 and 127.0.0.1, in
// dotted order; false when there is none or the table cannot be read.
bool FirstUsableIpv4(PFN_GetIpAddrTable pfnGetIpAddrTable, BYTE (&abAddress)[4]);

}  // namespace jobtoken
