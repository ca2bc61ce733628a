// The picture step behind texture loading: decoding, colour key, resizing.
#include "platform/picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/texture_picture.h"
#include "test_pictures.h"

namespace vintrel {
namespace {

using test::Bmp24;
using test::MakePicture;

// Three columns so every row needs padding; colours that tell rows apart.
const Picture kThreeByTwo = MakePicture(3, 2,
                                        {0xFF102030U, 0xFF405060U, 0xFF708090U,  //
                                         0xFFA0B0C0U, 0xFFD0E0F0U, 0xFF010203U});

// The same picture is written with its rows in either order, and both must decode to the array of
// kThreeByTwo, top row first. A row of three texels takes 9 bytes, padded to 12 in a BMP, so a
// decoder that forgot the padding would read the second row from the wrong place.
TEST(DecodePicture, TurnsA24BitBmpIntoOpaqueArgbTopRowFirst) {
  for (const bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    const std::vector<std::uint8_t> bytes = Bmp24(kThreeByTwo, topDown);
    const Picture picture = DecodePicture(bytes, "test");
    EXPECT_EQ(picture.Width, 3);
    EXPECT_EQ(picture.Height, 2);
    EXPECT_EQ(picture.Argb, kThreeByTwo.Argb);
  }
}

TEST(DecodePicture, RejectsBytesThatHoldNoPicture) {
  std::vector<std::uint8_t> truncatedHeader = Bmp24(kThreeByTwo);
  // Twenty bytes reach past the 14-byte file header but end inside the info header after it, so
  // the signature is right while the size fields are cut off.
  truncatedHeader.resize(20);
  const std::vector<std::vector<std::uint8_t>> cases{
      {}, {'B', 'M'}, truncatedHeader, std::vector<std::uint8_t>(64, 0xAB)};
  for (const auto& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    try {
      // The second argument is only a label for the message, as the bytes are already in memory;
      // no such file need exist.
      DecodePicture(bytes, "\"C:\\pictures\\broken.bmp\"");
      // ADD_FAILURE records the failure without throwing, so the handler below doesn't swallow it
      // and the remaining cases still run.
      ADD_FAILURE() << "decoded";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), D3DXERR_INVALIDDATA);
      EXPECT_NE(error.Description().find("broken.bmp"), std::string::npos) << error.Description();
    }
  }
}

class LoadPictureTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object, and with it a new folder_, for each test.
  test::TemporaryFolder folder_;
};

TEST_F(LoadPictureTest, ReadsAFileByItsContentWhateverItsName) {
  const auto path = folder_.Path() / "backdrop.png";  // a BMP under another name
  test::WriteFile(path, Bmp24(kThreeByTwo));
  EXPECT_EQ(LoadPicture(path.string()).Argb, kThreeByTwo.Argb);
}

TEST_F(LoadPictureTest, FailsWithANegativeStatusNamingTheFile) {
  const auto missing = folder_.Path() / "vintrel.bmp";
  const auto empty = folder_.Path() / "empty.bmp";
  test::WriteFile(empty, {});
  // A directory with a picture's name is there to be found, so it must end as invalid data and not
  // as a missing file.
  const auto folder = folder_.Path() / "flake.bmp";
  std::filesystem::create_directory(folder);
  const struct {
    std::filesystem::path Path;
    std::int32_t Status;
  } cases[] = {{missing, FILE_NOT_FOUND_STATUS}, {empty, D3DXERR_INVALIDDATA}, {folder, D3DXERR_INVALIDDATA}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    try {
      LoadPicture(c.Path.string());
      ADD_FAILURE() << "loaded";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), c.Status);
      // The sign is checked apart from the table, so a status constant that is itself positive
      // would be caught.
      EXPECT_LT(error.Number(), 0);
      EXPECT_NE(error.Description().find(c.Path.string()), std::string::npos) << error.Description();
    }
  }
}

TEST_F(LoadPictureTest, AFileCutShortWhileItIsReadIsRefusedNotShownWithBlackRows) {
  // The size is taken when the file is opened; the file then loses its end,
  // as it might while another program rewrites it.
  const Picture picture = MakePicture(16, 16, std::vector<std::uint32_t>(256, 0xFF808080U));
  const std::vector<std::uint8_t> bytes = Bmp24(picture);
  const auto path = folder_.Path() / "vintrel.bmp";
  // Cuts to nothing, inside the headers, after 54 header bytes and 8 of the 16 rows (16 texels of
  // 3 bytes make 48, with no padding), and one byte short of the end. The third would leave half
  // the picture black if missing bytes were taken as zeros.
  for (const std::size_t kept : {std::size_t{0}, std::size_t{30}, std::size_t{54 + 48 * 8}, bytes.size() - 1}) {
    SCOPED_TRACE(std::to_string(kept) + " of " + std::to_string(bytes.size()) + " bytes left");
    // Written whole again on each pass, since the pass before cut it.
    test::WriteFile(path, bytes);
    const std::string what = "\"" + path.string() + "\"";
    // The file must be opened before resize_file runs, so that the size noted is the full one; the
    // message checked below quotes both lengths.
    StdioPictureFile file(path.string(), what);
    std::filesystem::resize_file(path, kept);
    try {
      static_cast<void>(LoadTexturePicture(file, what, TextureRequest{}));
      ADD_FAILURE() << "loaded";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), D3DXERR_INVALIDDATA);
      EXPECT_EQ(error.Description(), "The picture file " + what + " became shorter while it was read: it had " +
                                         std::to_string(bytes.size()) + " bytes when it was opened, and ended after " +
                                         std::to_string(kept) + ".");
    }
  }
}

// Every texel of a picture through the colour key.
std::vector<std::uint32_t> Keyed(const Picture& picture, std::uint32_t colorKey) {
  std::vector<std::uint32_t> texels;
  for (const std::uint32_t texel : picture.Argb) texels.push_back(KeyedTexel(texel, colorKey));
  return texels;
}

TEST(KeyedTexel, ClearsExactlyTheKeyColour) {
  // Each of the three middle texels misses the key by one in a single channel: alpha, blue, then
  // red. They must survive, so the comparison covers all 32 bits; the two exact matches become 0,
  // transparent as well as black.
  const Picture picture = MakePicture(5, 1, {0xFFFF0000U, 0xFEFF0000U, 0xFFFF0001U, 0xFFFE0000U, 0xFFFF0000U});
  EXPECT_EQ(Keyed(picture, 0xFFFF0000U), (std::vector<std::uint32_t>{0, 0xFEFF0000U, 0xFFFF0001U, 0xFFFE0000U, 0}));
}

TEST(KeyedTexel, KeyZeroMeansNoKey) {
  // The second texel is the telling one: opaque black shares its colour bits with key 0 and must
  // keep its alpha. The first comes out as 0 with or without a key.
  const Picture picture = MakePicture(2, 1, {0U, 0xFF000000U});
  EXPECT_EQ(Keyed(picture, 0), (std::vector<std::uint32_t>{0U, 0xFF000000U}));
}

TEST(ResizePointSampled, TakesTheSourceTexelUnderEachTargetCentre) {
  // The source index is the whole part of (i + 0.5) * From / To. For 2 -> 5, target 1 gives 1.5 *
  // 0.4 = 0.6, so texel 0, and target 2 gives 2.5 * 0.4 = 1.0, so texel 1.
  const struct {
    std::int32_t From, To;
    std::vector<std::uint32_t> Expected;  // source column of each target column
  } cases[] = {
      {4, 2, {1, 3}},           // centres 1.0 and 3.0 of the source
      {3, 2, {0, 2}},           // centres 0.75 and 2.25
      {2, 5, {0, 0, 1, 1, 1}},  // centre 1.0 lands on the second texel
      {1, 3, {0, 0, 0}},
      {5, 5, {0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.From) + " -> " + std::to_string(c.To));
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(c.From));
    // Each texel holds its own column number, so the resized pixels read directly as the source
    // columns chosen.
    for (std::uint32_t i = 0; i < columns.size(); ++i) columns[i] = i;
    const Picture wide = ResizePointSampled(MakePicture(c.From, 1, columns), c.To, 1);
    EXPECT_EQ(wide.Width, c.To);
    EXPECT_EQ(wide.Argb, c.Expected);
    // The same rule along the other axis.
    const Picture tall = ResizePointSampled(MakePicture(1, c.From, columns), 1, c.To);
    EXPECT_EQ(tall.Height, c.To);
    EXPECT_EQ(tall.Argb, c.Expected);
  }
}

TEST(ResizePointSampled, SamplesBothAxesTogether) {
  // 3 x 3 to the 2 x 2 of a flake: texels (0, 0), (2, 0), (0, 2), (2, 2).
  const Picture source = MakePicture(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Texel (x, y) holds 3 * y + x + 1, so row 0 gives 1 and 3, and row 2 gives 7 and 9.
  EXPECT_EQ(ResizePointSampled(source, 2, 2).Argb, (std::vector<std::uint32_t>{1, 3, 7, 9}));
}

TEST(ResizePointSampled, RejectsSizesWithoutTexels) {
  const Picture source = MakePicture(2, 2, {1, 2, 3, 4});
  for (const auto& [w, h] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-1, 2}}) {
    EXPECT_THROW(ResizePointSampled(source, w, h), Error) << w << " x " << h;
  }
  // Here the target size is valid and the source is what has nothing to sample.
  EXPECT_THROW(ResizePointSampled(Picture{}, 2, 2), Error);
}

}  // namespace
}  // namespace vintrel
