// A model file of arbitrary bytes: read, laid out for a few option sets,
// given alerts, motions and cameras, and its scene walked (with no current
// rendering context the OpenGL calls do nothing), every index the file gives
// checked before it is used.
#include <cstddef>
#include <cstdint>

#include "rx3d.h"

namespace {
class Scene : public zv::rx3d::CRX3D {
 public:
  void Load(const uint8_t* data, size_t size) { zv::rx3d::LoadModel(data, size, &this->data); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint32_t options : {0u, 0x0Fu, 0x7FFFFFFFu, 0x1103Au}) {
    Scene s;
    s.family = 1;
    s.model = 18;
    s.options = options;
    s.Load(data, size);
    s.Layout();
    if (s.drawCount > zv::rx3d::kMaxDrawList) __builtin_trap();
    s.SetHighlight(0, 0x10000010);
    s.SetAlert(40034);
    s.SetAlert(10213);
    zv::view3d::AlertItem items[3] = {{0, 5, 8, 4, 0}, {0, 3, 6, 5, 1}, {0, 903, 9, 2, -1}};
    s.SetAlertTable(items, 3);
    s.GoNextError();
    s.GoPrevError();
    const uint16_t ids[3] = {27, 18, 29};
    s.SetMotionIDS(ids, 3);
    s.SetCameraID(5);
    s.DrawScene();
  }
  return 0;
}
