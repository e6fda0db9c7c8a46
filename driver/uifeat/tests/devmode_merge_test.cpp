// DEVMODEs of older sizes and layouts merged into the current layout through
// the printer-data object with the main control-set collection converting
// pdMain: the user's public settings and pdMain settings survive.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "uifeat/main_control_sets.h"

namespace {

// A wide DEVMODE of exactly dmSize + dmDriverExtra bytes; pdMain first in
// the private area when a version is given.
std::vector<BYTE> UserDevMode(WORD specVersion, WORD size, WORD extra, WORD mainVersion, DWORD mainSize) {
  std::vector<BYTE> bytes(static_cast<size_t>(size) + extra, 0);
  DEVMODEW dm{};
  dm.dmSpecVersion = specVersion;
  dm.dmDriverVersion = 0x103;
  dm.dmSize = size;
  dm.dmDriverExtra = extra;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPaperSize = 9;
  dm.dmCopies = 3;
  std::memcpy(bytes.data(), &dm, size);
  if (mainVersion) {
    std::vector<BYTE> main(mainSize, 0);
    const PrivateBlockHeader header{kPrivateBlockSignature, kPdMainId, 0, mainVersion, 0, mainSize};
    std::memcpy(main.data(), &header, sizeof(header));
    const WORD pages = 4;
    const WORD duplex = DMDUP_HORIZONTAL;
    std::memcpy(main.data() + offsetof(PDMAIN, Nup.wPagesPerSheet), &pages, sizeof(pages));
    std::memcpy(main.data() + offsetof(PDMAIN, Duplex.wDuplex), &duplex, sizeof(duplex));
    std::memcpy(bytes.data() + size, main.data(), mainSize);
  }
  return bytes;
}

}  // namespace

TEST(DevModeMergeTest, OlderSizesAndLayoutsMergeIntoTheCurrentLayoutKeepingTheUsersSettings) {
  const struct {
    const char* name;
    WORD spec;
    WORD size;
    WORD extra;
    WORD mainVersion;  // 0: no pdMain
    DWORD mainSize;
    bool userMain;  // the input's pdMain settings survive
  } cases[] = {
      {"220 + 0", 0x401, 220, 0, 0, 0, false},
      {"212 of version 0x400 + 0", 0x400, 212, 0, 0, 0, false},
      {"212 of version 0x400 + 2048, pdMain 300", 0x400, 212, 2048, 300, 1800, true},
      {"220 + 2048, pdMain 284", 0x401, 220, 2048, 284, 600, true},
      {"220 + 9216, pdMain 330", 0x401, 220, 9216, 330, 4000, true},
      {"220 + 10172, pdMain 345", 0x401, 220, kPrivateAreaSize, 345, kPdMainSize, true},
      {"220 + 10172, pdMain 346", 0x401, 220, kPrivateAreaSize, 346, kPdMainSize, true},
      {"220 + 2048, pdMain 283 is not the driver's", 0x401, 220, 2048, 283, 1800, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPrinterData pd;
    std::vector<BYTE> current(kDevModeWSize, 0);
    auto* pCurrent = reinterpret_cast<DEVMODEW*>(current.data());
    pCurrent->dmSpecVersion = 0x401;
    pCurrent->dmDriverVersion = 0x103;
    pCurrent->dmSize = kDevModeWPublicSize;
    pCurrent->dmDriverExtra = kPrivateAreaSize;
    pCurrent->dmOrientation = DMORIENT_PORTRAIT;
    pCurrent->dmPaperSize = 1;
    pCurrent->dmCopies = 1;
    PDMAIN defaults;
    BuildDefaultPdMain(nullptr, &defaults);
    std::memcpy(current.data() + kDevModeWPublicSize, &defaults, sizeof(defaults));
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(current.data(), current.size()));
    auto* pMainSets = new CMainControlSets(nullptr);
    pMainSets->SetPrinterData(&pd);
    pd.AddControlSetForTest(pMainSets);
    pd.SetControlSetsLoadedForTest(true);

    std::vector<BYTE> in = UserDevMode(c.spec, c.size, c.extra, c.mainVersion, c.mainSize);
    std::vector<BYTE> out(kDevModeWSize);
    auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());
    ASSERT_TRUE(pd.ProcessDevMode(reinterpret_cast<const DEVMODEW*>(in.data()), static_cast<DWORD>(in.size()), pOut,
                                  kDevModeWSize, DM_IN_BUFFER | DM_COPY, true));

    EXPECT_EQ(pOut->dmSpecVersion, 0x401);
    EXPECT_EQ(pOut->dmSize, kDevModeWPublicSize);
    EXPECT_EQ(pOut->dmDriverExtra, kPrivateAreaSize);
    EXPECT_EQ(pOut->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(pOut->dmPaperSize, 9);
    EXPECT_EQ(pOut->dmCopies, 3);
    const auto* pMain = reinterpret_cast<const PDMAIN*>(pd.FindMainPrivateData(pOut));
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->header.wVersion, kPdMainVersion);
    EXPECT_EQ(pMain->header.dwSize, kPdMainSize);
    EXPECT_EQ(pMain->Nup.wPagesPerSheet, c.userMain ? 4 : defaults.Nup.wPagesPerSheet);
    EXPECT_EQ(GetDuplexMode(*pMain), c.userMain ? DMDUP_HORIZONTAL : GetDuplexMode(defaults));
  }
}
