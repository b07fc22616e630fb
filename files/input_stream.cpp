#include "files/input_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <optional>

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

namespace {

// A FIFO opened without blocking reads 0 at once when no program has it open
// for writing; otherwise its first bytes are kept for the caller.
bool FifoHasWriter(InputStream& in) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) in.first.assign(buffer, static_cast<std::size_t>(n));
    return n != 0;  // EAGAIN: a writer, nothing written yet
  }
}

}  // namespace

Result<InputStream> OpenInputStream(const std::string& path) {
  InputStream in;
  std::optional<Error> error;
  if (path == "-") {
    in.fd = STDIN_FILENO;
  } else {
    // Without blocking, so a FIFO without a writer can't hang the open.
    in.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    in.ownsFd = in.fd >= 0;
  }
  struct stat st {};
  if (in.fd < 0 || ::fstat(in.fd, &st) != 0) {
    error = Error{errno, std::strerror(errno)};
  } else if (S_ISDIR(st.st_mode)) {
    error = Error{EISDIR, std::strerror(EISDIR)};
  } else if (in.ownsFd && S_ISFIFO(st.st_mode) && !FifoHasWriter(in)) {
    error = Error{EPIPE, "a FIFO that no program writes to"};
  } else if (in.ownsFd) {
    ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);
  }
  if (!error) return in;
  CloseInputStream(in);
  return *error;
}

void CloseInputStream(InputStream& in) {
  if (in.ownsFd) ::close(in.fd);  // opened for reading only: nothing to lose on close
  in.fd = -1;
  in.ownsFd = false;
}

Result<std::string> ReadInput(const std::string& path, std::size_t maxBytes) {
  Result<InputStream> opened = OpenInputStream(path);
  if (!opened) return opened.error();
  InputStream& in = *opened;
  // A pipe's reads come in pieces; the buffer grows with what arrives.
  std::string bytes = std::move(in.first);
  if (bytes.size() > maxBytes) bytes.resize(maxBytes);
  std::size_t got = bytes.size();
  bytes.resize(std::max(got, std::min<std::size_t>(maxBytes, 65536)));
  while (got < maxBytes) {
    if (got == bytes.size()) bytes.resize(std::min(maxBytes, 2 * bytes.size()));
    const ssize_t n = ::read(in.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      CloseInputStream(in);
      return Error{error, std::strerror(error)};
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  CloseInputStream(in);
  return bytes;
}

bool IsSameFile(const std::string& input, const std::string& output) {
  struct stat in {
  }, out{};
  const int got = input == "-" ? ::fstat(STDIN_FILENO, &in) : ::stat(input.c_str(), &in);
  if (got != 0 || ::stat(output.c_str(), &out) != 0) return false;
  return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}
