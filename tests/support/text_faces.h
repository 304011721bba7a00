// The faces that text_faces.sh makes (Lohit Devanagari, Cantarell, the variable Inter, the damaged "Hollow
// Sans" and "Halved Sans"), seen by the tests named TextFaces in the run that ctest makes for them with
// FONTCONFIG_FILE and MERGIX_TEST_TEXT_FACES; any other run of such a test skips it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace mergix_test {

// Why this run cannot use the faces (empty when it can): `fetched` asks for those fetched from Debian too.
inline std::string text_faces_missing(bool fetched = true) {
    const char* dir = std::getenv("MERGIX_TEST_TEXT_FACES");
    if (dir == nullptr) {
        return "the text faces are seen in the run ctest makes for them (text_faces.sh)";
    }
    if (fetched && !std::filesystem::exists(std::filesystem::path(dir) / "fonts" / "fetched")) {
        return "text_faces.sh could not fetch the Debian font packages";
    }
    return {};
}

} // namespace mergix_test

#define SKIP_WITHOUT_TEXT_FACES(fetched)                                                                     \
    if (const std::string why = mergix_test::text_faces_missing(fetched); !why.empty())                      \
    GTEST_SKIP() << why
