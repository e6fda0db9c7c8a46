// The image services' fast paths give the same bytes as the plain ones; the
// plain paths stay selectable at run time, for comparison and diagnosis.
// The environment variable ZV_RNDR_PLAIN (any value but "0") starts the
// process on the plain paths.
#pragma once

namespace rndr {

bool FastPathsEnabled();
void SetFastPaths(bool bEnabled);

}  // namespace rndr
