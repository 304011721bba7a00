/*
 * Checks which codes ok() accepts as success and that message() puts the code's name before the
 * detail.
 */
#include "pdf/status.h"

#include <gtest/gtest.h>

TEST(PdfStatus, WarningsCountAsSuccess) {
    // A Status built without a code counts as success.
    EXPECT_TRUE(pdf::Status().ok());
    EXPECT_TRUE(pdf::Status(pdf::Code::repaired).ok());
    EXPECT_TRUE(pdf::Status(pdf::Code::empty_document).ok());
    EXPECT_FALSE(pdf::Status(pdf::Code::invalid_argument).ok());
    EXPECT_FALSE(pdf::Status(pdf::Code::write_failed).ok());
    EXPECT_EQ(pdf::Status(pdf::Code::file_not_found, "a.pdf").message(), "file_not_found: a.pdf");
}
