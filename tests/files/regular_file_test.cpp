#include "files/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace {

// A pipe whose write end is non-blocking and already full, as a terminal
// that another program left non-blocking is when the program writes a
// frame faster than the terminal reads. A reader drains it a moment after
// the write has begun, so the write meets EAGAIN first.
TEST(WriteAllTest, FullNonBlockingDescriptorFailsOrWaitsAsAsked) {
  struct Case {
    const char* name;
    WhenFull whenFull;
    int error;   // what WriteAll returns
    bool whole;  // every byte went out
  };
  const Case cases[] = {
      {"fail", WhenFull::Fail, EAGAIN, false},
      {"wait", WhenFull::Wait, 0, true},
  };
  const std::string bytes(256 * 1024, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
    std::size_t filled = 0;
    ASSERT_EQ(WriteAll(fds[1], bytes, &filled), EAGAIN);
    std::size_t drained = 0;
    std::thread reader([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      char buffer[65536];
      for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) drained += static_cast<std::size_t>(n);
    });
    std::size_t put = 0;
    EXPECT_EQ(WriteAll(fds[1], bytes, &put, c.whenFull), c.error);
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(put == bytes.size(), c.whole) << put;
    EXPECT_EQ(drained, filled + put);
  }
}

}  // namespace
