// The PCL 5 stream reader on arbitrary bytes, in both modes, with its text
// forms, the rebuilt rasters and the page bitmaps: no crash, no hang, an
// error offset never past the input, rasters of the size they claim; read a
// page at a time, the same items, pages and error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdl/pcl5_decode/pcl5_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (auto mode : {pcl5dec::Mode::kStrict, pcl5dec::Mode::kLenient}) {
    pcl5dec::Limits limits;
    limits.maxRasterBytes = size_t{1} << 22;
    limits.maxTotalRasterBytes = size_t{1} << 24;
    limits.maxRasterRows = 1 << 14;
    const pcl5dec::Result r = pcl5dec::Decode(data, size, mode, limits);
    if (!r.ok && r.error.offset > size) std::abort();
    for (const pcl5dec::Raster& raster : r.rasters)
      if (raster.rows.size() != raster.rowBytes * static_cast<size_t>(raster.height)) std::abort();
    size_t items = 0, pages = 0;
    const pcl5dec::Result rest = pcl5dec::DecodeEachPage(
        data, size,
        [&](const pcl5dec::Result& page) {
          if (page.pages.size() != 1 || page.pages[0].endItem > page.items.size()) std::abort();
          items += page.items.size();
          ++pages;
          return true;
        },
        mode, limits);
    // The raster total is a page's when read a page at a time.
    if (r.ok || r.error.rule != "raster data beyond the size limit") {
      if (rest.ok != r.ok || rest.error.offset != r.error.offset || rest.error.rule != r.error.rule) std::abort();
      if (r.ok && (items + rest.items.size() != r.items.size() || pages != r.pages.size())) std::abort();
    }
    (void)pcl5dec::Listing(r);
    (void)pcl5dec::PageListing(r);
    (void)pcl5dec::ContentListing(r);
    // Pages at a low resolution keep the bitmaps small.
    pcl5dec::RenderOptions options;
    options.resolution = 30;
    options.maxPagePixels = size_t{1} << 20;
    // Both views: the paper and the picture frame.
    for (const auto view : {pcl5dec::RenderOptions::View::kPaper, pcl5dec::RenderOptions::View::kFrame}) {
      options.view = view;
      std::vector<pcl5dec::PageBitmap> pages;
      std::string why;
      if (r.ok && pcl5dec::RenderPages(r, data, size, &pages, &why, options))
        for (const pcl5dec::PageBitmap& page : pages)
          if (page.rgb.size() != static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 3) std::abort();
    }
  }
  return 0;
}
