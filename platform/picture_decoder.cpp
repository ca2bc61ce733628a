/*
 * Picks the PNG or BMP decoder from the file's first bytes, then holds the decoded size against
 * the one the caller passes.
 */
#include "platform/picture_decoder.h"

#include "platform/picture_errors.h"
#include "platform/picture_kinds.h"
#include "platform/png_decoder.h"
#include "platform/stb_decoding.h"

namespace vintrel {

DecodedPixels DecodePixels(PictureReader& reader, const PictureSize& size) {
  // By content, as the gate told the kinds apart.
  DecodedPixels decoded = StartsAsPng(reader.Head()) ? DecodePng(reader, size) : DecodeBmp(reader);
  // Both sides must match: 4 x 2 for 2 x 4 is refused, though the pixel count agrees.
  if (decoded.Width != size.Width || decoded.Height != size.Height) {
    RefusePicture(reader.What(), "is damaged: its picture is not of the size its header gives.");
  }
  return decoded;
}

}  // namespace vintrel
