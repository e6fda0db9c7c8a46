// The text documents of the print command.
#include "text_document.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>

namespace zvgdi {
namespace {

// The code point at bytes[*pAt], *pAt moved past it; false for a sequence
// that is not UTF-8.
bool NextCodePoint(std::string_view bytes, size_t* pAt, char32_t* pCode) {
  const size_t at = *pAt;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const uint8_t b0 = byte(at);
  if (b0 < 0x80) {
    *pCode = b0;
    *pAt = at + 1;
    return true;
  }
  size_t n = 0;
  char32_t code = 0, min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 1, code = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 2, code = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 3, code = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  if (bytes.size() - at <= n) return false;
  for (size_t i = 1; i <= n; ++i) {
    const uint8_t b = byte(at + i);
    if ((b & 0xC0) != 0x80) return false;
    code = (code << 6) | (b & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  *pCode = code;
  *pAt = at + n + 1;
  return true;
}

// Characters that take two columns: the wide East Asian blocks.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

// The layout of the text into lines and pages: finished pages are queued
// for the reader to take.
class TextPageReader::Pager {
 public:
  explicit Pager(const TextLayout& layout)
      : m_columns(std::max<size_t>(layout.columns, 2)), m_lines(std::max<size_t>(layout.linesPerPage, 1)) {}
  void Put(char32_t c) {
    const size_t width = IsWide(c) ? 2 : 1;
    if (m_used + width > m_columns) {
      // A space where the line is full ends it; a word that does not fit
      // goes on the next line whole when the line has a space before it.
      if (c == U' ') {
        WrapHere();
        return;
      }
      Wrap();
      // A wide character may still not fit after the word.
      if (m_used + width > m_columns) EndLine();
    }
    // Spaces at the start of a wrapped line are the ones it broke at.
    if (c == U' ' && m_wrapped && m_used == 0) return;
    m_wrapped = false;
    if (c >= 0x10000) {
      m_line += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      m_line += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      m_line += static_cast<char16_t>(c);
    }
    m_used += width;
    m_pending = true;
    if (c == U' ') Breakable();
  }
  void Tab() {
    const size_t next = (m_used / 8 + 1) * 8;
    if (next >= m_columns) {
      EndLine();
      return;
    }
    m_line.append(next - m_used, u' ');
    m_used = next;
    m_pending = true;
    Breakable();
  }
  void EndLine() {
    if (m_page.size() >= m_lines) Emit();
    m_page.push_back(std::move(m_line));
    m_line.clear();
    m_used = 0;
    m_pending = false;
    m_break = 0;
    m_breakUsed = 0;
    m_wrapped = false;
  }
  // The end of a line of the text; after a wrap that left nothing on the
  // new line (only the spaces it broke at), the line is already ended.
  void NewLine() {
    if (m_wrapped && m_line.empty()) {
      m_wrapped = false;
      return;
    }
    EndLine();
  }
  void FormFeed() {
    if (m_pending) EndLine();
    Emit();
  }
  void Finish() {
    if (m_pending) EndLine();
    // A form feed at the end leaves no empty page behind; a text without
    // any line makes one empty page.
    if (!m_page.empty() || m_emitted == 0) Emit();
  }
  bool Take(std::vector<std::u16string>* pPage) {
    if (m_done.empty()) return false;
    *pPage = std::move(m_done.front());
    m_done.pop_front();
    return true;
  }

 private:
  void Emit() {
    m_done.push_back(std::move(m_page));
    m_page.clear();
    ++m_emitted;
  }
  size_t m_columns, m_lines;
  std::vector<std::u16string> m_page;
  std::deque<std::vector<std::u16string>> m_done;
  size_t m_emitted = 0;
  std::u16string m_line;
  // The line may break after its last space: ends it there (without the
  // spaces) and begins the next line with the word after them; at a full
  // line without a space the word is cut.
  void Wrap() {
    if (m_break == 0) {
      EndLine();
      m_wrapped = true;
      return;
    }
    std::u16string word = m_line.substr(m_break);
    const size_t wordUsed = m_used - m_breakUsed;
    m_line.resize(m_break);
    WrapHere();
    m_line = std::move(word);
    m_used = wordUsed;
    m_pending = !m_line.empty();
  }
  // Ends the line where it is full, without its trailing spaces.
  void WrapHere() {
    while (!m_line.empty() && m_line.back() == u' ') m_line.pop_back();
    EndLine();
    m_wrapped = true;
  }
  // The line may break here (after a space or a tab).
  void Breakable() {
    // Not within the spaces that begin a line.
    if (m_line.find_first_not_of(u' ') == std::u16string::npos) return;
    m_break = m_line.size();
    m_breakUsed = m_used;
  }

  size_t m_used = 0;
  bool m_pending = false;  // a line begun and not ended
  size_t m_break = 0;      // code units of the line before its last break, 0 none
  size_t m_breakUsed = 0;  // its columns there
  bool m_wrapped = false;  // the line began where the last one was full
};

TextPageReader::TextPageReader(std::string_view bytes, const TextLayout& layout)
    : m_bytes(bytes), m_pager(std::make_unique<Pager>(layout)) {
  if (m_bytes.substr(0, 3) == "\xEF\xBB\xBF") m_at = 3;
}

bool IsWideCharacter(char32_t c) { return IsWide(c); }

TextPageReader::~TextPageReader() = default;

bool TextPageReader::Next(std::vector<std::u16string>* pPage) {
  while (!m_pager->Take(pPage)) {
    if (m_finished || !m_error.empty()) return false;
    if (m_at >= m_bytes.size()) {
      m_pager->Finish();
      m_finished = true;
      continue;
    }
    const size_t start = m_at;
    char32_t c = 0;
    if (!NextCodePoint(m_bytes, &m_at, &c)) {
      m_error = "invalid UTF-8 at byte " + std::to_string(start);
      return false;
    }
    if (c == U'\r') {
      if (m_at < m_bytes.size() && m_bytes[m_at] == '\n') ++m_at;
      m_pager->NewLine();
    } else if (c == U'\n') {
      m_pager->NewLine();
    } else if (c == U'\f') {
      m_pager->FormFeed();
    } else if (c == U'\t') {
      m_pager->Tab();
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF) {
      continue;
    } else {
      m_pager->Put(c);
    }
  }
  return true;
}

bool CheckTextDocument(std::string_view bytes, std::string* pError) {
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t start = at;
    char32_t c = 0;
    if (!NextCodePoint(bytes, &at, &c)) {
      if (pError) *pError = "invalid UTF-8 at byte " + std::to_string(start);
      return false;
    }
  }
  return true;
}

bool ReadTextDocument(std::string_view bytes, const TextLayout& layout, TextDocument* pDocument,
                      std::string* pError) {
  TextDocument doc;
  TextPageReader reader(bytes, layout);
  std::vector<std::u16string> page;
  while (reader.Next(&page)) doc.pages.push_back(std::move(page));
  if (!reader.Error().empty()) {
    if (pError) *pError = reader.Error();
    return false;
  }
  if (pDocument) *pDocument = std::move(doc);
  return true;
}

}  // namespace zvgdi
