/*
 * Builds the errors for a bad picture file in one wording, with building kept apart from throwing:
 * a caller can take the Error itself or let RefusePicture throw it.
 */
#include "platform/picture_errors.h"

#include "platform/directx.h"
#include "platform/picture.h"

namespace vintrel {

Error PictureRefusal(const std::string& what, std::string_view reason) {
  return Error(D3DXERR_INVALIDDATA, "The picture file " + what + " " + std::string(reason));
}

void RefusePicture(const std::string& what, std::string_view reason) { throw PictureRefusal(what, reason); }

Error PictureOutOfMemory(const std::string& what) {
  return Error(E_OUTOFMEMORY_STATUS,
               "Out of memory: there is not enough memory for the picture file " + what);
}

}  // namespace vintrel
