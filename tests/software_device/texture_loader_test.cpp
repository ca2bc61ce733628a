// Loading textures from picture files as the saver asks for them.
#include "platform/software_device/software_d3dx8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "device_fixture.h"
#include "platform/error.h"
#include "test_pictures.h"

namespace vintrel::test {
namespace {

using software_device::SoftwareD3DX8;

// Each test writes a BMP into its own folder, loads it through loader_ and compares the texels
// that come back. GoogleTest builds a new fixture for each test, so files of the same name do not
// meet.
class TextureLoader : public ::testing::Test {
 protected:
  TextureLoader()
      : device_(std::make_shared<SoftwareDevice>(SaverParameters(), nullptr)),
        // The program joins folder and file with a backslash.
        loader_([](std::string_view path) {
          std::string native(path);
          std::replace(native.begin(), native.end(), '\\', '/');
          return native;
        }) {}

  // The returned path has a backslash before the name, so loading it also exercises the path
  // mapping given to loader_.
  std::string Write(const std::string& name, const Picture& picture) {
    test::WriteFile(folder_.Path() / name, Bmp24(picture));
    return folder_.Path().string() + "\\" + name;
  }

  // The flake request the other tests vary: 2 x 2, point sampled, with opaque red as the colour
  // key.
  std::shared_ptr<Direct3DTexture8> LoadFlake(const std::string& path) {
    return loader_.CreateTextureFromFileEx(device_, path, 2, 2, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                           D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0xFFFF0000U, nullptr, nullptr);
  }

  // The cast throws if the loader made another kind of texture. The result refers into the
  // texture, so the caller must keep that alive while reading.
  static const Picture& TexelsOf(const std::shared_ptr<Direct3DTexture8>& texture) {
    return dynamic_cast<const SoftwareTexture&>(*texture).Texels();
  }

  // Declared first and so destroyed last, after the loader and the device.
  TemporaryFolder folder_;
  std::shared_ptr<Direct3DDevice8> device_;
  SoftwareD3DX8 loader_;
};

TEST_F(TextureLoader, TheBackdropKeepsItsOwnSizeAndColours) {
  // The BMP drops alpha, so 2 is stored as blue 2 and must come back opaque, as 0xFF000002.
  const Picture picture = MakePicture(3, 2, {0xFFFF0000U, 2, 3, 4, 5, 6});
  const auto texture = loader_.CreateTextureFromFile(device_, Write("vintrel.bmp", picture));
  const Picture& texels = TexelsOf(texture);
  EXPECT_EQ(texels.Width, 3);
  EXPECT_EQ(texels.Height, 2);
  // No colour key: opaque red stays.
  EXPECT_EQ(texels.Argb, (std::vector<std::uint32_t>{0xFFFF0000U, 0xFF000002U, 0xFF000003U, 0xFF000004U,
                                                      0xFF000005U, 0xFF000006U}));
}

TEST_F(TextureLoader, TheFlakeIsPointSampledToTwoByTwoAndOpaqueRedTurnsClear) {
  // 3 x 3: the samples are the four corners.
  const Picture picture = MakePicture(3, 3,
                                      {0xFFFF0000U, 0xFFFF0000U, 0xFFFFFFFFU,  //
                                       0xFFFF0000U, 0xFFFF0000U, 0xFFFF0000U,  //
                                       0xFFFE0000U, 0xFFFF0000U, 0xFFFF0000U});
  // The centres of two texels across three columns lie at 0.75 and 2.25, which picks columns 0 and
  // 2; rows go the same way.
  const auto texture = LoadFlake(Write("flake.bmp", picture));
  const Picture& texels = TexelsOf(texture);
  EXPECT_EQ(texels.Width, 2);
  EXPECT_EQ(texels.Height, 2);
  // The key matches exactly: 0xFFFE0000 is one step of red away from it and stays, while the two
  // red corners become 0.
  EXPECT_EQ(texels.Argb, (std::vector<std::uint32_t>{0, 0xFFFFFFFFU, 0xFFFE0000U, 0}));
}

TEST_F(TextureLoader, DefaultOrZeroSizeMeansThePicturesOwn) {
  const std::string path = Write("flake.bmp", MakePicture(3, 1, {1, 2, 3}));
  for (const std::int32_t size : {D3DX_DEFAULT, 0}) {
    // With no filter a change of size is refused, so this loads only if both sizes resolve to the
    // picture's own 3 x 1. The key of 0 turns keying off.
    const auto texture = loader_.CreateTextureFromFileEx(device_, path, size, size, 1, 0, D3DFMT_UNKNOWN,
                                                         D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0,
                                                         nullptr, nullptr);
    EXPECT_EQ(TexelsOf(texture).Width, 3);
    EXPECT_EQ(TexelsOf(texture).Height, 1);
  }
}

TEST_F(TextureLoader, AMissingPictureFailsWithANegativeStatusNamingIt) {
  const std::string path = folder_.Path().string() + "\\vintrel.bmp";
  for (int ex = 0; ex < 2; ++ex) {
    // Caught by hand because both the number and the text are checked. An exception of another
    // type leaves the test body, and GoogleTest reports it as a failure.
    try {
      if (ex == 0) {
        loader_.CreateTextureFromFile(device_, path);
      } else {
        LoadFlake(path);
      }
      // Reached only when the load did not throw.
      ADD_FAILURE() << "loaded";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), FILE_NOT_FOUND_STATUS);
      EXPECT_NE(error.Description().find("vintrel.bmp"), std::string::npos) << error.Description();
    }
  }
}

TEST_F(TextureLoader, ASeparatorAtTheEndOfTheFolderGivesTwoInARow) {
  // As a drive root's folder does; the file system reads it as one.
  const std::string path = Write("flake.bmp", MakePicture(1, 1, {0xFFFFFFFFU}));
  // The mapping turns this into two slashes in a row, which a POSIX path treats as one.
  const std::string doubled = folder_.Path().string() + "\\\\flake.bmp";
  ASSERT_NE(path, doubled);
  // The single white texel is enlarged to 2 x 2, hence four of them.
  EXPECT_EQ(TexelsOf(LoadFlake(doubled)).Argb, (std::vector<std::uint32_t>(4, 0xFFFFFFFFU)));
}

TEST_F(TextureLoader, RefusesWhatItCannotHonour) {
  const std::string path = Write("flake.bmp", MakePicture(1, 1, {0xFFFFFFFFU}));
  // Each row changes one argument of the request LoadFlake makes, so a refusal can be put down to
  // that argument. The width is -2 because -1 is D3DX_DEFAULT and would be accepted. The last row
  // needs the 1 x 1 picture: asking for 2 x 2 makes it a resize.
  const struct {
    const char* Name;
    std::int32_t Width, Height, MipLevels, Usage, Format, Pool, Filter, MipFilter;
    D3DXIMAGE_INFO* Info;
    PALETTEENTRY* Palette;
  } cases[] = {
      {"negative width", -2, 2, -1, 0, 0, 1, 2, 2, nullptr, nullptr},
      {"render target usage", 2, 2, -1, 1, 0, 1, 2, 2, nullptr, nullptr},
      {"a 16-bit format", 2, 2, -1, 0, 23, 1, 2, 2, nullptr, nullptr},
      {"system memory pool", 2, 2, -1, 0, 0, 2, 2, 2, nullptr, nullptr},
      {"triangle filter", 2, 2, -1, 0, 0, 1, 4, 2, nullptr, nullptr},
      {"default filter", 2, 2, -1, 0, 0, 1, D3DX_DEFAULT, 2, nullptr, nullptr},
      {"box mip filter", 2, 2, -1, 0, 0, 1, 2, 5, nullptr, nullptr},
      {"resizing without a filter", 2, 2, -1, 0, 0, 1, 1, 2, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      loader_.CreateTextureFromFileEx(device_, path, c.Width, c.Height, c.MipLevels, c.Usage, c.Format, c.Pool,
                                      c.Filter, c.MipFilter, 0xFFFF0000U, c.Info, c.Palette);
      ADD_FAILURE() << "loaded";
    } catch (const Error& error) {
      // The picture exists, so a file error here would mean the arguments were not what stopped
      // the load.
      EXPECT_EQ(error.Number(), D3DERR_INVALIDCALL);
    }
  }
  EXPECT_THROW(loader_.CreateTextureFromFile(nullptr, path), Error);
}

TEST_F(TextureLoader, TheSourceInformationHoldsThePicturesOwnFactsAndNoPaletteIsWritten) {
  // 3 x 3, one texel of it keyed: the facts are the file's, not the texture's.
  const Picture picture = MakePicture(3, 3, {0xFFFF0000U, 1, 2, 3, 4, 5, 6, 7, 8});
  const std::string path = Write("flake.bmp", picture);
  D3DXIMAGE_INFO info;
  std::array<PALETTEENTRY, 256> palette{};
  // A marker: it changes if the loader writes to the palette.
  palette[0].peRed = 7;
  const auto texture = loader_.CreateTextureFromFileEx(device_, path, 2, 2, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                       D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT,
                                                       0xFFFF0000U, &info, palette.data());
  EXPECT_EQ(info.Width, 3);
  EXPECT_EQ(info.Height, 3);
  EXPECT_EQ(info.Depth, 1);
  EXPECT_EQ(info.MipLevels, 1);
  EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8) << "a BMP without transparency";
  EXPECT_EQ(palette[0].peRed, 7) << "no palette format, no palette";
  // Corners 0, 2, 6 and 8 of the nine texels are sampled; the first is the key colour and turns
  // clear, the rest become opaque.
  EXPECT_EQ(TexelsOf(texture).Argb, (std::vector<std::uint32_t>{0, 0xFF000002U, 0xFF000006U, 0xFF000008U}));
}

TEST_F(TextureLoader, APictureLargerThanTheDeviceTakesIsSampledDownToItsLargestTexture) {
  // Columns numbered by their blue byte, rows by their green one.
  const std::int32_t wide = 2 * software_device::kMaxTextureSide + 1;
  std::vector<std::uint32_t> texels;
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < wide; ++x) {
      // Blue holds only 256 values, so column numbers wrap and the check below wraps them too.
      texels.push_back(0xFF000000U | static_cast<std::uint32_t>(y) << 8U | static_cast<std::uint32_t>(x % 256));
    }
  }
  const std::string path = Write("vintrel.bmp", MakePicture(wide, 3, texels));
  D3DXIMAGE_INFO info;
  const auto asked = loader_.CreateTextureFromFileEx(device_, path, wide, 3, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                     D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0, &info, nullptr);
  // The limit must hold both when the size is left to the loader and when the full width is asked
  // for.
  for (const auto& texture : {loader_.CreateTextureFromFile(device_, path), asked}) {
    const Picture& sampled = TexelsOf(texture);
    ASSERT_EQ(sampled.Width, software_device::kMaxTextureSide);
    ASSERT_EQ(sampled.Height, 3);
    // Texel x samples the picture's column under its centre, 2x + 1.
    for (const std::int32_t x : {0, 1, 1000, software_device::kMaxTextureSide - 1}) {
      // For N texels the centre of texel x falls at 2x + 1 + (x + 0.5) / N, and the fraction stays
      // below 1, so the column is 2x + 1. Texel 1000 reads column 2001, whose blue is 209. Index x
      // lies in the top row.
      EXPECT_EQ(sampled.Argb[static_cast<std::size_t>(x)] & 0xFFU,
                static_cast<std::uint32_t>((2 * x + 1) % 256))
          << x;
    }
  }
  EXPECT_EQ(info.Width, wide) << "the source information keeps the picture's own size";
}

TEST_F(TextureLoader, WithoutAPathMappingThePathIsUsedAsGiven) {
  // Built without a mapping, so the path has to be in the platform's own form, not joined with a
  // backslash.
  SoftwareD3DX8 plain;
  test::WriteFile(folder_.Path() / "flake.bmp", Bmp24(MakePicture(1, 1, {0xFF00FF00U})));
  const auto texture = plain.CreateTextureFromFile(device_, (folder_.Path() / "flake.bmp").string());
  EXPECT_EQ(TexelsOf(texture).Argb, (std::vector<std::uint32_t>{0xFF00FF00U}));
}

}  // namespace
}  // namespace vintrel::test
