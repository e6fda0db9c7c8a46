// Arbitrary bytes as an XML model file: loading, building every section and
// joining the records. A built model must give a sound image that starts
// with its model header; a model that is not built must give no records and
// say why.
#include <cstdint>
#include <cstdlib>

#include "framework/modeldata/image.h"
#include "framework/modeldata/xml_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CXMLParser parser;
  HRESULT hr = parser.LoadXMLFromMemory(data, size);
  if (hr == S_OK && !parser.HasDocument()) std::abort();
  if (hr != S_OK && parser.GetLastErrorText().empty()) std::abort();

  const bool built = parser.BuildSections() != 0;
  if (!built && parser.GetLastErrorText().empty()) std::abort();

  BYTE* pImage = nullptr;
  DWORD cbImage = 0;
  const ModelDataRecord* table[MD_SECTION_TABLE_SIZE] = {};
  // The table walk fails on any record that is not sound.
  if (!parser.GetModelData(&pImage, &cbImage, table)) std::abort();
  if (!built && (pImage || cbImage)) std::abort();
  if (built) {
    const ModelDataRecord* indexed[MD_SECTION_TABLE_SIZE] = {};
    if (!pImage || IndexMDImage(pImage, cbImage, indexed) != cbImage) std::abort();
    const auto* pHeader = reinterpret_cast<const ModelDataRecord*>(pImage);
    if (pHeader->wSection != MD_SECTION_HEADER || pHeader->wIndex != 0 || table[MD_SECTION_HEADER] != pHeader)
      std::abort();
  }
  std::free(pImage);
  return 0;
}
