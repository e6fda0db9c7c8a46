// Bitmap headers, rectangles and bits of any value through the bit-block
// entries of the PCL5e emitter, without a clip, under one rectangle and
// under several, with the real renderer: every stream passes the strict
// checks and holds no colour command; an unclipped 1:1 black-and-white
// 1-bit image rebuilds to its source window's ink.
#include "pcl5_image_entries.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

// No configure-image-data, palette, colour component, colour index or
// foreground colour; no HP-GL/2 PC, NP or CR.
bool NoColourCommand(const pcl5dec::Result& r) {
  for (const pcl5dec::Item& it : r.items) {
    const bool bEscape = it.kind == pcl5dec::Item::Kind::kEscape;
    const char t = it.terminator;
    if ((bEscape && it.group == "*v" && std::strchr("WABCIS", t) && t) || (bEscape && it.group == "&p" && (t == 'S' || t == 'I')) ||
        (bEscape && it.group == "*r" && t == 'U') ||
        (it.kind == pcl5dec::Item::Kind::kHpgl && (it.mnemonic == "PC" || it.mnemonic == "NP" || it.mnemonic == "CR")))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  return pcl5imagefuzz::RunImageEntries<CPdlPcl5e>(bytes, size, true, NoColourCommand);
}
