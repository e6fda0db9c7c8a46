// The clip of drawing calls: page, rectangle and rectangle-list clips, the
// image form, the clip-path cache and the text bounding clip.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_region.h"
#include "pclxl_test_support.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "xl_block_objects.h"

namespace {

// An RGNDATA block: header (with the given fields) then the rectangles.
std::vector<BYTE> ListBytes(const std::vector<RECT>& rects, DWORD dwSize = sizeof(RGNDATAHEADER),
                            DWORD dwType = RDH_RECTANGLES, DWORD nCount = ~0u, DWORD nRgnSize = ~0u) {
  // Passing ~0u for nCount or nRgnSize means "derive it from rects", so a test can give a wrong
  // value, 0 included, but can't ask for ~0u itself.
  RGNDATAHEADER h{dwSize, dwType, nCount == ~0u ? static_cast<DWORD>(rects.size()) : nCount,
                  nRgnSize == ~0u ? static_cast<DWORD>(rects.size() * sizeof(RECT)) : nRgnSize, RECT{}};
  // The real block size depends on rects alone, never on the header fields. Two rectangles make 32
  // + 2 * 16 = 64 bytes even when dwSize claims 48, which would put their end at 48 + 32 = 80.
  std::vector<BYTE> bytes(sizeof(h) + rects.size() * sizeof(RECT));
  std::memcpy(bytes.data(), &h, sizeof(h));
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!rects.empty()) std::memcpy(bytes.data() + sizeof(h), rects.data(), rects.size() * sizeof(RECT));
  return bytes;
}

// Path data: records of (flags, points).
struct Rec {
  DWORD flags;
  // Flat x, y pairs, so the length must be even: PathBytes writes half of it as the point count
  // but copies every value.
  std::vector<INT> xy;
};
// Packs the records back to back with no padding: 8 bytes of flags and count, then 8 bytes a
// point. TwoSquares gives (8 + 32) + (8 + 24) = 72 bytes.
std::vector<BYTE> PathBytes(const std::vector<Rec>& recs) {
  std::vector<BYTE> out;
  for (const Rec& r : recs) {
    const DWORD head[2] = {r.flags, static_cast<DWORD>(r.xy.size() / 2)};
    const BYTE* p = reinterpret_cast<const BYTE*>(head);
    out.insert(out.end(), p, p + sizeof(head));
    p = reinterpret_cast<const BYTE*>(r.xy.data());
    out.insert(out.end(), p, p + r.xy.size() * sizeof(INT));
  }
  return out;
}

constexpr DWORD kMove = 0x10;
constexpr DWORD kClose = 0x80;
// Ends the path. Data in which no record carries it is expected not to be cached, so tests that
// add or drop records must move this flag to the new final record.
constexpr DWORD kLast = 0x100;

// Two closed squares.
std::vector<Rec> TwoSquares() {
  // The second record has three points, so its xy[5] is the path's final y. PathCache relies on
  // that when it changes this value and when it cuts the last four bytes.
  return {{kMove | kClose, {10, 10, 50, 10, 50, 50, 10, 50}}, {kMove | kClose | kLast, {60, 60, 90, 60, 90, 90}}};
}

// An emitter on a test job with a page open; each step's operators are
// listed from the decoded stream.
struct ClipRig {
  mdtest::ModelImage image;
  CTestPrintJob job;
  // Must be declared before w, which is bound to its writer in the initializer list, and after
  // job, so that it is destroyed before the job whose address it was given.
  CPdlPclXL pdl;
  CPclXLPrinter& w;
  // Start and end sizes of job.output around each call, used by Listings as half-open byte ranges.
  std::vector<std::pair<size_t, size_t>> steps;

  ClipRig() : w(*pdl.Writer()) {
    image.AddHeader();
    job.printerData.UseImage(image);
    std::vector<BYTE> devmode = mdtest::MakeDevMode();
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmYResolution = 600;
    job.printerData.UseDevMode(devmode);
    job.printerData.UseSetup();
    pdl.SetPrintJob(&job);
    // The header goes into the output directly, ahead of the session, because the whole of
    // job.output is later decoded as one stream. The offsets in steps therefore count it too.
    job.output += xltest::kStreamHeader;
    w.BeginSession(0, 600, 600, 0);
    w.OpenDataSource(0, 1);
    w.BeginPage(0, 1, 2, nullptr, -1, false, false);
  }
  // Runs the call at once and charges to it whatever it appends to the output. Operators written
  // outside a Step, such as a clip set up beforehand, still reach the stream but show in no
  // listing.
  void Step(const std::function<void()>& call) {
    const size_t before = job.output.size();
    call();
    steps.emplace_back(before, job.output.size());
  }
  // The operators of each step, one line each.
  std::vector<std::string> Listings() {
    // Closes page, data source and session in the reverse of the constructor's order, since the
    // strict decoder is given the whole stream. Call this once, after the last step; a second call
    // would write the closing operators again.
    w.EndPage(1);
    w.CloseDataSource();
    w.EndSession();
    pxldec::Result r;
    EXPECT_TRUE(xltest::DecodesStrictly(job.output, &r));
    std::vector<std::string> out;
    for (const auto& [from, to] : steps) {
      pxldec::Result part;
      // Picks a step's operators by offset. A step that wrote nothing has from equal to to,
      // matches no item and is compared with an empty string.
      for (const pxldec::Item& item : r.items)
        if (item.kind == pxldec::Item::Kind::kOperator && item.offset >= from && item.offset < to)
          part.items.push_back(item);
      out.push_back(pxldec::Listing(part));
    }
    return out;
  }
};

using Regions = std::vector<std::unique_ptr<CApiObjRegion>>;

// keep owns the region from here on; the returned pointer is borrowed and has the concrete type so
// that callers can fill the region in.
CObjRegion* NewRegion(Regions& keep, DWORD id) {
  auto* p = new CObjRegion();
  keep.emplace_back(p);
  p->SetId(id);
  return p;
}

CApiObjRegion* RectRegion(Regions& keep, RECT r) {
  CObjRegion* p = NewRegion(keep, static_cast<DWORD>(-1));
  // No list and a count of 0: the region is the single rectangle r.
  p->SetRects(&r, 0, nullptr);
  return p;
}

CApiObjRegion* ListRegion(Regions& keep, const std::vector<RECT>& rects, DWORD id) {
  CObjRegion* p = NewRegion(keep, id);
  // Fixed bounds that appear in none of the expected operators, so a test that saw them would show
  // the bounds being sent in place of the list.
  const RECT bounds{0, 0, 1000, 1000};
  p->SetRects(&bounds, static_cast<DWORD>(rects.size()), rects.data());
  return p;
}

CApiObjRegion* PathRegion(Regions& keep, const std::vector<BYTE>& data, DWORD id) {
  CObjRegion* p = NewRegion(keep, id);
  p->SetPath(static_cast<DWORD>(data.size()), 0, 0, data.data());
  return p;
}

// Takes the block as it stands, which lets a test present headers that contradict their data;
// ListRegion can't, as it starts from rectangles.
CApiObjRegion* RawRegion(Regions& keep, std::vector<BYTE> bytes, INT id) {
  keep.push_back(std::make_unique<xltest::CRawListRegion>(std::move(bytes), id));
  return keep.back().get();
}

const char kRectClip[] = "SetClipRectangle ClipRegion=eInterior BoundingBox=(10,20,300,400)\n";
const char kListClip[] =
    "NewPath\n"
    "RectanglePath BoundingBox=(0,0,100,50)\n"
    "RectanglePath BoundingBox=(200,0,300,50)\n"
    "SetClipReplace ClipRegion=eInterior\n";

// Clips of drawing calls: each case is a run of calls with the operators
// each writes.
TEST(PclXlClip, DrawingCallClips) {
  // The region is built by a function, not stored, because the table exists before the rig and the
  // owner of each case's regions do.
  struct Call {
    std::function<CApiObjRegion*(Regions&)> region;
    const char* ops;
  };
  struct Case {
    const char* name;
    std::vector<Call> calls;
  };
  auto none = [](auto&) -> CApiObjRegion* { return nullptr; };
  auto rect = [](auto& k) -> CApiObjRegion* { return RectRegion(k, RECT{10, 20, 300, 400}); };
  const std::vector<RECT> two = {{0, 0, 100, 50}, {200, 0, 300, 50}};
  // Each use builds a new region object, so the second list(7) expecting no output shows that the
  // id decides, not the object's address. The rectangles are captured by value and live as long as
  // the closure.
  auto list = [two](DWORD id) {
    return [two, id](auto& k) -> CApiObjRegion* { return ListRegion(k, two, id); };
  };
  // Blocks with a bad header are expected to write nothing. With two rectangles, a count of 3
  // disagrees with 32 bytes; a count of 3 with 48 bytes agrees with itself but only 32 bytes
  // follow the header.
  auto raw = [](std::vector<BYTE> bytes) {
    return [bytes](auto& k) -> CApiObjRegion* { return RawRegion(k, bytes, 9); };
  };
  // Coordinates keep their low 16 bits: 70000 - 65536 = 4464 and 65576 becomes 40, while -5 stays.
  // In the longer-header case the blank first RECT fills bytes 32 to 47, so a header size of 48
  // makes the reading start at two[0].
  const Case cases[] = {
      {"no region at the page start, the page clip is in force", {{none, ""}}},
      {"no region after a rectangle: the page clip once", {{rect, kRectClip}, {none, "SetClipToPage\n"}, {none, ""}}},
      {"the same rectangle twice", {{rect, kRectClip}, {rect, ""}}},
      {"coordinates beyond 16 bits go as their low 16 bits",
       {{[](auto& k) -> CApiObjRegion* { return RectRegion(k, RECT{-5, 0, 70000, 65536 + 40}); },
         "SetClipRectangle ClipRegion=eInterior BoundingBox=(-5,0,4464,40)\n"}}},
      {"a rectangle list; the same region again; another id", {{list(7), kListClip}, {list(7), ""}, {list(8), kListClip}}},
      {"a list after a rectangle, then the rectangle again",
       {{rect, kRectClip}, {list(7), kListClip}, {rect, kRectClip}}},
      {"a list whose count disagrees with its byte size", {{raw(ListBytes(two, 32, 1, 3)), ""}}},
      {"a list whose rectangles run past the block",
       {{raw(ListBytes(two, 32, 1, 3, 48)), ""}, {raw(ListBytes(two, 48)), ""}}},
      {"a list with a short header size", {{raw(ListBytes(two, 16)), ""}}},
      {"a list of another type", {{raw(ListBytes(two, 32, 2)), ""}}},
      {"a block shorter than its header", {{raw(std::vector<BYTE>(20, 0)), ""}}},
      {"a longer header: the rectangles start at its size",
       {{raw(ListBytes({RECT{}, two[0], two[1]}, 48, 1, 2, 32)),
         kListClip}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipRig rig;
    // Holds every region until the case ends, so no later region can take the address of an
    // earlier one and be mistaken for it.
    Regions keep;
    for (const Call& call : c.calls) {
      CApiObjRegion* pRegion = call.region(keep);
      // The result is 0 for malformed lists too; only the absence of operators sets them apart.
      rig.Step([&] { EXPECT_EQ(rig.pdl.SendClipRegion(pRegion, 0), 0); });
    }
    const std::vector<std::string> got = rig.Listings();
    for (size_t i = 0; i < c.calls.size(); ++i) EXPECT_EQ(got[i], c.calls[i].ops) << "call " << i;
  }
}

// The image form: the clip for an image at a destination rectangle.
TEST(PclXlClip, ImageClips) {
  struct Case {
    const char* name;
    RECT clip;  // a single rectangle, or empty for a list
    // The destination's far edges are x + width and y + height: 10 + 290 = 300 and 20 + 380 = 400,
    // exactly the clip of the first case.
    INT x, y, width, height;
    const char* ops;
  };
  const Case cases[] = {
      {"clip equal to the image", {10, 20, 300, 400}, 10, 20, 290, 380, "SetClipToPage\n"},
      {"clip holding the image", {0, 0, 500, 500}, 10, 20, 290, 380, "SetClipToPage\n"},
      {"clip cutting the image", {10, 20, 300, 400}, 0, 0, 290, 380,
       "SetClipRectangle ClipRegion=eInterior BoundingBox=(10,20,300,400)\n"},
      {"clip beyond 16 bits is not cut", {10, 20, 70000, 400}, 0, 0, 290, 380,
       "SetClipRectangle ClipRegion=eInterior BoundingBox=(10,20,4464,400)\n"},
      {"negative width: the drawing-call clip", {10, 20, 300, 400}, 0, 0, -1, 380,
       "SetClipRectangle ClipRegion=eInterior BoundingBox=(10,20,300,400)\n"},
      {"a list joins the image's path", {}, 0, 0, 290, 380,
       "RectanglePath BoundingBox=(0,0,100,50)\nRectanglePath BoundingBox=(200,0,300,50)\n"
       "SetClipReplace ClipRegion=eInterior\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipRig rig;
    Regions keep;
    // With the page clip still in force, SetClipToPage would be left out and the first two cases
    // could not see it. This call is outside a Step, so it isn't listed.
    rig.w.SetClipRectangle(0, 1, 1, 2, 2);  // some other clip first
    // The list case leaves the rectangle empty, so a right edge of 0 selects the list; a rectangle
    // case must have a nonzero right edge.
    CApiObjRegion* pRegion = c.clip.right ? RectRegion(keep, c.clip)
                                          : ListRegion(keep, {{0, 0, 100, 50}, {200, 0, 300, 50}}, 4);
    // Opens the path that a list adds its rectangles to. The image form writes no NewPath of its
    // own, unlike the list clip of a drawing call.
    rig.w.NewPath();
    rig.Step([&] { rig.pdl.SendClipRegionCheckInner(pRegion, 0, c.x, c.y, c.width, c.height); });
    // No region asks for the page clip again, which is written only if the first step left some
    // other clip in force.
    rig.Step([&] { rig.pdl.SendClipRegionCheckInner(nullptr, 0, c.x, c.y, c.width, c.height); });
    const std::vector<std::string> got = rig.Listings();
    EXPECT_EQ(got[0], c.ops);
    EXPECT_EQ(got[1], std::string(c.ops) == "SetClipToPage\n" ? "" : "SetClipToPage\n");
  }
}

// The cache of the last path clip, driven directly.
TEST(PclXlClip, PathCache) {
  std::vector<Rec> more = TwoSquares();
  more[1].flags &= ~kLast;
  more.push_back({kLast, {1, 2}});
  std::vector<Rec> moved = TwoSquares();
  moved[1].xy[5] += 1;
  std::vector<Rec> fewer = {TwoSquares()[0]};
  // Keeps the shorter path complete, so that the miss comes from the record count and not from a
  // missing end.
  fewer[0].flags |= kLast;
  std::vector<Rec> other_flags = TwoSquares();
  other_flags[0].flags &= ~kClose;
  // These four paths sit on both sides of the cache's limits, 512 points in a record and 128
  // records, with two INTs for each point.
  std::vector<Rec> big = {{kLast, std::vector<INT>(2 * 513, 3)}};
  std::vector<Rec> full = {{kLast, std::vector<INT>(2 * 512, 3)}};
  std::vector<Rec> many(129, Rec{kMove, {1, 1}});
  many.back().flags |= kLast;
  std::vector<Rec> most(128, Rec{kMove, {1, 1}});
  most.back().flags |= kLast;
  std::vector<Rec> unended = TwoSquares();
  unended[1].flags &= ~kLast;
  std::vector<BYTE> cut = PathBytes(TwoSquares());
  // Leaves 68 of the 72 bytes, while the second record still announces three points.
  cut.resize(cut.size() - 4);  // the last point's y is missing

  struct Case {
    const char* name;
    std::vector<BYTE> cached;
    // What CacheClipPathData returns: 1 when the path was stored, 0 when it was refused. count is
    // the number of records held afterwards.
    INT cached_result;
    INT count;
    std::vector<BYTE> looked_up;
    bool hit;
  };
  const std::vector<BYTE> squares = PathBytes(TwoSquares());
  const Case cases[] = {
      {"the same path", squares, 1, 2, squares, true},
      {"one record more", squares, 1, 2, PathBytes(more), false},
      {"one record fewer", squares, 1, 2, PathBytes(fewer), false},
      {"one coordinate differs", squares, 1, 2, PathBytes(moved), false},
      {"other flags", squares, 1, 2, PathBytes(other_flags), false},
      {"data cut inside a record", squares, 1, 2, cut, false},
      {"a record of 513 points is not cached", PathBytes(big), 0, 0, PathBytes(big), false},
      {"a record of 512 points is", PathBytes(full), 1, 1, PathBytes(full), true},
      {"129 records are not cached", PathBytes(many), 0, 0, PathBytes(many), false},
      {"128 records are", PathBytes(most), 1, 128, PathBytes(most), true},
      {"no last record within the data", PathBytes(unended), 0, 0, PathBytes(unended), false},
      {"empty data", {}, 0, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipRig rig;
    EXPECT_EQ(rig.pdl.CacheClipPathData(c.cached.data(), c.cached.size()), c.cached_result);
    EXPECT_EQ(rig.pdl.m_nClipCacheCount, c.count);
    // Needed for any hit: a lookup made while another kind of clip is in force misses, as the
    // block after the loop shows with a rectangle.
    rig.w.SetClipReplace(5, 0);  // the clip in force is a path clip
    EXPECT_EQ(rig.pdl.IsClipPathDataInCache(c.looked_up.data(), c.looked_up.size()), c.hit);
  }

  // Once the clip in force is no longer a path clip the cache is emptied.
  ClipRig rig;
  rig.pdl.CacheClipPathData(squares.data(), squares.size());
  rig.w.SetClipReplace(5, 0);
  rig.w.SetClipRectangle(0, 1, 2, 3, 4);
  EXPECT_FALSE(rig.pdl.IsClipPathDataInCache(squares.data(), squares.size()));
  EXPECT_EQ(rig.pdl.m_nClipCacheCount, 0);
  rig.w.SetClipReplace(5, 0);
  // A path clip is in force again, yet the lookup misses: the records were dropped, not just
  // hidden while the rectangle applied.
  EXPECT_FALSE(rig.pdl.IsClipPathDataInCache(squares.data(), squares.size()));
}

// Path regions through the cache.
TEST(PclXlClip, PathRegions) {
  const std::vector<BYTE> squares = PathBytes(TwoSquares());
  Regions keep;

  {
    SCOPED_TRACE("the path clip in force has this region's id: nothing");
    ClipRig rig;
    // The cache is still empty here, so only the matching id 21 can keep the region from being
    // sent.
    rig.w.SetClipReplace(21, 0);
    rig.Step([&] { rig.pdl.SendClipRegion(PathRegion(keep, squares, 21), 0); });
    EXPECT_EQ(rig.Listings()[0], "");
  }
  {
    SCOPED_TRACE("another id with the cached path: nothing");
    ClipRig rig;
    rig.pdl.CacheClipPathData(squares.data(), squares.size());
    rig.w.SetClipReplace(21, 0);
    rig.Step([&] { rig.pdl.SendClipRegion(PathRegion(keep, squares, 22), 0); });
    EXPECT_EQ(rig.Listings()[0], "");
  }
  {
    SCOPED_TRACE("a new path: the path, and the clip when the path was sent");
    ClipRig expected;
    // The expected text comes from a second rig that makes the same calls by hand, because the
    // clip operator follows only when SendPath reports that it sent something.
    INT nSent = 0;
    expected.Step([&] { nSent = expected.pdl.SendPath(squares.data(), squares.size()); });
    if (nSent) expected.Step([&] { expected.w.SetClipReplace(23, 0); });
    std::string want;
    // The path and its clip are two steps here but one step in the rig under test, so the listings
    // are joined.
    for (const std::string& s : expected.Listings()) want += s;

    ClipRig rig;
    // A path clip with another id and an empty cache: region 23 matches neither by id nor by data
    // and has to be sent.
    rig.w.SetClipReplace(21, 0);
    rig.Step([&] { rig.pdl.SendClipRegion(PathRegion(keep, squares, 23), 0); });
    EXPECT_EQ(rig.Listings()[0], want);
    // A path that made no clip leaves the cache empty.
    EXPECT_EQ(rig.pdl.m_nClipCacheCount, nSent ? 2 : 0);
  }
  {
    SCOPED_TRACE("a rectangle list after a path clip empties the cache");
    ClipRig rig;
    rig.pdl.CacheClipPathData(squares.data(), squares.size());
    rig.w.SetClipReplace(21, 0);
    rig.pdl.SendClipRegion(ListRegion(keep, {{0, 0, 100, 50}}, 30), 0);
    EXPECT_EQ(rig.pdl.m_nClipCacheCount, 0);
    EXPECT_FALSE(rig.pdl.IsClipPathDataInCache(squares.data(), squares.size()));
  }
}

// The text bounding clip and the character attributes it reads.
TEST(PclXlClip, TextBoundClip) {
  struct Case {
    const char* name;
    bool clip;
    bool opaque;
    DWORD fontFlags;
    // Sets both the font's escapement and the last argument of SendTextRctBoundClip.
    bool vertical;
    WCHAR first;
    const char* ops;
  };
  constexpr DWORD kItalic = 1u << 10;
  // 12 points at 600 dpi: a character size of 100.
  const Case cases[] = {
      {"no clip region", false, true, 0, false, u'A', ""},
      {"no opaque rectangle", true, false, 0, false, u'A', ""},
      {"upright", true, true, 0, false, u'A',
       "NewPath\nRectanglePath BoundingBox=(100,200,400,260)\nSetClipIntersect ClipRegion=eInterior\n"},
      {"simulated italics widen it", true, true, kItalic, false, u'A',
       "NewPath\nRectanglePath BoundingBox=(0,200,500,260)\nSetClipIntersect ClipRegion=eInterior\n"},
      {"upright vertical wide characters are not slanted", true, true, kItalic, true, u'\x3042',
       "NewPath\nRectanglePath BoundingBox=(100,200,400,260)\nSetClipIntersect ClipRegion=eInterior\n"},
      {"vertical narrow characters are", true, true, kItalic, true, u'A',
       "NewPath\nRectanglePath BoundingBox=(0,200,500,260)\nSetClipIntersect ClipRegion=eInterior\n"},
      {"vertical half-width characters are", true, true, kItalic, true, u'\xFF70',
       "NewPath\nRectanglePath BoundingBox=(0,200,500,260)\nSetClipIntersect ClipRegion=eInterior\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipRig rig;
    CObjFont font(&rig.job.printerData);
    FontDescription* pDesc = font.GetFontInfo();
    // 12 / 72 * 600 = 100 units. The slanted cases widen by that on both sides, from 100..400 to
    // 0..500, and keep the top and bottom.
    pDesc->fPointSize = 12.0f;
    pDesc->dwFlags = c.fontFlags;
    pDesc->lEscapement = c.vertical ? -900 : 0;  // a vertical run turned back
    CObjRegion region;
    const RECT clip{0, 0, 1000, 1000};
    region.SetRects(&clip, 0, nullptr);
    RECT opaque{100, 200, 400, 260};
    const WCHAR text[2] = {c.first, 0};
    TextOutEvent event{};
    event.pFont = &font;
    event.pClip = c.clip ? &region : nullptr;
    event.rcBounds = RECT{100, 200, 400, 260};
    event.prcOpaque = c.opaque ? &opaque : nullptr;
    event.pText = text;
    event.dwTextLength = 1;
    // A made-up count, so that the check below can see the intersecting clip empty the cache.
    rig.pdl.m_nClipCacheCount = 3;
    rig.Step([&] { rig.pdl.SendTextRctBoundClip(&event, 0, c.vertical); });
    EXPECT_EQ(rig.Listings()[0], c.ops);
    if (*c.ops) {
      EXPECT_EQ(rig.pdl.m_nClipCacheCount, 0);
    }
  }
}

}  // namespace
