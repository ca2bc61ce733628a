/*
 * Walks a PNG file from its signature to IEND and gathers the header fields, the palette or
 * transparent colour, and the joined image data. ReadPngChunks drives the walk; ReadHeader comes
 * first, because the palette and transparency steps rely on the colour type and depth it has
 * checked. The bytes pass through one ChunkReader, whose count of what was read limits the length
 * a chunk may claim. A chunk before IEND must be consumed whole, since the next one is found only
 * by position.
 */
#include "platform/png_chunks.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>

#include "platform/picture_errors.h"
#include "platform/picture_kinds.h"

namespace vintrel {
namespace {

constexpr std::uint32_t kLongestChunk = 0x7FFFFFFFU;

// Packs the four letters first byte highest, as Big32 reads them from the file, so types compare
// as plain numbers: "IHDR" becomes 0x49484452.
constexpr std::uint32_t ChunkType(const char (&name)[5]) {
  return static_cast<std::uint32_t>(name[0]) << 24U | static_cast<std::uint32_t>(name[1]) << 16U |
         static_cast<std::uint32_t>(name[2]) << 8U | static_cast<std::uint32_t>(name[3]);
}
constexpr std::uint32_t kHeader = ChunkType("IHDR");
constexpr std::uint32_t kPalette = ChunkType("PLTE");
constexpr std::uint32_t kTransparency = ChunkType("tRNS");
constexpr std::uint32_t kImageData = ChunkType("IDAT");
constexpr std::uint32_t kEnd = ChunkType("IEND");

std::uint32_t Big16(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 8U | static_cast<std::uint32_t>(bytes[1]);
}
std::uint32_t Big32(const std::uint8_t* bytes) { return Big16(bytes) << 16U | Big16(bytes + 2); }

// The file's bytes in order, chunk by chunk.
class ChunkReader {
 public:
  // Expects a reader that nothing has been Read from yet, as read_ starts at 0. The head it
  // fetched ahead does no harm: Read hands those bytes out first.
  explicit ChunkReader(PictureReader& reader) : reader_(reader) {}

  void ReadExactly(std::span<std::uint8_t> into, const char* where) {
    if (reader_.Read(into) != into.size()) {
      RefusePicture(reader_.What(), std::string("ends inside its ") + where + ".");
    }
    read_ += into.size();
  }
  // Skipping still reads, in parts of at most 4096 bytes, so a file that ends early is refused
  // here too. 10000 bytes go as 4096, 4096 and 1808.
  void Skip(std::uint64_t count, const char* where) {
    std::array<std::uint8_t, 4096> scratch{};
    while (count > 0) {
      const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(count, scratch.size()));
      ReadExactly(std::span(scratch).first(part), where);
      count -= part;
    }
  }
  // What the file has left after what was read, by the size it had when
  // it was opened.
  [[nodiscard]] std::uint64_t Left() const {
    // A file that grew after opening can have more read than its size says; the unsigned
    // difference would then wrap to a huge number.
    return reader_.FileSize() > read_ ? reader_.FileSize() - read_ : 0;
  }
  [[nodiscard]] const std::string& What() const { return reader_.What(); }

 private:
  PictureReader& reader_;
  std::uint64_t read_ = 0;
};

struct Chunk {
  std::uint32_t Length = 0;
  std::uint32_t Type = 0;
};

// Reads a chunk's length and type and leaves the reader at its data. Callers size buffers by
// Length, so it is checked here, after the 8 bytes are counted: with 100 bytes left, a claim of
// 101 is refused.
Chunk NextChunk(ChunkReader& in) {
  std::array<std::uint8_t, 8> bytes{};
  in.ReadExactly(bytes, "chunks (there is no IEND chunk)");
  const Chunk chunk{Big32(bytes.data()), Big32(bytes.data() + 4)};
  // Nothing is made for a chunk that the file can't hold. IEND's length is
  // not looked at: nothing of it is read.
  if (chunk.Type != kEnd && (chunk.Length > kLongestChunk || chunk.Length > in.Left())) {
    RefusePicture(in.What(), "is damaged: a chunk claims " + std::to_string(chunk.Length) +
                                 " bytes, more than the " + std::to_string(in.Left()) +
                                 " the file has left.");
  }
  return chunk;
}

std::string NameOf(std::uint32_t type) {
  std::string name;
  // From the first letter to the last; a byte that isn't printable ASCII becomes '?', so the
  // message stays readable.
  for (const unsigned shift : {24U, 16U, 8U, 0U}) {
    const auto c = static_cast<char>(type >> shift);
    name += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return name;
}

// Consumes 33 bytes: the signature, the chunk's length and type, 13 bytes of fields and the CRC.
// The caller's loop can thus start directly at the next chunk.
PngHeader ReadHeader(ChunkReader& in, const PictureSize& size) {
  std::array<std::uint8_t, 8> signature{};
  in.ReadExactly(signature, "PNG signature");
  if (!StartsAsPng(signature)) RefusePicture(in.What(), "is not a PNG picture.");
  const Chunk chunk = NextChunk(in);
  if (chunk.Type != kHeader || chunk.Length != 13) {
    RefusePicture(in.What(), "is a PNG picture without its header chunk first.");
  }
  std::array<std::uint8_t, 13 + 4> fields{};  // and the CRC, which is not checked
  in.ReadExactly(fields, "PNG header");
  PngHeader header;
  header.Width = Big32(fields.data());
  header.Height = Big32(fields.data() + 4);
  header.Depth = fields[8];
  // Any byte may be cast, as the enum's underlying type is fixed; values without a name end in the
  // switch's default and are refused.
  header.Colour = static_cast<PngColour>(fields[9]);
  const auto depthIsOneOf = [&](std::initializer_list<std::uint32_t> depths) {
    return std::find(depths.begin(), depths.end(), header.Depth) != depths.end();
  };
  bool known = false;
  // Later steps rely on this check: ReadTransparency indexes a table by depth, and the row
  // converter shifts by it.
  switch (header.Colour) {
    case PngColour::Grey:
      known = depthIsOneOf({1, 2, 4, 8, 16});
      break;
    case PngColour::Indexed:
      known = depthIsOneOf({1, 2, 4, 8});
      break;
    case PngColour::Rgb:
    case PngColour::GreyAlpha:
    case PngColour::Rgba:
      known = depthIsOneOf({8, 16});
      break;
    default:
      break;
  }
  if (!known) {
    RefusePicture(in.What(), "is damaged or of a kind that can't be read: colour type " +
                                 std::to_string(fields[9]) + " at " + std::to_string(header.Depth) +
                                 " bits is no PNG picture.");
  }
  if (fields[10] != 0 || fields[11] != 0 || fields[12] > 1) {
    RefusePicture(in.What(),
                  "is damaged or of a kind that can't be read: its header asks for a compression, "
                  "filter or interlace method PNG doesn't have.");
  }
  header.Interlaced = fields[12] == 1;
  // `size` is what the caller got from the header earlier; both readings must agree before the
  // picture is decoded with these sides.
  if (header.Width != static_cast<std::uint32_t>(size.Width) ||
      header.Height != static_cast<std::uint32_t>(size.Height)) {
    RefusePicture(in.What(), "is damaged: its picture is not of the size its header gives.");
  }
  return header;
}

void ReadPalette(ChunkReader& in, const Chunk& chunk, const PngHeader& header, PngColours& colours) {
  // A palette has 1 to 256 entries of three bytes. Length 0 must be refused, because an empty
  // Palette stands for "none seen yet" in the order checks.
  if (chunk.Length % 3 != 0 || chunk.Length > 256 * 3 || chunk.Length == 0) {
    RefusePicture(in.What(), "is damaged: its palette is " + std::to_string(chunk.Length) + " bytes long.");
  }
  std::vector<std::uint8_t> bytes(chunk.Length);
  // Read even when the colours go unused, so that the reader ends up at the CRC.
  in.ReadExactly(bytes, "palette");
  if (header.Colour != PngColour::Indexed) return;  // only a suggestion for other types
  colours.Palette.clear();
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    // Opaque for now; ReadTransparency may lower the alpha.
    colours.Palette.push_back({bytes[at], bytes[at + 1], bytes[at + 2], 0xFF});
  }
}

// For an indexed picture the chunk holds one alpha byte per palette entry, otherwise one 16-bit
// value per sample that names the single transparent colour.
void ReadTransparency(ChunkReader& in, const Chunk& chunk, const PngHeader& header, PngColours& colours) {
  if (header.Colour == PngColour::GreyAlpha || header.Colour == PngColour::Rgba) {
    RefusePicture(in.What(), "is damaged: a picture with alpha has a transparency chunk.");
  }
  if (header.Colour == PngColour::Indexed && colours.Palette.empty()) {
    RefusePicture(in.What(), "is damaged: its transparency comes before its palette.");
  }
  const std::size_t most =
      header.Colour == PngColour::Indexed ? colours.Palette.size() : header.Samples() * 2;
  // An indexed picture may give fewer alphas than it has entries, and the rest stay opaque. The
  // others need the exact length: 2 bytes for grey, 6 for RGB.
  if (chunk.Length > most || (header.Colour != PngColour::Indexed && chunk.Length != most)) {
    RefusePicture(in.What(),
                  "is damaged: its transparency chunk is " + std::to_string(chunk.Length) + " bytes long.");
  }
  std::vector<std::uint8_t> bytes(chunk.Length);
  in.ReadExactly(bytes, "transparency chunk");
  if (header.Colour == PngColour::Indexed) {
    for (std::size_t k = 0; k < bytes.size(); ++k) colours.Palette[k][3] = bytes[k];
    return;
  }
  // Up to 8 bits a sample, the key is compared with the sample stretched to
  // 8 bits (a key beyond the depth's range, which no encoder writes, by its
  // low bits).
  constexpr std::array<std::uint32_t, 9> kStretch{0, 0xFF, 0x55, 0, 0x11, 0, 0, 0, 0x01};
  // The factors are 255 / (2^depth - 1), the same stretch the row converter gives samples before
  // comparing. At 4 bits a key of 10 becomes 10 * 0x11 = 170. Depth 16 must not reach the table,
  // which ends at 8.
  for (std::uint32_t k = 0; k < header.Samples(); ++k) {
    const std::uint32_t value = Big16(bytes.data() + 2 * k);
    colours.Key[k] = header.Depth == 16 ? value : ((value & 0xFFU) * kStretch[header.Depth]) & 0xFFU;
  }
  colours.Keyed = true;
}

// Appends an IDAT chunk's data; the first one reserves room for whatever of
// the file is left, so that the data is never copied as it grows.
void ReadImageData(ChunkReader& in, const Chunk& chunk, std::vector<std::uint8_t>& data) {
  // Left() counts the rest of the file, so it covers this chunk and those after it.
  if (data.empty()) data.reserve(static_cast<std::size_t>(in.Left()));
  const std::size_t at = data.size();
  // NextChunk has held Length to what the file has left, so a false length can't make this grow
  // beyond the file's size.
  data.resize(at + chunk.Length);
  in.ReadExactly(std::span(data).subspan(at), "image data");
}

}  // namespace

PngContents ReadPngChunks(PictureReader& reader, const PictureSize& size) {
  ChunkReader in(reader);
  PngContents png;
  png.Header = ReadHeader(in, size);
  const PngHeader& header = png.Header;
  PngColours& colours = png.Colours;
  std::vector<std::uint8_t>& data = png.ImageData;
  // IEND ends the walk; its data, its CRC and whatever follows are not read. A file without IEND
  // is refused when NextChunk runs out of bytes.
  for (Chunk chunk = NextChunk(in); chunk.Type != kEnd; chunk = NextChunk(in)) {
    if (chunk.Type == kImageData) {
      if (header.Colour == PngColour::Indexed && colours.Palette.empty()) {
        RefusePicture(in.What(), "is damaged: its image data comes before its palette.");
      }
      ReadImageData(in, chunk, data);
    } else if (chunk.Type == kPalette) {
      // `data` doubles as the mark that image data has begun.
      if (!data.empty()) RefusePicture(in.What(), "is damaged: its palette comes after its image data.");
      ReadPalette(in, chunk, header, colours);
    } else if (chunk.Type == kTransparency) {
      if (!data.empty()) RefusePicture(in.What(), "is damaged: its transparency comes after its image data.");
      ReadTransparency(in, chunk, header, colours);
    } else if (chunk.Type == kHeader) {
      RefusePicture(in.What(), "is damaged: it has a second header.");
    } else if ((chunk.Type & 0x20000000U) == 0) {  // a critical chunk: the picture can't be shown without it
      // The bit tested is the one that makes the type's first ASCII letter lower case: "gAMA" has
      // it and is skipped below, while an unknown type starting with a capital is refused.
      RefusePicture(in.What(), "is a PNG picture of a kind that can't be read (it has a \"" +
                                   NameOf(chunk.Type) + "\" chunk).");
    } else {
      in.Skip(chunk.Length, "chunks");  // of no concern here
    }
    // Right only if the branch above took exactly chunk.Length bytes; a new branch must do the
    // same, or the next length and type are read from the wrong place.
    in.Skip(4, "chunks");  // the CRC, not checked
  }
  return png;
}

}  // namespace vintrel
