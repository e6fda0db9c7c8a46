// A section-table file, a model bundle and a model name from the input
// through the bundle converter: whatever it writes, the MDX reader must
// read back, and nothing may be read outside the source files.
//
// Input: u8 name length, the name, u32 section-table length, the
// section-table file, then the bundle up to the end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/file_replace.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/udmj_converter.h"
#include "platform/fs.h"
#include "udmj_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t nameLength = data[0];
  if (size < 1 + nameLength + 4) return 0;
  const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
  uint32_t tableLength = 0;
  std::memcpy(&tableLength, data + 1 + nameLength, 4);
  const size_t rest = size - 1 - nameLength - 4;
  if (tableLength > rest) tableLength = static_cast<uint32_t>(rest);
  const uint8_t* tables = data + 1 + nameLength + 4;
  const uint8_t* bundle = tables + tableLength;
  const size_t bundleLength = rest - tableLength;

  static const std::u16string tablePath = udmjtest::TempFile(u"FUZZ.MDU");
  static const std::u16string bundlePath = udmjtest::TempFile(u"FUZZ.BIN");
  static const std::u16string target = udmjtest::TempFile(u"FUZZ.MDX");
  if (!WriteFileReplacing(tablePath.c_str(), {{tables, tableLength}}) ||
      !WriteFileReplacing(bundlePath.c_str(), {{bundle, bundleLength}}))
    return 0;
  DeleteFileW(target.c_str());

  CUdmjConverter converter(tablePath.c_str(), bundlePath.c_str());
  const DWORD result = converter.Convert(name.c_str(), target.c_str());
  if (result > UDMJ_BAD_BUNDLE) std::abort();
  if (result != UDMJ_OK) return 0;
  CMDXData mdx;
  if (!mdx.LoadFileW(target.c_str()) || !mdx.GetMDBase()) std::abort();
  std::vector<MediaSizeEntryEx> sizes(static_cast<size_t>(mdx.GetMediaSizeCount()));
  if (mdx.GetMediaSizeTableExt(sizes.data()) != mdx.GetMediaSizeCount()) std::abort();
  std::vector<PaperSourceEntry> sources(static_cast<size_t>(mdx.GetPaperSourceCount()));
  if (mdx.GetPaperSourceTable(sources.data()) != mdx.GetPaperSourceCount()) std::abort();
  return 0;
}
