/*
 * Reads a file into memory up to a limit, and writes a whole buffer to a descriptor; both loops
 * carry on after a short transfer. The reader opens the file itself and closes it on each way out,
 * while the writer leaves the caller's descriptor open.
 */
#include "files/regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

}  // namespace

Result<std::string> ReadRegularFile(const std::string& hostPath, std::size_t maxBytes) {
  const auto failed = [](int error, std::string reason = {}) {
    return Error{error, reason.empty() ? std::strerror(error) : std::move(reason)};
  };
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failed(errno);
  struct stat st {};
  // The type is checked on the open descriptor, not the name, so the file checked is the one read
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    // Saved first, as close may change errno.
    const int error = errno;
    ::close(fd);
    return failed(error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::string("not a regular file: ") + KindOf(st.st_mode));
  }
  // The full limit is allocated up front, so maxBytes is also the memory cost; the last resize
  // cuts it to what was read.
  std::string bytes(maxBytes, '\0');
  std::size_t got = 0;
  while (got < maxBytes) {
    const ssize_t n = ::read(fd, bytes.data() + got, maxBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return failed(error);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);  // opened for reading only: nothing to lose on close
  bytes.resize(got);
  return bytes;
}

int WriteAll(int fd, std::string_view bytes, std::size_t* put, WhenFull whenFull) {
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && whenFull == WhenFull::Wait) {
      // No timeout. When a signal interrupts poll, revents is still 0 and the write is tried
      // again.
      pollfd out{fd, POLLOUT, 0};
      if (::poll(&out, 1, -1) < 0 && errno != EINTR) {
        error = errno;
        break;
      }
      if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        error = EIO;
        break;
      }
      continue;
    }
    // A write of 0 bytes counts as an error, since done would not advance and the loop would never
    // end.
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (put != nullptr) *put = done;
  return error;
}
