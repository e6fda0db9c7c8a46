// Clip regions chosen by the input given to the emitter's clip operations:
// single rectangles, rectangle lists whose header may disagree with the
// bytes held, and path regions through the clip-path cache. Every region's
// bytes are held in blocks of exactly their size, so a read past them
// stops the run; the stream must pass the reader's strict checks, and a
// rectangle list must come out as exactly its rectangles, each as the low
// 16 bits of its coordinates, or not at all.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/drawing/obj_region.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "collecting_print_job.h"

namespace {

class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Empty() const { return n_ == 0; }
  uint8_t Byte() {
    if (!n_) return 0;
    --n_;
    return *p_++;
  }
  DWORD Dword() {
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(Byte()) << (8 * i);
    return v;
  }
  // A coordinate: mostly small, sometimes anywhere in 32 bits.
  LONG Coordinate() {
    const uint8_t kind = Byte();
    if (kind & 0x80) return static_cast<LONG>(Dword());
    return static_cast<LONG>(static_cast<int16_t>(Byte() | (Byte() << 8)));
  }
  std::vector<BYTE> Bytes(size_t n) {
    std::vector<BYTE> v;
    while (n-- && n_) v.push_back(Byte());
    return v;
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

// A rectangle-list region holding exactly the given bytes.
class ListRegion final : public CApiObjRegion {
 public:
  ListRegion(std::vector<BYTE> bytes, INT nId) : m_bytes(std::move(bytes)), m_nId(nId) {}
  HRGN GetHandle() override { return nullptr; }
  INT GetBounds(RECT*) override { return 0; }
  void Scale(FLOAT) override {}
  void Offset(LONG, LONG) override {}
  CApiObjRegion* SetBandOffset(LONG) override { return this; }
  bool IsRectangle() override { return false; }
  bool IsPath() override { return false; }
  RECT* GetRectangle() override { return nullptr; }
  RGNDATA* GetRegionData() override {
    return m_bytes.empty() ? nullptr : reinterpret_cast<RGNDATA*>(m_bytes.data());
  }
  BYTE* GetPathRegionData() override { return nullptr; }
  DWORD GetRectCount() override { return 0; }
  void PathDataToNonFixed() override {}
  bool BuildGdiPath(HDC) override { return false; }
  CApiObjPath* GetPath() override { return nullptr; }
  bool SetRects(const RECT*, DWORD, const RECT*) override { return false; }
  bool SetPath(DWORD, DWORD, DWORD, const void*) override { return false; }
  void ApplyTransform(const RegionTransform*) override {}
  CApiObjRegion* DropHandle() override { return this; }
  void Turn(INT) override {}
  SpanEntry* GetSpans(LONG) override { return nullptr; }
  bool IsPointIn(LONG, LONG) override { return false; }
  INT GetRegionId() override { return m_nId; }
  DWORD GetRegionDataSize() override { return static_cast<DWORD>(m_bytes.size()); }

  // The rectangles the list really holds when its header agrees with its
  // bytes; false otherwise.
  bool Rectangles(std::vector<RECT>* pOut) const {
    if (m_bytes.size() < sizeof(RGNDATAHEADER)) return false;
    RGNDATAHEADER h;
    std::memcpy(&h, m_bytes.data(), sizeof(h));
    const uint64_t end = uint64_t{h.dwSize} + h.nRgnSize;
    if (h.iType != 1 || h.dwSize < 32 || uint64_t{h.nRgnSize} != uint64_t{h.nCount} * 16 || end > m_bytes.size())
      return false;
    pOut->resize(h.nCount);
    if (h.nCount) std::memcpy(pOut->data(), m_bytes.data() + h.dwSize, size_t{h.nCount} * sizeof(RECT));
    return true;
  }

 private:
  std::vector<BYTE> m_bytes;
  INT m_nId;
};

// A list block: a well-formed header most of the time, any bytes otherwise.
std::vector<BYTE> ListBytes(Input& in) {
  const uint8_t form = in.Byte();
  const DWORD n = in.Byte() % 24;
  std::vector<BYTE> bytes;
  if (form % 4 == 0) return in.Bytes(in.Byte());
  RGNDATAHEADER h{32, 1, n, n * 16, RECT{}};
  if (form % 4 == 1) {
    // One field of the header off by a little.
    DWORD* fields[4] = {&h.dwSize, &h.iType, &h.nCount, &h.nRgnSize};
    *fields[in.Byte() % 4] += static_cast<DWORD>(static_cast<int8_t>(in.Byte()));
  }
  bytes.resize(sizeof(h));
  std::memcpy(bytes.data(), &h, sizeof(h));
  for (DWORD i = 0; i < n; ++i) {
    RECT r{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
    const BYTE* p = reinterpret_cast<const BYTE*>(&r);
    bytes.insert(bytes.end(), p, p + sizeof(r));
  }
  if (form % 4 == 3 && !bytes.empty()) bytes.resize(bytes.size() - 1 - in.Byte() % bytes.size());
  return bytes;
}

// Path data: records of the input's flags and points, the last one
// sometimes without its end flag or cut short.
std::vector<BYTE> PathBytes(Input& in) {
  std::vector<BYTE> out;
  const int records = 1 + in.Byte() % 6;
  for (int i = 0; i < records; ++i) {
    DWORD head[2] = {static_cast<DWORD>(in.Byte()) << 2, static_cast<DWORD>(in.Byte() % 8)};
    if (in.Byte() % 16 == 0) head[1] = 509 + in.Byte() % 8;  // about the cache's 512 points
    if (i == records - 1 && in.Byte() % 8) head[0] |= 0x100;
    const BYTE* p = reinterpret_cast<const BYTE*>(head);
    out.insert(out.end(), p, p + sizeof(head));
    for (DWORD k = 0; k < 2 * head[1]; ++k) {
      const LONG v = in.Coordinate();
      p = reinterpret_cast<const BYTE*>(&v);
      out.insert(out.end(), p, p + sizeof(v));
    }
  }
  if (in.Byte() % 8 == 0 && !out.empty()) out.resize(out.size() - 1 - in.Byte() % out.size());
  return out;
}

struct Expectation {
  size_t from;
  size_t to;
  std::vector<RECT> rects;  // RectanglePath boxes the call must write, in order
  bool check;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  CCollectingPrintJob job;
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  CPclXLPrinter& w = *pdl.Writer();
  job.output = ") HP-PCL XL;2;0;Comment fuzz\r\n";
  w.BeginSession(0, 600, 600, 0);
  w.OpenDataSource(0, 1);
  w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);

  std::vector<std::unique_ptr<CApiObjRegion>> regions;
  std::vector<Expectation> checks;
  int steps = 0;
  while (!in.Empty() && ++steps < 64) {
    const uint8_t choice = in.Byte() % 6;
    const INT nId = static_cast<INT>(in.Byte() % 6) - 1;
    const size_t before = job.output.size();
    switch (choice) {
      case 0:
        pdl.SendClipRegion(nullptr, 0);
        break;
      case 1: {
        auto p = std::make_unique<CObjRegion>();
        const RECT r{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
        p->SetRects(&r, 0, nullptr);
        if (in.Byte() & 1) pdl.SendClipRegion(p.get(), 0);
        else pdl.SendClipRegionCheckInner(p.get(), 0, in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate());
        regions.push_back(std::move(p));
        break;
      }
      case 2: {
        auto p = std::make_unique<ListRegion>(ListBytes(in), nId);
        const bool bSameClip = w.TestComplicatedClip(nId) == 2;
        Expectation e{before, 0, {}, false};
        const bool bValid = p->Rectangles(&e.rects);
        if (in.Byte() & 1) pdl.SendClipRegion(p.get(), 0);
        else pdl.SendClipRegionCheckInner(p.get(), 0, 0, 0, 100, 100);
        e.to = job.output.size();
        if (bSameClip || !bValid) {
          // Nothing at all.
          if (e.to != before) std::abort();
        } else {
          e.check = true;
          checks.push_back(e);
        }
        regions.push_back(std::move(p));
        break;
      }
      case 3:
      case 4: {
        const std::vector<BYTE> bytes = PathBytes(in);
        if (bytes.size() < 8) break;
        auto p = std::make_unique<CObjRegion>();
        p->SetPath(static_cast<DWORD>(bytes.size()), 0, 0, bytes.data());
        p->SetId(static_cast<DWORD>(nId));
        if (choice == 3) {
          pdl.SendClipRegion(p.get(), 0);
        } else {
          // Made the cached clip path, as a path clip sent before would.
          CApiObjPath* pPath = p->GetPath();
          pdl.CacheClipPathData(pPath->GetPathData(), pPath->GetDataSize());
          w.NewPath();
          w.SetClipReplace(nId, 0);
        }
        regions.push_back(std::move(p));
        break;
      }
      default:
        w.NewPath();
        break;
    }
  }
  w.EndPage(1);
  w.CloseDataSource();
  w.EndSession();

  const pxldec::Result r = pxldec::Decode(job.output);
  if (!r.ok) std::abort();
  for (const Expectation& e : checks) {
    std::vector<const pxldec::Item*> boxes;
    for (const auto& item : r.items)
      if (item.kind == pxldec::Item::Kind::kOperator && item.offset >= e.from && item.offset < e.to && item.op == 0xA1)
        boxes.push_back(&item);
    if (boxes.size() != e.rects.size()) std::abort();
    for (size_t i = 0; i < boxes.size(); ++i) {
      const pxldec::Attribute* box = boxes[i]->Find(0x42);
      const RECT& rc = e.rects[i];
      if (!box || box->values.size() != 4) std::abort();
      const LONG want[4] = {rc.left, rc.top, rc.right, rc.bottom};
      for (int k = 0; k < 4; ++k)
        if (box->values[k] != static_cast<double>(static_cast<int16_t>(want[k]))) std::abort();
    }
  }
  return 0;
}
