#include "support/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace mergix_test {

std::string output_path(const std::string& name) {
    // ctest runs every test in a process of its own, side by side; each test writes into a folder of its own
    // so that two tests never write the same file at once. The window tests' second run, on a desktop with
    // other fonts, runs beside the first and writes apart from it.
    std::filesystem::path folder(MERGIX_TEST_OUTPUT_DIR);
    if (std::getenv("MERGIX_TEST_OTHER_DESKTOP") != nullptr) {
        folder /= "on-another-desktop";
    }
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        folder /= std::string(info->test_suite_name()) + "." + info->name();
    }
    const std::filesystem::path path = folder / name;
    std::filesystem::create_directories(path.parent_path());
    return path.string();
}

std::string fixture_path(const std::string& name) {
    return (std::filesystem::path(MERGIX_FIXTURES_DIR) / name).string();
}

} // namespace mergix_test
