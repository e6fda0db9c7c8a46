// The watermark module VQWM84RE: its class names, record values and the
// strings it takes from the printer data's string service.
#pragma once

#include "platform/types.h"

// Class names of GetClass, each with its alias.
inline constexpr char kWatermarkClass[] = "CWatermark";
inline constexpr char kWatermarkClassAlias[] = "CApiCommonFeatureSet";
inline constexpr char kWatermarkCollectionClass[] = "CControlSetWatermark";
inline constexpr char kWatermarkCollectionClassAlias[] = "CApiCtrlSetCollection";
inline constexpr char kWatermarkPlugInClass[] = "CApiPlugInModule";
inline constexpr char kWatermarkPlugInClassAlias[] = "CPlugInModuleV3(Watermark)";

// The module file's pattern, which the module manager resolves.
inline constexpr char kWatermarkModuleFilePattern[] = "VQWM60_%s.dll";

// The plug-in descriptor: name, the string ids of its title and tip and its
// picture.
inline constexpr char kWatermarkPlugInName[] = "Watermark";
inline constexpr UINT kWatermarkPlugInTitleId = 9;
inline constexpr UINT kWatermarkPlugInTipId = 6501;
inline constexpr WORD kWatermarkPlugInPictureId = 50201;

// The default watermark name: this string, followed by " 1" except in the
// Japanese user interface.
inline constexpr UINT kWatermarkStringDefaultName = 1910;
