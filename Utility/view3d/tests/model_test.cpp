// Model files and the scene without drawing: the three versions and their
// sections, short and damaged files, the geometry's lists, boxes and
// materials, the file names and folders searched, the data path, the layout
// by part kinds, highlights, colours and the camera.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model_fixture.h"
#include "platform/registry.h"
#include "rx3d.h"

namespace view3dtest {
namespace {

using zv::rx3d::CRX3D;
using zv::rx3d::CRX3DErrorTable;
using zv::rx3d::ModelData;

ModelData Read(const std::vector<uint8_t>& bytes) {
  ModelData m;
  zv::rx3d::LoadModel(bytes.data(), bytes.size(), &m);
  return m;
}

TEST(ModelFile, EachVersionReadsItsSections) {
  const Model demo = DemoModel();
  for (uint32_t version : {0x00030100u, 0x00040000u, 0x00040100u}) {
    SCOPED_TRACE(version);
    const ModelData m = Read(demo.File(version));
    EXPECT_EQ(m.version, version);
    ASSERT_EQ(m.parts.size(), demo.parts.size());
    ASSERT_EQ(m.objects.size(), demo.objects.size());
    EXPECT_EQ(m.objects[9].listId, 130);
    EXPECT_FLOAT_EQ(m.objects[9].x, -0.32f);
    ASSERT_EQ(m.alerts.size(), demo.alerts.size());
    ASSERT_EQ(m.motions.size(), 3u);
    EXPECT_FLOAT_EQ(m.motions[0].angle, 70.0f);
    EXPECT_EQ(m.colours.size(), 4u);
    if (version == 0x00030100u) {
      // Alert entries of 12 bytes: no status codes or conditions; no cameras.
      EXPECT_EQ(m.alerts[3].status, 0);
      EXPECT_EQ(m.alerts[4].condition, 0);
      EXPECT_EQ(m.alerts[3].tip, 501);
      EXPECT_TRUE(m.cameras.empty());
    } else {
      EXPECT_EQ(m.alerts[3].status, 40034);
      EXPECT_EQ(m.alerts[4].condition, 110);
      EXPECT_EQ(m.cameras.size(), 2u);
    }
    if (version == 0x00040100u) {
      EXPECT_EQ(m.motionIds, (std::vector<uint16_t>{27, 18, 29}));
      EXPECT_EQ(m.cameraIds, (std::vector<uint16_t>{5, 12}));
    } else {
      EXPECT_TRUE(m.motionIds.empty());
      EXPECT_TRUE(m.cameraIds.empty());
    }
    // The geometry: ten lists in file order, their boxes from the origin.
    EXPECT_EQ(m.lists[0].id, 100);
    EXPECT_EQ(m.lists[9].id, 130);
    EXPECT_EQ(m.lists[10].id, -1);
    EXPECT_FLOAT_EQ(m.lists[0].box[0], 0.32f);   // largest x
    EXPECT_FLOAT_EQ(m.lists[0].box[1], -0.32f);  // smallest x
    EXPECT_FLOAT_EQ(m.lists[9].box[0], 0.0f);    // all below 0: the box keeps 0
    EXPECT_FLOAT_EQ(m.lists[9].box[3], 0.0f);
    ASSERT_EQ(m.materials.size(), 9u);  // the cover has a colour command, no material
    EXPECT_EQ(m.materials[0].listId, 100);
    EXPECT_FLOAT_EQ(m.materials[1].r, 1.5f);
  }
  // An unknown version: no sections, the geometry from byte 4.
  std::vector<uint8_t> odd = demo.File(0x00040100u);
  odd[0] = 0x99;
  const ModelData m = Read(odd);
  EXPECT_TRUE(m.parts.empty());
  EXPECT_EQ(m.geometry.size(), odd.size() - 4 + 1);
}

TEST(ModelFile, ShortAndDamagedFilesReadAsZeroAndStopAtTheirEnd) {
  Model model;
  model.parts = {Part(0, 0, {0})};
  model.objects = {Object(1, 0, 0, 0.1f, 0, 1)};
  std::vector<uint8_t> bytes = model.File(0x00040100u);
  // Counts far above the bytes left: the records present and zeros.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 4 + 2 + 56 + 2 + 24 + 2 + 10);
  cut[4 + 2 + 56 + 2 + 24] = 0xFF;  // objects: 255 announced, 10 bytes there
  const ModelData m = Read(cut);
  EXPECT_EQ(m.parts.size(), 1u);
  EXPECT_EQ(m.objects.size(), 255u);
  EXPECT_EQ(m.objects[1].listId, 0);
  EXPECT_TRUE(m.alerts.empty());
  EXPECT_EQ(m.geometry.size(), 1u);  // empty geometry and its zero byte
  // A part claiming 200 objects keeps 24 (the places past the three given
  // hold object 0); indices past the objects are not drawn, and a part whose
  // main object does not exist is passed over.
  Model wild;
  wild.objects = {Object(1, 0, 0, 0.1f, 0, 1)};
  PartRecord p = Part(0, 3, {0, 7, 9999});
  p.count = 200;
  wild.parts = {p, Part(0, 0, {5000})};
  wild.geometry.Begin(1).Vertex(1, 2, 3).End().Raw(5).Raw(1);  // an operand past the end
  CRX3D scene;
  scene.data = Read(wild.File(0x00040100u));
  EXPECT_EQ(scene.data.parts[0].count, 24);
  scene.Layout();
  ASSERT_EQ(scene.drawCount, 22);
  for (int i = 0; i < scene.drawCount; ++i) EXPECT_EQ(scene.drawList[i], 0);
  EXPECT_EQ(scene.data.lists[0].id, 1);
  EXPECT_EQ(scene.data.lists[1].id, -1);
  // A geometry stream without opcode 13 is read to its end; the 129th list
  // is not recorded.
  Model many;
  for (int i = 0; i < 130; ++i) many.geometry.Begin(static_cast<uint16_t>(i + 1)).Material(0.5f, 0.5f, 0.5f).End();
  const ModelData big = Read(many.File(0x00040100u));
  EXPECT_EQ(big.lists[127].id, 128);
  EXPECT_EQ(big.materials.size(), 64u);
}

class Folders : public ::testing::Test {
 protected:
  void TearDown() override {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvade Quel\\Shared Files");
  }
  static void InstallPath(const char* folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvade Quel\\Shared Files", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Install Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                   static_cast<DWORD>(std::strlen(folder) + 1));
    RegCloseKey(key);
  }
  // A model file whose single object's id tells which file was read.
  static void Put(const std::u16string& path, uint16_t id) {
    Model m;
    m.objects = {Object(id, 0, 0, 0, 0, 1)};
    WriteFile(path, m.File(0x00040100u));
  }
};

TEST_F(Folders, TheNamesAndFoldersAreTriedInTheirOrder) {
  CRX3DErrorTable t;
  EXPECT_EQ(t.SetPicture(1, 5, 0, 0), 0);  // nothing anywhere
  Put(u"C:\\Install\\Jt3D0105.dat", 3);
  InstallPath("C:\\Install");
  ASSERT_EQ(t.SetPicture(1, 5, 0, 0), 1);
  EXPECT_EQ(t.data.objects[0].listId, 3);
  Put(u"C:\\Install\\XNR310510.dat", 2);
  ASSERT_EQ(t.SetPicture(1, 5, 0, 0), 1);
  EXPECT_EQ(t.data.objects[0].listId, 2);  // the second name before the third
  Put(u"C:\\Data\\XNR310510.dat", 4);
  EXPECT_EQ(t.SetDataPath("C:\\Data"), 1);
  EXPECT_EQ(t.dataPath, "C:\\Data\\");
  ASSERT_EQ(t.SetPicture(1, 5, 0, 0), 1);
  EXPECT_EQ(t.data.objects[0].listId, 4);  // the data path before the installation folder
  Put(u"C:\\Install\\VQ310510.dat", 1);
  ASSERT_EQ(t.SetPicture(1, 5, 7, 0), 1);
  EXPECT_EQ(t.data.objects[0].listId, 1);  // the first name in any folder
  EXPECT_EQ(t.options, 7u);
  EXPECT_EQ(t.SetDataPath(""), 0);
  EXPECT_TRUE(t.dataPath.empty());
  // Family and model are kept only with a file.
  EXPECT_EQ(t.SetPicture(9, 9, 5, 0), 0);
  EXPECT_EQ(t.family, 0);
  EXPECT_EQ(t.options, 0u);
  // An over-long data path keeps 259 bytes and its backslash.
  const std::string longPath(400, 'a');
  EXPECT_EQ(t.SetDataPath(longPath.c_str()), 1);
  EXPECT_EQ(t.dataPath.size(), 260u);
}

TEST(Layout, PartKindsStackTheUnitsAndCentreTheStack) {
  CRX3D s;
  s.data = Read(DemoModel().File(0x00040100u));
  s.options = 0x0F;
  s.Layout();
  // Body with its three children, both tray units with drawers, the scanner,
  // the side feeder.
  EXPECT_EQ(s.drawCount, 10);
  const auto& o = s.data.objects;
  // D = -0.40 - 0.12 - 0.12 = -0.64, U = 0.10; level-1 objects move up by 0.27.
  EXPECT_NEAR(o[0].y, -0.40f + 0.27f, 1e-5);
  EXPECT_NEAR(o[4].y, -0.52f + 0.27f, 1e-5);
  EXPECT_NEAR(o[6].y, -0.64f + 0.27f, 1e-5);
  EXPECT_NEAR(o[8].y, 0.0f + 0.27f, 1e-5);
  EXPECT_NEAR(o[9].x, -0.32f, 1e-5);  // the feeder stands on the floor
  EXPECT_NEAR(o[9].y, -0.64f + 0.27f, 1e-5);
  EXPECT_FLOAT_EQ(o[0].x, 0.0f);
  EXPECT_NEAR(s.baseDistance, 0.6f - (-0.64f - 0.05f) * 1.4f, 1e-5);
  EXPECT_NEAR(s.xCentre, (0.32f + -0.32f - 0.18f) / 2, 1e-6);  // the body's box and the feeder's width
  EXPECT_EQ(s.kind8Id, 130);
  EXPECT_EQ(s.kind1Count, 2);
  EXPECT_EQ(s.kind1Ids[0], 110);
  EXPECT_EQ(s.kind1Ids[1], 112);
  // Without options only the body.
  CRX3D b;
  b.data = Read(DemoModel().File(0x00040100u));
  b.Layout();
  EXPECT_EQ(b.drawCount, 4);
}

// The ZV-M2130's units come and go with the bits the Device page gives for
// its installed options: the feeder stacked below the body, the duplex unit
// beside its right side.
TEST(Layout, TheM2130sOptionBitsBringTheirUnits) {
  struct Case {
    uint32_t options;
    std::vector<uint16_t> drawn;
  } cases[] = {
      {0, {0, 1, 2, 3}},
      {0x07, {0, 1, 2, 3}},  // paper sources of the body alone
      {0x1020, {0, 1, 2, 3, 4, 5}},
      {0x10000, {0, 1, 2, 3, 6}},
      {0x11020, {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    CRX3D s;
    s.data = Read(M2130Model().File(zv::rx3d::kVersion41));
    s.options = c.options;
    s.Layout();
    EXPECT_EQ(std::vector<uint16_t>(s.drawList, s.drawList + s.drawCount), c.drawn);
    const auto& o = s.data.objects;
    if (c.options & 0x10000) {
      EXPECT_NEAR(o[6].x, 0.30f, 1e-6) << "at the body's right side";
    }
    if (c.options & 0x1000) {
      EXPECT_LT(o[4].y, o[0].y) << "below the body";
    }
  }
}

// The model files of the driver package's data are the fixtures' models
// (ZV_VIEW3D_WRITE_DATA=1 writes them again after a change of a model).
TEST(PackageData, TheDataFilesAreTheFixturesModels) {
  const std::filesystem::path dir = ZV_VIEW3D_DATA_DIR;
  const char* write = std::getenv("ZV_VIEW3D_WRITE_DATA");
  for (const DataFile& f : PackageDataFiles()) {
    SCOPED_TRACE(f.name);
    if (write && *write == '1') {
      std::ofstream out(dir / f.name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
      ASSERT_TRUE(out.good());
    }
    std::ifstream in(dir / f.name, std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(stored == f.bytes) << stored.size() << " bytes stored, " << f.bytes.size() << " made";
  }
}

TEST(Layout, PresenceRemovalsAndReplacements) {
  struct Case {
    const char* name;
    std::vector<PartRecord> parts;
    uint32_t options;
    std::vector<uint16_t> drawn;
  } cases[] = {
      {"mask 0x4010 with option 0x10", {Part(0x4010, 3, {0})}, 0x10, {0}},
      {"mask 0x4010 without", {Part(0x4010, 3, {0})}, 0x20, {}},
      {"mask 0x4000 always", {Part(0x4000, 3, {0})}, 0, {0}},
      {"kind 11 first changes nothing", {Part(0, 11, {0, 1})}, 0x1000, {}},
      {"kind 11 replaces the last and adds alt", {Part(0, 3, {2}), Part(0, 11, {0, 1})}, 0x1000, {0, 1}},
      {"kind 13 replaces the last", {Part(0, 3, {2, 3}), Part(0, 13, {0})}, 0x1000, {2, 0}},
      {"kind 10 removes group 0x800", {Part(0, 3, {2, 3, 4}), Part(0, 10, {1})}, 0x100, {2, 4, 1}},
      {"kind 16 alt for 1", {Part(0, 16, {0, 1})}, 0x01, {1}},
      {"kind 16 obj for 7", {Part(0, 16, {0, 1})}, 0x07, {0}},
      {"kind 16 nothing for 2", {Part(0, 16, {0, 1})}, 0x02, {}},
      {"kind 17 gone with 0x200000", {Part(0, 17, {0})}, 0x200000, {}},
      {"kind 25 with 0x300", {Part(0, 25, {0, 1})}, 0x303, {}},
      {"kind 25 with 0x200", {Part(0, 25, {0, 1})}, 0x203, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.objects = {Object(10, 0x1, 0, 0.1f, 0, 1), Object(11, 0x2, 0, 0.1f, 0, 1), Object(12, 0x4, 0, 0.1f, 0, 1),
                 Object(13, 0x800, 0, 0.1f, 0, 2), Object(14, 0x8, 0, 0.1f, 0, 2)};
    m.parts = c.parts;
    CRX3D s;
    s.data = Read(m.File(0x00040100u));
    s.options = c.options;
    s.Layout();
    EXPECT_EQ(std::vector<uint16_t>(s.drawList, s.drawList + s.drawCount), c.drawn);
  }
}

TEST(Scene, HighlightsColoursAndTheCamera) {
  Model m;
  m.objects = {Object(1, 0x10000020, 0, 0, 0, 1), Object(2, 0x20, 0, 0, 0, 1), Object(3, 0x10000008, 0, 0, 0, 1)};
  m.parts = {Part(0, 3, {0, 1, 2})};
  CRX3D s;
  s.data = Read(m.File(0x00040100u));
  s.Layout();
  s.SetHighlight(0, 0x10000020);
  EXPECT_EQ(s.highlight[0], 1);
  EXPECT_EQ(s.highlight[1], 0);
  EXPECT_EQ(s.highlight[2], 0);
  s.SetHighlight(0x10000020, 0x10000008);
  EXPECT_EQ(s.highlight[0], 0);
  EXPECT_EQ(s.highlight[2], 1);
  s.SetHighlight(0, 0x20);  // a plain mask skips objects with 0x10000000
  EXPECT_EQ(s.highlight[1], 1);
  EXPECT_EQ(s.highlight[0], 0);
  s.SetObjectColor(0x20, 0x10000008, 5);
  EXPECT_EQ(s.highlight[1], 0);
  EXPECT_EQ(s.highlight[2], 5);
  s.SetHighlight(0, 0);
  EXPECT_EQ(s.highlight[2], 5);

  const float alpha = s.colours[1][3];
  s.SetColor(1, 0x00C19762);
  EXPECT_NEAR(s.colours[1][0], 0.384f, 1e-3);
  EXPECT_NEAR(s.colours[1][1], 0.592f, 1e-3);
  EXPECT_NEAR(s.colours[1][2], 0.757f, 1e-3);
  EXPECT_EQ(s.colours[1][3], alpha);
  s.colours[4][3] = 0;
  s.SetColor(4, 0x000000FF);
  EXPECT_EQ(s.colours[4][0], 1.0f);
  EXPECT_EQ(s.colours[4][3], 1.0f);
  float before[8][4];
  std::memcpy(before, s.colours, sizeof before);
  s.SetColor(0, 0xFFFFFF);
  s.SetColor(8, 0xFFFFFF);
  EXPECT_EQ(std::memcmp(before, s.colours, sizeof before), 0);

  s.baseDistance = 2.0f;
  s.SetCamera(-1.0f, 10.0f, 20.0f);
  EXPECT_EQ(s.cameraMode, 2);
  EXPECT_EQ(s.baseDistance, 2.0f);
  EXPECT_EQ(s.explicitAngleY, 20.0f);
  s.SetCamera(1.25f, 5.0f, 6.0f);
  EXPECT_EQ(s.baseDistance, 1.25f);
  s.SetCamera(0.0f, 99.0f, 99.0f);
  EXPECT_EQ(s.cameraMode, 0);
  EXPECT_EQ(s.explicitAngleX, 5.0f);
  s.ShowLeftSide();
  EXPECT_EQ(s.cameraMode, 3);
  // The base options: 0x02 keeps the low bits with 0x10 and resets the camera.
  s.currentAngleX = 1;
  s.SetOption(0x13 | 0x40);
  EXPECT_EQ(s.viewOptions, 0x13u);
  EXPECT_EQ(s.currentAngleX, 30.0f);
  EXPECT_EQ(s.currentDistance, 1.25f);
}

}  // namespace
}  // namespace view3dtest
