// For the zvgdi tests of document starts: a DC's DEVMODE as the rendering
// core holds it (escape 0x8000A).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/wingdi_print.h"
#include "ui/private_escapes.h"

namespace zvgditest {

inline std::vector<BYTE> DcDevMode(HDC hdc) {
  std::vector<BYTE> out(20000, 0);
  EXPECT_EQ(ExtEscape(hdc, static_cast<int>(ZV_DEVMODE_ESC), 0, nullptr, static_cast<int>(out.size()),
                      reinterpret_cast<LPSTR>(out.data())),
            1);
  const auto* pdm = reinterpret_cast<const DEVMODEW*>(out.data());
  out.resize(size_t{pdm->dmSize} + pdm->dmDriverExtra);
  return out;
}

}  // namespace zvgditest
