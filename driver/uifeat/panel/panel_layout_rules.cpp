// The preview panel's layout by language and screen (see
// uifeat/panel_layout_rules.h).
#include "uifeat/panel_layout_rules.h"

#include <algorithm>
#include <initializer_list>

namespace panel {

namespace {

constexpr INT kProfile = 1016, kSaveAs = 1017, kToggle = 5126, kFrame = 1056, kTab = 5162, kList = 1192;

bool In(BYTE v, std::initializer_list<BYTE> set) { return std::find(set.begin(), set.end(), v) != set.end(); }
// The languages of the 11709 and 11220 templates.
bool InG10(BYTE l) { return In(l, {3, 6, 7, 8, 11, 19, 20, 21, 25, 29}); }

class Steps {
 public:
  void Move(INT id, INT d) { steps_.push_back({id, false, d}); }
  void Widen(INT id, INT d) { steps_.push_back({id, true, d}); }
  void Buttons(INT d) {
    Move(kSaveAs, d);
    Move(kProfile, d);
  }
  std::vector<PanelLayoutStep> Take() { return std::move(steps_); }

 private:
  std::vector<PanelLayoutStep> steps_;
};

void Stage1(const PanelLayoutFacts& f, Steps& s) {
  const BYTE L = f.bLanguage;
  const LONG W = f.lScreenWidth, H = f.lScreenHeight;
  const bool normal = !f.bHighDpi && !f.bMediumDpi;
  if (L == 18) {
    s.Widen(kSaveAs, 25);
    s.Widen(kProfile, 25);
    s.Move(kProfile, 25);
    if (f.bHidden) {
      if (normal || (W < 1024 && H < 768) || (f.bMediumDpi && W < 1920 && H < 1080)) s.Buttons(-41);
      return;
    }
  } else if (f.bHidden) {
    if (normal || (W < 1920 && H < 1080)) {
      if (InG10(L)) {
        s.Buttons(-64);
        s.Move(kToggle, -2);
        s.Widen(kFrame, -62);
      } else if (In(L, {5, 9, 10, 12, 14, 17, 22, 24})) {
        s.Buttons(-41);
        s.Widen(kFrame, -41);
      }
    }
    return;
  }
  // The small-screen rule of a shown lower panel.
  if (W <= 1280 && H <= 768 && f.lLogicalHeight > 700) s.Buttons(-41);
}

void HighDpi(const PanelLayoutFacts& f, Steps& s) {
  const BYTE L = f.bLanguage;
  if (InG10(L)) {
    s.Buttons(-97);
    s.Widen(kFrame, -91);
  } else if (L == 17) {
    s.Buttons(-85);
    s.Move(kToggle, -30);
    s.Widen(kFrame, -91);
  } else if (L == 18) {
    s.Buttons(-85);
    s.Move(kToggle, -70);
    s.Widen(kFrame, -131);
  } else {
    s.Buttons(-85);
    s.Move(kToggle, -26);
    s.Widen(kFrame, -87);
  }
}

void MediumFull(const PanelLayoutFacts& f, Steps& s) {
  const BYTE L = f.bLanguage;
  INT T = -13, S = -120, F = -103;
  if (In(L, {1, 13, 192, 193})) {
    S = -27, F = -85;
  } else if (InG10(L)) {
    if (f.bXP)
      T = -22, S = -22, F = -105;
    else
      S = -108, F = -195;
  } else if (In(L, {5, 14, 24, 31})) {
    if (f.bXP)
      T = -10, S = -27, F = -78;
    else
      S = -120, F = -175;
  } else if (In(L, {9, 10, 12, 16, 22, 30, 42})) {
    if (f.bXP)
      S = -27, F = -85;
    else
      S = -120, F = -175;
  } else if (L == 17) {
    S = -30, F = -85;
  } else if (L == 18) {
    S = -127, F = -185;
  }
  s.Widen(kTab, T);
  s.Widen(kList, S);
  s.Move(kToggle, -10);
  s.Widen(kFrame, F);
}

void MediumSmall(const PanelLayoutFacts& f, Steps& s) {
  const BYTE L = f.bLanguage;
  const LONG W = f.lScreenWidth, H = f.lScreenHeight;
  if (f.bHidden && W < 1920 && H < 1080) s.Buttons(41);
  const bool vistaNotXp = f.bVista && !f.bXP, win7OrVista = f.bWin7 || f.bVista;
  const bool bigScreen = W > 1024 || H > 768;
  INT B = -80, C = -119, F = -174;
  if (In(L, {1, 13, 192, 193})) {
    C = -26, F = -81;
  } else if (In(L, {3, 6, 8, 11, 20, 21, 25, 29})) {
    B = -104;
    if (vistaNotXp)
      C = -110, F = -190;
    else
      C = -22, F = -105;
  } else if (In(L, {7, 19})) {
    B = -104;
    if (win7OrVista)
      C = -110, F = -190;
    else
      C = -22, F = -104;
  } else if (In(L, {5, 14})) {
    if (vistaNotXp)
      B = -78, C = -120, F = -175;
    else
      C = -25, F = -82;
  } else if (In(L, {9, 10, 12})) {
    if (win7OrVista)
      C = -119, F = -174;
    else if (bigScreen)
      C = -30, F = -85;
    else
      C = -2, F = -58;
  } else if (L == 16) {
    if (win7OrVista)
      C = -119, F = -174;
    else if (bigScreen)
      C = -25, F = -80;
    else
      C = -2, F = -58;
  } else if (L == 17) {
    C = -30, F = -85;
  } else if (L == 18) {
    F = -180;
  } else if (L == 22) {
    if (win7OrVista)
      C = -119, F = -174;
    else
      C = -30, F = -85;
  } else if (In(L, {24, 30, 31, 42})) {
    if (f.bXP)
      C = -28, F = -82;
    else
      C = -120, F = -175;
  }
  s.Buttons(B);
  if (L == 18) {
    // The Korean check box is moved and narrowed.
    s.Move(kToggle, -99);
    s.Widen(kToggle, -25);
  } else {
    s.Move(kToggle, C);
  }
  s.Widen(kFrame, F);
}

}  // namespace

std::vector<PanelLayoutStep> PanelLayoutSteps(const PanelLayoutFacts& f) {
  Steps s;
  Stage1(f, s);
  if (f.bHighDpi) {
    HighDpi(f, s);
  } else if (f.bMediumDpi) {
    if (f.bFullTemplate)
      MediumFull(f, s);
    else
      MediumSmall(f, s);
  } else if (f.lLogicalHeight < 700) {
    s.Buttons(InG10(f.bLanguage) ? -64 : -40);
  }
  return s.Take();
}

}  // namespace panel
