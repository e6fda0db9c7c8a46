// The custom modes of a PDL quality record (model data section 19) over
// arbitrary record bytes and lengths: at most 8 listed modes are read, none
// past the record, and the dialog's sets built from them stay 4-bit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/modeldata/record.h"
#include "uifeat/custom_quality_entry.h"
#include "uifeat/quality_custom_dlg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() < sizeof(ModelDataRecord)) bytes.resize(sizeof(ModelDataRecord), 0);
  auto* record = reinterpret_cast<ModelDataRecord*>(bytes.data());
  // The record never claims more bytes than it has.
  if (record->dwLength > bytes.size()) record->dwLength = static_cast<DWORD>(bytes.size());
  const CustomQualityModes modes = ReadCustomQualityModes(record);
  if (modes.nCount < 0 || modes.nCount > CustomQualityModes::kMaxListed) std::abort();
  const CustomQualityEntry entry;
  QUALITYCUSTOMDLG dlg(entry, modes.awModes, modes.wEnabledMask, modes.nCount);
  if (dlg.ShownSet() > 15) std::abort();
  (void)zv::uifeat::quality::QualityPicture(modes.wEnabledMask, dlg.CurrentMode());
  return 0;
}
