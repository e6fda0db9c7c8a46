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

#include "collecting_print_job.h"
#include "framework/drawing/obj_region.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "xl_block_objects.h"
#include "xl_fuzz_input.h"

namespace {

// The rectangles a list block really holds when its header agrees with
// its bytes; false otherwise.
bool ListRectangles(const std::vector<BYTE>& bytes, std::vector<RECT>* pOut) {
  if (bytes.size() < sizeof(RGNDATAHEADER)) return false;
  RGNDATAHEADER h;
  std::memcpy(&h, bytes.data(), sizeof(h));
  const uint64_t end = uint64_t{h.dwSize} + h.nRgnSize;
  if (h.iType != 1 || h.dwSize < 32 || uint64_t{h.nRgnSize} != uint64_t{h.nCount} * 16 || end > bytes.size())
    return false;
  pOut->resize(h.nCount);
  if (h.nCount) std::memcpy(pOut->data(), bytes.data() + h.dwSize, size_t{h.nCount} * sizeof(RECT));
  return true;
}

// A list block: a well-formed header most of the time, any bytes otherwise.
std::vector<BYTE> ListBytes(xlfuzz::Input& in) {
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
std::vector<BYTE> PathBytes(xlfuzz::Input& in) {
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
  xlfuzz::Input in(data, size);
  CCollectingPrintJob job;
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  CPclXLPrinter& w = *pdl.Writer();
  xlfuzz::OpenPage(w, job.output);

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
        auto p = std::make_unique<xltest::CRawListRegion>(ListBytes(in), nId);
        const bool bSameClip = w.TestComplicatedClip(nId) == 2;
        Expectation e{before, 0, {}, false};
        const bool bValid = ListRectangles(p->Bytes(), &e.rects);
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
  xlfuzz::ClosePage(w);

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
