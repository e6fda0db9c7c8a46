// The texts of a batch-copy cover page: what a cover-page template's
// placeholders become, and the cleaning of the batch name and set titles
// that come from the settings.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/types.h"

namespace zv::batch {

// A set's cover-page values; the name and title already in the printer's
// code page, their control characters removed.
struct CoverFields {
  std::string jobName;
  std::string title;
  WORD wCopies = 0;
  WORD wSource = 0;
  WORD wMediaType = 0;
  WORD wPaperSize = 0;
  WORD wOrientation = 1;  // 1 portrait, anything else landscape
};

// Writes the template with its placeholders replaced, through write (bytes,
// count): "%PAPERSOURCE%", "%MEDIATYPE%", "%PAPERSIZE%", "%ORIENTATION%",
// "%BATCHJOBNAME%", "%COVERPAGETITLE%", "%NUMCOPIES%". Every other byte,
// a "%" that begins none of them included, goes out as it is.
void ExpandTemplate(const BYTE* pText, size_t cbText, const CoverFields& fields,
                    const std::function<void(const void*, size_t)>& write);

// The text without control characters (below 0x20, and 0x7F) and without
// the characters of alsoRemoved.
std::u16string WithoutCharacters(std::u16string_view text, std::u16string_view alsoRemoved = {});

}  // namespace zv::batch
