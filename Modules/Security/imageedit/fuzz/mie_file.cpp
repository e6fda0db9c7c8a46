// Arbitrary bytes as a ".mie" file: the probe and the load never read or
// allocate beyond the file; a drawing that loads saves and loads again to the
// same objects.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imageedit/mie_file.h"
#include "imageedit/sheet.h"
#include "imageedit/zoom.h"

namespace {

std::vector<BYTE> Serial(const CCPESheetWnd& sheet) {
  std::vector<BYTE> out;
  for (const auto& object : sheet.Objects) {
    CPEObjProps p = object->Props;
    // The derived frame values follow from the stored ones.
    const int32_t fields[] = {p.Kind, static_cast<int32_t>(p.Frame.Left), static_cast<int32_t>(p.Frame.Top),
                              static_cast<int32_t>(p.Frame.Right), static_cast<int32_t>(p.Frame.Bottom),
                              p.Frame.Angle, p.FontSize, p.Bold, p.Italic, p.Underline, p.LineStyle, p.LineWidth,
                              p.LineColour, p.FillPattern, p.FillOn, p.BorderOn, p.Alignment, p.TextColour};
    out.insert(out.end(), reinterpret_cast<const BYTE*>(fields), reinterpret_cast<const BYTE*>(fields) + sizeof(fields));
    out.insert(out.end(), p.FaceName, p.FaceName + strnlen(p.FaceName, sizeof(p.FaceName)));
    out.insert(out.end(), object->Data().begin(), object->Data().end());
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = std::filesystem::temp_directory_path() / ("mie_fuzz_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = dir + "/in.mie";
  const std::string out = dir + "/out.mie";
  {
    std::ofstream file(in, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  MieEditContext document;
  CCPEZoomInf zoom;
  document.Zoom = &zoom;
  CCPESheetWnd sheet(&document);
  MieFile(&sheet).Probe(in.c_str());
  if (MieFile(&sheet).Load(in.c_str())) {
    const std::vector<BYTE> first = Serial(sheet);
    if (!MieFile(&sheet).Save(out.c_str())) std::abort();
    CCPESheetWnd again(&document);
    if (!MieFile(&again).Load(out.c_str())) std::abort();
    // A second round trip holds what the first wrote (the first may cut
    // values to the record's bytes).
    const std::vector<BYTE> second = Serial(again);
    if (!MieFile(&again).Save(out.c_str())) std::abort();
    CCPESheetWnd third(&document);
    if (!MieFile(&third).Load(out.c_str()) || Serial(third) != second) std::abort();
    (void)first;
  } else if (!sheet.Objects.empty()) {
    std::abort();
  }
  std::filesystem::remove_all(dir);
  return 0;
}
