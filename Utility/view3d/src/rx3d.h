// The 3-D device view: the base of every view (model data, scene, alerts,
// camera) and the three kinds of view built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/view3d_api.h"
#include "platform/types.h"
#include "platform/wgl.h"
#include "platform/wingdi.h"

namespace zv::rx3d {

#pragma pack(push, 1)
struct PartRecord {
  uint32_t optionMask;
  uint8_t kind;
  uint8_t count;
  uint16_t unused;
  uint16_t objects[24];
};
static_assert(sizeof(PartRecord) == 56 && offsetof(PartRecord, objects) == 8);

struct ObjectRecord {
  uint16_t listId;
  uint16_t unused;
  uint32_t groups;
  float x;
  float y;
  float z;
  uint8_t level;
  uint8_t unused2[3];
};
static_assert(sizeof(ObjectRecord) == 24 && offsetof(ObjectRecord, level) == 20);

struct AlertEntry {
  uint16_t category;
  uint8_t type;
  int8_t number;
  uint8_t subNumber;
  uint8_t unused;
  uint16_t motion;
  uint16_t tip;
  uint16_t camera;
  uint16_t status;
  uint16_t condition;
};
static_assert(sizeof(AlertEntry) == 16 && offsetof(AlertEntry, status) == 12);

struct MotionRecord {
  uint16_t object;
  uint8_t flags;
  uint8_t unused;
  float x;
  float y;
  float z;
  float angle;
  float coupling;
  uint32_t unused2;
};
static_assert(sizeof(MotionRecord) == 28 && offsetof(MotionRecord, coupling) == 20);

struct CameraRecord {
  float x;
  float y;
  float z;
  float distance;
  float angleX;
  float angleY;
};
static_assert(sizeof(CameraRecord) == 24);

struct ColourRecord {
  float r;
  float g;
  float b;
  float a;
};
static_assert(sizeof(ColourRecord) == 16);
#pragma pack(pop)

inline constexpr uint32_t kVersion31 = 0x00030100;
inline constexpr uint32_t kVersion40 = 0x00040000;
inline constexpr uint32_t kVersion41 = 0x00040100;
inline constexpr size_t kExtraGeometrySize = 1048576;
inline constexpr int kListSlots = 128;
inline constexpr int kMaxMaterials = 64;
inline constexpr int kMaxDrawList = 63;
inline constexpr int kMaxAlerts = 32;
inline constexpr uint16_t kMarkerList = 1370;
inline constexpr uint16_t kUnknownId = 0x8000;

// View options.
inline constexpr uint32_t kAnimate = 0x01;
inline constexpr uint32_t kInstant = 0x02;
inline constexpr uint32_t kResetCamera = 0x10;
inline constexpr uint32_t kTurn = 0x20;
inline constexpr uint32_t kTour = 0x40;

struct ListSlot {
  int32_t id = -1;      // -1: no list recorded in the slot
  size_t start = 0;     // position after the list's opcode and id
  float box[6] = {};    // largest x, smallest x, largest y, smallest y, largest z, smallest z
};

struct MaterialEntry {
  uint16_t listId;
  float r, g, b;
};

// What a model file holds, read (Load) from its bytes.
struct ModelData {
  uint32_t version = 0;
  std::vector<PartRecord> parts;
  std::vector<ObjectRecord> objects;
  std::vector<AlertEntry> alerts;
  std::vector<MotionRecord> motions;
  std::vector<uint16_t> motionIds;
  std::vector<CameraRecord> cameras;
  std::vector<uint16_t> cameraIds;
  std::vector<ColourRecord> colours;
  std::vector<uint8_t> geometry;
  ListSlot lists[kListSlots];
  std::vector<MaterialEntry> materials;
};

// Reads a model file's bytes: the version, its sections (short sections read
// as zero records and leave the geometry empty) and the geometry stream,
// parsed for its display lists and materials.
void LoadModel(const uint8_t* data, size_t size, ModelData* model);
// Parses a geometry stream for its lists' starts and boxes and its materials.
void ParseGeometry(ModelData* model);

class CRX3D {
 public:
  CRX3D();
  virtual ~CRX3D() = default;
  CRX3D(const CRX3D&) = delete;
  CRX3D& operator=(const CRX3D&) = delete;

  // The operations the exports reach, in the order of the class's table.
  virtual int32_t SetPicture(uint16_t family, uint16_t model, uint32_t options, uint16_t colourBase);
  virtual void SetOption(uint32_t flags);
  virtual void SetColor(uint32_t index, uint32_t colour);
  virtual int32_t SetAlertTable(zv::view3d::AlertItem* items, int32_t count);
  virtual void SetHighlight(uint32_t clearMask, uint32_t setMask);
  virtual void SetObjectColor(uint32_t clearMask, uint32_t setMask, uint16_t colour);
  virtual void SetCamera(float distance, float angleX, float angleY);
  virtual void SetDistance(float distance);
  virtual void ShowLeftSide();
  virtual uint16_t GoNextError();
  virtual uint16_t GoPrevError();
  virtual uint16_t GetTroubleTipID();
  virtual uint16_t SetMotionID(uint16_t id);
  virtual uint16_t SetMotionIDS(const uint16_t* ids, int32_t count);
  virtual uint16_t GetMotionID();
  virtual uint16_t SetCameraID(uint16_t id);
  virtual uint16_t GetCameraID();
  virtual int32_t SetDataPath(const char* folder);
  virtual int32_t SetAlert(uint16_t status);
  virtual uint32_t InitPixelFormat(uint32_t type);
  virtual void Render();
  virtual void SetupLighting();
  virtual int32_t ApplyAlertList(const int32_t* list, int32_t n);

  // Clearing the scene: draw list, animation, alerts, camera mode and the
  // previous picture's model data (the data path and extra geometry stay).
  void ClearScene();
  // Finds the model file for family and model, loads it (and, with
  // extraGeometry, "Jt3DEX.dat" beside it once); false when none is found or
  // it cannot be read.
  bool FindAndLoad(bool extraGeometry);
  // Lays out the loaded parts for the option flags.
  void Layout();
  // Draws the scene with the current camera (inside a drawing frame).
  void DrawScene();
  void ResetCamera();
  // Current distance and angles from the camera record of the current alert.
  void CameraFromCurrentAlert();
  // The projection of every view's frame: lighting, depth test, culling,
  // a 45-degree perspective from 0.2 to 5.0 over the view's size.
  void Project();

  // Model data (a model file, Part of the loading).
  std::string dataPath;  // ends in a backslash; empty: none
  uint16_t family = 0;
  uint16_t model = 0;
  uint32_t options = 0;
  uint32_t colourBase = 0;
  ModelData data;
  std::shared_ptr<std::vector<uint8_t>> extraGeometry;

  // Scene.
  float colours[8][4] = {};
  uint16_t drawList[kMaxDrawList + 1];
  int drawCount = 0;
  int8_t motionState[64] = {};
  int8_t motionStep[64] = {};
  uint8_t highlight[64] = {};
  uint16_t motionIndex[64] = {};
  uint64_t drawn = 0;
  uint16_t kind8Id = 0;
  uint16_t kind1Ids[8] = {};
  int kind1Count = 0;
  uint16_t kind7Id = 0;
  float xCentre = 0;
  float baseDistance = 1.5f;
  uint8_t cameraMode = 0;
  float explicitAngleX = 0;
  float explicitAngleY = 0;
  float currentDistance = 2.5f;
  float currentAngleX = 30.0f;
  float currentAngleY = -30.0f;
  uint32_t viewOptions = 17;

  // Alerts.
  uint16_t active[kMaxAlerts] = {};
  int8_t activeCount = 0;
  int8_t cursor = 0;
  uint16_t currentMotionId = 0;
  uint16_t currentCameraId = 0;
  uint8_t sourceCount = 0;

  // Drawing resources.
  HGLRC rc = nullptr;
  HDC dc = nullptr;
  uint32_t pixelType = 0;
  HPALETTE palette = nullptr;
  HPALETTE previousPalette = nullptr;
  int32_t width = 0;
  int32_t height = 0;

 protected:
  bool Instant() const { return (viewOptions & kInstant) != 0; }
  void StartEntry(int p, uint16_t k);
  void SendBack(int p);
  int PositionOf(uint16_t motion) const;
  void StartChain(uint16_t motion);
  void StopChain(uint16_t motion);
  void StartMotion(uint16_t motion);
  void DrawEntry(int i);
  void DrawList(uint16_t id, bool coloured);
  void Interpret(const std::vector<uint8_t>& code, size_t at, bool coloured);
  bool ModelColour(float green, float out[4]) const;
  const CameraRecord* CurrentCamera() const;
  void RemoveGroup(uint32_t groups);
  void Append(uint16_t object);
};

// The window view (a child window drawn on screen, animated by a timer).
class CRX3DWnd : public CRX3D {
 public:
  int32_t SetPicture(uint16_t family, uint16_t model, uint32_t options, uint16_t colourBase) override;
  void SetOption(uint32_t flags) override;
  int32_t SetAlertTable(zv::view3d::AlertItem* items, int32_t count) override;
  void SetHighlight(uint32_t clearMask, uint32_t setMask) override;
  void SetObjectColor(uint32_t clearMask, uint32_t setMask, uint16_t colour) override;
  void SetCamera(float distance, float angleX, float angleY) override;
  void SetDistance(float distance) override;
  uint32_t InitPixelFormat(uint32_t type) override;
  void Render() override;
  virtual void SetupProjection();

  void StartTimer();
  void StopTimer();
  void Tick();
  void CleanUp();

  HWND window = nullptr;
  UINT_PTR timer = 0;
  uint16_t frame = 0;
  uint16_t tourIndex = 0;
  uint32_t tourTime = 0;
};

// The bitmap view (drawn off-screen on request into a BMP stream).
class CRX3DBmp : public CRX3D {
 public:
  int32_t SetPicture(uint16_t family, uint16_t model, uint32_t options, uint16_t colourBase) override;
  void SetOption(uint32_t flags) override;
  int32_t SetAlertTable(zv::view3d::AlertItem* items, int32_t count) override;
  uint16_t GoNextError() override;
  uint16_t GoPrevError() override;
  uint32_t InitPixelFormat(uint32_t type) override;
  void Render() override;
  virtual uint32_t GetBitmapStream(uint32_t w, uint32_t h, uint8_t* buffer, uint32_t* size);
  void CleanUp();
};

// The error-table object: alert entries and trouble tips without drawing.
class CRX3DErrorTable : public CRX3D {
 public:
  int32_t SetPicture(uint16_t family, uint16_t model, uint32_t options, uint16_t colourBase) override;
  uint16_t GoNextError() override;
  uint16_t GoPrevError() override;
  uint16_t GetTroubleTipID() override;
};

// A descriptor of RGBA pixels of 24 colour and 32 depth bits in the main
// plane with the given flags.
PIXELFORMATDESCRIPTOR PixelDescriptor(DWORD flags);
// Status codes as the alert entries know them.
uint16_t NormaliseStatus(uint16_t status);

// The drawing lock: one for all views of the process.
void InitDrawingLock();
void DeleteDrawingLock();
void EnterDrawing();
void LeaveDrawing();
// The window class name "VQ3D60_%s.dll" (the literal text).
inline constexpr const char* kClassName = "VQ3D60_%s.dll";

// The display-driver check.
uint32_t CheckDisplayDriver();

}  // namespace zv::rx3d
