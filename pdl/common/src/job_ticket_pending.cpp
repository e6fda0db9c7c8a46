// Job-ticket writers not written yet: each writes nothing until its own
// file takes it over (and removes it from here).

#include "pdl/pdl_init.h"


// Login, box and print-management lines; the command-language colour groups
void CPDLInit::SendPJL_SETVQPM2(CApiPrintJob*) {}
void CPDLInit::SendPJL_SETUSERLOGIN(CApiPrintJob*) {}
void CPDLInit::SendPJL_SETUSERBOX(CApiPrintJob*) {}
void CPDLInit::SendPJL_CARBONCOPY(CApiPrintJob*) {}
void CPDLInit::SendPJL_KQUIETMODE(CApiPrintJob*) {}
void CPDLInit::SendQuillcode_ColorSettings(CApiPrintJob*) {}
void CPDLInit::SendQuillcode_ColorAdjust(CApiPrintJob*) {}

// Status, colour and image-quality lines
void CPDLInit::SendPJL_OPMSG(CApiPrintJob*) {}
void CPDLInit::SendPJL_KSENDADDR(CApiPrintJob*) {}
void CPDLInit::SendPJL_KSENDPORT(CApiPrintJob*) {}
void CPDLInit::SendPJL_KLOCKKEY(CApiPrintJob*) {}
void CPDLInit::SendPJL_USTATUSON(CApiPrintJob*) {}
void CPDLInit::SendPJL_USTATUSOFF(CApiPrintJob*) {}
void CPDLInit::SendPJL_NOTIFYJOBNAME(CApiPrintJob*) {}
void CPDLInit::SendPJL_APPCOMMENT(CApiPrintJob*) {}
void CPDLInit::SendPJL_COLORADJUST(CApiPrintJob*) {}
void CPDLInit::SendPJL_KFEEDEDGE(CApiPrintJob*) {}
void CPDLInit::SendPJL_KMIXEDBIND(CApiPrintJob*) {}
void CPDLInit::SendPJL_KJOBSPOOLPRINT(CApiPrintJob*) {}
void CPDLInit::SendPJL_KCOLORMODE(CApiPrintJob*) {}
void CPDLInit::SendPJL_KGLOSS(CApiPrintJob*) {}
void CPDLInit::SendPJL_KHUE(CApiPrintJob*) {}
void CPDLInit::SendPJL_KSATURATION(CApiPrintJob*) {}
void CPDLInit::SendPJL_KLIGHTNESS(CApiPrintJob*) {}
void CPDLInit::SendPJL_KCONTRAST(CApiPrintJob*) {}
void CPDLInit::SendPJL_KRGBLEVEL(CApiPrintJob*) {}
void CPDLInit::SendPJL_KTRAPPING(CApiPrintJob*) {}
void CPDLInit::SendPJL_KPAGESPERSHEET(CApiPrintJob*) {}
void CPDLInit::SendPJL_KSECURITYWATERMARK(CApiPrintJob*) {}
void CPDLInit::SendPJL_KHALFSPEEDMODE(CApiPrintJob*) {}
void CPDLInit::SendPJL_KBARCODEWIDTHADJMODE(CApiPrintJob*) {}
void CPDLInit::SendPJL_KMANUALDUPLEX(CApiPrintJob*) {}
void CPDLInit::SendPJL_KPRINTGRAYS(CApiPrintJob*) {}
void CPDLInit::SendPJL_KSCREENMODE(CApiPrintJob*) {}
void CPDLInit::SendPJL_KMOIREPREVENTION(CApiPrintJob*) {}
void CPDLInit::SendPJL_KSUPERRESOLUTION(CApiPrintJob*) {}

