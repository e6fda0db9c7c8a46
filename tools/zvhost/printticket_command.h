// What `zvhost printticket` shows of a PrintCapabilities document.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zvhost {

// One line per Feature (nested ones as "Outer/Inner") with its options, a
// constrained option followed by its level in brackets, and one line per
// ParameterDef with its type, range and default. Empty when the text is not
// a PrintCapabilities document.
std::string CapabilitiesSummary(const std::string& xml);

}  // namespace zvhost
