// The replay interface of the user driver: how the print preview (a
// feature-set module) walks a buffered document page by page.
#pragma once

#include "framework/modeldata/pointer_array.h"
#include "platform/types.h"

class CApiPrintJob;

// One sheet of the preview's sheet list: the first and last page-table
// index on it.
struct SheetRange {
  INT nFirst;
  INT nLast;
};
static_assert(sizeof(SheetRange) == 8);
using SheetList = CPointerArray<SheetRange>;

// No destructor: the preview never deletes the user driver.
class CApiUserDriver {
 public:
  // Replays the page-table entry into the job.
  virtual void ReplayPage(DWORD dwIndex, CApiPrintJob* pJob) = 0;
  virtual void ReplayPosterSheet(DWORD dwSheet, CApiPrintJob* pJob) = 0;
  // Appends the sheets to the list; their number, or -1.
  virtual INT BuildSheetList(CApiPrintJob* pJob, SheetList* pSheets, BYTE* pbLastPage) = 0;
  // 0, or -1 for a null list.
  virtual INT ReleaseSheetList(SheetList* pSheets) = 0;
  // The pages (or poster sheets) to show.
  virtual DWORD GetPageCount(CApiPrintJob* pJob) = 0;
  virtual BYTE IsBookletDropped(CApiPrintJob* pJob) = 0;

 protected:
  CApiUserDriver() = default;
  CApiUserDriver(const CApiUserDriver&) = default;
  CApiUserDriver& operator=(const CApiUserDriver&) = default;
  ~CApiUserDriver() = default;
};
