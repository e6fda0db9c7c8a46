// The builder's glyph records (every 1-bit picture it draws: text glyphs,
// the design tile, footer and chart glyphs, with where each is placed), the
// glyph queries and outlines through the platform's glyph function on a
// temporary font of the desktop DC, and the text block builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/outline.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

namespace builder {

struct IntPoint {
  int32_t x;
  int32_t y;
  bool operator==(const IntPoint& o) const { return x == o.x && y == o.y; }
};

inline constexpr int32_t kGlyphText = 0;
inline constexpr int32_t kGlyphDesignTile = 1;
inline constexpr int32_t kGlyphFooter = 2;
inline constexpr int32_t kGlyphChart = 3;
inline constexpr uint16_t kDesignTileCode = 0x1111;

struct GlyphRecord {
  uint16_t code = 0;
  int32_t size = 0;
  int32_t angle = 0;
  int32_t style = 0;
  char face[32] = {};
  GLYPHMETRICS metrics = {};
  uint8_t* bitmap = nullptr;  // shared by copies; freed by the list
  int32_t bitmapSize = 0;
  int32_t type = 0;
  std::vector<IntPoint> positions;
};

// The ordered record list; it owns the records' bitmaps.
class GlyphList {
 public:
  GlyphList() = default;
  GlyphList(const GlyphList&) = delete;
  GlyphList& operator=(const GlyphList&) = delete;
  virtual ~GlyphList() { Release(); }
  // Frees every bitmap and empties the list.
  void Release();
  std::vector<GlyphRecord> records;
};

struct FontSpec {
  int32_t size = 0;
  int32_t style = 3;
  int32_t angle = 0;
  char face[32] = {};
};

struct TextBlockSpec {
  char16_t lines[3][64] = {};
  char16_t footer[64] = {};
  FontSpec text;
  FontSpec footerSpec;
};

void SetFace(char* face32, const char* source, size_t maxSource);
bool SameGlyph(const GlyphRecord& a, const GlyphRecord& b);
bool SameFont(const GlyphRecord& a, const GlyphRecord& b);
bool SameFull(const GlyphRecord& a, const GlyphRecord& b);

void AddTextGlyphs(GlyphList& list, const char16_t* text, const FontSpec& spec, int32_t type,
                   std::vector<int32_t>* indices, size_t firstSlot);
int32_t FindGlyph(const GlyphList& list, const GlyphRecord& record);
bool IsFontDeclaredBefore(const GlyphList& list, size_t first, size_t end, size_t index);
int32_t FindGlyphRecord(const GlyphList& list, const GlyphRecord& record);
void RenderGlyphBitmaps(GlyphList& list, size_t first, size_t end, int platformClass);
CRect2D BuildTextBlock(const TextBlockSpec& spec, GlyphList& list);

// Glyph queries.
int GetPlatformClass();
// The character set of the temporary font: Shift-JIS for a Japanese user
// language and a character above U+3000.
BYTE GlyphCharset(LANGID language, uint32_t code);
struct LogicalFontRequest {
  int height;
  int escapement;
  int weight;
  bool italic;
  BYTE charset;
};
LogicalFontRequest MakeLogicalFont(const FontSpec& spec, uint32_t code, UINT format, LANGID language);
DWORD QueryGlyph(const FontSpec& spec, uint32_t code, UINT format, void* buffer, DWORD size, GLYPHMETRICS* metrics,
                 int platformClass);

// Glyph queries over one desktop DC: the temporary font of a query is kept
// selected while the next asks for the same font (a glyph's size and then
// its data, the glyphs of one text), so each answer is the one QueryGlyph
// gives.
class GlyphQuery {
 public:
  explicit GlyphQuery(int platformClass) : m_platformClass(platformClass) {}
  GlyphQuery(const GlyphQuery&) = delete;
  GlyphQuery& operator=(const GlyphQuery&) = delete;
  ~GlyphQuery();
  DWORD Query(const FontSpec& spec, uint32_t code, UINT format, void* buffer, DWORD size, GLYPHMETRICS* metrics);

 private:
  void DropFont();

  int m_platformClass;
  HDC m_dc = nullptr;
  HFONT m_font = nullptr;
  HGDIOBJ m_old = nullptr;
  LogicalFontRequest m_request{};
  char m_face[32] = {};
};
int32_t FixedToInt(int32_t fixed);
void AddCurveRecord(WORD type, WORD count, const POINTFX* points, int32_t ox, int32_t oy, COutlinePath& path);
// Walks a native outline buffer into the path (bounded by size).
void AddNativeOutline(const uint8_t* data, size_t size, int32_t ox, int32_t oy, COutlinePath& path);
void AddGlyphOutline(int platformClass, uint32_t code, COutlinePath& path, const FontSpec& spec, int32_t extra,
                     IntPoint& origin);
void AddGlyphOutline(GlyphQuery& query, uint32_t code, COutlinePath& path, const FontSpec& spec, int32_t extra,
                     IntPoint& origin);
void AddStringOutlines(const char16_t* text, const FontSpec& spec, COutlineList& list, int32_t extra,
                       int platformClass);
void GetPathOffsets(const COutlineList& list, std::vector<IntPoint>& out);
// The bounds of each path of the list, and the list's (their union in
// order, as COutlineList::GetBounds); the offsets from them.
CRect2D GetPathBounds(const COutlineList& list, std::vector<CRect2D>& each);
void GetPathOffsets(const std::vector<CRect2D>& each, const CRect2D& whole, std::vector<IntPoint>& out);

}  // namespace builder
