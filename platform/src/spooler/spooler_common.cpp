// Helpers shared by the spooler's sources: printer names, typed value reads,
// DEVMODE checks and the information buffer builder.
#include <algorithm>
#include <cstring>

#include "platform/cluster.h"
#include "platform/identity.h"
#include "platform/strings.h"
#include "spooler_internal.h"

namespace zv::spooler::detail {
namespace {

constexpr size_t kMaxPrinterName = 220;
constexpr size_t kMaxKeyName = 255;

bool PlainName(std::u16string_view s, size_t max) {
  return !s.empty() && s.size() <= max && s.find_first_of(u"\\,") == std::u16string_view::npos;
}

std::u16string DataText(const zv::store::Value& v) {
  std::u16string text(v.data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), v.data.data(), text.size() * 2);
  return text;
}

}  // namespace

bool ParsePrinterName(std::u16string_view name, PrinterName* out) {
  *out = PrinterName{};
  if (name.size() > 2 && name[0] == u'\\' && name[1] == u'\\') {
    std::u16string_view rest = name.substr(2);
    size_t slash = rest.find(u'\\');
    if (slash == std::u16string_view::npos) return false;
    std::u16string_view server = rest.substr(0, slash);
    std::u16string_view printer = rest.substr(slash + 1);
    if (!PlainName(server, kMaxKeyName) || !PlainName(printer, kMaxPrinterName)) return false;
    out->keyName = u",," + std::u16string(server) + u"," + std::u16string(printer);
    if (out->keyName.size() > kMaxKeyName) return false;
    out->server = u"\\\\" + std::u16string(server);
    out->connection = true;
    return true;
  }
  if (!PlainName(name, kMaxPrinterName)) return false;
  out->keyName = std::u16string(name);
  return true;
}

std::u16string ClusterServerName() {
  KeyId key;
  if (zv::store::FindKey(Root::Machine, zv::cluster::kClusterKey, &key) != ERROR_SUCCESS) return {};
  const std::u16string name = ReadString(key, zv::cluster::kClusterNameValue).value_or(std::u16string());
  return name.empty() ? std::u16string() : u"\\\\" + name;
}

bool IsLocalServer(std::u16string_view server) {
  if (server.size() < 3 || !server.starts_with(u"\\\\")) return false;
  const std::u16string_view host = server.substr(2);
  if (host.find(u'\\') != std::u16string_view::npos) return false;
  char16_t computer[32] = {};
  DWORD cch = 32;
  if (GetComputerNameW(computer, &cch) && zv::EqualsI(host, std::u16string_view(computer, cch))) return true;
  const std::u16string cluster = ClusterServerName();
  return !cluster.empty() && zv::EqualsI(server, cluster);
}

bool IsConnectionServer(std::u16string_view server) {
  for (const std::u16string& c : zv::spooler::ListConnections())
    if (c.size() > server.size() + 1 && c.compare(0, server.size(), server) == 0 && c[server.size()] == u'\\')
      return true;
  return false;
}

std::optional<std::u16string_view> LocalPrinterPart(std::u16string_view name) {
  if (!name.starts_with(u"\\\\")) return std::nullopt;
  const size_t slash = name.find(u'\\', 2);
  if (slash == std::u16string_view::npos || !IsLocalServer(name.substr(0, slash))) return std::nullopt;
  return name.substr(slash + 1);
}

std::u16string PrinterPath(std::u16string_view keyName) {
  return zv::store::JoinPath(zv::spooler::kPrintersKey, keyName);
}

std::optional<std::u16string> ReadString(KeyId key, std::u16string_view name) {
  zv::store::ValuePtr v;
  if (zv::store::GetValue(key, name, &v) != ERROR_SUCCESS) return std::nullopt;
  if (v->type != REG_SZ && v->type != REG_EXPAND_SZ) return std::nullopt;
  std::u16string text = DataText(*v);
  text.resize(std::u16string_view(text.c_str()).size());  // up to the first NUL
  return text;
}

std::optional<DWORD> ReadDword(KeyId key, std::u16string_view name) {
  zv::store::ValuePtr v;
  if (zv::store::GetValue(key, name, &v) != ERROR_SUCCESS) return std::nullopt;
  if (v->type != REG_DWORD || v->data.size() != sizeof(DWORD)) return std::nullopt;
  DWORD d;
  std::memcpy(&d, v->data.data(), sizeof d);
  return d;
}

std::optional<std::vector<BYTE>> ReadBinary(KeyId key, std::u16string_view name) {
  zv::store::ValuePtr v;
  if (zv::store::GetValue(key, name, &v) != ERROR_SUCCESS) return std::nullopt;
  return v->data;
}

std::vector<std::u16string> ReadMultiString(KeyId key, std::u16string_view name) {
  std::vector<std::u16string> list;
  zv::store::ValuePtr v;
  if (zv::store::GetValue(key, name, &v) != ERROR_SUCCESS || v->type != REG_MULTI_SZ) return list;
  std::u16string text = DataText(*v);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(u'\0', pos);
    if (end == std::u16string::npos) end = text.size();
    if (end == pos) break;  // the empty string ends the list
    list.emplace_back(text, pos, end - pos);
    pos = end + 1;
  }
  return list;
}

std::vector<BYTE> SzBytes(std::u16string_view s) {
  std::vector<BYTE> out((s.size() + 1) * sizeof(char16_t), 0);
  if (!s.empty()) std::memcpy(out.data(), s.data(), s.size() * sizeof(char16_t));
  return out;
}

std::vector<BYTE> MultiSzBytes(const std::vector<std::u16string>& list) {
  std::u16string joined;
  for (const std::u16string& s : list) {
    joined += s;
    joined += u'\0';
  }
  return SzBytes(joined);  // adds the terminating empty string
}

namespace {

constexpr size_t kDevModeHeader = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

bool DevModeSizesOk(WORD dmSize, WORD dmDriverExtra, size_t available) {
  return dmSize >= kDevModeHeader && dmSize <= sizeof(DEVMODEW) && dmSize % 2 == 0 &&
         size_t{dmSize} + dmDriverExtra <= available;
}

}  // namespace

size_t DevModeBytes(const void* data, size_t size) {
  if (!data || size < kDevModeHeader) return 0;
  WORD dmSize, dmDriverExtra;
  std::memcpy(&dmSize, static_cast<const BYTE*>(data) + offsetof(DEVMODEW, dmSize), sizeof dmSize);
  std::memcpy(&dmDriverExtra, static_cast<const BYTE*>(data) + offsetof(DEVMODEW, dmDriverExtra), sizeof(WORD));
  return DevModeSizesOk(dmSize, dmDriverExtra, size) ? size_t{dmSize} + dmDriverExtra : 0;
}

size_t CallerDevModeBytes(const DEVMODEW* dm) {
  if (!dm) return 0;
  // The caller's block holds dmSize + dmDriverExtra bytes by contract.
  return DevModeSizesOk(dm->dmSize, dm->dmDriverExtra, SIZE_MAX) ? size_t{dm->dmSize} + dm->dmDriverExtra : 0;
}

namespace {

// n ANSI name bytes (ended by a NUL or the field) as n wide characters.
void WidenName(const BYTE* name, size_t n, BYTE* out) {
  size_t len = 0;
  while (len < n && name[len]) ++len;
  const std::u16string wide = zv::store::AnsiToWide(std::string_view(reinterpret_cast<const char*>(name), len));
  std::memset(out, 0, n * sizeof(char16_t));
  std::memcpy(out, wide.data(), std::min(wide.size(), n) * sizeof(char16_t));
}

}  // namespace

std::vector<BYTE> WideDevMode(const DEVMODEA* dm) {
  if (!dm) return {};
  constexpr size_t kAnsiHeader = offsetof(DEVMODEA, dmFields) + sizeof(DWORD);
  constexpr size_t kAnsiForm = offsetof(DEVMODEA, dmFormName);
  constexpr size_t kAnsiAfterForm = kAnsiForm + CCHFORMNAME;
  const size_t ansiSize = dm->dmSize;
  if (ansiSize < kAnsiHeader || ansiSize > sizeof(DEVMODEA)) return {};
  const size_t formBytes = ansiSize > kAnsiForm ? std::min<size_t>(ansiSize - kAnsiForm, CCHFORMNAME) : 0;
  const size_t wideSize = ansiSize + CCHDEVICENAME + formBytes;
  const auto* in = reinterpret_cast<const BYTE*>(dm);
  std::vector<BYTE> out(wideSize + dm->dmDriverExtra, 0);
  BYTE* w = out.data();
  WidenName(in + offsetof(DEVMODEA, dmDeviceName), CCHDEVICENAME, w + offsetof(DEVMODEW, dmDeviceName));
  std::memcpy(w + offsetof(DEVMODEW, dmSpecVersion), in + offsetof(DEVMODEA, dmSpecVersion),
              std::min(ansiSize, kAnsiForm) - offsetof(DEVMODEA, dmSpecVersion));
  if (formBytes) WidenName(in + kAnsiForm, formBytes, w + offsetof(DEVMODEW, dmFormName));
  if (ansiSize > kAnsiAfterForm)
    std::memcpy(w + offsetof(DEVMODEW, dmLogPixels), in + kAnsiAfterForm, ansiSize - kAnsiAfterForm);
  std::memcpy(w + wideSize, in + ansiSize, dm->dmDriverExtra);
  const WORD dmSize = static_cast<WORD>(wideSize);
  std::memcpy(w + offsetof(DEVMODEW, dmSize), &dmSize, sizeof dmSize);
  if (DevModeBytes(out.data(), out.size()) != out.size()) return {};
  return out;
}

// ---- InfoBuilder ------------------------------------------------------------

size_t InfoBuilder::Append(const void* p, size_t n, size_t align) {
  size_t at = (data_.size() + align - 1) / align * align;
  data_.resize(at + n, 0);
  if (n) std::memcpy(data_.data() + at, p, n);
  return at;
}

void InfoBuilder::String(size_t fieldOffset, std::u16string_view s) {
  std::vector<BYTE> bytes = SzBytes(s);
  fixups_.emplace_back(fieldOffset, Append(bytes.data(), bytes.size(), alignof(char16_t)));
}

void InfoBuilder::AnsiString(size_t fieldOffset, std::string_view s) {
  std::string text(s);
  fixups_.emplace_back(fieldOffset, Append(text.c_str(), text.size() + 1, 1));
}

void InfoBuilder::MultiString(size_t fieldOffset, const std::vector<std::u16string>& list) {
  std::vector<BYTE> bytes = MultiSzBytes(list);
  if (list.empty()) bytes.resize(2 * sizeof(char16_t), 0);  // an empty list is two NULs
  fixups_.emplace_back(fieldOffset, Append(bytes.data(), bytes.size(), alignof(char16_t)));
}

void InfoBuilder::Blob(size_t fieldOffset, const void* p, size_t n) {
  fixups_.emplace_back(fieldOffset, Append(p, n, 8));
}

BOOL InfoBuilder::CopyOut(LPBYTE buf, DWORD cbBuf, LPDWORD pcbNeeded) const {
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  if (data_.size() > 0xFFFFFFFFu) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  *pcbNeeded = static_cast<DWORD>(data_.size());
  if (data_.empty()) return TRUE;
  if (!buf || cbBuf < data_.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buf, data_.data(), data_.size());
  for (auto [field, target] : fixups_) {
    BYTE* p = buf + target;
    std::memcpy(buf + field, &p, sizeof p);
  }
  return TRUE;
}

}  // namespace zv::spooler::detail
