// Arbitrary text as a form-template list: the builder writes its drawings
// into the output folder only, one per form, and records their paths there.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "imageedit/context.h"
#include "imageedit/form_templates.h"
#include "imageedit/sheet.h"
#include "imageedit/zoom.h"
#include "platform/fs.h"
#include "platform/profile_ansi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char kList[] = "C:\\fuzzforms\\list.ini";
  static const char kOut[] = "C:\\fuzzforms\\out";
  static const char kSettings[] = "C:\\fuzzforms\\editor.ini";
  static const std::filesystem::path root = zv::fs::ToHostPath(std::u16string(u"C:\\fuzzforms"));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "out");
  {
    std::ofstream out(root / "list.ini", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // Each form is a saved drawing: a few forms say all a run can.
  const UINT forms = GetPrivateProfileIntA("BASE_INFO", "FORM_NUM", 0, kList);
  if (forms > 4) return 0;
  CCPEZoomInf zoom;
  CCPEZoomInf::SetBase(&zoom, 200);
  MieEditContext document;
  document.PageWidth = 1728;
  document.PageHeight = 2200;
  document.Resolution = 200;
  document.RightToLeft = size > 0 && (data[0] & 1);
  document.Zoom = &zoom;
  CCPESheetWnd sheet(&document);
  mie::BuildTemplates(&sheet, kList, kOut, kSettings);
  // Nothing beside the list and the settings file outside the output folder.
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name != "list.ini" && name != "editor.ini" && name != "out") std::abort();
  }
  size_t drawings = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "out")) {
    if (!entry.is_regular_file() || entry.path().parent_path() != root / "out") std::abort();
    ++drawings;
  }
  if (drawings > forms) std::abort();
  return 0;
}
