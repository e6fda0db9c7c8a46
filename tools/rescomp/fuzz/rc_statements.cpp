// Arbitrary bytes as a resource description, aimed at the dialog, menu,
// accelerator, icon and bitmap statements. Whatever compiles must read back
// through the platform's readers: every dialog, menu and accelerator table
// the compiler writes is one the dialog manager accepts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "description.h"
#include "ui/dialog/template_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // FILE names read a small icon file ("*.ico"), a small bitmap file
  // ("*.bmp") or nothing.
  auto read = [](const std::filesystem::path& path, std::vector<uint8_t>* out) {
    static const uint8_t kIcon[] = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 2, 0, 0, 0, 22, 0, 0, 0, 7, 9};
    static const uint8_t kBitmap[] = {'B', 'M', 28, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0,
                                      12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0xFF, 0};
    const std::string ext = path.extension().string();
    if (ext == ".ico") {
      out->assign(kIcon, kIcon + sizeof kIcon);
    } else if (ext == ".bmp") {
      out->assign(kBitmap, kBitmap + sizeof kBitmap);
    } else {
      return false;
    }
    return true;
  };
  zv::rescomp::Description d;
  std::string error;
  if (!zv::rescomp::ParseDescription(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.zrc",
                                     "/res", read, &d, &error)) {
    if (error.rfind("fuzz.zrc:", 0) != 0) std::abort();
    return 0;
  }
  for (const zv::rescomp::Resource& r : d.resources) {
    if (r.type.isString) continue;
    std::unique_ptr<uint8_t[]> block(new uint8_t[r.data.empty() ? 1 : r.data.size()]);
    if (!r.data.empty()) std::memcpy(block.get(), r.data.data(), r.data.size());
    if (r.type.id == 5) {
      zv::ui::DialogTemplate t;
      if (!zv::ui::ReadDialogTemplate(block.get(), r.data.size(), &t)) std::abort();
    } else if (r.type.id == 4) {
      zv::ui::MenuTemplate m;
      if (!zv::ui::ReadMenuTemplate(block.get(), r.data.size(), &m)) std::abort();
    } else if (r.type.id == 9) {
      std::vector<zv::ui::Accelerator> table;
      if (!zv::ui::ReadAcceleratorTable(block.get(), r.data.size(), &table)) std::abort();
    }
  }
  std::vector<uint8_t> table;
  zv::rescomp::BuildTable(d, &table, &error);
  return 0;
}
