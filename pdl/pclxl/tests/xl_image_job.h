// The job of the image fuzz targets and benchmarks: the bytes written collected in order,
// a printer-data object with a model header (JPEG flag chosen by the
// input), a DEVMODE with pdMain, and the render module chosen by the input.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/devmode.h"

class CXlImageFuzzJob : public CFakePrintJob {
 public:
  CXlImageFuzzJob(bool bJpegFlag, SHORT nPrintQuality) {
    m_model.assign(MD_MODEL_HEADER_SIZE, 0);
    const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    std::memcpy(m_model.data(), &header, sizeof(header));
    const DWORD dwFlags = bJpegFlag ? (1u << 26) : 0;
    std::memcpy(m_model.data() + 206, &dwFlags, sizeof(dwFlags));
    m_data.SetModelDataForTest(m_model.data(), static_cast<DWORD>(m_model.size()));
    std::vector<BYTE> devmode(kDevModeWSize, 0);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDevMode->dmSize = kDevModeWPublicSize;
    pDevMode->dmDriverExtra = kPrivateAreaSize;
    pDevMode->dmPaperSize = 9;
    pDevMode->dmOrientation = 1;
    pDevMode->dmPrintQuality = nPrintQuality;
    const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
    std::memcpy(devmode.data() + kDevModeWPublicSize, &main, sizeof(main));
    m_data.SetCurrentDevModeWForTest(devmode.data(), devmode.size());
  }
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return &m_data; }

  std::string output;

 private:
  std::vector<BYTE> m_model;
  CPrinterData m_data;
};
