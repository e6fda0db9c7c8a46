// What an emitter's job and page operations read of the job: the printer
// data, its DEVMODE, pdMain, the setup record and the model header, each
// read by byte offset and bounded by its record.
#pragma once

#include <cstddef>
#include <cstring>

#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/types.h"

namespace pdl {

// A value of T at an offset of a byte block; 0 beyond its end.
template <typename T>
T ReadAt(const void* pBlock, size_t cbBlock, size_t offset) {
  T value{};
  if (pBlock && offset <= cbBlock && sizeof(T) <= cbBlock - offset)
    std::memcpy(&value, static_cast<const BYTE*>(pBlock) + offset, sizeof(T));
  return value;
}

// A field of a model-data record.
template <typename T>
T RecordField(const ModelDataRecord* p, DWORD offset) {
  return ReadMDField<T>(p, offset);
}

struct JobSettings {
  CApiPrinterData* pData = nullptr;
  DEVMODEW* pDevMode = nullptr;
  BYTE* pMain = nullptr;
  DWORD cbMain = 0;
  const PRINTER_SETUP* pSetup = nullptr;
  const ModelDataRecord* pHeader = nullptr;
  ModelHeaderWords header{nullptr};

  explicit JobSettings(CApiPrintJob* pJob) {
    pData = pJob ? pJob->GetPrinterData() : nullptr;
    if (!pData) return;
    pDevMode = pData->GetDevModeW();
    if (PrivateBlockHeader* p = pData->GetMainPrivateData()) {
      pMain = reinterpret_cast<BYTE*>(p);
      cbMain = p->dwSize;
    }
    pSetup = pData->GetPrinterSetup();
    pHeader = pData->GetMDRecord(MD_SECTION_HEADER, 0);
    header = ModelHeaderWords(pHeader);
  }

  template <typename T>
  T Main(size_t offset) const {
    return ReadAt<T>(pMain, cbMain, offset);
  }
  bool MainBit(size_t offset, unsigned bit) const { return (Main<DWORD>(offset) >> bit) & 1u; }
  template <typename T>
  T Setup(size_t offset) const {
    return ReadAt<T>(pSetup, pSetup ? sizeof(PRINTER_SETUP) : 0, offset);
  }
  bool SetupBit(size_t offset, unsigned bit) const { return (Setup<DWORD>(offset) >> bit) & 1u; }
};

}  // namespace pdl
