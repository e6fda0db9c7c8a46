// The check of the monochrome module's tests: a PCL5e stream holds no
// colour command.
#pragma once

#include <string>

#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace pcl5etest {

// The colour commands a monochrome stream must not hold: configure image
// data, palette control and selection, colour components, colour index,
// foreground colour; HP-GL/2 PC, NP and CR.
inline std::string ColourCommands(const pcl5dec::Result& r) {
  std::string found;
  for (const pcl5dec::Item& it : r.items) {
    const bool bEscape = it.kind == pcl5dec::Item::Kind::kEscape;
    const char t = it.terminator;
    if ((bEscape && it.group == "*v" && (t == 'W' || t == 'A' || t == 'B' || t == 'C' || t == 'I' || t == 'S')) ||
        (bEscape && it.group == "&p" && (t == 'S' || t == 'I')) || (bEscape && it.group == "*p" && t == 'P') ||
        (bEscape && it.group == "*r" && t == 'U') ||
        (it.kind == pcl5dec::Item::Kind::kHpgl && (it.mnemonic == "PC" || it.mnemonic == "NP" || it.mnemonic == "CR")))
      found += "at " + std::to_string(it.offset) + " " + it.group + t + it.mnemonic + "\n";
  }
  return found;
}

}  // namespace pcl5etest
