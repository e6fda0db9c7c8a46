// Conversions shared by the string sources of the platform.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace zv::detail {

// UTF-8 -> UTF-16. Invalid sequences become U+FFFD (one per maximal invalid
// subpart); with `strict` the conversion stops at the first one and fails.
bool DecodeUtf8(std::string_view in, std::u16string& out, bool strict);
// UTF-16 -> UTF-8. Lone surrogates become U+FFFD; with `strict` they fail.
bool EncodeUtf8(std::u16string_view in, std::string& out, bool strict);

enum class Conv { Ok, BadCodePage, Invalid };

// Code page -> UTF-16 (CP_ACP and friends resolved). Undecodable bytes become
// the code page's default character; with `strict` they fail (Invalid).
Conv DecodeCodePage(UINT codePage, std::string_view in, std::u16string& out, bool strict);
// UTF-16 -> code page. Unmappable characters become `defaultChar` (or the
// code page's own default when it is empty) and set *usedDefault; with
// `strict` (UTF-8 only) lone surrogates fail (Invalid).
Conv EncodeCodePage(UINT codePage, std::u16string_view in, std::string& out, bool strict,
                    std::string_view defaultChar, bool* usedDefault);

}  // namespace zv::detail
