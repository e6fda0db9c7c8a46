// Readers not built yet: each name is matched and marked read and changes
// nothing (answer 0). Each reader leaves this file when it is built.
#include "pt2dm.h"

// Colour-adjustment parameters.
HRESULT IZvPT2DM::ReadColorTemperature(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// The parameters are unnamed and untouched, so a null handler, element or DEVMODE also gets S_OK,
// where ReadOutputBin answers S_FALSE.
HRESULT IZvPT2DM::ReadChromaticityRedX(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadChromaticityRedY(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadChromaticityGreenX(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadChromaticityGreenY(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadChromaticityBlueX(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadChromaticityBlueY(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadGammaAdjustment(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadColorAdjustmentID(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// The extra int is ignored as well, so every value of it gets the same answer. It must stay in the
// signature to match the class's declaration.
HRESULT IZvPT2DM::ReadRGBLevel(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*, int) { return S_OK; }
// Like ReadRGBLevel, this has a different member-pointer type from the three-argument readers, so
// one table of plain reader pointers cannot hold both.
HRESULT IZvPT2DM::ReadHSLValue(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*, int) { return S_OK; }

// Watermark.
HRESULT IZvPT2DM::ReadWatermark(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// The watermark readers here keep no state, so they may run in any order or repeatedly with the
// same result.
HRESULT IZvPT2DM::ReadWatermarkPageSelection(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkOriginWidth(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkOriginHeight(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkTextColor(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkFontSize(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// The text is not fetched, so neither an empty nor an overlong string can produce a failing
// status.
HRESULT IZvPT2DM::ReadWatermarkText(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkAngle(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkTransparency(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkFontName(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkFontStyle(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkTextCount(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkTextCountSize(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// No path is opened or checked; one that does not exist gets S_OK too.
HRESULT IZvPT2DM::ReadWatermarkBitmapPath(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkBitmapColor(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkScaleOption(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadWatermarkBitmapScale(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }

// Poster, mirror, negative and scaling.
HRESULT IZvPT2DM::ReadMirrorImage(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// Nothing is written, not even a default, so the DEVMODE keeps whatever it held before the call.
HRESULT IZvPT2DM::ReadNegativeImage(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadPoster(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadPosterOverlapSize(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// No number is parsed, so a malformed or out-of-range scale is not reported to the caller.
HRESULT IZvPT2DM::ReadScalingScale(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadScalingValue(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadScaleToFit(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
// Despite its different name, it behaves just as the scaling readers above do.
HRESULT IZvPT2DM::SkipScalingParameter(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
