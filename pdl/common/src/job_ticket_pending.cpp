// Job-ticket writers not written yet: each writes nothing until its own
// file takes it over (and removes it from here).

#include "pdl/pdl_init.h"



// PJL job header (full and selective) and the command-language job block
// (long and short)
void CPDLInit::SendPJLJobHeader(CApiPrintJob*) {}
void CPDLInit::SendPJLJobHeaderSelective(CApiPrintJob*) {}
void CPDLInit::SendQuillcodeJobHeader(CApiPrintJob*) {}
void CPDLInit::SendQuillcodeJobTrailer(CApiPrintJob*) {}
