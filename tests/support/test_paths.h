// Where tests keep what they write, and where the fixtures lie.
#pragma once

#include <string>

namespace mergix_test {

// build/test-output/<suite>.<test>/<name> inside a test (build/test-output/<name> outside one), its folder
// created if missing; the files stay there after the run for inspection.
std::string output_path(const std::string& name);

// tests/fixtures/<name>.
std::string fixture_path(const std::string& name);

} // namespace mergix_test
