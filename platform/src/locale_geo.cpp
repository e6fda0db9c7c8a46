#include "platform/locale.h"
#include "platform/settings.h"

namespace {

constexpr GEOID kDefaultNation = 244;  // United States

}  // namespace

GEOID GetUserGeoID(GEOCLASS GeoClass) {
  if (GeoClass != GEOCLASS_NATION) return GEOID_NOT_AVAILABLE;
  const int64_t value = zv::settings::GetInt("UserGeoId", kDefaultNation);
  if (value <= 0 || value > 0x7FFFFFFF) return kDefaultNation;
  return static_cast<GEOID>(value);
}
