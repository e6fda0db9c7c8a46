// Bitmap headers, rectangles and bits of any value through the bit-block
// entries of the PCL5c emitter, in colour and monochrome jobs, without a
// clip, under one rectangle and under several, with the real renderer; an
// unclipped 1:1 24-bit image rebuilds to its source window.
#include "pcl5_image_entries.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  return pcl5imagefuzz::RunImageEntries<CPdlPcl5C>(bytes, size, false, nullptr);
}
