// The module that holds the templates of the job-time dialogs the
// print-time prompts show: the rendering core's model module
// ("VQUC60_%s.dll" resolved by the module manager).
#pragma once

#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

class CPrintOption;

// *phModule is the module to run the dialog with: the one loaded in the
// process under the system folder's driver path (bSystemFolder) or the
// plain name, else the one loaded here from the printer's driver folder,
// which *phLoaded then holds and the caller frees after the dialog. A
// lookup that fails for another reason than a missing module gives true
// with a null module. False when there is no module manager or the module
// cannot be found or loaded.
bool JobDialogTemplateModule(CPrinterData* pData, CPrintOption& option, bool bSystemFolder, HINSTANCE* phModule,
                             HMODULE* phLoaded);

}  // namespace zv::ui
