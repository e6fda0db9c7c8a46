// The watermark list of a printer. The shared definitions live in printer
// data (made from four predefined watermarks the first time they are
// needed), each user's own definitions in that user's per-user store.
// CWMarkLinkFromToReg joins both into one list (a shared definition hides a
// user definition of the same name, compared without letter case), fits
// fonts and colours to the machine and the model, and writes the list back;
// CWMSettings holds one definition for editing with access by property
// number. The watermark tab, the private-data conversion of the
// user-interface feature library and the profile module use these classes.
//
// Values, under the same names in printer data and in the per-user store
// (HKEY_CURRENT_USER "SOFTWARE\Morvade Quel\<printer>"):
//   "JtWMarkCount"          REG_DWORD   number of records
//   "JtWMarkData"           REG_BINARY  the records, count x 948 bytes
//   "JtPredefWMarkReverse"  REG_DWORD   printer data only: 1 once the
//                                       predefined records were saved there
//
// The stored values are outside input: a stored record is read as data size
// / count bytes (at most 948 of them, a shorter one keeps its missing tail
// zero), a count that claims more records than there are bytes is not
// believed (the value's whole 948-byte records are read instead), and every
// text ends inside its field. The list keeps no handle open: every read and
// write goes through the printer-data object, and every save that reads the
// stores and writes them runs in one store transaction.
#pragma once

#include <cstddef>

#include "framework/modeldata/pointer_array.h"
#include "platform/devmode.h"
#include "platform/types.h"

class CApiPrinterData;
struct PrivateBlockHeader;
struct LOGFONTW;
struct TEXTMETRICW;

inline constexpr char kWMarkCountValue[] = "JtWMarkCount";
inline constexpr char kWMarkDataValue[] = "JtWMarkData";
inline constexpr char kWMarkPredefValue[] = "JtPredefWMarkReverse";

inline constexpr DWORD kWMarkNameChars = 40;
inline constexpr DWORD kWMarkFontBytes = 40;
inline constexpr DWORD kWMarkColorNameChars = 38;
inline constexpr DWORD kWMarkImagePathChars = 260;
inline constexpr DWORD kWMarkPredefinedCount = 4;
inline constexpr DWORD kWMarkMaxFaces = 1024;
inline constexpr DWORD kWMarkFaceBytes = 32;

#pragma pack(push, 1)
// One watermark definition, the unit of both stores. The comment of each
// field gives its property number (CWMSettings); the meanings of the plain
// values belong to the watermark feature module.
struct WatermarkRecord {
  WCHAR szName[kWMarkNameChars];            // 1: the key of the list
  WCHAR szText[kWMarkNameChars];            // 0: the text printed
  DWORD dwTextId;                           // string id of the text, 0 for a user's own text
  char szFontName[kWMarkFontBytes];         // 2: font face (ANSI)
  COLORREF crColor;                         // 3
  WCHAR szColorName[kWMarkColorNameChars];  // 4
  DWORD dwColorNameId;                      // string id of the colour name
  DWORD dwSize;                             // 5
  DWORD dwValue292;                         // 6
  DWORD dwValue296;                         // 8 (read only)
  BYTE bWorking;                            // 9: cleared whenever shared records are loaded
  BYTE bReserved301[3];
  DWORD dwValue304;                         // 10
  DWORD dwValue308;                         // 11
  BYTE bAngleFollowsPaper;                  // 13: the next load sets the angle from the paper
  BYTE bReserved313[3];
  INT nAngle;                               // 14: degrees
  BYTE bFlag320;                            // 15
  BYTE bReserved321[3];
  DWORD dwValue324;                         // 16
  DWORD dwLength;                           // 17
  WORD wValue332;                           // 18
  BYTE bFlag334;                            // 19
  BYTE bFlag335;
  DWORD dwValue336;                         // 20
  COLORREF crLastChosen;                    // last colour of the colour dialog
  COLORREF acrCustom[16];                   // custom colours of the colour dialog
  BYTE bImage;                              // 22: an image rather than a text
  BYTE bReserved409;
  WCHAR szImagePath[kWMarkImagePathChars];  // 21
  BYTE bReserved930[2];
  DWORD dwChoiceIndex;                      // 23
  DWORD dwValue936;                         // 24
  BYTE bFlag940;                            // 25
  BYTE bReserved941[3];
  DWORD dwValue944;                         // 26
};

// One entry of a watermark page's name array: the record's name, the name
// the page shows and the page's flag.
struct WatermarkNameEntry {
  WCHAR szName[kWMarkNameChars];
  WCHAR szDisplayName[kWMarkNameChars];
  BYTE bFlag;
};
#pragma pack(pop)
static_assert(sizeof(WatermarkNameEntry) == 161);

#define ZV_WMARK_AT(field, off) static_assert(offsetof(WatermarkRecord, field) == (off), #field)
static_assert(sizeof(WatermarkRecord) == 948);
ZV_WMARK_AT(szText, 80);
ZV_WMARK_AT(dwTextId, 160);
ZV_WMARK_AT(szFontName, 164);
ZV_WMARK_AT(crColor, 204);
ZV_WMARK_AT(szColorName, 208);
ZV_WMARK_AT(dwColorNameId, 284);
ZV_WMARK_AT(dwSize, 288);
ZV_WMARK_AT(dwValue292, 292);
ZV_WMARK_AT(dwValue296, 296);
ZV_WMARK_AT(bWorking, 300);
ZV_WMARK_AT(dwValue304, 304);
ZV_WMARK_AT(dwValue308, 308);
ZV_WMARK_AT(bAngleFollowsPaper, 312);
ZV_WMARK_AT(nAngle, 316);
ZV_WMARK_AT(bFlag320, 320);
ZV_WMARK_AT(dwValue324, 324);
ZV_WMARK_AT(dwLength, 328);
ZV_WMARK_AT(wValue332, 332);
ZV_WMARK_AT(bFlag334, 334);
ZV_WMARK_AT(bFlag335, 335);
ZV_WMARK_AT(dwValue336, 336);
ZV_WMARK_AT(crLastChosen, 340);
ZV_WMARK_AT(acrCustom, 344);
ZV_WMARK_AT(bImage, 408);
ZV_WMARK_AT(szImagePath, 410);
ZV_WMARK_AT(dwChoiceIndex, 932);
ZV_WMARK_AT(dwValue936, 936);
ZV_WMARK_AT(bFlag940, 940);
ZV_WMARK_AT(dwValue944, 944);
#undef ZV_WMARK_AT

// Cuts every text of the record to its field and terminates it.
void TerminateWatermarkTexts(WatermarkRecord* pRecord);

// One watermark held for editing, reached by property number.
class CWMSettings {
 public:
  explicit CWMSettings(CApiPrinterData* pPrinterData);

  WatermarkRecord* GetRecord() { return &m_record; }
  CApiPrinterData* GetPrinterData() const { return m_pPrinterData; }

  // The address of the field of a property; null for 7, 12 and numbers above
  // 26.
  void* GetFieldAddress(INT nProperty);
  // Writes a property from the caller's value: a text (0, 1, 2, 4, 21) up to
  // its terminator, cut to the field and terminated; one byte for 9, 13, 15,
  // 19, 22 and 25, two for 18, four for the others. 7, 8 and 12 (and numbers
  // above 26, or a null value) are ignored: false; true when written.
  bool SetField(INT nProperty, const void* pValue);
  // Fills the record with a new watermark's defaults: name and text string
  // 1912, a text watermark in the UI language's default face, the device's
  // default colour, 150 points (120 for German), image scale 100, fit 1,
  // opacity 25, and image colour 1 when the device and settings print in
  // colour. pMain: the main private block (read for the colour mode; may be
  // null). False, with the record zero, without a printer-data object.
  bool MakeDefaultDefinition(CApiPrinterData* pPrinterData, PrivateBlockHeader* pMain);
  // The extent of the record's text (at most its 40 characters) in its face
  // (at most its 40 bytes), style and size (points x 960 / 72: in 960ths
  // of an inch) on a device context compatible with the display. False,
  // with 0 and 0, when an argument is missing or the measuring fails.
  static bool MeasureText(CApiPrinterData* pPrinterData, const WatermarkRecord* pRecord, const DEVMODEW* pDevMode,
                          const PrivateBlockHeader* pMain, LONG* pcxText, LONG* pcyText);

 private:
  CApiPrinterData* m_pPrinterData;  // not owned
  WatermarkRecord m_record{};
};

// A node of the list: one record, the link and the user flag (1: the user's
// own record from the per-user store; 0: a shared record).
struct WatermarkNode {
  WatermarkRecord record;
  WatermarkNode* pNext;
  BYTE bUser;
};

class CWMarkLinkFromToReg {
 public:
  // pMain: the main private block of the current DEVMODE (read for the
  // colour mode; may be null). bNoSave: the list is never written back. The
  // creator calls LoadList once.
  CWMarkLinkFromToReg(CApiPrinterData* pPrinterData, PrivateBlockHeader* pMain, BYTE bNoSave);
  virtual ~CWMarkLinkFromToReg();
  CWMarkLinkFromToReg(const CWMarkLinkFromToReg&) = delete;
  CWMarkLinkFromToReg& operator=(const CWMarkLinkFromToReg&) = delete;

  // Builds the list from both stores. When no shared records are stored, the
  // predefined ones are used and (unless bNoSave) saved; "JtPredefWMarkReverse"
  // is then set in the same store transaction, only when they reached printer
  // data. False without memory, or when a record whose angle follows the
  // paper finds no DEVMODE or paper (the records appended so far stay).
  bool LoadList();
  // Writes the user's records to the per-user store when there are any or
  // the per-user count is not 0, else the shared records to printer data
  // (nothing on a client of a shared printer or without a handle with full
  // access). One store transaction: false, with nothing written, when it
  // cannot begin, a write fails, it cannot commit or memory is short.
  bool SaveList();

  WatermarkNode* AddTail(const WatermarkRecord* pRecord, BYTE bUser);
  WatermarkNode* Replace(LPCWSTR pszName, const WatermarkRecord* pRecord, BYTE bUser);
  INT RemoveByName(LPCWSTR pszName);
  INT RemoveAt(INT nIndex);
  WatermarkNode* GetAt(INT nIndex) const;
  WatermarkNode* FindNode(LPCWSTR pszName) const;
  WatermarkRecord* FindWatermark(LPCWSTR pszName) const;
  BYTE IsEditable(LPCWSTR pszName) const;
  void FreeList();
  DWORD GetCount() const { return m_dwCount; }
  // Appends the address of every record, in list order; the records stay in
  // the list. The array must not own its elements: an owning one is refused
  // (false, nothing appended), as are a null array and a short of memory
  // (the cells appended so far stay).
  bool CollectRecords(CPointerArray<WatermarkRecord>* pArray) const;
  // Appends a new entry with the name of every record, in list order; the
  // array owns them. False for a non-owning or null array or without memory.
  bool GetNames(CPointerArray<WatermarkNameEntry>* pArray) const;

  // Appends the predefined records as shared nodes and, unless bNoSave,
  // saves; false without memory or when the save fails.
  bool ResetToDefaults();
  // Fills four records (3792 bytes); they stay zero without the current
  // DEVMODE or the source paper record.
  void CreateDefaultWatermarks(WatermarkRecord* pRecords);
  // A UI string and its ANSI form (both 260 units); 0 when a buffer is null.
  INT LoadResString(UINT uStringId, LPWSTR pszWide, LPSTR pszAnsi);

  // The font families of the device context for every character set, each
  // face as the enumeration gives it (TrueType ones only when asked): the
  // one listing of faces, shared by the list's face check and the pages'
  // face lists.
  static void EnumerateFaceFamilies(HDC hdc, bool bTrueTypeOnly, void (*pfnFace)(LPCWSTR pszFace, void* pContext),
                                    void* pContext);

  // Fits each record's colour and colour name to the output.
  void FixColours();
  // Moves grey-palette names to the colour default on colour output, and
  // colour-palette names to the grey default otherwise (colour models only).
  void AdjustColourIds();

  bool SaveUserList(const WatermarkRecord* pRecords, DWORD cbRecords, DWORD dwCount);
  DWORD GetUserDataSize();
  DWORD GetUserCount();
  // Reads the per-user data into the buffer; *pcbBuffer: its size in, the
  // bytes read out.
  bool ReadUserData(LPVOID pBuffer, LPDWORD pcbBuffer);

 private:
  struct SaveResult;
  SaveResult SaveInTransaction(bool bMarker);
  SaveResult WriteList(bool bMarker);
  bool AppendStored(const BYTE* pData, size_t cbData, DWORD dwCount, BYTE bUser, DWORD* pdwAppended);
  bool SetAngleFromPaper(WatermarkRecord* pRecord);
  bool PaperDiagonalAngle(INT* pnAngle);
  bool IsColourModel();
  bool IsColourOutput();
  WORD DefaultsLanguage();
  void LanguageDefaultFont(char* pszFont, size_t cbFont);
  void ListTrueTypeFaces();
  static int EnumFaceProc(const LOGFONTW* plf, const TEXTMETRICW* ptm, DWORD dwType, LPARAM lParam);
  void AddFaceName(LPCWSTR pszFace);
  bool IsListedFace(const char* pszFont) const;
  void SetDefaultColour(WatermarkRecord* pRecord, bool bColour);
  void LoadColourName(UINT uId, WCHAR* pszName);
  friend class CWMSettings;

  CApiPrinterData* m_pPrinterData;      // not owned
  DWORD m_dwCount = 0;
  WatermarkNode* m_pFirstShared = nullptr;
  WatermarkNode* m_pHead = nullptr;     // an empty node that starts the chain, owned
  PrivateBlockHeader* m_pMain;          // not owned
  BYTE m_bNoSave;
  char m_aFaces[kWMarkMaxFaces][kWMarkFaceBytes] = {};
  DWORD m_dwFaces = 0;
};
