// What the tests of the Basic page's pictures, colour controls, paper-size
// rules and defaults add to the page fixture: the pictures a paint drew,
// the printer's default DEVMODE, the device class and model family.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "basic_fixture.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"

namespace basictab {

// The pictures drawn into a control since the draw log was cleared (one
// entry per picture in a row).
inline std::vector<UINT> DrawnInto(INT nCtrlId) {
  std::vector<UINT> ids;
  for (const zv::ui::PictureDrawNote& n : zv::ui::ReadPictureDrawLog())
    if (n.nCtrlId == nCtrlId && n.bDrawn && (ids.empty() || ids.back() != n.nPictureId)) ids.push_back(n.nPictureId);
  return ids;
}

// Paints the page again; the pictures drawn into the control.
inline std::vector<UINT> Repaint(World& w, INT nCtrlId) {
  zv::ui::ClearPictureDrawLog();
  RedrawWindow(w.Page(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  zv::ui::PumpUntilIdle();
  return DrawnInto(nCtrlId);
}

// The first picture a fresh paint drew into the control, 0 for none.
inline UINT PictureOf(World& w, INT nCtrlId) {
  const std::vector<UINT> ids = Repaint(w, nCtrlId);
  return ids.empty() ? 0 : ids.front();
}

// The printer's defaults become a copy of the current DEVMODE.
inline void KeepDefaults(BasicPrinterData& pd) {
  const DEVMODEW* dm = pd.GetDevModeW();
  const BYTE* p = reinterpret_cast<const BYTE*>(dm);
  pd.defaultDevMode.assign(p, p + dm->dmSize + dm->dmDriverExtra);
}

inline DEVMODEW* DefaultDev(BasicPrinterData& pd) {
  return pd.defaultDevMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(pd.defaultDevMode.data());
}

inline PDMAIN* DefaultMain(BasicPrinterData& pd) {
  DEVMODEW* dm = DefaultDev(pd);
  return dm ? reinterpret_cast<PDMAIN*>(pd.FindPrivateBlockInW(dm, kPdMainId, kPdMainSubId)) : nullptr;
}

// Device class (header dword 194 bits 5-8) and model family (word 250).
inline void SetClassAndFamily(BasicPrinterData& pd, DWORD dwClass, WORD wFamily) {
  constexpr ModelHeaderBits kClass = model_header::kDeviceClassBits;
  const DWORD v = kClass.In(pd.HeaderDword(kClass.offset), dwClass);
  std::memcpy(reinterpret_cast<BYTE*>(pd.GetModelHeader()) + kClass.offset, &v, 4);
  pd.SetHeaderWord(250, wFamily);
}

inline std::string WithoutMnemonic(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

inline std::string StringOf(BasicPrinterData& pd, UINT id) { return zv::Utf16ToUtf8(pd.strings[id]); }

}  // namespace basictab
