// Stands in for Graphviz's dot in the host suite, found on a PATH the test
// chooses: asked for anything but "-Tsvg" it complains on stderr and exits 2;
// otherwise it reads stdin to its end and writes "<svg>", a line break, what
// it read, and "</svg>" with a line break, so a test sees exactly what the
// host fed it. With HALVET_TEST_DOT_FAIL set it writes that text and a line
// break to stderr, nothing to stdout, and exits 3, as dot does on bad input.
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]) != "-Tsvg") {
    std::cerr << "stand-in dot: expected the one argument -Tsvg\n";
    return 2;
  }
  const std::string input{std::istreambuf_iterator<char>(std::cin),
                          std::istreambuf_iterator<char>()};
  if (const char* failure = std::getenv("HALVET_TEST_DOT_FAIL")) {
    std::cerr << failure << '\n';
    return 3;
  }
  std::cout << "<svg>\n" << input << "</svg>\n";
  return 0;
}
