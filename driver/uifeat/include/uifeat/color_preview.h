// CColorPreview: the sample picture that shows what the job's colour
// adjustment does. It loads a small "PNGS" picture of the UI resource
// module, recolours it with pdMain's colour-adjustment settings (or, for a
// monochrome job, its grey settings) and draws it over a control. Three
// hosts draw it: the preview panel's image page, the colour adjustment
// dialog and the advanced colour dialog (Host below says how they differ).
//
// Two engines recolour: the newer one through CColorMath (models whose
// header has the newer-engine bit), the older one through the curve engine
// kept in this object (PrepareCurves ... ApplyCurves), on float triples
// 0..1. Before recolouring for the panel, pdMain's adjustment fields are
// brought into line with the stored colour-adjustment list (SyncColorList),
// so drawing the panel can change the DEVMODE.
//
// Outside values (pdMain's floats, stored entries, the picture's header)
// are limited before any conversion: a non-finite amount counts as 0, a
// finite one is held to its range; the stored values are not rewritten.
#pragma once

#include <cstddef>
#include <vector>

#include "colour/color_adj_list.h"
#include "framework/color_list_record.h"
#include "framework/pdmain.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;
class CApiPrinterData;
struct ModelDataRecord;
struct PRINTER_SETUP;

class CColorPreview {
 public:
  // Who draws the picture.
  enum class Host {
    kPanel,             // synchronised with the stored list; step-10 rules
    kAdjustmentDialog,  // recolours whenever the job prints in colour
    kAdvancedDialog,    // always recolours the dialog's live values
  };

  // The settings a recolouring uses: mode (1 channel levels, 3 hue,
  // lightness and saturation), selected hue 0..6, sample picture and the 13
  // values.
  struct Settings {
    INT nMode = 3;
    INT nHue = 0;
    INT nSample = 2;
    ColorAdjValues values{};
  };

  // Curve-engine modes.
  static constexpr INT kCurvesHls = 1;
  static constexpr INT kCurvesRgb = 2;
  // Curve-engine adjustment flags.
  static constexpr DWORD kFlagRotation = 0x1;
  static constexpr DWORD kFlagHueRed = 0x2;  // << hue index 0..5
  static constexpr DWORD kFlagBrightness = 0x80;
  static constexpr DWORD kFlagContrast = 0x100;
  static constexpr DWORD kFlagSaturation = 0x200;
  static constexpr DWORD kFlagRed = 0x400;
  static constexpr DWORD kFlagGreen = 0x800;
  static constexpr DWORD kFlagBlue = 0x1000;
  static constexpr INT kHueMapSamples = 40;

  // Picture ids of the two sets.
  static UINT PictureId(bool bColour, bool bNewEngine, INT nSample, bool bPanelSet);

  CColorPreview(CApiCtrlSetCollection* pCollection, HWND hWnd);
  ~CColorPreview();
  CColorPreview(const CColorPreview&) = delete;
  CColorPreview& operator=(const CColorPreview&) = delete;

  // Draws the background and the recoloured picture over control nCtrlId:
  // pInsets (left, top, right, bottom) shrink the picture's area, pBackground
  // is the fill (default 0xC19762). False when nothing could be drawn.
  bool Draw(const PAINTSTRUCT* pPaint, INT nCtrlId, const INT* pInsets = nullptr,
            const COLORREF* pBackground = nullptr, bool bPanelSet = true);
  // A dialog host: the settings it shows (kAdvancedDialog) or its live grey
  // values (kAdjustmentDialog, monochrome pictures).
  void SetHost(Host host) { m_host = host; }
  Host GetHost() const { return m_host; }
  void SetLiveSettings(const Settings& settings) { m_live = settings; }
  void SetLiveGrey(SHORT sBrightness, SHORT sContrast) {
    m_sLiveBrightness = sBrightness;
    m_sLiveContrast = sContrast;
  }

  // Works out the colour flag and synchronises the settings; false without
  // a model header.
  bool RefreshState();
  // Reloads the stored list (or makes the default one) and writes the entry
  // pdMain's custom id names (else the first) into pdMain.
  void SyncColorList();
  // Recolours the picture selected into hMem (hBitmap) with pdMain's
  // settings, or the given ones.
  void Recolor(HDC hMem, HBITMAP hBitmap);
  void Recolor(HDC hMem, HBITMAP hBitmap, const Settings& settings);
  // The monochrome brightness and contrast on the picture's colour table.
  void AdjustGrayscale(HDC hMem);
  // The grey formulas on one colour table of 256 entries.
  static void AdjustGreyTable(RGBQUAD* pTable, size_t count, INT nBrightness, INT nContrast);

  HWND Window() const { return m_hWnd; }
  bool IsColour() const { return m_bColour; }
  SHORT MonoBrightness() const { return m_sMonoBrightness; }
  SHORT MonoContrast() const { return m_sMonoContrast; }
  const CColorAdjList& ColorList() const { return m_list; }
  // The settings pdMain holds now (limited as drawing uses them).
  Settings MainSettings() const;

  // ---- The curve engine (older engine).
  bool PrepareCurves(const FLOAT* pInput, size_t count, INT nMode);
  INT SetHueRotation(INT nDegrees);
  INT SetHueShift(INT nHue, FLOAT fAmount);
  INT SetBrightness(FLOAT fAmount);
  INT SetContrast(FLOAT fAmount);
  INT SetSaturation(FLOAT fAmount);
  // nChannel 0 red, 2 green, 4 blue.
  INT SetChannelLevel(FLOAT fAmount, INT nChannel);
  void BuildHueMap(INT nHue);
  void BuildLightnessCurve();
  void ApplyCurves(FLOAT* pOutput, size_t count, INT nMode);
  void FreeCurves();
  static void RgbToHls(FLOAT* pTriple);
  static void HlsToRgb(FLOAT* pTriple);
  // Curve state, for the dialogs and tests.
  DWORD CurveFlags() const { return m_dwCurveFlags; }
  void SetCurveFlags(DWORD dwFlags) { m_dwCurveFlags = dwFlags; }
  const FLOAT* LightnessCurve() const { return m_afLightness; }
  const FLOAT* HueMap() const { return m_afHueMap; }
  FLOAT HueRotation() const { return m_fHueRotation; }
  FLOAT SaturationMidpoint() const { return m_fSaturationMid; }
  FLOAT ChannelMidpoint(INT nChannel) const;
  // The curve evaluators.
  FLOAT EvalHueMap(FLOAT h) const;
  FLOAT EvalLightness(FLOAT l) const;
  static FLOAT Bend(FLOAT fMid, FLOAT x);

 private:
  PDMAIN* Main() const { return m_pMain; }
  void RecolorRun(BYTE* pRun, size_t count, size_t step, const Settings& s);
  void RecolorNewEngine(BYTE* pRun, size_t count, size_t step, const Settings& s);
  void RecolorOldEngine(BYTE* pRun, size_t count, size_t step, const Settings& s);
  bool NewEngine() const;
  void AdjustGreyOfDc(HDC hMem, SHORT sBrightness, SHORT sContrast);
  INT ColourUiType() const;

  CApiCtrlSetCollection* m_pCollection = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  ModelDataRecord* m_pModelHeader = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  PDMAIN* m_pMain = nullptr;
  HWND m_hWnd = nullptr;
  bool m_bColour = false;
  SHORT m_sMonoBrightness = 0;
  SHORT m_sMonoContrast = 0;
  CColorAdjList m_list;
  Host m_host = Host::kPanel;
  Settings m_live;
  SHORT m_sLiveBrightness = 0;
  SHORT m_sLiveContrast = 0;
  INT m_nDeviceClass = 0;
  INT m_nModelFamily = 0;

  // Curve state.
  ColorAdjValues m_curveValues{};
  DWORD m_dwCurveFlags = 0;
  FLOAT m_fHueRotation = 0.0f;
  FLOAT m_fBrightnessMid = 0.5f;
  FLOAT m_fContrastPoint = 0.25f;
  FLOAT m_fSaturationMid = 0.5f;
  FLOAT m_afChannelMid[3] = {0.5f, 0.5f, 0.5f};
  FLOAT m_afLightness[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  FLOAT m_afHueMap[kHueMapSamples] = {};
  std::vector<FLOAT> m_source;
  std::vector<FLOAT> m_working;
};
