/*
 * Builds a printable job token from an IPv4 address of the machine and the local time. The address
 * gives eight base-94 digits and the time seven, which are reversed and interleaved with them. One
 * BuildJobToken overload loads iphlpapi and passes its GetIpAddrTable to the other, which does the
 * work. Without a usable address, random digits take its place.
 */
#include "framework/job_token.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "framework/printer_data_api.h"
#include "platform/clock.h"
#include "platform/loader.h"

namespace jobtoken {

namespace {

constexpr DWORD kLoopback = 0x0100007Fu;  // 127.0.0.1 as the table holds it

// Checked at compile time: the digits are printable ASCII without a double quote, so a token can
// stand inside a quoted string.
constexpr bool HasNoQuote() {
  for (size_t i = 0; i < 94; ++i)
    if (kBase94Digits[i] == '"' || kBase94Digits[i] < 32 || kBase94Digits[i] > 126) return false;
  return true;
}
static_assert(HasNoQuote());

void Append(char* pszText, size_t& cch, DWORD dwValue, int nLength) {
  char sz[3] = {};
  EncodeBase94(dwValue, sz, nLength);
  for (int i = 0; i < nLength; ++i) pszText[cch++] = sz[i];
}

// Day of the year, 1 for 1 January; every fourth year is a leap year.
DWORD DayOfYear(const SYSTEMTIME& t) {
  static constexpr WORD kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  DWORD day = t.wDay;
  const WORD month = std::clamp<WORD>(t.wMonth, 1, 12);
  for (WORD m = 1; m < month; ++m) day += kMonthDays[m - 1];
  if (month > 2 && t.wYear % 4 == 0) ++day;
  return day;
}

}  // namespace

// Writes nLength digits, high one first, and a terminator. With two digits 255 gives digits 2 and
// 67; values from 8836 on wrap around.
int EncodeBase94(DWORD dwValue, char* pszOut, int nLength) {
  if (!pszOut || (nLength != 1 && nLength != 2)) return 0;
  if (nLength == 2) {
    pszOut[0] = kBase94Digits[(dwValue / 94) % 94];
    pszOut[1] = kBase94Digits[dwValue % 94];
  } else {
    pszOut[0] = kBase94Digits[dwValue % 94];
  }
  pszOut[nLength] = '\0';
  return 1;
}

bool FirstUsableIpv4(PFN_GetIpAddrTable pfnGetIpAddrTable, BYTE (&abAddress)[4]) {
  if (!pfnGetIpAddrTable) return false;
  ULONG cb = sizeof(MIB_IPADDRTABLE);
  std::unique_ptr<BYTE[]> buffer;
  // The table may grow between the calls: ask again a few times.
  for (int attempt = 0; attempt < 4; ++attempt) {
    buffer.reset(new (std::nothrow) BYTE[cb]());
    if (!buffer) return false;
    const ULONG cbGiven = cb;
    const DWORD rc = pfnGetIpAddrTable(reinterpret_cast<MIB_IPADDRTABLE*>(buffer.get()), &cb, FALSE);
    if (rc == ERROR_SUCCESS) {
      // The row limit below must come from the size allocated, not from what the call wrote back
      // to cb.
      cb = cbGiven;
      break;
    }
    if (rc != ERROR_INSUFFICIENT_BUFFER || cb <= cbGiven || cb > (1u << 24)) return false;
    if (attempt == 3) return false;
  }
  const auto* table = reinterpret_cast<const MIB_IPADDRTABLE*>(buffer.get());
  const size_t cMax = (cb - offsetof(MIB_IPADDRTABLE, table)) / sizeof(MIB_IPADDRROW);
  const size_t cRows = std::min<size_t>(table->dwNumEntries, cMax);
  for (size_t i = 0; i < cRows; ++i) {
    const DWORD dwAddr = table->table[i].dwAddr;
    if (dwAddr == 0 || dwAddr == kLoopback) continue;
    // The table keeps addresses in network order, so the first byte copied is the first of the
    // dotted form.
    std::memcpy(abAddress, &dwAddr, 4);
    return true;
  }
  return false;
}

void BuildJobToken(PFN_GetIpAddrTable pfnGetIpAddrTable, char* pszOut) {
  if (!pszOut) return;
  const uint64_t now = zv::clock::NowFileTime();
  const uint64_t seconds = now > zv::clock::kUnixEpochAsFileTime ? (now - zv::clock::kUnixEpochAsFileTime) / 10000000u : 0;
  std::srand(static_cast<unsigned>(seconds));

  char address[8] = {};
  size_t cchAddress = 0;
  BYTE ab[4] = {};
  if (FirstUsableIpv4(pfnGetIpAddrTable, ab)) {
    for (BYTE b : ab) Append(address, cchAddress, b, 2);
  } else {
    for (int i = 0; i < 4; ++i) Append(address, cchAddress, static_cast<DWORD>(std::rand()), 2);
  }

  SYSTEMTIME t{};
  GetLocalTime(&t);
  char time[7] = {};
  size_t cchTime = 0;
  Append(time, cchTime, t.wYear % 100u, 1);
  Append(time, cchTime, DayOfYear(t) * 24u, 2);
  // At most 3599, which fits in two digits.
  Append(time, cchTime, t.wMinute * 60u + t.wSecond, 2);
  Append(time, cchTime, t.wMilliseconds, 2);
  // Puts the fastest changing digits, those of the milliseconds, first.
  std::reverse(time, time + cchTime);

  // Address digits take the even places, time digits the odd ones; the eighth address digit ends
  // the token.
  for (size_t i = 0; i < 7; ++i) {
    pszOut[2 * i] = address[i];
    pszOut[2 * i + 1] = time[i];
  }
  pszOut[14] = address[7];
  pszOut[kTokenLength] = '\0';
}

bool BuildJobToken(CApiPrinterData* pData, char* pszOut) {
  HMODULE hLib = (pData && pData->GetPlatform() == 3) ? LoadLibraryA("iphlpapi") : LoadLibraryW(u"iphlpapi");
  if (!hLib) return false;
  auto pfn = reinterpret_cast<PFN_GetIpAddrTable>(GetProcAddress(hLib, "GetIpAddrTable"));
  if (pfn) BuildJobToken(pfn, pszOut);
  FreeLibrary(hLib);
  // False means pszOut was not written.
  return pfn != nullptr;
}

}  // namespace jobtoken
