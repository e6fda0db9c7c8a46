// Arbitrary text as a stored "SNMPSetting" through the printer-data object's
// readers and the auto-configuration objects' rules (communities and SNMP v3
// settings; bytes taken as UTF-16LE). The
// communities are never empty and every text stays within its limit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/snmp_setting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string value(size / 2, u'\0');
  if (!value.empty()) std::memcpy(value.data(), data, value.size() * 2);
  zv::snmp::Communities communities;
  zv::snmp::ReadCommunities(value, &communities);
  if (communities.read.empty() || communities.write.empty()) std::abort();
  if (communities.read.size() > 259 || communities.write.size() > 259) std::abort();
  zv::snmp::V3Settings v3;
  if (zv::snmp::ReadV3Settings(value, &v3)) {
    for (const std::u16string* t : {&v3.userName, &v3.password, &v3.authMode, &v3.encMode, &v3.authPassword,
                                    &v3.encPassword})
      if (t->size() > 259) std::abort();
  }
  // The auto-configuration objects' rules over the same readers.
  zv::snmp::ReadCommunities(value, &communities, zv::snmp::kAutoConfigRules);
  if (communities.read.empty() || communities.write.empty()) std::abort();
  zv::snmp::V3Settings greedy;
  if (zv::snmp::ReadV3Settings(value, &greedy, zv::snmp::kAutoConfigRules)) {
    if (greedy.authPassword.size() > 259 || greedy.encPassword.size() > 259 || greedy.authText.size() > 9) std::abort();
  }
  const std::u16string between = zv::snmp::ExtractXmlElementText(value, u"<Pass>", u"</Pass>");
  if (between.size() > 511) std::abort();
  return 0;
}
