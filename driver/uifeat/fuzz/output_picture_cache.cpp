// The output picture's cache names over arbitrary text: a driver folder, a
// stored "Output3DBmpName" and a model word from the input. A stored name
// is used only when it is a plain file name directly in the folder; every
// name the picture makes is one (at most 128 characters) or none. Nothing
// may read past the texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "uifeat/output_3d.h"
#include "uifeat/panel_3d.h"
#include "uifeat/view3d_binding.h"

namespace {

using uifeatfuzz::Take;

// A text of the input: a length byte, then that many bytes (no zeros).
std::string Text(const uint8_t*& p, size_t& n) {
  const size_t len = Take<BYTE>(p, n);
  std::string s;
  for (size_t i = 0; i < len && n; ++i) {
    const char c = static_cast<char>(Take<BYTE>(p, n));
    if (c) s += c;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  const std::string folder = Text(p, n), stored = Text(p, n), word = Text(p, n);
  const unsigned number = Take<WORD>(p, n);

  if (zv::uifeat::IsCacheFileInFolder(stored.c_str(), folder)) {
    // In the folder, and what follows it is a plain name.
    if (folder.empty() || stored.compare(0, folder.size(), folder) != 0) std::abort();
    std::string rest = stored.substr(folder.size());
    if (folder.back() != '\\' && folder.back() != '/') {
      if (rest.empty() || rest[0] != '\\') std::abort();
      rest.erase(0, 1);
    }
    if (!zv::uifeat::IsPlainFileName(rest.c_str())) std::abort();
  }
  for (const char* pszWord : {"Media", "Output"}) {
    const std::string made = zv::uifeat::PictureCacheName(folder, word, pszWord, number);
    if (!made.empty() && (made.size() > 128 || !zv::uifeat::IsCacheFileInFolder(made.c_str(), folder))) std::abort();
  }
  zv::uifeat::ModelWordOf(stored.c_str());
  return 0;
}
