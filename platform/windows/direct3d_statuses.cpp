/*
 * Turns a Direct3D 8 status into a sentence for the user, with the symbolic name in brackets. The
 * lookup walks a constant table from the top and stops at the first equal code. It keeps no state
 * between calls, and a code outside the table gives an empty optional, which leaves the wording to
 * the caller.
 */
#include "platform/windows/direct3d_statuses.h"

#include <array>

namespace vintrel::windows_backend {
namespace {

struct KnownStatus {
  // Unsigned, because the codes have their top bit set and would not fit a signed 32-bit value
  // without narrowing.
  std::uint32_t Status;
  const char* Name;
  const char* Meaning;
};

// The size must match the number of rows. With a larger one the spare rows would be zero-filled,
// so status 0 would match a row whose Name and Meaning are null.
constexpr std::array<KnownStatus, 21> kStatuses{{
    {0x88760818U, "D3DERR_WRONGTEXTUREFORMAT", "The texture's pixel format can't be used for this"},
    {0x88760819U, "D3DERR_UNSUPPORTEDCOLOROPERATION",
     "The device can't blend colours as the texture stage asks"},
    {0x8876081AU, "D3DERR_UNSUPPORTEDCOLORARG",
     "The device can't take a colour argument the texture stage gives"},
    {0x8876081BU, "D3DERR_UNSUPPORTEDALPHAOPERATION",
     "The device can't blend alpha as the texture stage asks"},
    {0x8876081CU, "D3DERR_UNSUPPORTEDALPHAARG",
     "The device can't take an alpha argument the texture stage gives"},
    {0x8876081DU, "D3DERR_TOOMANYOPERATIONS",
     "More texture operations are asked for than the device can do at once"},
    {0x8876081EU, "D3DERR_CONFLICTINGTEXTUREFILTER", "The device can't use these texture filters together"},
    {0x8876081FU, "D3DERR_UNSUPPORTEDFACTORVALUE", "The device can't use the texture factor value given"},
    {0x88760821U, "D3DERR_CONFLICTINGRENDERSTATE", "The render states set can't be used together"},
    {0x88760822U, "D3DERR_UNSUPPORTEDTEXTUREFILTER", "The device can't use the texture filter asked for"},
    {0x88760826U, "D3DERR_CONFLICTINGTEXTUREPALETTE", "The textures' palettes can't be used together"},
    {0x88760827U, "D3DERR_DRIVERINTERNALERROR", "The display driver failed inside itself"},
    {0x88760866U, "D3DERR_NOTFOUND", "What was asked for was not found"},
    {0x88760867U, "D3DERR_MOREDATA", "There is more data than the buffer given can hold"},
    {0x88760868U, "D3DERR_DEVICELOST", "The display device is lost and can't be used until it is reset"},
    {0x88760869U, "D3DERR_DEVICENOTRESET", "The display device is lost and can be reset now"},
    {0x8876086AU, "D3DERR_NOTAVAILABLE",
     "The display can't do what was asked: no such display mode, format or device here"},
    {0x8876017CU, "D3DERR_OUTOFVIDEOMEMORY", "There is not enough display memory"},
    {0x8876086BU, "D3DERR_INVALIDDEVICE", "The device type asked for is not valid"},
    {0x8876086CU, "D3DERR_INVALIDCALL",
     "The call is not valid: an argument or the device's state is wrong for it"},
    {0x8876086DU, "D3DERR_DRIVERINVALIDCALL", "The display driver refused the call"},
}};

}  // namespace

std::optional<std::string> Direct3DStatusDescription(std::int32_t status) {
  for (const KnownStatus& known : kStatuses) {
    // Statuses arrive signed: -2005530518 becomes 0x8876086A after the cast and matches
    // D3DERR_NOTAVAILABLE.
    if (known.Status == static_cast<std::uint32_t>(status)) {
      // For 0x8876017C this gives "There is not enough display memory (D3DERR_OUTOFVIDEOMEMORY)".
      return std::string(known.Meaning) + " (" + known.Name + ")";
    }
  }
  return std::nullopt;
}

}  // namespace vintrel::windows_backend
