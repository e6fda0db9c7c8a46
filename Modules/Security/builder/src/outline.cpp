#include "builder/outline.h"

#include <cmath>
#include <new>

namespace builder {

void COutlinePath::ToSegments(CSegmentPath& out) const {
  out.Clear();
  CPoint2D current;
  CPoint2D start;
  size_t i = 0;
  while (i < m_points.size()) {
    const COutlinePoint& p = m_points[i];
    switch (p.kind) {
      case 0:
        start = current = p.GetPoint();
        ++i;
        break;
      case 1:
        out.Append(CCubicSegment::FromLine(current, p.GetPoint()));
        current = p.GetPoint();
        ++i;
        break;
      case 2: {
        if (i + 2 >= m_points.size()) {
          // A run cut short cannot make a curve; the rest is not read.
          i = m_points.size();
          break;
        }
        const CPoint2D c1 = m_points[i].GetPoint();
        const CPoint2D c2 = m_points[i + 1].GetPoint();
        const CPoint2D end = m_points[i + 2].kind == 3 ? start : m_points[i + 2].GetPoint();
        out.Append(CCubicSegment(current, c1, c2, end));
        current = end;
        i += 3;
        break;
      }
      case 3:
        out.Append(CCubicSegment::FromLine(current, start));
        current = start;
        ++i;
        break;
      default:
        ++i;
        break;
    }
  }
}

CRect2D COutlinePath::GetBounds() const {
  CSegmentPath segments;
  ToSegments(segments);
  if (segments.GetCount() == 0) return CRect2D(0, 0, 0, 0);
  CRect2D box = segments.At(0).GetBounds();
  for (size_t i = 1; i < segments.GetCount(); ++i) box.Union(segments.At(i).GetBounds());
  return box;
}

COutlinePath COutlinePath::Transformed(COutlinePath path, CAffine2D transform) {
  COutlinePath out;
  for (const COutlinePoint& p : path.m_points) out.Append(COutlinePoint(transform.Apply(p.GetPoint()), p.kind));
  return out;
}

CRect2D COutlineList::GetBounds() const {
  if (m_paths.empty()) return CRect2D(0, 0, 0, 0);
  CRect2D box = m_paths[0].GetBounds();
  for (size_t i = 1; i < m_paths.size(); ++i) box.Union(m_paths[i].GetBounds());
  return box;
}

void COutlineList::Transform(const CAffine2D& t) {
  for (size_t i = 0; i < m_paths.size(); ++i) m_paths[i] = COutlinePath::Transformed(m_paths[i], t);
}

COutlineList* CreateOutlineList() { return new (std::nothrow) COutlineList(); }
void DeleteOutlineList(COutlineList* list) { delete list; }
COutlinePath* CreateOutlinePath() { return new (std::nothrow) COutlinePath(); }
void DeleteOutlinePath(COutlinePath* path) { delete path; }

bool AppendOutlineList(COutlineList* destination, const COutlineList* source) {
  if (destination == nullptr || source == nullptr) return false;
  const size_t n = source->GetCount();
  for (size_t i = 0; i < n; ++i) destination->Append(source->At(i));
  return true;
}

bool AddOutlinePoint(COutlinePath* path, int32_t x, int32_t y, int32_t kind) {
  if (path == nullptr) return false;
  path->Append(COutlinePoint(static_cast<double>(x), static_cast<double>(y), static_cast<uint8_t>(kind)));
  return true;
}

void AddScaledGlyph(COutlineList& list, COutlinePath* glyph) {
  if (glyph == nullptr) return;
  list.Append(COutlinePath::Transformed(*glyph, CAffine2D(0.1, 0, 0, 0, 0.1, 0)));
  DeleteOutlinePath(glyph);
}

namespace {

size_t Length(const char16_t* s) {
  size_t n = 0;
  if (s != nullptr) {
    while (s[n] != 0) ++n;
  }
  return n;
}

}  // namespace

void LayoutTextLines(COutlineList& list, const std::vector<const char16_t*>& lines) {
  if (list.GetCount() == 0) return;
  std::vector<CRect2D> boxes;
  std::vector<size_t> firsts;
  size_t first = 0;
  for (const char16_t* line : lines) {
    const size_t len = Length(line);
    COutlinePath gathered;
    for (size_t k = first; k < first + len && k < list.GetCount(); ++k) {
      const COutlinePath& p = list.At(k);
      for (size_t j = 0; j < p.GetCount(); ++j) gathered.Append(*p.PointAt(j));
    }
    boxes.push_back(gathered.GetBounds());
    firsts.push_back(first);
    first += len;
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    const int32_t dx = static_cast<int32_t>(boxes[0].Center().x - boxes[i].Center().x);
    int32_t dy = -20 * static_cast<int32_t>(i);
    for (size_t s = i; s >= 1; --s) dy = static_cast<int32_t>(dy - boxes[s].Height());
    const CAffine2D move(1, 0, dx, 0, 1, dy);
    const size_t len = Length(lines[i]);
    for (size_t k = firsts[i]; k < firsts[i] + len && k < list.GetCount(); ++k) {
      list.At(k) = COutlinePath::Transformed(list.At(k), move);
    }
  }
}

bool RotateTextBlock(COutlineList* list, int32_t angle, const std::vector<const char16_t*>& lines) {
  if (list == nullptr) return false;
  const double r = angle * 3.1415926 / 180;
  LayoutTextLines(*list, lines);
  list->Transform(CAffine2D(std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0));
  return true;
}

}  // namespace builder
