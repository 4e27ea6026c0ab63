/*
 * Gathers output in a fixed array and passes it to writeAll in one piece when the next text does
 * not fit or a flush asks for it. overflow, xsputn and sync all go through drain, which leaves the
 * array empty whether or not the write succeeded. The destructor writes nothing, so a flush has to
 * come before it.
 */
#include "storage/OutputBuffer.h"

#include <cerrno>
#include <cstring>

#include "storage/WriteAll.h"

OutputBuffer::OutputBuffer(int descriptor) : fd(descriptor) {
  setp(bytes, bytes + kBytes);
  latest = this;
}

OutputBuffer::~OutputBuffer() {
  // A buffer made later may have taken the place; then its entry stays.
  if (latest == this) {
    latest = nullptr;
  }
}

bool OutputBuffer::deliver(const char* data, size_t size) {
  IoStatus status = writeAll(fd, std::string_view(data, size));
  return status.ok() || status.systemError() == EPIPE;
}

bool OutputBuffer::drain() {
  bool written = deliver(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(bytes, bytes + kBytes);
  return written;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (!drain()) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  // A call with eof only drains; not_eof turns that into a value that still reports success.
  return traits_type::not_eof(c);
}

std::streamsize OutputBuffer::xsputn(const char* text, std::streamsize count) {
  const size_t size = static_cast<size_t>(count);
  if (size <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(size));
    return count;
  }
  if (!drain()) {
    return 0;
  }
  // Drained first, so the order holds: 70,000 bytes then go out directly, 5,000 wait in the array.
  if (size >= kBytes) {
    return deliver(text, size) ? count : 0;
  }
  std::memcpy(pptr(), text, size);
  pbump(static_cast<int>(size));
  return count;
}

int OutputBuffer::sync() {
  return drain() ? 0 : -1;
}
