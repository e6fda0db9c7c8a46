#include "pdl/model_lists.h"

#include <iterator>

namespace {

using L = ModelList;

// See model_lists.h for what each list means.
constexpr ModelListEntry kTable[] = {
    {L::kOutputBinSwap, 5, 72},
    {L::kOutputBinSwap, 5, 73},
    {L::kOutputBinSwap, 5, 74},

    {L::kLandscapeStapleTwo, 4, 9},

    {L::kSource261Tray5, 4, 0},
    {L::kSource261Tray5, 4, 1},
    {L::kSource261Tray5, 4, 2},
    {L::kSource261Tray5, 4, 3},
    {L::kSource261Tray5, 4, 4},
    {L::kSource261Tray5, 4, 5},
    {L::kSource261Tray5, 4, 6},
    {L::kSource261Tray5, 4, 7},
    {L::kSource261Tray5, 4, 8},
    {L::kSource261Tray5, 4, 9},
    {L::kSource261Tray5, 4, 10},
    {L::kSource261Tray5, 4, 11},
    {L::kSource261Tray5, 4, 12},
    {L::kSource261Tray5, 4, 13},
    {L::kSource261Tray5, 4, 14},
    {L::kSource261Tray5, 4, 15},
    {L::kSource261Tray5, 5, 0},
    {L::kSource261Tray5, 5, 1},
    {L::kSource261Tray5, 5, 2},
    {L::kSource261Tray5, 5, 3},
    {L::kSource261Tray5, 5, 4},
    {L::kSource261Tray5, 5, 5},
    {L::kSource261Tray5, 5, 6},
};

}  // namespace

bool IsModelInList(ModelList list, DWORD dwGeneration, DWORD dwModelNumber) {
  for (const ModelListEntry& e : kTable)
    if (e.list == list && e.bGeneration == dwGeneration && e.wModelNumber == dwModelNumber) return true;
  return false;
}

const ModelListEntry* ModelListTable(size_t* pcEntries) {
  if (pcEntries) *pcEntries = std::size(kTable);
  return kTable;
}
