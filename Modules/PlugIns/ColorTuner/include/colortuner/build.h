// What tells the colour-tuner build from the red-stamp build of the same
// sources. The red-stamp build is compiled with ZV_RED_STAMP=1; its classes
// live in a namespace of their own, so both builds can be linked into one
// test program.
#pragma once

#include "platform/types.h"

#ifndef ZV_RED_STAMP
#define ZV_RED_STAMP 0
#endif

#if ZV_RED_STAMP
#define ZV_COLOR_NS redstamp
#define ZV_COLOR_DESCRIPTOR CPlugInModulePlugInRedStamp
#else
#define ZV_COLOR_NS colortuner_build
#define ZV_COLOR_DESCRIPTOR CPlugInModulePlugInTest1
#endif

namespace zv::ZV_COLOR_NS {

inline constexpr bool kRedStamp = ZV_RED_STAMP != 0;
inline constexpr WORD kPrivateDataSubId = kRedStamp ? 30002 : 30001;
inline constexpr DWORD kModuleKind = kRedStamp ? 0xF0000002u : 0xF0000001u;
#if ZV_RED_STAMP
inline constexpr char kFeatureName[] = "RedStamp";
#else
inline constexpr char kFeatureName[] = "ColorTuner";
#endif
inline constexpr const char16_t* kColorValueName = ZV_RED_STAMP ? u"RedStampColorData" : u"ZVColorData2";
inline constexpr const char16_t* kTableTitle = ZV_RED_STAMP ? u"Red Stamp Table" : u"Color Tuner Table";
// The colour reproduction of the red stamp, and the profile index it maps to.
inline constexpr WORD kRedStampReproduction = 15;
inline constexpr int kRedStampProfileIndex = 10;

// Resources of the plug-in.
inline constexpr WORD kStringDisplayName = 200;
inline constexpr WORD kStringTip = 201;
inline constexpr WORD kBitmapModule = 196;
inline constexpr WORD kPictureModule = 6500;

}  // namespace zv::ZV_COLOR_NS
