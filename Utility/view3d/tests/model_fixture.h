// Model files of our own for the tests: records and geometry written in the
// model-file format of each version, and the demo device, a printer body
// with stacked paper trays, a scanner on top, a floor-standing side
// feeder, highlight
// groups, alert entries with motions, a chain, a coupled unit, cameras,
// colours and materials.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rx3d.h"

namespace view3dtest {

using zv::rx3d::AlertEntry;
using zv::rx3d::CameraRecord;
using zv::rx3d::ColourRecord;
using zv::rx3d::MotionRecord;
using zv::rx3d::ObjectRecord;
using zv::rx3d::PartRecord;

// Geometry byte code.
class Geometry {
 public:
  Geometry& Begin(uint16_t id);
  Geometry& End();
  Geometry& Primitive(uint32_t type);
  Geometry& EndPrimitive();
  Geometry& Normal(float x, float y, float z);
  Geometry& Vertex(float x, float y, float z);
  Geometry& Colour(float r, float g, float b);
  Geometry& Material(float r, float g, float b);
  Geometry& Stop();
  Geometry& Raw(uint8_t byte);
  // A box from (x0, y0, z0) to (x1, y1, z1), faces turned outwards.
  Geometry& Box(float x0, float y0, float z0, float x1, float y1, float z1);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  void F(float v);
  std::vector<uint8_t> bytes_;
};

struct Model {
  std::vector<PartRecord> parts;
  std::vector<ObjectRecord> objects;
  std::vector<AlertEntry> alerts;
  std::vector<MotionRecord> motions;
  std::vector<uint16_t> motionIds;
  std::vector<CameraRecord> cameras;
  std::vector<uint16_t> cameraIds;
  std::vector<ColourRecord> colours;
  Geometry geometry;
  // The file of the version (0x00030100, 0x00040000 or 0x00040100).
  std::vector<uint8_t> File(uint32_t version) const;
};

PartRecord Part(uint32_t mask, uint8_t kind, std::vector<uint16_t> objects);
ObjectRecord Object(uint16_t id, uint32_t groups, float x, float y, float z, uint8_t level);
AlertEntry Alert(uint16_t category, uint8_t type, int8_t number, uint8_t sub, uint16_t motion, uint16_t tip,
                 uint16_t camera, uint16_t status, uint16_t condition = 0);
MotionRecord Motion(uint16_t object, uint8_t flags, float x, float y, float z, float angle, float coupling = 0);

// The model colours the devices below use (light body, dark, mid grey and
// blue parts).
std::vector<ColourRecord> ModelColours();

// The demo device (family 1, model 5). Option bits: 0x01 first paper tray,
// 0x02 second paper tray, 0x04 scanner, 0x08 side feeder. Groups: 0x01
// body, 0x02 output tray, 0x04 front cover, 0x08 control panel, 0x10 paper
// trays, 0x20 tray drawers, 0x40 scanner, 0x80 side feeder. Status 40034
// opens the front cover (trouble tip 501, camera id 5, motion id 27),
// status 10201 pulls out the first tray's drawer (tip 502, camera id 12,
// motion id 18, chained to the second drawer); 10202 the second drawer.
Model DemoModel();
// The ZV-M2130 (device class 1, family 30), as the Device page computes its
// option bits: 0x1000 the paper feeder below the body (with its drawer),
// 0x10000 the duplex unit on the body's right side; the hard disk and the
// RAM disk are not seen. Groups: 0x01 body, 0x02 output tray, 0x04 front
// cover, 0x08 control panel, 0x10 paper feeder, 0x20 its drawer, 0x100
// duplex unit.
Model M2130Model();
// The package data written from these models (Utility/view3d/data): the
// demo device's model file, the ZV-M2130's under the name the library
// looks for ("VQ313010.dat") and the marker file.
struct DataFile {
  const char* name;
  std::vector<uint8_t> bytes;
};
std::vector<DataFile> PackageDataFiles();
// "Jt3DEX.dat": the alert marker, display list 1370.
std::vector<uint8_t> MarkerFile();

// Writes bytes to a Windows path of the test's state folder, making its
// folder.
void WriteFile(const std::u16string& path, const std::vector<uint8_t>& bytes);

}  // namespace view3dtest
