#pragma once
// The command line's run worked out once, before any file's work: each file's job, the places
// its outputs go (each path examined once, its key for the clashes taken from that look), the
// inputs that clash with an earlier one, the files the run reads, and how many files go at
// once. The work then reads the plan and looks at nothing of it again.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/failure_message.h"
#include "cli/files_read.h"
#include "cli/options.h"
#include "cli/same_output.h"
#include "convert/job.h"
#include "platform/output_files.h"

namespace sndconv::cli {

struct FilePlan {
  Job job;
  // What the file writes as far as it is known before its work: nothing for standard output
  // and --info; every WAV of a .snd file that --to-wav reads from a file.
  std::vector<PlannedOutput> outputs;
};

struct RunPlan {
  Task task = Task::Convert;
  platform::Placing placing;
  std::vector<FilePlan> files;  // in the order given
  SameOutput owners;            // which input writes each output first
  FilesRead read;               // what no output through a descriptor may be
  int jobs = 1;                 // files at once
  int helpers = 0;              // threads beside the files' own for a long file's segments
};

RunPlan plan_run(const Options& options);

// Every regular output's place in the plan, for the leftovers beside them.
std::vector<platform::OutputPlace> planned_places(const RunPlan& plan);

// Refuses (FileFailure) file `index` when an earlier input writes one of its planned outputs.
void refuse_a_clash(const RunPlan& plan, std::size_t index);

// The place of file `index`'s output at `path`: as planned, or, for one found only as the
// work goes, examined now. Refuses (FileFailure) an output that another input writes.
platform::OutputPlace claim_output(const RunPlan& plan, std::size_t index, const std::string& path);

// "in.wav -> in.snd", the file's line's label.
std::string label_of(const Job& job);

}  // namespace sndconv::cli
