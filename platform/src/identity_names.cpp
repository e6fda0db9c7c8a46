// The user's name as GetUserName and GetUserNameEx report it.
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/identity.h"
#include "platform/lsa.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace {

std::string ToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const int cb = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                     nullptr);
  if (cb <= 0) return {};
  std::string out(static_cast<size_t>(cb), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), cb, nullptr, nullptr);
  return out;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string ComputerName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return "LOCALHOST";
  std::string name(host);
  name = name.substr(0, name.find('.'));
  return Upper(name.substr(0, 15));
}

// Copies text and terminator into a buffer of cch units; the size rules of
// GetUserName.
template <typename Char>
BOOL CopyOut(const std::basic_string<Char>& text, Char* buffer, LPDWORD pcch) {
  if (!pcch) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(text.size()) + 1;
  if (!buffer || *pcch < needed) {
    *pcch = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
  buffer[text.size()] = Char(0);
  *pcch = needed;
  return TRUE;
}

}  // namespace

BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  return CopyOut<char16_t>(zv::identity::UserName(), lpBuffer, pcbBuffer);
}

BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  return CopyOut<char>(ToAnsi(zv::identity::UserName()), lpBuffer, pcbBuffer);
}

namespace {

template <typename Char>
BOOL CopyComputerName(const std::basic_string<Char>& text, Char* buffer, LPDWORD pcch) {
  if (!pcch) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(text.size()) + 1;
  if (!buffer || *pcch < needed) {
    *pcch = needed;
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
  buffer[text.size()] = Char(0);
  *pcch = needed - 1;
  return TRUE;
}

}  // namespace

BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  const std::string name = ComputerName();
  return CopyComputerName<char16_t>(std::u16string(name.begin(), name.end()), lpBuffer, nSize);
}

BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) { return CopyComputerName<char>(ComputerName(), lpBuffer, nSize); }

BOOLEAN GetUserNameExA(EXTENDED_NAME_FORMAT NameFormat, LPSTR lpNameBuffer, ULONG* nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string domain = zv::settings::Get(zv::lsa::kDomainNameSetting).value_or("");
  const std::string user = ToAnsi(zv::identity::UserName());
  std::string text;
  if (NameFormat == NameSamCompatible) {
    text = (domain.empty() ? ComputerName() : Upper(domain.substr(0, domain.find('.')))) + "\\" + user;
  } else if (NameFormat == NameDnsDomain && !domain.empty()) {
    text = domain + "\\" + user;
  } else {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  const ULONG needed = static_cast<ULONG>(text.size()) + 1;
  if (!lpNameBuffer || *nSize < needed) {
    *nSize = needed;
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  std::memcpy(lpNameBuffer, text.c_str(), needed);
  *nSize = needed - 1;
  return TRUE;
}
