// The pictures the pages draw by id, as a person tells them apart: each
// choice of the Basic and Quick Print pages shows its own drawing in every
// look (normal, hot, selected or not), no two choices share one, each PDL
// has its own picture, and the custom paper-size dialog's length and width
// pictures differ (and from the poster and gutter dialogs'). Every id the pages name is in the module.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "image/codecs.h"
#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/strings.h"

namespace {

HMODULE Module() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_RESOURCE_MODULE_PATH).c_str());
  return h;
}

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;  // top row first, 0xRRGGBB
  uint32_t At(uint32_t x, uint32_t y) const { return rgb[y * width + x]; }
};

bool Load(WORD id, Picture* out) {
  HRSRC r = FindResourceW(Module(), MAKEINTRESOURCEW(id), u"PNGS");
  if (!r) return false;
  const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(Module(), r)));
  zv::image::Decoded d;
  if (!p || !zv::image::DecodePng(p, SizeofResource(Module(), r), &d) || d.bpp != 24) return false;
  const size_t stride = (d.width * 3 + 3) & ~size_t{3};
  out->width = d.width;
  out->height = d.height;
  out->rgb.resize(size_t{d.width} * d.height);
  for (uint32_t y = 0; y < d.height; ++y) {
    const uint8_t* row = d.bits.data() + (d.height - 1 - y) * stride;  // bottom-up
    for (uint32_t x = 0; x < d.width; ++x)
      out->rgb[y * d.width + x] = (uint32_t{row[x * 3 + 2]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3];
  }
  return true;
}

// The drawing of a picture without its look: the pixels of ink (dark or
// coloured) inside the frame a selected look adds, the id pixel aside.
std::map<std::pair<uint32_t, uint32_t>, uint32_t> Drawing(const Picture& p) {
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> ink;
  for (uint32_t y = 2; y + 2 < p.height; ++y)
    for (uint32_t x = 2; x + 2 < p.width; ++x) {
      const uint32_t c = p.At(x, y);
      const int r = c >> 16, g = (c >> 8) & 255, b = c & 255;
      const int lum = (r * 30 + g * 59 + b * 11) / 100;
      const int spread = std::max({r, g, b}) - std::min({r, g, b});
      if (lum < 160 || spread > 60) ink[{x, y}] = c;
    }
  return ink;
}

// A choice and its live pictures (normal selected / unselected, hot
// selected / unselected) as the Basic page's painters name them; the Quick
// Print tiles draw the same ids.
struct Choice {
  const char* name;
  WORD ids[4];
};
const Choice kChoices[] = {
    {"uncollated", {50573, 50569, 50574, 50572}},
    {"collated", {50453, 50461, 50452, 50454}},
    {"collated, reverse", {50456, 50458, 50455, 50457}},
    {"uncollated, reverse", {50465, 50467, 50464, 50466}},
    {"portrait", {50651, 50647, 50652, 50650}},
    {"landscape", {50639, 50635, 50640, 50638}},
    {"portrait rotated", {50645, 50641, 50646, 50644}},
    {"landscape rotated", {50633, 50629, 50634, 50632}},
    {"colour", {50732, 50730, 50733, 50731}},
    {"monochrome", {50728, 50724, 50729, 50727}},
    {"colour mode 4 (grey)", {60064, 60062, 60066, 60063}},
    {"colour combination", {61414, 61416, 61413, 61415}},
    {"LeanPrint off", {50597, 50593, 50598, 50596}},
    {"LeanPrint on", {50603, 50599, 50604, 50602}},
    {"duplex off", {50591, 50587, 50592, 50590}},
    {"long edge", {50579, 50575, 50580, 50578}},
    {"short edge", {50585, 50581, 50586, 50584}},
};

TEST(ResourcePictures, EachChoiceShowsItsOwnDrawingInEveryLook) {
  std::vector<std::map<std::pair<uint32_t, uint32_t>, uint32_t>> drawings;
  for (const Choice& c : kChoices) {
    SCOPED_TRACE(c.name);
    Picture first;
    ASSERT_TRUE(Load(c.ids[0], &first)) << c.ids[0];
    const auto drawing = Drawing(first);
    EXPECT_GT(drawing.size(), 40u) << "a drawing, not an empty picture";
    for (WORD id : c.ids) {
      Picture p;
      ASSERT_TRUE(Load(id, &p)) << id;
      EXPECT_EQ(p.width, first.width) << id;
      EXPECT_EQ(p.height, first.height) << id;
      EXPECT_TRUE(Drawing(p) == drawing) << id << " draws another picture than " << c.ids[0];
    }
    drawings.push_back(drawing);
  }
  for (size_t i = 0; i < drawings.size(); ++i)
    for (size_t j = i + 1; j < drawings.size(); ++j)
      EXPECT_FALSE(drawings[i] == drawings[j]) << kChoices[i].name << " looks like " << kChoices[j].name;
}

TEST(ResourcePictures, PdlAndPaperPicturesAreTheirOwn) {
  // {PDL class, normal, highlighted} as the Device page and the panel name
  // them; then the custom paper-size dialog's length and width pictures and
  // the poster and gutter dialogs' pictures.
  const struct {
    const char* what;
    WORD a, b;
  } groups[] = {
      {"PCL XL", 5243, 5256}, {"PCL5c", 5253, 5252}, {"PCL5e", 5250, 5251}, {"PostScript", 5254, 5255},
      {"class 4", 5246, 5247}, {"PDF", 5249, 5248}, {"XPS", 5245, 5244},    {"class 13", 5273, 5272},
      {"paper length and width", 50392, 50398}, {"poster and gutter dialogs", 50772, 50773},
  };
  std::vector<std::pair<std::string, std::vector<uint32_t>>> seen;
  for (const auto& g : groups) {
    for (WORD id : {g.a, g.b}) {
      Picture p;
      ASSERT_TRUE(Load(id, &p)) << g.what << " " << id;
      for (const auto& [what, pixels] : seen) EXPECT_NE(pixels, p.rgb) << g.what << " " << id << " is " << what;
      seen.emplace_back(std::string(g.what) + " " + std::to_string(id), p.rgb);
    }
  }
}

TEST(ResourcePictures, EveryIdThePagesNameIsAPicture) {
  std::vector<WORD> ids;
  for (const Choice& c : kChoices) ids.insert(ids.end(), std::begin(c.ids), std::end(c.ids));
  // The disabled looks, copies, the missing-unit mark, the lock.
  for (WORD id : {50570, 50462, 50463, 50459, 50460, 50419, 50649, 50648, 50637, 50636, 50642, 50630, 50426,
                  50427, 50726, 50725, 60065, 60061, 61417, 61418, 50595, 50594, 50601, 50600, 50589, 50588,
                  50577, 50576, 50583, 50582, 50382, 50771, 2661, 2620})
    ids.push_back(id);
  // Quick Print: dots, titles, pages per sheet, staple, punch, the overlay.
  for (WORD id = 2627; id <= 2636; ++id)
    if (id != 2633) ids.push_back(id);
  for (WORD id = 2668; id <= 2686; ++id)
    if (id != 2682) ids.push_back(id);
  for (WORD id : {50368, 50385, 50434, 50437, 50438, 50439, 50653, 50655, 50658, 50659, 50661, 50664, 50665,
                  50666, 50670, 50677, 50678, 50682, 50683, 50684, 50688, 50717, 50718, 50719, 50723})
    ids.push_back(id);
  // The panel's tab items.
  for (WORD id : {50280, 50281, 50282}) ids.push_back(id);
  for (WORD id : ids) {
    Picture p;
    EXPECT_TRUE(Load(id, &p)) << id;
    EXPECT_GT(p.width, 0u) << id;
  }
}

}  // namespace
