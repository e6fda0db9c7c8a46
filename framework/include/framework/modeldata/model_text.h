// CModelData: compiles a model text file into a binary MDX file and
// compiles again only when one of its two sources has changed.
//
// Model text: UTF-16LE behind the byte-order mark FF FE, INI-like:
//   - "//" starts a comment that runs to the next LF; section and key
//     searches skip comments, values are read as they stand;
//   - a section starts with "[name]" at the start of the text or of a line
//     (names compared without the case of A to Z; numbered sections are
//     "NAME 0", "NAME 1", ...) and runs to the next "[" anywhere;
//   - a key line is "key = value" at the start of a line (keys compared
//     without case; the key must be followed by a blank, tab or "=");
//   - numeric values are comma-separated fields: "0x.." hexadecimal, "0b.."
//     binary, otherwise signed decimal; floats are decimal only.
//
// Compiled file: the last-write times (FILETIME) of the text file and of
// the second source, 16 bytes, then the model-data records in build order
// (the MDX layout CMDXData reads). The compiled file is replaced as a whole
// and only by a successful compilation.
//
// Sections compiled (record type, length):
//   "MEDIA_TYPE n" (4, 28), "OUTPUT_BIN n" (6, 24), "RESOLUTION n" (7, 30),
//   "DEFAULT_RESOLUTION n" (19, 46), "MEM_SIZE" (15, 14 + 2m),
//   "MAX_RAM_SIZE" (22, 14 + 2m), "MAILBOX n" (17, 16),
//   "PDL_COMMAND n" (13, variable), "COMMAND_ORDER n" (14, 14 + 2m).
#pragma once

#include <string>

#include "framework/modeldata/image.h"
#include "framework/modeldata/pointer_array.h"
#include "platform/types.h"

inline constexpr INT MODEL_TEXT_MAX_SECTION_NAME = 61;
inline constexpr INT MODEL_TEXT_MAX_KEY = 63;
inline constexpr INT MODEL_TEXT_MAX_FIELD = 127;   // characters of a numeric field
inline constexpr INT MODEL_TEXT_MAX_STRING = 1023;  // characters of a string value
// Largest model text file read, in bytes.
inline constexpr DWORD MODEL_TEXT_MAX_FILE = 64u * 1024 * 1024;

class CModelData {
 public:
  CModelData() = default;
  virtual ~CModelData();
  CModelData(const CModelData&) = delete;
  CModelData& operator=(const CModelData&) = delete;

  // Compiles pszTextPath into pszCompiledPath unless the compiled file's
  // first 16 bytes already hold the last-write times of the text file and of
  // pszSecondSource. False when a source cannot be read or the compilation
  // fails.
  bool CompileIfChanged(LPCWSTR pszSecondSource, LPCWSTR pszTextPath, LPCWSTR pszCompiledPath);
  // Loads the text, builds the records and writes the compiled file with the
  // two time stamps. On any failure the compiled file is left as it was.
  bool Compile(LPCWSTR pszTextPath, LPCWSTR pszCompiledPath, const FILETIME& ftText, const FILETIME& ftSecond);

  // Loads a model text file; false when it cannot be read or lacks the
  // byte-order mark.
  bool LoadText(LPCWSTR pszPath);
  // The same from the file's bytes.
  bool SetText(const void* pBytes, size_t cb);
  void FreeText();

  // Builds the records of every section from the text; false (and no
  // records) when a memory or RAM-disk section lacks "Size0".
  bool BuildSections();
  const CPointerArray<BYTE>& GetRecords() const { return m_records; }

  // Makes the section current; false when the text has none by that name.
  bool FindSection(LPCWSTR pszName);
  // Position of the "=" of the first key line in [nFrom, nTo) that begins
  // with the key; 0 when there is none.
  INT FindKey(LPCWSTR pszKey, INT nFrom, INT nTo) const;

  // Value readers of the current section. The out value gets the default
  // first; true when the key and the field exist (even when the field's text
  // does not parse, which leaves the default), false when either is missing.
  bool ReadInt(LPCWSTR pszKey, INT* pOut, INT nDefault, INT nField = 0) const;
  bool GetInt(LPCWSTR pszKey, INT* pOut, INT nDefault, INT nField = 0) const;
  bool GetLong(LPCWSTR pszKey, INT* pOut, INT nDefault, INT nField = 0) const;
  bool GetShort(LPCWSTR pszKey, SHORT* pOut, SHORT nDefault, INT nField = 0) const;
  bool GetUShort(LPCWSTR pszKey, WORD* pOut, WORD nDefault, INT nField = 0) const;
  bool GetByte(LPCWSTR pszKey, BYTE* pOut, BYTE nDefault, INT nField = 0) const;
  bool GetBool(LPCWSTR pszKey, bool* pOut, bool bDefault, INT nField = 0) const;
  bool GetInt64(LPCWSTR pszKey, LONGLONG* pOut, LONGLONG nDefault, INT nField = 0) const;
  bool GetFloat(LPCWSTR pszKey, FLOAT* pOut, FLOAT fDefault, INT nField = 0) const;

  // The string value of the key's line (nOccurrence 0 for the first line
  // with that key) into pszOut (cchOut units, always terminated); returns
  // its length. A missing key copies the default (null: empty) and gives 0.
  INT GetString(LPCWSTR pszKey, LPWSTR pszOut, INT cchOut, INT nOccurrence, LPCWSTR pszDefault) const;

  // Cuts text at its first comma: the part before, as a decimal number,
  // goes to *pOut (the default and false when it does not parse); text keeps
  // the part after the comma (or nothing).
  static bool SplitNumber(std::u16string& text, INT* pOut, INT nDefault);
  // Trims text and takes its first field into *pOut: the text between the
  // first pair of quotes when a quote comes before the first comma, else the
  // part before the first comma (all of it without one); text keeps what
  // follows the next comma (or nothing). An empty text gives false.
  static bool SplitField(std::u16string& text, std::u16string* pOut);

 private:
  bool FindValue(LPCWSTR pszKey, INT nField, std::string* pText) const;
  // -1 when the key or field is missing, 0 when its text does not parse,
  // 1 when *pOut was set.
  INT ReadNumber(LPCWSTR pszKey, INT nField, bool b64, LONGLONG* pOut) const;
  INT FindKeyOccurrence(LPCWSTR pszKey, INT nOccurrence) const;
  bool HasKey(LPCWSTR pszKey) const { return FindKeyOccurrence(pszKey, 0) != 0; }

  bool BuildMediaTypes();
  bool BuildOutputBins();
  bool BuildResolutions();
  bool BuildDefaultResolutions();
  bool BuildValueList(LPCWSTR pszSection, WORD wType);
  bool BuildMailboxes();
  bool BuildPdlCommands();
  bool BuildCommandOrders();
  bool FindNumberedSection(LPCWSTR pszName, INT n);

  CPointerArray<BYTE> m_records;
  std::u16string m_text;
  INT m_nSectionStart = 0;  // first character of the current section
  INT m_nSectionEnd = 0;    // one past its last character
};
