// A device's alert table of arbitrary items and alert codes over the demo
// device's model, for the families and models whose numbers the table
// remaps and any installed units: the items remapped and matched, the
// active alerts cycled both ways, their motions, cameras and trouble tips,
// and the scene walked (with no current rendering context the OpenGL calls
// do nothing). Every active alert must be an entry of the model.
//
// Input: byte 0 chooses the family and model, bytes 1-4 the option bits,
// byte 5 how many 16-bit alert codes follow (at most 8); the rest is read as
// 20-byte alert items, given with their count or, when byte 0's top bit is
// set, with a count of -1.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model_fixture.h"
#include "rx3d.h"

namespace {

class Scene : public zv::rx3d::CRX3D {
 public:
  void Load(const std::vector<uint8_t>& file) { zv::rx3d::LoadModel(file.data(), file.size(), &this->data); }
};

const std::vector<uint8_t>& ModelFile() {
  static const std::vector<uint8_t> file = view3dtest::DemoModel().File(zv::rx3d::kVersion41);
  return file;
}

void Check(const Scene& s) {
  if (s.activeCount < 0 || s.activeCount > zv::rx3d::kMaxAlerts) __builtin_trap();
  if (s.activeCount > 0 && (s.cursor < 0 || s.cursor >= s.activeCount)) __builtin_trap();
  for (int i = 0; i < s.activeCount; ++i)
    if (s.active[i] >= s.data.alerts.size()) __builtin_trap();
  if (s.drawCount > zv::rx3d::kMaxDrawList) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  struct Device {
    uint16_t family, model;
  };
  static constexpr Device kDevices[] = {{1, 5},  {1, 18}, {1, 15}, {1, 20}, {2, 17},
                                        {2, 13}, {2, 4},  {2, 10}, {2, 2},  {3, 1}};
  const Device device = kDevices[(data[0] & 0x7F) % (sizeof kDevices / sizeof kDevices[0])];
  uint32_t options = 0;
  std::memcpy(&options, data + 1, 4);
  size_t at = 6;
  std::vector<uint16_t> codes;
  for (int k = 0; k < (data[5] & 7) && at + 2 <= size; ++k, at += 2) codes.push_back(uint16_t(data[at] | data[at + 1] << 8));
  std::vector<zv::view3d::AlertItem> items((size - at) / sizeof(zv::view3d::AlertItem));
  if (!items.empty()) std::memcpy(items.data(), data + at, items.size() * sizeof(zv::view3d::AlertItem));
  const int32_t count = (data[0] & 0x80) ? -1 : static_cast<int32_t>(items.size());

  Scene s;
  s.family = device.family;
  s.model = device.model;
  s.options = options;
  s.Load(ModelFile());
  s.Layout();
  for (uint16_t code : codes) {
    s.SetAlert(code);
    Check(s);
  }
  s.SetAlertTable(items.empty() ? nullptr : items.data(), count);
  Check(s);
  for (int step = 0; step < 3; ++step) {
    s.GoNextError();
    Check(s);
    s.GetTroubleTipID();
    s.GetCameraID();
    s.GetMotionID();
  }
  for (int step = 0; step < 4; ++step) {
    s.GoPrevError();
    Check(s);
  }
  s.CameraFromCurrentAlert();
  s.DrawScene();
  Check(s);
  return 0;
}
