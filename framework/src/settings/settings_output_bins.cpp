// Output bin (60, 61, 69) and mailbox (62) of the settings object. A new bin
// brings its own capabilities: choosing one switches off the finishing that
// depended on the old bin and takes the staple, punch and mailbox capability
// bits from the new one.
#include "framework/modeldata/record.h"
#include "framework/byte_fields.h"
#include "framework/finishing_bin_move.h"
#include "framework/output_bin_choice.h"
#include "framework/settings/driver_control.h"

using zv::WriteAt;

namespace {

// Mailbox word (+402).
constexpr WORD kMailboxNumber = 0x0FFF;
constexpr WORD kMailboxOn = 1u << 12;

// Output-bin capability flags.
constexpr DWORD kBinStaple = 1;
constexpr DWORD kBinPunch = 4;
constexpr DWORD kBinMailbox = 16;

// The general output tray; some models list it under the second category.
constexpr INT kCategoryTray = 1;
constexpr INT kCategoryTrayAlt = 74;

constexpr DWORD kBinValue = 14;

}  // namespace

const OutputBinEntry* CDriverControl::CurrentBinEntry() const {
  if (!m_pMainBlock || !m_pOutputBins) return nullptr;
  for (INT i = 0; i < m_nOutputBinCount; ++i)
    if (m_pOutputBins[i].dwIndex == m_pMainBlock->wOutputBin) return &m_pOutputBins[i];
  return nullptr;
}

void CDriverControl::MoveToBinFor(DWORD dwBinIndex, DWORD dwCaps) {
  zv::finishing::MoveJobToBin(*m_pMainBlock, static_cast<WORD>(dwBinIndex), (dwCaps & kBinStaple) != 0,
                              (dwCaps & kBinPunch) != 0);
}

// ---- Output bin (60, 61) ----------------------------------------------------------

BOOL CDriverControl::SetOutputBin(INT nIndex, INT nCategory) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetOutputBin", DCERR_NOT_READY);
    return FALSE;
  }
  PDMAIN& pd = *m_pMainBlock;
  if (nIndex >= 0 && static_cast<DWORD>(nIndex) == pd.wOutputBin) {
    SetLastError("SetOutputBin", DCERR_OK);
    return TRUE;
  }
  const OutputBinEntry* pBin = FindOutputBin(nIndex, nCategory);
  if (!pBin && nCategory == kCategoryTray) pBin = FindOutputBin(nIndex, kCategoryTrayAlt);
  if (!pBin) return FALSE;
  const ModelDataRecord* pRecord = m_pModelData->GetOutputBin(static_cast<WORD>(pBin->dwIndex));
  if (!pRecord) return FALSE;

  zv::bins::ApplyOutputBinChoice(pd, static_cast<WORD>(pBin->dwIndex), pBin->dwFlags, zv::bins::IsPlainOutputBin(pRecord));
  RecalcJobBuffered();
  SetLastError("SetOutputBin", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetOutputBin(void* pRecord) {
  if (!m_pMainBlock || !pRecord) {
    SetLastError("GetOutputBin", DCERR_NOT_READY);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, m_pMainBlock->wOutputBin);
  SetLastError("GetOutputBin", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetOutputBinByCategory(void* pRecord) {
  if (!m_pMainBlock || !pRecord) {
    SetLastError("GetOutputBinByCategory", DCERR_NOT_READY);
    return FALSE;
  }
  const OutputBinEntry* pBin = CurrentBinEntry();
  if (!pBin) {
    SetLastError("GetOutputBinByCategory", DCERR_NO_MATCH);
    return FALSE;
  }
  const INT nCategory = static_cast<INT>(pBin->dwValueId);
  WriteAt<INT>(pRecord, 0, nCategory == kCategoryTrayAlt ? kCategoryTray : nCategory);
  SetLastError("GetOutputBinByCategory", DCERR_OK);
  return TRUE;
}

// ---- Bin value (69) -----------------------------------------------------------------

BOOL CDriverControl::GetOutputBinValue(void* pRecord) {
  if (!m_pMainBlock || !m_pModelData || !pRecord) {
    SetLastError("GetOutputBinValue", DCERR_NOT_READY);
    return FALSE;
  }
  if (!CurrentBinEntry()) {
    SetLastError("GetOutputBinValue", DCERR_BIN_NOT_IN_TABLE);
    return FALSE;
  }
  const ModelDataRecord* pBinRecord = m_pModelData->GetOutputBin(m_pMainBlock->wOutputBin);
  if (!pBinRecord) {
    SetLastError("GetOutputBinValue", DCERR_NO_BIN_RECORD);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, ReadMDField<WORD>(pBinRecord, kBinValue));
  SetLastError("GetOutputBinValue", DCERR_OK);
  return TRUE;
}

// ---- Mailbox (62) -------------------------------------------------------------------

BOOL CDriverControl::SetMailBox(BOOL bOn, INT nNumber) {
  if (!m_pMainBlock) {
    SetLastError("SetMailBox", DCERR_NOT_READY);
    return FALSE;
  }
  const OutputBinEntry* pBin = CurrentBinEntry();
  if (!pBin || !(pBin->dwFlags & kBinMailbox)) return FALSE;
  WORD& w = m_pMainBlock->wMailbox;
  w = static_cast<WORD>(w & ~(kMailboxOn | kMailboxNumber));
  if (bOn) w = static_cast<WORD>(w | kMailboxOn | (static_cast<DWORD>(nNumber) & kMailboxNumber));
  SetLastError("SetMailBox", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetMailBox(BOOL* pbOn, INT* pnNumber) {
  if (!m_pMainBlock || !pbOn || !pnNumber) {
    SetLastError("GetMailBox", DCERR_NOT_READY);
    return FALSE;
  }
  const WORD w = m_pMainBlock->wMailbox;
  *pbOn = (w & kMailboxOn) ? TRUE : FALSE;
  if (*pbOn) *pnNumber = w & kMailboxNumber;
  SetLastError("GetMailBox", DCERR_OK);
  return TRUE;
}
