// A line of text laid out for drawing: the runs of its faces put in the
// order they are read on paper by the Unicode bidirectional algorithm (the
// line a paragraph of its own, its direction from its first strong
// character), and the runs of right-to-left or joining scripts shaped by
// HarfBuzz over the face's font file, so that Hebrew reads right to left and
// Arabic letters join in their positional forms and ligatures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvgdi {

struct LaidRun {
  std::u16string face;
  size_t begin = 0, end = 0;  // the code units of the line it draws
  bool rightToLeft = false;
  // Shaped: the face's glyph indices left to right and each one's advance in
  // ems; not shaped (glyphs empty): the code units are drawn as they are.
  std::vector<uint32_t> glyphs;
  std::vector<double> advances;
};

// The line's runs left to right (faces as FaceRuns chooses them). A run that
// needs no shaping (left-to-right text of scripts that do not join) keeps
// its characters; the others hold their glyphs. A face whose font file
// cannot be opened leaves its run unshaped, in visual order.
std::vector<LaidRun> LayOutLine(const std::u16string& line, const std::u16string& face);

// Whether a line holds anything that needs bidirectional layout or shaping
// (right-to-left or joining characters).
bool NeedsLayout(const std::u16string& line);

// Whether the line, a paragraph of its own, runs right to left: its first
// strong character is right-to-left (Hebrew, Arabic), as LayOutLine takes
// it. Such a line stands against the right margin.
bool IsRightToLeftLine(const std::u16string& line);

}  // namespace zvgdi
