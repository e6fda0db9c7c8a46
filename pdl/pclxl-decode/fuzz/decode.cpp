// The PCL XL stream reader on arbitrary bytes, in both modes, with its text
// forms and the images, patterns and soft fonts rebuilt from the stream: no
// crash, no hang, and an error offset never past the input; the first page
// drawn; read a page at a time, the same items and error.
#include <cstdint>
#include <cstdlib>

#include "pdl/pclxl_decode/pclxl_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (auto mode : {pxldec::Mode::kStrict, pxldec::Mode::kLenient}) {
    const pxldec::Result r = pxldec::Decode(data, size, mode);
    if (!r.ok && r.error.offset > size) std::abort();
    size_t items = 0;
    const pxldec::Result rest = pxldec::DecodeEachPage(
        data, size,
        [&](const pxldec::Result& page) {
          if (page.items.empty() || page.items.back().op != 0x44) std::abort();
          items += page.items.size();
          return true;
        },
        mode);
    if (rest.ok != r.ok || rest.error.offset != r.error.offset || rest.error.rule != r.error.rule) std::abort();
    if (r.ok && items + rest.items.size() != r.items.size()) std::abort();
    (void)pxldec::Listing(r);
    (void)pxldec::PageListing(r);
    pxldec::RasterOptions options;
    options.maxBytes = size_t{1} << 22;
    options.maxTotalBytes = size_t{1} << 25;
    const auto rasters = pxldec::Rasters(r, data, size, options);
    for (const pxldec::Raster& raster : rasters) {
      if (raster.ok && raster.pixels.size() != raster.rowBytes * static_cast<size_t>(raster.height)) std::abort();
      if (!raster.ok && raster.error.offset > size) std::abort();
    }
    const auto fonts = pxldec::Fonts(r, data, size);
    for (const pxldec::SoftFont& font : fonts)
      if (!font.ok && font.error.offset > size) std::abort();
    (void)pxldec::ContentListing(rasters, fonts);
    // The first page drawn on a small sheet: brushes, patterns, clip,
    // graphics state and bitmap-font text.
    const pxldec::PageImage page = pxldec::DrawPage(r, data, size, 1, 300, 300);
    if (page.pixels.size() != 300u * 300u) std::abort();
  }
  return 0;
}
