// Job-ticket writers not written yet: each writes nothing until its own
// file takes it over (and removes it from here).

#include "pdl/pdl_init.h"

// Job name, job storage and box lines
void CPDLInit::SendPJL_JOBNAME(CApiPrintJob*) {}
void CPDLInit::SendPJL_DUPLEX(CApiPrintJob*) {}
void CPDLInit::SendPJL_JOBSTORAGE(CApiPrintJob*) {}

// Finishing and output lines (older variable set)
void CPDLInit::SendPJL_KJOBMANAGERCODE(CApiPrintJob*) {}
void CPDLInit::SendPJL_MJOBMANAGERCODE(CApiPrintJob*) {}
void CPDLInit::SendPJL_MTANDEM(CApiPrintJob*) {}
void CPDLInit::SendPJL_PAGEPROTECT(CApiPrintJob*) {}
void CPDLInit::SendPJL_MSORT(CApiPrintJob*) {}
void CPDLInit::SendPJL_MBOOKLET(CApiPrintJob*) {}
void CPDLInit::SendPJL_MSTAPLER(CApiPrintJob*) {}
void CPDLInit::SendPJL_MHOLEPUNCH(CApiPrintJob*) {}
void CPDLInit::SendPJL_MCOVER(CApiPrintJob*) {}
void CPDLInit::SendPJL_MINSERTTRAY(CApiPrintJob*) {}
void CPDLInit::SendPJL_MINPUT(CApiPrintJob*) {}
void CPDLInit::SendPJL_MOUTBIN(CApiPrintJob*) {}
void CPDLInit::SendPJL_MJOBPROCESS(CApiPrintJob*) {}
void CPDLInit::SendPJL_FINISH(CApiPrintJob*) {}
void CPDLInit::SendPJL_QTY(CApiPrintJob*) {}
void CPDLInit::SendPJL_OUTBIN(CApiPrintJob*) {}
void CPDLInit::SendPJL_RET(CApiPrintJob*) {}
void CPDLInit::SendPJL_MJOBRESERVE(CApiPrintJob*) {}

// Extended finishing lines
void CPDLInit::SendPJL_KOUTBIN(CApiPrintJob*) {}
void CPDLInit::SendPJL_KFOLD(CApiPrintJob*) {}
void CPDLInit::SendPJL_STAPLEOPTION(CApiPrintJob*) {}
void CPDLInit::SendPJL_STAPLEOPTIONEX(CApiPrintJob*) {}
void CPDLInit::SendPJL_KPUNCHOPTION(CApiPrintJob*) {}
void CPDLInit::SendPJL_KPUNCHOPTIONEX(CApiPrintJob*) {}
void CPDLInit::SendPJL_KROTATEDCOLLATION(CApiPrintJob*) {}
void CPDLInit::SendPJL_KCOLORPRODUCT(CApiPrintJob*) {}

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

