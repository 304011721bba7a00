// Import files, their page boxes, templates and whole-page imports of pdf::Document.
#include "pdf/internal/engine.h"
#include "pdf/internal/page_tree.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <libdeflate.h>
#include <mutex>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <stdexcept>
#include <thread>

namespace pdf {

using internal::Engine;
using internal::ImportFileData;
using internal::pdf_number;
using internal::rect_text;

namespace {

namespace fs = std::filesystem;

constexpr Rect default_media{0, 0, 612, 792};

std::optional<Rect> to_rect(QPDFObjectHandle box) {
    if (!box.isArray() || box.getArrayNItems() != 4) {
        return std::nullopt;
    }
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = box.getArrayItem(i);
        if (!item.isNumber()) {
            return std::nullopt;
        }
        v[i] = item.getNumericValue();
        if (!std::isfinite(v[i])) {
            return std::nullopt;
        }
    }
    return Rect{v[0], v[1], v[2], v[3]};
}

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

std::optional<Rect> page_box(QPDFObjectHandle page, Box box) {
    if (box == Box::media || box == Box::crop) {
        QPDFPageObjectHelper helper(page);
        return to_rect(helper.getAttribute(box_key(box), false));
    }
    return to_rect(page.getKey(box_key(box)));
}

int page_rotation(QPDFObjectHandle page) {
    QPDFPageObjectHelper helper(page);
    QPDFObjectHandle rotate = helper.getAttribute("/Rotate", false);
    // A value no int holds is no multiple of 90 a page could be turned by: it counts as 0.
    if (rotate.isInteger()) {
        const long long v = rotate.getIntValue();
        return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : 0;
    }
    if (rotate.isReal()) {
        const double v = rotate.getNumericValue();
        return std::isfinite(v) && std::abs(v) <= INT_MAX ? static_cast<int>(v) : 0;
    }
    return 0;
}

// The box of the page size rule, normalised.
Rect shown_box(QPDFObjectHandle page) {
    const Rect media = page_box(page, Box::media).value_or(default_media).normalized();
    if (auto crop = page_box(page, Box::crop); crop && std::abs(crop->width()) >= 1) {
        return crop->normalized();
    }
    return media;
}

Size shown_size(const internal::TemplateData& t) {
    const double w = t.box.width();
    const double h = t.box.height();
    return (t.shown_rotation == 90 || t.shown_rotation == 270) ? Size{h, w} : Size{w, h};
}

// Collects decoded stream data, refusing more than max_content_bytes: a few bytes whose filters claim
// gigabytes (a PNG predictor with two billion columns) must not take the memory or the time.
constexpr std::size_t max_content_bytes = std::size_t(512) << 20;

// Without `out` the data is only counted.
class BoundedSink final : public Pipeline {
public:
    explicit BoundedSink(std::string* out, std::size_t& total)
        : Pipeline("content", nullptr), out_(out), total_(total) {}
    void write(unsigned char const* data, size_t len) override {
        if (len > max_content_bytes - std::min(total_, max_content_bytes)) {
            throw std::length_error("content stream larger than " + std::to_string(max_content_bytes >> 20) +
                                    " MB");
        }
        total_ += len;
        if (out_) {
            out_->append(reinterpret_cast<const char*>(data), len);
        }
    }
    void finish() override {}

private:
    std::string* out_;
    std::size_t& total_;
};

// Reads decoded content as a content parser does, in one pass without making objects. Damage is what
// qpdf --check complains about in content: a string, array, dictionary or inline image left open at the
// end, a closer that closes nothing, braces, a hex string or name escape with other than hex digits,
// nesting beyond 500 levels, and anything but numbers, names, strings, booleans and null inside arrays and
// dictionaries.
// Character classes of content syntax, looked up per byte: the scan reads every byte of every page.
enum : unsigned char { regular = 0, white = 1, delim = 2, hex_digit = 4 };

constexpr std::array<unsigned char, 256> char_classes() {
    std::array<unsigned char, 256> t{};
    for (const char c : std::string_view(" \n\r\t\f\0", 6)) {
        t[static_cast<unsigned char>(c)] = white;
    }
    for (const char c : std::string_view("()<>[]{}/%")) {
        t[static_cast<unsigned char>(c)] = delim;
    }
    for (const char c : std::string_view("0123456789abcdefABCDEF")) {
        t[static_cast<unsigned char>(c)] |= hex_digit;
    }
    return t;
}

constexpr std::array<unsigned char, 256> classes = char_classes();

// The bytes that end a stretch of numbers and operators outside arrays and dictionaries: the delimiters,
// and the I that may begin an inline image's ID.
constexpr std::array<bool, 256> stretch_ends() {
    std::array<bool, 256> t{};
    for (const char c : std::string_view("()<>[]{}/%I")) {
        t[static_cast<unsigned char>(c)] = true;
    }
    return t;
}

constexpr std::array<bool, 256> ends_stretch = stretch_ends();

bool content_syntax_ok(std::string_view d) {
    auto cls = [](char c) { return classes[static_cast<unsigned char>(c)]; };
    auto space = [&](char c) { return cls(c) == white; };
    auto delimiter = [&](char c) { return cls(c) == delim; };
    auto hex = [&](char c) { return (cls(c) & hex_digit) != 0; };
    auto number = [](std::string_view w) {
        std::size_t i = (w[0] == '+' || w[0] == '-') ? 1 : 0;
        bool digit = false, dot = false;
        for (; i < w.size(); ++i) {
            if (w[i] == '.' && !dot) {
                dot = true;
            } else if (w[i] >= '0' && w[i] <= '9') {
                digit = true;
            } else {
                return false;
            }
        }
        return digit;
    };
    std::vector<char> open; // '[' or '<' for each array or dictionary not yet closed
    const std::size_t n = d.size();
    std::size_t i = 0;
    auto inline_image = [&](std::size_t& at) {
        // Inline image data runs from after the ID to an EI between white space (or the end).
        for (++at;; ++at) {
            at = d.find("EI", at);
            if (at == std::string_view::npos) {
                return false;
            }
            if (space(d[at - 1]) && (at + 2 == n || space(d[at + 2]) || delimiter(d[at + 2]))) {
                break;
            }
        }
        at += 2;
        return true;
    };
    auto word_end = [&](std::size_t at) { return at == n || (cls(d[at]) & (white | delim)) != 0; };
    while (i < n) {
        if (open.empty()) {
            // Outside arrays and dictionaries the numbers and operators need no reading: only a delimiter or
            // an ID word changes what follows.
            while (i < n && !ends_stretch[static_cast<unsigned char>(d[i])]) {
                ++i;
            }
            if (i == n) {
                break;
            }
            if (d[i] == 'I') {
                const bool id =
                    (i == 0 || word_end(i - 1)) && i + 1 < n && d[i + 1] == 'D' && word_end(i + 2);
                if (!id) {
                    ++i;
                } else if (i += 2; !inline_image(i)) {
                    return false;
                }
                continue;
            }
        }
        const char c = d[i];
        const unsigned char k = cls(c);
        if (k == white) {
            ++i;
            continue;
        }
        if (k != delim) {
            const std::size_t start = i;
            while (i < n && (cls(d[i]) & (white | delim)) == 0) {
                ++i;
            }
            const std::string_view word = d.substr(start, i - start);
            // Only inside an array or dictionary: a word there is a value.
            if (!number(word) && word != "true" && word != "false" && word != "null") {
                return false;
            }
            continue;
        }
        if (c == '%') {
            while (i < n && d[i] != '\n' && d[i] != '\r') {
                ++i;
            }
        } else if (c == '(') {
            int depth = 1;
            for (++i; i < n && depth > 0; ++i) {
                if (d[i] == '\\') {
                    ++i;
                } else if (d[i] == '(') {
                    ++depth;
                } else if (d[i] == ')') {
                    --depth;
                }
            }
            if (depth > 0) {
                return false;
            }
        } else if (c == '<' && i + 1 < n && d[i + 1] == '<') {
            open.push_back('<');
            i += 2;
        } else if (c == '<') {
            for (++i; i < n && d[i] != '>'; ++i) {
                if (!hex(d[i]) && !space(d[i])) {
                    return false;
                }
            }
            if (i++ >= n) {
                return false;
            }
        } else if (c == '>') {
            if (i + 1 >= n || d[i + 1] != '>' || open.empty() || open.back() != '<') {
                return false;
            }
            open.pop_back();
            i += 2;
        } else if (c == '[') {
            open.push_back('[');
            ++i;
        } else if (c == ']') {
            if (open.empty() || open.back() != '[') {
                return false;
            }
            open.pop_back();
            ++i;
        } else if (c == '/') {
            for (++i; i < n && !space(d[i]) && !delimiter(d[i]); ++i) {
                if (d[i] == '#') {
                    if (i + 2 >= n || !hex(d[i + 1]) || !hex(d[i + 2]) ||
                        (d[i + 1] == '0' && d[i + 2] == '0')) {
                        return false;
                    }
                    i += 2;
                }
            }
        } else {
            return false; // ')', '{', '}'
        }
        if (open.size() > 500) {
            return false;
        }
    }
    return open.empty();
}

// The content streams of a source page that its copies hold: the stream of /Contents, or the streams of
// its array, without the objects that are no stream and the streams left out for their size. `junk` tells
// whether anything was left out.
std::vector<QPDFObjectHandle> content_streams(const ImportFileData& file, QPDFObjectHandle page, bool* junk) {
    QPDFObjectHandle contents = page.getKey("/Contents");
    std::vector<QPDFObjectHandle> items;
    if (contents.isArray()) {
        items = contents.getArrayAsVector();
    } else if (!contents.isNull()) {
        items.push_back(contents);
    }
    std::vector<QPDFObjectHandle> streams;
    for (auto& item : items) {
        if (item.isStream() && !file.dropped_streams.count(item.getObjGen())) {
            streams.push_back(item);
        } else if (junk) {
            *junk = true;
        }
    }
    return streams;
}

enum class Decoded { ok, undecodable, too_large };

// Appends the decoded data of a content stream and a line end to `out`, which stays within
// max_content_bytes. Filters qpdf cannot undo and data cut short are `undecodable`; predictors whose rows
// pass the row cap and data beyond max_content_bytes are `too_large`.
Decoded decode_content(QPDF& qpdf, QPDFObjectHandle stream, std::string& out) {
    if (!internal::predictors_sane(stream)) {
        return Decoded::too_large;
    }
    // Decoded straight into `out`; what a failed decode left there is taken back.
    const std::size_t before = out.size();
    std::size_t total = before;
    BoundedSink sink(&out, total);
    bool decoded = false;
    const std::size_t warnings = qpdf.numWarnings(); // a stream cut short only warns
    Decoded result = Decoded::ok;
    try {
        if (!stream.pipeStreamData(&sink, &decoded, 0, qpdf_dl_generalized) || !decoded ||
            qpdf.numWarnings() > warnings) {
            result = Decoded::undecodable;
        }
    } catch (std::length_error&) {
        result = Decoded::too_large;
    } catch (std::exception&) {
        result = Decoded::undecodable;
    }
    if (result != Decoded::ok) {
        out.resize(before);
        return result;
    }
    out += '\n';
    return Decoded::ok;
}

// What is wrong with the content of source page `index`, naming the page; empty when it decodes and
// parses without a complaint. Pages are copied without decoding, as qpdf copies them: content that cannot
// be decoded or does not parse is copied as it stands (the copy is no worse than the source), objects in
// /Contents that are no stream are left out, and so are streams that would decode past the size caps.
std::string content_problem(ImportFileData& file, int index) {
    const std::string where = file.path + ": page " + std::to_string(index + 1);
    bool junk = false;
    std::vector<QPDFObjectHandle> streams = content_streams(file, file.pages[index], &junk);
    std::string data;
    bool undecodable = false, dropped = false;
    for (auto& stream : streams) {
        const Decoded d = decode_content(*file.qpdf, stream, data);
        if (d == Decoded::too_large) {
            file.dropped_streams.insert(stream.getObjGen());
            dropped = true;
        } else if (d == Decoded::undecodable) {
            undecodable = true;
        }
    }
    std::string problem;
    auto add = [&](const char* what) {
        problem += (problem.empty() ? where : std::string(";")) + ": " + what;
    };
    if (dropped) {
        add("a content stream that decodes past the size limits is left out");
    }
    if (junk) {
        add("objects in the page content that are no stream are left out");
    }
    if (undecodable) {
        add("a content stream cannot be decoded and is copied as it stands");
    } else if (!content_syntax_ok(data)) {
        add("the page content is damaged and is copied as it stands");
    }
    return problem;
}

// The quick reading of pages whose content is plain or deflated without parameters, as nearly every
// writer stores it: the raw data is read on the caller's thread (qpdf is not shared between threads), then
// inflated and scanned on several. A page passes only when every stream inflates whole and the joined
// content parses; everything else (other filters, predictors, data that does not inflate, warnings, junk in
// /Contents) goes the careful way through qpdf's own decoding, which names the problem.
struct QuickPage {
    int index = -1;
    std::vector<std::pair<std::shared_ptr<Buffer>, bool>> streams; // raw data, deflated
    bool ok = false;
};

bool quick_candidate(ImportFileData& file, int index, QuickPage& out) {
    QPDFObjectHandle contents = file.pages[index].getKey("/Contents");
    std::vector<QPDFObjectHandle> items;
    if (contents.isArray()) {
        items = contents.getArrayAsVector();
    } else if (!contents.isNull()) {
        items.push_back(contents);
    }
    const std::size_t warnings = file.qpdf->numWarnings();
    for (auto& item : items) {
        if (!item.isStream() || file.dropped_streams.count(item.getObjGen())) {
            return false;
        }
        QPDFObjectHandle dict = item.getDict();
        QPDFObjectHandle filter = dict.getKey("/Filter");
        if (filter.isArray() && filter.getArrayNItems() == 1) {
            filter = filter.getArrayItem(0);
        }
        const bool deflated = filter.isNameAndEquals("/FlateDecode");
        if ((!filter.isNull() && !deflated) || !dict.getKey("/DecodeParms").isNull()) {
            return false;
        }
        out.streams.emplace_back(item.getRawStreamData(), deflated);
    }
    out.index = index;
    return file.qpdf->numWarnings() == warnings;
}

// Inflates the page's streams joined by line ends into `data` and scans them.
bool quick_ok(const QuickPage& page, libdeflate_decompressor* inflater, std::string& data) {
    data.clear();
    for (const auto& [raw, deflated] : page.streams) {
        const auto* in = raw->getBuffer();
        const std::size_t size = raw->getSize();
        if (!deflated) {
            if (size > max_content_bytes - data.size()) {
                return false;
            }
            data.append(reinterpret_cast<const char*>(in), size);
        } else {
            const std::size_t at = data.size();
            for (std::size_t room = std::max<std::size_t>(size * 8, 1 << 16);; room *= 2) {
                if (room > max_content_bytes - at) {
                    return false;
                }
                data.resize(at + room);
                std::size_t used_in = 0, made = 0;
                const libdeflate_result r = libdeflate_zlib_decompress_ex(
                    inflater, in, size, data.data() + at, room, &used_in, &made);
                if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
                    continue;
                }
                if (r != LIBDEFLATE_SUCCESS) {
                    return false;
                }
                for (std::size_t i = used_in; i < size; ++i) { // a line end after the data is common
                    if (classes[in[i]] != white) {
                        return false;
                    }
                }
                data.resize(at + made);
                break;
            }
        }
        if (data.size() >= max_content_bytes) {
            return false;
        }
        data += '\n';
    }
    return content_syntax_ok(data);
}

// Threads that read pages for every import of the process, kept between files: threads started and
// buffers freed for each file would cost more than the reading they share. The calling thread reads pages
// too, so a call finishes even when no worker gets to it.
class ReadingPool {
public:
    static ReadingPool& instance() {
        static ReadingPool pool;
        return pool;
    }

    void run(std::vector<QuickPage>& pages) {
        auto job = std::make_shared<Job>();
        job->pages = &pages;
        job->size = pages.size();
        const std::size_t helpers = std::min(workers_, (pages.size() + 3) / 4);
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 1; i < helpers; ++i) {
                queue_.push_back(job);
            }
            if (helpers > 1) {
                start_workers();
            }
        }
        if (helpers > 1) {
            wake_.notify_all();
        }
        thread_local Reader reader;
        job->work(reader);
        {
            // Places no worker took (all busy, or none in a forked child) are not left behind.
            std::lock_guard lock(mutex_);
            std::erase(queue_, job);
        }
        std::unique_lock lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done == job->size; });
    }

    ~ReadingPool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) {
            t.join();
        }
    }

private:
    struct Reader {
        libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
        std::string data;
        ~Reader() { libdeflate_free_decompressor(inflater); }
    };

    struct Job {
        // The caller's pages, touched only by indices below size: a worker that comes to the job after
        // the last page was read must not look at them, since the caller may have gone on.
        std::vector<QuickPage>* pages = nullptr;
        std::size_t size = 0;
        std::atomic<std::size_t> next{0};
        std::size_t done = 0;
        std::mutex mutex;
        std::condition_variable finished;

        void work(Reader& reader) {
            std::size_t count = 0;
            for (std::size_t i; (i = next.fetch_add(1)) < size; ++count) {
                (*pages)[i].ok = reader.inflater && quick_ok((*pages)[i], reader.inflater, reader.data);
            }
            if (count > 0) {
                std::lock_guard lock(mutex);
                done += count;
                if (done == size) {
                    finished.notify_all();
                }
            }
        }
    };

    ReadingPool() : workers_(std::min<std::size_t>(std::max(1U, std::thread::hardware_concurrency()), 8)) {}

    // Under mutex_.
    void start_workers() {
        while (threads_.size() + 1 < workers_) {
            threads_.emplace_back([this] {
                Reader reader;
                for (;;) {
                    std::shared_ptr<Job> job;
                    {
                        std::unique_lock lock(mutex_);
                        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                        if (stop_) {
                            return;
                        }
                        job = std::move(queue_.front());
                        queue_.pop_front();
                    }
                    job->work(reader);
                }
            });
        }
    }

    const std::size_t workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

void quick_check(std::vector<QuickPage>& pages) {
    if (!pages.empty()) {
        ReadingPool::instance().run(pages);
    }
}

// Reads the content of source pages `first` to `last` (from 0, not included) that were not read yet: the
// quick way where it passes, the careful way for the rest.
void check_pages(ImportFileData& file, int first, int last) {
    constexpr int batch = 64; // pages whose raw content is held at once
    for (int from = first; from < last; from += batch) {
        std::vector<QuickPage> quick;
        std::vector<int> careful;
        for (int p = from; p < std::min(last, from + batch); ++p) {
            if (file.checked_pages.count(p)) {
                continue;
            }
            QuickPage page;
            bool candidate = false;
            try {
                candidate = quick_candidate(file, p, page);
            } catch (std::exception&) {
            }
            if (candidate) {
                quick.push_back(std::move(page));
            } else {
                careful.push_back(p);
            }
        }
        quick_check(quick);
        for (auto& page : quick) {
            if (page.ok) {
                file.checked_pages.emplace(page.index, std::string());
            } else {
                careful.push_back(page.index);
            }
        }
        for (const int p : careful) {
            file.checked_pages.emplace(p, content_problem(file, p));
        }
    }
}

// Reads the content of source page `index` once: ok, or `repaired` with what was found.
Status check_content(ImportFileData& file, int index) {
    check_pages(file, index, index + 1);
    const auto it = file.checked_pages.find(index);
    return it->second.empty() ? Status() : Status(Code::repaired, it->second);
}

template <typename F>
auto guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (std::exception& e) {
        return Status(Code::damaged, e.what());
    }
}

} // namespace

namespace internal {

ImportFileData* Engine::current() const {
    if (current_file < 0 || !files[current_file]->open) {
        return nullptr;
    }
    return files[current_file].get();
}

ObjectCopier& Engine::copier(int file) {
    auto& slot = doc->copiers[file];
    if (!slot) {
        auto lookup = [this, file](QPDFObjGen id) -> std::optional<std::string> {
            if (!files[file]->page_ids.count(id)) {
                return std::nullopt;
            }
            if (page_override && page_override->first == id) {
                return std::to_string(page_override->second) + " 0 R";
            }
            if (batch_targets) {
                if (const auto it = batch_targets->find(id); it != batch_targets->end()) {
                    return std::to_string(it->second) + " 0 R";
                }
            }
            if (const auto it = page_targets.find(id); it != page_targets.end()) {
                return std::to_string(it->second) + " 0 R";
            }
            return std::string("null");
        };
        auto copied = [this, file](QPDFObjectHandle object, int number) {
            if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/OCG")) {
                return;
            }
            doc->ocgs.push_back(number);
            QPDFObjectHandle off =
                files[file]->qpdf->getRoot().getKey("/OCProperties").getKey("/D").getKey("/OFF");
            if (off.isArray()) {
                for (auto& item : off.aitems()) {
                    if (item.getObjGen() == object.getObjGen()) {
                        doc->ocgs_off.push_back(number);
                    }
                }
            }
        };
        slot = std::make_unique<ObjectCopier>(*doc->writer, lookup, copied);
    }
    return *slot;
}

Status Engine::write_template(TemplateData& t) {
    return guarded([&]() -> Status {
        ImportFileData& file = *files[t.file];
        QPDFObjectHandle page = file.pages[t.page];
        QPDFPageObjectHelper helper(page);
        ObjectCopier& c = copier(t.file);
        const Rect& b = t.box;
        Matrix m;
        switch (t.shown_rotation) {
        case 90:
            m = {0, -1, 1, 0, -b.bottom, b.right};
            break;
        case 180:
            m = {-1, 0, 0, -1, b.right, b.top};
            break;
        case 270:
            m = {0, 1, -1, 0, b.top, -b.left};
            break;
        default:
            m = {1, 0, 0, 1, -b.left, -b.bottom};
        }
        std::string dict = " /Type /XObject /Subtype /Form /FormType 1 /BBox " + rect_text(b) + " /Matrix [" +
                           pdf_number(m.a) + " " + pdf_number(m.b) + " " + pdf_number(m.c) + " " +
                           pdf_number(m.d) + " " + pdf_number(m.e) + " " + pdf_number(m.f) + "]";
        QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
        dict += " /Resources " + (resources.isDictionary() ? c.text(resources) : std::string("<< >>"));
        if (QPDFObjectHandle group = page.getKey("/Group"); group.isDictionary()) {
            dict += " /Group " + c.text(group);
        }
        std::vector<QPDFObjectHandle> streams = content_streams(file, page, nullptr);
        const int object = doc->writer->reserve_object();
        Status written;
        if (streams.size() == 1) {
            QPDFObjectHandle sd = streams[0].getDict();
            for (const char* key : {"/Filter", "/DecodeParms"}) {
                if (QPDFObjectHandle v = sd.getKey(key); !v.isNull()) {
                    dict += std::string(" ") + key + " " + c.text(v);
                }
            }
            std::shared_ptr<Buffer> data = streams[0].getRawStreamData();
            written = doc->writer->write_encoded_stream(
                object, dict,
                std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
        } else {
            // One form holds one stream: the streams are joined decoded, and one that cannot be decoded is
            // left out (import_page named the page).
            std::string joined;
            for (auto& stream : streams) {
                (void)decode_content(*file.qpdf, stream, joined);
            }
            written = doc->writer->write_stream(object, dict, joined, true);
        }
        if (!written) {
            return written;
        }
        if (Status s = c.flush(); !s) {
            return s;
        }
        t.document = doc->serial;
        t.object = object;
        return {};
    });
}

std::string Engine::copy_annotation(ObjectCopier& c, ImportFileData& file, QPDFObjectHandle annot) {
    if (!annot.isIndirect()) {
        return c.text(annot);
    }
    if (!c.copied(annot.getObjGen()) && annot.getKey("/Subtype").isNameAndEquals("/Link")) {
        QPDFObjectHandle dest = annot.getKey("/Dest");
        QPDFObjectHandle action = annot.getKey("/A");
        const bool go_to = action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo");
        if (go_to) {
            dest = action.getKey("/D");
        }
        if (!dest.isNull()) {
            const QPDFObjGen target =
                dest.isArray() && dest.getArrayNItems() > 0 ? dest.getArrayItem(0).getObjGen() : QPDFObjGen();
            const bool kept = page_targets.count(target) || (batch_targets && batch_targets->count(target));
            if (!kept) {
                QPDFObjectHandle copy = annot.shallowCopy();
                copy.removeKey("/Dest");
                if (go_to) {
                    copy.removeKey("/A");
                }
                c.reference_replaced(annot, copy);
            }
        }
    }
    const bool field = annot.getKey("/Subtype").isNameAndEquals("/Widget") || annot.hasKey("/FT");
    if (field) {
        QPDFObjectHandle top = annot;
        for (int depth = 0; depth < 32 && top.getKey("/Parent").isDictionary(); ++depth) {
            top = top.getKey("/Parent");
        }
        if (top.isIndirect() && !c.copied(top.getObjGen())) {
            const std::string name = top.getKey("/T").isString() ? top.getKey("/T").getUTF8Value() : "";
            if (!name.empty()) {
                std::string unique = name;
                for (int n = 2; doc->field_names.count(unique); ++n) {
                    unique = name + "_" + std::to_string(n);
                }
                if (unique != name) {
                    QPDFObjectHandle copy = top.shallowCopy();
                    copy.replaceKey("/T", QPDFObjectHandle::newUnicodeString(unique));
                    c.reference_replaced(top, copy);
                }
                doc->field_names.insert(unique);
            }
        }
        const int number = top.isIndirect() ? c.reference(top) : 0;
        if (number && doc->field_objects.insert(number).second) {
            doc->fields.push_back(number);
        }
        if (doc->acroform_entries.empty()) {
            QPDFObjectHandle form = file.qpdf->getRoot().getKey("/AcroForm");
            if (form.isDictionary()) {
                for (const char* key : {"/DR", "/DA", "/NeedAppearances", "/Q"}) {
                    if (QPDFObjectHandle v = form.getKey(key); !v.isNull()) {
                        doc->acroform_entries += std::string(" ") + key + " " + c.text(v);
                    }
                }
            }
        }
    }
    return c.text(annot);
}

Status Engine::write_imported_page(ImportedPage& out) {
    return guarded([&]() -> Status {
        ImportFileData& file = *files[out.file];
        QPDFObjectHandle page = file.pages[out.source_page];
        QPDFPageObjectHelper helper(page);
        ObjectCopier& shared = copier(out.file);
        static const std::set<std::string> skipped = {"/Type",          "/Parent",    "/Annots",   "/B",
                                                      "/StructParents", "/Thumb",     "/MediaBox", "/CropBox",
                                                      "/Rotate",        "/Resources", "/Contents"};
        std::string dict = "<< /Type /Page /Parent " + std::to_string(doc->pages_object) + " 0 R";
        for (auto& [key, value] : page.ditems()) {
            if (!skipped.count(key) && !value.isNull()) {
                dict += " " + internal::name_text(key) + " " + shared.text(value);
            }
        }
        if (auto streams = content_streams(file, page, nullptr); streams.size() == 1) {
            dict += " /Contents " + shared.text(streams[0]);
        } else if (!streams.empty()) {
            dict += " /Contents [";
            for (auto& stream : streams) {
                dict += shared.text(stream) + " ";
            }
            dict += "]";
        }
        const Rect media = page_box(page, Box::media).value_or(default_media);
        dict += " /MediaBox " + rect_text(media);
        for (const char* key : {"/CropBox", "/Rotate", "/Resources"}) {
            if (QPDFObjectHandle v = helper.getAttribute(key, false); !v.isNull()) {
                dict += std::string(" ") + key + " " + shared.text(v);
            }
        }
        std::unique_ptr<ObjectCopier> fresh;
        QPDFObjectHandle annots = page.getKey("/Annots");
        if ((import_flags & import_everything) && annots.isArray() && annots.getArrayNItems() > 0) {
            int& copies = doc->copies[{out.file, out.source_page}];
            ObjectCopier* c = &shared;
            if (copies > 0) {
                fresh = std::make_unique<ObjectCopier>(shared);
                c = fresh.get();
            }
            ++copies;
            page_override = std::make_pair(page.getObjGen(), out.object);
            dict += " /Annots [";
            for (auto& annot : annots.aitems()) {
                if (annot.isDictionary()) {
                    dict += copy_annotation(*c, file, annot) + " ";
                }
            }
            dict += "]";
        }
        dict += " >>";
        Status s = doc->writer->write_object(out.object, dict);
        if (s && fresh) {
            s = fresh->flush();
        }
        page_override.reset();
        if (!s) {
            return s;
        }
        out.written = true;
        return shared.flush();
    });
}

Status Engine::write_outline(int file, FileImport& import) {
    return guarded([&]() -> Status {
        if (!internal::outline_is_tree(*files[file]->qpdf)) {
            return {}; // an outline that loops is left out; the pages are what counts
        }
        QPDFOutlineDocumentHelper outlines(*files[file]->qpdf);
        if (!outlines.hasOutlines()) {
            return {};
        }
        ObjectCopier& c = copier(file);
        Writer& w = *doc->writer;
        if (!doc->outline_object) {
            doc->outline_object = w.reserve_object();
        }
        Status status;
        // Entries of one item: title, destination mapped to the copied page, children written now.
        std::function<std::string(QPDFOutlineObjectHelper&, int, int)> entries;
        entries = [&](QPDFOutlineObjectHelper& item, int self, int depth) {
            std::string text = " /Title " + QPDFObjectHandle::newUnicodeString(item.getTitle()).unparse();
            QPDFObjectHandle dest = item.getDest();
            if (dest.isArray() && dest.getArrayNItems() > 0) {
                const auto target = import.pages.find(dest.getArrayItem(0).getObjGen());
                if (target != import.pages.end()) {
                    text += " /Dest [" + std::to_string(target->second) + " 0 R";
                    for (int i = 1; i < dest.getArrayNItems(); ++i) {
                        text += " " + c.text(dest.getArrayItem(i));
                    }
                    text += "]";
                }
            }
            std::vector<QPDFOutlineObjectHelper> kids = item.getKids();
            if (!kids.empty() && depth < 50) {
                std::vector<int> numbers;
                for (std::size_t i = 0; i < kids.size(); ++i) {
                    numbers.push_back(w.reserve_object());
                }
                for (std::size_t i = 0; i < kids.size(); ++i) {
                    std::string body = "<< /Parent " + std::to_string(self) + " 0 R" +
                                       entries(kids[i], numbers[i], depth + 1);
                    if (i > 0) {
                        body += " /Prev " + std::to_string(numbers[i - 1]) + " 0 R";
                    }
                    if (i + 1 < kids.size()) {
                        body += " /Next " + std::to_string(numbers[i + 1]) + " 0 R";
                    }
                    body += " >>";
                    if (Status s = w.write_object(numbers[i], body); !s) {
                        status = s;
                    }
                }
                const int count = static_cast<int>(kids.size());
                text += " /First " + std::to_string(numbers.front()) + " 0 R /Last " +
                        std::to_string(numbers.back()) + " 0 R /Count " +
                        std::to_string(item.getCount() < 0 ? -count : count);
            }
            return text;
        };
        for (auto& top : outlines.getTopLevelOutlines()) {
            OutlineTop entry;
            entry.object = w.reserve_object();
            entry.entries = entries(top, entry.object, 0);
            doc->outline.push_back(std::move(entry));
        }
        if (!status) {
            return status;
        }
        return c.flush();
    });
}

Status Engine::flush_file(int file) {
    if (!doc) {
        return {};
    }
    page_targets.clear();
    for (const auto& page : doc->pages) {
        if (page.imported >= 0 && doc->imported_pages[page.imported].file == file) {
            const ImportedPage& entry = doc->imported_pages[page.imported];
            page_targets.emplace(files[file]->pages[entry.source_page].getObjGen(), entry.object);
        }
    }
    Status result;
    for (const auto& page : doc->pages) {
        if (page.imported < 0) {
            continue;
        }
        ImportedPage& entry = doc->imported_pages[page.imported];
        if (entry.file == file && !entry.written) {
            batch_targets = entry.batch >= 0 ? &doc->file_imports[entry.batch].pages : nullptr;
            const Status s = write_imported_page(entry);
            batch_targets = nullptr;
            if (!s) {
                result = s;
                break;
            }
        }
    }
    if (result) {
        for (auto& import : doc->file_imports) {
            if (import.file == file && !import.done) {
                import.done = true;
                if (Status s = write_outline(file, import); !s) {
                    result = s;
                    break;
                }
            }
        }
    }
    page_targets.clear();
    return result;
}

} // namespace internal

// ---- Import files -----------------------------------------------------------------------------------------

namespace {

// Reads the file's page tree into `data`; throws what qpdf throws.
void read_pages(internal::ImportFileData& data) {
    data.pages = data.qpdf->getAllPages();
    data.page_ids.clear();
    for (auto& page : data.pages) {
        data.page_ids.insert(page.getObjGen());
    }
}

// A file whose pages qpdf cannot read as it stands (a page tree with a loop, object numbers that leave no
// room for the pages qpdf must make) but that qpdf can write: written anew in memory, as qpdf copies it,
// and read from there.
void read_rebuilt(internal::ImportFileData& data, const std::string& path, const std::string& password) {
    QPDF source;
    source.setSuppressWarnings(true);
    source.processFile(path.c_str(), password.c_str());
    data.qpdf = std::make_unique<QPDF>();
    internal::read_rewritten(source, *data.qpdf, data.rebuilt, path, password);
    read_pages(data);
}

} // namespace

Result<ImportFile> Document::open_import_file(const std::string& path, PasswordType type,
                                              const std::string& password) {
    if (type != PasswordType::open) {
        return Status(Code::invalid_argument, "password type");
    }
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return Status(Code::file_not_found, path);
    }
    auto data = std::make_unique<ImportFileData>();
    bool header = false;
    {
        std::ifstream in(path, std::ios::binary);
        std::string head(1024, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
        header = head.find("%PDF-") != std::string::npos;
        // Files up to this size are read whole; larger ones are read from the file as needed.
        constexpr std::uintmax_t read_whole = std::uintmax_t(32) << 20;
        const std::uintmax_t size = fs::file_size(path, error);
        if (!error && size <= read_whole) {
            data->bytes.resize(static_cast<std::size_t>(size));
            in.clear();
            in.seekg(0);
            in.read(data->bytes.data(), static_cast<std::streamsize>(size));
            if (static_cast<std::uintmax_t>(in.gcount()) != size) {
                data->bytes.clear(); // it changed while read: qpdf reads the file itself
                data->bytes.shrink_to_fit();
            }
        }
    }
    data->path = path;
    data->canonical = fs::weakly_canonical(fs::absolute(path, error), error).string();
    data->qpdf = std::make_unique<QPDF>();
    data->qpdf->setSuppressWarnings(true);
    // A file without a header that qpdf can read is a damaged PDF, not another kind of file; one that it
    // cannot read is no PDF. Either kind of damage qpdf mends is a `repaired` document.
    bool warnings = !header;
    try {
        if (!data->bytes.empty()) {
            data->qpdf->processMemoryFile(path.c_str(), data->bytes.data(), data->bytes.size(),
                                          password.c_str());
        } else {
            data->qpdf->processFile(path.c_str(), password.c_str());
        }
        warnings = warnings || data->qpdf->anyWarnings();
        // Checked before anything walks the tree: qpdf's readers and writer walk it recursively.
        if (!internal::page_tree_depth_ok(*data->qpdf)) {
            return Status(Code::damaged, path + ": the page tree is nested too deeply");
        }
        if (internal::cut_page_tree_loops(*data->qpdf)) {
            warnings = true;
        }
        try {
            read_pages(*data);
        } catch (std::exception&) {
            read_rebuilt(*data, path, password);
            warnings = true;
        }
        if (!header && data->pages.empty()) {
            return Status(Code::not_a_pdf, path);
        }
    } catch (QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) {
            return Status(Code::password_required, path);
        }
        return header ? Status(Code::damaged, path + ": " + e.what()) : Status(Code::not_a_pdf, path);
    } catch (std::exception& e) {
        return header ? Status(Code::damaged, path + ": " + e.what()) : Status(Code::not_a_pdf, path);
    }
    Engine& e = *engine_;
    e.files.push_back(std::move(data));
    e.current_file = static_cast<int>(e.files.size() - 1);
    Result<ImportFile> result(ImportFile{e.current_file});
    if (warnings) {
        result.status = Status(Code::repaired, path);
    }
    return result;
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
        e.doc->copiers.erase(file.id);
    }
    ImportFileData& data = *e.files[file.id];
    data.open = false;
    data.pages.clear();
    data.page_ids.clear();
    data.qpdf.reset();
    std::string().swap(data.bytes);
    if (e.current_file == file.id) {
        e.current_file = -1;
    }
    return {};
}

Result<int> Document::import_page_count() const {
    const ImportFileData* file = engine_->current();
    if (!file) {
        return Status(Code::no_import_file);
    }
    return static_cast<int>(file->pages.size());
}

// ---- Boxes and orientation
// ---------------------------------------------------------------------------------

namespace {

Result<QPDFObjectHandle> source_page(const Engine& e, int page) {
    const ImportFileData* file = e.current();
    if (!file) {
        return Status(Code::no_import_file);
    }
    if (page < 1 || page > static_cast<int>(file->pages.size())) {
        return Status(Code::page_out_of_range, std::to_string(page));
    }
    return file->pages[page - 1];
}

} // namespace

Result<std::optional<Rect>> Document::import_page_box(int page, Box box) const {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return guarded([&]() -> Result<std::optional<Rect>> {
        std::optional<Rect> rect = page_box(src.value, box);
        if (box == Box::media && !rect) {
            return Result<std::optional<Rect>>(Status(Code::repaired, "page without a media box"),
                                               default_media);
        }
        return rect;
    });
}

Result<int> Document::import_page_rotation(int page) const {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return guarded([&]() -> Result<int> { return page_rotation(src.value); });
}

Result<Size> Document::displayed_page_size(int page) const {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return guarded([&]() -> Result<Size> {
        const Rect box = shown_box(src.value);
        const int r = normalize_rotation(page_rotation(src.value));
        if (r == 90 || r == 270) {
            return Size{box.height(), box.width()};
        }
        return Size{box.width(), box.height()};
    });
}

// ---- Templates
// ------------------------------------------------------------------------------------------------

namespace {

Result<Template> find_or_add(Engine& e, int file, int page, std::optional<int> rotation) {
    for (std::size_t i = 0; i < e.templates.size(); ++i) {
        const auto& t = e.templates[i];
        if (t.file == file && t.page == page && t.rotation == rotation) {
            return Template{e.template_base + static_cast<int>(i)};
        }
    }
    internal::TemplateData t;
    t.file = file;
    t.page = page;
    t.rotation = rotation;
    QPDFObjectHandle src = e.files[file]->pages[page];
    t.box = shown_box(src);
    t.shown_rotation = normalize_rotation(rotation ? *rotation : page_rotation(src));
    e.templates.push_back(t);
    return Template{e.template_base + static_cast<int>(e.templates.size() - 1)};
}

internal::TemplateData* template_of(Engine& e, Template t) {
    const int index = t.id - e.template_base;
    if (t.id < 0 || index < 0 || index >= static_cast<int>(e.templates.size())) {
        return nullptr;
    }
    return &e.templates[index];
}

} // namespace

Result<Template> Document::import_page(int page) {
    Engine& e = *engine_;
    auto src = source_page(e, page);
    if (!src) {
        return src.status;
    }
    return guarded([&]() -> Result<Template> {
        const Status content = check_content(*e.current(), page - 1);
        auto t = find_or_add(e, e.current_file, page - 1, std::nullopt);
        if (t && content.code != Code::ok) {
            t.status = content;
        }
        return t;
    });
}

Result<Template> Document::rotate_template(Template tmpl, int rotation, bool as_copy) {
    Engine& e = *engine_;
    if (as_copy) {
        return Status(Code::not_supported, "rotated copy");
    }
    if (rotation % 90 != 0) {
        return Status(Code::invalid_argument, "rotation " + std::to_string(rotation));
    }
    const internal::TemplateData* t = template_of(e, tmpl);
    if (!t || !e.files[t->file]->open) {
        return Status(Code::invalid_handle, "template");
    }
    const int file = t->file;
    const int page = t->page;
    return guarded([&]() { return find_or_add(e, file, page, normalize_rotation(rotation)); });
}

Status Document::place_template(Template tmpl, double x, double y, double width, double height) {
    Engine& e = *engine_;
    if (!internal::all_writable({x, y, width, height})) {
        return Status(Code::invalid_argument, "number out of range");
    }
    if (Status s = e.drawable(); !s) {
        return s;
    }
    internal::TemplateData* t = template_of(e, tmpl);
    if (!t) {
        return Status(Code::invalid_handle, "template");
    }
    if (t->document != e.doc->serial) {
        if (!e.files[t->file]->open) {
            return Status(Code::invalid_handle, "template of a closed import file");
        }
        if (Status s = e.write_template(*t); !s) {
            return s;
        }
    }
    const Size shown = shown_size(*t);
    if (shown.w <= 0 || shown.h <= 0) {
        return Status(Code::invalid_argument, "template of size 0");
    }
    if (width == 0 && height == 0) {
        width = shown.w;
        height = shown.h;
    } else if (width == 0) {
        width = height * shown.w / shown.h;
    } else if (height == 0) {
        height = width * shown.h / shown.w;
    }
    const double sx = width / shown.w, sy = height / shown.h;
    if (!internal::all_writable({sx, sy})) {
        return Status(Code::invalid_argument, "template too small to be scaled to that size");
    }
    const std::string name = e.resource("XObject", t->object);
    e.put("q\n" + pdf_number(sx) + " 0 0 " + pdf_number(sy) + " " + pdf_number(x) + " " + pdf_number(y) +
          " cm\n/" + name + " Do\nQ\n");
    return {};
}

Size Document::template_size(Template tmpl) const {
    internal::TemplateData* t = template_of(*engine_, tmpl);
    if (!t) {
        return {};
    }
    return {t->box.width(), t->box.height()};
}

// ---- Whole-page import
// ----------------------------------------------------------------------------------------

namespace {

Status import_checks(Engine& e, double sx, double sy) {
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (!e.current()) {
        return Status(Code::no_import_file);
    }
    if (sx != 1.0 || sy != 1.0) {
        return Status(Code::not_supported, "scaled page import");
    }
    return {};
}

void add_imported(Engine& e, int page, int batch) {
    ImportFileData& file = *e.files[e.current_file];
    internal::ImportedPage entry;
    entry.file = e.current_file;
    entry.source_page = page;
    entry.object = e.doc->writer->reserve_object();
    entry.batch = batch;
    e.doc->imported_pages.push_back(entry);
    const Rect media = page_box(file.pages[page], Box::media).value_or(default_media);
    e.doc->last_size = {media.width(), media.height()};
    e.doc->pages.push_back({entry.object, static_cast<int>(e.doc->imported_pages.size() - 1)});
    if (batch >= 0) {
        e.doc->file_imports[batch].pages.emplace(file.pages[page].getObjGen(), entry.object);
    }
}

} // namespace

Status Document::import_pdf_page(int page, double scale_x, double scale_y) {
    Engine& e = *engine_;
    if (Status s = import_checks(e, scale_x, scale_y); !s) {
        return s;
    }
    if (page < 1 || page > static_cast<int>(e.current()->pages.size())) {
        return Status(Code::page_out_of_range, std::to_string(page));
    }
    const Status content = guarded([&]() { return check_content(*e.current(), page - 1); });
    if (!content) {
        return content;
    }
    if (Status s = e.end_page(); !s) {
        return s;
    }
    return guarded([&]() -> Status {
        add_imported(e, page - 1, -1);
        return content;
    });
}

Status Document::import_pdf_file(int dest, double scale_x, double scale_y) {
    Engine& e = *engine_;
    if (Status s = import_checks(e, scale_x, scale_y); !s) {
        return s;
    }
    if (dest != page_count() + 1) {
        return Status(Code::not_supported, "pages go after the last page");
    }
    Status content; // the first page's warning, with the count of pages that have one
    int warned = 0;
    if (Status s = guarded([&]() -> Status {
            check_pages(*e.current(), 0, static_cast<int>(e.current()->pages.size()));
            return {};
        });
        !s) {
        return s;
    }
    for (int p = 0; p < static_cast<int>(e.current()->pages.size()); ++p) {
        const Status s = guarded([&]() { return check_content(*e.current(), p); });
        if (!s) {
            return s;
        }
        if (s.code != Code::ok && warned++ == 0) {
            content = s;
        }
    }
    if (warned > 1) {
        content.detail += " (and " + std::to_string(warned - 1) + " more pages)";
    }
    if (Status s = e.end_page(); !s) {
        return s;
    }
    return guarded([&]() -> Status {
        int batch = -1;
        if (e.import_flags & import_everything) {
            e.doc->file_imports.push_back({e.current_file, {}, false});
            batch = static_cast<int>(e.doc->file_imports.size() - 1);
        }
        const int count = static_cast<int>(e.current()->pages.size());
        for (int p = 0; p < count; ++p) {
            add_imported(e, p, batch);
        }
        return content;
    });
}

// ---- How a page prints ----------------------------------------------------------------------------------

namespace {

// What a colour space paints with.
struct InkSpace {
    enum Kind { gray, rgb, cmyk, black, none, spot, devicen, unknown } kind = gray;
    std::vector<bool> neutral_parts; // devicen: the components named Black or None
};

PageInk worse(PageInk a, PageInk b) {
    return a == PageInk::colour || b == PageInk::colour         ? PageInk::colour
           : a == PageInk::undecided || b == PageInk::undecided ? PageInk::undecided
                                                                : PageInk::neutral;
}

bool neutral_name(const std::string& name) {
    return name == "/Black" || name == "/None";
}

InkSpace space_of(QPDFObjectHandle cs, QPDFObjectHandle resources, int depth = 0) {
    if (cs.isName()) {
        const std::string n = cs.getName();
        if (n == "/DeviceGray" || n == "/G" || n == "/CalGray")
            return {InkSpace::gray, {}};
        if (n == "/DeviceRGB" || n == "/RGB" || n == "/CalRGB")
            return {InkSpace::rgb, {}};
        if (n == "/DeviceCMYK" || n == "/CMYK")
            return {InkSpace::cmyk, {}};
        if (depth < 4 && resources.isDictionary()) {
            QPDFObjectHandle named = resources.getKey("/ColorSpace");
            if (named.isDictionary() && named.hasKey(n)) {
                return space_of(named.getKey(n), resources, depth + 1);
            }
        }
        return {InkSpace::unknown, {}};
    }
    if (!cs.isArray() || cs.getArrayNItems() < 1 || !cs.getArrayItem(0).isName()) {
        return {InkSpace::unknown, {}};
    }
    const std::string family = cs.getArrayItem(0).getName();
    if (family == "/CalGray")
        return {InkSpace::gray, {}};
    if (family == "/CalRGB")
        return {InkSpace::rgb, {}};
    if (family == "/ICCBased") {
        QPDFObjectHandle icc = cs.getArrayItem(1);
        if (icc.isStream() && icc.getDict().getKey("/N").isInteger() &&
            icc.getDict().getKey("/N").getIntValue() == 1) {
            return {InkSpace::gray, {}};
        }
        return {InkSpace::unknown, {}};
    }
    if (family == "/Separation" && cs.getArrayItem(1).isName()) {
        const std::string n = cs.getArrayItem(1).getName();
        return {n == "/Black" ? InkSpace::black : n == "/None" ? InkSpace::none : InkSpace::spot, {}};
    }
    if (family == "/DeviceN" && cs.getArrayItem(1).isArray()) {
        InkSpace s{InkSpace::devicen, {}};
        for (auto& name : cs.getArrayItem(1).aitems()) {
            s.neutral_parts.push_back(name.isName() && neutral_name(name.getName()));
        }
        return s;
    }
    return {InkSpace::unknown, {}};
}

// The ink of a colour of `space` given by `values`.
PageInk ink_of(const InkSpace& space, const std::vector<double>& values) {
    auto at = [&](std::size_t i, double otherwise) { return i < values.size() ? values[i] : otherwise; };
    switch (space.kind) {
    case InkSpace::gray:
    case InkSpace::black:
    case InkSpace::none:
        return PageInk::neutral;
    case InkSpace::rgb:
        return at(0, 0) == at(1, 0) && at(1, 0) == at(2, 0) ? PageInk::neutral : PageInk::colour;
    case InkSpace::cmyk:
        return at(0, 0) == 0 && at(1, 0) == 0 && at(2, 0) == 0 ? PageInk::neutral : PageInk::colour;
    case InkSpace::spot:
        return at(0, 1) > 0 ? PageInk::colour : PageInk::neutral;
    case InkSpace::devicen:
        for (std::size_t i = 0; i < space.neutral_parts.size(); ++i) {
            if (!space.neutral_parts[i] && at(i, 1) > 0) {
                return PageInk::colour;
            }
        }
        return PageInk::neutral;
    case InkSpace::unknown:
        break;
    }
    return PageInk::undecided;
}

// An image's ink: grey and black-only images are neutral; any other image's pixels decide.
PageInk image_ink(QPDFObjectHandle cs, QPDFObjectHandle resources) {
    const InkSpace space = space_of(cs, resources);
    return space.kind == InkSpace::gray || space.kind == InkSpace::black || space.kind == InkSpace::none
               ? PageInk::neutral
               : PageInk::undecided;
}

class InkScanner : public QPDFObjectHandle::ParserCallbacks {
public:
    InkScanner(QPDFObjectHandle resources, int depth, std::set<QPDFObjGen>& forms)
        : resources_(resources), depth_(depth), forms_(forms) {}

    PageInk verdict = PageInk::neutral;

    void handleObject(QPDFObjectHandle obj) override {
        if (!obj.isOperator()) {
            operands_.push_back(obj);
            return;
        }
        operate(obj.getOperatorValue());
        if (inline_image_ && obj.getOperatorValue() == "ID") {
            return; // the image data and EI follow
        }
        operands_.clear();
        if (verdict == PageInk::colour) {
            terminateParsing();
        }
    }
    void handleEOF() override {}

private:
    struct Side {
        InkSpace space;
        PageInk ink = PageInk::neutral;
    };
    struct State {
        Side fill, stroke;
        int render_mode = 0;
    };

    std::vector<double> numbers() {
        std::vector<double> v;
        for (auto& o : operands_) {
            if (o.isNumber())
                v.push_back(o.getNumericValue());
        }
        return v;
    }

    void paint(bool fill, bool stroke) {
        if (fill)
            verdict = worse(verdict, state_.fill.ink);
        if (stroke)
            verdict = worse(verdict, state_.stroke.ink);
    }

    void set_space(Side& side) {
        if (operands_.empty())
            return;
        side.space = space_of(operands_.back(), resources_);
        // A new space starts at its initial colour: black, or the full tint of every colorant.
        side.ink = side.space.kind == InkSpace::rgb || side.space.kind == InkSpace::cmyk
                       ? PageInk::neutral
                       : ink_of(side.space, {});
    }

    void set_colour(Side& side) {
        if (!operands_.empty() && operands_.back().isName()) {
            side.ink = PageInk::undecided; // a pattern
            return;
        }
        side.ink = ink_of(side.space, numbers());
    }

    void operate(const std::string& op) {
        const std::vector<double> v = op.size() <= 3 ? numbers() : std::vector<double>{};
        if (op == "q") {
            saved_.push_back(state_);
        } else if (op == "Q") {
            if (!saved_.empty()) {
                state_ = saved_.back();
                saved_.pop_back();
            }
        } else if (op == "g" || op == "G") {
            (op == "g" ? state_.fill : state_.stroke) = {{InkSpace::gray, {}}, PageInk::neutral};
        } else if (op == "rg" || op == "RG") {
            Side& side = op == "rg" ? state_.fill : state_.stroke;
            side.space = {InkSpace::rgb, {}};
            side.ink = ink_of(side.space, v);
        } else if (op == "k" || op == "K") {
            Side& side = op == "k" ? state_.fill : state_.stroke;
            side.space = {InkSpace::cmyk, {}};
            side.ink = ink_of(side.space, v);
        } else if (op == "cs" || op == "CS") {
            set_space(op == "cs" ? state_.fill : state_.stroke);
        } else if (op == "sc" || op == "scn" || op == "SC" || op == "SCN") {
            set_colour(op[0] == 's' ? state_.fill : state_.stroke);
        } else if (op == "Tr" && !v.empty()) {
            state_.render_mode = static_cast<int>(v[0]);
        } else if (op == "f" || op == "F" || op == "f*") {
            paint(true, false);
        } else if (op == "S" || op == "s") {
            paint(false, true);
        } else if (op == "B" || op == "B*" || op == "b" || op == "b*") {
            paint(true, true);
        } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
            const int m = state_.render_mode;
            paint(m == 0 || m == 2 || m == 4 || m == 6, m == 1 || m == 2 || m == 5 || m == 6);
        } else if (op == "sh") {
            verdict = worse(verdict, PageInk::undecided);
        } else if (op == "gs" && !operands_.empty() && operands_.back().isName()) {
            QPDFObjectHandle gs =
                resources_.isDictionary() ? resources_.getKey("/ExtGState") : QPDFObjectHandle();
            if (gs.isDictionary()) {
                QPDFObjectHandle mask = gs.getKey(operands_.back().getName()).getKey("/SMask");
                if (!mask.isNull() && !(mask.isName() && mask.getName() == "/None")) {
                    verdict = worse(verdict, PageInk::undecided);
                }
            }
        } else if (op == "BI") {
            inline_image_ = true;
        } else if (op == "ID") {
            inline_image_ink();
        } else if (op == "EI") {
            inline_image_ = false;
        } else if (op == "Do" && !operands_.empty() && operands_.back().isName()) {
            draw_xobject(operands_.back().getName());
        }
    }

    void inline_image_ink() {
        QPDFObjectHandle cs, mask;
        for (std::size_t i = 0; i + 1 < operands_.size(); i += 2) {
            if (!operands_[i].isName())
                continue;
            const std::string key = operands_[i].getName();
            if (key == "/CS" || key == "/ColorSpace")
                cs = operands_[i + 1];
            if (key == "/IM" || key == "/ImageMask")
                mask = operands_[i + 1];
        }
        if (mask.isBool() && mask.getBoolValue()) {
            paint(true, false);
        } else {
            verdict = worse(verdict, cs.isInitialized() ? image_ink(cs, resources_) : PageInk::undecided);
        }
    }

    void draw_xobject(const std::string& name) {
        QPDFObjectHandle xobjects =
            resources_.isDictionary() ? resources_.getKey("/XObject") : QPDFObjectHandle();
        QPDFObjectHandle x = xobjects.isDictionary() ? xobjects.getKey(name) : QPDFObjectHandle();
        if (!x.isStream()) {
            return;
        }
        QPDFObjectHandle dict = x.getDict();
        QPDFObjectHandle subtype = dict.getKey("/Subtype");
        if (subtype.isName() && subtype.getName() == "/Image") {
            QPDFObjectHandle mask = dict.getKey("/ImageMask");
            if (mask.isBool() && mask.getBoolValue()) {
                paint(true, false);
            } else {
                verdict = worse(verdict, image_ink(dict.getKey("/ColorSpace"), resources_));
            }
            return;
        }
        if (depth_ >= 12 || !forms_.insert(x.getObjGen()).second) {
            if (depth_ >= 12)
                verdict = worse(verdict, PageInk::undecided);
            return;
        }
        QPDFObjectHandle inner = dict.getKey("/Resources");
        InkScanner form(inner.isDictionary() ? inner : resources_, depth_ + 1, forms_);
        form.state_ = state_;
        QPDFPageObjectHelper(x).parseContents(&form);
        forms_.erase(x.getObjGen());
        verdict = worse(verdict, form.verdict);
    }

    QPDFObjectHandle resources_;
    int depth_;
    std::set<QPDFObjGen>& forms_;
    State state_;
    std::vector<State> saved_;
    std::vector<QPDFObjectHandle> operands_;
    bool inline_image_ = false;
};

} // namespace

Result<PageInk> Document::import_page_ink(int page) {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return guarded([&]() -> Result<PageInk> {
        // Content copied as it stands, or left out, is for the renderer to judge.
        if (check_content(*engine_->current(), page - 1).code != Code::ok) {
            return PageInk::undecided;
        }
        QPDFPageObjectHelper helper(src.value);
        PageInk ink = PageInk::neutral;
        QPDFObjectHandle annots = src.value.getKey("/Annots");
        if (annots.isArray()) {
            for (auto& a : annots.aitems()) {
                if (a.isDictionary() && a.hasKey("/AP")) {
                    ink = PageInk::undecided;
                }
            }
        }
        std::set<QPDFObjGen> forms;
        InkScanner scanner(helper.getAttribute("/Resources", false), 0, forms);
        helper.parseContents(&scanner);
        return worse(ink, scanner.verdict);
    });
}

} // namespace pdf
