#pragma once
// Core layer (text/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// How a core function says it failed: it returns Result<T>, which holds
// either its value or an Error (the error number and a text for people).
// Result<> is the same for a function with no value. Nothing is handed
// back through out-parameters.
//
//   Result<DefinitionRecord> record = DefinitionRecord::Parse(bytes);
//   if (!record) return Error{0, path + ": " + record.error().text};
//   Use(*record);

#include <optional>
#include <string>
#include <utility>

struct Error {
  int number = 0;    // the system's error number; 0 when the bytes or the words are wrong, not the system
  std::string text;  // for people: the reason ("is 50 bytes, a configuration file has 86")
};

template <typename T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // The value; only when ok().
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return *std::move(value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Why it failed; number 0 and no text when ok().
  const Error& error() const { return error_; }

 private:
  std::optional<T> value_;
  Error error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : failed_(true), error_(std::move(error)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Why it failed; number 0 and no text when ok().
  const Error& error() const { return error_; }

 private:
  bool failed_ = false;
  Error error_;
};
