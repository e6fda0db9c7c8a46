// The popup manager's start-up, message loop and ending.
#include "platform/handles.h"
#include "platform/threads.h"
#include "popup_manager/popup_manager.h"

namespace vqpopup {

int RunPopupManager(std::u16string_view commandLine, HINSTANCE instance) {
  const int timeOut = ParseTimeOut(commandLine);
  std::u16string name;
  if (!ParsePrinterName(commandLine, &name)) return 0;
  // A name that does not fit the mutex or the mailslot ends the program.
  std::u16string mutexName, slotName;
  if (name.size() > kNameUnits - 1 || !MutexName(name, &mutexName) || !MailslotName(name, &slotName)) return 0;
  CListener listener(name, timeOut);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName.c_str());
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return 0;
  }
  RegisterListenerClass(instance);
  if (!listener.Create(instance)) {
    if (mutex) CloseHandle(mutex);
    return 0;
  }
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (mutex) CloseHandle(mutex);
  DestroyPopupDialog();
  return 0;
}

}  // namespace vqpopup
