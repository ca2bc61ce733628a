#pragma once
// A picture file as the decoders read it: the first bytes, read for the
// header gate, then the rest, never more than a picture file may have.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace vintrel {

class PictureReader {
 public:
  // The first bytes of a file: enough for either header.
  static constexpr std::size_t kHeadBytes = 64;

  // Refuses a file too large to be a picture (CheckPictureFileSize), then
  // reads its head. `what` names it, quoted.
  PictureReader(PictureFile& file, std::string what);
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  [[nodiscard]] std::span<const std::uint8_t> Head() const { return head_; }
  [[nodiscard]] std::uint64_t FileSize() const { return file_.Size(); }
  [[nodiscard]] const std::string& What() const { return what_; }

  // Up to into.size() bytes from the start on, the head's first; fewer
  // only at the file's end. Throws vintrel::Error: the file's own reasons,
  // a file that grew past kMaxPictureFileBytes while it was read, and one
  // that ends before the size it had when it was opened.
  std::size_t Read(std::span<std::uint8_t> into);
  [[nodiscard]] bool AtEnd() const { return headAt_ >= head_.size() && ended_; }

 private:
  std::size_t ReadFromFile(std::span<std::uint8_t> into);

  PictureFile& file_;
  std::string what_;
  std::vector<std::uint8_t> head_;
  std::size_t headAt_ = 0;
  std::uint64_t read_ = 0;
  bool ended_ = false;
};

// Picture bytes in memory as a file.
class MemoryPictureFile final : public PictureFile {
 public:
  explicit MemoryPictureFile(std::span<const std::uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}
  [[nodiscard]] std::uint64_t Size() const override { return size_; }
  std::size_t ReadSome(std::span<std::uint8_t> into) override;

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t size_;
};

}  // namespace vintrel
