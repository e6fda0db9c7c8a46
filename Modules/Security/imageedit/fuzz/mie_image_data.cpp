// Arbitrary bytes as an image object's data (BMP, JPEG or GIF): preparing
// the bitmap reads only within the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imageedit/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MieEditContext document;
  document.PageWidth = document.PageHeight = 1000;
  auto image = CCPEObject::Create(&document, kObjImage);
  image->SetData(std::vector<BYTE>(data, data + size));
  image->Props.Frame.SetRect(RECT{0, 0, 40, 30});
  image->Prepare(nullptr, 1.0);
  return 0;
}
