/*
 * Builds device model files in memory for the tests. Geometry appends drawing opcodes and their
 * operands to one byte stream, and a Model joins that stream to its tables of parts, objects,
 * alerts, motions, cameras and colours. Model::File then serialises the tables in the order a
 * format version needs and puts the geometry last. The tables refer to each other by position,
 * while an object reaches its geometry through the list id given to Begin, so reordering a table
 * means renumbering what points into it. WriteFile puts finished bytes on the host's disk under a
 * Windows path.
 */
#include "model_fixture.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/fs.h"

namespace view3dtest {

// Copies the float as it lies in memory, so its byte order is the host's, while ids and types are
// shifted out low byte first. The two agree on a little-endian host.
void Geometry::F(float v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  bytes_.insert(bytes_.end(), b, b + 4);
}

// Opcode 0, then the id low byte first: 1370 is 0x055A and gives 00 5A 05.
Geometry& Geometry::Begin(uint16_t id) {
  bytes_.push_back(0);
  bytes_.push_back(static_cast<uint8_t>(id));
  bytes_.push_back(static_cast<uint8_t>(id >> 8));
  return *this;
}
Geometry& Geometry::End() { return Raw(1); }
Geometry& Geometry::Primitive(uint32_t type) {
  bytes_.push_back(2);
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(type >> (8 * i)));
  return *this;
}
Geometry& Geometry::EndPrimitive() { return Raw(3); }
Geometry& Geometry::Normal(float x, float y, float z) {
  bytes_.push_back(4);
  F(x), F(y), F(z);
  return *this;
}
Geometry& Geometry::Vertex(float x, float y, float z) {
  bytes_.push_back(5);
  F(x), F(y), F(z);
  return *this;
}
Geometry& Geometry::Colour(float r, float g, float b) {
  bytes_.push_back(6);
  F(r), F(g), F(b);
  return *this;
}
Geometry& Geometry::Material(float r, float g, float b) {
  bytes_.push_back(8);
  F(r), F(g), F(b);
  return *this;
}
Geometry& Geometry::Stop() { return Raw(13); }
Geometry& Geometry::Raw(uint8_t byte) {
  bytes_.push_back(byte);
  return *this;
}

// Writes one complete primitive of 24 vertices, so it belongs between Begin and End with the
// colour already set. Each first corner must be below its second (x0 < x1 and so on), or the
// windings no longer match the normals.
Geometry& Geometry::Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  Primitive(GL_QUADS);
  // Front (+z), back (-z), right (+x), left (-x), top (+y), bottom (-y);
  // each face's corners counter-clockwise seen from outside.
  Normal(0, 0, 1).Vertex(x0, y0, z1).Vertex(x1, y0, z1).Vertex(x1, y1, z1).Vertex(x0, y1, z1);
  Normal(0, 0, -1).Vertex(x1, y0, z0).Vertex(x0, y0, z0).Vertex(x0, y1, z0).Vertex(x1, y1, z0);
  Normal(1, 0, 0).Vertex(x1, y0, z1).Vertex(x1, y0, z0).Vertex(x1, y1, z0).Vertex(x1, y1, z1);
  Normal(-1, 0, 0).Vertex(x0, y0, z0).Vertex(x0, y0, z1).Vertex(x0, y1, z1).Vertex(x0, y1, z0);
  Normal(0, 1, 0).Vertex(x0, y1, z1).Vertex(x1, y1, z1).Vertex(x1, y1, z0).Vertex(x0, y1, z0);
  Normal(0, -1, 0).Vertex(x0, y0, z0).Vertex(x1, y0, z0).Vertex(x1, y0, z1).Vertex(x0, y0, z1);
  return EndPrimitive();
}

namespace {

class Out {
 public:
  void U16(uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Writes a 16-bit count and then the leading bytes of each record exactly as they lie in memory,
  // so the record structs are themselves the file layout. An empty table is just 00 00. A smaller
  // size cuts the tail off each record; it must not exceed sizeof(T).
  template <class T>
  void Records(const std::vector<T>& v, size_t bytes = sizeof(T)) {
    U16(static_cast<uint16_t>(v.size()));
    for (const T& r : v) {
      const auto* p = reinterpret_cast<const uint8_t*>(&r);
      b.insert(b.end(), p, p + bytes);
    }
  }
  // No count goes in front, so the number of ids must equal that of the table just written. A
  // short list is filled up with 0: three motions with ids 27 and 18 give 27, 18, 0.
  void Ids(const std::vector<uint16_t>& ids, size_t count) {
    for (size_t i = 0; i < count; ++i) U16(i < ids.size() ? ids[i] : 0);
  }
  std::vector<uint8_t> b;
};

}  // namespace

std::vector<uint8_t> Model::File(uint32_t version) const {
  Out o;
  o.U32(version);
  if (version == zv::rx3d::kVersion31) {
    o.Records(parts);
    o.Records(objects);
    // This version stores only the first 12 bytes of an alert; the alerts test relies on such
    // entries reading back with status code 0.
    o.Records(alerts, 12);
    o.Records(motions);
    o.Records(cameras);
    o.Records(colours);
  } else {
    o.Records(parts);
    o.Records(std::vector<ObjectRecord>{Object(9999, 0, 0, 0, 0, 0)});  // the section the view does not use
    o.Records(objects);
    o.Records(alerts);
    o.Records(motions);
    // Only version 4.1 carries ids, directly behind their table. An empty table is followed by no
    // ids.
    if (version == zv::rx3d::kVersion41 && !motions.empty()) o.Ids(motionIds, motions.size());
    o.Records(cameras);
    if (version == zv::rx3d::kVersion41 && !cameras.empty()) o.Ids(cameraIds, cameras.size());
    o.Records(colours);
  }
  // The geometry has no length in front; the Stop opcode that the models append marks its end.
  o.b.insert(o.b.end(), geometry.Bytes().begin(), geometry.Bytes().end());
  return o.b;
}

// The objects are positions in the model's object table, not list ids. Keep to 24 at most: the
// count takes the list's length, but the loop copies no more than 24.
PartRecord Part(uint32_t mask, uint8_t kind, std::vector<uint16_t> objects) {
  // Unused slots stay 0, which is also the position of the first object, so only the count tells
  // them apart.
  PartRecord p{};
  p.optionMask = mask;
  p.kind = kind;
  p.count = static_cast<uint8_t>(objects.size());
  for (size_t i = 0; i < objects.size() && i < 24; ++i) p.objects[i] = objects[i];
  return p;
}

ObjectRecord Object(uint16_t id, uint32_t groups, float x, float y, float z, uint8_t level) {
  ObjectRecord o{};
  o.listId = id;
  o.groups = groups;
  o.x = x;
  o.y = y;
  o.z = z;
  o.level = level;
  return o;
}

AlertEntry Alert(uint16_t category, uint8_t type, int8_t number, uint8_t sub, uint16_t motion, uint16_t tip,
                 uint16_t camera, uint16_t status, uint16_t condition) {
  AlertEntry a{};
  a.category = category;
  a.type = type;
  a.number = number;
  a.subNumber = sub;
  a.motion = motion;
  a.tip = tip;
  a.camera = camera;
  a.status = status;
  a.condition = condition;
  return a;
}

MotionRecord Motion(uint16_t object, uint8_t flags, float x, float y, float z, float angle, float coupling) {
  MotionRecord m{};
  m.object = object;
  m.flags = flags;
  m.x = x;
  m.y = y;
  m.z = z;
  m.angle = angle;
  m.coupling = coupling;
  return m;
}

std::vector<ColourRecord> ModelColours() {
  return {{0.85f, 0.85f, 0.82f, 1}, {0.30f, 0.32f, 0.36f, 1}, {0.55f, 0.57f, 0.60f, 1}, {0.20f, 0.45f, 0.75f, 1}};
}

// The tests fix many of these numbers, such as tips 501 to 503, the drawers' travel and the camera
// distances, so a change here has to be made there too.
Model DemoModel() {
  Model m;
  // Objects (index: list id, what).
  m.objects = {
      Object(100, 0x01, -0.32f, 0.40f, 0, 1),      // 0 body
      Object(101, 0x02, 0, 0.40f, 0, 2),           // 1 output tray on the body's top
      Object(102, 0x04, 0, 0, 0.25f, 2),           // 2 front cover, hinged at its foot
      Object(103, 0x08, 0.20f, 0.40f, 0.12f, 2),   // 3 control panel
      Object(110, 0x10, 0, 0.12f, 0, 1),           // 4 first paper tray unit
      Object(111, 0x20, 0, 0.02f, 0, 2),           // 5 its drawer
      Object(112, 0x10, 0, 0.12f, 0, 1),           // 6 second paper tray unit
      Object(113, 0x20, 0, 0.02f, 0, 2),           // 7 its drawer
      Object(120, 0x40, 0, 0.10f, 0, 1),           // 8 scanner on top
      Object(130, 0x80, -0.32f, 0.40f, 0, 1),      // 9 side feeder on the floor at the body's left
  };
  // Mask 0 is the body, present with no options set; options 0x03 add both paper trays.
  m.parts = {
      Part(0, 0, {0, 1, 2, 3}),
      Part(0x01, 1, {4, 5}),
      Part(0x02, 1, {6, 7}),
      Part(0x04, 4, {8}),
      Part(0x08, 8, {9}),
  };
  // Positions matter: the tests expect code 25000 to fall back to entry 0 and 15000 to entry 2.
  // Motion and camera are positions in their tables, but the last argument is a list id: entry 4
  // applies only when unit 110 is installed, otherwise 10201 ends at entry 2.
  m.alerts = {
      Alert(0, 0, 0, 0, 0xFFFF, 900, 0, 0xFFFF),        // 0 any error
      Alert(0, 0, 0, 0, 0xFFFF, 901, 0, 0xFFFF),        // 1
      Alert(0, 0, 0, 0, 0xFFFF, 902, 0, 0xFFFF),        // 2 any warning
      Alert(5, 8, 4, 0, 0, 501, 0, 40034),              // 3 front cover open
      Alert(5, 8, 1, 0, 1, 502, 1, 10201, 110),         // 4 jam in the first tray
      Alert(5, 8, 2, 0, 2, 503, 1, 10202, 112),         // 5 jam in the second tray
  };
  // For the cover x, y, z is the axis of the turn; for the drawers it is the way travelled, 0.22
  // towards the front. The second drawer must stay directly behind the first for the chain.
  m.motions = {
      Motion(2, 0x02 | 0x04, 1, 0, 0, 70),              // 0 the cover turns open about x
      Motion(5, 0x01 | 0x04 | 0x10, 0, 0, 0.22f, 0),    // 1 first drawer out, chained to 2
      Motion(7, 0x01 | 0x04, 0, 0, 0.22f, 0),           // 2 second drawer out
  };
  // Paired with the motions by position: 27 is the cover, 18 the first drawer, 29 the second.
  m.motionIds = {27, 18, 29};
  m.cameras = {
      {0, 0.05f, 0.30f, 1.7f, 15, 20},      // the cover, seen from the front right
      {0, -0.15f, 0.36f, 1.9f, 35, -50},    // the trays, from above left
  };
  m.cameraIds = {5, 12};
  m.colours = ModelColours();
  Geometry& g = m.geometry;
  // Half the width and half the depth, as the units are centred on x and z: the body is 0.64 wide
  // and 0.50 deep. The drawer fronts start at z = d, flush with the tray's front face.
  const float w = 0.32f, d = 0.25f;
  g.Begin(100).Material(0.88f, 0.88f, 0.85f).Box(-w, 0, -d, w, 0.40f, d).End();
  g.Begin(101).Material(1.5f, 1, 0).Box(-0.22f, 0, -0.20f, 0.12f, 0.015f, 0.12f).End();
  // The cover: its colour from the geometry (a model colour of the set).
  g.Begin(102).Colour(1.5f, 2, 0).Box(-0.28f, 0.02f, 0, 0.28f, 0.20f, 0.012f).End();
  g.Begin(103).Material(1.5f, 3, 0).Box(-0.08f, 0, -0.05f, 0.08f, 0.03f, 0.05f).End();
  g.Begin(110).Material(0.80f, 0.80f, 0.78f).Box(-w, 0, -d, w, 0.12f, d).End();
  g.Begin(111).Material(1.5f, 1, 0).Box(-0.26f, 0, d, 0.26f, 0.08f, d + 0.01f).End();
  g.Begin(112).Material(0.80f, 0.80f, 0.78f).Box(-w, 0, -d, w, 0.12f, d).End();
  g.Begin(113).Material(1.5f, 1, 0).Box(-0.26f, 0, d, 0.26f, 0.08f, d + 0.01f).End();
  g.Begin(120).Material(0.75f, 0.77f, 0.80f).Box(-w, 0, -d, w, 0.10f, d).End();
  // The box ends at x 0, so the feeder extends to the left from the side where it joins the body.
  g.Begin(130).Material(0.70f, 0.72f, 0.70f).Box(-0.18f, 0, -0.22f, 0, 0.40f, 0.22f).End();
  g.Stop();
  return m;
}

// Has no alerts, motions or cameras, so File writes zero counts for them and no ids even in
// version 4.1.
Model M2130Model() {
  Model m;
  m.objects = {
      Object(200, 0x01, -0.30f, 0.36f, 0, 1),     // 0 body
      Object(201, 0x02, 0, 0.36f, 0, 2),          // 1 output tray on the body's top
      Object(202, 0x08, 0.18f, 0.36f, 0.10f, 2),  // 2 control panel
      Object(203, 0x04, 0, 0.04f, 0.26f, 2),      // 3 front cover
      Object(210, 0x10, 0, 0.14f, 0, 1),          // 4 paper feeder below the body
      Object(211, 0x20, 0, 0.02f, 0, 2),          // 5 its drawer
      Object(220, 0x100, -0.07f, 0.36f, 0, 1),    // 6 duplex unit on the right side
  };
  m.parts = {
      Part(0, 0, {0, 1, 2, 3}),
      Part(0x1000, 1, {4, 5}),
      Part(0x10000, 5, {6}),
  };
  m.colours = ModelColours();
  Geometry& g = m.geometry;
  const float w = 0.30f, d = 0.26f;
  g.Begin(200).Material(0.90f, 0.90f, 0.87f).Box(-w, 0, -d, w, 0.36f, d).End();
  g.Begin(201).Material(1.5f, 1, 0).Box(-0.22f, 0, -0.20f, 0.10f, 0.015f, 0.14f).End();
  g.Begin(202).Material(1.5f, 3, 0).Box(-0.07f, 0, -0.05f, 0.07f, 0.03f, 0.05f).End();
  g.Begin(203).Colour(1.5f, 2, 0).Box(-0.26f, 0, 0, 0.26f, 0.18f, 0.012f).End();
  g.Begin(210).Material(0.62f, 0.64f, 0.66f).Box(-w, 0, -d, w, 0.14f, d).End();
  g.Begin(211).Material(1.5f, 1, 0).Box(-0.26f, 0, d, 0.26f, 0.10f, d + 0.012f).End();
  g.Begin(220).Material(0.25f, 0.45f, 0.70f).Box(0, 0.04f, -0.20f, 0.07f, 0.30f, 0.20f).End();
  g.Stop();
  return m;
}

std::vector<DataFile> PackageDataFiles() {
  return {{"demo_device.dat", DemoModel().File(zv::rx3d::kVersion41)},
          {"VQ313010.dat", M2130Model().File(zv::rx3d::kVersion41)},
          {"Jt3DEX.dat", MarkerFile()}};
}

// Bare geometry: unlike the model files it has no version and no tables in front.
std::vector<uint8_t> MarkerFile() {
  Geometry g;
  const float s = 0.035f;
  g.Begin(1370).Colour(1, 0.1f, 0.1f).Primitive(GL_TRIANGLES);
  // An octahedron.
  const float v[6][3] = {{s, 0, 0}, {-s, 0, 0}, {0, s, 0}, {0, -s, 0}, {0, 0, s}, {0, 0, -s}};
  const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  for (const auto& f : faces) {
    // The octahedron is centred on the origin, so the sum of a face's corners points straight out
    // of it. Face 0, 2, 4 sums to (s, s, s), which divided by its length gives about 0.577 on each
    // axis.
    float n[3] = {0, 0, 0};
    for (int k : f)
      for (int a = 0; a < 3; ++a) n[a] += v[k][a];
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    g.Normal(n[0] / length, n[1] / length, n[2] / length);
    for (int k : f) g.Vertex(v[k][0], v[k][1], v[k][2]);
  }
  g.EndPrimitive().End().Stop();
  return g.Bytes();
}

// Replaces any existing file and creates missing folders. Empty bytes leave an empty file, which
// the display tests use to blank the ini files.
void WriteFile(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path host = zv::fs::ToHostPath(path);
  if (host.empty()) throw std::runtime_error("not a file path");
  std::filesystem::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Also catches a failed open, since the stream then stays in its failed state through the write.
  if (!out) throw std::runtime_error("cannot write " + host.string());
}

}  // namespace view3dtest
