// The editor library's entries: the command block of VQIEProcess turned into
// the parameter block of the other three, the default work folder, and the
// measure and draw of a drawing for a caller.
#pragma once

#include <cstddef>

#include "framework/image_editor_api.h"

namespace mie {

int ProcessCommand(MieCommandBlock* block);
int DoEdit(MieEditParams* params);
int DrawFile(MieEditParams* params);
int CreateDefaultTemplate(MieEditParams* params, const char* templateList, const char* outputFolder);
// The user's documents folder + "\Morvade" (created), cut to the buffer;
// empty when the documents folder cannot be found.
void DefaultWorkFolder(char* buffer, size_t size);

}  // namespace mie
