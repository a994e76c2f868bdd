// Filling the in-memory object manager from the host's repository files.
#ifndef HALVET_TOOLS_HOST_REPOSITORIES_H
#define HALVET_TOOLS_HOST_REPOSITORIES_H

#include <memory>
#include <string>
#include <vector>

#include "testcimom/object_manager.h"

namespace host {

// The object manager filled from every repository file in order; nullptr
// after printing to stderr why a file cannot be read.
std::unique_ptr<testcimom::ObjectManager> LoadRepositories(const std::vector<std::string>& files);

}  // namespace host

#endif
