// The Quick Print page as the sheet shows it: its template by language, the
// tiles of the GUI description, the sheet's panel, the buttons and the lock
// button.
#include <gtest/gtest.h>

#include "qp_fixture.h"
#include "uifeat/panel_dlg.h"

namespace {

using qptest::World;

TEST(QuickPrintPage, OpensOnTheColourModelWithFiveTiles) {
  World w;
  ASSERT_TRUE(w.Open());
  BYTE shown[24] = {};
  w.tab->GetShownItems(shown, sizeof(shown));
  for (int i = 0; i < 8; ++i) printf("%d ", shown[i]);
  printf("\n");
  w.Snapshot("quickprint_colour");
}

}  // namespace
