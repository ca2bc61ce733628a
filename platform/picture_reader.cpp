#include "platform/picture_reader.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/picture_errors.h"

namespace vintrel {

PictureReader::PictureReader(PictureFile& file, std::string what) : file_(file), what_(std::move(what)) {
  CheckPictureFileSize(file_.Size(), what_);
  head_.resize(kHeadBytes);
  head_.resize(ReadFromFile(head_));
}

std::size_t PictureReader::Read(std::span<std::uint8_t> into) {
  const std::size_t fromHead = std::min(into.size(), head_.size() - headAt_);
  std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(headAt_), fromHead, into.begin());
  headAt_ += fromHead;
  return fromHead + ReadFromFile(into.subspan(fromHead));
}

std::size_t PictureReader::ReadFromFile(std::span<std::uint8_t> into) {
  std::size_t given = 0;
  while (given < into.size() && !ended_) {
    const std::size_t got = file_.ReadSome(into.subspan(given));
    if (got == 0) {
      ended_ = true;
      if (read_ < file_.Size()) {
        // Cut short since its size was taken: what is missing would show as
        // black rows, or as damage it doesn't have.
        RefusePicture(what_, "became shorter while it was read: it had " + std::to_string(file_.Size()) +
                                 " bytes when it was opened, and ended after " + std::to_string(read_) + ".");
      }
      break;
    }
    read_ += got;
    given += got;
    if (read_ > kMaxPictureFileBytes) {
      // It grew since its size was taken: refused as if it had been that large.
      CheckPictureFileSize(read_, what_);
    }
  }
  return given;
}

std::size_t MemoryPictureFile::ReadSome(std::span<std::uint8_t> into) {
  const std::size_t count = std::min(into.size(), bytes_.size());
  std::copy_n(bytes_.begin(), count, into.begin());
  bytes_ = bytes_.subspan(count);
  return count;
}

}  // namespace vintrel
