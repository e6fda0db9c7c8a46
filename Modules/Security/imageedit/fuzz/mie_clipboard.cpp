// Arbitrary bytes as the private clipboard payload: the paste reads only
// within the payload, and what it pasted copies out and pastes back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imageedit/sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MieEditContext document;
  document.PageWidth = document.PageHeight = 1000;
  CCPESheetWnd sheet(&document);
  std::vector<BYTE> payload(data, data + size);  // exactly the bytes, for ASan
  sheet.AppendPayload(payload.data(), payload.size());
  const std::vector<BYTE> copied = sheet.ClipboardPayload();
  CCPESheetWnd other(&document);
  if (!other.AppendPayload(copied.data(), copied.size())) std::abort();
  if (other.Objects.size() != sheet.Objects.size()) std::abort();
  if (other.ClipboardPayload() != copied) std::abort();
  return 0;
}
