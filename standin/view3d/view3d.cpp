// The 3-D drawer stand-in. It keeps one off-screen view (made by
// RX3Da_CreateBmp) with the picture's model, colours, camera distance and
// highlighted part bits, and renders it as a flat 24-bit bitmap-file image:
// the background colour everywhere, and the middle third of the picture in
// the highlight colour while any part bits are highlighted; without
// highlighted parts a flat drawing of the chosen device (see DrawDevice).
//
// Every call is appended to a log, one line a call:
//   <entry point>(<view>,<arguments>)
// the view written "null" for a null handle and "window" for any other;
// ZvView3DLog gives the log and ZvView3DClear empties it and drops the view.
//
// Variants built from this source (compile definitions):
//   ZV_VIEW3D_NO_ALERT   without RX3Da_SetAlert
//   ZV_VIEW3D_NO_CAMERA  without RX3Da_SetCamera
//   ZV_VIEW3D_NO_CHECK   without RX3Da_CheckDisplayDriver
//   ZV_VIEW3D_CRITICAL   RX3Da_CheckDisplayDriver answers 1 (critical driver)
//   ZV_VIEW3D_DAMAGED    the bitmap stream's bit offset points past its end
//   ZV_VIEW3D_NO_LEFT_SIDE  without RX3Da_ShowLeftSide
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/loader.h"

namespace {

struct View {
  bool bCreated = false;
  uint32_t mode = 0;
  std::string dataPath;
  bool bPicture = false;
  uint16_t deviceClass = 0, family = 0, colourVariant = 0;
  uint32_t options = 0;
  uint32_t background = 0x000000, highlight = 0xFFFFFF;
  float distance = 0.0f;
  uint32_t highlightBits = 0;
};

std::mutex g_lock;
std::string g_log;
View g_view;

void Log(const char* name, const void* view, const std::string& args) {
  g_log += name;
  g_log += "(";
  g_log += view ? "window" : "null";
  if (!args.empty()) g_log += "," + args;
  g_log += ")\n";
}

std::string Num(unsigned long long v) { return std::to_string(v); }
std::string Hex(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%X", v);
  return s;
}

void PutLE(uint8_t* p, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Without highlighted parts the picture shows the chosen device: a body
// whose size follows the camera distance (2.0 when none was set) and whose
// height follows the model family, a top band for device class 2, and one
// mark per installed-option bit (0 to 11) along its foot. The body is
// filled with the background colour lightened by half and framed in the
// second colour; the marks are in the second colour. Nothing is drawn
// within 3 pixels of the picture's edges.
void DrawDevice(uint8_t* bits, uint64_t stride, uint32_t width, uint32_t height) {
  auto put = [&](uint32_t x, uint32_t y, uint32_t c) {
    if (x < 3 || y < 3 || x + 3 >= width || y + 3 >= height) return;
    uint8_t* p = bits + stride * (height - 1 - y) + 3 * x;  // bottom-up rows
    p[0] = static_cast<uint8_t>(c >> 16);
    p[1] = static_cast<uint8_t>(c >> 8);
    p[2] = static_cast<uint8_t>(c);
  };
  auto fill = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t c) {
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x) put(x, y, c);
  };
  const float distance = g_view.distance > 0.5f ? g_view.distance : 2.0f;
  const uint32_t bodyW = static_cast<uint32_t>(width * 0.9f / distance);
  const uint32_t bodyH = static_cast<uint32_t>(height * (0.45f + 0.05f * static_cast<float>(g_view.family % 4)) /
                                               (distance * 0.75f));
  const uint32_t w = bodyW < width - 8 ? bodyW : width - 8, h = bodyH < height - 8 ? bodyH : height - 8;
  const uint32_t x0 = (width - w) / 2, y0 = (height - h) / 2;
  uint32_t light = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t v = (g_view.background >> shift) & 0xFF;
    light |= ((v + 255) / 2) << shift;
  }
  fill(x0, y0, x0 + w, y0 + h, light);
  for (uint32_t x = x0; x < x0 + w; ++x) {
    put(x, y0, g_view.highlight);
    put(x, y0 + h - 1, g_view.highlight);
  }
  for (uint32_t y = y0; y < y0 + h; ++y) {
    put(x0, y, g_view.highlight);
    put(x0 + w - 1, y, g_view.highlight);
  }
  if (g_view.deviceClass == 2) fill(x0, y0, x0 + w, y0 + h / 8, g_view.highlight);
  const uint32_t mark = w / 14 > 2 ? w / 14 : 2;
  for (uint32_t bit = 0; bit < 12; ++bit) {
    if (!(g_view.options & (1u << bit))) continue;
    const uint32_t mx = x0 + mark / 2 + bit * (mark + mark / 6);
    if (mx + mark > x0 + w) break;
    fill(mx, y0 + h - 1 - mark - mark / 2, mx + mark, y0 + h - 1 - mark / 2, g_view.highlight);
  }
}

}  // namespace

#ifndef ZV_VIEW3D_NO_CHECK
ZV_EXPORT uint32_t RX3Da_CheckDisplayDriver(const char16_t* /*folder*/) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_CheckDisplayDriver", nullptr, "");
#ifdef ZV_VIEW3D_CRITICAL
  return 1;
#else
  return 0;
#endif
}
#endif

ZV_EXPORT void* RX3Da_Create(void* hParent) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_Create", hParent, "");
  return nullptr;
}

ZV_EXPORT uint32_t RX3Da_CreateBmp(uint32_t mode) {
  std::lock_guard<std::mutex> l(g_lock);
  g_log += "RX3Da_CreateBmp(" + Num(mode) + ")\n";
  g_view.bCreated = true;
  g_view.mode = mode;
  return 1;
}

ZV_EXPORT uint32_t RX3Da_SetDataPath(void* view, const char* path) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_SetDataPath", view, path ? path : "");
  if (!path || !*path) return 0;
  g_view.dataPath = path;
  if (g_view.dataPath.back() != '\\') g_view.dataPath += '\\';
  return 1;
}

ZV_EXPORT uint32_t RX3Da_SetPicture(void* view, uint16_t deviceClass, uint16_t family, uint32_t options,
                                    uint16_t colourVariant) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_SetPicture", view,
      Num(deviceClass) + "," + Num(family) + "," + Hex(options) + "," + Num(colourVariant));
  if (deviceClass == 0 || family == 0) return 0;
  g_view.bPicture = true;
  g_view.deviceClass = deviceClass;
  g_view.family = family;
  g_view.options = options;
  g_view.colourVariant = colourVariant;
  return 1;
}

ZV_EXPORT void RX3Da_SetColor(void* view, uint32_t index, uint32_t colour) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_SetColor", view, Num(index) + "," + Hex(colour));
  if (index == 1) g_view.background = colour;
  if (index == 2) g_view.highlight = colour;
}

#ifndef ZV_VIEW3D_NO_LEFT_SIDE
ZV_EXPORT void RX3Da_ShowLeftSide(void* view) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_ShowLeftSide", view, "");
}
#endif

ZV_EXPORT void RX3Da_SetDistance(void* view, float distance) {
  std::lock_guard<std::mutex> l(g_lock);
  char s[32];
  std::snprintf(s, sizeof s, "%.2f", static_cast<double>(distance));
  Log("RX3Da_SetDistance", view, s);
  g_view.distance = distance;
}

ZV_EXPORT void RX3Da_SetOption(void* view, uint32_t option) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_SetOption", view, Num(option));
}

ZV_EXPORT uint32_t RX3Da_SetMotionID(void* view, uint16_t id) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_SetMotionID", view, Num(id));
  if (view || !g_view.bPicture) return 0x8000;
  return id;
}

ZV_EXPORT uint32_t RX3Da_SetMotionIDS(void* view, uint16_t id) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_SetMotionIDS", view, Num(id));
  return 0x8000;
}

ZV_EXPORT uint32_t RX3Da_SetCameraID(void* view, uint16_t id) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_SetCameraID", view, Num(id));
  if (view || !g_view.bPicture) return 0x8000;
  return id;
}

ZV_EXPORT uint32_t RX3Da_GetMotionID(void* view) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_GetMotionID", view, "");
  return 0;
}

ZV_EXPORT uint32_t RX3Da_GetCameraID(void* view) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_GetCameraID", view, "");
  return 0;
}

#ifndef ZV_VIEW3D_NO_CAMERA
ZV_EXPORT void RX3Da_SetCamera(void* view, float a, float b, float c) {
  std::lock_guard<std::mutex> l(g_lock);
  char s[96];
  std::snprintf(s, sizeof s, "%.2f,%.2f,%.2f", static_cast<double>(a), static_cast<double>(b), static_cast<double>(c));
  Log("RX3Da_SetCamera", view, s);
}
#endif

#ifndef ZV_VIEW3D_NO_ALERT
ZV_EXPORT uint32_t RX3Da_SetAlert(void* view, uint16_t code) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_SetAlert", view, Num(code));
  if (g_view.deviceClass != 1 && g_view.deviceClass != 2) return 0;
  return code;
}
#endif

ZV_EXPORT void RX3Da_SetHighlight(void* view, uint32_t previous, uint32_t bits) {
  std::lock_guard<std::mutex> l(g_lock);
  Log("RX3Da_SetHighlight", view, Num(previous) + "," + Num(bits));
  // Parts with bit 28 never match; the flat picture has one part per bit.
  g_view.highlightBits = bits & ~(1u << 28);
}

ZV_EXPORT uint32_t RX3Da_GetBitmapStream(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t* size) {
  std::lock_guard<std::mutex> l(g_lock);
  g_log += "RX3Da_GetBitmapStream(" + Num(width) + "," + Num(height) + "," + (buffer ? "buffer" : "null") + "," +
           (size ? Num(*size) : std::string("null")) + ")\n";
  if (!g_view.bCreated) return 0;
  if (width == 0 || height == 0) return 87;
  const uint64_t stride = (3ull * width + 3) & ~3ull;
  const uint64_t need = 54 + stride * height;
  if (need > 0xFFFFFFFFull) return 8;
  if (!size) return 87;
  if (!buffer || *size < need) {
    *size = static_cast<uint32_t>(need);
    return 8;
  }
  std::memset(buffer, 0, static_cast<size_t>(need));
  buffer[0] = 'B';
  buffer[1] = 'M';
  PutLE(buffer + 2, static_cast<uint32_t>(need), 4);
#ifdef ZV_VIEW3D_DAMAGED
  PutLE(buffer + 10, static_cast<uint32_t>(need) + 64, 4);
#else
  PutLE(buffer + 10, 54, 4);
#endif
  PutLE(buffer + 14, 40, 4);
  PutLE(buffer + 18, width, 4);
  PutLE(buffer + 22, height, 4);
  PutLE(buffer + 26, 1, 2);
  PutLE(buffer + 28, 24, 2);
  PutLE(buffer + 34, static_cast<uint32_t>(stride * height), 4);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = buffer + 54 + stride * y;
    for (uint32_t x = 0; x < width; ++x) {
      const bool bMiddle = x >= width / 3 && x < width - width / 3 && y >= height / 3 && y < height - height / 3;
      const uint32_t c = (bMiddle && g_view.highlightBits) ? g_view.highlight : g_view.background;
      row[3 * x + 0] = static_cast<uint8_t>(c >> 16);  // blue
      row[3 * x + 1] = static_cast<uint8_t>(c >> 8);   // green
      row[3 * x + 2] = static_cast<uint8_t>(c);        // red
    }
  }
  if (g_view.bPicture && !g_view.highlightBits) DrawDevice(buffer + 54, stride, width, height);
  return 0;
}

// ---- For tests -------------------------------------------------------------

ZV_EXPORT const char* ZvView3DLog() {
  std::lock_guard<std::mutex> l(g_lock);
  static std::string copy;
  copy = g_log;
  return copy.c_str();
}

ZV_EXPORT void ZvView3DClear() {
  std::lock_guard<std::mutex> l(g_lock);
  g_log.clear();
  g_view = View();
}
