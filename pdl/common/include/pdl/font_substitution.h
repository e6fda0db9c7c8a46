// Turning a TrueType face into a printer-resident (device) font through the
// printer's font substitution table, for the modules that print device
// fonts. Each module names faces its own way, so the caller passes its
// face-name rule.
#pragma once

#include <functional>
#include <string>

#include "platform/types.h"

class CApiPrintJob;
struct FontDescription;
struct TextOutEvent;

// The face name a module looks a font up by. It may change the font
// description (the PCL XL rule clears the italic flag of Shift-JIS fonts).
using FaceKeyRule = std::function<std::u16string(FontDescription* pFont)>;

// For method 3 and a run of character codes (glyph-index flag clear): the
// first table entry whose face equals the font's key and which names a
// device font (a number from 1 to the printer's device-font count) makes
// the font that device font, moving to the bold (+1) and italic (+2)
// members of its family when the run asks for them and they exist, else
// simulating them. Answers 3 when a substitution was made, else nMode.
// The table is read for every call; the changes stay with the font.
INT FindFontSubstitution(CApiPrintJob* pJob, TextOutEvent* pText, INT nMode, const FaceKeyRule& faceKey);
