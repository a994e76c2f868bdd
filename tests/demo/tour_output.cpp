// Running the demo tour as a child process and reading its steps.
#include "tour_output.h"

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string_view>

namespace demotest {
namespace {

// The shell's single-quoted form of a word: the tour and build paths may hold
// blanks.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string Normalised(const std::string& line) {
  // The path stands bare in the plugin table and quoted in the provider's log.
  static const std::regex kPlugin(R"([^ "]*/libhalvet_demo_plugin\.so)");
  static const std::regex kBlanks(" +");
  std::string out = std::regex_replace(line, kPlugin, "PLUGIN");
  out = std::regex_replace(out, kBlanks, " ");
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (!out.empty() && out.front() == ' ') out.erase(0, 1);
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

void Split(TourRun& run) {
  static const std::regex kHeader(R"(^== ([0-9]+)\. (.*)$)");
  std::istringstream in(run.text);
  std::string line;
  bool inSteps = false;
  while (std::getline(in, line)) {
    std::smatch header;
    if (std::regex_match(line, header, kHeader)) {
      run.steps.push_back(TourStep{std::stoi(header[1].str()), header[2].str(), 0, {}});
      inSteps = true;
      continue;
    }
    if (!inSteps) continue;
    const bool summary =
        StartsWith(line, "Tour complete") ||
        (StartsWith(line, "tour.sh: ") && line.find("step(s)") != std::string::npos);
    if (summary) {
      run.tail.push_back(line);
      continue;
    }
    if (line.empty()) continue;
    TourStep& step = run.steps.back();
    if (StartsWith(line, "$ assoc-host")) {
      ++step.commands;
    } else if (step.commands > 0) {
      // Lines before a step's first command explain it; the rest is output.
      step.output.push_back(Normalised(line));
    }
  }
}

}  // namespace

TourRun RunTour(const std::string& tour, const std::string& buildDir) {
  TourRun run;
  const std::string command = "bash " + Quoted(tour) + " " + Quoted(buildDir) + " </dev/null 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.text.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  Split(run);
  return run;
}

}  // namespace demotest
