#include "platform/security.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/threads.h"

namespace {

constexpr uint32_t kMagic = 0x4453565Au;  // "ZVSD"

// What a descriptor block holds: the mapping, or the fact that it has none.
struct Descriptor {
  uint32_t magic;
  uint8_t mappable;
  uint8_t othersRead;
  uint8_t othersWrite;
  uint8_t reserved;
};

enum class Who { Owner, Others, Unknown };

Who SidKind(std::u16string_view sid) {
  for (std::u16string_view s : {u"SY", u"BA", u"LS", u"NS", u"CO", u"OW"})
    if (sid == s) return Who::Owner;
  for (std::u16string_view s : {u"IU", u"AU", u"WD", u"BU"})
    if (sid == s) return Who::Others;
  return Who::Unknown;
}

bool ValidSid(std::u16string_view sid) {
  if (sid.size() == 2) return sid[0] >= u'A' && sid[0] <= u'Z' && sid[1] >= u'A' && sid[1] <= u'Z';
  if (sid.size() < 5 || sid.substr(0, 4) != u"S-1-") return false;
  for (char16_t c : sid.substr(4))
    if (!(c == u'-' || (c >= u'0' && c <= u'9'))) return false;
  return true;
}

struct Rights {
  bool read = false;
  bool write = false;
  bool other = false;  // rights no file mode expresses (owner or permission changes)
};

bool ParseRights(std::u16string_view text, Rights* r) {
  if (text.empty()) return false;
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    uint64_t mask = 0;
    for (char16_t c : text.substr(2)) {
      int d = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10
              : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
      if (d < 0 || mask > 0xFFFFFFFu) return false;
      mask = mask * 16 + static_cast<uint64_t>(d);
    }
    if (mask & (0x10000000u | 0x80000000u | SYNCHRONIZE | 0x1u)) r->read = true;
    if (mask & (0x10000000u | 0x40000000u | 0x2u)) r->write = true;
    if (mask & 0x000C0000u) r->other = true;  // WRITE_DAC, WRITE_OWNER
    return true;
  }
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    std::u16string_view code = text.substr(i, 2);
    if (code == u"GA" || code == u"FA" || code == u"KA") {
      r->read = r->write = true;
      r->other = true;
    } else if (code == u"GR" || code == u"FR" || code == u"KR" || code == u"GX" || code == u"FX" || code == u"KX" ||
               code == u"RP" || code == u"LC" || code == u"RC") {
      r->read = true;
    } else if (code == u"GW" || code == u"FW" || code == u"KW" || code == u"WP" || code == u"CC" || code == u"SW") {
      r->write = true;
    } else if (code == u"SD" || code == u"WD" || code == u"WO" || code == u"DC" || code == u"DT" || code == u"CR" ||
               code == u"LO") {
      r->other = true;
    } else {
      return false;
    }
  }
  return true;
}

std::vector<std::u16string_view> Split(std::u16string_view s, char16_t sep) {
  std::vector<std::u16string_view> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::u16string_view::npos ? std::u16string_view::npos : p - start));
    if (p == std::u16string_view::npos) return out;
    start = p + 1;
  }
}

// Parses the text; false when malformed. *d gets the mapping.
bool Parse(std::u16string_view text, Descriptor* d) {
  d->mappable = 1;
  size_t i = 0;
  bool seen[4] = {};
  while (i < text.size()) {
    if (i + 1 >= text.size() || text[i + 1] != u':') return false;
    char16_t part = text[i];
    int index = part == u'O' ? 0 : part == u'G' ? 1 : part == u'D' ? 2 : part == u'S' ? 3 : -1;
    if (index < 0 || seen[index]) return false;
    seen[index] = true;
    i += 2;
    // The part runs to the next "X:" outside parentheses.
    size_t end = i;
    int depth = 0;
    while (end < text.size()) {
      char16_t c = text[end];
      if (c == u'(') ++depth;
      if (c == u')') --depth;
      if (depth < 0) return false;
      if (depth == 0 && end + 1 < text.size() && text[end + 1] == u':' &&
          (c == u'O' || c == u'G' || c == u'D' || c == u'S') && end > i && text[end - 1] != u'(' &&
          (text[end - 1] == u')' || index < 2))
        break;
      ++end;
    }
    if (depth != 0) return false;
    std::u16string_view body = text.substr(i, end - i);
    i = end;
    if (index < 2) {
      if (!ValidSid(body)) return false;
      continue;
    }
    size_t open = body.find(u'(');
    std::u16string_view flags = body.substr(0, open);
    if (flags == u"NO_ACCESS_CONTROL") {
      if (index == 2) d->mappable = 0;  // a null access list: anyone may do anything
      if (open != std::u16string_view::npos) return false;
      continue;
    }
    for (size_t k = 0; k < flags.size();) {
      if (flags.substr(k, 2) == u"AI" || flags.substr(k, 2) == u"AR") k += 2;
      else if (flags[k] == u'P') k += 1;
      else return false;
    }
    while (open != std::u16string_view::npos) {
      size_t close = body.find(u')', open);
      if (close == std::u16string_view::npos) return false;
      std::vector<std::u16string_view> f = Split(body.substr(open + 1, close - open - 1), u';');
      if (f.size() != 6 || !ValidSid(f[5])) return false;
      if (index == 3) {
        if (f[0] != u"ML" && f[0] != u"AU") return false;  // labels and audits do not limit access
      } else {
        Rights r;
        if ((f[0] != u"A" && f[0] != u"D") || !ParseRights(f[2], &r)) return false;
        Who who = SidKind(f[5]);
        if (f[0] == u"D" || who == Who::Unknown) {
          d->mappable = 0;
        } else if (who == Who::Others) {
          if (r.other) d->mappable = 0;
          d->othersRead |= r.read ? 1 : 0;
          d->othersWrite |= r.write ? 1 : 0;
        }
      }
      if (close + 1 < body.size() && body[close + 1] != u'(') return false;
      open = close + 1 < body.size() ? close + 1 : std::u16string_view::npos;
    }
  }
  return true;
}

}  // namespace

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor, DWORD StringSDRevision,
                                                          PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                          ULONG* SecurityDescriptorSize) {
  if (!StringSecurityDescriptor || !SecurityDescriptor || StringSDRevision != SDDL_REVISION_1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Descriptor d{};
  d.magic = kMagic;
  if (!Parse(std::u16string_view(StringSecurityDescriptor), &d)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  void* block = LocalAlloc(LPTR, sizeof(Descriptor));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memcpy(block, &d, sizeof d);
  *SecurityDescriptor = block;
  if (SecurityDescriptorSize) *SecurityDescriptorSize = sizeof(Descriptor);
  return TRUE;
}

namespace zv::security {

std::optional<Mapping> MapDescriptor(PSECURITY_DESCRIPTOR descriptor) {
  if (!descriptor) return Mapping{};
  Descriptor d;
  std::memcpy(&d, descriptor, sizeof d);
  if (d.magic != kMagic || !d.mappable) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return std::nullopt;
  }
  Mapping m;
  m.othersRead = d.othersRead != 0;
  m.othersWrite = d.othersWrite != 0;
  return m;
}

uint32_t FileMode(const Mapping& mapping) {
  return 0600u | (mapping.othersRead ? 0044u : 0u) | (mapping.othersWrite ? 0022u : 0u);
}

}  // namespace zv::security
