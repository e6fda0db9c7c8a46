// Arbitrary bytes as an MDX file through CMDXData, then every lookup and
// table: nothing may read outside the record area, and what was filed must
// agree with the image.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/modeldata/mdx_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMDXData mdx;
  // The first byte serves twice, as the entry code and as the first byte of the image passed to
  // ReadMDXBytes.
  mdx.SetEntryCode(size ? data[0] : 0);
  // A failed read does not end the run: the tables and lookups below must also cope with what it
  // leaves behind.
  bool ok = mdx.ReadMDXBytes(data, size);
  const CModelDataImage& image = mdx.GetImage();
  if (ok && image.IsDamaged()) std::abort();
  if (image.GetSoundSize() > image.GetSize()) std::abort();

  // Each table gets a buffer of exactly the reported count, so a writer that stores more entries
  // than it counted overruns the heap block. With a count of 0 the pointer passed may be null.
  std::vector<MediaSizeEntryEx> sizes(static_cast<size_t>(mdx.GetMediaSizeCount()));
  if (mdx.GetMediaSizeTableExt(sizes.data()) != mdx.GetMediaSizeCount()) std::abort();
  std::vector<OutputBinEntryEx> bins(static_cast<size_t>(mdx.GetOutputBinCount()));
  if (mdx.GetOutputBinTableExt(bins.data()) != mdx.GetOutputBinCount()) std::abort();
  std::vector<PaperSourceEntry> sources(static_cast<size_t>(mdx.GetPaperSourceCount()));
  mdx.GetPaperSourceTable(sources.data());
  // The extra byte keeps the vector non-empty, so CopyPaperSources gets a real pointer even
  // without paper sources.
  std::vector<BYTE> copies(sources.size() * MD_PAPER_SOURCE_SIZE + 1);
  mdx.CopyPaperSources(copies.data());
  std::vector<DeviceOptionEntry> options(static_cast<size_t>(mdx.GetDeviceOptionCount()));
  mdx.GetDeviceOptionTable(options.data());

  // Indexes 0 to 3 are tried whatever the counts are, so short or empty tables are also asked for
  // entries they do not have.
  for (WORD i = 0; i < 4; ++i) {
    DeviceOptionEntry e;
    mdx.GetDeviceOption(i, &e);
    mdx.GetMediaSize(i);
    mdx.GetOutputBin(i);
    mdx.GetFinisher(i);
    mdx.GetPaperSource(i);
    mdx.FindMediaSize(i);
    mdx.FindMediaType(i);
    mdx.FindPdlQuality(i, i);
    mdx.GetDefaultPdlQuality(i);
  }

  // The value lists must lie inside their records.
  if (const BYTE* list = mdx.GetMemoryList()) {
    // The volatile sink keeps the compiler from dropping the reads. Entries are two bytes wide: a
    // count of 3 touches bytes 0 to 5.
    volatile BYTE sink = 0;
    for (WORD k = 0; k < mdx.GetMemoryCount(); ++k) sink = sink + list[2 * k] + list[2 * k + 1];
  }
  if (const BYTE* list = mdx.GetRamDiskList()) {
    volatile BYTE sink = 0;
    for (WORD k = 0; k < mdx.GetRamDiskCount(); ++k) sink = sink + list[2 * k] + list[2 * k + 1];
  }
  // Once a base record exists, copying it into a buffer of its reported size and creating the
  // option state must both succeed.
  if (mdx.GetMDBase()) {
    std::vector<BYTE> base(mdx.GetMDBaseSize());
    if (!mdx.CopyMDBase(base.data()) || !mdx.CreateOptionState()) std::abort();
  }
  return 0;
}
