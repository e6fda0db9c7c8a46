// Text of a PCL 5 page: the font in force (a soft font by id, or a resident
// font by its characteristics) and the glyphs of text bytes. Bitmap soft
// fonts draw their characters' bitmaps; TrueType soft fonts are rebuilt
// into a font file from their GT tables and format 15 glyphs and drawn by
// FreeType; resident fonts are drawn in a stand-in Liberation face chosen
// by pitch, height, weight and posture (noted on the page), as are HP-GL/2
// labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace pcl5dec {

class TextDrawer {
 public:
  TextDrawer(const Result& r, int resolution);
  ~TextDrawer();
  TextDrawer(const TextDrawer&) = delete;
  TextDrawer& operator=(const TextDrawer&) = delete;

  void Reset();
  // Font selection, parsing method and font ids.
  void Escape(const Item& it);
  // The glyphs of the text bytes from the cursor on; plot(x, y) for each
  // inked pixel. The cursor moves by each glyph's advance.
  void Text(const Item& it, const uint8_t* data, double* cx, double cy, const std::function<void(long, long)>& plot,
            std::vector<std::string>* notes);
  // HP-GL/2 labels: the font definition (SD pairs), its defaults (IN), and
  // a label from (x, y) along the direction (dx, dy) in dots, in a stand-in
  // face; the position moves to the label's end.
  void HpglReset();
  void HpglFont(const std::vector<double>& pairs);
  void Label(const std::string& text, double* x, double* y, double dx, double dy,
             const std::function<void(long, long)>& plot, std::vector<std::string>* notes);

 private:
  struct Face;
  const SoftFont* SelectedSoftFont(size_t offset) const;
  Face* TrueTypeFace(const SoftFont& f);
  Face* StandInFace(std::string* name);
  Face* StandIn(int spacing, int style, int weight, int typeface, std::string* name);
  // One glyph at (x, y) turned by the angle (radians, counter-clockwise on
  // the page); the position moves by its advance.
  void DrawOutline(Face* face, unsigned glyphIndex, double points, double angle, double* x, double* y,
                   const std::function<void(long, long)>& plot);
  void DrawOutline(Face* face, unsigned glyphIndex, double points, double* cx, double cy,
                   const std::function<void(long, long)>& plot) {
    double y = cy;
    DrawOutline(face, glyphIndex, points, 0, cx, &y, plot);
  }

  const Result& m_r;
  int m_res;
  void* m_library = nullptr;  // FT_Library
  std::map<std::string, std::unique_ptr<Face>> m_faces;
  // Selection.
  bool m_byId = false;
  long m_fontId = 0;
  int m_parsing = 0;
  int m_spacing = 0;
  double m_pitch = 10, m_height = 12;
  int m_style = 0, m_weight = 0, m_typeface = 0;
  // The HP-GL/2 font definition.
  int m_glSpacing = 0, m_glStyle = 0, m_glWeight = 0, m_glTypeface = 0;
  double m_glPitch = 9, m_glHeight = 11.5;
};

}  // namespace pcl5dec
