// The model-header fields the About box and the status-monitor settings
// read, by name.
#pragma once

#include <cstddef>

#include "framework/model_header.h"
#include "framework/modeldata/xml_model_header.h"

namespace zv::uifeat::about {

using model_header::kOemBranded;
using model_header::kFamilyIsModelNumber;
using model_header::kNoticeLine;
using model_header::kNoPlugIns;
using model_header::kFamilyHidesPlugIns;
using model_header::kPrintNotifications;

struct AboutModel {
  explicit AboutModel(const ModelDataRecord* pHeader) : header(pHeader), record(pHeader) {}
  bool Has(ModelHeaderFlag flag) const { return header.Has(flag); }
  // Bits 0-4 of +194: the brand index of OEM-branded models.
  DWORD Brand() const { return header.Field(model_header::kOemNumberBits); }
  // Bits 5-8 of +194.
  DWORD Class() const { return header.DeviceClassNibble(); }
  // +250.
  WORD Family() const { return header.ModelNumber(); }
  // +278: the third number of the status monitor's /M: switch.
  WORD MonitorModelWord() const { return ReadMDField<WORD>(record, offsetof(MDModelHeaderRecord, wThreeDColor)); }
  // +282: the status-monitor level (0 none, 1-3 the first program, 4 and
  // above the newer one).
  WORD StatusMonitorLevel() const { return ReadMDField<WORD>(record, offsetof(MDModelHeaderRecord, wStatusMonitor)); }

  // +174: the number of the model's PDL classes; from +438 the classes, one
  // 16-bit word each.
  WORD PdlCount() const { return ReadMDField<WORD>(record, offsetof(MDModelHeaderRecord, wPdlCount)); }
  WORD PdlClassAt(WORD i) const { return ReadMDField<WORD>(record, MD_MODEL_HEADER_SIZE + 2u * i); }

  ModelHeader header;
  const ModelDataRecord* record;
};

}  // namespace zv::uifeat::about
