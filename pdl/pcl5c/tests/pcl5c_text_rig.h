// The PCL5c text tests: the drawing fixture with device fonts of the model
// (pcl5_text_objects.h), a font substitution table, glyph bitmap objects of
// the job, a font object whose description the test writes, and text runs
// over them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/font_sub_list.h"
#include "pcl5_draw_rig.h"
#include "pcl5_text_objects.h"

namespace pcl5text {

class TextFixture : public pcl5draw::DrawFixture {
 public:
  CTestFont font;
  std::vector<std::unique_ptr<CObjGlyph>> glyphObjects;
  CObjBitmap target;
  size_t fontCount = 8;

  void SetUp() override {
    pcl5draw::DrawFixture::SetUp();
    font.Names(u"Arial");
  }
  // The driver-font record of the model naming the device-font file.
  void FontFile(const std::u16string& name) {
    const size_t rec = image.Add(11, 0, static_cast<DWORD>((20 + 2 * (name.size() + 1) + 3) & ~size_t{3}));
    image.PutBytes(rec + 20, name.data(), 2 * name.size());
  }
  void Open() {
    pcl5draw::DrawFixture::Open();
    const std::vector<uint8_t> bytes = fdf::Build(ModelFonts(fontCount));
    auto* p = static_cast<BYTE*>(std::malloc(bytes.size()));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes.data(), bytes.size());
    job.printerData.GetDeviceFonts()->AdoptImage(p, static_cast<DWORD>(bytes.size()));
  }
  // A case of its own: a fresh job without glyph objects, the font reset
  // and named Arial, TrueType option 1, the page opened.
  void OpenArialCase() {
    CDocJobReset();
    glyphObjects.clear();
    font.Reset();
    font.Names(u"Arial");
    TtOption(1);
    Open();
  }
  void Table(const std::vector<FontSubEntry>& entries) {
    job.printerData.values[kFontSubValueName] =
        std::string(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(FontSubEntry));
  }
  // A glyph object of the font for the code.
  void AddGlyph(WCHAR code, std::unique_ptr<CObjGlyph> g) {
    job.glyphs[{font.desc.dwFontId, code}] = g.get();
    glyphObjects.push_back(std::move(g));
  }
  void AddGlyph(WCHAR code, DWORD w, DWORD h, BYTE fill, LONG ox = 0, LONG oy = -40) {
    AddGlyph(code, MakeGlyph(ox, oy, w, h, std::vector<BYTE>((w + 7) / 8 * h, fill)));
  }
  void TtOption(SHORT n) { Dm()->dmTTOption = n; }
  pcl5dec::Result Decoded() {
    Flush();
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    return r;
  }
};

}  // namespace pcl5text
