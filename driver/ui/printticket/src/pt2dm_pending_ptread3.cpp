// Readers not built yet: each name is matched and marked read and changes
// nothing (answer 0). Each reader leaves this file when it is built.
#include "pt2dm.h"

// Job storage, boxes, job names and save to file.
HRESULT IZvPT2DM::ReadJobStorage(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// S_OK tells the caller nothing about the ticket's content. In ReadOutputBin, S_FALSE reports
// missing arguments or printer data, and neither is looked at here.
HRESULT IZvPT2DM::ReadJobName(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadSaveAndPrint(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadNoApplicationName(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadCustomJobName(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadOverwriteMode(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// The box readers from here to the password do not consult each other, so no order among them is
// needed.
HRESULT IZvPT2DM::ReadBoxSelection(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadUseAccessCode(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadUserBoxNumber(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// The password is not taken from the element, so this reader leaves no copy of it in the DEVMODE
// or the converter.
HRESULT IZvPT2DM::ReadUserBoxPassword(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadSavePath(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// Path, path type and naming mode are not compared, so any combination is accepted.
HRESULT IZvPT2DM::ReadSavePathType(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadSaveNamingMode(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }

// Colour and quality.
HRESULT IZvPT2DM::ReadLeanPrint(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadGlossMode(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadBlackText(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadBlackGraphics(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadPrintGraysWithBlackToner(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadPatternScaling(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadEdgeSmoothing(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadColorCorrection(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// A separate member from ReadColorAdjustmentID; giving one a body leaves the other unchanged.
HRESULT IZvPT2DM::ReadColorAdjustment(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadOutputOptimization(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadColorTrapping(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// The level is not checked against the trapping mode, and a level without a mode gets S_OK.
HRESULT IZvPT2DM::ReadColorTrappingLevel(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadMonochromeBrightness(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadMonochromeContrast(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadScreenMode(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// A body that uses a parameter must first name it; unnamed ones raise no unused-parameter
// warnings.
HRESULT IZvPT2DM::ReadOverPrintMode(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
