// The model-header fields the About box and the status-monitor settings
// read, by name.
#pragma once

#include "framework/model_header.h"

namespace zv::uifeat::about {

inline constexpr ModelHeaderFlag kOemBranded{190, 27};          // pictures from the OEM resource module
inline constexpr ModelHeaderFlag kFamilyIsModelNumber{198, 30};  // the model family is the word at +250
inline constexpr ModelHeaderFlag kNoticeLine{206, 18};          // the red notice line says string 2003
inline constexpr ModelHeaderFlag kNoPlugIns{206, 31};           // no plug-ins button; the monitor's /GDI switch
inline constexpr ModelHeaderFlag kFamilyHidesPlugIns{214, 8};   // two families hide the plug-ins button
inline constexpr ModelHeaderFlag kPrintNotifications{214, 16};  // print notifications offered

struct AboutModel {
  explicit AboutModel(const ModelDataRecord* pHeader) : header(pHeader), record(pHeader) {}
  bool Has(ModelHeaderFlag flag) const { return header.Has(flag); }
  // Bits 0-4 of +194: the brand index of OEM-branded models.
  DWORD Brand() const { return ReadMDField<DWORD>(record, 194) & 0x1Fu; }
  // Bits 5-8 of +194.
  DWORD Class() const { return header.DeviceClassNibble(); }
  // +250.
  WORD Family() const { return header.ModelNumber(); }
  // +278: the third number of the status monitor's /M: switch.
  WORD MonitorModelWord() const { return ReadMDField<WORD>(record, 278); }
  // +282: the status-monitor level (0 none, 1-3 the first program, 4 and
  // above the newer one).
  WORD StatusMonitorLevel() const { return ReadMDField<WORD>(record, 282); }

  // +174: the number of the model's PDL classes; from +438 the classes, one
  // 16-bit word each.
  WORD PdlCount() const { return ReadMDField<WORD>(record, 174); }
  WORD PdlClassAt(WORD i) const { return ReadMDField<WORD>(record, 438u + 2u * i); }

  ModelHeader header;
  const ModelDataRecord* record;
};

}  // namespace zv::uifeat::about
