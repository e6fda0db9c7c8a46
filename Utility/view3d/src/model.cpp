// Model files: finding them, reading their records and geometry, clearing
// the scene, and the data path.
#include <cstdio>
#include <cstring>

#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/winuser_metrics.h"
#include "rx3d.h"

namespace zv::rx3d {

namespace {

// Finds a picture's model file, reads it whole and turns its bytes into the records, display lists
// and materials of a ModelData. FindAndLoad does the search and calls LoadModel, which steps a
// bounded reader through the sections in file order and hands the rest to ParseGeometry as the
// geometry stream. Since reads past the end give zeros, a short file yields zero records and no
// failure. SetPicture sets the family and model before FindAndLoad, which builds the file names
// from them.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Left() const { return size_ - at_; }
  size_t At() const { return at_; }
  // Copies n bytes; bytes past the end read as 0. False when any was missing.
  bool Read(void* out, size_t n) {
    const size_t have = n < Left() ? n : Left();
    if (have) std::memcpy(out, data_ + at_, have);
    if (have < n) std::memset(static_cast<uint8_t*>(out) + have, 0, n - have);
    at_ += have;
    return have == n;
  }
  uint16_t U16() {
    uint8_t b[2];
    Read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t U32() {
    uint8_t b[4];
    Read(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A section of count records of `bytes` bytes each (at most sizeof(T)); the
// records past the end of the file read as 0.
template <class T>
void Section(Reader& r, std::vector<T>* out, size_t bytes = sizeof(T)) {
  // The count is kept even when the file ends early. Once the end is reached, later counts read as
  // 0 and their sections stay empty. With `bytes` below the record size the tail fields stay 0: a
  // 12-byte alert leaves status and condition at 0.
  const uint16_t count = r.U16();
  out->assign(count, T{});
  for (uint16_t i = 0; i < count; ++i) r.Read(&(*out)[i], bytes);
}

void Ids(Reader& r, size_t count, std::vector<uint16_t>* out) {
  out->assign(count, 0);
  for (size_t i = 0; i < count; ++i) (*out)[i] = r.U16();
}

float F32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

// Operand bytes of each opcode of the geometry stream.
size_t OperandBytes(uint8_t op) {
  switch (op) {
    case 0:
      return 2;
    case 2:
      return 4;
    case 4:
    case 5:
    case 6:
    case 8:
      return 12;
    case 9:
      return 48;
    default:
      return 0;
  }
}

}  // namespace

void ParseGeometry(ModelData* m) {
  for (ListSlot& s : m->lists) s = ListSlot{};
  const std::vector<uint8_t>& g = m->geometry;
  size_t at = 0;
  int slot = 0;
  while (at < g.size() && slot < kListSlots) {
    const uint8_t op = g[at++];
    if (op == 13) break;
    const size_t n = OperandBytes(op);
    // The cursor never passes the end, so the subtraction cannot wrap. The zero byte LoadModel
    // appends stops here as well: opcode 0 wants 2 bytes and none are left.
    if (n > g.size() - at) break;  // an operand past the end ends the stream
    const uint8_t* p = g.data() + at;
    at += n;
    switch (op) {
      case 0:
        m->lists[slot].id = static_cast<uint16_t>(p[0] | (p[1] << 8));
        // Set after the id has been passed, so it points at the list's first opcode.
        m->lists[slot].start = at;
        break;
      case 1:
        // Closes the current list. Opcodes that follow without an opcode 0 go to a slot whose id
        // is still -1.
        ++slot;
        break;
      case 5: {
        float* box = m->lists[slot].box;
        // Each axis holds its largest value first, so z uses box[4] and box[5]. The box starts at
        // zeros and so takes in the origin: x values 2 and 3 give 3 and 0.
        for (int k = 0; k < 3; ++k) {
          const float v = F32(p + 4 * k);
          if (v > box[2 * k]) box[2 * k] = v;
          if (v < box[2 * k + 1]) box[2 * k + 1] = v;
        }
        break;
      }
      case 8:
        // Materials past the 64th are dropped, but their operands have been stepped over already,
        // so parsing goes on.
        if (m->materials.size() < static_cast<size_t>(kMaxMaterials)) {
          // A material met before its slot has an id is filed under list 0.
          const int32_t id = m->lists[slot].id;
          m->materials.push_back(MaterialEntry{static_cast<uint16_t>(id < 0 ? 0 : id), F32(p), F32(p + 4), F32(p + 8)});
        }
        break;
      default:
        break;
    }
  }
}

void LoadModel(const uint8_t* data, size_t size, ModelData* m) {
  *m = ModelData{};
  Reader r(data, size);
  m->version = r.U32();
  // Section order is the file format: each section starts where the one before it ended, so none
  // can be left out or moved.
  if (m->version == kVersion31) {
    Section(r, &m->parts);
    Section(r, &m->objects);
    Section(r, &m->alerts, 12);
    Section(r, &m->motions);
    Section(r, &m->cameras);
    m->cameras.clear();  // older files keep no cameras
    Section(r, &m->colours);
  } else if (m->version == kVersion40 || m->version == kVersion41) {
    Section(r, &m->parts);
    std::vector<ObjectRecord> unused;
    // This object section is read only to get past it; the one after it is kept.
    Section(r, &unused);
    Section(r, &m->objects);
    Section(r, &m->alerts);
    Section(r, &m->motions);
    // The ids have no count of their own, so there is one for each motion record just read.
    if (m->version == kVersion41 && !m->motions.empty()) Ids(r, m->motions.size(), &m->motionIds);
    Section(r, &m->cameras);
    if (m->version == kVersion41 && !m->cameras.empty()) Ids(r, m->cameras.size(), &m->cameraIds);
    Section(r, &m->colours);
  }
  // The rest of the file, and a zero byte after it.
  m->geometry.assign(r.Left() + 1, 0);
  if (r.Left()) r.Read(m->geometry.data(), r.Left());
  // The count comes from the file as a byte, while objects has 24 places; 200 would send a loop
  // over it past the record.
  for (PartRecord& p : m->parts)
    if (p.count > 24) p.count = 24;
  ParseGeometry(m);
}

CRX3D::CRX3D() {
  const DWORD desktop = GetSysColor(COLOR_DESKTOP);
  // Red is the low byte of a system colour: 0x00804020 gives red 0x20, green 0x40 and blue 0x80,
  // about 0.13, 0.25 and 0.50. The bitmap view clears its background with this entry.
  colours[1][0] = static_cast<float>(desktop & 0xFF) / 255.0f;
  colours[1][1] = static_cast<float>((desktop >> 8) & 0xFF) / 255.0f;
  colours[1][2] = static_cast<float>((desktop >> 16) & 0xFF) / 255.0f;
  colours[1][3] = 0;
  const float fixed[6][4] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {0.5f, 0, 1, 1}, {0, 0.7f, 0.8f, 1}, {0.5f, 1, 0.5f, 1}, {0, 0.7f, 1, 1}};
  // Six rows fill entries 2 to 7; entry 0 stays at zero.
  std::memcpy(colours[2], fixed, sizeof fixed);
  // 0xFFFF ends the draw list. The array has no initialiser, so the mark must be set before the
  // list is used.
  drawList[0] = 0xFFFF;
}

int32_t CRX3D::SetDataPath(const char* folder) {
  // Cleared before the test, so a null or empty folder removes the path set earlier and returns 0.
  dataPath.clear();
  if (!folder || !*folder) return 0;
  // At most 259 bytes of the caller's text are kept.
  dataPath.assign(folder, strnlen(folder, 259));
  if (dataPath.back() != '\\') dataPath += '\\';
  return 1;
}

// Family, model and options are left alone; the SetPicture methods set them after this call and
// zero them when loading fails.
void CRX3D::ClearScene() {
  drawCount = 0;
  drawList[0] = 0xFFFF;
  std::memset(motionState, 0, sizeof motionState);
  std::memset(motionStep, 0, sizeof motionStep);
  std::memset(highlight, 0, sizeof highlight);
  std::memset(motionIndex, 0, sizeof motionIndex);
  activeCount = 0;
  cursor = 0;
  std::memset(active, 0, sizeof active);
  cameraMode = 0;
  data = ModelData{};
}

namespace {

std::string InstallFolder() {
  HKEY key = nullptr;
  std::string folder;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvade Quel\\Shared Files", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char buffer[MAX_PATH] = {};
    DWORD type = 0, size = sizeof buffer - 1;
    if (RegQueryValueExA(key, "Install Path", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ))
      folder.assign(buffer, strnlen(buffer, sizeof buffer - 1));
    RegCloseKey(key);
  }
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The whole file (at most `limit` bytes); false when it cannot be opened.
bool ReadWhole(const std::u16string& path, size_t limit, std::vector<uint8_t>* out) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  out->clear();
  uint8_t chunk[65536];
  DWORD got = 0;
  while (out->size() < limit && ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got) {
    // The last chunk is cut so that the result never exceeds the limit, even though a full 65536
    // bytes may have been read.
    const size_t take = got < limit - out->size() ? got : limit - out->size();
    out->insert(out->end(), chunk, chunk + take);
  }
  CloseHandle(f);
  return true;
}

bool Utf16(const std::string& s, std::u16string* out) {
  WCHAR buffer[MAX_PATH];
  // Length -1 makes the count include the closing zero, hence n - 1 below. Malformed UTF-8, or a
  // path that with its zero needs more than MAX_PATH units, gives 0 and fails.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.c_str(), -1, buffer, MAX_PATH);
  if (n <= 0) return false;
  out->assign(buffer, static_cast<size_t>(n - 1));
  return true;
}

}  // namespace

bool CRX3D::FindAndLoad(bool withExtra) {
  char names[3][32];
  // Family 5 and model 7 give VQ350710.dat, XNR350710.dat and Jt3D0507.dat, in that order.
  std::snprintf(names[0], sizeof names[0], "VQ3%d%02d10.dat", family, model);
  std::snprintf(names[1], sizeof names[1], "XNR3%d%02d10.dat", family, model);
  std::snprintf(names[2], sizeof names[2], "Jt3D%02d%02d.dat", family, model);
  std::string folder;
  bool found = false;
  // Each name is tried in all folders before the next name, so the first name in the last folder
  // beats the second name in the data path. The empty folder makes the name relative to the
  // current directory.
  for (const char* name : names) {
    std::vector<std::string> folders;
    if (!dataPath.empty()) folders.push_back(dataPath);
    folders.push_back(InstallFolder());
    folders.push_back(std::string());
    for (const std::string& f : folders) {
      if (Exists(f + name)) {
        folder = f;
        found = true;
        break;
      }
    }
    if (found) {
      folder += name;
      break;
    }
  }
  if (!found) return false;
  std::u16string wide;
  // The search is over once a file exists: if that one cannot be read, no other name or folder is
  // tried.
  if (!Utf16(folder, &wide)) return false;
  std::vector<uint8_t> bytes;
  if (!ReadWhole(wide, size_t{1} << 30, &bytes)) return false;
  // ClearScene does not reset these, so they are cleared here before the new model is used.
  kind8Id = kind7Id = 0;
  kind1Count = 0;
  std::memset(kind1Ids, 0, sizeof kind1Ids);
  LoadModel(bytes.data(), bytes.size(), &data);
  // The extra file is optional: without it the load still succeeds, and the next call looks for it
  // again.
  if (withExtra && !extraGeometry) {
    const size_t slash = folder.rfind('\\');
    const std::string extra = (slash == std::string::npos ? std::string() : folder.substr(0, slash + 1)) + "Jt3DEX.dat";
    std::u16string wideExtra;
    auto buffer = std::make_shared<std::vector<uint8_t>>();
    if (Utf16(extra, &wideExtra) && ReadWhole(wideExtra, kExtraGeometrySize, buffer.get())) {
      // A shorter file is filled up with zeros, so the buffer has the full size whenever it is
      // present.
      buffer->resize(kExtraGeometrySize, 0);
      extraGeometry = buffer;
    }
  }
  return true;
}

// Loads the records only: no layout, no camera and no extra geometry, and the colour argument is
// ignored.
int32_t CRX3D::SetPicture(uint16_t f, uint16_t m, uint32_t o, uint16_t) {
  ClearScene();
  family = f;
  model = m;
  options = o;
  if (!FindAndLoad(false)) {
    family = model = 0;
    options = 0;
    return 0;
  }
  return 1;
}

int32_t CRX3DErrorTable::SetPicture(uint16_t f, uint16_t m, uint32_t o, uint16_t colour) {
  return CRX3D::SetPicture(f, m, o, colour);
}

}  // namespace zv::rx3d

namespace zv::rx3d {

// The base draws nowhere: the window and bitmap views have their own frames.
uint32_t CRX3D::InitPixelFormat(uint32_t type) {
  pixelType = type;
  return 0;
}

void CRX3D::Render() {}

}  // namespace zv::rx3d
