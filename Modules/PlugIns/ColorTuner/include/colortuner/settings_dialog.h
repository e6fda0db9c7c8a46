// The settings dialog of the colour plug-in.
#pragma once

#include "colortuner/plugin_module.h"

namespace zv::ZV_COLOR_NS {

// Runs the dialog modally for a descriptor bound to its host
// (BeginSettings); returns its result.
INT_PTR RunSettingsDialog(ZV_COLOR_DESCRIPTOR* pModule);

}  // namespace zv::ZV_COLOR_NS

namespace zv::ZV_COLOR_NS {
// The dialog template of a UI language: 9010 (mirrored) for Arabic and
// Hebrew, 9011 for Korean, 9001 for every other language.
WORD SettingsTemplate(WORD wLanguage);
}  // namespace zv::ZV_COLOR_NS
