// The objects a print job makes from its "PDL%d" and "Render%d" module
// records: the page-description-language emitter (CApiPDL) and the render
// object (CApiRender).
//
// Both live in separately built libraries and are called by their position in
// the table of virtual operations, so the order below is a contract: never
// insert, remove, reorder or overload an entry; later operations are only
// appended. (Itanium C++ ABI: the virtual destructor takes two entries.)
//
// Only the operations the print job itself calls are declared so far: the
// destructor, the attachment of the job, the settings change and the record
// number.
#pragma once

#include "platform/types.h"

class CApiPrintJob;

class CApiPDL {
 public:
  CApiPDL(const CApiPDL&) = delete;
  CApiPDL& operator=(const CApiPDL&) = delete;
  /* 0 */ virtual ~CApiPDL() = default;
  // Attaches the job (after SetPdlIndex).
  /* 1 */ virtual void SetPrintJob(CApiPrintJob* pJob) = 0;
  // The job applied a changed DEVMODE.
  /* 2 */ virtual void DevModeChanged() = 0;
  // The number n of the "PDL%d" record the object was made from.
  /* 3 */ virtual void SetPdlIndex(INT nIndex) = 0;
  /* 4 */ virtual INT GetPdlIndex() = 0;

 protected:
  CApiPDL() = default;
};

class CApiRender {
 public:
  CApiRender(const CApiRender&) = delete;
  CApiRender& operator=(const CApiRender&) = delete;
  /* 0 */ virtual ~CApiRender() = default;
  /* 1 */ virtual void SetPrintJob(CApiPrintJob* pJob) = 0;
  /* 2 */ virtual void DevModeChanged() = 0;
  // The number n of the "Render%d" record the object was made from.
  /* 3 */ virtual void SetRenderIndex(INT nIndex) = 0;
  /* 4 */ virtual INT GetRenderIndex() = 0;

 protected:
  CApiRender() = default;
};
