// CPlugInUtil: the driver's utility object for a plug-in's render-time
// feature set. A thin layer over the job's printer-data object: printer and
// driver names, the current DEVMODE, the paper of the job in millimetres, the
// plug-in's private block, and feature settings through a driver settings
// object made on first use.
//
// Names are read once per object and kept; the plug-in feature-set wrapper
// makes a new object whenever the job's settings change. Everything the
// object returns stays the object's and lives until it is destroyed.
#pragma once

#include <string>
#include <vector>

#include "framework/plugin_api.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "platform/types.h"

class CApiPrinterData;
class CDriverControl;
struct ModelDataRecord;

class CPlugInUtil final : public CApiPlugInUtil_123 {
 public:
  // pPrinterData stays the caller's; it may be null (every answer is then
  // null, false or 0).
  explicit CPlugInUtil(CApiPrinterData* pPrinterData);
  ~CPlugInUtil();
  CPlugInUtil(const CPlugInUtil&) = delete;
  CPlugInUtil& operator=(const CPlugInUtil&) = delete;

  LPCSTR GetPrinterNameA() override;
  LPCSTR GetDriverNameA() override;
  DEVMODEW* GetDevMode() override;
  void DevModeChanged() override;
  const PlugInPaperInfo* GetSourcePaperInfo() override;
  // Computed for the sheet: with several pages per sheet on a turned sheet
  // the orientation is exchanged, unless the pages form a booklet of layout 1.
  const PlugInPaperInfo* GetDestPaperInfo() override;
  bool GetPlugInPrivateData(DWORD dwId, LPVOID* ppData, WORD* pcbData) override;
  BOOL GetData(DWORD dwFeatureType, LPVOID pRecord) override;
  BOOL SetData(DWORD dwFeatureType, LPVOID pRecord) override;
  DWORD GetLastError() override;
  HDC CreatePrinterDC() override;
  HDC ResetPrinterDC(HDC hdc) override;
  LPCWSTR GetPrinterNameW() override;
  LPCWSTR GetDriverNameW() override;
  // Writes the plug-in's block (version 0): in place when the size matches,
  // otherwise replacing the old block. False, with the DEVMODE unchanged,
  // when there is no DEVMODE or the block does not fit in its private area.
  bool SetPlugInPrivateData(WORD wId, LPCVOID pData, WORD cbData) override;
  bool IsServerSideRendering() override;

  CApiPrinterData* GetPrinterData() const { return m_pPrinterData; }

 private:
  const PRINTER_INFO_2W* PrinterInfo();
  CDriverControl* Control();
  static bool FillPaperInfo(PlugInPaperInfo* pInfo, const ModelDataRecord* pRecord, SHORT sOrientation);

  CApiPrinterData* m_pPrinterData;
  std::vector<BYTE> m_printerInfo;  // PRINTER_INFO_2W with its strings, read on first need
  bool m_bPrinterInfoRead = false;
  std::string m_printerNameA;
  bool m_bPrinterNameA = false;
  std::string m_driverNameA;
  bool m_bDriverNameA = false;
  // Aligned for the readers of the fields, though the record itself is packed.
  alignas(4) PlugInPaperInfo m_sourcePaper{};
  alignas(4) PlugInPaperInfo m_destPaper{};
  CDriverControl* m_pControl = nullptr;
  std::u16string m_printerNameW;
  bool m_bPrinterNameW = false;
  std::u16string m_driverNameW;
  bool m_bDriverNameW = false;
};
