// Readers not built yet: each name is matched and marked read and changes
// nothing (answer 0). Each reader leaves this file when it is built.
#include "pt2dm.h"

// Source and media type.
HRESULT IZvPT2DM::ReadInputBin(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadMediaType(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }

// Media sources of covers, inserts and interleaving.
HRESULT IZvPT2DM::ReadCoverSource(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadBackCoverSource(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadPageInsertMedia(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadInterleavingMedia(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }

// Output colour and resolution.
HRESULT IZvPT2DM::ReadOutputColor(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadResolution(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }

// Output bin and staple.
HRESULT IZvPT2DM::ReadOutputBin(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadStaple(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }

// Finishing.
HRESULT IZvPT2DM::ReadHolePunch(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadFold(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadStapleCount(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadBinding(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadBookletBinding(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadGutter(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadGutterY(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }

// Covers, inserts, separation and N-up layout.
HRESULT IZvPT2DM::ReadBackCover(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadFrontCover(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadPageInsert(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadChapterPageInsert(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadTransparencyInterleaving(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadSeparation(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadPageInsertPages(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadChapterPages(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadPresentationDirection(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }
HRESULT IZvPT2DM::ReadBorderStyle(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*) { return S_OK; }

// Helpers of the source and colour readers.
bool IZvPT2DM::IsSourceAvailable(WORD) { return false; }
WORD IZvPT2DM::FindMediaTypeIndex(DWORD) { return 0; }
WORD IZvPT2DM::FindSourceIndex(WORD) { return 0; }
void IZvPT2DM::ResetColorForMonochrome() {}
