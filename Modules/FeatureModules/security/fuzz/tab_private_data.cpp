// Arbitrary bytes as block 60003 of a DEVMODE that also holds pdMain: the
// first two bytes are the block's dwSize, the rest its body (behind the
// header). The security tab binds its working block from it, brings its
// state into line, forces or restores the print settings, and checks the
// block's page list as the page does before it is left.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "block_collection_fuzz_support.h"
#include "flat_test_printer.h"
#include "framework/page_list.h"
#include "security/ctrlset_coln_security_pkg.h"
#include "security/security_tab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  WORD cbBlock = 0;
  std::memcpy(&cbBlock, data, sizeof(cbBlock));
  data += 2;
  size -= 2;
  std::vector<BYTE> dm = zvtest::MainDevMode();
  const DWORD cbRoom = kPrivateAreaSize - kMainBlockSize;
  const DWORD cbBody = static_cast<DWORD>(std::min<size_t>(size, cbRoom - kPrivateBlockHeaderSize));
  PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdSecurityPackage, 0, kPrivateBlockVersion, 0, cbBlock};
  BYTE* pArea = dm.data() + kDevModeWPublicSize + kMainBlockSize;
  std::memcpy(pArea, &h, sizeof(h));
  if (cbBody) std::memcpy(pArea + kPrivateBlockHeaderSize, data, cbBody);

  zvtest::FuzzPrinterData pd;
  if (!pd.SetCurrentDevModeWForTest(dm.data(), dm.size())) return 0;
  CCtrlSetColnSecurityPkg coln(nullptr);
  coln.SetPrinterData(&pd);
  auto* pTab = static_cast<ApiCtrlSetSecurityPkg*>(coln.GetControlSet(0, 2));
  if (!pTab) return 0;
  if (pTab->LoadPrivateData()) {
    pTab->resetMenuParam(false);
    pTab->ApplyPrintConstraints();
    const SecurityPackageBlock* b = pTab->GetWorkingBlock();
    char list[sectab::kPageListChars + 1] = {};
    std::memcpy(list, b->szPageList, std::min<size_t>(strnlen(b->szPageList, sizeof(b->szPageList)), sectab::kPageListChars));
    ApiCtrlSetSecurityPkg::CheckPageListChars(list);
    ApiCtrlSetSecurityPkg::CheckPageList(list);
    IsPageInList(1, b->szPageList, sizeof(b->szPageList));
    pTab->WorkingBlock()->bSecurityOn = 0;
    pTab->ApplyPrintConstraints();
  }
  return 0;
}
