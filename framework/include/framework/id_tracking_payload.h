// The payload of an ID-tracking pattern: typed items of who printed, where,
// when and which job, at most 3200 bytes, with no header and no terminator.
// The security module writes it into the parameter block; the ID-tracking
// embedder reads the same format.
//
// One item: a type byte (0 to 15), a length byte n and n value bytes. A
// longer value is split into chunks; each further chunk has the type byte
// 254. UTF-16 texts go in chunks of at most 254 bytes, byte strings of at
// most 255. Numbers and UTF-16 characters are big-endian; texts carry no
// terminator. A payload is outside input for its reader: every read stays
// within the loaded length.
#pragma once

#include <cstdint>

#include "platform/types.h"

inline constexpr INT kIDTrackingPayloadBytes = 3200;
inline constexpr BYTE kIDTrackingContinuation = 254;

// Item types.
enum IDTrackingItemType : INT {
  kIDTItemByte = 0,
  kIDTItemPassword = 1,   // byte string (ANSI text)
  kIDTItemDate = 2,       // year u16, month, day
  kIDTItemTime = 3,       // hour, minute, second
  kIDTItemUserName = 4,   // UTF-16
  kIDTItemText5 = 5,      // UTF-16
  kIDTItemJobName = 6,    // UTF-16
  kIDTItemJobId = 7,      // u32
  kIDTItemFixed4 = 8,     // 4 bytes
  kIDTItemWords9 = 9,     // eight u16
  kIDTItemIPv4 = 10,      // 4 bytes in text order
  kIDTItemWords11 = 11,   // eight u16
  kIDTItemMAC = 12,       // 6 bytes
  kIDTItemComputer = 13,  // UTF-16
  kIDTItemCustom = 14,    // UTF-16
  kIDTItemRaw = 15,       // byte string
};

// Results.
inline constexpr INT kIDTPayloadOk = 0;
inline constexpr INT kIDTPayloadTooLong = -1;  // Load: more than 3200 bytes
inline constexpr INT kIDTPayloadNotAnItem = -2;
inline constexpr INT kIDTPayloadFull = -3;     // a writer: the item does not fit
inline constexpr INT kIDTPayloadEnd = -4;      // no further item
inline constexpr INT kIDTPayloadBadValue = -5;

// An item as ReadItem gives it (owned by the caller, released by
// FreeItem). uValue holds the number for types 0 and 7, else a pointer to a
// new buffer: bytes (type 1 with a terminating 0), the date as u16 year,
// month, day, the time's 3 bytes, 4 or 6 bytes, eight u16, or the UTF-16
// characters with a terminating 0 (numbers and characters in native order).
struct IDTrackingItem {
  INT nType;
  INT cbValue;  // value bytes as read
  uintptr_t uValue;
};

class CIDTrackingPayload {
 public:
  CIDTrackingPayload();
  ~CIDTrackingPayload();
  CIDTrackingPayload(const CIDTrackingPayload&) = delete;
  CIDTrackingPayload& operator=(const CIDTrackingPayload&) = delete;

  // Writers: 0, or kIDTPayloadFull when the item does not fit (nothing is
  // written then).
  INT AddByte(BYTE bValue);
  INT AddAnsiText(const char* pszText);
  INT AddDate(WORD wYear, BYTE bMonth, BYTE bDay);
  INT AddTime(BYTE bHour, BYTE bMinute, BYTE bSecond);
  INT AddUserName(LPCWSTR pszText);
  INT AddWideText5(LPCWSTR pszText);
  INT AddJobName(LPCWSTR pszText);
  INT AddJobId(DWORD dwValue);
  INT AddFixed4(INT nType, const BYTE* pBytes);
  INT AddWords8(INT nType, const WORD* pWords);
  INT AddFixed6(INT nType, const BYTE* pBytes);
  INT AddComputerName(LPCWSTR pszText);
  INT AddCustomText(LPCWSTR pszText);
  INT AddRaw(const BYTE* pData, INT cb);
  INT AddWideText(INT nType, LPCWSTR pszText);
  INT AddBytes(INT nType, const BYTE* pData, INT cb);
  INT AddString(INT nType, const char* pszText);
  INT AddUInt32(INT nType, DWORD dwValue);

  // 0, or kIDTPayloadTooLong for more than 3200 bytes (nothing changes); a
  // negative count loads an empty payload.
  INT Load(const BYTE* pData, INT cb);
  // The buffer and the number of bytes written.
  INT GetPayload(const BYTE** ppData);
  // 0 with a new item, or an error (the item is then null).
  INT ReadItem(IDTrackingItem** ppItem);
  static void FreeItem(IDTrackingItem** ppItem);

  INT GetPosition() const { return m_nPosition; }
  INT GetLength() const { return m_nLength; }

 private:
  INT AddFixed(INT nType, const BYTE* pBytes, INT cb);
  // The value in chunks of at most cbChunk bytes (254 or 255).
  INT AddChunked(INT nType, const BYTE* pValue, INT cb, INT cbChunk);
  void Put(BYTE b) { m_abBuffer[m_nPosition++] = b; }

  INT m_nPosition = 0;
  INT m_nLength = 0;
  BYTE m_abBuffer[kIDTrackingPayloadBytes];
  BYTE* m_pScratch = nullptr;
};
