// Arbitrary bytes as the DEVMODE the settings viewer shows, in a buffer of
// exactly their size, on a small model: the rows come only from what the
// bytes hold (the block walk stays within dmDriverExtra and each block's
// size), and the list never holds more rows than the viewer's table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/modeldata/record.h"
#include "platform/commctrl_listview.h"
#include "platform/window.h"
#include "printer_data_model_test_support.h"
#include "profile/control_set_profil.h"
#include "profile/display_profile.h"

namespace {

struct World {
  mdtest::ModelImage image;
  std::unique_ptr<mdtest::CTestPrinterData> pd;
  std::unique_ptr<CControlSetProfil> owner;
  World() {
    image.AddHeader();
    const WORD sizes[] = {1, 9, 11};
    for (WORD i = 0; i < 3; ++i) {
      const size_t r = image.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(r + offsetof(MDMediaSizeRecord, wValueId), sizes[i]);
      image.Put<SHORT>(r + offsetof(MDMediaSizeRecord, sWidth), 2100);
      image.Put<SHORT>(r + offsetof(MDMediaSizeRecord, sLength), 2970);
    }
    pd = std::make_unique<mdtest::CTestPrinterData>();
    if (!pd->SetModelDataForTest(image.Bytes().data(), image.Size())) std::abort();
    owner = std::make_unique<CControlSetProfil>(nullptr);
    owner->SetPrinterData(pd.get());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  // The list is made for each input and destroyed with it: a window left at
  // exit would outlive the window manager's own state.
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | LVS_REPORT, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  if (!list) std::abort();
  std::vector<BYTE> bytes(data, data + size);
  {
    CDisplayProfile viewer;
    viewer.Initialize(world.owner.get(), list);
    viewer.ClearList(list);
    viewer.AddDevModeRows(list, size ? reinterpret_cast<const DEVMODEW*>(bytes.data()) : nullptr,
                          static_cast<DWORD>(bytes.size()));
    const LRESULT n = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    if (n > CDisplayProfile::kMaxRows || n != viewer.GetRowCount()) std::abort();
    viewer.ClearList(list);
  }
  DestroyWindow(list);
  return 0;
}
