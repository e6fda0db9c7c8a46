// The security module VQSP84RE: its names, record values and the texts of
// its own "Strings" tables that the engine and the collection use.
#pragma once

#include "platform/types.h"

// Class names of GetClass, each with its alias.
inline constexpr char kSecurityPkgClass[] = "CSecurityPkg";
inline constexpr char kSecurityPkgClassAlias[] = "CApiCommonFeatureSet";
inline constexpr char kSecurityCollectionClass[] = "CCtrlSetColnSecurityPkg";
inline constexpr char kSecurityCollectionClassAlias[] = "CApiCtrlSetCollection";
inline constexpr char kSecurityPlugInClass[] = "CApiPlugInModule";
inline constexpr char kSecurityPlugInClassAlias[] = "CPlugInModuleV3(SecurityPkg)";

// The module file's pattern, which the module manager resolves.
inline constexpr char kSecurityModuleFilePattern[] = "VQSP60_%s.dll";

// The plug-in descriptor: name, the string ids of its title and tip (from
// the printer data's string service) and its picture.
inline constexpr char kSecurityPlugInName[] = "SecurityPkg";
inline constexpr UINT kSecurityPlugInTitleId = 8200;  // "Security Watermark"
inline constexpr UINT kSecurityPlugInTipId = 8232;    // "Set security watermark text in the document (600 dpi only)."
inline constexpr WORD kSecurityPlugInPictureId = 50202;

// The definition lists the remove command empties.
inline constexpr char kSecurityValueSWMData[] = "JtSecurityPkgSWMData";
inline constexpr char kSecurityValueSWMCount[] = "JtSecurityPkgSWMCount";
inline constexpr char kSecurityValueIDTData[] = "JtSecurityPkgIDTData";
inline constexpr char kSecurityValueIDTCount[] = "JtSecurityPkgIDTCount";

// Strings of the module's own tables.
inline constexpr WORD kSecurityStringConfidential = 8016;  // "Confidential", the first built-in's name
