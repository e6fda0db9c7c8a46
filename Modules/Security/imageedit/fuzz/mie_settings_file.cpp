// Arbitrary text as the editor's settings file: the placement, the template
// list, the grid and the zoom read from it keep to their bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "imageedit/edit_settings.h"
#include "imageedit/grid.h"
#include "imageedit/zoom.h"
#include "platform/fs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char kFile[] = "C:\\fuzz\\editor.ini";
  static const std::filesystem::path host = [] {
    std::filesystem::path p = zv::fs::ToHostPath(std::u16string(u"C:\\fuzz\\editor.ini"));
    std::filesystem::create_directories(p.parent_path());
    return p;
  }();
  {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  RECT placement{};
  if (mie::ReadPlacement("CPEditInfo", kFile, 1024, 768, &placement)) {
    // Overlaps the screen, with a size that is a positive int.
    if (placement.right <= 0 || placement.left >= 1024 || placement.bottom <= 0 || placement.top >= 768) std::abort();
    if (placement.right <= placement.left || placement.bottom <= placement.top) std::abort();
  }
  for (const CPFListEntry& entry : mie::ReadTemplateList(kFile)) {
    if (strnlen(entry.Path, sizeof(entry.Path)) >= sizeof(entry.Path)) std::abort();
    if (strnlen(entry.Title, sizeof(entry.Title)) >= sizeof(entry.Title)) std::abort();
  }
  CCPEGridInf grid;
  grid.Read("CPEditInfo", kFile);
  if (grid.GridWidth < CCPEGridInf::kMinWidth || grid.GridWidth > CCPEGridInf::kMaxWidth) std::abort();
  CCPEZoomInf zoom;
  zoom.ReadZoom("CPEditInfo", kFile);
  bool choice = false;
  for (const auto& c : CCPEZoomInf::kChoices) choice = choice || c.value == zoom.Zoom;
  if (!choice) std::abort();
  return 0;
}
