// The text documents of the print command: UTF-8 text decoded strictly and
// laid out in lines of at most a given number of columns, and those in
// pages of at most a given number of lines.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zvgdi {

struct TextLayout {
  size_t columns = 80;       // columns a line holds (wide characters take two)
  size_t linesPerPage = 60;  // at least 1
};

// The pages of a text document, each a list of lines without line ends.
struct TextDocument {
  std::vector<std::vector<std::u16string>> pages;
};

// Reads a text document. Lines end at LF, CR LF or CR; a form feed starts a
// new page; a tab moves to the next column that is a multiple of 8; other
// control characters are dropped; a byte-order mark at the start is
// skipped; a line longer than the columns breaks after its last space (the
// spaces dropped) and the word goes on in the next line, or, without a
// space, at the columns (a space that would not fit ends the line). A text
// without any character makes one empty page. False, with the reason in
// *pError ("invalid UTF-8 at byte N"), when the bytes are not UTF-8
// (overlong forms, surrogates and code points above U+10FFFF included).
// Whether the character takes two columns (the wide East Asian blocks).
bool IsWideCharacter(char32_t c);

bool ReadTextDocument(std::string_view bytes, const TextLayout& layout, TextDocument* pDocument,
                      std::string* pError);

// The same reading one page at a time, so that a long text is never laid
// out whole: Next gives the pages in order, false after the last one or at
// bytes that are not UTF-8 (then Error tells where). The bytes must outlive
// the reader.
class TextPageReader {
 public:
  TextPageReader(std::string_view bytes, const TextLayout& layout);
  ~TextPageReader();
  TextPageReader(const TextPageReader&) = delete;
  TextPageReader& operator=(const TextPageReader&) = delete;
  bool Next(std::vector<std::u16string>* pPage);
  const std::string& Error() const { return m_error; }

 private:
  class Pager;
  std::string_view m_bytes;
  size_t m_at = 0;
  std::unique_ptr<Pager> m_pager;
  bool m_finished = false;
  std::string m_error;
};

// Whether the bytes are UTF-8 as ReadTextDocument takes them, without
// laying them out; false with the reason as ReadTextDocument gives it.
bool CheckTextDocument(std::string_view bytes, std::string* pError);

}  // namespace zvgdi
