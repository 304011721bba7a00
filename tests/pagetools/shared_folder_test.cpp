// The page tools in a folder shared with another user who works against the user (0777 and not sticky, so
// that anyone may rename or replace any entry): what the other user plants or swaps in is never written
// through, never published as the job's own output and never gives the user's pages its mode, and the
// other user's and the user's own private files stay byte for byte and mode for mode as they were.
#include "combine_fixtures.h"
#include "page_tools_fixture.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"
#include "pagetools/split.h"
#include "pdf/document.h"
#include "print/frame_fixtures.h"
#include "support/other_user.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using frame_test::read_all;
using pagetools_test::names_in;
using pagetools_test::q;

struct file_state {
    std::string bytes;
    mode_t mode = 0;
    uid_t owner = 0;
    bool operator==(const file_state&) const = default;
};

file_state state_of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return {"(none)"};
    }
    return {S_ISLNK(st.st_mode)   ? "(link)"
            : S_ISDIR(st.st_mode) ? "(folder)"
                                  : read_all(path),
            static_cast<mode_t>(st.st_mode & 07777), st.st_uid};
}

// A world-traversable scratch folder holding "shared" (0777, another user's to change as much as the user's)
// and "private" (0700, the user's alone) with the user's notes (0600) in it.
struct shared_setup {
    QTemporaryDir dir;
    std::string shared;
    std::string vault;
    std::string notes;

    shared_setup() {
        const std::string root = dir.path().toStdString();
        shared = root + "/shared";
        vault = root + "/private";
        notes = vault + "/notes.txt";
        fs::create_directories(shared);
        fs::create_directories(vault);
        ::chmod(root.c_str(), 0755);
        ::chmod(shared.c_str(), 0777);
        ::chmod(vault.c_str(), 0700);
        frame_test::write_text_file(notes, "the user's own notes");
        ::chmod(notes.c_str(), 0600);
    }

    // A labelled PDF of `pages` pages at `name` in the shared folder, the user's.
    std::string input(const std::string& name, const std::string& label, int pages) const {
        const std::string made = combine_test::labelled("shared_" + name, label, pages);
        const std::string path = shared + "/" + name;
        fs::copy_file(made, path, fs::copy_options::overwrite_existing);
        return path;
    }
};

// A job run whose every progress report gives the other user a turn, and whose questions are answered Yes;
// what it told is kept with its outcome.
pagetools_test::told_run run_with(const mergix::job& j, const std::function<void()>& turn) {
    pagetools_test::told_run r;
    mergix::job_handlers handlers;
    handlers.progress = [&](const mergix::job_progress&) { turn(); };
    handlers.ask_yes_no = [](const QString&) { return true; };
    handlers.tell = [&r](const QString& m) { r.told << m; };
    r.result = mergix::run_job(j, handlers);
    return r;
}

// The hidden temporaries of the job in `folder`, not yet taken by the other user.
std::vector<std::string> temporaries_in(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : names_in(folder)) {
        struct stat st {};
        const std::string path = folder + "/" + name;
        if (name.find(".mergix-tmp-") != std::string::npos && name.find(".taken") == std::string::npos &&
            ::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            found.push_back(path);
        }
    }
    return found;
}

// As the other user: `path` is renamed away and a link to `to` put at its name.
bool swap_for_link(const std::string& path, const std::string& to) {
    return mergix_test::as_other_user([&] {
        return ::rename(path.c_str(), (path + ".taken").c_str()) == 0 &&
               ::symlink(to.c_str(), path.c_str()) == 0;
    });
}

mergix::combine_settings combining() {
    mergix::combine_settings s;
    s.operation = mergix::combine_operation::combine;
    return s;
}

mergix::page_tool_settings splitting_each_page() {
    mergix::page_tool_settings s;
    s.option = mergix::page_option::split;
    s.pages = "1";
    return s;
}

} // namespace

// A file and a folder the other user planted at the outputs' names, open to all (0666, 0777), give the
// user's pages nothing: under umask 077 the combined PDF, the split's folder and its pieces are the user's
// and private, as a first output would be.
TEST(SharedFolder, OutputsOverAnotherUsersPlantedFileAndFolderTakeTheUmasksMode) {
    if (!mergix_test::can_act_as_other_user()) {
        GTEST_SKIP() << "another user can be taken only by the administrator";
    }
    shared_setup setup;
    const std::string a = setup.input("a.pdf", "A", 3);
    const std::string b = setup.input("b.pdf", "B", 2);
    const std::string combined = mergix::combine_output(q(a), QStringLiteral("_Combined.pdf")).toStdString();
    const std::string pieces = mergix::split_folder(q(a)).toStdString();
    ASSERT_TRUE(mergix_test::as_other_user([&] {
        frame_test::write_text_file(combined, "planted");
        return ::chmod(combined.c_str(), 0666) == 0 && ::mkdir(pieces.c_str(), 0777) == 0 &&
               ::chmod(pieces.c_str(), 0777) == 0;
    }));
    const mode_t before = ::umask(077);
    const auto combine = run_with(mergix::combine_job(combining(), {q(a), q(b)}), [] {});
    const auto split = run_with(mergix::page_tool_job(splitting_each_page(), {q(a)}), [] {});
    ::umask(before);
    ASSERT_TRUE(combine.result.ok) << combine.result.message.toStdString();
    EXPECT_EQ(split.told,
              QStringList{"a.pdf split and saved as separated PDFs in a folder named 'Pages from a'"});
    EXPECT_EQ(combine_test::labels(combined), (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2"}));
    struct expected {
        std::string path;
        mode_t mode;
    };
    for (const expected& e : {expected{combined, 0600}, expected{pieces, 0700},
                              expected{pieces + "/a_1-1.pdf", 0600}, expected{pieces + "/a_3-3.pdf", 0600}}) {
        SCOPED_TRACE(e.path);
        struct stat st {};
        ASSERT_EQ(::lstat(e.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, e.mode);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
}

// The other user swaps the combine's temporary, and the designer's run's own, for a link to the user's
// private notes while the PDF is written: the notes stay as they were, no link is published at the output's
// name, and the job says why it failed.
TEST(SharedFolder, ATemporarySwappedForALinkIsNeitherWrittenThroughNorPublished) {
    if (!mergix_test::can_act_as_other_user()) {
        GTEST_SKIP() << "another user can be taken only by the administrator";
    }
    shared_setup setup;
    const file_state notes = state_of(setup.notes);
    const std::string a = setup.input("a.pdf", "A", 3);
    const std::string b = setup.input("b.pdf", "B", 2);
    const std::string combined = mergix::combine_output(q(a), QStringLiteral("_Combined.pdf")).toStdString();
    int swaps = 0;
    const auto r = run_with(mergix::combine_job(combining(), {q(a), q(b)}), [&] {
        for (const std::string& t : temporaries_in(setup.shared)) {
            swaps += swap_for_link(t, setup.notes);
        }
    });
    ASSERT_GE(swaps, 1);
    EXPECT_FALSE(r.result.ok);
    EXPECT_TRUE(r.result.message.contains("Unable to combine PDFs: a_Combined.pdf: its temporary file was "
                                          "replaced by something else meanwhile."))
        << r.result.message.toStdString();
    EXPECT_EQ(state_of(combined).bytes, "(none)");

    // The engine writes the designer's run beside its output under a temporary of its own.
    const std::string run_out = setup.shared + "/cards.pdf";
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(run_out).ok());
    ASSERT_TRUE(doc.append_page().ok());
    const std::vector<std::string> engine_temporaries = temporaries_in(setup.shared);
    ASSERT_EQ(engine_temporaries.size(), 1u);
    ASSERT_TRUE(swap_for_link(engine_temporaries[0], setup.notes));
    const pdf::Status closed = doc.close_file();
    EXPECT_FALSE(closed.ok());
    EXPECT_EQ(state_of(run_out).bytes, "(none)");
    EXPECT_EQ(state_of(setup.notes), notes);
}

// The other user swaps the split's hidden new folder for a link to the user's private folder while the
// pieces are written: nothing is written into that folder, "Pages from a" is not made the link, and the
// split says why it failed.
TEST(SharedFolder, ASplitsNewFolderSwappedForALinkLeadsNoPieceElsewhere) {
    if (!mergix_test::can_act_as_other_user()) {
        GTEST_SKIP() << "another user can be taken only by the administrator";
    }
    shared_setup setup;
    const std::vector<std::string> vault_before = names_in(setup.vault);
    const file_state notes = state_of(setup.notes);
    const std::string a = setup.input("a.pdf", "A", 3);
    const std::string pieces = mergix::split_folder(q(a)).toStdString();
    int swaps = 0;
    const auto r = run_with(mergix::page_tool_job(splitting_each_page(), {q(a)}), [&] {
        for (const std::string& t : temporaries_in(setup.shared)) {
            swaps += swap_for_link(t, setup.vault);
        }
    });
    ASSERT_GE(swaps, 1);
    EXPECT_EQ(r.told,
              (QStringList{"Unable to write Pages from a: its new folder was replaced by something else "
                           "meanwhile.",
                           "Unable to split pages in a.pdf"}));
    EXPECT_EQ(state_of(pieces).bytes, "(none)");
    EXPECT_EQ(names_in(setup.vault), vault_before);
    EXPECT_EQ(state_of(setup.notes), notes);
    struct stat st {};
    ASSERT_EQ(::stat(setup.vault.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}
