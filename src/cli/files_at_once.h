#pragma once
// A batch's files done on several threads at once, their reports taken back in the files'
// order. The work of each file is the caller's and must not share state with the others'.

#include <chrono>
#include <cstddef>
#include <functional>

#include "cli/file_report.h"

namespace sndconv::cli {

struct FilesAtOnce {
  std::size_t count = 0;  // the files, numbered from 0
  int jobs = 1;           // the threads
  // The work of one file, on a worker thread.
  std::function<FileReport(std::size_t)> work;
  // A file's report, on the calling thread, in the files' order, as soon as it and every
  // file before it are done.
  std::function<void(std::size_t, FileReport&)> deliver;
  // Asked on the calling thread while it waits (about every `tick`) and by the workers
  // before each file: true once a stop has come. No file starts after that; the files
  // already started are waited for and delivered, the others never are.
  std::function<bool()> stopped;
  // On the calling thread each time a file ends and about every `tick` meanwhile.
  std::function<void()> waiting;
  std::chrono::milliseconds tick{50};
};

// Returns once every started file is delivered. An exception a file's work let out is
// raised again here, after the others have ended.
void run_files_at_once(const FilesAtOnce& batch);

}  // namespace sndconv::cli
