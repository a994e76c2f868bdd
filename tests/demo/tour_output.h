// Runs the demo tour and splits what it printed into its numbered steps.
#ifndef HALVET_TESTS_DEMO_TOUR_OUTPUT_H
#define HALVET_TESTS_DEMO_TOUR_OUTPUT_H

#include <string>
#include <vector>

namespace demotest {

// One step of the tour: its "== N. title" header, the assoc-host commands it
// showed, and the lines those commands printed (stdout and stderr, in order).
// Output lines are normalised: runs of blanks become one blank, leading and
// trailing blanks go, and the path of the plugin copy (a fresh temporary folder each
// run, bare or in double quotes) reads PLUGIN.
struct TourStep {
  int number = 0;
  std::string title;
  int commands = 0;
  std::vector<std::string> output;
};

struct TourRun {
  int exitStatus = -1;            // the tour's exit status; -1 when it could not run
  std::vector<TourStep> steps;    // in the order printed
  std::vector<std::string> tail;  // lines after the last step
  std::string text;               // everything printed, as printed
};

// Runs `bash TOUR BUILD_DIR` with stderr joined to stdout and stdin from
// /dev/null, and waits for it to end.
TourRun RunTour(const std::string& tour, const std::string& buildDir);

}  // namespace demotest

#endif
