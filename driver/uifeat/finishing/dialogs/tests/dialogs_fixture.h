// The dialogs of the finishing subsystem that other pages open, run over
// the layout dialogs' printer (a small model image, the stand-in resource
// module and its English texts); their PNG snapshots go to
// <build>/snapshots/periphery/ (fintest::DialogSnapshot with "periphery").
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "finishing/tests/fin_fixture.h"
#include "layout/dialogs/tests/layout_dialog_fixture.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_controls.h"

namespace dlgtest {

inline std::u16string StandinText(UINT uStringId) {
  const auto& table = DialogPrinterData::EnglishTexts();
  auto it = table.find(uStringId);
  return it == table.end() ? std::u16string() : it->second;
}

}  // namespace dlgtest
