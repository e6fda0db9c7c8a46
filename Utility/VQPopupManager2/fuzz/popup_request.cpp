// Arbitrary mailslot messages through the popup manager's request handler
// (message 1127), as the reader thread hands them over: message boxes answer
// with their default button headless, list requests add their lines to the
// one list dialog, replies go only to local mailslots. The list dialog is
// closed after each input so every input starts from no dialog or one.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/loader.h"
#include "platform/mailslot.h"
#include "platform/msgbox.h"
#include "platform/ui_test.h"
#include "popup_manager/popup_manager.h"

namespace {

vqpopup::CListener* Listener() {
  static vqpopup::CListener* listener = [] {
    // The popup mailslot is taken here, so the reader ends at once and the
    // requests come only from the fuzzer.
    std::u16string slot;
    vqpopup::MailslotName(u"Fuzz Printer", &slot);
    static HANDLE blocker = CreateMailslotW(slot.c_str(), 0, 0, nullptr);
    (void)blocker;
    vqpopup::RegisterListenerClass(GetModuleHandleW(nullptr));
    auto* l = new vqpopup::CListener(u"Fuzz Printer", -1);
    if (!l->Create(GetModuleHandleW(nullptr))) std::abort();
    return l;
  }();
  return listener;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqpopup::CListener* l = Listener();
  // The reader's buffer: the message and two zero bytes.
  std::vector<BYTE> message(data, data + size);
  message.push_back(0);
  message.push_back(0);
  SendMessageW(l->Window(), vqpopup::kRequestMessage, reinterpret_cast<WPARAM>(message.data()),
               static_cast<LPARAM>(size));
  if (l->Busy()) std::abort();
  if (HWND dialog = vqpopup::PopupDialog()) {
    if (vqpopup::WidestLine() < 0) std::abort();
    vqpopup::DestroyPopupDialog();
    (void)dialog;
  }
  zv::ui::PumpUntilIdle();
  zv::msgbox::Clear();
  return 0;
}
