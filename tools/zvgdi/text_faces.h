// The faces that draw a line of text: the text face where it has the
// character, else a face that fontconfig finds for it (a fallback face),
// run by run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zvgdi {

struct FaceRun {
  std::u16string face;
  size_t begin = 0, end = 0;  // code units of the line
};

// The runs of the line, in order, covering it whole; characters no
// installed face has stay in the text face (they print as its missing-glyph
// box). Spaces and other characters every face is assumed to have go with
// the run before them.
std::vector<FaceRun> FaceRuns(const std::u16string& line, const std::u16string& face);

}  // namespace zvgdi
