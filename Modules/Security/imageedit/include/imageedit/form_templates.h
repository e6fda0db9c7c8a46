// The form-template builder: one ".mie" drawing per form of a form-template
// list (an ini file), each a picture of the form's bitmap and the ten
// cover-page fields placed as the list says.
#pragma once

#include <string>

class CCPESheetWnd;

namespace mie {

// The stems of the ten fields in the order they are made, with their field
// types.
struct FormFieldStem {
  const char* Stem;
  int Type;
};
inline constexpr FormFieldStem kFormFieldStems[10] = {
    {"C_NAME", 3}, {"C_COMPANY", 0}, {"C_DEPART", 1}, {"C_FAXNUM", 2}, {"M_NAME", 8},
    {"M_COMPANY", 5}, {"M_DEPART", 6}, {"M_FAXNUM", 7}, {"M_TELNUM", 9}, {"COMMENT", 4},
};

// The drawing's file for form `index` (from 0): the output folder and the
// form's name with ".mie"; a name that is empty, holds '\', '/', ':' or
// "..", or would make the path 260 characters or longer takes the pattern
// "***** %03d *****" with index + 1, so that nothing is written outside the
// output folder. Characters a file name cannot hold ('*', '?', '"', '<',
// '>', '|' and controls) become '_': the pattern's file is
// "_____ 001 _____.mie".
std::string FormDrawingPath(const std::string& outputFolder, const std::string& formName, int index);

// Builds the drawings of the list into the output folder on the sheet (its
// document attached), records each path as "CPF_PATH" of the form's section
// and as "File%d" of "CPFLIST" in the settings file. A missing list or no
// forms builds nothing.
void BuildTemplates(CCPESheetWnd* sheet, const char* listPath, const char* outputFolder, const char* settingsFile);

}  // namespace mie
