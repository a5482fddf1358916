#include "cli/progress.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sndconv::cli {

namespace {

constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr auto kRedrawTime = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;
constexpr const char* kLineStart = "\r\x1b[K";  // the cursor to the line's start, the line blanked

}  // namespace

Progress::Progress(bool enabled, std::string label)
    : enabled_(enabled), label_(std::move(label)), start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() {
  if (!bar_shown_) return;
  std::fputs(kLineStart, stderr);
  std::fflush(stderr);
}

void Progress::update(double fraction) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < kQuietTime || now - last_drawn_ < kRedrawTime) return;
  last_drawn_ = now;
  fraction = std::clamp(fraction, 0.0, 1.0);
  const int filled = static_cast<int>(fraction * kBarWidth);
  const std::string bar =
      std::string(static_cast<std::size_t>(filled), '#') +
      std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
  std::fprintf(stderr, "%s%s [%s] %3d%%", kLineStart, label_.c_str(), bar.c_str(),
               static_cast<int>(fraction * 100));
  std::fflush(stderr);
  bar_shown_ = true;
}

void Progress::finish(const std::string& summary) {
  if (!enabled_) return;
  std::fprintf(stderr, "%s%s: %s\n", bar_shown_ ? kLineStart : "", label_.c_str(),
               summary.c_str());
  std::fflush(stderr);
  bar_shown_ = false;
}

}  // namespace sndconv::cli
