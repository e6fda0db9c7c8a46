// Secrets in what the host programs show: the values of the PJL lines that
// carry passwords, access and accounting codes, and the printer data values
// that hold them, are shown as "***". The job bytes themselves keep them:
// the printer must receive them.
#pragma once

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <string_view>

namespace zvtools {

// PJL variables whose values are secrets.
inline constexpr std::string_view kSecretPjlVariables[] = {"KLOGINPWD", "KJOBMANAGERCODE", "MJOBMANAGERCODE",
                                                           "KUSERBOXPASSWORD", "HOLDKEY"};

// Printer data values that hold secrets, matched without case.
inline constexpr std::string_view kSecretDataValues[] = {
    "Password",           "IDTPassword",          "IDTPasswordCopy",         "PrinterLoginPass",
    "ZvUserLoginPassClient", "ZvJobAccountClient", "ZvJobStorageAccessCode", "ZvPrivatePrintAccessCode"};

inline bool IsSecretDataValue(std::string_view name) {
  return std::any_of(std::begin(kSecretDataValues), std::end(kSecretDataValues), [&](std::string_view s) {
    return s.size() == name.size() && std::equal(s.begin(), s.end(), name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  });
}

// The text with the value of every secret PJL variable (NAME=VALUE, the
// name after a blank or at a line's start) replaced: a quoted value by
// "***", an unquoted one by ***. A quoted value runs to its closing quote
// or the line's end.
inline std::string MaskSecrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    bool masked = false;
    const bool start = i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n' || text[i - 1] == '\t';
    if (start) {
      for (std::string_view name : kSecretPjlVariables) {
        if (text.compare(i, name.size(), name) != 0 || i + name.size() >= text.size() || text[i + name.size()] != '=')
          continue;
        size_t v = i + name.size() + 1;
        out.append(text.substr(i, v - i));
        auto lineEnd = [&](size_t at) { return at >= text.size() || text[at] == '\r' || text[at] == '\n'; };
        if (v < text.size() && text[v] == '"') {
          size_t e = v + 1;
          while (!lineEnd(e) && text[e] != '"') ++e;
          out += "\"***\"";
          i = e < text.size() && text[e] == '"' ? e + 1 : e;
        } else {
          size_t e = v;
          while (!lineEnd(e) && text[e] != ' ' && text[e] != '\t') ++e;
          out += "***";
          i = e;
        }
        masked = true;
        break;
      }
    }
    if (!masked) out += text[i++];
  }
  return out;
}

}  // namespace zvtools
