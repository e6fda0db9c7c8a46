// Arithmetic helpers of the Windows memory and math interfaces.
#include "platform/memory.h"

#include <cstdint>
#include <limits>

INT MulDiv(INT nNumber, INT nNumerator, INT nDenominator) {
  if (nDenominator == 0) return 0;
  const int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
  const bool bNegative = (product < 0) != (nDenominator < 0);
  // Magnitudes in unsigned 64 bits: |INT_MIN x INT_MIN| is 2^62, which fits.
  const uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
  const uint64_t divisor =
      nDenominator < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(nDenominator)) : static_cast<uint64_t>(nDenominator);
  const uint64_t quotient = (magnitude + divisor / 2) / divisor;
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<INT>::max());
  if (bNegative ? quotient > kMaxPositive + 1 : quotient > kMaxPositive) return -1;
  return bNegative ? static_cast<INT>(-static_cast<int64_t>(quotient)) : static_cast<INT>(quotient);
}
