// The clip forms of the 1-bit images both PCL5 modules share: one source-copy
// transfer of a 16 x 4 black-and-white source per form, and the image
// operations whose scopes it opened, in order, as the debug output traces
// them. The debug switch must be on before the process reads it (run the
// cases in a child process).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/drawing/obj_region.h"
#include "pcl5_test_bitmap.h"
#include "platform/debug.h"

namespace pcl5forms {

struct FormCase {
  const char* name;
  LONG x;                   // destination x; y is 100
  std::vector<RECT> rects;  // none: no clip
};

// In this order: no clip, one rectangle holding the image, one crossing it
// (the bound clip), several from a negative x, several.
inline std::vector<FormCase> FormCases() {
  return {
      {"no clip", 100, {}},
      {"one rectangle holding the image", 100, {{90, 90, 200, 200}}},
      {"one rectangle crossing the image", 100, {{104, 101, 110, 103}}},
      {"several rectangles from a negative x", -4, {{-4, 100, 2, 102}, {5, 101, 8, 103}}},
      {"several rectangles", 100, {{100, 100, 104, 104}, {108, 100, 116, 102}}},
  };
}

// The entered scopes of image operations (names holding "SendImage" or
// "BltClip") in the lines.
inline std::vector<std::string> ImageScopes(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    const size_t at = l.find(" -->> ");
    if (l.rfind("Jt User  : Enter", 0) != 0 || at == std::string::npos) continue;
    std::string name = l.substr(at + 6);
    name = name.substr(0, name.find("  "));
    if (name.find("SendImage") != std::string::npos || name.find("BltClip") != std::string::npos)
      out.push_back(name);
  }
  return out;
}

// Draws the case through the fixture's bit-block transfer (a drawing
// fixture with a page open) and answers the image scopes it opened.
template <typename Fixture>
std::vector<std::string> DrawCase(Fixture& f, CApiObjBitmap* pTarget, const FormCase& c) {
  pcl5test::MemoryBitmap src(16, 4, 1);
  src.colors[0] = RGBQUAD{0, 0, 0, 0};
  src.colors[1] = RGBQUAD{255, 255, 255, 0};
  src.header.biClrUsed = 2;
  for (LONG y = 0; y < 4; ++y) src.Row(y)[0] = src.Row(y)[1] = static_cast<BYTE>(y % 2 ? 0x0F : 0xF0);
  CObjRegion clip;
  RECT bounds{-10, 90, 200, 200};
  if (c.rects.size() == 1) clip.SetRects(&c.rects[0], 0, nullptr);
  if (c.rects.size() > 1) clip.SetRects(&bounds, static_cast<DWORD>(c.rects.size()), c.rects.data());
  zv::debug::ScopedCapture capture;
  f.CopyBlt(pTarget, &src, c.x, 100, 16, 4, c.rects.empty() ? nullptr : &clip);
  return ImageScopes(capture.Take());
}

// Draws every case on a job of its own (`reopen` starts it) and expects each
// case's image scopes, in order, as `expected` lists them.
template <typename Fixture, typename Reopen>
void ExpectFormTraces(Fixture& f, CApiObjBitmap* pTarget, const std::vector<std::vector<std::string>>& expected,
                      Reopen reopen) {
  const auto cases = FormCases();
  ASSERT_EQ(cases.size(), expected.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    reopen();
    EXPECT_EQ(DrawCase(f, pTarget, cases[i]), expected[i]);
  }
}

}  // namespace pcl5forms
