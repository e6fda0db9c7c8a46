// A PDL module of the job-ticket writer's tests ("ZvTicketPdl.DLL"):
// GetClass("CTicketPdl") makes a PCL5e-like emitter that writes the full PJL
// job header and the long command-language block through the job at its
// start of document (phase 1) and nothing else.
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "pdl/pdl_init.h"
#include "platform/loader.h"

namespace {

// Only EmitStartDoc writes, through the header writers the class inherits. The other Emit methods
// return 0 without touching the job, so whatever a test captures from this emitter comes from the
// start of document.
class CTicketPdl final : public CApiPDL, public CPDLInit {
 public:
  // Set at construction, so the id is in place before a header can be written.
  CTicketPdl() { m_dwPdlId = kPdlIdPcl5e; }
  void SetPrintJob(CApiPrintJob* pJob) override { m_pJob = pJob; }
  void DevModeChanged() override {}
  void SetPdlIndex(INT n) override { m_nIndex = n; }
  INT GetPdlIndex() override { return m_nIndex; }
  INT EmitStartDoc(INT nPhase) override {
    // Another phase, or a call before SetPrintJob, writes nothing and still returns 0. The PJL
    // header must go out ahead of the command-language block.
    if (nPhase == 1 && m_pJob) {
      SendPJLJobHeader(m_pJob);
      SendQuillcodeJobHeader(m_pJob);
    }
    return 0;
  }
  INT EmitStartPage(INT, ULONGLONG) override { return 0; }
  INT EmitEndPage(INT, BYTE) override { return 0; }
  INT EmitEndDoc(INT) override { return 0; }
  INT EmitTextOut(INT, TextOutEvent*) override { return 0; }
  INT EmitStretchBlt(INT, StretchBltEvent*, INT) override { return 0; }
  INT EmitBitBlt(INT, BitBltEvent*) override { return 0; }
  INT EmitPatBlt(INT, PatBltEvent*) override { return 0; }
  INT EmitLineTo(INT, LineToEvent*) override { return 0; }
  INT EmitFillRect(INT, FillRectEvent*) override { return 0; }
  INT EmitFillPath(INT, FillPathEvent*) override { return 0; }
  INT EmitStrokePath(INT, StrokePathEvent*) override { return 0; }
  INT EmitStrokeAndFillPath(INT, StrokeAndFillPathEvent*) override { return 0; }
  INT EmitPassThrough(INT, LPVOID) override { return 0; }
  INT EmitDownloadTpdlFont(INT, LPVOID) override { return 0; }
  INT EmitScanLines(INT, ScanLinesEvent*) override { return 0; }
  bool NotifyPlugInDraw(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool NotifyPlugInDraw2(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool EnterDeviceSpaceA() override { return false; }
  INT LeaveDeviceSpaceA() override { return 0; }
  bool CapabilityA() override { return false; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return false; }
  INT LeaveDeviceSpaceB() override { return 0; }
  bool EnterDeviceSpaceC() override { return false; }
  INT LeaveDeviceSpaceC() override { return 0; }
  void PrepareStartDoc() override {}
  bool NotifyPlugInDraw3(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool EnterDeviceSpaceD() override { return false; }
  void LeaveDeviceSpaceD() override {}
  bool IsColorPage() override { return false; }
  void SetBrightnessContrast(INT, INT) override {}

 private:
  CApiPrintJob* m_pJob = nullptr;
  INT m_nIndex = 0;
};

}  // namespace

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD) {
  const char kName[] = "CTicketPdl";
  if (!pszClassName) return nullptr;
  // The terminator is compared too, 11 characters for a 10-letter name: "CTicketPdl2" is refused
  // at its last character, and a shorter name ends the loop at its own terminator, before anything
  // past it is read.
  for (size_t i = 0; i < sizeof kName; ++i)
    if (pszClassName[i] != kName[i]) return nullptr;
  // With two bases, the pointer is cast to CApiPDL* before it becomes void*, and the caller must
  // convert it back to that same type. Each call makes a new object that this module never
  // deletes.
  return static_cast<CApiPDL*>(new CTicketPdl());
}
