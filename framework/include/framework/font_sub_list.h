// The font substitution table of a printer: which installed TrueType face is
// printed with which printer-resident (device) font. CFontSubList lists the
// installed TrueType faces and the model's device fonts, builds a default
// table, stores the table in the printer-data value "JtFontSubW" and reads it
// back. The printer-interface library makes the default when none is stored
// yet; the user-interface library's font-table dialog and the PDL modules
// read and write it through the same class.
//
// "JtFontSubW" (REG_BINARY) holds consecutive 128-byte FontSubRecords. A
// value whose size is not a multiple of 128 but is one of 66 is an older
// table of 66-byte FontSubEntries, read as it stands; any other size is no
// table. Anyone may write the per-user copy of the value, so every reader
// goes through CFontSubValue, which keeps to the bytes held.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/types.h"

class CApiPrinterData;
struct LOGFONTW;
struct TEXTMETRICW;

inline constexpr char kFontSubValueName[] = "JtFontSubW";
// Characters of a name field (the terminator included).
inline constexpr size_t kFontSubNameChars = 32;
inline constexpr size_t kFontSubMaxTrueTypeFaces = 1024;
inline constexpr size_t kFontSubMaxDeviceFonts = 255;

#pragma pack(push, 1)
// An entry of the table in memory.
struct FontSubEntry {
  WCHAR szFaceName[kFontSubNameChars];  // terminated, at most 31 characters
  WORD wDeviceFont;                     // device-font number, 0 none
};
// A record of the stored table.
struct FontSubRecord {
  WCHAR szFaceName[kFontSubNameChars];    // terminated
  WCHAR szDeviceFont[kFontSubNameChars];  // terminated; empty without a device font
};
#pragma pack(pop)
static_assert(sizeof(FontSubEntry) == 66);
static_assert(offsetof(FontSubEntry, wDeviceFont) == 64);
static_assert(sizeof(FontSubRecord) == 128);
static_assert(offsetof(FontSubRecord, szDeviceFont) == 64);

// A stored "JtFontSubW" value read in place: its form by its size and, per
// item, the names (copies of at most 32 characters, ending at the first NUL
// inside their field) and the stored device-font number. The bytes stay the
// caller's and need no alignment.
class CFontSubValue {
 public:
  enum class Form { kEmpty, kRecords, kEntries, kInvalid };

  CFontSubValue(const BYTE* pData, size_t cbData);

  Form GetForm() const { return m_form; }
  size_t GetCount() const { return m_cItems; }
  std::u16string GetFaceName(size_t i) const;
  // Records: the device-font name; entries: empty.
  std::u16string GetDeviceFontName(size_t i) const;
  // Entries: the stored number; records: 0.
  WORD GetDeviceFontNumber(size_t i) const;

 private:
  std::u16string Name(size_t i, size_t field) const;

  const BYTE* m_pData;
  Form m_form = Form::kInvalid;
  size_t m_cbItem = 0;
  size_t m_cItems = 0;
};

class CFontSubList {
 public:
  explicit CFontSubList(CApiPrinterData* pPrinterData);
  ~CFontSubList();
  CFontSubList(const CFontSubList&) = delete;
  CFontSubList& operator=(const CFontSubList&) = delete;

  // Stores the default table unless a table is stored already (even an
  // empty one) and bForce is 0. 0 done or nothing to do, 1 without printer
  // data, E_FAIL when the font lists cannot be made.
  HRESULT InitFontSubData(BYTE bForce);
  // The stored table, or with bRebuild the default one (not stored). The
  // pointer is the object's, valid until the next call or the destructor;
  // null when the table is empty or unreadable. *pcEntries (may be null)
  // gets the entry count, left unchanged when the font lists cannot be made.
  FontSubEntry* GetFontSubData(DWORD* pcEntries, BYTE bRebuild);
  // Stores the entries: 0 when written, 1 when nothing was written.
  DWORD SetFontSubData(const FontSubEntry* pEntries, DWORD cEntries);
  // True when "JtFontSubW" is found in printer data or in the per-user store.
  bool HasStoredTable();
  // Lists the TrueType faces and the device fonts when their lists are
  // empty: 0, or E_FAIL when the TrueType faces cannot be listed.
  HRESULT EnsureFontLists();

  DWORD GetTrueTypeCount() const { return m_cTrueType; }
  DWORD GetDeviceFontCount() const { return m_cDeviceFonts; }
  const WCHAR (*GetTrueTypeNames() const)[kFontSubNameChars] { return m_aTrueType; }
  const WCHAR (*GetDeviceFontNames() const)[kFontSubNameChars] { return m_aDeviceFonts; }
  // Entry p (1-based position in the sorted device-font list) holds that
  // font's device-font number; entry 0 is 0. Null before the list is made.
  const DWORD* GetDeviceFontNumbers() const { return m_pNumbers; }
  // Entry n (device-font number, up to the model's font count) holds the
  // font's 1-based position in the sorted list, 0 when it is not listed.
  const DWORD* GetDeviceFontPositions() const { return m_pPositions; }

  // The value from printer data, else from the per-user store. With a null
  // buffer the size is reported. True when read.
  bool GetRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData);
  // Writes the value to printer data, else to the per-user store. True when
  // written.
  bool SetRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData);
  // The wide text in the printer's code page (when it has one, or when
  // bForce is set), else each character's low byte; bounded and terminated.
  char* CopyString(char* pszOut, size_t cbOut, LPCWSTR pszText, BYTE bForce);
  // Bounded, terminated copy.
  static char* StrCopy(char* pszOut, size_t cbOut, const char* pszText);

 private:
  HRESULT EnumTrueTypeFaces();
  static int EnumFaceProc(const LOGFONTW* plf, const TEXTMETRICW* ptm, DWORD dwType, LPARAM lParam);
  void AddTrueTypeFace(const WCHAR* pszFace);
  DWORD LoadDeviceFonts();
  bool UsesBitFontSet();
  bool UsePrimaryFontFile();
  DWORD BuildDefaultTable();
  DWORD SaveTable();
  // The device-font number of a listed device-font name, 0 when not listed.
  WORD FindDeviceFont(std::u16string_view name) const;
  // The model's device-font count (the bound of device-font numbers).
  DWORD ModelFontCount();
  // The records of the entries; false when there are none or no memory.
  bool EntriesToRecords(const FontSubEntry* pEntries, DWORD cEntries, FontSubRecord** ppRecords);
  // The entries of a stored value; false when it has no items or no memory.
  bool ValueToEntries(const CFontSubValue& value);
  void FreeTable();

  CApiPrinterData* m_pPrinterData;  // not owned
  WCHAR m_aTrueType[kFontSubMaxTrueTypeFaces][kFontSubNameChars] = {};
  WCHAR m_aDeviceFonts[kFontSubMaxDeviceFonts][kFontSubNameChars] = {};
  DWORD m_cTrueType = 0;
  DWORD m_cDeviceFonts = 0;
  DWORD* m_pNumbers = nullptr;    // new[], m_cDeviceFonts + 1
  DWORD* m_pPositions = nullptr;  // new[], m_cModelFonts + 1
  DWORD m_cModelFonts = 0;
  FontSubEntry* m_pTable = nullptr;  // new[]
  DWORD m_cbTable = 0;
};
