// The no-coverage mark of the platform's own per-pixel and per-character
// code (see platform/no_coverage.h).
#pragma once

#include "platform/no_coverage.h"
