// Arbitrary UTF-16 text (a byte-order mark is put in front when missing)
// through the model text compiler: a build that succeeds must give sound
// records that join into a sound image, which CMDXData reads back whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/model_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes{0xFF, 0xFE};
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) bytes.clear();
  bytes.insert(bytes.end(), data, data + size);

  CModelData text;
  if (!text.SetText(bytes.data(), bytes.size())) std::abort();
  if (!text.BuildSections()) {
    if (text.GetRecords().GetCount() != 0) std::abort();
    return 0;
  }
  const CPointerArray<BYTE>& records = text.GetRecords();
  for (INT i = 0; i < records.GetCount(); ++i) {
    const BYTE* r = records.GetAt(i);
    if (!IsMDRecordSound(r, static_cast<size_t>(records.GetElementSize(i)))) std::abort();
    if (reinterpret_cast<const ModelDataRecord*>(r)->dwLength != static_cast<DWORD>(records.GetElementSize(i)))
      std::abort();
  }
  CModelDataImage image;
  if (!JoinMDRecords(records, &image)) std::abort();

  std::vector<uint8_t> mdx(16, 0);
  mdx.insert(mdx.end(), image.GetData(), image.GetData() + image.GetSize());
  CMDXData reader;
  if (!reader.ReadMDXBytes(mdx.data(), mdx.size())) std::abort();
  if (reader.GetImage().GetSize() != image.GetSize()) std::abort();
  return 0;
}
