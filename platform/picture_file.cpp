/*
 * Reads a picture file from disk through C stdio. The constructor checks that the path is a
 * regular file, opens it and takes its size, and throws if a step fails. A finished object
 * therefore holds an open file, which ReadSome reads in order and the destructor closes.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/directx.h"
#include "platform/picture.h"
#include "platform/picture_errors.h"

namespace vintrel {

StdioPictureFile::StdioPictureFile(const std::string& path, std::string what) : what_(std::move(what)) {
  // The kind of file first: opening a pipe would wait for a writer.
  std::error_code status;
  const std::filesystem::file_status kind = std::filesystem::status(path, status);
  // Asked before `status`, which may be set for a missing path too.
  if (kind.type() == std::filesystem::file_type::not_found) {
    throw Error(FILE_NOT_FOUND_STATUS, "The picture file " + what_ + " was not found.");
  }
  if (status) {
    RefusePicture(what_, "could not be opened: " + status.message() + ".");
  }
  if (kind.type() != std::filesystem::file_type::regular) {
    RefusePicture(what_, "is not a file.");
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    const int error = errno;
    if (error == ENOENT) {
      throw Error(FILE_NOT_FOUND_STATUS, "The picture file " + what_ + " was not found.");
    }
    RefusePicture(what_, "could not be opened: " + std::string(std::strerror(error)) + ".");
  }
  size_ = std::filesystem::file_size(path, status);
  if (status) {
    // The destructor doesn't run when the constructor throws, so the file is closed here.
    std::fclose(file_);
    RefusePicture(what_, "could not be read: " + status.message() + ".");
  }
}

StdioPictureFile::~StdioPictureFile() { std::fclose(file_); }

std::size_t StdioPictureFile::ReadSome(std::span<std::uint8_t> into) {
  const std::size_t got = std::fread(into.data(), 1, into.size(), file_);
  // A short read means the file's end unless ferror says otherwise.
  if (got < into.size() && std::ferror(file_) != 0) {
    RefusePicture(what_, "could not be read: " + std::string(std::strerror(errno)) + ".");
  }
  return got;
}

}  // namespace vintrel
