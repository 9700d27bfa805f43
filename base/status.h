// Results of readers, writers and outside-tool calls: a Status (ok, or a kind and a
// message for the user) and a Result<T> that holds either a value or a failed Status.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace base {

// What went wrong, for callers that react differently to different failures; the
// message is what the user reads.
enum class ErrorKind {
  kNone,         // no error
  kNotFound,     // a file or program is not there
  kIo,           // opening, reading, writing or renaming failed
  kBadData,      // the content is not what the format allows
  kTooLarge,     // over a size limit
  kTimedOut,     // an outside program did not answer in time
  kCrashed,      // an outside program ended by a signal
  kFailed,       // an outside program ended with a status other than 0
  kUnavailable,  // an outside program is not running or cannot be reached
  kRefused,      // the request itself is not allowed (e.g. unsafe text)
  kCancelled,    // the user stopped the run
};

class Status {
 public:
  Status() = default;  // ok
  Status(ErrorKind kind, std::string message, std::string cause = {})
      : m_kind(kind), m_message(std::move(message)), m_cause(std::move(cause)) {
    assert(kind != ErrorKind::kNone);
  }

  bool ok() const { return m_kind == ErrorKind::kNone; }
  ErrorKind kind() const { return m_kind; }
  // Empty when ok.
  const std::string& message() const { return m_message; }
  // The cause alone, without the subject ("No space left on device"), when the message
  // names one; else empty.
  const std::string& cause() const { return m_cause; }

 private:
  ErrorKind m_kind = ErrorKind::kNone;
  std::string m_message;
  std::string m_cause;
};

inline Status Error(ErrorKind kind, std::string message, std::string cause = {}) {
  return Status(kind, std::move(message), std::move(cause));
}

// A value, or the Status that says why there is none.
template <class T>
class Result {
 public:
  Result(T value) : m_value(std::move(value)) {}  // NOLINT: implicit by design
  Result(Status error) : m_status(std::move(error)) { assert(!m_status.ok()); }  // NOLINT

  bool ok() const { return m_value.has_value(); }
  const Status& status() const { return m_status; }
  const std::string& message() const { return m_status.message(); }

  const T& value() const& { return *m_value; }
  T& value() & { return *m_value; }
  T&& value() && { return std::move(*m_value); }
  const T* operator->() const { return &*m_value; }
  T* operator->() { return &*m_value; }
  const T& operator*() const& { return *m_value; }
  T& operator*() & { return *m_value; }

 private:
  std::optional<T> m_value;
  Status m_status;
};

}  // namespace base
