// Option-name mappings: from the DEVMODE's and the model data's codes for
// paper sizes, media types, paper sources and output bins to the words of the
// driver's Print Schema vocabulary (an index into a name table and whether
// the word is in the private namespace), and the N-up grid of a DEVMODE.
#pragma once

#include <cstddef>

#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "platform/devmode.h"
#include "platform/types.h"

namespace pt {

inline constexpr size_t kMediaSizeNameCount = 62;
inline constexpr size_t kMediaTypeNameCount = 28;
inline constexpr size_t kInputBinNameCount = 27;
inline constexpr size_t kOutputBinNameCount = 90;

// The name tables, in index order. Output-bin entries 11 to 15 are words of
// the vocabulary that no mapping selects; they stay null here.
extern const char16_t* const kMediaSizeNames[kMediaSizeNameCount];
extern const char16_t* const kMediaTypeNames[kMediaTypeNameCount];
extern const char16_t* const kInputBinNames[kInputBinNameCount];
extern const char16_t* const kOutputBinNames[kOutputBinNameCount];

// Output-bin kinds for the capabilities writers.
enum OutputBinKind : int { kBinTray = 0, kBinFinisher = 1, kBinMailbox = 2, kBinBulk = 3, kBinStacker = 4 };

inline constexpr int kNoMailbox = -1;

}  // namespace pt

// The media-size word of a DEVMODE paper code; an unknown code gives
// NorthAmericaLetter for the languages 1033, 3084 and 4105, else ISOA4.
int PaperSizeToMediaSizeIndex(int nPaperSize, int* pbPrivate, LANGID wLang);
// The media-type word; an unknown code gives Unspecified (private) when bit
// 27 of model header +210 is set and the PDL class is 0, 1, 2, 3, 4, 7, 11
// or 13, else AutoSelect.
int MediaTypeToMediaTypeIndex(int nMediaType, int* pbPrivate, const ModelHeaderWords& header, BYTE bPdlClass);
// The input-bin word of a paper source; an unknown code gives the fallback
// in psk.
int PaperSourceToInputBinIndex(int nSource, int* pbPrivate, int nFallback, const ModelHeaderWords& header);
// The output-bin word and its kind (always private); mailbox 1 to 6 picks the
// numbered DestMailbox2FU/FD words for codes 61 and 62.
int OutputBinToOutputBinIndex(int nBin, int* pnKind, int* pbPrivate, int nMailbox);

// Page columns and rows of the N-up grid (1 when either argument is missing).
int NupColumnCount(const DEVMODEW* pDevMode, const PDMAIN* pMain);
int NupRowCount(const DEVMODEW* pDevMode, const PDMAIN* pMain);
