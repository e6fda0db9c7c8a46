// Context help of the printer selection dialogs: a help request (F1, the
// question-mark button) opens a topic page of the driver's compiled HTML
// help for the dialog's kind and the control it came from.
#pragma once

#include "platform/types.h"

class CApiPrinterData;

// The dialogs' help kinds.
enum HelpKind : INT {
  HelpKindRecentlyUsed = 0,
  HelpKindSearchPrinter = 1,
  HelpKindFavorites = 2,
  HelpKindOptions = 3,
  HelpKindAbout = 5,
};

class CContextHelp {
 public:
  // bOemSeries: the model's OEM flag (header +190 bit 27) selects the second
  // help series; dwLanguage: the UI language (its low byte selects the file).
  CContextHelp(CApiPrinterData* pPrinterData, bool bOemSeries, DWORD dwLanguage);

  // Opens the topic of the control and kind; OK and Cancel, and unknown
  // kinds, open nothing.
  void ShowHelp(HWND hWnd, INT nControlId, INT nKind);
  // True when the web-help program was started or a help window opened.
  bool OpenHelpTopic(LPCSTR pszTopic);
  // The help file of the series for the language.
  void SelectChmName();

  // The topic page of a control and kind; null for none.
  static LPCSTR TopicFor(INT nControlId, INT nKind);
  LPCSTR ChmName() const { return m_szChmName; }

 private:
  DWORD m_dwLanguage;
  CApiPrinterData* m_pPrinterData;
  bool m_bOemSeries;
  UINT m_uCodePage;
  bool m_bEnabled = true;
  CHAR m_szChmName[13] = {};
};
