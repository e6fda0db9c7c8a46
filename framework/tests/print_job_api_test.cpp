// The print job's interface keeps every operation at its place in the table
// of virtual operations: modules built separately call them by position.
#include "framework/print_job_api.h"

#include <gtest/gtest.h>

#include "vtable_slots.h"

namespace {

using zv::test::ExpectConsecutiveSlots;

TEST(PrintJobApiSlots, EveryOperationInOrder) {
  ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiPrintJob, WritePrinterData),
          ZV_SLOT_OF(CApiPrintJob, GetPrinterHandleRef),
          ZV_SLOT_OF(CApiPrintJob, GetJobInfo1),
          ZV_SLOT_OF(CApiPrintJob, GetJobInfo2),
          ZV_SLOT_OF(CApiPrintJob, GetDocumentName),
          ZV_SLOT_OF(CApiPrintJob, GetPageNumber),
          ZV_SLOT_OF(CApiPrintJob, SetPassThroughMode),
          ZV_SLOT_OF(CApiPrintJob, GetPassThroughMode),
          ZV_SLOT_OF(CApiPrintJob, IsPageTransformed),
          ZV_SLOT_OF(CApiPrintJob, GetPageTransform),
          ZV_SLOT_OF(CApiPrintJob, GetPlatform),
          ZV_SLOT_OF(CApiPrintJob, GetPageState),
          ZV_SLOT_OF(CApiPrintJob, GetDocumentValue),
          ZV_SLOT_OF(CApiPrintJob, SetDocumentValue),
          ZV_SLOT_OF(CApiPrintJob, GetPdlObject),
          ZV_SLOT_OF(CApiPrintJob, GetRenderObject),
          ZV_SLOT_OF(CApiPrintJob, GetPrinterData),
          ZV_SLOT_OF(CApiPrintJob, GetFeatureSets),
          ZV_SLOT_OF(CApiPrintJob, GetPosterFeatureSet),
          ZV_SLOT_OF(CApiPrintJob, GetSecurityFeatureSet),
          ZV_SLOT_OF(CApiPrintJob, GetPageSurface),
          ZV_SLOT_OF(CApiPrintJob, GetOverrideSurface),
          ZV_SLOT_OF(CApiPrintJob, GetTargetSurface),
          ZV_SLOT_OF(CApiPrintJob, SetOverrideSurface),
          ZV_SLOT_OF(CApiPrintJob, StartPageBuffer),
          ZV_SLOT_OF(CApiPrintJob, IsPageBuffering),
          ZV_SLOT_OF(CApiPrintJob, ReplayPageBuffer),
          ZV_SLOT_OF(CApiPrintJob, GetOrderTable),
          ZV_SLOT_OF(CApiPrintJob, CreateBitmapObject),
          ZV_SLOT_OF(CApiPrintJob, CreateBrushObject),
          ZV_SLOT_OF(CApiPrintJob, CreateFontObject),
          ZV_SLOT_OF(CApiPrintJob, CreatePathObject),
          ZV_SLOT_OF(CApiPrintJob, CreatePenObject),
          ZV_SLOT_OF(CApiPrintJob, CreateRegionObject),
          ZV_SLOT_OF(CApiPrintJob, GetRegistryData),
          ZV_SLOT_OF(CApiPrintJob, SetRegistryData),
          ZV_SLOT_OF(CApiPrintJob, GetDeleteRegistryData),
          ZV_SLOT_OF(CApiPrintJob, GetDeleteRegistryData2),
          ZV_SLOT_OF(CApiPrintJob, DevModeChanged),
          ZV_SLOT_OF(CApiPrintJob, SendQueuedPassThrough),
          ZV_SLOT_OF(CApiPrintJob, CreateEncodeTempFile),
          ZV_SLOT_OF(CApiPrintJob, SendEncodedFile),
          ZV_SLOT_OF(CApiPrintJob, GetSpareWord),
          ZV_SLOT_OF(CApiPrintJob, GetPageList),
          ZV_SLOT_OF(CApiPrintJob, IsModelListedPaper),
          ZV_SLOT_OF(CApiPrintJob, FlushPrinterData),
          ZV_SLOT_OF(CApiPrintJob, GetTaggedData),
          ZV_SLOT_OF(CApiPrintJob, SetDryReplay),
          ZV_SLOT_OF(CApiPrintJob, IsDryReplay),
          ZV_SLOT_OF(CApiPrintJob, SetPageNumber),
          ZV_SLOT_OF(CApiPrintJob, SetSurfaceReset),
          ZV_SLOT_OF(CApiPrintJob, SetOutputSuppressed),
          ZV_SLOT_OF(CApiPrintJob, IsOutputSuppressed),
          ZV_SLOT_OF(CApiPrintJob, SetUserFlag),
          ZV_SLOT_OF(CApiPrintJob, GetUserFlag),
          ZV_SLOT_OF(CApiPrintJob, StartPreviewPing),
          ZV_SLOT_OF(CApiPrintJob, StopPreviewPing),
          ZV_SLOT_OF(CApiPrintJob, GetPreviewPipe),
          ZV_SLOT_OF(CApiPrintJob, ForcePortrait),
          ZV_SLOT_OF(CApiPrintJob, RestoreOrientation),
          ZV_SLOT_OF(CApiPrintJob, FindGlyphObject),
          ZV_SLOT_OF(CApiPrintJob, FindTtfObject),
          ZV_SLOT_OF(CApiPrintJob, SetColorPageCount),
          ZV_SLOT_OF(CApiPrintJob, GetColorPageCount),
          ZV_SLOT_OF(CApiPrintJob, SetMonoPageCount),
          ZV_SLOT_OF(CApiPrintJob, GetMonoPageCount),
      },
      2);
  EXPECT_EQ(zv::test::SlotOf(&CApiPrintJob::GetMonoPageCount), static_cast<size_t>(kApiPrintJobOperationCount));
}

}  // namespace
