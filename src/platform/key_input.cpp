#include "platform/key_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/host_calls.h"
#include "platform/input_wait.h"
#include "platform/key_decoder.h"
#include "platform/signal_wakeup.h"
#include "platform/signals.h"

namespace sndconv::platform {

namespace {

// How long the rest of an escape sequence may take to arrive after its start: a terminal
// sends a key's sequence in one piece, a person pressing Esc and then a letter is slower.
constexpr int kSequenceWaitMs = 50;
constexpr int kWaitForever = -1;
constexpr std::size_t kReadChunk = 256;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

enum class Wake { Input, Signal, Timeout };

// Waits until `fd` can be read, a signal has been recorded, or the time is up. A signal comes
// first; a failed wait is taken for one (the flags are looked at, then it waits again).
Wake wait_for_input(int fd, int timeout_ms) {
  const Readiness ready = wait_readable(fd, timeout_ms);
  if (!ready.ok() || ready.signalled) return Wake::Signal;
  return ready.readable ? Wake::Input : Wake::Timeout;
}

bool readable_now(int fd) {
  pollfd one{fd, POLLIN, 0};
  return host_calls.poll(&one, 1, 0) > 0 && (one.revents & (POLLIN | POLLHUP)) != 0;
}

// The signals come before any key: a termination, Break and Resize are events of their own.
bool signal_event(InputEvent& event) {
  drain_signal_wakeup();
  if (const int signal_number = pending_termination_signal(); signal_number != 0) {
    event = {InputEventKind::Terminate, {}, signal_number};
    return true;
  }
  if (take_break_request()) {
    event = {InputEventKind::Break, {}};
    return true;
  }
  if (take_resize_request()) {
    event = {InputEventKind::Resize, {}};
    return true;
  }
  return false;
}

}  // namespace

TerminalKeys::TerminalKeys(int fd) : fd_(fd) {}

bool TerminalKeys::take_key(bool more_may_follow, std::string& key) {
  for (;;) {
    DecodedKey decoded = decode_key(bytes_, more_may_follow);
    if (decoded.status == DecodeStatus::Incomplete) return false;
    bytes_.erase(0, decoded.length);
    if (decoded.status == DecodeStatus::Key) {
      key = std::move(decoded.key);
      return true;
    }
  }
}

bool TerminalKeys::read_available() {
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t got = host_calls.read(fd_, chunk, sizeof chunk);
    if (got > 0) {
      bytes_.append(chunk, static_cast<std::size_t>(got));
      if (static_cast<std::size_t>(got) < sizeof chunk) return true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // With VMIN 0 an empty read means no byte now; a hung-up terminal also reports POLLHUP.
    if (got == 0) {
      pollfd one{fd_, POLLIN, 0};
      return !(host_calls.poll(&one, 1, 0) > 0 &&
               (one.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0);
    }
    return false;
  }
}

InputEvent TerminalKeys::next_event() {
  for (;;) {
    InputEvent event;
    if (signal_event(event)) return event;
    if (take_key(true, event.key)) return event;
    if (ended_) return {InputEventKind::EndOfInput, {}};
    // An unfinished sequence waits briefly for its rest; otherwise wait for the next key.
    const bool unfinished = !bytes_.empty();
    switch (wait_for_input(fd_, unfinished ? kSequenceWaitMs : kWaitForever)) {
      case Wake::Signal:
        continue;
      case Wake::Timeout:
        if (take_key(false, event.key)) return event;
        continue;
      case Wake::Input:
        if (!read_available()) ended_ = true;
        continue;
    }
  }
}

bool TerminalKeys::key_waiting() {
  if (!ended_ && readable_now(fd_) && !read_available()) ended_ = true;
  // Drop what decodes to nothing; an unfinished sequence is a key on its way.
  while (!bytes_.empty()) {
    const DecodedKey decoded = decode_key(bytes_, true);
    if (decoded.status != DecodeStatus::Swallowed) return true;
    bytes_.erase(0, decoded.length);
  }
  return false;
}

void TerminalKeys::discard_waiting() {
  bytes_.clear();
  host_calls.tcflush(fd_, TCIFLUSH);
}

RedirectedKeys::RedirectedKeys(int fd) : fd_(fd) {}

InputEvent RedirectedKeys::next_event() {
  for (;;) {
    InputEvent event;
    if (signal_event(event)) return event;
    if (line_feed_due_) {
      line_feed_due_ = false;
      return {InputEventKind::Key, std::string(1, kLineFeed)};
    }
    if (ended_) return {InputEventKind::EndOfInput, {}};
    if (wait_for_input(fd_, kWaitForever) == Wake::Signal) continue;
    char byte = 0;
    const ssize_t got = host_calls.read(fd_, &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got <= 0) {
      ended_ = true;  // the end, or a standard input that cannot be read: no more keys
      continue;
    }
    const bool lone_line_feed = byte == kLineFeed && !after_carriage_return_;
    after_carriage_return_ = byte == kCarriageReturn;
    if (lone_line_feed) {
      line_feed_due_ = true;
      byte = kCarriageReturn;
    }
    return {InputEventKind::Key, std::string(1, byte)};
  }
}

bool RedirectedKeys::key_waiting() { return line_feed_due_ || (!ended_ && readable_now(fd_)); }

// Bytes of a file are not keys typed ahead: nothing is read away, only a line feed that
// was due is dropped.
void RedirectedKeys::discard_waiting() { line_feed_due_ = false; }

}  // namespace sndconv::platform
