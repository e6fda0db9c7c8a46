// A printer of the spooler over the platform's recording driver, which can
// report a raster printer or a plotter and logs each call it is given: the
// editor's prints are read back from its log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"

namespace imageedit_test {

// A tile the driver was handed: its rectangle and the first byte of its bits.
struct PrintedTile {
  int left, top, right, bottom;
  unsigned first;
};

class RecordingPrinter {
 public:
  static constexpr char16_t kDriver[] = u"Editor Print Driver";
  static constexpr char16_t kPrinter[] = u"Editor Print Printer";

  // Adds the driver and the printer; false (with the failure recorded) when
  // a step fails.
  bool Install() {
    if (!zv::spooler::AddPrinterDriver(kDriver, u"ZvTestDrv.DLL", u"DATA.XML", u"ZvTestDrv.DLL", {})) {
      ADD_FAILURE() << "the driver was not added";
      return false;
    }
    const std::u16string file = zv::spooler::DriverDirectory() + u"\\ZvTestDrv.DLL";
    // Copied once: the loaded library's file is never rewritten.
    if (!std::filesystem::exists(zv::fs::ToHostPath(file))) {
      std::filesystem::copy_file(ZV_DRVLIB_PATH, zv::fs::ToHostPath(file));
    }
    if (!zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:")) {
      ADD_FAILURE() << "the printer was not added";
      return false;
    }
    module_ = LoadLibraryW(file.c_str());
    take_ = module_ ? reinterpret_cast<PfnTakeLog>(GetProcAddress(module_, "ZvTestDrvTakeLog")) : nullptr;
    refuse_ = module_ ? reinterpret_cast<PfnRefuse>(GetProcAddress(module_, "ZvTestDrvRefuse")) : nullptr;
    technology_ = module_ ? reinterpret_cast<PfnTechnology>(GetProcAddress(module_, "ZvTestDrvTechnology")) : nullptr;
    if (!take_ || !refuse_ || !technology_) {
      ADD_FAILURE() << "the recording driver was not loaded: " << zv::loader::LastLoadError();
      return false;
    }
    return true;
  }
  ~RecordingPrinter() {
    if (refuse_) refuse_(nullptr);
    if (technology_) technology_(0, 0, 0);
    if (module_) FreeLibrary(module_);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
  // What PDEVs enabled from now on report: the technology (0 a plotter, 2 a
  // raster printer) and the unprintable margin.
  void Technology(ULONG technology, LONG xOffset = 0, LONG yOffset = 0) { technology_(technology, xOffset, yOffset); }
  // The driver hooks that fail from now on ("BitBlt", ...; null: none).
  void Refuse(const char* hooks) { refuse_(hooks); }
  // The driver's lines since the last call.
  std::vector<std::string> Lines() {
    std::vector<char> buf(1 << 16);
    std::istringstream in(std::string(buf.data(), take_(buf.data(), buf.size())));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The tiles among the lines.
  static std::vector<PrintedTile> Tiles(const std::vector<std::string>& lines) {
    static const std::regex kLine(R"(^BitBlt \[(-?\d+),(-?\d+),(-?\d+),(-?\d+)\] .* first=(\d+))");
    std::vector<PrintedTile> tiles;
    for (const std::string& line : lines) {
      std::smatch m;
      if (std::regex_search(line, m, kLine)) {
        tiles.push_back(PrintedTile{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]),
                                    static_cast<unsigned>(std::stoul(m[5]))});
      }
    }
    return tiles;
  }
  std::vector<PrintedTile> Tiles() { return Tiles(Lines()); }

 private:
  using PfnTakeLog = size_t (*)(char*, size_t);
  using PfnRefuse = void (*)(const char*);
  using PfnTechnology = void (*)(ULONG, LONG, LONG);
  HMODULE module_ = nullptr;
  PfnTakeLog take_ = nullptr;
  PfnRefuse refuse_ = nullptr;
  PfnTechnology technology_ = nullptr;
};

}  // namespace imageedit_test
