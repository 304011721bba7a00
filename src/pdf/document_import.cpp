// Import files of pdf::Document: opening (and mending what qpdf cannot read as it stands), closing, and
// the boxes and turn of their pages.
#include "pdf/internal/document_import.h"

#include "pdf/internal/file_source.h"
#include "pdf/internal/object_index.h"
#include "pdf/internal/page_tree.h"
#include "pdf/internal/read_watch.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <optional>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pdf::internal {

namespace {

const char* box_key(Box box) {
    switch (box) {
    case Box::art:
        return "/ArtBox";
    case Box::bleed:
        return "/BleedBox";
    case Box::crop:
        return "/CropBox";
    case Box::trim:
        return "/TrimBox";
    case Box::media:
        break;
    }
    return "/MediaBox";
}

} // namespace

double number_value(QPDFObjectHandle value) {
    if (value.isInteger()) {
        return static_cast<double>(value.getIntValue());
    }
    const std::string text = value.getRealValue();
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    double v = 0;
    if (std::from_chars(begin, end, v).ec != std::errc::result_out_of_range) {
        return v;
    }
    // Too large or too small for a double, as strtod gives it: infinite when a digit other than 0 comes
    // before the point (a real has no exponent), else 0.
    const bool negative = begin != end && *begin == '-';
    const char* whole = begin + (negative ? 1 : 0);
    while (whole != end && *whole == '0') {
        ++whole;
    }
    const bool large = whole != end && *whole >= '1' && *whole <= '9';
    const double size = large ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -size : size;
}

std::optional<Rect> array_rect(QPDFObjectHandle box) {
    if (!box.isArray() || box.getArrayNItems() != 4) {
        return std::nullopt;
    }
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = box.getArrayItem(i);
        if (!item.isNumber()) {
            return std::nullopt;
        }
        v[i] = number_value(item);
        if (!std::isfinite(v[i])) {
            return std::nullopt;
        }
    }
    return Rect{v[0], v[1], v[2], v[3]};
}

QPDFObjectHandle inherited_attribute(QPDFObjectHandle page, const std::string& key) {
    if (page.isFormXObject()) {
        return QPDFPageObjectHelper(page).getAttribute(key, false);
    }
    QPDFObjectHandle result = page.getKey(key);
    if (!result.isNull()) {
        return result;
    }
    // The walk of qpdf's helper, with the keys made once: it runs for every page copied.
    static const std::string parent_key = "/Parent";
    std::set<QPDFObjGen> seen;
    for (QPDFObjectHandle node = page; result.isNull() && node.hasKey(parent_key);) {
        seen.insert(node.getObjGen());
        node = node.getKey(parent_key);
        if (seen.count(node.getObjGen())) {
            break;
        }
        result = node.getKey(key);
    }
    return result;
}

std::optional<Rect> page_box(QPDFObjectHandle page, Box box) {
    static const std::string media_key = "/MediaBox", crop_key = "/CropBox";
    if (box == Box::media || box == Box::crop) {
        return array_rect(inherited_attribute(page, box == Box::media ? media_key : crop_key));
    }
    return array_rect(page.getKey(box_key(box)));
}

int page_rotation(QPDFObjectHandle page) {
    static const std::string rotate_key = "/Rotate";
    QPDFObjectHandle rotate = inherited_attribute(page, rotate_key);
    // A value no int holds is no multiple of 90 a page could be turned by: it counts as 0.
    if (rotate.isInteger()) {
        const long long v = rotate.getIntValue();
        return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : 0;
    }
    if (rotate.isReal()) {
        const double v = number_value(rotate);
        return std::isfinite(v) && std::abs(v) <= INT_MAX ? static_cast<int>(v) : 0;
    }
    return 0;
}

// The box of the page size rule, normalised. A crop box shows no more than the media box holds: what lies
// beyond it is no part of the page, so the box is the part of the crop box inside the media box.
Rect shown_box(QPDFObjectHandle page) {
    const Rect media = page_box(page, Box::media).value_or(default_media).normalized();
    if (auto crop = page_box(page, Box::crop); crop && std::abs(crop->width()) >= 1) {
        const Rect c = crop->normalized();
        const Rect inside{std::max(c.left, media.left), std::max(c.bottom, media.bottom),
                          std::min(c.right, media.right), std::min(c.top, media.top)};
        if (inside.width() >= 1 && inside.height() > 0) {
            return inside;
        }
    }
    return media;
}

double user_unit(QPDFObjectHandle page) {
    static const std::string key = "/UserUnit";
    if (!page.isDictionary()) {
        return 1;
    }
    QPDFObjectHandle unit = page.getKey(key);
    if (!unit.isNumber()) {
        return 1;
    }
    const double v = number_value(unit);
    return std::isfinite(v) && v > 0 ? v : 1;
}

Size shown_size(const internal::TemplateData& t) {
    const double w = t.box.width();
    const double h = t.box.height();
    return (t.shown_rotation == 90 || t.shown_rotation == 270) ? Size{h, w} : Size{w, h};
}

ImportFileData* Engine::current_as_read() const {
    if (current_file < 0 || !files[current_file]->open) {
        return nullptr;
    }
    return files[current_file].get();
}

// The engine is held by its document alone, which is never const itself: a file read in part is read whole
// whatever the document is asked.
ImportFileData* Engine::current() const {
    ImportFileData* file = current_as_read();
    if (file && file->partly && !const_cast<Engine*>(this)->read_whole(current_file)) {
        return nullptr;
    }
    return file;
}

Result<ImportFileData*> Engine::current_with_page(int page) const {
    ImportFileData* file = current_as_read();
    if (!file) {
        return Status(Code::no_import_file);
    }
    if (file->partly && (page < 1 || page > static_cast<int>(file->pages.size()))) {
        if (page < 1 || page > file->partly->count) {
            return Status(Code::page_out_of_range, std::to_string(page));
        }
        if (Status s = const_cast<Engine*>(this)->read_whole(current_file); !s) {
            return s;
        }
    }
    return file;
}

Result<QPDFObjectHandle> source_page(const Engine& e, int page) {
    const auto file = e.current_with_page(page);
    if (!file) {
        return file.status;
    }
    if (page < 1 || page > static_cast<int>(file.value->pages.size())) {
        return Status(Code::page_out_of_range, std::to_string(page));
    }
    return file.value->pages[page - 1];
}

void SourcePages::assign(std::vector<QPDFObjectHandle> pages) {
    clear();
    walked_ = std::move(pages);
}

void SourcePages::assign(QPDF& qpdf, std::shared_ptr<const std::vector<QPDFObjGen>> ids, bool inherit,
                         std::shared_ptr<const InheritedAttributes> inherited,
                         std::shared_ptr<const ObjectIndex> objects) {
    clear();
    qpdf_ = &qpdf;
    ids_ = std::move(ids);
    inherit_ = inherit;
    inherited_ = std::move(inherited);
    objects_ = std::move(objects);
}

void SourcePages::clear() {
    walked_.clear();
    qpdf_ = nullptr;
    ids_.reset();
    inherit_ = true;
    inherited_.reset();
    objects_.reset();
    sorted_.clear();
}

QPDFObjectHandle SourcePages::operator[](std::size_t index) const {
    if (!ids_) {
        return walked_[index];
    }
    static const std::string parent_key = "/Parent";
    QPDFObjectHandle page = qpdf_->getObject((*ids_)[index]);
    // Asking whether it has one would read the node.
    if (inherited_) {
        InheritedAttributes::give(*qpdf_, page, inherited_->of(index));
    } else if (!inherit_ && page.isDictionary()) {
        page.removeKey(parent_key);
    }
    return page;
}

QPDFObjGen SourcePages::id(std::size_t index) const {
    return ids_ ? (*ids_)[index] : walked_[index].getObjGen();
}

bool SourcePages::contains(QPDFObjGen id) const {
    if (objects_) {
        const ObjectIndex::Entry* entry = objects_->find(id);
        return entry && entry->page;
    }
    if (sorted_.empty() && !empty()) {
        sorted_.reserve(size());
        for (std::size_t i = 0; i < size(); ++i) {
            sorted_.push_back(this->id(i));
        }
        std::sort(sorted_.begin(), sorted_.end());
    }
    return std::binary_search(sorted_.begin(), sorted_.end(), id);
}

bool changed_on_disk(const ImportFileData& file) {
    if (!file.open || file.byte_count > 0 || file.rebuilt) {
        return false;
    }
    return file.source.stamp() != file.stamp;
}

Status misread(const ImportFileData& file) {
    if (file.reads && file.reads->read_failure() != 0) {
        return Status(Code::read_failed, file.path);
    }
    if (changed_on_disk(file)) {
        return Status(Code::file_changed, file.path);
    }
    return {};
}

void Engine::note_repair(int file, int page, RepairKind kind) {
    if (repairs_noted.emplace(file, page, kind).second) {
        repairs.push_back({files[file]->path, page, kind});
    }
}

void Engine::note_restrictions(int file) {
    if (doc && !doc->in_memory) {
        for (const RepairKind kind : files[file]->restrictions) {
            note_repair(file, 0, kind);
        }
    }
}

namespace {

// How deep an action's chain of next actions, or a field's chain of parents, is followed: a loop in a
// damaged file ends there.
constexpr int deepest_action = 32;

// Adds to `found` what the action `action` (a dictionary, or an array of them) and the actions after it
// run that is told.
void actions_of(QPDFObjectHandle action, std::set<RepairKind>& found, int depth = 0) {
    if (depth > deepest_action) {
        return;
    }
    if (action.isArray()) {
        for (QPDFObjectHandle item : action.aitems()) {
            actions_of(item, found, depth + 1);
        }
        return;
    }
    if (!action.isDictionary()) {
        return;
    }
    QPDFObjectHandle kind = action.getKey("/S");
    if (kind.isNameAndEquals("/JavaScript") ||
        (kind.isNameAndEquals("/Rendition") && !action.getKey("/JS").isNull())) {
        found.insert(RepairKind::javascript_carried);
    } else if (kind.isNameAndEquals("/Launch")) {
        found.insert(RepairKind::launch_carried);
    } else if (kind.isNameAndEquals("/SubmitForm")) {
        found.insert(RepairKind::submit_carried);
    }
    actions_of(action.getKey("/Next"), found, depth + 1);
}

// actions_of each action of the additional-actions dictionary `actions`.
void additional_actions_of(QPDFObjectHandle actions, std::set<RepairKind>& found) {
    if (actions.isDictionary()) {
        for (auto& [key, action] : actions.getDictAsMap()) {
            actions_of(action, found);
        }
    }
}

} // namespace

void Engine::note_actions(int file, QPDFObjectHandle page_actions,
                          const std::vector<QPDFObjectHandle>& annots) {
    if (!doc || doc->in_memory) {
        return;
    }
    std::set<RepairKind> found;
    try {
        additional_actions_of(page_actions, found);
        for (QPDFObjectHandle annot : annots) {
            if (!annot.isDictionary()) {
                continue;
            }
            QPDFObjectHandle subtype = annot.getKey("/Subtype");
            if (subtype.isNameAndEquals("/FileAttachment") || subtype.isNameAndEquals("/RichMedia")) {
                found.insert(RepairKind::files_carried);
            }
            actions_of(annot.getKey("/A"), found);
            // A widget's field, and the fields above it, keep the actions of its value.
            QPDFObjectHandle field = annot;
            for (int depth = 0; depth <= deepest_action && field.isDictionary(); ++depth) {
                additional_actions_of(field.getKey("/AA"), found);
                field = field.getKey("/Parent");
            }
        }
    } catch (std::exception&) {
        // What cannot be read of them is copied as the page copy reads it; nothing to tell of it here.
    }
    for (const RepairKind kind : found) {
        note_repair(file, 0, kind);
    }
}

void Engine::note_content(int file, int index) {
    const ImportFileData& f = *files[file];
    if (f.pages_as_is.count(index)) {
        note_repair(file, index + 1, RepairKind::content_as_is);
    }
    if (f.pages_left_out.count(index)) {
        note_repair(file, index + 1, RepairKind::content_left_out);
    }
}

} // namespace pdf::internal

namespace pdf {

using internal::default_media;
using internal::Engine;
using internal::guarded;
using internal::ImportFileData;
using internal::page_box;
using internal::page_rotation;
using internal::shown_box;
using internal::source_page;
using internal::user_unit;

namespace fs = std::filesystem;

// ---- Import files -----------------------------------------------------------------------------------------

namespace {

// Reads the file's page tree into `data`; throws what qpdf throws.
void read_pages(internal::ImportFileData& data) {
    data.pages.assign(data.qpdf->getAllPages());
}

// A file whose pages qpdf cannot read as it stands (a page tree with a loop, object numbers that leave no
// room for the pages qpdf must make) but that qpdf can write: written anew in memory, as qpdf copies it,
// and read from there.
void read_rebuilt(internal::ImportFileData& data, const std::string& password,
                  const std::shared_ptr<internal::ReadWatch>& watch) {
    auto source = std::make_unique<QPDF>();
    source->setSuppressWarnings(true);
    internal::process_watched(source, data.source, data.byte_count > 0 ? data.bytes.get() : nullptr,
                              data.byte_count, password, watch);
    data.qpdf = std::make_unique<QPDF>();
    internal::read_rewritten(*source, *data.qpdf, data.rebuilt, data.path, password);
    read_pages(data);
}

// A long file read in part lists this many pages at first, a run of the renderer's: the first picture and
// the pages beside it need nothing more.
constexpr std::size_t first_pages = 64;
// The fewest objects a file's index lists for it to be read in part: a shorter one is read whole in about
// the time its first page takes to show.
constexpr std::size_t partly_least_objects = 65536;

// Reads the first pages of a long file whose own cross-reference (`index`, its section given) is plainly the
// file's: the first pages of its page tree as a strict reading lists them, nothing else of the tree, and
// qpdf given a section of the objects those pages reach and the catalog alone (xref_for_pages), so that it
// holds no entry for the file's other objects. The file then counts the pages its tree's root gives. False,
// `data` as it was, where the file is not plainly so read: a tree or a page the strict reading does not
// take, a root without a count of pages past those listed, a form, any word from qpdf.
bool read_first_pages(Engine& e, ImportFileData& data, const std::shared_ptr<internal::ObjectIndex>& index,
                      const char* held, std::size_t table_size,
                      const std::shared_ptr<internal::ReadWatch>& watch) {
    try {
        internal::ObjectStreamLimit notes(internal::CrossReference(nullptr, index), data.size);
        QPDFObjGen root;
        std::optional<internal::PlainPages> list = internal::first_plain_pages(
            index, index->root(), held, data.byte_count, data.source, first_pages, notes, root, e.stop_flag);
        if (!list || list->pages.empty() || (list->inherit && !list->inherited)) {
            return false;
        }
        const long long listed = static_cast<long long>(list->pages.size());
        const long long count = list->complete ? listed : list->count;
        if (count < listed || (!list->complete && count == listed) ||
            count > static_cast<long long>(index->size())) {
            return false;
        }
        const std::vector<std::string> inherited = list->inherited
                                                       ? list->inherited->dictionaries(0, list->pages.size())
                                                       : std::vector<std::string>();
        std::optional<std::string> section =
            internal::xref_for_pages(*index, held, data.size, data.source, list->pages, inherited);
        if (!section) {
            return false;
        }
        auto qpdf = std::make_unique<QPDF>();
        qpdf->setSuppressWarnings(true);
        // Damage is for the whole reading to mend: a repair here would read the whole file.
        qpdf->setAttemptRecovery(false);
        // The section holds objects of its own, read as they are asked for: it stays.
        internal::process_watched(qpdf, data.source, held, table_size, "", watch, std::move(*section));
        if (qpdf->anyWarnings() || qpdf->isEncrypted() ||
            internal::object_streams_refused(*qpdf, data.size)) {
            return false;
        }
        QPDFObjectHandle catalog = qpdf->getRoot();
        if (catalog.getKey("/Pages").getObjGen() != root || !catalog.getKey("/AcroForm").isNull() ||
            qpdf->anyWarnings()) {
            return false;
        }
        qpdf->setAttemptRecovery(true);
        index->mark_pages(list->pages);
        data.qpdf = std::move(qpdf);
        data.objects = index;
        data.plain_pages = std::make_shared<const std::vector<QPDFObjGen>>(std::move(list->pages));
        data.pages_inherit = list->inherit;
        data.plain_inherited = list->inherited;
        data.pages.assign(*data.qpdf, data.plain_pages, data.pages_inherit, data.plain_inherited,
                          data.objects);
        data.partly = ImportFileData::Partly{static_cast<int>(count), std::nullopt};
        return true;
    } catch (const std::exception&) {
        return false; // read whole, which tells what went wrong
    }
}

// Reads `source`, a file named by its path or one open already (FolderFile), whose every read then goes to
// that open file; `warnings` is set where it was read as repaired. With `partly`, a long file whose tree is
// plainly sound is read only as far as its first pages (read_first_pages).
Result<std::unique_ptr<ImportFileData>> read_import(Engine& e, const internal::SourceFile& source,
                                                    PasswordType type, const std::string& password,
                                                    bool partly, bool& warnings_found) {
    const std::string& path = source.path();
    if (type != PasswordType::open) {
        return Status(Code::invalid_argument, "password type");
    }
    std::error_code error;
    if (!source.is_open() && !fs::is_regular_file(path, error)) {
        return Status(Code::file_not_found, path);
    }
    auto data = std::make_unique<ImportFileData>();
    data->source = source;
    bool header = false;
    bool header_first = false;
    {
        // The head, the stamp, the size and a short file's bytes come from one descriptor, so that the bytes
        // held are those of the file stamped, whatever is put at its name meanwhile. A longer file named by
        // its path, which qpdf reads by its name, is at worst told as changed when another is put there; one
        // open already is read through its descriptor alone.
        struct Descriptor {
            int fd;
            ~Descriptor() {
                if (fd >= 0) {
                    ::close(fd);
                }
            }
        } const file{source.open_descriptor()};
        const int fd = file.fd;
        const int open_error = fd < 0 ? errno : 0;
        if (fd < 0 && source.is_open()) {
            return Status(Code::read_failed, path + ": " + std::strerror(open_error));
        }
        struct stat st {};
        if (open_error == ENOENT || open_error == ENOTDIR || open_error == ELOOP ||
            (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)))) {
            return Status(Code::file_not_found, path);
        }
        // What a read gives, none where it failed (or there is no descriptor). A read of the file that
        // fails is no short file: the open fails with it.
        int read_error = 0;
        const auto read_at = [fd, &read_error](char* to, std::size_t count) {
            const ssize_t n = internal::read_at(fd, to, count, 0);
            if (n < 0 && fd >= 0) {
                read_error = errno;
            }
            return static_cast<std::size_t>(std::max<ssize_t>(n, 0));
        };
        std::string head(1024, '\0');
        head.resize(read_at(head.data(), head.size()));
        if (read_error != 0) {
            return Status(Code::read_failed, path);
        }
        header = head.find("%PDF-") != std::string::npos;
        // qpdf counts offsets from the header: from the file's start only when it starts there.
        header_first = internal::header_at_start(head);
        // Files up to this size are read whole; larger ones are read from the file as needed, a window at a
        // time, at much the same cost: held whole, a file of some tens of MB would be most of what showing
        // its first page holds, where its pages and cross-reference are a fraction of its bytes (their
        // content is not read to list them).
        constexpr std::uintmax_t read_whole = std::uintmax_t(8) << 20;
        // A file that may not be read (no right to it) is stamped by its name, and nothing of it is held:
        // qpdf's reading then tells it as any file that is no PDF.
        data->stamp = fd >= 0 ? file_stamp(st) : file_stamp(path);
        const auto size = static_cast<std::uintmax_t>(std::max<std::int64_t>(data->stamp.size, 0));
        data->size = size;
        if (fd >= 0 && size <= read_whole) {
            data->bytes = std::make_shared_for_overwrite<char[]>(static_cast<std::size_t>(size));
            data->byte_count = static_cast<std::size_t>(size);
            if (read_at(data->bytes.get(), data->byte_count) != size) {
                if (read_error != 0) {
                    return Status(Code::read_failed, path);
                }
                data->bytes.reset(); // it changed while read: qpdf reads the file itself
                data->byte_count = 0;
            }
        }
    }
    data->path = path;
    data->canonical = fs::weakly_canonical(fs::absolute(path, error), error).string();
    data->qpdf = std::make_unique<QPDF>();
    data->qpdf->setSuppressWarnings(true);
    // The open reads through a watch: the caller's stop flag ends it, and so does a repair that runs past
    // what the file's size warrants. Reads after the open go unwatched.
    const auto watch = std::make_shared<internal::ReadWatch>(data->size, e.stop_flag);
    if (e.repair_notice) {
        watch->when_long([&e, &path] { e.repair_notice(path); });
    }
    const internal::WatchDisarm disarm(*watch);
    data->reads = watch;
    // Why the reading was given up, if it was: a stop, a repair past its bound, or a read that failed,
    // whatever qpdf made of it (it reads an object it could not read as null, and rebuilds a
    // cross-reference from what it can read).
    const auto given_up = [&]() -> std::optional<Status> {
        switch (watch->stopped()) {
        case internal::ReadWatch::Stop::asked:
            return Status(Code::stopped, path);
        case internal::ReadWatch::Stop::too_long:
            return Status(Code::stopped, path + ": " + internal::repair_too_long);
        case internal::ReadWatch::Stop::none:
            break;
        }
        if (watch->read_failure() != 0) {
            return Status(Code::read_failed, path);
        }
        return std::nullopt;
    };
    // A file without a header that qpdf can read is a damaged PDF, not another kind of file; one that it
    // cannot read is no PDF. Either kind of damage qpdf mends is a `repaired` document.
    bool warnings = !header;
    const char* held = data->byte_count > 0 ? data->bytes.get() : nullptr;
    // The file's own cross-reference (table or stream) is read before qpdf reads the file: where it can,
    // qpdf is given its entries in a section of our own after the file's bytes (ObjectIndex::take_section),
    // the rows of a stream as they stand, where it would parse a table line by line or inflate a stream and
    // undo its predictor itself; `own_number` is then that section's stream. A stop ends the reading as it
    // ends qpdf's, and a table that cannot be read for want of memory leaves qpdf's to serve, as a table
    // refused does.
    std::shared_ptr<internal::ObjectIndex> own_first;
    std::string own_section;
    int own_number = 0;
    const auto table_size = static_cast<std::size_t>(data->byte_count > 0 ? data->byte_count : data->size);
    if (header_first) {
        try {
            own_first = internal::ObjectIndex::read_own(held, table_size, data->source, e.stop_flag, true);
            if (own_first) {
                own_section = own_first->take_section(own_number);
            }
        } catch (const std::exception&) {
            own_first.reset();
            own_section.clear();
            own_number = 0;
        }
    }
    // The strict listing of the pages (plain_page_list) reads the file's own index and bytes, and qpdf only
    // for the catalog and where the strict reading gives up: where qpdf is given the section, the listing
    // is made meanwhile from the catalog the section names, and taken after the open only where qpdf read
    // the file as the section says and the listing's root node is the one qpdf's catalog names. A short file
    // is listed after the open.
    if (partly && !own_section.empty() && own_first->size() >= partly_least_objects &&
        read_first_pages(e, *data, own_first, held, table_size, watch)) {
        if (auto s = given_up()) {
            return *s;
        }
        warnings_found = false;
        return Result<std::unique_ptr<ImportFileData>>(std::move(data));
    }
    std::optional<internal::PlainPagesAhead> ahead;
    if (!own_section.empty() && own_first->size() >= internal::PlainPagesAhead::least_objects) {
        try {
            ahead.emplace(own_first, own_first->root(), data->bytes, data->byte_count, data->size,
                          data->source, e.stop_flag);
        } catch (const std::exception&) {
            ahead.reset(); // memory run out: the listing is made after the open
        }
    }
    try {
        // qpdf reads the file with our section without mending anything: a repair would scan the section
        // as part of the file, and a read past the file's end would land in it. Any damage it meets, any
        // word it has, or a trailer read otherwise than the section's text says (a key written with an
        // escape), and the file is read again as it stands, without the section.
        bool sectioned = !own_section.empty();
        if (sectioned) {
            data->qpdf->setAttemptRecovery(false);
            try {
                internal::process_watched(data->qpdf, data->source, held, table_size, password, watch,
                                          std::move(own_section), true);
                sectioned = !data->qpdf->anyWarnings() && own_first->agrees(data->qpdf->getTrailer());
            } catch (QPDFExc&) {
                if (watch->stopped() != internal::ReadWatch::Stop::none || watch->read_failure() != 0) {
                    throw;
                }
                sectioned = false;
            }
            if (sectioned) {
                data->qpdf->setAttemptRecovery(true);
                // The section's own stream is no object of the file: a reference to its number reads as
                // null, as qpdf reads the file's own.
                data->qpdf->replaceObject(QPDFObjGen(own_number, 0), QPDFObjectHandle::newNull());
            } else {
                ahead.reset();
                own_first.reset();
                own_number = 0;
                data->qpdf = std::make_unique<QPDF>();
                data->qpdf->setSuppressWarnings(true);
            }
        }
        // A file whose attachments alone are encrypted is read without its password, which a section would
        // not have opened either.
        if (!sectioned) {
            data->attachments_locked =
                internal::process_watched(data->qpdf, data->source, held, data->byte_count, password, watch);
        }
        warnings = warnings || data->qpdf->anyWarnings();
        // Where the objects lie, found by number in the table kept compact, which the renderer reads too
        // where no page inherits or the list tells what they do: read from the file's own cross-reference
        // where it is plainly the one qpdf read, since a copy of qpdf's costs some 80 bytes an object and
        // holds no more; made from a copy of qpdf's otherwise.
        const bool listed = !warnings && header_first;
        std::shared_ptr<internal::ObjectIndex> index;
        if (listed) {
            index = std::move(own_first);
            // Where qpdf read our section, its trailer was checked against the index as it opened.
            if (index && own_number == 0 && !index->agrees(data->qpdf->getTrailer())) {
                index.reset();
            }
        }
        std::optional<internal::XRefTable> table;
        if (!index) {
            table = data->qpdf->getXRefTable();
            if (listed) {
                index = internal::ObjectIndex::make(*table, data->qpdf->getTrailer(), {}, held, table_size,
                                                    data->source);
            }
        }
        const internal::CrossReference xref(table ? &*table : nullptr, index);
        // A file qpdf read without a word whose page tree is plainly sound: its pages are read as they are
        // used, and the many that a selection leaves are never read. Any other takes qpdf's walk and its
        // repairs. The object streams the listing inflates are counted as it does; every other one before
        // anything else is read.
        internal::ObjectStreamLimit limit(*data->qpdf, xref, data->size);
        std::optional<internal::PlainPages> plain;
        if (listed) {
            plain = internal::plain_page_list(*data->qpdf, xref, held, data->byte_count, data->source, limit,
                                              ahead ? &*ahead : nullptr, e.stop_flag);
        }
        ahead.reset();
        // A stop raised while the pages were listed ends the open, whether or not a read saw it.
        if (e.stop_flag && e.stop_flag->load()) {
            return given_up().value_or(Status(Code::stopped, path));
        }
        if (!limit.within()) {
            return given_up().value_or(Status(Code::damaged, path + ": " + limit.refusal()));
        }
        if (plain && data->qpdf->anyWarnings()) {
            plain.reset();
        }
        if (!plain) {
            // Checked before anything walks the tree: qpdf's readers and writer walk it recursively.
            if (!internal::page_tree_depth_ok(*data->qpdf)) {
                return given_up().value_or(
                    Status(Code::damaged, path + ": the page tree is nested too deeply"));
            }
            if (internal::cut_page_tree_loops(*data->qpdf)) {
                warnings = true;
            }
        }
        // Readers read a form's fields recursively: a field tree that loops or runs deeper than any real
        // form would have every reader of the output loop or run out of stack, as it has them on this file.
        if (data->qpdf->getRoot().getKey("/AcroForm").isDictionary() &&
            internal::cut_field_tree(*data->qpdf) > 0) {
            warnings = true;
        }
        if (plain) {
            if (index) {
                index->mark_pages(plain->pages);
                data->objects = std::move(index);
            }
            data->plain_pages = std::make_shared<const std::vector<QPDFObjGen>>(std::move(plain->pages));
            data->pages_inherit = plain->inherit;
            data->plain_inherited = plain->inherited;
            data->pages.assign(*data->qpdf, data->plain_pages, plain->inherit, data->plain_inherited,
                               data->objects);
        } else {
            try {
                read_pages(*data);
            } catch (std::exception&) {
                read_rebuilt(*data, password, watch);
                warnings = true;
            }
        }
        // qpdf reads objects as they are asked for: a page object that cannot be parsed is found (and
        // made an empty page) only now.
        warnings = warnings || data->qpdf->anyWarnings();
        // Without a header, only a page tree tells a PDF that has no pages from another kind of file.
        if (!header && data->pages.empty() && !data->qpdf->getRoot().getKey("/Pages").isDictionary()) {
            return given_up().value_or(Status(Code::not_a_pdf, path));
        }
    } catch (QPDFExc& x) {
        if (auto s = given_up()) {
            return *s;
        }
        if (x.getErrorCode() == qpdf_e_password) {
            return Status(Code::password_required, path);
        }
        return header ? Status(Code::damaged, path + ": " + x.what()) : Status(Code::not_a_pdf, path);
    } catch (std::exception& x) {
        if (auto s = given_up()) {
            return *s;
        }
        return header ? Status(Code::damaged, path + ": " + x.what()) : Status(Code::not_a_pdf, path);
    }
    // qpdf may have taken a stopped or failed read for damage and gone on.
    if (auto s = given_up()) {
        return *s;
    }
    // The output is not encrypted: what the owner password forbids is told when pages of the file go out.
    try {
        QPDF& q = *data->qpdf;
        if (q.isEncrypted()) {
            if (!q.allowPrintLowRes()) {
                data->restrictions.push_back(RepairKind::print_restricted);
            } else if (!q.allowPrintHighRes()) {
                data->restrictions.push_back(RepairKind::quality_print_restricted);
            }
            if (!q.allowModifyAssembly() || !q.allowModifyForm() || !q.allowModifyAnnotation() ||
                !q.allowModifyOther()) {
                data->restrictions.push_back(RepairKind::change_restricted);
            }
            if (!q.allowExtractAll()) {
                data->restrictions.push_back(RepairKind::copy_restricted);
            }
        }
    } catch (std::exception&) {
        // Permissions that cannot be read restrict nothing qpdf would keep from us.
    }
    warnings_found = warnings;
    return Result<std::unique_ptr<ImportFileData>>(std::move(data));
}

// Opens `source` (read_import), read only as far as its first pages where the engine reads pages as they
// are asked for.
Result<ImportFile> open_import(Engine& e, const internal::SourceFile& source, PasswordType type,
                               const std::string& password) {
    bool warnings = false;
    auto read = read_import(e, source, type, password, e.pages_as_asked, warnings);
    if (!read) {
        return read.status;
    }
    e.files.push_back(std::move(read.value));
    e.current_file = static_cast<int>(e.files.size() - 1);
    Result<ImportFile> result(ImportFile{e.current_file});
    if (warnings) {
        result.status = Status(Code::repaired, source.path());
        e.note_repair(e.current_file, 0, RepairKind::file_rebuilt);
    }
    return result;
}

} // namespace

namespace internal {

Status Engine::read_whole(int id) {
    ImportFileData& data = *files[id];
    if (!data.partly) {
        return {};
    }
    if (data.partly->failed) {
        return *data.partly->failed;
    }
    bool warnings = false;
    auto read = read_import(*this, data.source, PasswordType::open, "", false, warnings);
    Status failed = read.status;
    if (read && read.value->stamp != data.stamp) {
        failed = Status(Code::file_changed, data.path);
    }
    if (!failed.ok()) {
        if (failed.code == Code::read_failed) {
            note_failed_read(data.path); // told as the disk's, not as damage
        }
        // A stop asked for may be asked again; anything else stays.
        if (failed.code != Code::stopped) {
            data.partly->failed = failed;
        }
        return failed;
    }
    // What was read of its first pages, the pages themselves, and the users of the file stay; what holds
    // objects of the first reading goes with it.
    ImportFileData& whole = *read.value;
    whole.checked_pages = std::move(data.checked_pages);
    whole.dropped_streams = std::move(data.dropped_streams);
    whole.pages_as_is = std::move(data.pages_as_is);
    whole.pages_left_out = std::move(data.pages_left_out);
    whole.failed_read_taken = data.failed_read_taken;
    whole.pages_document = data.pages_document;
    whole.forms_document = data.forms_document;
    whole.referenced = data.referenced;
    whole.path = data.path;
    data = std::move(whole);
    if (warnings) {
        note_repair(id, 0, RepairKind::file_rebuilt);
    }
    return {};
}

} // namespace internal

Result<ImportFile> Document::open_import_file(const std::string& path, PasswordType type,
                                              const std::string& password) {
    Result<ImportFile> opened = open_import(*engine_, path, type, password);
    if (opened.status.code == Code::read_failed) {
        engine_->note_failed_read(path);
    }
    return opened;
}

Result<ImportFile> Document::open_import_file(const FolderFile& file, PasswordType type,
                                              const std::string& password) {
    if (!file.is_open()) {
        return Status(Code::file_not_found, file.path());
    }
    Result<ImportFile> opened = open_import(*engine_, internal::SourceFile(file), type, password);
    if (opened.status.code == Code::read_failed) {
        engine_->note_failed_read(file.path());
    }
    return opened;
}

std::string Document::take_failed_read() {
    Engine& e = *engine_;
    std::string path = std::exchange(e.failed_read, {});
    for (const auto& file : e.files) {
        if (file->open && !file->failed_read_taken && file->reads && file->reads->read_failure() != 0) {
            file->failed_read_taken = true;
            if (path.empty()) {
                path = file->path;
            }
        }
    }
    return path;
}

std::vector<Repair> Document::take_repairs() {
    std::vector<Repair> taken;
    taken.swap(engine_->repairs);
    return taken;
}

void Document::set_stop_flag(const std::atomic<bool>* flag) {
    engine_->stop_flag = flag;
}

void Document::when_repair_takes_long(std::function<void(const std::string& path)> notice) {
    engine_->repair_notice = std::move(notice);
}

Status Document::reopen_import_file(ImportFile file) {
    Engine& e = *engine_;
    if (file.id < 0 || file.id >= static_cast<int>(e.files.size()) || !e.files[file.id]->open) {
        return Status(Code::invalid_handle, "import file");
    }
    e.current_file = file.id;
    return {};
}

Status Document::close_import_file() {
    Engine& e = *engine_;
    if (!e.current()) {
        return {};
    }
    return close_import_file(ImportFile{e.current_file});
}

Status Document::close_import_file(ImportFile file) {
    Engine& e = *engine_;
    if (file.id < 0 || file.id >= static_cast<int>(e.files.size()) || !e.files[file.id]->open) {
        return Status(Code::invalid_handle, "import file");
    }
    if (e.doc) {
        if (Status s = e.flush_file(file.id); !s) {
            return s;
        }
        std::erase_if(e.doc->group_copiers, [&](const auto& entry) { return entry.first.first == file.id; });
        e.doc->copiers.erase(file.id);
    }
    ImportFileData& data = *e.files[file.id];
    if (!data.failed_read_taken && data.reads && data.reads->read_failure() != 0) {
        e.note_failed_read(data.path);
    }
    data.open = false;
    data.pages.clear();
    data.inherited.clear();
    data.qpdf.reset();
    data.bytes.reset();
    data.byte_count = 0;
    data.plain_pages.reset();
    data.pages_inherit = true;
    data.plain_inherited.reset();
    data.objects.reset();
    data.source = data.path; // the open file it was read through, if any, is let go
    // Its templates are found by their handles from now on, never again by file and page.
    e.template_index.erase(e.template_index.lower_bound({file.id, INT_MIN, INT_MIN}),
                           e.template_index.lower_bound({file.id + 1, INT_MIN, INT_MIN}));
    if (!data.referenced) {
        if (e.doc) {
            e.doc->form_files.erase(&data);
        }
        e.files[file.id] = e.closed_file;
    }
    if (e.current_file == file.id) {
        e.current_file = -1;
    }
    return {};
}

Result<int> Document::import_page_count() const {
    const ImportFileData* file = engine_->current_as_read();
    if (!file) {
        return Status(Code::no_import_file);
    }
    return file->partly ? file->partly->count : static_cast<int>(file->pages.size());
}

void Document::set_pages_as_asked(bool on) {
    engine_->pages_as_asked = on;
}

// ---- Boxes and orientation ------------------------------------------------------------------------------

Result<std::optional<Rect>> Document::import_page_box(int page, Box box) const {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return internal::unless_misread(
        *engine_->current_as_read(), guarded([&]() -> Result<std::optional<Rect>> {
            std::optional<Rect> rect = page_box(src.value, box);
            if (box == Box::media && !rect) {
                static const std::string media_key = "/MediaBox";
                const bool held = !internal::inherited_attribute(src.value, media_key).isNull();
                return Result<std::optional<Rect>>(
                    Status(Code::repaired, held ? media_box_unreadable : "page without a media box"),
                    default_media);
            }
            return rect;
        }));
}

Result<int> Document::import_page_rotation(int page) const {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return internal::unless_misread(*engine_->current_as_read(),
                                    guarded([&]() -> Result<int> { return page_rotation(src.value); }));
}

Result<double> Document::import_page_user_unit(int page) const {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return internal::unless_misread(*engine_->current_as_read(),
                                    guarded([&]() -> Result<double> { return user_unit(src.value); }));
}

namespace {

Size displayed_size(QPDFObjectHandle page) {
    const Rect box = shown_box(page);
    const double unit = user_unit(page);
    const int r = normalize_rotation(page_rotation(page));
    if (r == 90 || r == 270) {
        return Size{box.height() * unit, box.width() * unit};
    }
    return Size{box.width() * unit, box.height() * unit};
}

} // namespace

Result<Size> Document::displayed_page_size(int page) const {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return internal::unless_misread(*engine_->current_as_read(),
                                    guarded([&]() -> Result<Size> { return displayed_size(src.value); }));
}

Status Document::read_page_info(int first, int last,
                                const std::function<bool(int page, const PageInfo&)>& each) const {
    ImportFileData* file = engine_->current();
    if (!file) {
        return Status(Code::no_import_file);
    }
    if (first < 1 || last < first || last > static_cast<int>(file->pages.size())) {
        return Status(Code::page_out_of_range, std::to_string(first) + "-" + std::to_string(last));
    }
    const auto info = [](QPDFObjectHandle page) {
        PageInfo i;
        i.media = page_box(page, Box::media).value_or(default_media);
        i.crop = page_box(page, Box::crop);
        i.art = page_box(page, Box::art);
        i.trim = page_box(page, Box::trim);
        i.bleed = page_box(page, Box::bleed);
        i.rotation = page_rotation(page);
        i.user_unit = user_unit(page);
        i.displayed = displayed_size(page);
        return i;
    };
    return internal::unless_misread(*file, guarded([&]() -> Status {
        if (!file->plain_pages) {
            for (int n = first; n <= last; ++n) {
                if (!each(n, info(file->pages[n - 1]))) {
                    break;
                }
            }
            return {};
        }
        // The entries the helpers above read: those of the page and, through /Parent, of its nodes (of
        // pages that inherit nothing, the page's own alone).
        static const std::vector<std::string> own = {"/MediaBox", "/CropBox", "/ArtBox",  "/TrimBox",
                                                     "/BleedBox", "/Rotate",  "/UserUnit"};
        static const std::vector<std::string> inherited = [] {
            std::vector<std::string> keys = own;
            keys.emplace_back("/Parent");
            return keys;
        }();
        const std::vector<std::string>& keys =
            file->pages_inherit && !file->plain_inherited ? inherited : own;
        // Pages of the same entries are one object, read once.
        QPDFObjectHandle last_values;
        PageInfo last_info;
        const internal::InheritedAttributes* given = file->plain_inherited.get();
        internal::read_plain_pages(
            *file->qpdf, file->objects, *file->plain_pages, first - 1, last, file->bytes.get(),
            file->byte_count, file->source, keys, given, [&](int index, QPDFObjectHandle values) {
                if (!values.isInitialized()) {
                    return each(index + 1, info(file->pages[index]));
                }
                if (!last_values.isInitialized() || !values.isSameObjectAs(last_values)) {
                    last_info = info(values);
                    last_values = values;
                }
                return each(index + 1, last_info);
            });
        return {};
    }));
}

} // namespace pdf
