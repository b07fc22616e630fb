#pragma once
// Core layer (files/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// Reading a file that comes from outside: only a regular file is read. The
// file is opened without blocking, so a FIFO, a device or a directory under
// the name is refused at once instead of waiting for a writer or taking
// the terminal's keys as content.

#include <cstddef>
#include <string>

#include "text/result.h"

// Reads at most maxBytes from the start of the file. A name that is not a
// regular file gives EISDIR for a directory, else EINVAL, with a reason
// that says what it is ("not a regular file: a FIFO").
Result<std::string> ReadRegularFile(const std::string& hostPath, std::size_t maxBytes);

#include <string_view>

// What a write does when the descriptor is non-blocking and has no room
// (EAGAIN): fail with that error, or wait until it has room (a terminal
// that another program left non-blocking).
enum class WhenFull { Fail, Wait };

// Writes all of bytes to the descriptor, again after EINTR. Returns 0, or
// the error number (EIO when the system wrote nothing, or the descriptor
// waited on hung up). put, when given, says how many bytes went out.
// Async-signal-safe: it calls only write and poll (a signal handler that
// calls it saves errno around it).
int WriteAll(int fd, std::string_view bytes, std::size_t* put = nullptr, WhenFull whenFull = WhenFull::Fail);
