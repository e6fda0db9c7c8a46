// The PCL5e text tests: the monochrome emitter on a test job at 600 dpi
// (Letter, 5100 x 6600 dots) with the real renderer, the model's device
// fonts, a substitution table, glyph objects and a test font; what a step
// writes as the decoder lists it. Every stream of a test holds no colour
// command.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/drawing/obj_region.h"
#include "framework/font_sub_list.h"
#include "pcl5_doc_fixture.h"
#include "pcl5_text_objects.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5e/pdl_pcl5e.h"
#include "rndrf/rndr.h"

namespace pcl5etext {

using namespace pcl5text;

// The colour commands of the decoder's listing: image-data configuration,
// colour components and index, foreground colour, palettes, render
// algorithm, driver configuration, monochrome print mode, simple colour,
// and HP-GL/2 PC, NP, CR.
inline std::string ColorCommand(const pcl5dec::Result& r) {
  for (const pcl5dec::Item& it : r.items) {
    if (it.kind == pcl5dec::Item::Kind::kHpgl) {
      if (it.mnemonic == "PC" || it.mnemonic == "NP" || it.mnemonic == "CR") return it.mnemonic;
      continue;
    }
    if (it.kind != pcl5dec::Item::Kind::kEscape) continue;
    const std::string& g = it.group;
    const char t = it.terminator;
    if ((g == "*v" && (t == 'W' || t == 'A' || t == 'B' || t == 'C' || t == 'I' || t == 'S')) ||
        (g == "&p" && (t == 'S' || t == 'I')) || (g == "*p" && t == 'P') || (g == "*t" && t == 'J') ||
        (g == "*o" && t == 'W') || (g == "&b" && t == 'M') || (g == "*r" && t == 'U'))
      return it.EscapeText();
  }
  return "";
}

inline bool Inked(const pcl5dec::PageBitmap& page, long x, long y) {
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) return false;
  const uint8_t* p = page.Pixel(x, y);
  return p[0] != 255 || p[1] != 255 || p[2] != 255;
}

class TextFixture : public pcl5doc::DocFixture<CPdlPcl5e> {
 public:
  CRndrF render;
  CTestFont font;
  std::vector<std::unique_ptr<CObjGlyph>> glyphObjects;
  CObjBitmap target;

  void SetUp() override {
    pcl5doc::DocFixture<CPdlPcl5e>::SetUp();
    const size_t quality = image.Add(MD_SECTION_RESOLUTION, 0, 32);
    image.Put<WORD>(quality + 14, 600);
    image.Put<WORD>(quality + 16, 600);
    const size_t size = image.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(size + 16, 2);
    image.Put<WORD>(size + 32, 5100);
    image.Put<WORD>(size + 34, 6600);
    image.Put<WORD>(size + 40, 6600);
    image.Put<WORD>(size + 42, 5100);
    font.Names(u"Arial");
  }
  void TearDown() override {
    ExpectNoColor();
    pcl5doc::DocFixture<CPdlPcl5e>::TearDown();
  }
  void ExpectNoColor() {
    Flush();
    const pcl5dec::Result r = pcl5dec::Decode(job.stream);
    EXPECT_EQ(ColorCommand(r), "") << "a monochrome stream holds no colour command";
  }
  // Binds the job, renderer and device fonts and starts a page.
  void Open() {
    Bind();
    render.SetPrintJob(&job);
    job.pRender = &render;
    pdl.SetPrintJob(&job);
    const std::vector<uint8_t> bytes = fdf::Build(ModelFonts(8));
    auto* p = static_cast<BYTE*>(std::malloc(bytes.size()));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes.data(), bytes.size());
    job.printerData.GetDeviceFonts()->AdoptImage(p, static_cast<DWORD>(bytes.size()));
    pdl.EmitStartDoc(1);
    pdl.EmitStartPage(1, pcl5doc::Page(1));
    Flush();
  }
  // A case of its own: a fresh job, the font reset and named Arial.
  void NewCase(SHORT option) {
    ExpectNoColor();
    CDocJobReset();
    glyphObjects.clear();
    font.Reset();
    font.Names(u"Arial");
    TtOption(option);
  }
  void Flush() {
    CPcl5ePrinter& w = pdl.Printer();
    if (w.InHpglMode()) w.EndHpglCommand();
    w.FlushTerminator();
    w.FlushBuffer();
  }
  void FontFile(const std::u16string& name) {
    const size_t rec = image.Add(11, 0, static_cast<DWORD>((20 + 2 * (name.size() + 1) + 3) & ~size_t{3}));
    image.PutBytes(rec + 20, name.data(), 2 * name.size());
  }
  void Table(const std::vector<FontSubEntry>& entries) {
    job.printerData.values[kFontSubValueName] =
        std::string(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(FontSubEntry));
  }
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
  // The decoder's lines of what the step wrote.
  std::string Step(const std::function<void()>& draw) {
    Flush();
    const size_t from = job.output.size();
    draw();
    Flush();
    const size_t to = job.output.size();
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    std::istringstream all(pcl5dec::Listing(r));
    std::string line, out;
    for (size_t i = 0; i < r.items.size() && std::getline(all, line); ++i)
      if (r.items[i].offset >= from && r.items[i].offset < to) out += line + "\n";
    return out;
  }
  // Ends the page and the job; the page bitmaps of the whole stream.
  std::vector<pcl5dec::PageBitmap> Pages() {
    pdl.EmitEndPage(1, 0);
    pdl.EmitEndDoc(1);
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    std::vector<pcl5dec::PageBitmap> pages;
    std::string why;
    // The drawing surface pixel for pixel: the picture frame's view.
    pcl5dec::RenderOptions frameView;
    frameView.view = pcl5dec::RenderOptions::View::kFrame;
    EXPECT_TRUE(pcl5dec::RenderPages(r, job.output, &pages, &why, frameView)) << why;
    return pages;
  }
};

}  // namespace pcl5etext
