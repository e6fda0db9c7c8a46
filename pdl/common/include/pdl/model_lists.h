// Fixed model lists of the finishing and tray mapping. A model is named by
// its generation (model header +194 bits 5-8, ModelHeaderWords::DeviceClass)
// and its model number (ModelHeaderWords::Family: the word at +250 when
// ExtGroupIDFlag is set, else +194 bits 9-12).
//
// The lists are data, kept here in one table so that a new device needs a
// new row and no new code:
//
// - kModelListOutputBinSwap: models whose output bins 72, 71 and 62 deliver
//   the sheets turned, so the finishing orientation is turned once more.
//   These are models with ExtGroupIDFlag (model numbers above 15): generation
//   5, model numbers 72, 73 and 74.
// - kModelListLandscapeStapleTwo: the model whose staple position 2 on a
//   landscape page without a feed edge lies on the other long edge:
//   generation 4, model number 9.
// - kModelListSource261Tray5: the models on which paper source 261 is the
//   fifth tray (media-source code 105 instead of 106): generation 4, model
//   numbers 0-15, and generation 5, model numbers 0-6. The fixture model
//   ZV-C4535 (generation 5, model number 0) is one of them.
#pragma once

#include <cstddef>

#include "platform/types.h"

enum class ModelList : BYTE {
  kOutputBinSwap = 0,
  kLandscapeStapleTwo = 1,
  kSource261Tray5 = 2,
};

struct ModelListEntry {
  ModelList list;
  BYTE bGeneration;
  WORD wModelNumber;
};

// True when (generation, model number) is a row of that list.
bool IsModelInList(ModelList list, DWORD dwGeneration, DWORD dwModelNumber);

// The whole table, for tests and tools that show it.
const ModelListEntry* ModelListTable(size_t* pcEntries);
