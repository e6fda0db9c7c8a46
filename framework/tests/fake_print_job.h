// A print job for the drawing objects' tests: it answers a render object the
// test sets, hands pens the brushes a test function makes, and otherwise
// answers null, false or 0.
#pragma once

#include <functional>

#include "framework/drawing/pen_brush_source.h"
#include "framework/print_job_api.h"

// Stands in for a whole print job, so drawing objects can run without a printer. One object serves
// both as the job and as the place where pens look up brushes. A test fills in the public fields,
// hands the object to the code under test, and afterwards reads the counter. The getters backed by
// a field return what it holds at that moment, so a test may change a field between two calls. The
// setters drop their argument, and the getters beside them keep their fixed answers.
class CFakePrintJob : public CApiPrintJob, public CApiPenBrushSource {
 public:
  // The job neither creates nor deletes this object. The test owns it and must keep it alive while
  // the code under test may still ask for it.
  CApiRender* pRender = nullptr;
  CApiPoster* pPoster = nullptr;  // the poster feature set it answers
  BYTE bSuppressed = 0;           // what IsOutputSuppressed answers
  int nPreviewPingStops = 0;      // StopPreviewPing calls
  // May stay empty. FindBrush checks for that before the call, because calling an empty
  // std::function throws std::bad_function_call.
  std::function<CApiObjBrush*(COLORREF, CApiObjBitmap*)> findBrush;

  // Colour and target bitmap reach the test's function unchanged, so the function can also record
  // what a pen asked for. Without a function the pen gets null, which is how a failed lookup is
  // played.
  CApiObjBrush* FindBrush(COLORREF color, CApiObjBitmap* pTarget) override {
    return findBrush ? findBrush(color, pTarget) : nullptr;
  }

  // The bytes are dropped and the caller sees a failed write.
  BOOL WritePrinterData(const void*, DWORD) override { return FALSE; }
  PrinterHandleRef* GetPrinterHandleRef() override { return nullptr; }
  JOB_INFO_1W* GetJobInfo1() override { return nullptr; }
  JOB_INFO_2W* GetJobInfo2() override { return nullptr; }
  LPWSTR GetDocumentName() override { return nullptr; }
  INT GetPageNumber() override { return 0; }
  DWORD SetPassThroughMode(DWORD) override { return 0; }
  DWORD GetPassThroughMode() override { return 0; }
  bool IsPageTransformed() override { return false; }
  PageTransform* GetPageTransform() override { return nullptr; }
  DWORD GetPlatform() override { return 0; }
  DWORD* GetPageState() override { return nullptr; }
  DWORD GetDocumentValue() override { return 0; }
  // Returns the job itself so that chained calls go on. The value is not kept: after
  // SetDocumentValue(5), GetDocumentValue still answers 0.
  CApiPrintJob* SetDocumentValue(DWORD) override { return this; }
  CApiPDL* GetPdlObject() override { return nullptr; }
  CApiRender* GetRenderObject() override { return pRender; }
  CApiPrinterData* GetPrinterData() override { return nullptr; }
  CPointerArray<CApiCommonFeatureSet*>* GetFeatureSets() override { return nullptr; }
  CApiPoster* GetPosterFeatureSet() override { return pPoster; }
  CApiCommonFeatureSet* GetSecurityFeatureSet() override { return nullptr; }
  CApiObjBitmap* GetPageSurface() override { return nullptr; }
  CApiObjBitmap* GetOverrideSurface() override { return nullptr; }
  CApiObjBitmap* GetTargetSurface() override { return nullptr; }
  CApiPrintJob* SetOverrideSurface(CApiObjBitmap*) override { return this; }
  DWORD StartPageBuffer() override { return 0; }
  DWORD IsPageBuffering() override { return 0; }
  void ReplayPageBuffer(LONG, LONG, LONG, DWORD) override {}
  INT* GetOrderTable() override { return nullptr; }
  CApiObjBitmap* CreateBitmapObject(DWORD) override { return nullptr; }
  CApiObjBrush* CreateBrushObject(DWORD) override { return nullptr; }
  CApiObjFont* CreateFontObject(DWORD) override { return nullptr; }
  CApiObjPath* CreatePathObject(DWORD) override { return nullptr; }
  CApiObjPen* CreatePenObject(DWORD) override { return nullptr; }
  CApiObjRegion* CreateRegionObject(DWORD) override { return nullptr; }
  // On false the output buffer and length are left untouched, so a caller goes on with whatever it
  // put there beforehand.
  bool GetRegistryData(HKEY, LPCSTR, LPCSTR, LPVOID, LPDWORD) override { return false; }
  bool SetRegistryData(HKEY, LPCSTR, LPCSTR, DWORD, const void*, DWORD, bool) override { return false; }
  bool GetDeleteRegistryData(LPCWSTR, LPCWSTR, LPVOID, LPDWORD) override { return false; }
  bool GetDeleteRegistryData2(LPCWSTR, LPCWSTR, LPVOID, LPDWORD) override { return false; }
  void DevModeChanged() override {}
  DWORD SendQueuedPassThrough() override { return 0; }
  void CreateEncodeTempFile() override {}
  INT SendEncodedFile() override { return 0; }
  WORD GetSpareWord() override { return 0; }
  PageOrderEntry* GetPageList() override { return nullptr; }
  bool IsModelListedPaper() override { return false; }
  BOOL FlushPrinterData() override { return FALSE; }
  INT GetTaggedData(INT, void*) override { return 0; }
  BYTE SetDryReplay(DWORD) override { return 0; }
  DWORD IsDryReplay() override { return 0; }
  CApiPrintJob* SetPageNumber(INT) override { return this; }
  CApiPrintJob* SetSurfaceReset(bool) override { return this; }
  // Does not write bSuppressed. A test that wants another answer from IsOutputSuppressed has to
  // set the field directly.
  CApiPrintJob* SetOutputSuppressed(BYTE) override { return this; }
  BYTE IsOutputSuppressed() override { return bSuppressed; }
  CApiPrintJob* SetUserFlag(BYTE) override { return this; }
  BYTE GetUserFlag() override { return 0; }
  DWORD StartPreviewPing() override { return 0; }
  // Counts stops alone. StartPreviewPing leaves the counter as it is, so the number is not a
  // balance of starts and stops.
  void StopPreviewPing() override { ++nPreviewPingStops; }
  HANDLE GetPreviewPipe() override { return nullptr; }
  SHORT ForcePortrait() override { return 0; }
  DEVMODEW* RestoreOrientation(SHORT) override { return nullptr; }
  CApiObjGlyph* FindGlyphObject(DWORD, DWORD) override { return nullptr; }
  CApiObjTtf* FindTtfObject(DWORD) override { return nullptr; }
  CApiPrintJob* SetColorPageCount(DWORD) override { return this; }
  DWORD GetColorPageCount() override { return 0; }
  CApiPrintJob* SetMonoPageCount(DWORD) override { return this; }
  DWORD GetMonoPageCount() override { return 0; }
};
