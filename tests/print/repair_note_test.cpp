// The sentence that tells what reading the inputs mended: each file and page named once, in the order met.
#include "print/repair_note.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using mergix::repair_sentence;
using mergix::with_repairs;
using pdf::Repair;
using pdf::RepairKind;

TEST(RepairNote, NamesEachFileAndItsPagesInOneSentence) {
    EXPECT_EQ(with_repairs("a_ups.pdf created.", {}), "a_ups.pdf created.");
    EXPECT_EQ(with_repairs({}, {}), "");
    EXPECT_EQ(with_repairs("Done.", {{"/jobs/a.pdf", 0, RepairKind::file_rebuilt}}),
              "Done. The file a.pdf was damaged and has been repaired.");
    // A message that ends without a full stop gets one: the repair sentence is a sentence of its own.
    const std::vector<Repair> rebuilt = {{"/jobs/b.pdf", 0, RepairKind::file_rebuilt}};
    const std::pair<const char*, const char*> endings[] = {
        {"2 PDFs combined in a_Combined.pdf", "2 PDFs combined in a_Combined.pdf. The file b.pdf"},
        {"in a folder named 'Pages from a'", "in a folder named 'Pages from a'. The file b.pdf"},
        {"Stopped?", "Stopped? The file b.pdf"},
        {"First line\r", "First line\rThe file b.pdf"},
    };
    for (const auto& [message, told] : endings) {
        EXPECT_EQ(with_repairs(message, rebuilt), QString(told) + " was damaged and has been repaired.");
    }

    std::vector<Repair> many;
    for (int page = 14; page >= 1; --page) {
        many.push_back({"/jobs/b.pdf", page, RepairKind::content_as_is});
    }
    many.push_back({"/jobs/c.pdf", 2, RepairKind::content_left_out});
    many.push_back({"/jobs/b.pdf", 0, RepairKind::file_rebuilt});
    many.push_back({"/jobs/c.pdf", 9, RepairKind::content_left_out});
    many.push_back({"/jobs/b.pdf", 3, RepairKind::content_as_is}); // b.pdf listed twice, opened twice
    EXPECT_EQ(
        repair_sentence(many),
        "The file b.pdf was damaged and has been repaired; the content of pages 1, 2, 3, 4, 5, 6, 7, 8, 9, "
        "10 and 4 more of b.pdf cannot be decoded and was copied as it stands; part of the content of pages "
        "2 and 9 of c.pdf cannot be read and was left out.");
}

TEST(RepairNote, NamesTheFilesWhoseOwnerRestrictionsTheOutputDoesNotCarry) {
    EXPECT_EQ(
        with_repairs("Done.", {{"/jobs/a.pdf", 0, RepairKind::print_restricted},
                               {"/jobs/a.pdf", 0, RepairKind::change_restricted},
                               {"/jobs/a.pdf", 0, RepairKind::copy_restricted}}),
        "Done. The owner password of a.pdf forbids printing, changes and copying; the pages copied from "
        "it carry no such restriction.");
    // Files that forbid the same are named together; what was mended comes first, in a sentence of its own.
    EXPECT_EQ(
        repair_sentence({{"/jobs/a.pdf", 0, RepairKind::change_restricted},
                         {"/jobs/b.pdf", 2, RepairKind::content_as_is},
                         {"/jobs/c.pdf", 0, RepairKind::print_restricted},
                         {"/jobs/b.pdf", 0, RepairKind::change_restricted}}),
        "The content of page 2 of b.pdf cannot be decoded and was copied as it stands. The owner "
        "passwords of a.pdf and b.pdf forbid changes; the owner password of c.pdf forbids printing; the "
        "pages copied from them carry no such restriction.");
}

// Files whose pages carry the same actions are named together, after what was mended and the restrictions,
// and a file whose copies carry the same more than once is named once.
TEST(RepairNote, NamesTheFilesWhosePagesCarryActionsIntoTheOutput) {
    EXPECT_EQ(
        repair_sentence({{"/jobs/a.pdf", 0, RepairKind::javascript_carried},
                         {"/jobs/b.pdf", 0, RepairKind::files_carried},
                         {"/jobs/a.pdf", 0, RepairKind::copy_restricted},
                         {"/jobs/c.pdf", 0, RepairKind::launch_carried},
                         {"/jobs/c.pdf", 0, RepairKind::submit_carried},
                         {"/jobs/b.pdf", 0, RepairKind::file_rebuilt},
                         {"/jobs/a.pdf", 0, RepairKind::javascript_carried},
                         {"/jobs/d.pdf", 0, RepairKind::files_carried}}),
        "The file b.pdf was damaged and has been repaired. The owner password of a.pdf forbids copying; "
        "the pages copied from it carry no such restriction. The pages of a.pdf carry JavaScript into "
        "the output; the pages of b.pdf and d.pdf carry embedded files into the output; the pages of "
        "c.pdf carry actions that start programs or open files and form submissions into the output.");
}
