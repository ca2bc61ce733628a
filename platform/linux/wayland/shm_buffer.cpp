/*
 * Makes a pixel buffer in memory that this process and the compositor both map, and tracks whose
 * turn it is. HandOver marks it busy and Released clears that mark, which happens only when the
 * connection's events are dispatched.
 */
#include "platform/linux/wayland/shm_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/linux/process/owned_fd.h"

namespace vintrel::linux_backend::wayland {

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height, std::string& failure) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  // Negative sides count as 0, since the cast would turn them into huge sizes. 640 x 480 takes
  // 1,228,800 bytes.
  const std::size_t bytes = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) * 4;
  // A pool's size and a buffer's pitch are 32-bit in the protocol.
  if (width <= 0 || height <= 0 || bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    failure = "No buffer for the saver window's pixels can be that large (" + size + ")";
    return nullptr;
  }
  // The error is passed in as a value, so building the text can't change it first.
  const auto failed = [&](int error) {
    failure = error == EFBIG ? "The file-size limit (ulimit -f) leaves no room for the saver window's pixels (" + size + ")"
                             : "Out of memory for the saver window's pixels (" + size + ")";
    return nullptr;
  };
  std::unique_ptr<ShmBuffer> self(new ShmBuffer());
  self->width_ = width;
  self->height_ = height;
  self->size_ = bytes;
  // Closed on every path: the pool keeps its own reference.
  const OwnedFd file(memfd_create("vintrel-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  // A new memory file is empty; without a size, touching the mapped pixels would raise SIGBUS.
  if (file.Get() < 0 || ftruncate(file.Get(), static_cast<off_t>(self->size_)) != 0) {
    return failed(errno);
  }
  void* memory = mmap(nullptr, self->size_, PROT_READ | PROT_WRITE, MAP_SHARED, file.Get(), 0);
  if (memory == MAP_FAILED) {
    return failed(errno);
  }
  self->pixels_ = static_cast<std::uint32_t*>(memory);
  // The size can't change under the compositor's mapping.
  fcntl(file.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
  wl_shm_pool* pool = wl_shm_create_pool(shm, file.Get(), static_cast<std::int32_t>(self->size_));
  self->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, self->Pitch(), WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  static constexpr wl_buffer_listener kListener{Released};
  // The listener keeps this object's address, which stays the same when the unique_ptr is moved.
  wl_buffer_add_listener(self->buffer_, &kListener, self.get());
  return self;
}

ShmBuffer::~ShmBuffer() {
  // Either may still be null when Create failed halfway. Destroying the wl_buffer also ends its
  // release events, which would otherwise reach a dead object.
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
  if (pixels_ != nullptr) munmap(pixels_, size_);
}

void ShmBuffer::Released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; }

}  // namespace vintrel::linux_backend::wayland
