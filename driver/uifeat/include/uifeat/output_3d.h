// The output-device 3-D picture of the preview panel: the printer drawn by
// the 3-D device view library with the job's output tray lit, rendered into
// a bitmap-file image in memory, with a cache file in the driver folder and
// per-user cache values ("Output3DBmpName", "Output3DOptions",
// "Output3DBmpSize"; "Output3DHighLight" in the printer data, per user on
// a client). The panel makes one COutput3D for every output-device update,
// builds it, shows its image and destroys it at the next update.
//
// Below the object, its decisions: the camera of a model, the highlight
// mask of an output bin, of a mailbox tray and of the default tray. Masks
// are bit numbers: T is bit 28 alone, T+k bit 28 with bit k.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/printer_common_data.h"
#include "framework/ui/base_dlg.h"
#include "framework/view3d_api.h"
#include "platform/types.h"
#include "uifeat/picture_cache.h"
#include "uifeat/view3d_binding.h"

class CPrinterData;
struct PDMAIN;
struct PRINTER_SETUP;

namespace zv::uifeat {

inline constexpr DWORD kOutputHighlightT = 1u << 28;
inline constexpr DWORD OutputT(unsigned k) { return kOutputHighlightT | (1u << k); }

// The camera of the output picture: the view turned to the left side
// first, then a distance, or the camera's three values alone.
struct OutputCamera {
  bool bLeft = false;
  bool bDistance = false;
  float fDistance = 0.0f;
  bool bCamera = false;
  float f1 = 0.0f, f2 = 0.0f, f3 = 0.0f;
};
// False for a model without an entry.
bool OutputCameraFor(DWORD dwClass, DWORD dwFamily, OutputCamera* pCamera);

// The output bins whose highlight is a mailbox tray's.
bool IsMailboxBin(WORD wBinId);

// What an output bin highlights: a mask of its own (0 for a bin without a
// row), or the mailbox rule (number 0) or the default tray rule.
enum class BinHighlight { kMask, kMailbox, kDefaultTray };
// wStaple: pdMain's staple word (its low byte and bits 8 and 9 pick the
// mask of bins 25 and 63).
BinHighlight OutputBinMaskFor(WORD wBinId, DWORD dwClass, DWORD dwFamily, WORD wStaple, DWORD* pdwMask);

// The five model flags of the mailbox rule; installedKinds: the kinds of
// the installed device options in table order.
struct MailboxFlags {
  bool A = false, B = false, C = false, D = false, E = false;
};
MailboxFlags MailboxFlagsFor(DWORD dwClass, DWORD dwFamily, const std::vector<WORD>& installedKinds);
// The mask of mailbox number n; false: no highlight call (16 and above).
// bMailboxBit: the mailbox bit of pdMain (its word at +402, bit 12).
bool MailboxMaskFor(WORD n, bool bMailboxBit, const MailboxFlags& flags, DWORD* pdwMask);

// The default tray rule's masks, one a highlight call in order (the last
// one stays).
std::vector<DWORD> DefaultTrayMasks(DWORD dwClass, DWORD dwFamily, const std::vector<WORD>& installedKinds);

class COutput3D : public BaseDlg, public CPrinterCommonData {
 public:
  static constexpr COLORREF kFirstColour = 0xFFFFFF, kSecondColour = 0xB4E119;
  static constexpr WORD kMailboxChosen = 1u << 12;
  static constexpr unsigned kMaxCacheNumber = CPictureCache::kMaxNumber;

  // hView: the panel's picture control (the first argument of every view
  // call); rcPicture: its width and height are the picture's.
  COutput3D(HWND hView, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, const RECT& rcPicture);
  /* 0 */ ~COutput3D() override;

  // 0 when the printer data, its DEVMODE, pdMain or setup record is
  // missing, else 1 (with or without a picture).
  INT Build();
  // The picture (a bitmap-file image the object keeps), null when none was
  // made; and its size in bytes.
  const BYTE* GetBitmap() const { return m_pOutput.get(); }
  DWORD GetBitmapSize() const { return m_pOutput ? m_cbOutput : 0; }
  // The option bits of the picture (0 without paper sources).
  DWORD GetOutput3DOptions();

  bool SetupOutputPicture();
  void RenderOutputPicture();
  void ReadOutput3DCache();
  void SaveOutput3DCache();
  void NewOutput3DBmpName();
  bool Set3DViewDistance();
  bool HighlightOutputBin(WORD wBinId);
  void HighlightMailboxTray(WORD wNumber);
  bool HighlightDefaultTray();

  // State, for the panel and tests.
  DWORD Mode() const { return m_pBinding ? m_pBinding->Mode() : 0; }
  CView3DBinding* Binding() const { return m_pBinding.get(); }
  const char* CacheFileName() const { return m_cache.FileName(); }
  bool CacheDisabled() const { return m_cache.Disabled(); }
  bool CacheStale() const { return m_cache.Stale(); }
  bool HasOutputBinTable() const { return m_bOutputBins; }
  DWORD HighlightedBin() const { return m_dwHighlightedBin; }
  DWORD MaskSent() const { return m_dwMaskSent; }
  // The id of the output bin the job's tray (pdMain +404) names, 0 for none.
  WORD CurrentBinId() const;

 private:
  struct Entry {
    FARPROC Create = nullptr, SetPicture = nullptr, SetHighlight = nullptr, SetColor = nullptr, SetOption = nullptr,
            SetCamera = nullptr, ShowLeftSide = nullptr, SetDistance = nullptr, GetBitmapStream = nullptr,
            CreateBmp = nullptr, SetDataPath = nullptr;
  };
  template <typename Pfn>
  Pfn Fn(FARPROC p) const { return view3d::As<Pfn>(p); }
  bool MailboxChosen() const;
  WORD MailboxNumber() const;
  std::vector<WORD> InstalledOptionKinds();
  void SendHighlight(DWORD dwMask);

  HWND m_hView;
  RECT m_rcPicture;
  // The printer data, DEVMODE (m_pDevMode), pdMain and setup record
  // (m_pSetup) taken when built.
  CPrinterData* m_pPrinter = nullptr;
  PDMAIN* m_pMain = nullptr;
  bool m_bClient = false;
  Entry m_e;
  view3d::EntryPoint m_list[11];
  std::unique_ptr<CView3DBinding> m_pBinding;
  bool m_bOutputBins = false;
  std::vector<CommonRecordEntry> m_bins;
  DWORD m_dwOutputOptions = 0;
  std::unique_ptr<BYTE[]> m_pOutput;
  DWORD m_cbOutput = 0;
  DWORD m_dwHighlightedBin = 0;
  DWORD m_dwMaskSent = 0;
  bool m_bPictureReady = false, m_bBuilt = false, m_bCacheSaved = false;
  CPictureCache m_cache{kOutputPictureCache};
};

}  // namespace zv::uifeat
