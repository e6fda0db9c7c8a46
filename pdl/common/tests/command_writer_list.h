// Every command-language writer of CPDLInit, for the tests and the fuzz
// target that run them all.
#pragma once

#include "pdl/pdl_init.h"

using CommandWriter = void (CPDLInit::*)(CApiPrintJob*);

// Each entry is a pointer to a member function with the same signature, so a loop can call it on
// one object as (init.*writer)(&job). A renamed writer stops the build here, but a newly added one
// is silently left out of those loops until it is entered in this table. Being inline constexpr,
// the array may be included in several source files without a duplicate definition.
inline constexpr CommandWriter kCommandWriters[] = {
    &CPDLInit::SendQuillcode_Begin, &CPDLInit::SendQuillcode_End, &CPDLInit::SendQuillcode_SCG,
    &CPDLInit::SendQuillcode_RPG, &CPDLInit::SendQuillcode_JOBT, &CPDLInit::SendQuillcode_STM,
    &CPDLInit::SendQuillcode_CRES, &CPDLInit::SendQuillcode_SMNT0, &CPDLInit::SendQuillcode_SPSZ0,
    &CPDLInit::SendQuillcode_F_OF, &CPDLInit::SendQuillcode_F_ON, &CPDLInit::SendQuillcodeReset,
    &CPDLInit::SendQuillcode_JOG, &CPDLInit::SendQuillcode_RCLT, &CPDLInit::SendQuillcode_RES,
    &CPDLInit::SendQuillcode_CCPY_E, &CPDLInit::SendQuillcode_CCPY_D, &CPDLInit::SendQuillcode_ENDC,
    &CPDLInit::SendQuillcode_TERM, &CPDLInit::SendQuillcode_NoScreen, &CPDLInit::SendQuillcode_CMOD,
    &CPDLInit::SendQuillcode_SMNT, &CPDLInit::SendQuillcode_SCRN, &CPDLInit::SendQuillcode_GRAY,
    &CPDLInit::SendQuillcode_GLOS, &CPDLInit::SendQuillcode_MCLR, &CPDLInit::SendQuillcode_LGHT1,
    &CPDLInit::SendQuillcode_LGHT0, &CPDLInit::SendQuillcode_SATU, &CPDLInit::SendQuillcode_RGBL,
    &CPDLInit::SendQuillcode_HUE, &CPDLInit::SendQuillcode_CustomColorSpace, &CPDLInit::SendQuillcode_SIR,
    &CPDLInit::SendQuillcode_ACNT, &CPDLInit::SendQuillcodeCommentPaper,
    &CPDLInit::SendQuillcodeCommentMediaType,
};
