#pragma once
// PNG pictures, every colour type and depth, interlaced or not, to 8-bit
// RGBA (16-bit samples keep their high byte; a tRNS colour or palette
// alpha becomes the pixel's alpha; gamma and colour profiles are not
// applied).
//
// Memory is what the header's pixels need: the compressed image data (no
// more than the file holds), then the rows it inflates to, then the RGBA
// pixels, the compressed data gone by then. The rows are inflated no
// further than the header needs: what a stream holds beyond them is never
// inflated nor looked at, so a stream that would inflate to gigabytes costs
// no more than one of the header's size, and the picture shows as the
// header describes it. Refusing such streams instead would refuse files
// that show today and in other viewers: some encoders leave data after the
// rows, and decoders take such files, their excess ignored.

#include "platform/picture_decoder.h"
#include "platform/picture_reader.h"

namespace vintrel {

// The PNG picture of `reader`'s file, whose header gave `size`. A damaged
// file throws D3DXERR_INVALIDDATA saying what is wrong with it; memory that
// can't be had, std::bad_alloc.
DecodedPixels DecodePng(PictureReader& reader, const PictureSize& size);

}  // namespace vintrel
