// CXMLParser: the memory and RAM-disk lists (sections 15 and 22), the
// driver fonts (11), the binary tables (12) and the PDL commands (13).
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/modeldata/xml_text.h"
#include "platform/strings.h"

using namespace zv::xmltext;

namespace {

// Builds the binary records of five list sections from their XML elements. Each builder finds its
// element, reads the children through the child readers, works out the record length, and then
// calls AppendRecord and fills the bytes at fixed offsets. Variable data such as names, cells and
// strings lies behind the fixed part. The RAM-disk and font builders also change the model header
// record, which therefore has to exist before they run. A text that does not parse is noted and
// reading goes on, while a missing element or an impossible size ends a builder with FALSE.
std::u16string Number(LONGLONG n) { return zv::Utf8ToUtf16(std::to_string(n)); }

// memcpy is used because a field may lie at an offset that does not suit its type: the name offset
// of the second font is a DWORD at byte 22.
void PutU16(BYTE* p, WORD value) { std::memcpy(p, &value, sizeof(value)); }
void PutU32(BYTE* p, DWORD value) { std::memcpy(p, &value, sizeof(value)); }

// Binary tables: at most this many cells and data bytes per table.
constexpr ULONGLONG kMaxTableCells = 1u << 20;
// Both limits are tested in 64 bits before the sizes are narrowed to DWORD, so those casts lose
// nothing. A table of 1024 x 1024 cells still fits if its values take at most 4 bytes.
constexpr ULONGLONG kMaxTableBytes = 4u << 20;

}  // namespace

// ---- Memory and RAM-disk sizes ----------------------------------------------------

BOOL CXMLParser::BuildMemorySizes() {
  ZV_TRACE_SCOPE("CXMLParser::BuildMemorySizes()");
  return BuildValueList(u"Memory", MD_SECTION_MEMORY, false);
}

BOOL CXMLParser::BuildRamDiskSizes() {
  ZV_TRACE_SCOPE("CXMLParser::BuildRamDiskSizes()");
  return BuildValueList(u"RAM_Disk_Size_Deducted", MD_SECTION_RAMDISK, true);
}

// Writes one record with the count at byte 12 and two bytes per child from MD_VALUE_LIST_SIZE on.
// An empty list is an error for memory sizes but not for RAM-disk sizes. If there is no model
// header, the RAM-disk values are still written and the header field is left out.
BOOL CXMLParser::BuildValueList(std::u16string_view name, WORD section, bool bRamDisk) {
  MDModelHeaderRecord* h = bRamDisk ? FindModelHeader() : nullptr;
  if (!m_pTopList) return FALSE;
  INT position = FindRequired(name);
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pValues = GetElementChildren(position);
  if (!pValues) return TRUE;
  // Text nodes count here as well as elements, since CXmlNodeList keeps them. GetNodeText gives an
  // empty text for such an item, which passes as blank.
  const LONG count = pValues->GetLength();
  if (count == 0) {
    if (bRamDisk) return TRUE;
    SetError(std::u16string(name) + u" has no entries");
    return FALSE;
  }
  // The count is stored in a WORD, which can hold no more than this.
  if (count > 0xFFFF) {
    SetError(std::u16string(name) + u": too many entries (at most 65535)");
    return FALSE;
  }
  // Messages below carry the list name themselves, so a context left by an earlier step must not
  // be put in front of it.
  m_strContext.clear();
  BYTE* pRecord = AppendRecord(section, 0, MD_VALUE_LIST_SIZE + 2u * static_cast<DWORD>(count));
  if (!pRecord) return FALSE;
  PutU16(pRecord + 12, static_cast<WORD>(count));
  for (LONG i = 0; i < count; ++i) {
    std::u16string text;
    GetNodeText(pValues->GetItem(i), &text);
    LONGLONG value = 0;
    if (!ParseDecimal(text, INT32_MIN, INT32_MAX, &value) && !IsBlank(text))
      NoteWrongValue(std::u16string(name) + u"[" + Number(i) + u"]", text, "a number");
    // Keeps the low 16 bits: -1 is stored as 65535 and 65537 as 1.
    const WORD stored = static_cast<WORD>(static_cast<ULONGLONG>(value));
    PutU16(pRecord + MD_VALUE_LIST_SIZE + 2 * i, stored);
    // A single entry puts its own value in the header, several entries put 999 there. An empty
    // list has returned before this and leaves the field as it was.
    if (h) h->wRamDiskDeduction = count == 1 ? stored : 999;
  }
  return TRUE;
}

// ---- Driver fonts ---------------------------------------------------------------------

BOOL CXMLParser::BuildDriverFonts() {
  ZV_TRACE_SCOPE("CXMLParser::BuildDriverFonts()");
  MDModelHeaderRecord* h = FindModelHeader();
  auto setNoFonts = [h](bool bOn) {
    if (!h) return;
    UINT i = MDHFlagIndex(MDH_WORD_214);
    DWORD value = h->dwFlags[i];
    h->dwFlags[i] = bOn ? (value | (1u << 9)) : (value & ~(1u << 9));
  };
  // Done before the first exit, so the header says "no fonts" until an entry with a readable child
  // list clears the bit again.
  setNoFonts(true);
  if (!m_pTopList) return FALSE;
  INT position = FindRequired(u"Driver_Fonts");
  if (position < 0) return FALSE;

  struct FontEntry {
    WORD wNumber;
    size_t poolPosition;  // in characters
  };
  std::vector<FontEntry> entries;
  std::u16string pool;  // the names, each with its terminator

  // A value is a font number and a (possibly quoted) name: 12,"Arial Narrow".
  auto addFont = [&](std::u16string value) {
    // Takes the number and its comma off the text and leaves the name. Without a leading number
    // the font number is 0 and the name is the text up to the first comma: Arial,Bold gives 0 and
    // Arial.
    LONG number = 0;
    ParseFirstInt(&value, &number, 0);
    std::u16string name;
    NextCsvField(&value, &name, nullptr);
    // The position is taken before the name is added. If "Arial Narrow" comes first it gets 0, and
    // the next name gets 13: twelve characters and the terminator.
    entries.push_back({static_cast<WORD>(static_cast<DWORD>(number)), pool.size()});
    pool += name;
    pool += u'\0';
  };

  std::unique_ptr<CXmlNodeList> pFonts = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pFonts.get()); ++i) {
    SetContext(u"Driver_Fonts", i);
    std::unique_ptr<CXmlNodeList> pFiles = CXmlNodeList::ChildrenOf(pFonts->GetItem(i));
    if (!pFiles) continue;
    setNoFonts(false);
    const LONG files = pFiles->GetLength();
    if (files > 0) {
      // One entry per "FontFile<m>" child; a missing one adds nothing.
      for (LONG m = 0; m < files; ++m) {
        std::u16string value;
        if (ReadChildString(pFiles.get(), u"FontFile" + Number(m), &value, nullptr)) addFont(std::move(value));
      }
    } else {
      // Plain form: Driver_Fonts holds the value as its own text. It is read from the top-level
      // element and not from entry i, because GetNodeText returns nothing for a text node.
      std::u16string whole;
      GetNodeText(GetTopLevelNode(position), &whole);
      addFont(std::move(whole));
    }
    if (entries.size() > 0xFFFF) {
      SetError(u"Driver_Fonts: too many fonts (at most 65535)");
      return FALSE;
    }
  }
  m_strContext.clear();

  const DWORD count = static_cast<DWORD>(entries.size());
  // The fixed part takes 14 bytes, then come 6 bytes per font (WORD number, DWORD name offset),
  // then the names at 2 bytes per character. With two fonts the names start at byte 26, so pool
  // position 13 becomes offset 52.
  const DWORD namesStart = 14 + 6 * count;
  const ULONGLONG cbRaw = static_cast<ULONGLONG>(namesStart) + 2ull * pool.size();
  // The limit also leaves room to round the length up to a multiple of 4 within 32 bits.
  if (cbRaw > 0x7FFFFFFFull) {
    SetError(u"Driver_Fonts: the font table is too large");
    return FALSE;
  }
  BYTE* pRecord = AppendRecord(MD_SECTION_DRIVER_FONT, 0, RoundUpToMultiple(static_cast<DWORD>(cbRaw), 4));
  if (!pRecord) return FALSE;
  PutU16(pRecord + 12, static_cast<WORD>(count));
  for (DWORD e = 0; e < count; ++e) {
    PutU16(pRecord + 14 + 6 * e, entries[e].wNumber);
    PutU32(pRecord + 16 + 6 * e, namesStart + 2 * static_cast<DWORD>(entries[e].poolPosition));
  }
  for (size_t c = 0; c < pool.size(); ++c) PutU16(pRecord + namesStart + 2 * c, pool[c]);
  return TRUE;
}

// ---- Binary tables ----------------------------------------------------------------------

BOOL CXMLParser::BuildBinaryTables() {
  ZV_TRACE_SCOPE("CXMLParser::BuildBinaryTables()");
  if (!m_pTopList) return FALSE;
  INT position = FindRequired(u"Binary_Table");
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pTables = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pTables.get()); ++i) {
    std::unique_ptr<CXmlNodeList> pChildren = CXmlNodeList::ChildrenOf(pTables->GetItem(i));
    // The entry is passed over but i still advances, so record indexes follow the entry positions
    // and may have gaps.
    if (!pChildren) continue;
    SetContext(u"Binary_Table", i);
    const CXmlNodeList* L = pChildren.get();
    LONG valueSize = 1, x = 1, y = 1;
    ReadChildLong(L, u"ByteSize", &valueSize, 1, 0);
    // One SizeXY text gives both sizes: "16,8" is 16 wide and 8 high. Skipping a field stops when
    // no comma is left, so "16" alone gives 16 x 16.
    ReadChildLong(L, u"SizeXY", &x, 1, 0);
    ReadChildLong(L, u"SizeXY", &y, 1, 1);
    const ULONGLONG cells = static_cast<ULONGLONG>(x < 0 ? 0 : x) * static_cast<ULONGLONG>(y < 0 ? 0 : y);
    const ULONGLONG dataSize = static_cast<ULONGLONG>(valueSize < 0 ? 0 : valueSize) * cells;
    // For huge inputs dataSize can wrap around, but then cells is already over its limit: with at
    // most 2^20 cells and a LONG value size the product stays below 2^51. The value size must also
    // fit the WORD at byte 20.
    if (x < 0 || y < 0 || valueSize < 0 || valueSize > 0xFFFF || cells > kMaxTableCells || dataSize > kMaxTableBytes) {
      SetError(m_strContext + u": the table size " + Number(x) + u" x " + Number(y) + u" of " + Number(valueSize) +
               u"-byte values is not possible (at most " + Number(static_cast<LONGLONG>(kMaxTableCells)) +
               u" values and " + Number(static_cast<LONGLONG>(kMaxTableBytes)) + u" bytes)",
               m_nTextLine);
      return FALSE;
    }
    const DWORD cbData = static_cast<DWORD>(dataSize);
    BYTE* pRecord = AppendRecord(MD_SECTION_BINARY_TABLE, static_cast<UINT>(i), 30 + RoundUpToMultiple(cbData, 4));
    if (!pRecord) return FALSE;
    PutU32(pRecord + 12, static_cast<DWORD>(x));
    PutU32(pRecord + 16, static_cast<DWORD>(y));
    PutU16(pRecord + 20, static_cast<WORD>(valueSize));
    PutU32(pRecord + 26, cbData);
    // A missing UsedEntries, or the text "0", means the whole table. A larger number is cut to the
    // cell count, which keeps the fill loop inside the data area.
    DWORD used = static_cast<DWORD>(cells);
    ReadChildDword(L, u"UsedEntries", &used, static_cast<DWORD>(cells), 0);
    if (used >= cells) used = static_cast<DWORD>(cells);
    PutU32(pRecord + 22, used);

    if (valueSize != 1 && valueSize != 2 && valueSize != 4) continue;  // the data area stays zero
    BYTE* pData = pRecord + 30;
    DWORD remaining = used;
    DWORD width = static_cast<DWORD>(x);
    // Rows are read until the used cells run out. With x = 16, y = 4 and 40 used cells the widths
    // are 16, 16 and 8, and the fourth row is not read.
    for (LONG j = 0; j < y && remaining > 0; ++j) {
      if (width > remaining) width = remaining;
      // Field k of "Row<j>": the row text with k fields skipped, as the
      // child readers select it; a text "0" is an absent row.
      const std::u16string key = u"Row" + Number(j);
      std::u16string text, whole;
      const bool bFound = GetChildField(L, key, 0, &text, &whole) && whole != u"0";
      for (DWORD k = 0; k < width; ++k) {
        ULONGLONG value = 0;
        if (bFound) {
          // Dropping one field per cell avoids a new search for the row element each time. When no
          // comma is left the text stays, so the last value repeats: "1,2" over four cells gives
          // 1, 2, 2, 2.
          if (k > 0) {
            size_t comma = text.find(u',');
            if (comma != std::u16string::npos) {
              size_t begin = comma + 1;
              while (begin < text.size() && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
              text.erase(0, begin);
            }
          }
          if (!ParseNumber(text, true, &value)) {
            value = 0;
            if (!IsBlank(text)) NoteWrongValue(key, text, "a number");
          }
        }
        if (valueSize == 1)
          *pData = static_cast<BYTE>(value);
        else if (valueSize == 2)
          PutU16(pData, static_cast<WORD>(value));
        else
          PutU32(pData, static_cast<DWORD>(value));
        pData += valueSize;
      }
      remaining -= width;
    }
  }
  m_strContext.clear();
  return TRUE;
}

// ---- PDL commands ----------------------------------------------------------------------------

BOOL CXMLParser::BuildPdlCommands() {
  ZV_TRACE_SCOPE("CXMLParser::BuildPdlCommands()");
  if (!m_pTopList) return FALSE;
  INT position = FindRequired(u"PDL_Command");
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    std::unique_ptr<CXmlNodeList> pChildren = CXmlNodeList::ChildrenOf(pEntries->GetItem(i));
    if (!pChildren) continue;
    SetContext(u"PDL_Command", i);
    const CXmlNodeList* L = pChildren.get();
    const WORD pdl = ChildWord(L, u"PdlID");
    const WORD type = ChildWord(L, u"TypeID");

    std::vector<MDPdlCommand> commands;
    std::string pool;  // the strings, one byte per character, each with its terminator
    // Commands are numbered from 0 without gaps: the first one that is missing, or whose text is
    // "0", ends the list. The bound keeps the count within the WORD at byte 16.
    for (DWORD m = 0; m < 0xFFFF; ++m) {
      std::u16string text;
      if (!ReadChildString(L, u"Command" + Number(m), &text, nullptr)) break;
      LONG code = 0;
      ParseFirstInt(&text, &code, 0);
      MDPdlCommand command = {static_cast<DWORD>(code), 0};
      // What follows the code decides the kind of value: with a double quote it is a string,
      // otherwise a number. 5,"abc" gives code 5 and the string abc.
      if (text.find(u'"') != std::u16string::npos) {
        std::u16string field;
        NextCsvField(&text, &field, nullptr);
        // A position in the pool for now, because the start of the strings depends on the number
        // of commands, which is known after the loop.
        command.dwValue = MD_PDL_COMMAND_STRING | static_cast<DWORD>(pool.size());
        for (WCHAR c : field) pool += static_cast<char>(static_cast<BYTE>(c));
        pool += '\0';
      } else {
        LONG value = 0;
        ParseFirstInt(&text, &value, 0);
        // Clearing the flag bit keeps a number from being taken for a string offset.
        command.dwValue = static_cast<DWORD>(value) & ~MD_PDL_COMMAND_STRING;
      }
      commands.push_back(command);
    }

    const DWORD count = static_cast<DWORD>(commands.size());
    const DWORD stringsStart = MD_PDL_COMMAND_SIZE + 8 * count;
    // Two commands put the strings 16 bytes behind the fixed part, so pool position 4 becomes
    // MD_PDL_COMMAND_SIZE + 20.
    for (MDPdlCommand& c : commands)
      if (c.dwValue & MD_PDL_COMMAND_STRING) c.dwValue += stringsStart;
    const ULONGLONG cbRaw = static_cast<ULONGLONG>(stringsStart) + pool.size();
    if (cbRaw > 0x7FFFFFFFull) {
      SetError(m_strContext + u": the command table is too large");
      return FALSE;
    }
    BYTE* pRecord = AppendRecord(MD_SECTION_PDL_COMMAND, static_cast<UINT>(i), RoundUpToMultiple(static_cast<DWORD>(cbRaw), 4));
    if (!pRecord) return FALSE;
    PutU16(pRecord + 12, pdl);
    PutU16(pRecord + 14, type);
    PutU16(pRecord + 16, static_cast<WORD>(count));
    // The structures are copied as they lie in memory, so MDPdlCommand has to stay 8 bytes long,
    // the size stringsStart is based on. The test avoids handing memcpy the null pointer an empty
    // vector may return.
    if (count) std::memcpy(pRecord + MD_PDL_COMMAND_SIZE, commands.data(), sizeof(MDPdlCommand) * count);
    if (!pool.empty()) std::memcpy(pRecord + stringsStart, pool.data(), pool.size());
  }
  m_strContext.clear();
  return TRUE;
}
