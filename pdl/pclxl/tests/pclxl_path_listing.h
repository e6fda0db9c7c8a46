// The path operators of a decoded PCL XL stream in a short text, with the
// points of line operators read from their embedded data (relative steps
// added up), for the path tests and the path-data fuzz target:
//   "M x,y" SetCursor, "L x,y x,y" LinePath, "R x,y ..." LineRelPath (the
//   points reached), "C x,y x,y x,y" BezierPath, "Z" CloseSubPath,
//   "N" NewPath, "E l,t,r,b" EllipsePath, "Arc"/"Chord"/"Pie l,t,r,b s e".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace xltest {

struct PathPoint {
  int x = 0;
  int y = 0;
};

struct DecodedPath {
  std::string text;                 // operators joined by "; "
  std::vector<PathPoint> linePoints;  // every point of the line operators, in order
  std::vector<uint16_t> lineCounts;   // NumberOfPoints of each line operator
};

inline std::string PointText(double x, double y) {
  return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
}

inline DecodedPath PathOf(const std::string& stream, const pxldec::Result& r) {
  DecodedPath out;
  bool haveCur = false;
  PathPoint cur;
  auto add = [&](const std::string& s) { out.text += (out.text.empty() ? "" : "; ") + s; };
  auto xy = [](const pxldec::Item& item, uint16_t id) {
    const pxldec::Attribute* a = item.Find(id);
    return a && a->values.size() >= 2 ? PointText(a->values[0], a->values[1]) : std::string("?");
  };
  auto box = [](const pxldec::Item& item) {
    const pxldec::Attribute* a = item.Find(0x42);
    if (!a || a->values.size() < 4) return std::string("?");
    return PointText(a->values[0], a->values[1]) + "," + PointText(a->values[2], a->values[3]);
  };
  for (const pxldec::Item& item : r.items) {
    if (item.kind != pxldec::Item::Kind::kOperator) continue;
    switch (item.op) {
      case 0x6B: {
        add("M " + xy(item, 0x4C));
        const pxldec::Attribute* a = item.Find(0x4C);
        if (a && a->values.size() >= 2) cur = {static_cast<int>(a->values[0]), static_cast<int>(a->values[1])};
        haveCur = true;
        break;
      }
      case 0x9B:
      case 0x9D: {
        const bool rel = item.op == 0x9D;
        std::string s = rel ? "R" : "L";
        const size_t step = rel ? 2 : 4;
        out.lineCounts.push_back(static_cast<uint16_t>(item.Value(0x4D, 0)));
        for (size_t i = 0; item.hasData && i + step <= item.dataLength; i += step) {
          const auto* p = reinterpret_cast<const uint8_t*>(stream.data() + item.dataOffset + i);
          PathPoint pt;
          if (rel) {
            pt = {cur.x + static_cast<int8_t>(p[0]), cur.y + static_cast<int8_t>(p[1])};
            if (!haveCur) s += " ?";
          } else {
            pt = {static_cast<int16_t>(p[0] | (p[1] << 8)), static_cast<int16_t>(p[2] | (p[3] << 8))};
          }
          s += " " + PointText(pt.x, pt.y);
          out.linePoints.push_back(pt);
          cur = pt;
          haveCur = true;
        }
        add(s);
        break;
      }
      case 0x93: {
        add("C " + xy(item, 0x51) + " " + xy(item, 0x52) + " " + xy(item, 0x45));
        const pxldec::Attribute* a = item.Find(0x45);
        if (a && a->values.size() >= 2) cur = {static_cast<int>(a->values[0]), static_cast<int>(a->values[1])};
        break;
      }
      case 0x84:
        add("Z");
        haveCur = false;
        break;
      case 0x85:
        add("N");
        haveCur = false;
        break;
      case 0x99: {
        add("E " + box(item));
        const pxldec::Attribute* a = item.Find(0x42);
        if (a && a->values.size() >= 4) cur = {static_cast<int>(a->values[0]), static_cast<int>(a->values[1])};
        break;
      }
      case 0x91:
      case 0x97:
      case 0x9F: {
        const char* name = item.op == 0x91 ? "Arc" : item.op == 0x97 ? "Chord" : "Pie";
        add(std::string(name) + " " + box(item) + " " + xy(item, 0x4F) + " " + xy(item, 0x45));
        const pxldec::Attribute* a = item.Find(0x45);
        if (a && a->values.size() >= 2) cur = {static_cast<int>(a->values[0]), static_cast<int>(a->values[1])};
        break;
      }
      default:
        break;
    }
  }
  return out;
}

}  // namespace xltest
