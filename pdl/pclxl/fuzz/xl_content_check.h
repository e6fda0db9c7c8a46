// The check the emitter's fuzz targets share: the stream passes the
// reader's strict checks, and every image, raster pattern and soft font in
// it rebuilds from its blocks and records. A failure prints the listing and
// the first fault, then stops the run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace xlfuzz {

inline void CheckContent(const std::string& stream) {
  const pxldec::Result r = pxldec::Decode(stream);
  if (!r.ok) {
    std::fprintf(stderr, "%s\n", pxldec::Listing(r).c_str());
    std::abort();
  }
  pxldec::RasterOptions limits;
  limits.maxBytes = size_t{1} << 26;
  limits.maxTotalBytes = size_t{1} << 27;
  for (const pxldec::Raster& raster : pxldec::Rasters(r, stream, limits)) {
    // The reader's own size limit is no fault of the stream.
    if (raster.ok || raster.error.rule == "larger than the rebuild limit") continue;
    std::fprintf(stderr, "%s at %zu: %s\n", raster.pattern ? "pattern" : "image", raster.error.offset,
                 raster.error.rule.c_str());
    std::abort();
  }
  for (const pxldec::SoftFont& font : pxldec::Fonts(r, stream)) {
    if (font.ok) continue;
    std::fprintf(stderr, "font \"%s\" at %zu: %s\n", font.name.c_str(), font.error.offset, font.error.rule.c_str());
    std::abort();
  }
}

}  // namespace xlfuzz
