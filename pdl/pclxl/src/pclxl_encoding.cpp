// The PCL XL byte encoders of CPclXLPrinter: data types, attributes,
// arrays, embedded data and the staging buffer.
#include <algorithm>
#include <cstring>

#include "framework/debug.h"
#include "framework/print_job_api.h"
#include "pdl/pclxl/pclxl_printer.h"

using namespace pclxl;

CPclXLPrinter::CPclXLPrinter(CApiPrintJob* pJob) : CBasePrinter(pJob) {}

CPclXLPrinter::~CPclXLPrinter() = default;

// A write the job refuses leaves the stream cut: nothing after it is handed
// over (the job keeps the cause and fails its page).
bool CPclXLPrinter::WriteJob(const void* pData, size_t cbData) {
  if (!m_pPrintJob || !cbData) return !m_bOutputFailed;
  if (m_bOutputFailed) return false;
  if (m_pPrintJob->WritePrinterData(pData, static_cast<DWORD>(cbData))) return true;
  m_bOutputFailed = true;
  DebugPrint(" *** CPclXLPrinter::WriteJob(): the job did not take %u bytes; nothing more is sent\n",
             static_cast<unsigned>(cbData));
  return false;
}

bool CPclXLPrinter::Flush() {
  const bool bOk = WriteJob(m_abStaging, static_cast<size_t>(m_pCursor - m_abStaging));
  m_pCursor = m_abStaging;
  return bOk;
}

void CPclXLPrinter::WriteOperator(BYTE op) {
  PutByte(op);
  Flush();
}

void CPclXLPrinter::PutUInt16(UINT v) {
  PutByte(static_cast<BYTE>(v));
  PutByte(static_cast<BYTE>(v >> 8));
}

void CPclXLPrinter::PutUInt32(DWORD v) {
  PutUInt16(v & 0xFFFF);
  PutUInt16(v >> 16);
}

void CPclXLPrinter::PutReal32(FLOAT v) {
  DWORD bits = 0;
  std::memcpy(&bits, &v, sizeof(bits));
  PutUInt32(bits);
}

void CPclXLPrinter::ValueUInt16(UINT v) {
  PutByte(kUInt16);
  PutUInt16(v);
}

void CPclXLPrinter::ValueSInt16(INT v) {
  PutByte(kSInt16);
  PutSInt16(v);
}

void CPclXLPrinter::ValueUInt16XY(UINT x, UINT y) {
  PutByte(kUInt16XY);
  PutUInt16(x);
  PutUInt16(y);
}

void CPclXLPrinter::ValueSInt16XY(INT x, INT y) {
  PutByte(kSInt16XY);
  PutSInt16(x);
  PutSInt16(y);
}

void CPclXLPrinter::ValueSInt16Box(INT left, INT top, INT right, INT bottom) {
  PutByte(kSInt16Box);
  PutSInt16(left);
  PutSInt16(top);
  PutSInt16(right);
  PutSInt16(bottom);
}

void CPclXLPrinter::AttrId(BYTE id) {
  PutByte(kAttrId);
  PutByte(id);
}

void CPclXLPrinter::AttrUByte(BYTE id, UINT v) {
  PutByte(kUByte);
  PutByte(static_cast<BYTE>(v));
  AttrId(id);
}

void CPclXLPrinter::AttrUInt16(BYTE id, UINT v) {
  ValueUInt16(v);
  AttrId(id);
}

void CPclXLPrinter::AttrSInt16(BYTE id, INT v) {
  ValueSInt16(v);
  AttrId(id);
}

void CPclXLPrinter::AttrReal32(BYTE id, FLOAT v) {
  PutByte(kReal32);
  PutReal32(v);
  AttrId(id);
}

void CPclXLPrinter::AttrUInt16XY(BYTE id, UINT x, UINT y) {
  ValueUInt16XY(x, y);
  AttrId(id);
}

void CPclXLPrinter::AttrSInt16XY(BYTE id, INT x, INT y) {
  ValueSInt16XY(x, y);
  AttrId(id);
}

void CPclXLPrinter::AttrUInt32XY(BYTE id, DWORD x, DWORD y) {
  PutByte(kUInt32XY);
  PutUInt32(x);
  PutUInt32(y);
  AttrId(id);
}

void CPclXLPrinter::AttrReal32XY(BYTE id, FLOAT x, FLOAT y) {
  PutByte(kReal32XY);
  PutReal32(x);
  PutReal32(y);
  AttrId(id);
}

void CPclXLPrinter::AttrSInt16Box(BYTE id, INT left, INT top, INT right, INT bottom) {
  ValueSInt16Box(left, top, right, bottom);
  AttrId(id);
}

namespace {

// The array header: the element tag and the count as a uint16 value.
void PutArrayHeader(CPclXLPrinter& w, BYTE bTag, UINT count) {
  w.PutByte(bTag);
  w.ValueUInt16(count & 0xFFFF);
}

// 16-bit values as little-endian bytes, in pieces through a small buffer
// (the writer allocates nothing and leaves the caller's list untouched).
template <typename Emit>
void ForEachPiece(UINT count, const WORD* pValues, size_t perValue, Emit emit) {
  BYTE abPiece[1024];
  const size_t perPiece = sizeof(abPiece) / perValue;
  for (size_t done = 0; done < count;) {
    const size_t n = std::min<size_t>(perPiece, count - done);
    for (size_t i = 0; i < n; ++i) {
      const WORD v = pValues[done + i];
      abPiece[i * perValue] = static_cast<BYTE>(v);
      if (perValue == 2) abPiece[i * 2 + 1] = static_cast<BYTE>(v >> 8);
    }
    emit(abPiece, n * perValue);
    done += n;
  }
}

}  // namespace

void CPclXLPrinter::WriteUByteArray(UINT count, const BYTE* pBytes) {
  count &= 0xFFFF;
  PutArrayHeader(*this, kUByteArray, count);
  Flush();
  if (pBytes) WriteJob(pBytes, count);
}

void CPclXLPrinter::WriteUInt16Array(UINT count, const WORD* pValues) {
  count &= 0xFFFF;
  PutArrayHeader(*this, kUInt16Array, count);
  Flush();
  if (pValues) ForEachPiece(count, pValues, 2, [this](const BYTE* p, size_t cb) { WriteJob(p, cb); });
}

void CPclXLPrinter::WriteSInt16Array(UINT count, const WORD* pValues) {
  count &= 0xFFFF;
  PutArrayHeader(*this, kSInt16Array, count);
  Flush();
  if (pValues) ForEachPiece(count, pValues, 2, [this](const BYTE* p, size_t cb) { WriteJob(p, cb); });
}

void CPclXLPrinter::WriteNarrowArray(UINT count, const WORD* pValues) {
  count &= 0xFFFF;
  PutArrayHeader(*this, kUByteArray, count);
  Flush();
  if (pValues) ForEachPiece(count, pValues, 1, [this](const BYTE* p, size_t cb) { WriteJob(p, cb); });
}

void CPclXLPrinter::AttrUByteArray(BYTE id, UINT count, const BYTE* pBytes) {
  WriteUByteArray(count, pBytes);
  AttrId(id);
}

INT CPclXLPrinter::ClassifyArray(UINT count, const WORD* pValues) {
  if (!pValues) return 0;
  // One pass without branches: the largest value and whether any is set.
  WORD wMax = 0, wAny = 0;
  for (UINT i = 0; i < count; ++i) {
    wMax = std::max(wMax, pValues[i]);
    wAny |= pValues[i];
  }
  return wMax > 255 ? 2 : wAny != 0 ? 1 : 0;
}

void CPclXLPrinter::AttrTextArray(BYTE id, UINT count, const WORD* pValues) {
  count &= 0xFFFF;
  if (ClassifyArray(count, pValues) == 2) WriteUInt16Array(count, pValues);
  else WriteNarrowArray(count, pValues);
  AttrId(id);
}

void CPclXLPrinter::AttrSpacingArray(BYTE id, UINT count, const WORD* pValues) {
  count &= 0xFFFF;
  switch (ClassifyArray(count, pValues)) {
    case 0:
      return;
    case 1:
      WriteNarrowArray(count, pValues);
      break;
    default:
      WriteSInt16Array(count, pValues);
      break;
  }
  AttrId(id);
}

void CPclXLPrinter::WriteEmbeddedData(DWORD cbData, const void* pData) {
  if (cbData < 256) {
    PutByte(kEmbeddedByte);
    PutByte(static_cast<BYTE>(cbData));
  } else {
    PutByte(kEmbedded);
    PutUInt32(cbData);
  }
  Flush();
  if (pData) WriteJob(pData, cbData);
}
