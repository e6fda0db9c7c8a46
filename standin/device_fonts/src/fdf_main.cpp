// zvfdf FOLDER: writes the device-font files installed with the driver into
// FOLDER.
#include <filesystem>
#include <iostream>

#include "fdf/fdf_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zvfdf FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const fdf::NamedFile& f : fdf::InstalledFiles()) {
    if (!fdf::WriteFile(folder / f.name, fdf::Build(f.file))) {
      std::cerr << "zvfdf: cannot write " << (folder / f.name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
