// Per-user lists of the entries that the job-time dialogs remember.
//
// When a job asks at print time for a job-accounting id, a user login, a
// private-print code, e-mail addresses, a job-storage code or a user box,
// the dialog appends what the user entered to the printer's per-user list
// of that kind, and the rendering core takes one entry out of the list when
// the document starts. Six classes hold these entries in memory; all six are
// singly linked lists of fixed-size entries with a count, a first node and a
// cursor, and the list owns its nodes.
//
// Entry layouts (offsets in bytes). The entry image is also the stored form:
// list X is kept in the printer's per-user values X (binary, the entries
// from first to last) and X + "Length" (4-byte count).
//
//   CJobAccountingIDList  528  0 id, UTF-16, 260 units with terminator
//   CJobEmailList         784  0 address, short form, UTF-16, 129 units
//                              258 address, long form, UTF-16, 259 units
//   CJobStorageList        48  0 code, short form, 5 bytes (secret)
//   CPrivatePrintList          5 code, long form, 33 bytes (secret)
//                              38 flag byte
//   CUserBoxList           32  0 box number, u16
//                              2 box password, 17 bytes (secret)
//                              19 flag byte
//   CUserLoginList       2608  0 user name, UTF-16, 1040 units
//                              2080 password, 520 bytes (secret, UTF-8)
//
// The last 8 bytes of every entry are reserved: they are zero in every
// image a list hands out or stores, and are ignored when an image is read.
//
// Secret fields never hold clear text: AddTail and its relatives take the
// clear text and keep the stored-password form (password_cipher.h) over the
// whole field; an all-zero field means "none". A text that leaves no room
// for the cipher's end mark (a short code of more than 4 characters, a long
// code of more than 32, a box password of more than 16, a login password of
// more than 519 UTF-8 bytes) is refused: nothing is appended. The getters
// give the clear text back; a field that is not in stored form (a value kept
// by older drivers) is read as clear text bounded by its field. Neither the
// texts nor the fields are ever written to debug output.
//
// Every text copy is bounded: into an entry by the field (a text that is too
// long is cut, except the secrets above, which are refused), out of an entry
// by the caller's buffer, which always ends terminated. The getters answer
// false and write nothing when the list is empty; a getter whose buffer is
// too small for the text answers false with an empty (terminated) buffer.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CApiPrinterData;

// What the lists have in common: the nodes, the count and the cursor.
class CJobEntryList {
 public:
  CJobEntryList(const CJobEntryList&) = delete;
  CJobEntryList& operator=(const CJobEntryList&) = delete;
  virtual ~CJobEntryList();

  // The size of one entry of this list.
  DWORD GetEntrySize() const { return m_cbEntry; }

  // Frees every node; the count becomes 0 and the cursor is cleared.
  void RemoveAll();
  // Frees the first node; the next one becomes the first node and the
  // cursor. False on an empty list.
  bool RemoveFirst();
  // Frees the last node (a one-node list becomes empty). An empty list is
  // left as it is. The cursor moves to the new last node when it was on the
  // removed one. True.
  bool RemoveLast();
  // Puts the cursor on the first node.
  void Rewind();
  void MoveFirst() { Rewind(); }
  // Moves the cursor to the next node; false at the end or on an empty list.
  bool MoveNext();
  // True when the list is empty or the cursor has no next node.
  bool IsAtEnd() const;
  bool IsAtLast() const { return IsAtEnd(); }
  bool IsEmpty() const { return m_pFirst == nullptr; }
  INT GetCount() const { return m_nCount; }
  // Copies the entry under the cursor (GetEntrySize() bytes, reserved bytes
  // zero) to pEntry; false without a cursor.
  bool GetCurrent(void* pEntry) const;

  // Appends an entry image read from the store. Only the first
  // min(cbImage, GetEntrySize()) bytes are taken, the reserved bytes are
  // cleared, and every text field is terminated within its field. False when
  // memory runs out or the image is null.
  bool AddTailEntry(const void* pImage, DWORD cbImage);

  // Takes one entry out of the list, as the start of a document does: the
  // first entry when bFirst is set or the list has fewer than 2 entries,
  // otherwise the last one. Its image goes to pEntry (may be null). False
  // on an empty list.
  bool TakeEntry(bool bFirst, void* pEntry);

  // Replaces the contents with the entries of a stored value: nCount entries
  // in cbData bytes. The value is used only when it holds at least nCount
  // whole entries of this list's size; each entry then takes cbData /
  // nCount bytes (a longer entry written by a newer layout keeps its first
  // GetEntrySize() bytes). False, with the list left empty, for a count of
  // 0, a value too short for the count, or no memory.
  bool ReadStored(DWORD nCount, const void* pData, DWORD cbData);
  // The bytes of the stored value: GetCount() entries, first to last. The
  // cursor is left as it was. False on an empty list, when cbBuffer is below
  // GetCount() x GetEntrySize() or the buffer is null.
  bool WriteStored(void* pBuffer, DWORD cbBuffer) const;

 protected:
  explicit CJobEntryList(DWORD cbEntry) : m_cbEntry(cbEntry) {}

  // Appends a zeroed node and makes it the cursor; its entry bytes, or null
  // when memory runs out (the list is then unchanged).
  BYTE* AppendNode();
  const BYTE* FirstEntry() const;
  const BYTE* CurrentEntry() const;
  // Terminates the text fields of an entry that came from outside.
  virtual void TerminateFields(BYTE* pEntry) const = 0;

  // Bounded field helpers for the classes below.
  static void PutWide(BYTE* pField, DWORD cchField, LPCWSTR pszText);
  static bool GetWide(const BYTE* pField, DWORD cchField, LPWSTR pszOut, DWORD cchOut);
  static void TerminateWide(BYTE* pField, DWORD cchField);
  static bool PutSecret(BYTE* pField, DWORD cbField, LPCSTR pszText);
  static bool GetSecret(const BYTE* pField, DWORD cbField, LPSTR pszOut, DWORD cbOut);

 private:
  struct Node;
  DWORD m_cbEntry;
  INT m_nCount = 0;
  Node* m_pFirst = nullptr;
  Node* m_pCurrent = nullptr;
};

// Job-accounting ids.
class CJobAccountingIDList : public CJobEntryList {
 public:
  static constexpr DWORD kEntrySize = 528;
  static constexpr DWORD kIdChars = 260;
  static constexpr char kValueName[] = "JobAccountingIDList";
  static constexpr char kLengthValueName[] = "JobAccountingIDListLength";

  CJobAccountingIDList() : CJobEntryList(kEntrySize) {}
  bool AddTail(LPCWSTR pszId);
  bool GetFirstText(LPWSTR pszOut, DWORD cchOut) const;
  bool GetCurrentText(LPWSTR pszOut, DWORD cchOut) const;
  // The id of an entry image.
  static bool ReadText(const BYTE* pEntry, LPWSTR pszOut, DWORD cchOut);

 protected:
  void TerminateFields(BYTE* pEntry) const override;
};

// Job e-mail addresses; an entry uses either the short or the long form.
class CJobEmailList : public CJobEntryList {
 public:
  static constexpr DWORD kEntrySize = 784;
  static constexpr DWORD kShortOffset = 0;
  static constexpr DWORD kShortChars = 129;
  static constexpr DWORD kLongOffset = 258;
  static constexpr DWORD kLongChars = 259;
  static constexpr char kValueName[] = "JobEmailList";
  static constexpr char kLengthValueName[] = "JobEmailListLength";

  CJobEmailList() : CJobEntryList(kEntrySize) {}
  bool AddTail(LPCWSTR pszAddress);      // short form
  bool AddTailLong(LPCWSTR pszAddress);  // long form
  bool AddTailSecond(LPCWSTR pszAddress) { return AddTailLong(pszAddress); }
  bool GetFirstText(LPWSTR pszOut, DWORD cchOut) const;
  bool GetFirstLongText(LPWSTR pszOut, DWORD cchOut) const;
  bool GetCurrentText(LPWSTR pszOut, DWORD cchOut) const;
  bool GetCurrentLongText(LPWSTR pszOut, DWORD cchOut) const;
  static bool ReadText(const BYTE* pEntry, bool bLong, LPWSTR pszOut, DWORD cchOut);

 protected:
  void TerminateFields(BYTE* pEntry) const override;
};

// Access codes of stored jobs and of private-print jobs (one layout).
class CJobCodeList : public CJobEntryList {
 public:
  static constexpr DWORD kEntrySize = 48;
  static constexpr DWORD kShortOffset = 0;
  static constexpr DWORD kShortSize = 5;
  static constexpr DWORD kLongOffset = 5;
  static constexpr DWORD kLongSize = 33;
  static constexpr DWORD kFlagOffset = 38;

  bool AddTail(LPCSTR pszCode, BYTE bFlag);      // short form, at most 4 characters
  bool AddTailLong(LPCSTR pszCode, BYTE bFlag);  // long form, at most 32 characters
  bool AddTailName(LPCSTR pszCode, BYTE bFlag) { return AddTailLong(pszCode, bFlag); }
  // The code of the first entry (short or long form) and its flag (pbFlag
  // may be null).
  bool GetFirstEntry(LPSTR pszOut, DWORD cbOut, BYTE* pbFlag) const;
  bool GetFirstLongEntry(LPSTR pszOut, DWORD cbOut, BYTE* pbFlag) const;
  bool GetCurrentEntry(LPSTR pszOut, DWORD cbOut, BYTE* pbFlag) const;
  bool GetCurrentLongEntry(LPSTR pszOut, DWORD cbOut, BYTE* pbFlag) const;
  static bool ReadEntry(const BYTE* pEntry, bool bLong, LPSTR pszOut, DWORD cbOut, BYTE* pbFlag);

 protected:
  CJobCodeList() : CJobEntryList(kEntrySize) {}
  void TerminateFields(BYTE*) const override {}
};

class CJobStorageList : public CJobCodeList {
 public:
  static constexpr char kValueName[] = "JobStorageList";
  static constexpr char kLengthValueName[] = "JobStorageListLength";
};

class CPrivatePrintList : public CJobCodeList {
 public:
  static constexpr char kValueName[] = "PrivatePrintList";
  static constexpr char kLengthValueName[] = "PrivatePrintListLength";
};

// User boxes: box number, box password and a flag.
class CUserBoxList : public CJobEntryList {
 public:
  static constexpr DWORD kEntrySize = 32;
  static constexpr DWORD kPasswordOffset = 2;
  static constexpr DWORD kPasswordSize = 17;
  static constexpr DWORD kFlagOffset = 19;
  static constexpr char kValueName[] = "UserBoxList";
  static constexpr char kLengthValueName[] = "UserBoxListLength";

  CUserBoxList() : CJobEntryList(kEntrySize) {}
  // The password may be null or empty (no password); at most 16 characters.
  bool AddTail(WORD wBoxNumber, LPCSTR pszPassword, BYTE bFlag);
  // Any out pointer may be null; pszPassword needs cbPassword bytes (18
  // always suffice).
  bool GetFirstEntry(WORD* pwBoxNumber, LPSTR pszPassword, DWORD cbPassword, BYTE* pbFlag) const;
  bool GetCurrentEntry(WORD* pwBoxNumber, LPSTR pszPassword, DWORD cbPassword, BYTE* pbFlag) const;
  static bool ReadEntry(const BYTE* pEntry, WORD* pwBoxNumber, LPSTR pszPassword, DWORD cbPassword,
                        BYTE* pbFlag);

 protected:
  void TerminateFields(BYTE*) const override {}
};

// User logins: user name and password.
class CUserLoginList : public CJobEntryList {
 public:
  static constexpr DWORD kEntrySize = 2608;
  static constexpr DWORD kUserChars = 1040;
  static constexpr DWORD kPasswordOffset = 2080;
  static constexpr DWORD kPasswordSize = 520;
  static constexpr char kValueName[] = "UserLoginList";
  static constexpr char kLengthValueName[] = "UserLoginListLength";

  CUserLoginList() : CJobEntryList(kEntrySize) {}
  // The user name is cut to 1039 characters; a password whose UTF-8 form
  // exceeds 519 bytes is refused.
  bool AddTail(LPCWSTR pszUser, LPCWSTR pszPassword);
  // Either buffer may be null (its size is then ignored). A password field
  // that is not in stored form is read as the UTF-16 text older drivers kept.
  bool GetFirstEntry(LPWSTR pszUser, DWORD cchUser, LPWSTR pszPassword, DWORD cchPassword) const;
  bool GetCurrentEntry(LPWSTR pszUser, DWORD cchUser, LPWSTR pszPassword, DWORD cchPassword) const;
  static bool ReadEntry(const BYTE* pEntry, LPWSTR pszUser, DWORD cchUser, LPWSTR pszPassword,
                        DWORD cchPassword);

 protected:
  void TerminateFields(BYTE* pEntry) const override;
};

// Test point (platform/testpoint.h) of the take below: the list is loaded
// and its entry taken, the rest not yet stored.
inline constexpr char kJobEntryTakePoint[] = "job-entry-take";

// The per-user lists as the printer-data object loads and saves them. The
// start of a document takes one entry: it loads the list, takes the first
// entry (bFirst, or fewer than 2 entries) or else the last one, and saves
// the rest, which deletes both stored values once the list is empty; a
// list that cannot be loaded loses both values too. Load, take and save
// run in one store transaction, so that an entry another process appends
// meanwhile is kept and no entry goes to two documents. The taken entry's
// image goes to pEntry (may be null). False when the list could not be
// loaded or was empty, and false with the list left stored as it was when
// the store could not be written (the transaction did not begin, a write
// or the commit failed); on false pEntry holds zeros.
bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CJobAccountingIDList* pList, bool bFirst, void* pEntry);
bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CJobEmailList* pList, bool bFirst, void* pEntry);
bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CJobStorageList* pList, bool bFirst, void* pEntry);
bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CPrivatePrintList* pList, bool bFirst, void* pEntry);
bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CUserBoxList* pList, bool bFirst, void* pEntry);
bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CUserLoginList* pList, bool bFirst, void* pEntry);
