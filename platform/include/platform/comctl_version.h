// The version the system folder's common controls library ("comctl32.dll")
// reports through DllGetVersion: the platform setting "CommonControlsVersion"
// ("major.minor[.build]" in decimal; environment ZV_COMMONCONTROLSVERSION),
// 6.16.19041 when it is not set or not of that form. The controls themselves
// do not change with it: callers that draw differently for the older
// libraries (header sort marks as bitmaps, ...) choose by the answer.
#pragma once

namespace zv::comctl {

inline constexpr const char* kVersionSetting = "CommonControlsVersion";

}  // namespace zv::comctl
