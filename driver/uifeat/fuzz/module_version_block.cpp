// The module version and plug-in list dialogs' reading of a version block
// over arbitrary bytes: the block's own length bounds every read, and every
// text lands terminated within its field of the version record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "about/module_versions.h"

namespace {
void Check(bool b) {
  if (!b) std::abort();
}
bool Terminated(const char* p, size_t cb) { return std::memchr(p, 0, cb) != nullptr; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  // The block as GetFileVersionInfoA hands it over: 4-byte aligned, with
  // room after it for the ANSI texts.
  std::vector<uint32_t> buffer((size + 3) / 4 + size / 2 + 8, 0);
  if (size) std::memcpy(buffer.data(), data, size);
  // GetFileVersionInfoA hands over the whole block its first word measures:
  // a block is never longer than the bytes it came in.
  if (size >= 2) {
    uint16_t length;
    std::memcpy(&length, buffer.data(), 2);
    if (length > size) length = static_cast<uint16_t>(size);
    std::memcpy(buffer.data(), &length, 2);
  }
  ModuleVersionRecord r = zv::uifeat::about::MakeVersionRecord("VQFS84RE.DLL");
  zv::uifeat::about::ReadVersionTexts(buffer.data(), &r);
  Check(Terminated(r.szFileName, sizeof(r.szFileName)) && Terminated(r.szSpecialBuild, sizeof(r.szSpecialBuild)) &&
        Terminated(r.szFileVersion, sizeof(r.szFileVersion)) &&
        Terminated(r.szFileDescription, sizeof(r.szFileDescription)) && Terminated(r.szDate, sizeof(r.szDate)) &&
        Terminated(r.szCompanyName, sizeof(r.szCompanyName)) && Terminated(r.szComments, sizeof(r.szComments)));
  Check(std::strcmp(r.szFileName, "VQFS84RE.DLL") == 0);
  return 0;
}
