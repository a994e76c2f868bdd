// Filling the in-memory object manager from the host's repository files.
#include "repositories.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace host {

// Reads each file whole and loads its text into one shared object manager, in list order; the
// first file that fails ends the loading, and the partly filled manager is destroyed.
std::unique_ptr<testcimom::ObjectManager> LoadRepositories(const std::vector<std::string>& files) {
  auto om = std::make_unique<testcimom::ObjectManager>();
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
      std::cerr << "assoc-host: repository " << file << ": cannot read the file\n";
      return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty string from LoadJson means success; any other text is the reason printed.
    if (std::string error = om->LoadJson(text.str()); !error.empty()) {
      std::cerr << "assoc-host: repository " << file << ": " << error << '\n';
      return nullptr;
    }
  }
  return om;
}

}  // namespace host
