// Job-ticket writers not written yet: each writes nothing until its own
// file takes it over (and removes it from here).

#include "pdl/pdl_init.h"

// Device and identification lines; the virtual-mailbox commands (the
// box-storage writer of job-storage mode 7)
void CPDLInit::SendUEL(CApiPrintJob*) {}
void CPDLInit::SendQuillcode_SEM6(CApiPrintJob*) {}
void CPDLInit::SendQuillcode_SEM9(CApiPrintJob*) {}
void CPDLInit::SendPJL_TIMEOUT(CApiPrintJob*) {}
void CPDLInit::SendPJL_RDYMSG(CApiPrintJob*) {}
void CPDLInit::SendPJL_RESOLUTION(CApiPrintJob*) {}
void CPDLInit::SendPJL_BITSPERPIXEL(CApiPrintJob*) {}
void CPDLInit::SendPJL_KRESOLUTIONCONVERSION(CApiPrintJob*) {}
void CPDLInit::SendPJL_ECONOMODE(CApiPrintJob*) {}
void CPDLInit::SendPJL_ECONOMODE_LEVEL(CApiPrintJob*) {}
void CPDLInit::SendPJL_KECOPLEVEL(CApiPrintJob*) {}
void CPDLInit::SendPJL_BOOKLET(CApiPrintJob*) {}
void CPDLInit::SendPJL_INFO(CApiPrintJob*) {}
void CPDLInit::SendPJL_ISPM(CApiPrintJob*) {}
void CPDLInit::SendPJL_KPJRI(CApiPrintJob*) {}
void CPDLInit::SendPJL_ENTERLANGUAGE(CApiPrintJob*) {}
void CPDLInit::SendQuillcode_VMB(CApiPrintJob*) {}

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

// Job information lines
void CPDLInit::SendPJL_JOBINFO(CApiPrintJob*) {}

// PJL job header (full and selective) and the command-language job block
// (long and short)
void CPDLInit::SendPJLJobHeader(CApiPrintJob*) {}
void CPDLInit::SendPJLJobHeaderSelective(CApiPrintJob*) {}
void CPDLInit::SendQuillcodeJobHeader(CApiPrintJob*) {}
void CPDLInit::SendQuillcodeJobTrailer(CApiPrintJob*) {}
