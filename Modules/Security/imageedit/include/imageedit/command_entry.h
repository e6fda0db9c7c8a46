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
// Copies at most size - 1 bytes of the text (itself read within `limit`
// bytes) and terminates.
void CopyCut(char* to, size_t size, const char* from, size_t limit);

// Index of MieEditParams::FieldTexts for each field type of the objects.
inline constexpr int kFieldTextOfType[10] = {
    kMieFieldCCompany, kMieFieldCDepart, kMieFieldCFaxNum, kMieFieldCName, kMieFieldComment,
    kMieFieldMCompany, kMieFieldMDepart, kMieFieldMFaxNum, kMieFieldMName, kMieFieldMTelNum,
};

// The user's documents folder + "\Morvade" (created), cut to the buffer;
// empty when the documents folder cannot be found.
void DefaultWorkFolder(char* buffer, size_t size);

}  // namespace mie
