#pragma once
// How the picture step words a refusal: every piece of it says what is
// wrong with a picture file in the same way.

#include <string>
#include <string_view>

#include "platform/error.h"

namespace vintrel {

// D3DXERR_INVALIDDATA: "The picture file <what> <reason>".
[[nodiscard]] Error PictureRefusal(const std::string& what, std::string_view reason);
[[noreturn]] void RefusePicture(const std::string& what, std::string_view reason);

}  // namespace vintrel
