// CUserIDList: the printer's user-login list. Each entry pairs a login user
// name and its password with the Windows user name it belongs to.
//
// Stored form (printer data, "PrinterDriverData"):
//   "JtManageUserIDListCount"  REG_DWORD number of entries (older name
//                              "ManageUserIDListCount", read when it is missing)
//   "JtManageUserIDSupport"    REG_DWORD 1; present: chunks of 50 entries,
//                              absent: chunks of 100 entries of the 64-byte form
//   "JtManageUserIDListA".."T" REG_BINARY chunk k holds entries 50k to 50k + 49
//                              as 1296-byte UserIDEntry records
//   "JtManageUserIDList", "ManageUserIDList"  older single-value lists, read in
//                              place of a chunk that cannot be read
//   "JtUserIDSortInfo"         REG_DWORD sort state of the list's editor
//
// The list is written in one form only (chunks of 1296-byte records). It is
// read from that form, from the 272-byte and 528-byte entries of the settings
// object's own list writers (also as one chunk 'A' that holds the whole list)
// and from the 64-byte entries of older versions. A chunk is read only as
// whole records of one of those sizes; any other chunk is unreadable. The
// list holds at most kMaxUserIDEntries entries (chunks 'A' to 'T').
//
// Passwords: every stored password field is kept in stored-password form
// (password_cipher.h) over the field's width; a field that is not in that
// form is an older clear-text password. Entries in memory hold the plain
// password; their memory is wiped when freed. Nothing here logs a password.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

class CApiPrinterData;

#pragma pack(push, 1)
// The current stored record.
struct UserIDEntry {
  CHAR szUserID[643];     // +0 login user name, UTF-8, terminated
  BYTE szPassword[129];   // +643 password (stored form on disk, plain text in memory)
  CHAR szUserName[516];   // +772 Windows user name, at most 128 bytes of text
  BYTE abReserved[8];     // +1288 zero
};
// The settings object's long list entry.
struct UserIDEntry528 {
  CHAR szUserID[322];     // +0
  BYTE szPassword[65];    // +322 stored form of width 65
  CHAR szUserName[141];   // +387 at most 128 bytes of text
};
// The short list entry.
struct UserIDEntry272 {
  CHAR szUserID[65];      // +0
  BYTE szPassword[65];    // +65 stored form of width 65
  CHAR szUserName[142];   // +130 at most 128 bytes of text
};
// The entry of older versions.
struct UserIDEntry64 {
  CHAR szUserID[17];      // +0
  BYTE szPassword[17];    // +17
  CHAR szUserName[30];    // +34
};
#pragma pack(pop)
static_assert(sizeof(UserIDEntry) == 1296);
static_assert(offsetof(UserIDEntry, szPassword) == 643);
static_assert(offsetof(UserIDEntry, szUserName) == 772);
static_assert(offsetof(UserIDEntry, abReserved) == 1288);
static_assert(sizeof(UserIDEntry528) == 528);
static_assert(offsetof(UserIDEntry528, szPassword) == 322);
static_assert(offsetof(UserIDEntry528, szUserName) == 387);
static_assert(sizeof(UserIDEntry272) == 272);
static_assert(offsetof(UserIDEntry272, szPassword) == 65);
static_assert(offsetof(UserIDEntry272, szUserName) == 130);
static_assert(sizeof(UserIDEntry64) == 64);
static_assert(offsetof(UserIDEntry64, szPassword) == 17);
static_assert(offsetof(UserIDEntry64, szUserName) == 34);

inline constexpr char kUserIDListCountValue[] = "JtManageUserIDListCount";
inline constexpr char kUserIDListCountOldValue[] = "ManageUserIDListCount";
inline constexpr char kUserIDSupportValue[] = "JtManageUserIDSupport";
inline constexpr char kUserIDListValue[] = "JtManageUserIDList";  // + 'A'..'T' for the chunks
inline constexpr char kUserIDListOldValue[] = "ManageUserIDList";
inline constexpr char kUserIDSortInfoValue[] = "JtUserIDSortInfo";
inline constexpr int kUserIDChunkEntries = 50;
inline constexpr int kUserIDOldChunkEntries = 100;
inline constexpr int kMaxUserIDEntries = 1000;  // chunks 'A' to 'T'
inline constexpr size_t kUserIDMaxUserNameBytes = 128;
inline constexpr size_t kUserIDMaxPasswordBytes = 128;

// Results of CheckUserName / CheckUserNameW.
enum UserNameCheck : int {
  kUserNameValid = 1,
  kUserNameMissing = -1,    // missing, empty or longer than the input limit
  kUserNameTooLong = -2,
  kUserNameMalformed = -3,  // the account form (name@domain) is broken
};

class CUserIDList {
 public:
  // Reads one printer-data value whole; false when it cannot be read.
  using ValueReader = std::function<bool(const char* pszName, std::vector<BYTE>* pData)>;
  // One value the stored form consists of: name and bytes.
  struct StoredValue {
    std::string name;
    DWORD dwType;
    std::vector<BYTE> data;
    ~StoredValue();
  };

  CUserIDList();
  ~CUserIDList();
  CUserIDList(const CUserIDList&) = delete;
  CUserIDList& operator=(const CUserIDList&) = delete;

  bool IsEmpty() const { return m_entries.empty(); }
  bool IsOutOfMemory() const;
  void RemoveAll();
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // The entry at a position, or null.
  UserIDEntry* GetAt(int nIndex) const;
  UserIDEntry* GetCurrent() const { return m_nCurrent >= 0 ? GetAt(m_nCurrent) : nullptr; }

  // Appends an entry (each field bounded by its width; the user name cut after
  // 128 bytes; the password as plain text). The new entry becomes current.
  // False when memory is short or the list is full (kMaxUserIDEntries).
  bool AddEntry(const UserIDEntry* pRecord);
  bool AddEntry528(const UserIDEntry528* pRecord);
  bool AddEntry272(const UserIDEntry272* pRecord);
  bool AddEntry64(const UserIDEntry64* pRecord);
  bool SetCurrentEntry(const char* pszUserID, const char* pszPassword, const char* pszUserName);
  bool SetCurrentCodes(const char* pszPassword, const char* pszUserName);
  bool DeleteCurrentEntry();

  int FindEntry(const char* pszUserID);
  int IndexOf(const UserIDEntry* pStart, const char* pszUserID) const;
  UserIDEntry* FindEntryW(LPCWSTR pszUserID);
  UserIDEntry* FindByUserW(LPCWSTR pszUserName);
  bool ContainsUser(const char* pszUserName) const;
  static bool CompareIdW(const UserIDEntry* pEntry, LPCWSTR pszPassword, int nMaxChars);

  // Replaces the list by the stored one. False when there is no count, the
  // count is 0 (the list is then empty) or a chunk cannot be read (the
  // entries of the chunks before it stay).
  bool LoadList(CApiPrinterData* pPrinterData);
  bool LoadFrom(const ValueReader& read);
  // Writes the whole list back; false when the printer cannot be opened or a
  // value cannot be written.
  bool SaveList(CApiPrinterData* pPrinterData, HANDLE hPrinter);
  // The values SaveList writes, in order (the count, the support value, the
  // chunks); false when memory is short.
  bool BuildStoredValues(std::vector<StoredValue>* pValues) const;

  bool SetSortInfo(CApiPrinterData* pPrinterData, DWORD dwValue);
  bool GetSortInfo(CApiPrinterData* pPrinterData, DWORD* pdwValue);

  static int CheckUserName(const char* pszUserID, int nInputLimit, int nMode);
  static int CheckUserNameW(LPCWSTR pszUserID, int nInputLimit, int nMode, int nMaxLength);

  void UL_OpenPrinter(LPCWSTR pszPrinterName);
  void ClosePrinter();
  HANDLE GetListPrinterHandle() const { return m_hPrinter; }

  static void ToLower(LPWSTR pszText);
  static void ToUpper(LPWSTR pszText);

  // A multibyte text into a wide buffer of cchDest characters, in the code
  // page, or widened byte for byte for code page 0; false (and a log line)
  // when it cannot be converted. NarrowString is its reverse, into cbDest
  // bytes (at most 16384).
  static bool CopyString(LPWSTR pszDest, int cchDest, LPCSTR pszSource, UINT uCodePage);
  static bool NarrowString(LPSTR pszDest, int cbDest, LPCWSTR pszSource, UINT uCodePage);
  // Copy a text with its terminator (the caller gives room); the destination.
  static LPWSTR StrCopyW(LPWSTR pszDest, LPCWSTR pszSource);
  static LPSTR StrCopyA(LPSTR pszDest, LPCSTR pszSource);
  // The name to open the printer by: the connection name (PRINTER_INFO_2's
  // printer name) of a printer on another server, else the printer data's
  // full printer name.
  static std::u16string GetPrinterNameOf(CApiPrinterData* pPrinterData, HANDLE hPrinter);
  // Whether the printer's PRINTER_INFO_2 names a server.
  static bool IsRemotePrinter(HANDLE hPrinter);

 private:
  struct EntryDeleter {
    void operator()(UserIDEntry* p) const;
  };
  using EntryPtr = std::unique_ptr<UserIDEntry, EntryDeleter>;

  bool Append(EntryPtr entry);
  bool ReadChunk(const std::vector<BYTE>& data, int nFirst, int nCount, int nTotal, bool bSupport, bool* pbWhole);

  std::vector<EntryPtr> m_entries;
  int m_nCurrent = -1;
  HANDLE m_hPrinter = nullptr;
};
