#include "cli/warning_message.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/glyphs.h"
#include "cli/shown_numbers.h"

namespace sndconv::cli {

namespace {

// "1 sample was", "2 samples were".
std::string samples_were(std::uint64_t count) {
  return counted(count, "sample was", "samples were");
}

// "-0.1", "-3": a level of --norm as given, with the locale's minus.
std::string level_text(double db, Glyphs glyphs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", std::fabs(db));
  std::string shown = text;
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.') shown.pop_back();
  return (db < 0 && shown != "0" ? std::string(minus(glyphs)) : "") + shown;
}

// "+60.0", "-6.0": a level measured, to 0.1 dB, signed, with the locale's minus.
std::string measured_level_text(double db, Glyphs glyphs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::fabs(db));
  const bool zero = std::string_view(text) == "0.0";
  return (zero ? "" : db < 0 ? std::string(minus(glyphs)) : "+") + std::string(text);
}

// --norm follows a peak that a few stray samples set, as its rule says: the warning names
// them and the way around them.
void warn_of_lone_peak(const Options& options, const Job& job, const SoundResult& result,
                       FileReport& report) {
  if (!options.norm_db || !result.lone_peak) return;
  const LonePeak& lone = *result.lone_peak;
  const double over = 20 * std::log10(lone.peak / lone.rest);
  warn(report, job.input,
       "its peak is " + counted(lone.samples, "sample", "samples") + " at " +
           measured_level_text(20 * std::log10(lone.peak), options.glyphs) + " dBFS, " +
           std::to_string(std::lround(over)) +
           " dB over the rest: --norm follows " + (lone.samples == 1 ? "it" : "them") +
           "; use --gain");
}

}  // namespace

void warn_of_conversion(const Options& options, const Job& job, const SoundResult& result,
                        FileReport& report) {
  // A rate no recording is made at: most likely a damaged header, which makes hours of a
  // second's sound.
  constexpr int kLeastUsualRate = 1000;
  if (result.input_rate < kLeastUsualRate) {
    warn(report, job.input,
         "its rate is " + std::to_string(result.input_rate) + " Hz: " +
             duration_text(static_cast<double>(result.sample_bytes) / result.rate) + " of output");
  }
  warn_of_lone_peak(options, job, result, report);
  std::string unusual;
  if (result.not_numbers > 0) {
    unusual = samples_were(result.not_numbers) +
              (result.not_numbers == 1 ? " not a number" : " not numbers") + " and became silence";
  }
  if (result.infinite > 0) {
    if (!unusual.empty()) unusual += "; ";
    unusual += samples_were(result.infinite) + " infinite or beyond +120 dBFS and became silence";
  }
  if (!unusual.empty()) warn(report, job.input, unusual);
  if (result.gain_limited && options.norm_db) {
    warn(report, job.input,
         "nearly silent: raised by " + std::to_string(static_cast<int>(kMostGainDb)) +
             " dB, not to " + level_text(*options.norm_db, options.glyphs) + " dBFS");
  }
  if (result.data_size_zero) {
    warn(report, job.input,
         "its data size is 0: read to the end, " +
             seconds_text(static_cast<double>(result.input_frames) / result.input_rate) + " s");
  }
  if (result.change) {
    const ShapeChange& change = *result.change;
    const std::string at = " at " + seconds_text(change.at_seconds) + " s; ";
    if (change.from_rate != change.to_rate) {
      warn(report, job.input,
           "its rate changes from " + std::to_string(change.from_rate) + " to " +
               std::to_string(change.to_rate) + " Hz" + at +
               "each part is converted from its own rate");
    } else {
      warn(report, job.input,
           "its channels change from " + std::to_string(change.from_channels) + " to " +
               std::to_string(change.to_channels) + at + "each part is mixed by its own layout");
    }
  }
  if (result.damaged_frames > 0) {
    warn(report, job.input,
         counted(static_cast<std::uint64_t>(result.damaged_frames), "damaged frame skipped",
                 "damaged frames skipped") +
             ": " + seconds_text(result.damaged_silence) + " s of silence in their place");
  }
  // The whole's length as the header gives it, trusted or not; none where it gives none. A
  // file that holds less than its header claims ends early, whatever the claim.
  const std::int64_t whole = std::max(result.expected_frames, result.length_hint);
  if (!result.decode_error.empty() || (whole > 0 && result.input_frames < whole)) {
    const double rate = result.input_rate;
    std::string text =
        "input ends early: " + duration_text(static_cast<double>(result.input_frames) / rate) +
        (whole > 0 ? " of " + duration_text(static_cast<double>(whole) / rate) : "") + " converted";
    if (!result.decode_error.empty()) text += " (" + result.decode_error + ")";
    warn(report, job.input, text);
  }
}

}  // namespace sndconv::cli
