#include "cli/run_plan.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/file_failure.h"
#include "platform/host_calls.h"
#include "support/snd_form_bytes.h"
#include "support/temp_directory.h"
#include "support/whole_file.h"

namespace sndconv::cli {
namespace {

namespace fs = std::filesystem;
using test_support::TempDirectory;
using test_support::WorkingDirectory;

RunPlan plan_of(const std::vector<std::string>& arguments) {
  const auto parsed = parse_options(arguments);
  EXPECT_TRUE(std::holds_alternative<Options>(parsed));
  return plan_run(std::get<Options>(parsed));
}

std::string failure_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const FileFailure& failure) {
    return failure.subject() + ": " + failure.detail();
  }
  return "";
}

TEST(RunPlan, EachFilesJobAndOutputsAreWorkedOutBeforeAnyWork) {
  const TempDirectory scratch(WorkingDirectory::Inside);
  test_support::write_file("three.snd", test_support::three_sample_snd().bytes());
  test_support::write_file("one.snd", test_support::OlderSnd{}.bytes());
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::vector<std::string>> outputs;  // each file's planned paths
  };
  const std::vector<Case> cases = {
      {{"a.wav", "b.wav"}, {{"a.snd"}, {"b.snd"}}},
      {{"-o", "x.snd", "a.wav"}, {{"x.snd"}}},
      {{"-", "a.wav"}, {{}, {"a.snd"}}},  // standard output is no place to examine
      {{"--info", "three.snd"}, {{}}},
      // A .snd file's sounds are counted where it can be read before its job.
      {{"--to-wav", "three.snd", "one.snd"},
       {{"three-1.wav", "three-2.wav", "three-3.wav"}, {"one.wav"}}},
  };
  for (const Case& c : cases) {
    const RunPlan plan = plan_of(c.arguments);
    ASSERT_EQ(plan.files.size(), c.outputs.size()) << c.arguments.back();
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      std::vector<std::string> paths;
      for (const PlannedOutput& output : plan.files[i].outputs) paths.push_back(output.path);
      EXPECT_EQ(paths, c.outputs[i]) << c.arguments.back() << " file " << i;
    }
  }
}

// The run's threads (its files' and the helpers beside them for long files' segments) never
// outnumber the processors, whatever -j asks: the files beyond them wait their turn. On a
// host that gives the process two processors.
TEST(RunPlan, TheThreadsNeverOutnumberTheProcessors) {
  struct TwoProcessors {
    static int affinity(int, std::size_t size, void* mask) {
      auto* set = static_cast<cpu_set_t*>(mask);
      CPU_ZERO_S(size, set);
      CPU_SET_S(3, size, set);
      CPU_SET_S(5, size, set);
      return 0;
    }
  };
  platform::ScopedHostCall<int(int, std::size_t, void*)> two(
      platform::host_calls.sched_getaffinity, TwoProcessors::affinity);
  const TempDirectory scratch(WorkingDirectory::Inside);
  struct Case {
    std::vector<std::string> arguments;
    int jobs;
    int helpers;
  };
  const std::vector<Case> cases = {
      {{"a.wav"}, 1, 1},
      {{"-j", "100000", "a.wav"}, 1, 1},
      {{"-j", "100000", "a.wav", "b.wav", "c.wav"}, 2, 0},
      {{"-j", "1", "a.wav", "b.wav"}, 1, 0},
      {{"-j", "100000", "--copy", "a.wav"}, 1, 0},  // a copy has no segments
  };
  for (const Case& c : cases) {
    const RunPlan plan = plan_of(c.arguments);
    EXPECT_EQ(plan.jobs, c.jobs) << c.arguments.size();
    EXPECT_EQ(plan.helpers, c.helpers) << c.arguments.size();
  }
}

TEST(RunPlan, TheLaterOfTwoInputsThatWriteOneFileIsRefused) {
  const TempDirectory scratch(WorkingDirectory::Inside);
  fs::create_directory("out");
  fs::create_directory_symlink("out", "linked");
  // linked/a.snd is out/a.snd; c.snd is a file of its own.
  const RunPlan plan = plan_of({"out/a.wav", "linked/a.wav", "c.wav", "out/../c.wav"});
  EXPECT_EQ(failure_of([&] { refuse_a_clash(plan, 0); }), "");
  EXPECT_EQ(failure_of([&] { refuse_a_clash(plan, 1); }),
            "linked/a.wav: same output as out/a.wav: linked/a.snd");
  EXPECT_EQ(failure_of([&] { refuse_a_clash(plan, 2); }), "");
  EXPECT_EQ(failure_of([&] { refuse_a_clash(plan, 3); }),
            "out/../c.wav: same output as c.wav: out/../c.snd");
}

TEST(RunPlan, APlannedOutputIsNotLookedAtAgain) {
  const TempDirectory scratch(WorkingDirectory::Inside);
  const RunPlan plan = plan_of({"a.wav"});
  fs::create_directory("a.snd");  // after the plan: its work goes by what the plan saw
  EXPECT_EQ(claim_output(plan, 0, "a.snd").kind, platform::PathKind::Missing);
}

TEST(RunPlan, AnOutputFoundAsTheWorkGoesIsRefusedWhereAnotherInputWritesIt) {
  const TempDirectory scratch(WorkingDirectory::Inside);
  // A FIFO's sounds are found only as it is read: its numbered outputs then.
  ASSERT_EQ(::mkfifo("p.snd", 0600), 0);
  test_support::write_file("p-2.snd", test_support::OlderSnd{}.bytes());
  const RunPlan plan = plan_of({"--to-wav", "p.snd", "p-2.snd"});
  EXPECT_EQ(plan.files[0].outputs.size(), 1U);
  EXPECT_EQ(failure_of([&] { claim_output(plan, 0, "p-1.wav"); }), "");
  EXPECT_EQ(failure_of([&] { claim_output(plan, 0, "./p-2.wav"); }),
            "p.snd: same output as p-2.snd: ./p-2.wav");
  EXPECT_EQ(failure_of([&] { claim_output(plan, 1, "p-2.wav"); }), "");
}

}  // namespace
}  // namespace sndconv::cli
