// CControlSetRender: the Render tab of the device sheet (tab 20). It lists
// the printer's render modules (its "Render%d" module records), shows a few
// render switches of the printer's setup record and opens the colour
// correction values dialog. It has no private DEVMODE block: it works on the
// printer-data object's PRINTER_SETUP, which it saves when it is left.
#pragma once

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "platform/types.h"
#include "uifeat/tab_base.h"

namespace render {

inline constexpr UINT kTemplate = 171;
// Controls of the page.
enum : INT {
  kMemoryLabel = 1126, kTextLabel = 1127, kMemoryList = 1128, kFirstSwitch = 1011, kSecondSwitch = 1012,
  kTextEdit = 1129, kModuleLabel = 1050, kModuleList = 1130, kCorrectionButton = 1017,
};
// The setup's render flags (+48): bit 0 shows the render controls, bits 1
// and 2 are the two check boxes (bit 2 also enables the text box).
inline constexpr DWORD kShowControls = 1u << 0, kFirstSwitchBit = 1u << 1, kSecondSwitchBit = 1u << 2;
// The text box's field (+52): 39 characters and the terminator.
inline constexpr size_t kTextBytes = 40;
inline constexpr INT kMemorySizeCount = 6;
// The stored module number when no entry is chosen (CB_ERR as a byte).
inline constexpr BYTE kNoModule = 0xFF;

}  // namespace render

class CControlSetRender : public CAPIMainControlSet {
 public:
  CControlSetRender();
  ~CControlSetRender() override;

  void GetSize(SIZE* pSize) override;
  bool Show(HWND hParent) override;
  bool Activate(UINT) override { return m_bInitialized; }
  bool DeActivate(UINT nReason) override;
  bool IsChanged() override { return m_bInitialized; }
  bool CanApply() override { return true; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD) override {}
  CTreeList* GetSettingNodes() override { return nullptr; }

  // The page's set-up, run once; false without pdMain or setup record.
  bool InitPage();
  bool Initialized() const { return m_bInitialized != 0; }
  SIZE PageSize() const { return m_size; }

 protected:
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCommand(WPARAM wParam);
  void OpenColorCorrection();
  void FillMemoryList();
  void FillRenderModuleList();
  void SelectRenderModule();
  void StoreRenderModule();
  void ShowRenderList(bool bShow);
  void ShowRenderControls(bool bShow);
  void Show(INT nCtrlId, bool bShow);

  BYTE m_bInitialized = 0;
  INT m_nMemorySizes = render::kMemorySizeCount;
  PDMAIN* m_pdMainData = nullptr;
  PRINTER_SETUP* m_pPrinterSetupRecord = nullptr;
  DWORD m_aMemorySizes[render::kMemorySizeCount] = {};
  SIZE m_size{};
};
