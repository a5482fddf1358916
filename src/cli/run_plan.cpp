#include "cli/run_plan.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "cli/file_failure.h"
#include "cli/input_file.h"
#include "cli/names.h"
#include "cli/output_file.h"
#include "cli/shown_name.h"
#include "convert/snd_contents.h"
#include "platform/processors.h"

namespace sndconv::cli {

namespace {

Task task_of(const Options& options) {
  if (options.mode == Mode::Info) return Task::Info;
  if (options.mode == Mode::ToWav) return Task::ToWav;
  return options.copy ? Task::Copy : Task::Convert;
}

Job job_for(const Options& options, const std::string& input) {
  Job job;
  job.input = input;
  const std::string_view extension = options.mode == Mode::ToWav ? ".wav" : ".snd";
  // Standard input's output is standard output, as for any filter: a "-.snd" would be a
  // name that the shell's next "rm *.snd" takes for an option.
  if (options.output) {
    job.output = *options.output;
  } else if (names_standard_stream(input)) {
    job.output = "-";
  } else {
    job.output = output_path_for(input, options.directory, extension);
  }
  // Standard input has no name of its own: the output's gives the header's, if it has one.
  std::string named_after = input;
  if (names_standard_stream(input)) {
    named_after = names_standard_stream(job.output) ? std::string() : job.output;
  }
  job.header_name = options.name ? *options.name : default_header_name(named_after);
  job.rate = options.rate;
  return job;
}

// The sounds of a .snd input that --to-wav will write, told before any work where the input
// is a file (a pipe is read only once, by its job): 1 when they cannot be told.
std::size_t sounds_in(const std::string& input) {
  if (names_standard_stream(input) ||
      platform::examine_output(input).kind != platform::PathKind::RegularFile) {
    return 1;
  }
  try {
    InputFile file(input, nullptr);
    return std::max<std::size_t>(exportable_sounds(read_snd_contents(file)).size(), 1);
  } catch (...) {
    return 1;  // its job fails with the reason
  }
}

// Every file the job would write, each examined.
std::vector<PlannedOutput> outputs_of(const Options& options, const Job& job) {
  std::vector<PlannedOutput> outputs;
  if (options.mode == Mode::Info || names_standard_stream(job.output)) return outputs;
  const std::size_t sounds = options.mode == Mode::ToWav ? sounds_in(job.input) : 1;
  for (std::size_t sound = 1; sound <= sounds; ++sound) {
    std::string path = sounds == 1 ? job.output : numbered_path(job.output, sound);
    platform::OutputPlace place = platform::examine_output(path);
    outputs.push_back({std::move(path), std::move(place)});
  }
  return outputs;
}

// Up to `wanted` jobs, fewer where the descriptors left would not go round: a job holds up to
// four at once (its input, a pipe's scratch file, its output and a device's), and a few are
// kept for the rest of the run. A file never fails for want of one because of the others.
int jobs_the_descriptors_allow(std::size_t wanted) {
  constexpr int kPerJob = 4;
  constexpr int kKept = 8;
  const std::optional<int> free = platform::free_handles();
  if (!free) return static_cast<int>(wanted);
  const auto fit = static_cast<std::size_t>(std::max(1, (*free - kKept) / kPerJob));
  return static_cast<int>(std::min(wanted, fit));
}

[[noreturn]] void refuse_same_output(const RunPlan& plan, std::size_t index, std::size_t earlier,
                                     const std::string& path) {
  throw FileFailure(
      plan.files[index].job.input,
      "same output as " + shown_name(plan.files[earlier].job.input) + ": " + shown_name(path));
}

SameOutput owners_of(const std::vector<FilePlan>& files) {
  std::vector<std::vector<PlannedOutput>> outputs;
  outputs.reserve(files.size());
  for (const FilePlan& file : files) outputs.push_back(file.outputs);
  return SameOutput(outputs);
}

}  // namespace

RunPlan plan_run(const Options& options) {
  std::vector<FilePlan> files;
  for (const std::string& input : options.files) {
    Job job = job_for(options, input);
    std::vector<PlannedOutput> outputs = outputs_of(options, job);
    files.push_back({std::move(job), std::move(outputs)});
  }
  // The later of two inputs that write one file is refused, so that the earlier's output is
  // never overwritten by this same run; and no output written through a descriptor is one of
  // the inputs.
  SameOutput owners = owners_of(files);
  const std::size_t wanted = options.jobs
                                 ? static_cast<std::size_t>(*options.jobs)
                                 : static_cast<std::size_t>(platform::available_processors());
  // No more threads than processors, whatever -j asks: the files beyond them wait their turn.
  const std::size_t threads =
      std::min(wanted, static_cast<std::size_t>(platform::available_processors()));
  const int jobs = jobs_the_descriptors_allow(std::min(threads, options.files.size()));
  // The threads beside the files' own take the segments of long files: one file alone has
  // every processor. (The files' threads work on segments too while they wait for them.)
  const Task task = task_of(options);
  const int helpers = task == Task::Convert ? static_cast<int>(threads) - std::max(jobs, 1) : 0;
  return RunPlan{task,
                 {options.force, options.sync},
                 std::move(files),
                 std::move(owners),
                 files_read_by(options.files),
                 jobs,
                 helpers};
}

std::vector<platform::OutputPlace> planned_places(const RunPlan& plan) {
  std::vector<platform::OutputPlace> places;
  for (const FilePlan& file : plan.files) {
    for (const PlannedOutput& output : file.outputs) places.push_back(output.place);
  }
  return places;
}

void refuse_a_clash(const RunPlan& plan, std::size_t index) {
  if (const auto& clash = plan.owners.clash_of(index)) {
    refuse_same_output(plan, index, clash->earlier, clash->path);
  }
}

platform::OutputPlace claim_output(const RunPlan& plan, std::size_t index,
                                   const std::string& path) {
  const std::vector<PlannedOutput>& planned = plan.files[index].outputs;
  const auto found = std::find_if(planned.begin(), planned.end(),
                                  [&](const PlannedOutput& output) { return output.path == path; });
  if (found != planned.end()) return found->place;
  PlannedOutput output{path, examine_output_path(path)};
  if (names_standard_stream(path)) return output.place;
  if (const std::optional<std::size_t> owner = plan.owners.other_owner(index, output)) {
    refuse_same_output(plan, index, *owner, path);
  }
  return output.place;
}

std::string label_of(const Job& job) {
  return shown_name(job.input) + " -> " + shown_name(job.output);
}

}  // namespace sndconv::cli
