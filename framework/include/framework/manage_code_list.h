// The printer's management-code list: its stored records, the printer-data
// values they live in, the readers' rules and the writers, and the two files
// a list is exported to and imported from (the binary "MGMTCODE" file and
// the comma-separated list file). Every part of the driver that reads or
// writes the list goes through this one store; the order in which a reader
// tries the stored values stays with that reader.
//
// Stored values and files are outside input: counts are bounded by the
// capacity and by the bytes there, every text is made to end within its
// field, and a file's count never sizes an allocation before its bytes are
// there.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

struct ModelDataRecord;
class CApiPrinterData;

#pragma pack(push, 1)

// One management code in the wide form: code, description and up to 100
// Windows user names to which the code is assigned (UTF-16, zero-terminated,
// the rest of each field zero). The stored form is an array of these; pad
// and link are zero there.
struct ManageCodeRecordW {
  WCHAR szCode[9];              // +0     at most 8 characters
  WCHAR szDescription[33];      // +18    at most 32 characters
  WCHAR szUserNames[100][128];  // +84    the used slots first; an empty slot ends them
  DWORD dwPad;                  // +25684
  ULONGLONG qwLink;             // +25688 zero (the in-memory chain is kept apart)
};

// The narrow record (56 bytes, multi-byte text of the UI code page) in its
// two layouts: the first generation keeps the code in 8 bytes, the second
// ("List2") in 9.
union ManageCodeRecordA {
  struct First {
    CHAR szCode[8];          // +0
    CHAR szDescription[48];  // +8
  } first;
  struct Second {
    CHAR szCode[9];          // +0
    CHAR szDescription[47];  // +9
  } second;
  BYTE ab[56];
};

#pragma pack(pop)

static_assert(sizeof(ManageCodeRecordW) == 25696);
static_assert(offsetof(ManageCodeRecordW, szCode) == 0);
static_assert(offsetof(ManageCodeRecordW, szDescription) == 18);
static_assert(offsetof(ManageCodeRecordW, szUserNames) == 84);
static_assert(offsetof(ManageCodeRecordW, dwPad) == 25684);
static_assert(offsetof(ManageCodeRecordW, qwLink) == 25688);
static_assert(sizeof(ManageCodeRecordA) == 56);
static_assert(sizeof(ManageCodeRecordA::First) == 56);
static_assert(sizeof(ManageCodeRecordA::Second) == 56);
static_assert(offsetof(ManageCodeRecordA::First, szDescription) == 8);
static_assert(offsetof(ManageCodeRecordA::Second, szDescription) == 9);

inline constexpr DWORD kManageCodeEntrySize = sizeof(ManageCodeRecordW);
inline constexpr DWORD kLegacyManageCodeSize = sizeof(ManageCodeRecordA);
inline constexpr DWORD kManageCodesPerChunk = 100;
inline constexpr DWORD kManageCodeChunks = 10;  // letters A to J
inline constexpr INT kManageCodeUserSlots = 100;
inline constexpr INT kManageCodeDefaultCapacity = 100;
inline constexpr size_t kManageCodeUserNameChars = 20;
inline constexpr size_t kManageCodeDescriptionChars = 32;
// Descriptions read from the printer data keep one character less.
inline constexpr size_t kManageCodeStoredDescriptionChars = 31;
inline constexpr char kManageListCountValue[] = "JtManageListCount";
inline constexpr char kManageListOldCountValue[] = "ManageListCount";
inline constexpr char kManageListOldValue[] = "ManageList";

// The list in memory, in list order.
using ManageCodeList = std::vector<std::unique_ptr<ManageCodeRecordW>>;

// ---- Generation and capacity ---------------------------------------------------

// First generation: codes of at most 7 digits, values "JtManageList"...;
// second ("List2"): at most 8 digits, values "JtManageList2"....
enum class ManageCodeGeneration { kFirst, kSecond };

// By bit 15 of the model header's flag word at +198 (second when set).
ManageCodeGeneration ManageCodeGenerationOf(const ModelDataRecord* pHeader);
// The model's largest number of codes (+248; 0 and no header mean 100).
INT ManageCodeCapacityOf(const ModelDataRecord* pHeader);

// "JtManageList" or "JtManageList2".
std::string ManageCodeSingleValueName(ManageCodeGeneration gen);
// The chunk value of entries 100 * nChunk + 1 on: the single name and 'A' + nChunk.
std::string ManageCodeChunkValueName(ManageCodeGeneration gen, DWORD nChunk);
// "JtManageListW" or "JtManageList2W".
std::string ManageCodeWideValueName(ManageCodeGeneration gen);

// ---- Records ---------------------------------------------------------------------

// One stored wide record into *pEntry, of which cbRecord bytes are there
// (fields past them stay empty): a code or description that does not end
// within its field is left empty, a user name is cut to its slot, and the
// user names end at the first empty slot. Pad and link are zero.
void ReadManageCodeRecord(const BYTE* pRecord, size_t cbRecord, ManageCodeRecordW* pEntry);

// The entry in its stored form into the kManageCodeEntrySize bytes at
// pRecord, with the same rules: every text ended within its field, the user
// names up to the first empty slot, every other byte zero.
void WriteManageCodeRecord(const ManageCodeRecordW& entry, BYTE* pRecord);

// How a narrow record is read and written: where its description starts
// (8 in the first generation and in "ManageList", 9 in the second), the code
// page of its texts (0: the process ANSI code page) and how many characters
// of a description a reader keeps.
struct ManageCodeNarrowForm {
  ManageCodeGeneration layout = ManageCodeGeneration::kSecond;
  UINT uCodePage = 0;
  size_t cchDescriptionMax = kManageCodeDescriptionChars;
};

// A narrow record of which cbRecord bytes are there into the wide form:
// each text up to its first zero byte within its field (a field without one
// is taken whole), the description cut to the form's maximum; a code of more
// than 8 bytes (a full 9-byte field) is left empty; no user names.
void ReadManageCodeRecordA(const BYTE* pRecord, size_t cbRecord, const ManageCodeNarrowForm& form,
                           ManageCodeRecordW* pEntry);
// The entry's code and description into the 56 bytes at pRecord, zero-filled
// first; texts that do not fit their fields are cut (a code keeps 7 or 8
// bytes, a description 32).
void WriteManageCodeRecordA(const ManageCodeRecordW& entry, const ManageCodeNarrowForm& form, BYTE* pRecord);

// A new zeroed entry; null without memory.
std::unique_ptr<ManageCodeRecordW> NewManageCodeRecord();
// A copy with every text ended within its field.
std::unique_ptr<ManageCodeRecordW> CopyManageCodeRecord(const ManageCodeRecordW& entry);

// The records of one stored value: records expected of the value's bytes,
// taken at a stride of bytes / records (so records of older sizes are read
// too), appended to *pList. pForm null: wide records; else narrow ones.
// Records whose stride is 0 are appended empty. False without memory.
bool DecodeManageCodeValue(const BYTE* pData, size_t cbData, size_t records, const ManageCodeNarrowForm* pForm,
                           ManageCodeList* pList);

// ---- Printer data ------------------------------------------------------------------

// Reads a printer-data value as CPrinterData::GetPrinterRegData does: into
// pData (null to ask) of *pcb bytes; on a value of another size false with
// *pcb its size.
using ManageCodeValueGetter = std::function<bool(const char* pszName, void* pData, DWORD* pcb)>;

// Rule 1: "JtManageListCount", else (missing or no bytes) "ManageListCount".
// False when neither is there.
bool ReadManageCodeCount(const ManageCodeValueGetter& get, DWORD* pdwCount);

// Rule 2: the value read at cbExpected bytes; when it has another size (at
// most cbLimit), at its stored size. The bytes read into *pData. False when
// it is missing or cannot be read. No buffer is larger than the stored value.
bool ReadManageCodeValue(const ManageCodeValueGetter& get, const char* pszName, size_t cbExpected, size_t cbLimit,
                         std::vector<BYTE>* pData);

// What a reader of the list dialogs, the administrator dialog and the edit
// dialog reads: the count (rule 1), used up to the capacity; then, wide
// (bWide), the generation's W value, or the generation's chunks; a second
// generation without its own values reads the first generation's through the
// conversion (rule 4), and both fall back to the older single values
// ("JtManageList", "ManageList"). Descriptions keep 31 characters (rule 6).
// The list is replaced only when the read succeeds; true then (also for a
// count of 0, an empty list).
bool ReadManageCodeList(const ManageCodeValueGetter& get, ManageCodeGeneration gen, INT nCapacity, bool bWide,
                        UINT uCodePage, ManageCodeList* pList);

// Writes printer-data values through a printer handle (SetPrinterDataW and
// DeletePrinterDataW of the spooler).
struct ManageCodeValueSink {
  std::function<DWORD(const char* pszName, DWORD dwType, const BYTE* pData, DWORD cbData)> set;
  std::function<DWORD(const char* pszName)> remove;
};
ManageCodeValueSink ManageCodeSinkOf(HANDLE hPrinter);
// The same through a printer-data object (GetPrinterRegData,
// SetPrinterRegData; a removal of a missing value is no failure).
ManageCodeValueGetter ManageCodeGetterOf(CApiPrinterData* pPrinterData);
ManageCodeValueSink ManageCodeSinkOf(CApiPrinterData* pPrinterData);

// The narrow writer: the generation's chunks (100 records each, the first
// chunk with no bytes for an empty list) and then the count; once both are
// written, the older values the list replaces ("ManageListCount",
// "ManageList", the single values and the chunks the list no longer needs)
// are removed. A list of more than 1000 codes or a failed write answers
// false, and nothing is removed (the older list stays readable).
bool WriteManageCodeListNarrow(const ManageCodeValueSink& sink, ManageCodeGeneration gen, const ManageCodeList& list,
                               UINT uCodePage);
// The wide writer: the generation's W value (count x 25696 bytes) and then
// the count; then the older values and the generation's narrow chunks go
// (pOlder: the names a caller removes instead).
bool WriteManageCodeListWide(const ManageCodeValueSink& sink, ManageCodeGeneration gen, const ManageCodeList& list,
                             const std::vector<std::string>* pOlder = nullptr);

// ---- Files ---------------------------------------------------------------------------

// Results of the file readers.
inline constexpr INT kManageFileRead = 0;
inline constexpr INT kManageFileInvalid = 1;
inline constexpr INT kManageFileCountOutOfRange = 2;

inline constexpr size_t kManageFileHeaderSize = 20;
inline constexpr size_t kManageFileUserBlockSize = 12804;
inline constexpr size_t kManageFileUserSlotSize = 128;

// The binary file: "MGMTCODE" header, n code records of R bytes (41 of the
// first-generation list dialog, 42 of the others) and, from a wide list,
// one user-name block per code.
class ManageCodeBinaryFile {
 public:
  struct Form {
    size_t cbRecord = 42;       // 41 or 42
    bool bUserNames = false;    // user-name blocks (the administrator dialog)
    UINT uCodePage = 0;         // narrow texts without user names; with them UTF-8
    INT nCapacity = kManageCodeDefaultCapacity;
  };
  // Results 0, 1, 2; *pList is replaced only on 0.
  static INT Read(LPCWSTR pszPath, const Form& form, ManageCodeList* pList);
  // False when the file cannot be created or written.
  static bool Write(LPCWSTR pszPath, const Form& form, const ManageCodeList& list);
  // The reader on bytes in memory (what Read does after opening the file).
  static INT Parse(const BYTE* pData, size_t cbData, const Form& form, ManageCodeList* pList);
};

// The comma-separated file ("Management Codes:"), plain or with user names.
class ManageCodeListFile {
 public:
  struct Form {
    bool bUserNames = false;           // writer: the user-name variant; reader: the administrator dialog's
    bool bFirstGenerationCodes = false;  // codes of exactly 7 or 4 digits (else 1 to 8)
    UINT uCodePage = 0;                // the plain rows and lines 1 and 2
    INT nCapacity = kManageCodeDefaultCapacity;
  };
  // Lines 1 and 2 of a written file: the driver name and string 2001.
  struct Heading {
    std::u16string driverName;
    std::u16string text2001;
  };
  static INT Read(LPCWSTR pszPath, const Form& form, ManageCodeList* pList);
  static bool Write(LPCWSTR pszPath, const Form& form, const Heading& heading, const ManageCodeList& list);
  // The reader and writer on bytes in memory.
  static INT Parse(const BYTE* pData, size_t cbData, const Form& form, ManageCodeList* pList);
  static std::string Format(const Form& form, const Heading& heading, const ManageCodeList& list);
  // The field splitter of a row: the fields from the row's start, each with
  // its leading apostrophe dropped and doubled quotation marks made one.
  static std::vector<std::string> SplitRow(const std::string& row);
};
