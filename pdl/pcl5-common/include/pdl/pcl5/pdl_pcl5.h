// CPdlPcl5: what the PCL5c and PCL5e emitters share. The job's CApiPDL
// object with the PDL framework base (CPDLInit); the derived emitter owns
// its command writer and hands it over here.
//
// The drawing and text slots write nothing and return 0 for now; the slots
// for hooks the PCL5 modules do not take answer as a module without them.
#pragma once

#include "framework/pdl_module_api.h"
#include "pdl/pcl5/pcl5_writer.h"
#include "pdl/pdl_init.h"
#include "platform/types.h"

class CPdlPcl5 : public CApiPDL, public CPDLInit {
 public:
  ~CPdlPcl5() override;

  void SetPrintJob(CApiPrintJob* pJob) override;
  void DevModeChanged() override;
  void SetPdlIndex(INT nIndex) override { m_nPdlIndex = nIndex; }
  INT GetPdlIndex() override { return m_nPdlIndex; }

  INT EmitStartDoc(INT nPhase) override;
  INT EmitStartPage(INT nPhase, ULONGLONG qwPage) override;
  INT EmitEndPage(INT nPhase, BYTE bEndOfPage) override;
  INT EmitEndDoc(INT nPhase) override;
  INT EmitTextOut(INT, TextOutEvent*) override { return 0; }
  INT EmitStretchBlt(INT, StretchBltEvent*, INT) override { return 0; }
  INT EmitBitBlt(INT, BitBltEvent*) override { return 0; }
  INT EmitPatBlt(INT, PatBltEvent*) override { return 0; }
  INT EmitLineTo(INT, LineToEvent*) override { return 0; }
  INT EmitFillRect(INT, FillRectEvent*) override { return 0; }
  INT EmitFillPath(INT, FillPathEvent*) override { return 0; }
  INT EmitStrokePath(INT, StrokePathEvent*) override { return 0; }
  INT EmitStrokeAndFillPath(INT, StrokeAndFillPathEvent*) override { return 0; }
  INT EmitPassThrough(INT nPhase, LPVOID pRecord) override;
  INT EmitDownloadTpdlFont(INT, LPVOID) override { return 0; }
  INT EmitScanLines(INT, ScanLinesEvent*) override { return 0; }

  bool NotifyPlugInDraw(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) override;
  bool NotifyPlugInDraw2(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool EnterDeviceSpaceA() override { return true; }
  INT LeaveDeviceSpaceA() override { return 0; }
  bool CapabilityA() override { return false; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return true; }
  INT LeaveDeviceSpaceB() override { return 0; }
  bool EnterDeviceSpaceC() override { return true; }
  INT LeaveDeviceSpaceC() override { return 0; }
  void PrepareStartDoc() override {}
  bool NotifyPlugInDraw3(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool EnterDeviceSpaceD() override { return true; }
  void LeaveDeviceSpaceD() override {}
  bool IsColorPage() override { return m_bColorPage; }
  void SetBrightnessContrast(INT nBrightness, INT nContrast) override {
    m_nBrightness = nBrightness;
    m_nContrast = nContrast;
  }

  CPcl5Writer& Writer() { return m_writer; }
  CApiRender* m_pRender = nullptr;
  INT m_nPdlIndex = 0;
  INT m_nBrightness = 0;
  INT m_nContrast = 0;
  bool m_bColorPage = false;

 protected:
  CPdlPcl5(DWORD dwPdlId, CPcl5Writer& writer);

 private:
  CPcl5Writer& m_writer;
};
