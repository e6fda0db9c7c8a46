// What the zvgdi tests share: a file's bytes, and the raster demo printer
// (added in raster mode when it is not).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "commands.h"
#include "install_step.h"

namespace zvgditest {

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The raster demo printer in raster mode (added with --raster when it is
// not); a fatal failure when it cannot be added.
inline void EnsureRasterDemoPrinter() {
  if (zvhost::IsRasterMode(zvhost::kDemoPrinterRaster)) return;
  std::ostringstream out, err;
  ASSERT_EQ(zvhost::Run({"add-printer", zvhost::kDemoPrinterRaster, "--port", "FILE:", "--raster"}, out, err), 0)
      << err.str();
}

}  // namespace zvgditest
