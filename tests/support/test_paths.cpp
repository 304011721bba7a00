#include "support/test_paths.h"

#include <filesystem>

namespace mergix_test {

std::string output_path(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(MERGIX_TEST_OUTPUT_DIR) / name;
    std::filesystem::create_directories(path.parent_path());
    return path.string();
}

std::string fixture_path(const std::string& name) {
    return (std::filesystem::path(MERGIX_FIXTURES_DIR) / name).string();
}

} // namespace mergix_test
