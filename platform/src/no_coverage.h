// Marks a function that runs once a pixel, a row or a look-up and whose
// branches say nothing of what its caller did: the fuzz builds (clang) leave
// it without coverage tracing, which would cost many times the work itself.
// The address and undefined-behaviour checks stay.
#pragma once

#if defined(__clang__)
#define ZV_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define ZV_NO_COVERAGE
#endif
