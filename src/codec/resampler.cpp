#include "codec/resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sndconv::codec {

namespace {

// The filter's half length, in samples of the lower of the two rates: the impulse responses
// measured at many rate pairs reach about 1100 at most (tests/codec/resampler_test.cpp);
// twice that is kept.
constexpr double kHalfFilter = 2048;
constexpr std::int64_t kMargin = 64;

}  // namespace

struct Resampler::State {
  soxr_t soxr = nullptr;
  ~State() {
    if (soxr != nullptr) soxr_delete(soxr);
  }
};

Resampler::Resampler(std::unique_ptr<State> state, double ratio)
    : state_(std::move(state)), ratio_(ratio) {}

Resampler::~Resampler() = default;

std::int64_t Resampler::reach(double input_rate, double output_rate) {
  return static_cast<std::int64_t>(
             std::ceil(kHalfFilter * std::max(1.0, input_rate / output_rate))) +
         kMargin;
}

std::unique_ptr<Resampler> Resampler::create(double input_rate, double output_rate,
                                             std::string& error) {
  auto state = std::make_unique<State>();
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_16_BITQ, 0);
  soxr_error_t failure = nullptr;
  state->soxr = soxr_create(input_rate, output_rate, 1, &failure, &io, &quality, nullptr);
  if (failure != nullptr) {
    error = failure;
    return nullptr;
  }
  return std::unique_ptr<Resampler>(new Resampler(std::move(state), output_rate / input_rate));
}

bool Resampler::run(const float* input, std::size_t count, std::vector<float>& output,
                    std::string& error) {
  // Room for this block's share of output and the filter's delay; asked again until the
  // library has taken every input sample (or, at the end, has nothing more to give).
  const std::size_t room = static_cast<std::size_t>(std::ceil(count * ratio_)) + 1024;
  std::size_t taken = 0;
  for (;;) {
    const std::size_t start = output.size();
    output.resize(start + room);
    std::size_t used = 0;
    std::size_t made = 0;
    const soxr_error_t failure =
        soxr_process(state_->soxr, input == nullptr ? nullptr : input + taken, count - taken, &used,
                     output.data() + start, room, &made);
    output.resize(start + made);
    if (failure != nullptr) {
      error = failure;
      return false;
    }
    taken += used;
    if (input != nullptr ? taken >= count && made < room : made == 0) return true;
  }
}

bool Resampler::process(const float* input, std::size_t count, std::vector<float>& output,
                        std::string& error) {
  return count == 0 || run(input, count, output, error);
}

bool Resampler::finish(std::vector<float>& output, std::string& error) {
  return run(nullptr, 0, output, error);
}

}  // namespace sndconv::codec
