// A test model's flag words set and cleared by the flags' names
// (framework/model_header.h). The model is a fixture's struct holding the
// flag words it writes into its header, as DWORD members h190, h194, ...
// h218 (each only when the fixture has it).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "framework/model_header.h"
#include "platform/types.h"

namespace mdtest {

// The fixture's flag word of the header offset; null when it has none.
// The one place that maps a fixture's word to its offset.
template <typename Words>
DWORD* FlagWordOf(Words& m, DWORD offset) {
  switch (offset) {
    case 190: if constexpr (requires { &Words::h190; }) return &(m.*&Words::h190); break;
    case 194: if constexpr (requires { &Words::h194; }) return &(m.*&Words::h194); break;
    case 198: if constexpr (requires { &Words::h198; }) return &(m.*&Words::h198); break;
    case 202: if constexpr (requires { &Words::h202; }) return &(m.*&Words::h202); break;
    case 206: if constexpr (requires { &Words::h206; }) return &(m.*&Words::h206); break;
    case 210: if constexpr (requires { &Words::h210; }) return &(m.*&Words::h210); break;
    case 214: if constexpr (requires { &Words::h214; }) return &(m.*&Words::h214); break;
    case 218: if constexpr (requires { &Words::h218; }) return &(m.*&Words::h218); break;
    default: break;
  }
  return nullptr;
}

// Sets (or clears) the flag in the fixture's model; a flag whose word the
// fixture does not write fails the test.
template <typename Words>
void SetFlag(Words& m, ModelHeaderFlag flag, bool bOn = true) {
  DWORD* pWord = FlagWordOf(m, flag.offset);
  if (!pWord) {
    ADD_FAILURE() << "the test model has no flag word at +" << flag.offset;
    return;
  }
  if (bOn)
    *pWord |= 1u << flag.bit;
  else
    *pWord &= ~(1u << flag.bit);
}

// A test case's flags: the list it sets, and whether it lists a flag.
using FlagList = std::vector<ModelHeaderFlag>;

template <typename Words>
void SetFlags(Words& m, const FlagList& flags) {
  for (const ModelHeaderFlag& flag : flags) SetFlag(m, flag);
}

inline bool Lists(const FlagList& flags, ModelHeaderFlag flag) {
  for (const ModelHeaderFlag& f : flags)
    if (f.offset == flag.offset && f.bit == flag.bit) return true;
  return false;
}

// The flag word at `offset` that holds just the listed flags of that word.
inline DWORD WordOf(const FlagList& flags, DWORD offset) {
  DWORD word = 0;
  for (const ModelHeaderFlag& f : flags)
    if (f.offset == offset) word |= 1u << f.bit;
  return word;
}

// Sets a field of bits `shift` up (`mask` wide) in the fixture's flag word
// at `offset`; a word the fixture does not write fails the test.
template <typename Words>
void SetWordField(Words& m, DWORD offset, unsigned shift, DWORD mask, DWORD value) {
  DWORD* pWord = FlagWordOf(m, offset);
  if (!pWord) {
    ADD_FAILURE() << "the test model has no flag word at +" << offset;
    return;
  }
  *pWord = (*pWord & ~(mask << shift)) | ((value & mask) << shift);
}

// Sets a field of several bits (model_header.h) in the fixture's model.
template <typename Words>
void SetBits(Words& m, ModelHeaderBits bits, DWORD value) {
  SetWordField(m, bits.offset, bits.shift, bits.mask, value);
}

// A bit of the flag word at +190 that no element of the model file sets (0
// in every built header): a non-empty word without the colour bit.
inline constexpr ModelHeaderFlag kUnassignedFlag{190, 1};

// The custom-UI (device) code, bits 7-14 of the word at 202.
template <typename Words>
void SetDeviceCode(Words& m, DWORD code) {
  SetWordField(m, 202, 7, 0xFFu, code);
}

// The model code (the low five bits of the word at 194) and the device
// class (bits 5-8 of that word).
template <typename Words>
void SetModelCode(Words& m, DWORD code) {
  SetBits(m, model_header::kOemNumberBits, code);
}
template <typename Words>
void SetDeviceClass(Words& m, DWORD deviceClass) {
  SetBits(m, model_header::kDeviceClassBits, deviceClass);
}

// The colour model byte (device depth), the top byte of the word at 202.
template <typename Words>
void SetColorModelByte(Words& m, DWORD value) {
  SetWordField(m, 202, 24, 0xFFu, value);
}

// Writes the flag words the fixture has into the header record at `at` of
// a model image (mdtest::ModelImage); the words it lacks stay as they are.
template <typename Image, typename Words>
void PutFlagWords(Image& image, size_t at, const Words& m) {
  for (DWORD offset = 190; offset <= 218; offset += 4)
    if (const DWORD* pWord = FlagWordOf(const_cast<Words&>(m), offset)) image.template Put<DWORD>(at + offset, *pWord);
}

}  // namespace mdtest
