// Documents, output pages, settings and the internal interface of pdf::Document.
#include "pdf/internal/document_import.h"
#include "pdf/internal/engine.h"
#include "pdf/temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pdf {

using internal::all_writable;
using internal::Engine;
using internal::pdf_number;
using internal::rect_text;

namespace {

namespace fs = std::filesystem;

const char* box_key(int code) {
    static const char* keys[] = {"/ArtBox", "/BleedBox", "/CropBox", "/TrimBox", "/MediaBox"};
    return keys[code];
}

std::string canonical(const std::string& path) {
    std::error_code error;
    const fs::path result = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path : result.string();
}

// Whether the folder `folder` lists an entry spelt exactly `name`.
bool lists(const fs::path& folder, const std::string& name) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() == name) {
            return true;
        }
    }
    return false;
}

// Whether `a` and `b`, canonical paths that differ only in the case of their letters A to Z, name one file
// on a disk that takes both spellings of a name for one (exFAT, FAT, a Windows share), which may give each
// spelling an inode number of its own: at each name where they differ, the folder finds both spellings and
// lists no more than one of them.
bool one_entry_under_two_spellings(const std::string& a, const std::string& b) {
    if (a == b || a.size() != b.size() || ::strcasecmp(a.c_str(), b.c_str()) != 0) {
        return false;
    }
    const fs::path first(a);
    const fs::path second(b);
    fs::path folder;
    for (auto x = first.begin(), y = second.begin(); x != first.end() && y != second.end(); ++x, ++y) {
        if (*x != *y) {
            struct stat st {};
            if (::lstat((folder / *x).c_str(), &st) != 0 || ::lstat((folder / *y).c_str(), &st) != 0 ||
                (lists(folder, x->string()) && lists(folder, y->string()))) {
                return false;
            }
        }
        folder /= *x;
    }
    return true;
}

} // namespace

Document::Document() : engine_(std::make_unique<Engine>()) {}

Document::~Document() {
    static_cast<void>(free_pdf()); // never fails, and a destructor has no one to tell
}

internal::DocumentInternals& Document::internals() {
    return *engine_;
}
internal::DocumentInternals& internal::internals_of(Document& document) {
    return document.internals();
}

const internal::DocumentInternals& Document::internals() const {
    return *engine_;
}

// ---- Documents
// ----------------------------------------------------------------------------------------------

namespace {

// The mode a program's new file gets: 0666 less the process's umask, which only the kernel's status of the
// process tells without changing it.
mode_t new_file_mode() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    return 0644;
}

} // namespace

Status Document::create_new_pdf(const std::string& path) {
    return engine_->start_output(path, -1);
}

Status Document::create_new_pdf_in_place(int fd, const std::string& path) {
    if (fd < 0) {
        return Status(Code::invalid_argument, "no file to write into");
    }
    return engine_->start_output(path, fd);
}

namespace internal {

std::string Engine::output_target(const std::string& path) {
    // A job of many outputs in one folder resolves the folder once; a name that is a link, or one that
    // steps up or stays, is resolved whole.
    const fs::path named(path);
    const std::string folder = named.parent_path().string();
    const fs::path name = named.filename();
    struct stat st {};
    if (folder.empty() || name.empty() || name == "." || name == ".." ||
        (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))) {
        return canonical(path);
    }
    if (last_folder.first != folder || last_folder.second.empty()) {
        last_folder = {folder, canonical(folder)};
    }
    return (fs::path(last_folder.second) / name).string();
}

Status Engine::start_output(const std::string& path, int in_place_fd) {
    const bool in_place = in_place_fd >= 0;
    Engine& e = *this;
    if (e.doc) {
        return Status(Code::document_open, e.doc->target);
    }
    if (path.empty()) {
        return Status(Code::invalid_argument, "empty file name");
    }
    const std::string target = output_target(path);
    for (const auto& file : e.files) {
        if (file->open &&
            (file->canonical == target || one_entry_under_two_spellings(file->canonical, target))) {
            return Status(Code::output_is_input, path);
        }
    }
    const fs::path target_path(target);
    const std::string folder = target_path.parent_path().string();
    // A name past the file system's limit would fail only at the rename after the whole document is
    // written.
    if (!fits_name_limit(folder, target_path.filename().string())) {
        return Status(Code::write_failed, path + ": " + std::strerror(ENAMETOOLONG));
    }
    if (e.folders_cleared.insert(folder).second) {
        remove_left_over_temporaries(folder);
    }
    std::string pattern;
    int fd = -1;
    if (in_place) {
        fd = in_place_fd;
    } else {
        pattern =
            (target_path.parent_path() / temporary_name(target_path.filename().string(), "XXXXXX")).string();
        // The folder is held while the temporary is made and locked, so that no run's clean-up can take it
        // for a left-over in between; the temporary is then held locked until it is renamed or dropped.
        // Another process that holds the folder for longer than a clean-up takes is not waited for.
        const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder_fd >= 0) {
            static_cast<void>(lock_folder_shared(folder_fd, e.stop_flag));
        }
        fd = mkostemp(pattern.data(), O_CLOEXEC);
        const int error = errno;
        if (fd >= 0) {
            static_cast<void>(::flock(fd, LOCK_EX | LOCK_NB));
        }
        if (folder_fd >= 0) {
            ::close(folder_fd);
        }
        if (fd < 0) {
            return Status(Code::write_failed, path + ": " + std::strerror(error));
        }
        // A file replaced keeps its owner, group and permission bits, as far as the user may give them, when
        // it is the user's own: another's, planted at the name in a shared folder and open to all, says
        // nothing of how open the user's pages may be.
        struct stat replaced {};
        const bool replacing = ::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
                               replaced.st_uid == ::geteuid();
        if (replacing && (replaced.st_uid != ::geteuid() || replaced.st_gid != ::getegid()) &&
            fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
            static_cast<void>(fchown(fd, static_cast<uid_t>(-1), replaced.st_gid));
        }
        fchmod(fd, replacing ? replaced.st_mode & 07777 : new_file_mode());
    }
    auto writer = internal::Writer::to_descriptor(fd, in_place ? target : pattern);
    if (!writer) {
        if (!in_place) {
            std::remove(pattern.c_str());
            close(fd);
        }
        return writer.status;
    }
    if (in_place) {
        fd = -1; // the writer has its own; the caller keeps its descriptor
        // The caller puts the file on the disk: its writer syncs it as it commits it, or with the whole
        // folder the file lies in, as the folder takes its place.
        writer.value->sync_when_finished(false);
    }
    internal::OutputDocument doc;
    doc.serial = ++e.serial_counter;
    doc.handle_base = e.handle_counter;
    doc.target = target;
    doc.temporary = pattern;
    doc.in_place = in_place;
    doc.temporary_lock = fd;
    doc.writer = std::move(writer.value);
    doc.writer->set_compression_threads(e.compression_threads);
    doc.pages_object = doc.writer->reserve_object();
    e.doc = std::move(doc);
    for (auto* listener : e.listeners) {
        listener->document_started();
    }
    return {};
}

} // namespace internal

Status Document::create_new_pdf() {
    Engine& e = *engine_;
    if (e.doc) {
        return Status(Code::document_open, e.doc->target);
    }
    internal::OutputDocument doc;
    doc.serial = ++e.serial_counter;
    doc.handle_base = e.handle_counter;
    doc.in_memory = true;
    doc.writer = internal::Writer::discarding();
    doc.pages_object = doc.writer->reserve_object();
    e.doc = std::move(doc);
    for (auto* listener : e.listeners) {
        listener->document_started();
    }
    return {};
}

namespace internal {

void Engine::discard_document() {
    if (!doc) {
        return;
    }
    handle_counter = doc->handle_base +
                     static_cast<int>(std::max(
                         {doc->color_spaces.size(), doc->ext_gstates.size(), doc->shadings.size()})) +
                     1;
    doc->group_copiers.clear();
    doc->copiers.clear();
    doc->writer->abandon();
    // Only the temporary written: a link or another's file put at its name meanwhile stays theirs.
    struct stat written {};
    struct stat named {};
    if (!doc->temporary.empty() && doc->temporary_lock >= 0 && ::fstat(doc->temporary_lock, &written) == 0 &&
        ::lstat(doc->temporary.c_str(), &named) == 0 && named.st_dev == written.st_dev &&
        named.st_ino == written.st_ino) {
        std::remove(doc->temporary.c_str());
    }
    if (doc->temporary_lock >= 0) {
        close(doc->temporary_lock);
    }
    doc.reset();
    for (auto* listener : listeners) {
        listener->document_ended();
    }
}

// Renames the finished temporary of `d` over its target, in the folder's handle: only while the temporary's
// name holds the file written (open as its lock), and the target then holds it. A link or a file another
// user of a shared folder put at either name meanwhile fails the document and is never published as it.
namespace {

Status put_temporary_in_place(const OutputDocument& d) {
    const auto same = [](const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    };
    const fs::path temporary(d.temporary);
    const fs::path target(d.target);
    const int folder = ::open(temporary.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return Status(Code::write_failed, d.target + ": " + std::strerror(errno));
    }
    struct stat written {};
    struct stat named {};
    Status s;
    if (::fstat(d.temporary_lock, &written) != 0 ||
        ::fstatat(folder, temporary.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || !same(named, written)) {
        s = Status(Code::write_failed, d.target + ": its temporary file was replaced by something else");
    } else if (::renameat(folder, temporary.filename().c_str(), folder, target.filename().c_str()) != 0) {
        s = Status(Code::write_failed, d.target + ": " + std::strerror(errno));
    } else if (::fstatat(folder, target.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
               !same(named, written)) {
        s = Status(Code::write_failed, d.target + ": something else was put at its name");
    }
    ::close(folder);
    return s;
}

} // namespace

} // namespace internal

namespace {

// Syncs the folder that holds `path` after a rename into it: 0, or the errno of the failed fsync (none on a
// file system that keeps no folder of its own to sync).
int sync_folder_of(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error == EINVAL || error == ENOTSUP || error == ENOSYS) {
        error = 0;
    }
    return error;
}

} // namespace

Status Document::close_file() {
    Engine& e = *engine_;
    if (!e.doc) {
        return Status(Code::no_document);
    }
    auto fail = [&](Status s) {
        e.discard_document();
        return s;
    };
    if (Status s = e.end_page(); !s) {
        return fail(s);
    }
    for (std::size_t f = 0; f < e.files.size(); ++f) {
        if (e.files[f]->open) {
            if (Status s = e.flush_file(static_cast<int>(f)); !s) {
                return fail(s);
            }
        }
    }
    if (Status s = e.write_page_annots(); !s) {
        return fail(s);
    }
    internal::OutputDocument& d = *e.doc;
    internal::Writer& w = *d.writer;
    for (auto* listener : e.listeners) {
        if (Status s = listener->before_close(w); !s) {
            return fail(s);
        }
    }
    for (const auto& cs : d.color_spaces) {
        std::string body;
        if (cs.devicen) {
            body = "[/DeviceN [" + cs.name + "] /DeviceCMYK " + cs.function;
            if (!cs.colorants.empty()) {
                body += " << /Colorants <<";
                for (const auto& [name, object] : cs.colorants) {
                    body += " " + internal::pdf_name(name) + " " + std::to_string(object) + " 0 R";
                }
                body += " >> >>";
            }
            body += "]";
        } else {
            body = "[/Separation " + internal::pdf_name(cs.name) + " /DeviceCMYK " + cs.function + "]";
        }
        if (Status s = w.write_object(cs.object, body); !s) {
            return fail(s);
        }
    }
    std::string catalog = "<< /Type /Catalog /Pages " + std::to_string(d.pages_object) + " 0 R";
    if (d.outline.size() > 1) {
        d.outline = internal::ordered_outline(d);
    }
    if (!d.outline.empty()) {
        for (std::size_t i = 0; i < d.outline.size(); ++i) {
            std::string body =
                "<< /Parent " + std::to_string(d.outline_object) + " 0 R" + d.outline[i].entries;
            if (i > 0) {
                body += " /Prev " + std::to_string(d.outline[i - 1].object) + " 0 R";
            }
            if (i + 1 < d.outline.size()) {
                body += " /Next " + std::to_string(d.outline[i + 1].object) + " 0 R";
            }
            body += " >>";
            if (Status s = w.write_object(d.outline[i].object, body); !s) {
                return fail(s);
            }
        }
        long long shown = 0; // every item a viewer shows of the outline as it opens
        for (const internal::OutlineTop& top : d.outline) {
            shown += top.shown;
        }
        const std::string root = "<< /Type /Outlines /First " + std::to_string(d.outline.front().object) +
                                 " 0 R /Last " + std::to_string(d.outline.back().object) + " 0 R /Count " +
                                 std::to_string(shown) + " >>";
        if (Status s = w.write_object(d.outline_object, root); !s) {
            return fail(s);
        }
        catalog += " /Outlines " + std::to_string(d.outline_object) + " 0 R";
    }
    const Result<int> labels = e.write_page_labels();
    if (!labels) {
        return fail(labels.status);
    }
    if (labels.value) {
        catalog += " /PageLabels " + std::to_string(labels.value) + " 0 R";
    }
    if (!d.fields.empty()) {
        catalog += " /AcroForm << /Fields [";
        for (const int field : d.fields) {
            catalog += " " + std::to_string(field) + " 0 R";
        }
        catalog += "]" + d.acroform_entries;
        if (d.need_appearances) {
            catalog += " /NeedAppearances true";
        }
        if (!d.form_resources.empty()) {
            catalog += " /DR <<";
            for (const auto& [category, named] : d.form_resources) {
                catalog += " " + internal::name_text(category) + " <<";
                for (const auto& [name, value] : named) {
                    catalog += " " + internal::name_text(name) + " " + value;
                }
                catalog += " >>";
            }
            catalog += " >>";
        }
        catalog += " >>";
    }
    catalog += e.layer_properties();
    std::string trailer;
    if (Status s = e.output_intents(catalog, trailer); !s) {
        return fail(s);
    }
    catalog += " >>";
    // The page tree is one node; its Kids go out in parts so that a long document needs no long string.
    if (Status s = w.begin_object(d.pages_object); !s) {
        return fail(s);
    }
    w.append("<< /Type /Pages /Count " + std::to_string(d.pages.size()) + " /Kids [");
    std::string kids;
    for (const auto& page : d.pages) {
        kids += std::to_string(page.object);
        kids += " 0 R ";
        if (kids.size() > 65536) {
            w.append(kids);
            kids.clear();
        }
    }
    w.append(kids + "] >>");
    if (Status s = w.end_object(); !s) {
        return fail(s);
    }
    const int root = w.reserve_object();
    if (Status s = w.write_object(root, catalog); !s) {
        return fail(s);
    }
    if (Status s = w.finish(root, trailer); !s) {
        return fail(Status(Code::write_failed, d.target + ": " + s.detail));
    }
    const bool empty = d.pages.empty();
    if (!d.in_memory && !d.in_place) {
        if (Status s = internal::put_temporary_in_place(d); !s) {
            return fail(s);
        }
        // The rename lasts only once the folder's entry for it is on the disk too.
        if (const int error = sync_folder_of(d.target); error != 0) {
            d.temporary.clear();
            return fail(Status(Code::write_failed, d.target + ": " + std::strerror(error)));
        }
    }
    d.temporary.clear();
    e.discard_document();
    return empty ? Status(Code::empty_document) : Status();
}

Status Document::free_pdf() {
    Engine& e = *engine_;
    e.discard_document();
    for (auto& file : e.files) {
        file->open = false;
        file->pages.clear();
        file->qpdf.reset();
    }
    e.current_file = -1;
    e.template_base += static_cast<int>(e.templates.size());
    e.templates.clear();
    e.template_index.clear();
    return {};
}

void Document::set_compression_threads(int threads) {
    engine_->compression_threads = threads;
}

std::function<bool()> Document::deflate_helper() const {
    if (!engine_->doc || !engine_->doc->writer) {
        return [] { return false; };
    }
    return engine_->doc->writer->helper();
}

void Document::when_deflating_behind(std::function<void()> behind) {
    if (engine_->doc && engine_->doc->writer) {
        engine_->doc->writer->when_behind(std::move(behind));
    }
}

void Document::when_compressors_idle(std::function<bool()> work) {
    if (engine_->doc && engine_->doc->writer) {
        engine_->doc->writer->when_idle(std::move(work));
    }
}

bool Document::has_document() const {
    return engine_->doc.has_value();
}

int Document::page_count() const {
    return engine_->doc ? static_cast<int>(engine_->doc->pages.size()) : 0;
}

// ---- Settings
// -----------------------------------------------------------------------------------------------

void Document::set_import_flags(std::uint32_t flags) {
    engine_->import_flags = flags;
}
void Document::set_import_flags2(std::uint32_t flags) {
    engine_->import_flags2 = flags;
}
void Document::set_use_global_import_files(bool on) {
    engine_->global_import_files = on;
}
std::uint32_t Document::import_flags() const {
    return engine_->import_flags;
}
void Document::set_save_new_image_format(bool on) {
    engine_->save_new_image_format = on;
}
void Document::set_jpeg_quality(int quality) {
    engine_->jpeg_quality = quality;
}
void Document::set_gstate_flags(std::uint32_t flags, bool reset) {
    engine_->gstate_flags = reset ? flags : (engine_->gstate_flags | flags);
}
void Document::set_use_transparency(bool on) {
    engine_->use_transparency = on;
}
std::uint32_t Document::gstate_flags() const {
    return engine_->gstate_flags;
}

// ---- Output pages
// -------------------------------------------------------------------------------------------

namespace internal {

void Engine::begin_page() {
    PageState page;
    page.object = doc->writer->reserve_object();
    page.content = doc->writer->spare_data();
    page.content += "0 0 0 1 k\n0 0 0 1 K\n";
    OutputPage entry;
    entry.object = page.object;
    doc->pages.push_back(entry);
    doc->page = std::move(page);
}

double page_unit(const Rect& media) {
    constexpr double largest = 14400;
    double unit = 1;
    // Powers of two, whose inverse the content's scale writes exactly.
    while (std::max(std::abs(media.width()), std::abs(media.height())) / unit > largest) {
        unit *= 2;
    }
    return unit;
}

void Engine::laid_out_in_units(int page_object, double unit) {
    // The pages laid out on a drawn page are the last ones laid out while it is open.
    for (auto out = doc->laid_out.rbegin(); out != doc->laid_out.rend() && out->page_object == page_object;
         ++out) {
        if (out->unit != unit) {
            const double f = out->unit / unit;
            out->matrix = out->matrix * Matrix{f, 0, 0, f, 0, 0};
            out->clip =
                Rect{out->clip.left * f, out->clip.bottom * f, out->clip.right * f, out->clip.top * f};
            out->unit = unit;
        }
    }
}

Status Engine::end_page() {
    if (!doc) {
        return {};
    }
    doc->editing = false;
    if (!doc->page) {
        return {};
    }
    PageState& page = *doc->page;
    close_text();
    for (std::size_t i = 0; i < page.stack.size(); ++i) {
        page.content += "Q\n";
    }
    // A page over 14,400 units a side is refused by common readers: it is written in units of several
    // points (/UserUnit), its content drawn at that scale, so that it keeps its size in points.
    const double unit = page_unit(page.media);
    const Matrix to_units{1 / unit, 0, 0, 1 / unit, 0, 0};
    if (unit > 1) {
        std::string scale;
        append_matrix(scale, to_units);
        page.content.insert(0, scale + " cm\n");
    }
    laid_out_in_units(page.object, unit);
    const auto in_units = [&](const Rect& r) {
        return rect_text(Rect{r.left / unit, r.bottom / unit, r.right / unit, r.top / unit});
    };
    Writer& w = *doc->writer;
    const int contents = w.reserve_object();
    if (Status s = w.write_compressed_stream(contents, "", std::move(page.content)); !s) {
        return s;
    }
    std::string dict = "<< /Type /Page /Parent " + std::to_string(doc->pages_object) + " 0 R /MediaBox " +
                       in_units(page.media);
    for (int b = 0; b < 4; ++b) {
        if (page.boxes[b]) {
            dict += " ";
            dict += box_key(b);
            dict += " " + in_units(*page.boxes[b]);
        }
    }
    if (unit > 1) {
        dict += " /UserUnit ";
        append_number(dict, unit);
    }
    dict += " /Resources <<";
    for (const auto& [category, entries] : page.resources) {
        dict += " /" + category + " <<";
        for (const auto& [object, name] : entries) {
            dict += " /" + name + " " + std::to_string(object) + " 0 R";
        }
        dict += " >>";
    }
    dict += " >> /Contents " + std::to_string(contents) + " 0 R";
    if (page.annots_object) {
        dict += " /Annots " + std::to_string(page.annots_object) + " 0 R";
    }
    dict += " >>";
    if (Status s = w.write_object(page.object, dict); !s) {
        return s;
    }
    doc->last_size = {page.media.width(), page.media.height()};
    doc->page.reset();
    return {};
}

Status Engine::drawable() const {
    if (!doc) {
        return Status(Code::no_document);
    }
    if (doc->editing) {
        return Status(Code::not_supported, "drawing on an edited page");
    }
    if (!doc->page) {
        return Status(Code::no_page);
    }
    return {};
}

void Engine::close_text() {
    PageState& page = *doc->page;
    if (!page.in_text) {
        return;
    }
    page.content += "ET\n";
    page.in_text = false;
    if (!page.deferred.is_identity()) {
        const Matrix& m = page.deferred;
        internal::append_matrix(page.content, m);
        page.content += " cm\n";
    }
    page.deferred = Matrix();
}

void Engine::put(std::string_view ops) {
    close_text();
    doc->page->content += ops;
}

void Engine::put_in_text(std::string_view ops) {
    PageState& page = *doc->page;
    if (!page.in_text) {
        page.content += "BT\n";
        page.in_text = true;
        page.deferred = Matrix();
    }
    page.content += ops;
}

void Engine::transform(const Matrix& m) {
    if (m.is_identity()) {
        return; // changes nothing: a text without an angle, a form at its own size
    }
    PageState& page = *doc->page;
    page.gs.ctm = m * page.gs.ctm;
    if (page.in_text) {
        page.deferred = m * page.deferred;
        return;
    }
    internal::append_matrix(page.content, m);
    page.content += " cm\n";
}

std::string Engine::resource(std::string_view category, int object) {
    PageState& page = *doc->page;
    for (const PageState::NamedResource& r : page.recent) {
        if (r.object == object && r.name && r.category == category) {
            return *r.name;
        }
    }
    auto& resources = page.resources;
    auto in_category = resources.find(category);
    if (in_category == resources.end()) {
        in_category = resources.emplace(std::string(category), std::map<int, std::string>()).first;
    }
    auto& entries = in_category->second;
    const auto remember = [&](const std::string& name) {
        std::move_backward(page.recent.begin(), page.recent.end() - 1, page.recent.end());
        page.recent.front() = {in_category->first, object, &name};
    };
    if (const auto it = entries.find(object); it != entries.end()) {
        remember(it->second);
        return it->second;
    }
    std::string prefix = "R";
    if (category == "Font") {
        prefix = "F";
    } else if (category == "XObject") {
        prefix = "X";
    } else if (category == "ExtGState") {
        prefix = "GS";
    } else if (category == "ColorSpace") {
        prefix = "CS";
    } else if (category == "Shading") {
        prefix = "Sh";
    } else if (category == "Pattern") {
        prefix = "P";
    }
    std::string name = prefix + std::to_string(object);
    remember(entries.emplace(object, name).first->second);
    return name;
}

Status Engine::append_content(std::string_view operators, bool in_text_object) {
    if (Status s = drawable(); !s) {
        return s;
    }
    if (in_text_object) {
        put_in_text(operators);
    } else {
        put(operators);
    }
    return {};
}

Matrix Engine::text_transform() const {
    return text_object_open() ? doc->page->deferred : Matrix();
}

Result<std::string> Engine::add_resource(std::string_view category, int object_number) {
    if (Status s = drawable(); !s) {
        return s;
    }
    if (category.empty() || object_number <= 0) {
        return Status(Code::invalid_argument, "resource");
    }
    return resource(category, object_number);
}

Result<std::optional<PageSource>> Engine::page_source(int page) const {
    if (!doc || page < 1 || page > static_cast<int>(doc->pages.size())) {
        return Status(Code::page_out_of_range, std::to_string(page));
    }
    const OutputPage& entry = doc->pages[page - 1];
    if (entry.imported < 0) {
        return std::optional<PageSource>();
    }
    const ImportedPage& info = doc->imported_pages[entry.imported];
    const ImportFileData& file = *files[info.file];
    // The renderer reads the page from the file again: a file changed since would show another's page, and
    // one whose read failed what was made of the bytes it did not get.
    if (Status s = misread(file); !s) {
        return s;
    }
    return std::optional<PageSource>(PageSource{file.path,
                                                info.source_page + 1,
                                                {file.bytes, file.size, file.stamp, file.plain_pages,
                                                 file.pages_inherit, file.plain_inherited, file.objects}});
}

void Engine::note_failed_read(const std::string& path) {
    if (failed_read.empty()) {
        failed_read = path;
    }
}

std::vector<std::string> Engine::import_file_paths() const {
    std::vector<std::string> paths;
    for (const auto& file : files) {
        if (file->open) {
            paths.push_back(file->path);
        }
    }
    return paths;
}

} // namespace internal

Status Document::append_page() {
    Engine& e = *engine_;
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (Status s = e.end_page(); !s) {
        return s;
    }
    e.begin_page();
    return {};
}

Status Document::end_page() {
    return engine_->end_page();
}

Status Document::edit_page(int page) {
    Engine& e = *engine_;
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (page < 1 || page > page_count()) {
        return Status(Code::page_out_of_range, std::to_string(page));
    }
    if (Status s = e.end_page(); !s) {
        return s;
    }
    e.doc->editing = true;
    return {};
}

Status Document::delete_page(int page) {
    Engine& e = *engine_;
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (page < 1 || page > page_count()) {
        return Status(Code::page_out_of_range, std::to_string(page));
    }
    if (e.doc->page && e.doc->page->object == e.doc->pages[page - 1].object) {
        if (Status s = e.end_page(); !s) {
            return s;
        }
    }
    const int object = e.doc->pages[page - 1].object;
    if (const int imported = e.doc->pages[page - 1].imported; imported >= 0) {
        e.doc->imported_pages[imported].written = true; // nothing left to write
        std::erase(e.doc->parts[e.doc->imported_pages[imported].file].imported, imported);
    }
    e.doc->pages.erase(e.doc->pages.begin() + (page - 1));
    for (auto& import : e.doc->file_imports) {
        std::erase_if(import.pages, [&](const auto& entry) { return entry.second == object; });
    }
    return {};
}

Status Document::set_page_width(double width) {
    Engine& e = *engine_;
    if (!all_writable({width}) || width <= 0) {
        return Status(Code::invalid_argument, "page width");
    }
    if (Status s = e.drawable(); !s) {
        return s;
    }
    e.doc->page->media.right = e.doc->page->media.left + width;
    return {};
}

Status Document::set_page_height(double height) {
    Engine& e = *engine_;
    if (!all_writable({height}) || height <= 0) {
        return Status(Code::invalid_argument, "page height");
    }
    if (Status s = e.drawable(); !s) {
        return s;
    }
    e.doc->page->media.top = e.doc->page->media.bottom + height;
    return {};
}

double Document::page_width() const {
    const Engine& e = *engine_;
    if (!e.doc) {
        return 0;
    }
    return e.doc->page ? e.doc->page->media.width() : e.doc->last_size.w;
}

double Document::page_height() const {
    const Engine& e = *engine_;
    if (!e.doc) {
        return 0;
    }
    return e.doc->page ? e.doc->page->media.height() : e.doc->last_size.h;
}

Status Document::set_page_box(Box box, Rect rect) {
    Engine& e = *engine_;
    const int code = static_cast<int>(box);
    if (!all_writable({rect.left, rect.bottom, rect.right, rect.top}) || code < 0 || code > 4) {
        return Status(Code::invalid_argument, "page box");
    }
    if (Status s = e.drawable(); !s) {
        return s;
    }
    if (box == Box::media) {
        if (rect.width() == 0 || rect.height() == 0) {
            return Status(Code::invalid_argument, "empty media box");
        }
        e.doc->page->media = rect;
    } else {
        e.doc->page->boxes[code] = rect;
    }
    return {};
}

} // namespace pdf
