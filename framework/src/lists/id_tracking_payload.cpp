// The ID-tracking payload (id_tracking_payload.h).
#include "framework/id_tracking_payload.h"

#include <cstring>
#include <new>

namespace {

size_t WideLength(LPCWSTR psz) {
  size_t n = 0;
  while (psz[n]) ++n;
  return n;
}

bool HasValueBuffer(INT nType) { return nType != kIDTItemByte && nType != kIDTItemJobId; }

}  // namespace

CIDTrackingPayload::CIDTrackingPayload() { std::memset(m_abBuffer, 0, sizeof(m_abBuffer)); }

CIDTrackingPayload::~CIDTrackingPayload() { delete[] m_pScratch; }

INT CIDTrackingPayload::AddFixed(INT nType, const BYTE* pBytes, INT cb) {
  if (m_nLength + cb + 2 >= kIDTrackingPayloadBytes) return kIDTPayloadFull;
  Put(static_cast<BYTE>(nType));
  Put(static_cast<BYTE>(cb));
  for (INT i = 0; i < cb; ++i) Put(pBytes[i]);
  m_nLength = m_nPosition;
  return kIDTPayloadOk;
}

INT CIDTrackingPayload::AddByte(BYTE bValue) { return AddFixed(kIDTItemByte, &bValue, 1); }

INT CIDTrackingPayload::AddDate(WORD wYear, BYTE bMonth, BYTE bDay) {
  const BYTE bytes[4] = {static_cast<BYTE>(wYear >> 8), static_cast<BYTE>(wYear), bMonth, bDay};
  return AddFixed(kIDTItemDate, bytes, 4);
}

INT CIDTrackingPayload::AddTime(BYTE bHour, BYTE bMinute, BYTE bSecond) {
  const BYTE bytes[3] = {bHour, bMinute, bSecond};
  return AddFixed(kIDTItemTime, bytes, 3);
}

INT CIDTrackingPayload::AddUInt32(INT nType, DWORD dwValue) {
  const BYTE bytes[4] = {static_cast<BYTE>(dwValue >> 24), static_cast<BYTE>(dwValue >> 16),
                         static_cast<BYTE>(dwValue >> 8), static_cast<BYTE>(dwValue)};
  return AddFixed(nType, bytes, 4);
}

INT CIDTrackingPayload::AddJobId(DWORD dwValue) { return AddUInt32(kIDTItemJobId, dwValue); }

INT CIDTrackingPayload::AddFixed4(INT nType, const BYTE* pBytes) {
  if (!pBytes) return kIDTPayloadOk;
  return AddFixed(nType, pBytes, 4);
}

INT CIDTrackingPayload::AddFixed6(INT nType, const BYTE* pBytes) {
  if (!pBytes) return kIDTPayloadOk;
  return AddFixed(nType, pBytes, 6);
}

INT CIDTrackingPayload::AddWords8(INT nType, const WORD* pWords) {
  if (!pWords) return kIDTPayloadOk;
  BYTE bytes[16];
  for (INT i = 0; i < 8; ++i) {
    bytes[2 * i] = static_cast<BYTE>(pWords[i] >> 8);
    bytes[2 * i + 1] = static_cast<BYTE>(pWords[i]);
  }
  return AddFixed(nType, bytes, 16);
}

INT CIDTrackingPayload::AddChunked(INT nType, const BYTE* pValue, INT cb, INT cbChunk) {
  const INT nChunks = cb <= cbChunk ? 1 : (cb + cbChunk - 1) / cbChunk;
  if (cb + m_nLength + 2 * nChunks >= kIDTrackingPayloadBytes) return kIDTPayloadFull;
  INT nDone = 0;
  while (nDone < cb) {
    const INT c = cb - nDone <= cbChunk ? cb - nDone : cbChunk;
    Put(nDone == 0 ? static_cast<BYTE>(nType) : kIDTrackingContinuation);
    Put(static_cast<BYTE>(c));
    for (INT k = 0; k < c; ++k) Put(pValue[nDone + k]);
    nDone += c;
  }
  m_nLength = m_nPosition;
  return kIDTPayloadOk;
}

INT CIDTrackingPayload::AddWideText(INT nType, LPCWSTR pszText) {
  if (!pszText) return kIDTPayloadOk;
  const size_t cch = WideLength(pszText);
  if (cch == 0) return kIDTPayloadOk;
  if (cch > static_cast<size_t>(kIDTrackingPayloadBytes)) return kIDTPayloadFull;
  // Characters high byte first; chunks of whole characters.
  BYTE value[2 * kIDTrackingPayloadBytes];
  for (size_t i = 0; i < cch; ++i) {
    value[2 * i] = static_cast<BYTE>(pszText[i] >> 8);
    value[2 * i + 1] = static_cast<BYTE>(pszText[i]);
  }
  return AddChunked(nType, value, static_cast<INT>(2 * cch), 254);
}

INT CIDTrackingPayload::AddBytes(INT nType, const BYTE* pData, INT cb) {
  if (!pData || cb <= 0) return kIDTPayloadOk;
  if (cb > kIDTrackingPayloadBytes) return kIDTPayloadFull;
  return AddChunked(nType, pData, cb, 255);
}

INT CIDTrackingPayload::AddString(INT nType, const char* pszText) {
  if (!pszText) return kIDTPayloadOk;
  const size_t cch = strnlen(pszText, static_cast<size_t>(kIDTrackingPayloadBytes) + 1);
  return AddBytes(nType, reinterpret_cast<const BYTE*>(pszText), static_cast<INT>(cch));
}

INT CIDTrackingPayload::AddAnsiText(const char* pszText) { return AddString(kIDTItemPassword, pszText); }
INT CIDTrackingPayload::AddUserName(LPCWSTR pszText) { return AddWideText(kIDTItemUserName, pszText); }
INT CIDTrackingPayload::AddWideText5(LPCWSTR pszText) { return AddWideText(kIDTItemText5, pszText); }
INT CIDTrackingPayload::AddJobName(LPCWSTR pszText) { return AddWideText(kIDTItemJobName, pszText); }
INT CIDTrackingPayload::AddComputerName(LPCWSTR pszText) { return AddWideText(kIDTItemComputer, pszText); }
INT CIDTrackingPayload::AddCustomText(LPCWSTR pszText) { return AddWideText(kIDTItemCustom, pszText); }
INT CIDTrackingPayload::AddRaw(const BYTE* pData, INT cb) { return AddBytes(kIDTItemRaw, pData, cb); }

INT CIDTrackingPayload::Load(const BYTE* pData, INT cb) {
  if (cb > kIDTrackingPayloadBytes) return kIDTPayloadTooLong;
  if (cb < 0 || !pData) cb = 0;
  if (cb) std::memcpy(m_abBuffer, pData, static_cast<size_t>(cb));
  m_nLength = cb;
  m_nPosition = 0;
  return kIDTPayloadOk;
}

INT CIDTrackingPayload::GetPayload(const BYTE** ppData) {
  if (ppData) *ppData = m_abBuffer;
  return m_nLength;
}

INT CIDTrackingPayload::ReadItem(IDTrackingItem** ppItem) {
  if (!ppItem) return kIDTPayloadBadValue;
  *ppItem = nullptr;
  const INT L = m_nLength;
  if (m_nPosition + 2 >= L) return kIDTPayloadEnd;
  const INT t = m_abBuffer[m_nPosition];
  if (t > kIDTItemRaw) return kIDTPayloadNotAnItem;
  if (m_nPosition + 2 + m_abBuffer[m_nPosition + 1] > L) {
    m_nPosition += 1;
    return kIDTPayloadBadValue;
  }
  if (!m_pScratch) {
    m_pScratch = new (std::nothrow) BYTE[kIDTrackingPayloadBytes];
    if (!m_pScratch) return kIDTPayloadBadValue;
  }
  // Join the chunks.
  INT cbValue = 0;
  for (;;) {
    if (m_nPosition + 1 >= L) return kIDTPayloadBadValue;  // a type byte without its length
    const INT c = m_abBuffer[m_nPosition + 1];
    if (m_nPosition + 2 + c > L) return kIDTPayloadBadValue;
    std::memcpy(m_pScratch + cbValue, m_abBuffer + m_nPosition + 2, static_cast<size_t>(c));
    cbValue += c;
    m_nPosition += 2 + c;
    if (m_nPosition >= L || m_abBuffer[m_nPosition] != kIDTrackingContinuation) break;
  }
  if (cbValue == 0) return kIDTPayloadBadValue;
  INT cbNeeded = -1;  // any
  switch (t) {
    case kIDTItemByte: cbNeeded = 1; break;
    case kIDTItemDate: case kIDTItemJobId: case kIDTItemFixed4: case kIDTItemIPv4: cbNeeded = 4; break;
    case kIDTItemTime: cbNeeded = 3; break;
    case kIDTItemWords9: case kIDTItemWords11: cbNeeded = 16; break;
    case kIDTItemMAC: cbNeeded = 6; break;
    default: break;
  }
  const bool bWide = t == kIDTItemUserName || t == kIDTItemText5 || t == kIDTItemJobName || t == kIDTItemComputer ||
                     t == kIDTItemCustom;
  if ((cbNeeded >= 0 && cbValue != cbNeeded) || (bWide && cbValue % 2 != 0)) return kIDTPayloadBadValue;

  auto* pItem = new (std::nothrow) IDTrackingItem{t, cbValue, 0};
  if (!pItem) return kIDTPayloadBadValue;
  const BYTE* v = m_pScratch;
  if (t == kIDTItemByte) {
    pItem->uValue = v[0];
  } else if (t == kIDTItemJobId) {
    pItem->uValue = (static_cast<DWORD>(v[0]) << 24) | (static_cast<DWORD>(v[1]) << 16) |
                    (static_cast<DWORD>(v[2]) << 8) | v[3];
  } else if (bWide) {
    const INT cch = cbValue / 2;
    auto* p = new (std::nothrow) WCHAR[static_cast<size_t>(cch) + 1];
    if (!p) return delete pItem, kIDTPayloadBadValue;
    for (INT i = 0; i < cch; ++i) p[i] = static_cast<WCHAR>((v[2 * i] << 8) | v[2 * i + 1]);
    p[cch] = 0;
    pItem->uValue = reinterpret_cast<uintptr_t>(p);
  } else if (t == kIDTItemWords9 || t == kIDTItemWords11) {
    auto* p = new (std::nothrow) WORD[8];
    if (!p) return delete pItem, kIDTPayloadBadValue;
    for (INT i = 0; i < 8; ++i) p[i] = static_cast<WORD>((v[2 * i] << 8) | v[2 * i + 1]);
    pItem->uValue = reinterpret_cast<uintptr_t>(p);
  } else if (t == kIDTItemDate) {
    auto* p = new (std::nothrow) BYTE[4];
    if (!p) return delete pItem, kIDTPayloadBadValue;
    const WORD wYear = static_cast<WORD>((v[0] << 8) | v[1]);
    std::memcpy(p, &wYear, 2);
    p[2] = v[2];
    p[3] = v[3];
    pItem->uValue = reinterpret_cast<uintptr_t>(p);
  } else {
    // Bytes as read; type 1 with a terminating 0.
    const size_t cb = static_cast<size_t>(cbValue) + (t == kIDTItemPassword ? 1 : 0);
    auto* p = new (std::nothrow) BYTE[cb];
    if (!p) return delete pItem, kIDTPayloadBadValue;
    std::memcpy(p, v, static_cast<size_t>(cbValue));
    if (t == kIDTItemPassword) p[cbValue] = 0;
    pItem->uValue = reinterpret_cast<uintptr_t>(p);
  }
  *ppItem = pItem;
  return kIDTPayloadOk;
}

void CIDTrackingPayload::FreeItem(IDTrackingItem** ppItem) {
  if (!ppItem || !*ppItem) return;
  IDTrackingItem* pItem = *ppItem;
  if (HasValueBuffer(pItem->nType) && pItem->uValue) {
    const bool bWide = pItem->nType == kIDTItemUserName || pItem->nType == kIDTItemText5 ||
                       pItem->nType == kIDTItemJobName || pItem->nType == kIDTItemComputer ||
                       pItem->nType == kIDTItemCustom;
    if (bWide) {
      delete[] reinterpret_cast<WCHAR*>(pItem->uValue);
    } else if (pItem->nType == kIDTItemWords9 || pItem->nType == kIDTItemWords11) {
      delete[] reinterpret_cast<WORD*>(pItem->uValue);
    } else {
      delete[] reinterpret_cast<BYTE*>(pItem->uValue);
    }
  }
  delete pItem;
  *ppItem = nullptr;
}
