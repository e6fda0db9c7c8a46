// The bitmap view as the hosts use it: a device of 40 objects (a body with
// its panels and five stacked paper trays with their drawers) opened and
// drawn into a 300 x 300 BMP stream by the software renderer, and drawn
// again with the picture kept. The budget is 100 ms a picture: the counter
// budget_ms states it beside the measured time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "platform/loader.h"

namespace {

using view3dtest::Model;
using view3dtest::Object;
using view3dtest::Part;

constexpr int kObjects = 40;

// Body (1 + 19 panels) and five trays (a unit and three drawers each).
Model FortyObjects() {
  Model m;
  std::vector<uint16_t> body;
  for (int i = 0; i < 20; ++i) {
    const uint16_t id = static_cast<uint16_t>(300 + i);
    m.objects.push_back(i == 0 ? Object(id, 0x01, -0.32f, 0.40f, 0, 1)
                               : Object(id, 0x02, -0.30f + 0.03f * static_cast<float>(i), 0.40f, 0.25f, 2));
    body.push_back(static_cast<uint16_t>(i));
    if (i == 0)
      m.geometry.Begin(id).Material(0.88f, 0.88f, 0.85f).Box(-0.32f, 0, -0.25f, 0.32f, 0.40f, 0.25f).End();
    else
      m.geometry.Begin(id).Material(1.5f, 1, 0).Box(0, -0.30f, 0, 0.02f, -0.02f, 0.01f).End();
  }
  m.parts.push_back(Part(0, 0, body));
  for (int t = 0; t < 5; ++t) {
    std::vector<uint16_t> unit;
    for (int k = 0; k < 4; ++k) {
      const uint16_t index = static_cast<uint16_t>(m.objects.size());
      const uint16_t id = static_cast<uint16_t>(400 + index);
      m.objects.push_back(k == 0 ? Object(id, 0x10, 0, 0.12f, 0, 1)
                                 : Object(id, 0x20, -0.20f + 0.14f * static_cast<float>(k - 1), 0.02f, 0, 2));
      unit.push_back(index);
      if (k == 0)
        m.geometry.Begin(id).Material(0.80f, 0.80f, 0.78f).Box(-0.32f, 0, -0.25f, 0.32f, 0.12f, 0.25f).End();
      else
        m.geometry.Begin(id).Material(1.5f, 3, 0).Box(0, 0, 0.25f, 0.12f, 0.08f, 0.26f).End();
    }
    m.parts.push_back(Part(1u << t, 1, unit));
  }
  m.colours = view3dtest::ModelColours();
  m.geometry.Stop();
  return m;
}

struct Library {
  int32_t (*CreateBmp)(DWORD) = nullptr;
  DWORD (*GetBitmapStream)(DWORD, DWORD, BYTE*, DWORD*) = nullptr;
  int32_t (*SetPicture)(void*, DWORD, DWORD, DWORD, DWORD) = nullptr;
  int32_t (*SetDataPath)(void*, const char*) = nullptr;
  void (*SetColor)(void*, DWORD, DWORD) = nullptr;
  void (*SetOption)(void*, DWORD) = nullptr;
  bool ready = false;
};

// The library with the device's files installed (model family 1, model 7).
Library& Lib() {
  static Library lib = [] {
    Library l;
    HMODULE module = LoadLibraryA(ZV_VIEW3D_PATH);
    if (!module) return l;
    const auto bind = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(GetProcAddress(module, name));
      return slot != nullptr;
    };
    const bool all = bind(l.CreateBmp, "RX3Da_CreateBmp") && bind(l.GetBitmapStream, "RX3Da_GetBitmapStream") &&
                     bind(l.SetPicture, "RX3Da_SetPicture") && bind(l.SetDataPath, "RX3Da_SetDataPath") &&
                     bind(l.SetColor, "RX3Da_SetColor") && bind(l.SetOption, "RX3Da_SetOption");
    if (!all) return l;
    try {
      const Model m = FortyObjects();
      if (m.objects.size() != kObjects) return l;
      view3dtest::WriteFile(u"C:\\Drivers\\View3D\\VQ310710.dat", m.File(0x00040100));
      view3dtest::WriteFile(u"C:\\Drivers\\View3D\\Jt3DEX.dat", view3dtest::MarkerFile());
    } catch (...) {
      return l;
    }
    l.CreateBmp(1);
    l.ready = l.SetDataPath(nullptr, "C:\\Drivers\\View3D\\") == 1;
    return l;
  }();
  return lib;
}

bool Open(Library& l) {
  if (l.SetPicture(nullptr, 1, 7, 0x1F, 0) != 1) return false;
  l.SetColor(nullptr, 1, 0x00C19762);
  l.SetColor(nullptr, 2, 0x00B4E119);
  l.SetOption(nullptr, 16);
  return true;
}

bool Draw(Library& l, std::vector<BYTE>* stream) {
  DWORD size = static_cast<DWORD>(stream->size());
  return l.GetBitmapStream(300, 300, stream->data(), &size) == 0;
}

// The share of the picture's pixels that are not the background (the first
// picture colour, 0xC19762: blue C1, green 97, red 62): the device drawn.
double DeviceShare(const std::vector<BYTE>& stream) {
  size_t device = 0;
  for (size_t y = 0; y < 300; ++y)
    for (size_t x = 0; x < 300; ++x) {
      const BYTE* p = stream.data() + 54 + y * 900 + x * 3;
      device += p[0] != 0xC1 || p[1] != 0x97 || p[2] != 0x62;
    }
  return static_cast<double>(device) / (300.0 * 300.0);
}

void BM_OpenAndDraw300(benchmark::State& state) {
  Library& l = Lib();
  if (!l.ready) return state.SkipWithError("the 3-D device view library cannot be loaded");
  std::vector<BYTE> stream(54 + 900 * 300);
  for (auto _ : state) {
    if (!Open(l) || !Draw(l, &stream)) return state.SkipWithError("no picture");
    benchmark::DoNotOptimize(stream.data());
  }
  state.counters["budget_ms"] = 100;
  state.counters["objects"] = kObjects;
  state.counters["device_share"] = DeviceShare(stream);
  if (DeviceShare(stream) < 0.1) state.SkipWithError("the picture shows no device");
}
BENCHMARK(BM_OpenAndDraw300)->Unit(benchmark::kMillisecond);

void BM_Draw300(benchmark::State& state) {
  Library& l = Lib();
  if (!l.ready || !Open(l)) return state.SkipWithError("the 3-D device view library cannot be loaded");
  std::vector<BYTE> stream(54 + 900 * 300);
  for (auto _ : state) {
    if (!Draw(l, &stream)) return state.SkipWithError("no picture");
    benchmark::DoNotOptimize(stream.data());
  }
  state.counters["budget_ms"] = 100;
}
BENCHMARK(BM_Draw300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
