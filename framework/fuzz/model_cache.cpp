// Arbitrary bytes as a model-data cache file. The model path inside is
// replaced by one of the same length whose cache name is "M.bin", and the
// stamp is taken from the header, so that a well-formed input reaches the
// record checks. A cache that is read must be sound, and must come back
// byte for byte when written again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/modeldata/model_cache.h"
#include "platform/strings.h"
#include "test_state_dir.h"

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = std::filesystem::path(zvtest::StateDir()) / "fuzz_model_cache";
  static const std::u16string wideFolder = zv::Utf8ToUtf16(folder.string());
  std::filesystem::create_directories(folder);

  std::vector<uint8_t> file(data, data + size);
  ModelSourceStamp stamp;
  stamp.strPath = u"/M";
  if (size >= sizeof(ModelCacheFileHeader)) {
    ModelCacheFileHeader hdr;
    std::memcpy(&hdr, data, sizeof(hdr));
    size_t cch = hdr.cchSourcePath;
    if (cch >= 1 && sizeof(hdr) + 2 * cch <= size) {
      stamp.strPath.assign(cch, u'/');
      stamp.strPath.back() = u'M';
      std::memcpy(file.data() + sizeof(hdr), stamp.strPath.data(), 2 * cch);
    }
    stamp.qwSize = hdr.qwSourceSize;
    stamp.ftLastWrite = hdr.ftSourceWrite;
  }
  const std::filesystem::path cache = folder / "M.bin";
  std::ofstream(cache, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(file.data()), file.size());

  CModelDataImage image;
  ModelCacheResult result = ReadModelCacheFile(wideFolder, stamp, &image, MODEL_CACHE_OWNER_MDXDATA);
  if (result != ModelCacheResult::Hit) {
    if (image.IsLoaded()) std::abort();
    return 0;
  }
  if (!image.IsLoaded() || image.IsEmpty() || image.IsDamaged()) std::abort();
  if (!WriteModelCacheFile(wideFolder, stamp, image, MODEL_CACHE_OWNER_MDXDATA)) std::abort();
  if (ReadAll(cache) != file) std::abort();
  return 0;
}
