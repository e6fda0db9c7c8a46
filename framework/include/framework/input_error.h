// The sheet's input-error mark. A tab that warned about an entry and
// refused to be left over it marks its page in the UI manager (the manager's
// tab flag); once the page is left the mark is cleared again. The profile
// commands show nothing while the mark is set, because the settings they
// would save or replace are not the ones on the screen.
#pragma once

#include "framework/ctrlset_collection_api.h"
#include "framework/ui_manager_api.h"

namespace input_error {

// Sets (bError) or clears the mark through the tab's collection; nothing
// without a collection or UI manager.
inline void SetInputError(CApiCtrlSetCollection* pHost, bool bError) {
  CApiUIManager* pManager = pHost ? pHost->GetUIManager() : nullptr;
  if (pManager) pManager->SetTabFlag(bError);
}

// True while a tab of the current page has the mark set.
inline bool HasInputError(CApiCtrlSetCollection* pHost) {
  CApiUIManager* pManager = pHost ? pHost->GetUIManager() : nullptr;
  return pManager && pManager->GetTabFlag();
}

}  // namespace input_error
