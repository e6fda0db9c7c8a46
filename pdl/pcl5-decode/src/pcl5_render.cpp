#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace pcl5dec {

double PageBitmap::Inked() const {
  if (rgb.empty()) return 0;
  size_t inked = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (rgb[i] != 255 || rgb[i + 1] != 255 || rgb[i + 2] != 255) ++inked;
  return static_cast<double>(inked) / static_cast<double>(rgb.size() / 3);
}

bool RenderPages(const Result& result, const uint8_t*, size_t, std::vector<PageBitmap>* pages, std::string* why,
                 RenderOptions) {
  pages->clear();
  if (!result.ok) {
    *why = "the stream does not decode";
    return false;
  }
  return true;
}

}  // namespace pcl5dec
