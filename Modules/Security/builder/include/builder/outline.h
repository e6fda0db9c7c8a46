// Outline paths of glyphs and background designs: points tagged with what
// they do (0 move, 1 line, 2 cubic point in runs of three, 3 close to the
// figure's start), paths of points and lists of paths, with their exact
// bounds and affine maps; and the text block layout over them.
#pragma once

#include <cstdint>
#include <vector>

#include "builder/geometry.h"

namespace builder {

class COutlinePoint {
 public:
  COutlinePoint(double px = 0, double py = 0, uint8_t k = 0) : x(px), y(py), kind(k) {}
  COutlinePoint(const CPoint2D& p, uint8_t k) : x(p.x), y(p.y), kind(k) {}
  COutlinePoint(const COutlinePoint&) = default;
  COutlinePoint& operator=(const COutlinePoint&) = default;
  virtual ~COutlinePoint() = default;
  CPoint2D GetPoint() const { return CPoint2D(x, y); }

  double x;
  double y;
  uint8_t kind;
};

class CAffine2D;

class COutlinePath {
 public:
  COutlinePath() = default;
  COutlinePath(const COutlinePath&) = default;
  COutlinePath& operator=(const COutlinePath&) = default;
  virtual ~COutlinePath() = default;
  size_t GetCount() const { return m_points.size(); }
  void Append(const COutlinePoint& p) { m_points.push_back(p); }
  const COutlinePoint* PointAt(size_t index) const { return index < m_points.size() ? &m_points[index] : nullptr; }
  void ToSegments(CSegmentPath& out) const;
  CRect2D GetBounds() const;
  static COutlinePath Transformed(COutlinePath path, CAffine2D transform);

 private:
  std::vector<COutlinePoint> m_points;
};

class COutlineList {
 public:
  COutlineList() = default;
  COutlineList(const COutlineList&) = default;
  COutlineList& operator=(const COutlineList&) = default;
  virtual ~COutlineList() = default;
  size_t GetCount() const { return m_paths.size(); }
  const COutlinePath& At(size_t i) const { return m_paths[i]; }
  COutlinePath& At(size_t i) { return m_paths[i]; }
  void Append(const COutlinePath& p) { m_paths.push_back(p); }
  void Clear() { m_paths.clear(); }
  CRect2D GetBounds() const;
  void Transform(const CAffine2D& t);

 private:
  std::vector<COutlinePath> m_paths;
};

// Text block layout operations.
COutlineList* CreateOutlineList();
void DeleteOutlineList(COutlineList* list);
COutlinePath* CreateOutlinePath();
void DeleteOutlinePath(COutlinePath* path);
bool AppendOutlineList(COutlineList* destination, const COutlineList* source);
bool AddOutlinePoint(COutlinePath* path, int32_t x, int32_t y, int32_t kind);
// Appends a copy scaled by 1/10 and destroys the glyph path.
void AddScaledGlyph(COutlineList& list, COutlinePath* glyph);
// lines: the non-empty lines, first line first (UTF-16, terminated).
void LayoutTextLines(COutlineList& list, const std::vector<const char16_t*>& lines);
bool RotateTextBlock(COutlineList* list, int32_t angle, const std::vector<const char16_t*>& lines);

}  // namespace builder
