// The output-device 3-D picture of the preview panel (uifeat/output_3d.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/ctrlset_collection_api.h"
#include "framework/modeldata/file_replace.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "uifeat/output_3d.h"
#include "uifeat/panel_3d.h"

namespace zv::uifeat {

namespace {
constexpr DWORD kOptionKindField = 12;  // the kind word of a device-option record
constexpr DWORD kOutputBinIdField = 14;  // the id word of an output-bin record
}  // namespace

// m_list pairs each export name with the address of a slot inside m_e. Those addresses point into
// this very object, so it must stay where it was constructed for as long as the binding uses the
// list.
COutput3D::COutput3D(HWND hView, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, const RECT& rcPicture)
    : m_hView(hView),
      m_rcPicture(rcPicture),
      m_list{{"RX3Da_Create", &m_e.Create},           {"RX3Da_SetPicture", &m_e.SetPicture},
             {"RX3Da_SetHighlight", &m_e.SetHighlight}, {"RX3Da_SetColor", &m_e.SetColor},
             {"RX3Da_SetOption", &m_e.SetOption},     {"RX3Da_SetCamera", &m_e.SetCamera},
             {"RX3Da_ShowLeftSide", &m_e.ShowLeftSide}, {"RX3Da_SetDistance", &m_e.SetDistance},
             {"RX3Da_GetBitmapStream", &m_e.GetBitmapStream}, {"RX3Da_CreateBmp", &m_e.CreateBmp},
             {"RX3Da_SetDataPath", &m_e.SetDataPath}} {
  BaseDlg::Init(nullptr, pMain, pCollection);
  if (pCollection) Attach(pCollection->GetPrinterData());
}

// The library goes with the binding; then the model tables and the dialog
// base.
COutput3D::~COutput3D() { m_pBinding.reset(); }

// ---- Building ----------------------------------------------------------------------

INT COutput3D::Build() {
  // 1.
  CApiPrinterData* pApi = m_pCtrlCollection ? m_pCtrlCollection->GetPrinterData() : nullptr;
  // Each step tests the one before it, so a null anywhere in the chain ends as a null here and the
  // single check below covers them all. Build then returns 0 before it touches the bins, the
  // library or the cache.
  m_pPrinter = dynamic_cast<CPrinterData*>(pApi);
  m_pDevMode = m_pPrinter ? m_pPrinter->GetDevModeW() : nullptr;
  m_pMain = m_pPrinter ? reinterpret_cast<PDMAIN*>(m_pPrinter->GetMainPrivateData()) : nullptr;
  m_pSetup = m_pPrinter ? m_pPrinter->GetPrinterSetup() : nullptr;
  if (!m_pPrinter || !m_pDevMode || !m_pMain || !m_pSetup) return 0;
  // 2.
  m_bClient = m_pPrinter->IsThisClient();
  // 3. The bin entries (one per output bin, the record first).
  m_bOutputBins = false;
  // Cleared first so that a repeated Build which fails below leaves no old bins. With
  // m_bOutputBins false, CurrentBinId gives 0 and RenderOutputPicture draws nothing.
  m_bins.clear();
  CommonRecordEntry* pBins = nullptr;
  CommonFinisherEntry* pFinishers = nullptr;
  INT nBins = 0, nFinishers = 0;
  // The order matters: ApplyBinMask works on the table that GetOutputBinTable has just delivered.
  // The finisher table counts only by its success, since its entries are not read here.
  if (HasOutputBins() && GetOutputBinTable(&pBins, &nBins) && GetFinisherTable(&pFinishers, &nFinishers) &&
      ApplyBinMask(pBins, nBins, m_pSetup->dwInstalledOptions) && pBins && nBins > 0) {
    try {
      m_bins.assign(pBins, pBins + nBins);
      m_bOutputBins = true;
    } catch (const std::bad_alloc&) {
      m_bins.clear();
    }
  }
  // 4. The library, its switch and entry points; the cache values last.
  m_pBinding = std::make_unique<CView3DBinding>(m_pPrinter, m_list, std::size(m_list), [this] { ReadOutput3DCache(); });
  // The cache has to be attached before Load3DLibrary, because the callback handed to the binding
  // reads its values through m_cache.
  m_cache.Attach(m_pPrinter, m_pBinding.get(), m_bClient);
  m_pBinding->Load3DLibrary();
  // 5.
  const DWORD dwOptions = GetOutput3DOptions();
  // 6.
  if (Mode() != 0 && !m_bBuilt) {
    // m_dwHighlightedBin holds either a mailbox tray number or a bin id, so the comparison must
    // use the same kind of value. With tray 3 stored and tray 3 chosen nothing has changed; a
    // current value of 0 always counts as a change.
    const WORD wBin = CurrentBinId();
    bool bChanged;
    if (IsMailboxBin(wBin) && MailboxChosen()) {
      const WORD n = MailboxNumber();
      bChanged = n == 0 || n != m_dwHighlightedBin;
    } else {
      bChanged = wBin == 0 || wBin != m_dwHighlightedBin;
    }
    // One of these four conditions is enough to draw again. Otherwise the stored picture is read
    // back, and a failed read falls through to the same drawing steps; the options need no update
    // there because they were just found equal.
    if (m_cache.Disabled() || m_cache.Stale() || dwOptions != m_dwOutputOptions || bChanged) {
      // Must be stored before SetupOutputPicture, which passes m_dwOutputOptions to the library.
      m_dwOutputOptions = dwOptions;
      m_bPictureReady = SetupOutputPicture();
      RenderOutputPicture();
      m_cache.SetStale(false);
    } else if (!(m_pOutput = m_cache.ReadFile(m_cbOutput, m_rcPicture.right - m_rcPicture.left,
                                               m_rcPicture.bottom - m_rcPicture.top))) {
      m_bPictureReady = SetupOutputPicture();
      RenderOutputPicture();
    }
    // Set even when no picture came out, so later calls skip this step. With Mode() at 0 the flag
    // stays clear and a later Build can still draw.
    m_bBuilt = true;
  }
  // 7.
  if (!m_bCacheSaved) {
    // Comes after the drawing step so that the options, byte count, highlighted bin and picture
    // written are the ones just settled.
    SaveOutput3DCache();
    m_bCacheSaved = true;
  }
  return 1;
}

// Collects the device-option bits first, then lets the paper sources add to the result. A missing
// option table just means starting from 0, but without paper sources the whole result is 0.
DWORD COutput3D::GetOutput3DOptions() {
  CommonOptionEntry* pOptions = nullptr;
  INT nOptions = 0;
  if (!GetDeviceOptionTable(&pOptions, &nOptions)) {
    pOptions = nullptr;
    nOptions = 0;
  }
  const DWORD dwBits = pOptions ? GetOptionFlags(pOptions, nOptions, false) : 0;
  CommonRecordEntry* pSources = nullptr;
  INT nSources = 0;
  if (!GetPaperSourceTable(&pSources, &nSources) || !pSources) return 0;
  // Marks the sources in the table itself, so it has to run before GetOptionFlagsById reads that
  // table.
  SetMediaSourceInstallFlag(pSources, nSources, m_pSetup ? m_pSetup->dwInstalledOptions : 0);
  return GetOptionFlagsById(pSources, nSources, dwBits);
}

// wOutputBin is an index into m_bins, not an id. With two bins, index 2 is out of range and gives
// 0, the value callers treat as no bin.
WORD COutput3D::CurrentBinId() const {
  if (!m_bOutputBins || !m_pMain) return 0;
  const WORD wTray = m_pMain->wOutputBin;
  if (wTray >= m_bins.size() || !m_bins[wTray].pRecord) return 0;
  return ReadMDField<WORD>(m_bins[wTray].pRecord, kOutputBinIdField);
}

bool COutput3D::MailboxChosen() const { return m_pMain && (m_pMain->wMailbox & kMailboxChosen); }
// The low 12 bits carry the tray number and the chosen flag is tested separately: 0xF005 gives 5,
// and the largest number is 4095.
WORD COutput3D::MailboxNumber() const { return m_pMain ? static_cast<WORD>(m_pMain->wMailbox & 0x0FFF) : 0; }

// Reads the table afresh on each call. Kinds keep table order and repeat if two installed entries
// share one; a failed read gives an empty list.
std::vector<WORD> COutput3D::InstalledOptionKinds() {
  std::vector<WORD> kinds;
  CommonOptionEntry* pOptions = nullptr;
  INT nOptions = 0;
  if (!GetDeviceOptionTable(&pOptions, &nOptions) || !pOptions) return kinds;
  for (INT i = 0; i < nOptions; ++i)
    if (pOptions[i].bInstalled && pOptions[i].pRecord)
      kinds.push_back(ReadMDField<WORD>(pOptions[i].pRecord, kOptionKindField));
  return kinds;
}

// ---- The picture ------------------------------------------------------------------

bool COutput3D::SetupOutputPicture() {
  if (Mode() == 0) return false;
  if (m_e.SetDataPath) Fn<view3d::PfnSetDataPath>(m_e.SetDataPath)(m_hView, m_pBinding->DriverFolder());
  const DWORD dwClass = m_pBinding->DeviceClass(), dwFamily = m_pBinding->ModelFamily();
  if (dwClass == 0 || dwFamily == 0) return false;
  // Still reports ready, so RenderOutputPicture goes on to ask for a bitmap.
  if (!m_e.SetPicture || !m_e.SetColor || !m_e.SetOption || !m_e.SetCamera) return true;
  const WORD wVariant = PictureVariantOf(m_pPrinter->GetModelHeader());
  Fn<view3d::PfnSetPicture>(m_e.SetPicture)(m_hView, static_cast<WORD>(dwClass), static_cast<WORD>(dwFamily),
                                            m_dwOutputOptions, wVariant);
  Fn<view3d::PfnSetColor>(m_e.SetColor)(m_hView, 1, kFirstColour);
  Fn<view3d::PfnSetColor>(m_e.SetColor)(m_hView, 2, kSecondColour);
  Set3DViewDistance();
  Fn<view3d::PfnSetOption>(m_e.SetOption)(m_hView, 16);
  return true;
}

void COutput3D::RenderOutputPicture() {
  // 1.
  if (!m_bPictureReady || Mode() == 0 || !m_bOutputBins) return;
  // 2.
  const WORD wBin = CurrentBinId();
  if (IsMailboxBin(wBin))
    HighlightMailboxTray(MailboxChosen() ? MailboxNumber() : 0);
  else
    HighlightOutputBin(wBin);
  // 3.
  m_pOutput.reset();
  // The old picture is dropped before the checks, so an early return below leaves an empty picture
  // with length 0.
  m_cbOutput = 0;
  const LONG lw = m_rcPicture.right - m_rcPicture.left, lh = m_rcPicture.bottom - m_rcPicture.top;
  if (!m_e.GetBitmapStream || lw <= 0 || lh <= 0) return;
  const auto pfn = Fn<view3d::PfnGetBitmapStream>(m_e.GetBitmapStream);
  const DWORD w = static_cast<DWORD>(lw), h = static_cast<DWORD>(lh);
  DWORD cb = 0;
  // With no buffer, the first call only asks for the size; the second fills the memory allocated
  // from that answer.
  pfn(w, h, nullptr, &cb);
  if (cb == 0 || cb > kMaxBitmapStream) return;
  std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[cb]);
  if (!p) return;
  // The second call gets its own copy of the count, so m_cbOutput keeps the allocated size
  // whatever the library writes back.
  DWORD cbFilled = cb;
  pfn(w, h, p.get(), &cbFilled);
  m_pOutput = std::move(p);
  m_cbOutput = cb;
}

bool COutput3D::Set3DViewDistance() {
  if (!m_e.ShowLeftSide || !m_e.SetDistance || !m_pBinding) return false;
  OutputCamera cam;
  if (!OutputCameraFor(m_pBinding->DeviceClass(), m_pBinding->ModelFamily(), &cam)) return false;
  // A full camera setting replaces the left-side and distance settings, which are applied only
  // without one and independently of each other.
  if (cam.bCamera) {
    if (m_e.SetCamera) Fn<view3d::PfnSetCamera>(m_e.SetCamera)(m_hView, cam.f1, cam.f2, cam.f3);
    return true;
  }
  if (cam.bLeft) Fn<view3d::PfnShowLeftSide>(m_e.ShowLeftSide)(m_hView);
  if (cam.bDistance) Fn<view3d::PfnSetDistance>(m_e.SetDistance)(m_hView, cam.fDistance);
  return true;
}

// ---- Highlights --------------------------------------------------------------------

void COutput3D::SendHighlight(DWORD dwMask) {
  // The library is given the previous mask along with the new one, so every highlight must go
  // through here to keep m_dwMaskSent right. Masks 1 and then 4 go out as (old, 1) and (1, 4).
  // Callers check SetHighlight for null first.
  Fn<view3d::PfnSetHighlight>(m_e.SetHighlight)(m_hView, m_dwMaskSent, dwMask);
  m_dwMaskSent = dwMask;
}

bool COutput3D::HighlightOutputBin(WORD wBinId) {
  if (Mode() == 0) return false;
  if (!m_e.SetHighlight) return true;
  // Stored before the switch because the mailbox branch overwrites it with tray number 0.
  m_dwHighlightedBin = wBinId;
  DWORD dwMask = 0;
  switch (OutputBinMaskFor(wBinId, m_pBinding->DeviceClass(), m_pBinding->ModelFamily(),
                           m_pMain ? m_pMain->Staple.wStaple : 0, &dwMask)) {
    case BinHighlight::kMailbox: HighlightMailboxTray(0); break;
    case BinHighlight::kDefaultTray: HighlightDefaultTray(); break;
    case BinHighlight::kMask: SendHighlight(dwMask); break;
  }
  return true;
}

bool COutput3D::HighlightDefaultTray() {
  if (Mode() == 0) return false;
  if (!m_e.SetHighlight) return true;
  // There can be several masks; each is sent with its predecessor, and the last one stays in
  // m_dwMaskSent.
  for (DWORD dwMask : DefaultTrayMasks(m_pBinding->DeviceClass(), m_pBinding->ModelFamily(), InstalledOptionKinds()))
    SendHighlight(dwMask);
  return true;
}

void COutput3D::HighlightMailboxTray(WORD wNumber) {
  if (Mode() == 0 || !m_e.SetHighlight) return;
  m_dwHighlightedBin = wNumber;
  const MailboxFlags flags = MailboxFlagsFor(m_pBinding->DeviceClass(), m_pBinding->ModelFamily(), InstalledOptionKinds());
  DWORD dwMask = 0;
  // If no mask fits the tray, nothing is sent and the last highlight sent stays in m_dwMaskSent,
  // though the tray number is already recorded.
  if (MailboxMaskFor(wNumber, MailboxChosen(), flags, &dwMask)) SendHighlight(dwMask);
}

// ---- The cache ---------------------------------------------------------------------

void COutput3D::ReadOutput3DCache() {
  // Overwrites the three values that Build then compares with the current settings, so it has to
  // run before that comparison.
  m_cache.Read(&m_dwOutputOptions, &m_cbOutput, &m_dwHighlightedBin, 0);
}

void COutput3D::NewOutput3DBmpName() { m_cache.NewName(); }

void COutput3D::SaveOutput3DCache() {
  // Only a plain pointer is passed; m_pOutput keeps ownership of the bytes.
  m_cache.Save(m_dwOutputOptions, m_cbOutput, m_dwHighlightedBin, m_pOutput.get());
}

}  // namespace zv::uifeat
