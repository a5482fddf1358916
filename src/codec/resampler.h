#pragma once
// A streaming change of rate for one channel of float samples (libsoxr). Its quality is
// libsoxr's 16-bit one: the same passband as its higher ones, and what it lets through above
// the new Nyquist frequency lies far below an 8-bit step (-48 dB): a full-scale tone at 1.02
// times it comes back as an alias at -113.1 dB (44100 to 22000 Hz; -112.1 from 48000 Hz),
// at 1.1 times it at -133.5 dB. The 8-bit output's SINAD is the same to 0.01 dB as with the
// higher qualities, for less work.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sndconv::codec {

class Resampler {
 public:
  // Nothing, with `error` set, when the library refuses the rates.
  static std::unique_ptr<Resampler> create(double input_rate, double output_rate,
                                           std::string& error);
  // The input samples on either side of an output sample's instant that it depends on, at
  // most: a resampler started this far before an instant, and fed this far past it, makes
  // there what one started at the sound's beginning makes.
  static std::int64_t reach(double input_rate, double output_rate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Takes every sample of `input` and appends the output it makes ready to `output`. False,
  // with `error` set to the library's reason, when it fails.
  bool process(const float* input, std::size_t count, std::vector<float>& output,
               std::string& error);
  // The end of the input: appends what the filter still holds.
  bool finish(std::vector<float>& output, std::string& error);

 private:
  struct State;
  Resampler(std::unique_ptr<State> state, double ratio);
  bool run(const float* input, std::size_t count, std::vector<float>& output, std::string& error);

  std::unique_ptr<State> state_;
  double ratio_;
};

}  // namespace sndconv::codec
