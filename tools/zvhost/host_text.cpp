/*
 * Turns names, bytes and codes into text for messages, and tests printers by trying to open them.
 * A name goes through EscapedText, which copies valid UTF-8 sequences whole and writes control
 * characters and stray bytes as escapes; ShownName adds the quotes, and the printer messages take
 * their names from there. The printer functions keep nothing between calls: a handle that opens is
 * closed again before they return.
 */
#include "host_text.h"

#include <cstdio>
#include <ostream>

#include "commands.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"

namespace zvhost {
namespace {

// The length of the valid UTF-8 sequence at s[i], 0 when there is none.
size_t Utf8Length(const std::string& s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  char32_t c = 0, min = 0;
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) { n = 2; c = b & 0x1F; min = 0x80; }
  else if ((b & 0xF0) == 0xE0) { n = 3; c = b & 0x0F; min = 0x800; }
  else if ((b & 0xF8) == 0xF0) { n = 4; c = b & 0x07; min = 0x10000; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  // The smallest value for each length refuses overlong forms: C0 AF decodes to 0x2F, which is
  // below 0x80. Surrogates and values past 0x10FFFF are refused too.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  if (c >= 0x80 && c <= 0x9F) return 0;  // C1 controls are shown escaped too
  return n;
}

std::string Escaped(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", b);
  return buf;
}

}  // namespace

std::string ShownName(const std::string& utf8) { return "\"" + EscapedText(utf8) + "\""; }

std::string EscapedText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b == '\n') { out += "\\n"; ++i; continue; }
    if (b == '\r') { out += "\\r"; ++i; continue; }
    if (b == '\t') { out += "\\t"; ++i; continue; }
    if (b < 0x20 || b == 0x7F) { out += Escaped(b); ++i; continue; }
    const size_t n = Utf8Length(utf8, i);
    if (n == 0) {
      // Not valid UTF-8, or a C1 control: its bytes one by one.
      const auto b2 = static_cast<unsigned char>(i + 1 < utf8.size() ? utf8[i + 1] : 0);
      // U+0085, stored as C2 85, comes out as \xc2\x85, both bytes in one step. At the end of the
      // text b2 is 0, so nothing past it is read.
      if (b == 0xC2 && b2 >= 0x80 && b2 <= 0x9F) {
        out += Escaped(b) + Escaped(b2);
        i += 2;
      } else {
        out += Escaped(b);
        ++i;
      }
      continue;
    }
    out.append(utf8, i, n);
    i += n;
  }
  return out;
}

bool IsInstalledPrinter(const std::string& utf8) {
  HANDLE hPrinter = nullptr;
  if (!OpenPrinterW(zv::Utf8ToUtf16(utf8).c_str(), &hPrinter, nullptr)) return false;
  ClosePrinter(hPrinter);
  return true;
}

std::string NotInstalled(const std::string& utf8) {
  return "the printer " + ShownName(utf8) + " is not installed ('zvhost printers' lists the printers)";
}

// Tries the open first and asks for the store's problem only after a failure, so a printer that
// opens gives an empty answer whatever state the store is in.
std::string CannotOpenPrinter(const std::string& utf8) {
  HANDLE hPrinter = nullptr;
  if (OpenPrinterW(zv::Utf8ToUtf16(utf8).c_str(), &hPrinter, nullptr)) {
    ClosePrinter(hPrinter);
    return {};
  }
  // The store that holds the printers, when it is the reason (a full disk,
  // a folder the user may not write, a damaged store).
  if (const std::string problem = zv::state::StoreProblem(); !problem.empty())
    return "the printer " + ShownName(utf8) + " cannot be opened: " + problem;
  return NotInstalled(utf8);
}

int UsageError(std::ostream& err, const std::string& message) {
  err << "zvhost: " << message << "\nTry 'zvhost --help'.\n";
  return kExitUsage;
}

std::string HexBytes(const unsigned char* p, size_t n) {
  std::string out;
  char pair[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", p[i]);
    if (i) out += ' ';
    out += pair;
  }
  return out;
}

std::string HexCode(unsigned long code) {
  char text[16];
  // The cast keeps the low 32 bits: where unsigned long has 64, a sign-extended 0xFFFFFFFF80070057
  // still shows as 0x80070057.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

}  // namespace zvhost
