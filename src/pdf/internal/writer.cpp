#include "pdf/internal/writer.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <libdeflate.h>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pdf::internal {

namespace {
constexpr std::size_t buffer_size = 256u << 10;
// Marks an object number handed to the queue; no object starts at offset 1, behind the header.
constexpr std::uint32_t queued_offset = 1;
// What the queue may hold before the caller waits, besides its count of objects: a few large pages.
constexpr std::size_t queued_bytes_limit = 64u << 20;
// Streams that wait before a sleeping compression thread is woken for them.
constexpr std::size_t wake_batch = 4;
// Buffers larger than this are freed once used rather than kept for the next stream.
constexpr std::size_t spare_capacity_limit = 4u << 20;
} // namespace

// libdeflate at level 6 makes streams a little smaller than zlib's level 6 in half the time; every thread
// uses the same level, so the bytes do not depend on which thread deflated them.
struct Writer::Deflater {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    Deflater() = default;
    ~Deflater() { libdeflate_free_compressor(c); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The deflated `data` in the first bytes of `out`, which only grows, so that its room is not cleared
    // again for every stream; their count.
    std::string_view run(std::string_view data, std::string& out) {
        if (!c) {
            throw std::bad_alloc();
        }
        const std::size_t bound = libdeflate_zlib_compress_bound(c, data.size());
        if (out.size() < bound) {
            out.resize(bound);
        }
        return {out.data(), libdeflate_zlib_compress(c, data.data(), data.size(), out.data(), bound)};
    }
};

// An object on its way to the file: a stream still to deflate (its dictionary entries and data), or the
// object's text from its dictionary or value to "endobj".
struct Writer::Queued {
    int number = 0;
    std::size_t size = 0; // of body and data as queued
    std::string body;
    std::string data;
    bool ready = false;
    bool failed = false;
};

struct Writer::Compressors {
    std::mutex mutex;
    std::condition_variable work;              // a stream to deflate, or the end
    std::condition_variable done;              // a stream deflated
    std::deque<std::unique_ptr<Queued>> queue; // in file order; changed by the writer's own thread alone
    std::deque<Queued*> jobs;                  // streams no thread has taken yet
    bool ending = false;
    std::vector<std::thread> threads;
    std::size_t limit = 0;           // queued objects the caller may run ahead by
    std::size_t held = 0;            // their bytes as queued
    std::size_t awake = 0;           // threads not waiting for a stream
    std::size_t helping = 0;         // other threads deflating a stream (help)
    std::function<bool()> idle_work; // the caller's work for a thread no stream waits for (when_idle)
    std::size_t idling = 0;          // threads at that work
    // Buffers done with, kept to be filled again: the data of deflated streams for the caller's next
    // pages, and the objects' texts the caller has written for the threads' next streams. Each goes back to
    // the thread that fills it, so that no thread frees memory another one took.
    std::vector<std::string> spare_data;
    std::vector<std::string> spare_bodies;
    std::size_t spare_limit = 0;

    // With the lock held: `buffer` emptied and kept in `spares` while they are few and it is not large.
    void keep(std::vector<std::string>& spares, std::string& buffer) {
        if (spares.size() < spare_limit && buffer.capacity() <= spare_capacity_limit) {
            buffer.clear();
            spares.push_back(std::move(buffer));
        }
        buffer = std::string();
    }

    // With the lock held, which it gives up meanwhile: deflates the first stream no thread has taken yet.
    void compress_front(std::unique_lock<std::mutex>& lock, Deflater& deflater, std::string& compressed) {
        Queued& q = *jobs.front();
        jobs.pop_front();
        std::string body;
        if (!spare_bodies.empty()) {
            body = std::move(spare_bodies.back());
            spare_bodies.pop_back();
        }
        lock.unlock();
        bool failed = false;
        try {
            const std::string_view deflated = deflater.run(q.data, compressed);
            q.body += " /Filter /FlateDecode";
            Writer::stream_body(body, q.body, deflated);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        if (compressed.capacity() > spare_capacity_limit) {
            compressed = std::string();
        }
        lock.lock();
        q.body = std::move(body);
        keep(spare_data, q.data);
        q.failed = failed;
        q.ready = true;
        done.notify_all();
    }

    void compress_loop() {
        Deflater deflater;
        std::string compressed;
        std::unique_lock lock(mutex);
        ++awake;
        for (;;) {
            if (!ending && jobs.empty() && idle_work && idle(lock)) {
                continue; // a stream may have come meanwhile
            }
            if (!ending && jobs.empty()) {
                --awake;
                work.wait(lock, [&] { return ending || !jobs.empty(); });
                ++awake;
            }
            if (ending) {
                return;
            }
            compress_front(lock, deflater, compressed);
        }
    }

    // With the lock held, which it gives up meanwhile: one piece of the caller's work done, false when it had
    // none.
    bool idle(std::unique_lock<std::mutex>& lock) {
        const std::function<bool()> work_of_caller = idle_work;
        ++idling;
        lock.unlock();
        bool worked = false;
        try {
            worked = work_of_caller();
        } catch (...) {
            // The caller's work is the caller's to fail; the thread goes back to its streams.
        }
        lock.lock();
        --idling;
        done.notify_all();
        return worked;
    }

    // Another thread's turn at the work: one stream deflated, or false when none waits.
    bool help() {
        thread_local Deflater deflater;
        thread_local std::string compressed;
        std::unique_lock lock(mutex);
        if (ending || jobs.empty()) {
            return false;
        }
        ++helping;
        compress_front(lock, deflater, compressed);
        --helping;
        return true;
    }

    // With the lock held: streams wait that the threads, all at work, do not keep up with.
    bool behind() const { return awake >= threads.size() && jobs.size() >= wake_batch + awake; }
};

Result<std::unique_ptr<Writer>> Writer::to_file(const std::string& path) {
    return from_stream(std::fopen(path.c_str(), "wb"), path);
}

Result<std::unique_ptr<Writer>> Writer::to_descriptor(int fd, const std::string& path) {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* file = own >= 0 ? ::fdopen(own, "wb") : nullptr;
    if (!file && own >= 0) {
        ::close(own);
    }
    return from_stream(file, path);
}

Result<std::unique_ptr<Writer>> Writer::from_stream(std::FILE* file, const std::string& path) {
    if (!file) {
        return Status(Code::write_failed, path + ": " + std::strerror(errno));
    }
    std::unique_ptr<Writer> writer(new Writer);
    writer->file_ = file;
    // A buffer of our own: given none, the C library ignores the size asked and writes the file 4 kB at a
    // time, each write a call into the kernel that dirties its own page of the page cache.
    writer->file_buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
    std::setvbuf(file, writer->file_buffer_.get(), _IOFBF, buffer_size);
    writer->put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    return Result<std::unique_ptr<Writer>>(Status(), std::move(writer));
}

std::unique_ptr<Writer> Writer::discarding() {
    std::unique_ptr<Writer> writer(new Writer);
    writer->discard_ = true;
    return writer;
}

Writer::~Writer() {
    abandon();
}

void Writer::abandon() {
    stop_compressors();
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void Writer::put(std::string_view bytes) {
    if (bytes.empty()) {
        return; // an empty view may hold no pointer, which fwrite must not get
    }
    offset_ += bytes.size();
    if (file_ && !failed_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
        failure_ = std::strerror(errno);
    }
}

int Writer::reserve_object() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size() - 1);
}

Status Writer::claim(int number) {
    if (number <= 0 || static_cast<std::size_t>(number) >= offsets_.size() || offsets_[number] != 0) {
        return Status(Code::invalid_argument, "object number " + std::to_string(number));
    }
    offsets_[number] = queued_offset;
    return {};
}

void Writer::place(int number) {
    constexpr std::uint64_t large = 0xFFFFFFFFu;
    const std::uint64_t at = discard_ ? 1 : offset_;
    offsets_[number] = static_cast<std::uint32_t>(std::min(at, large));
    if (at >= large) {
        large_offsets_[number] = at;
    }
    if (!discard_) {
        scratch_ = std::to_string(number);
        scratch_ += " 0 obj\n";
        put(scratch_);
    }
}

Status Writer::begin(int number) {
    if (Status s = claim(number); !s) {
        return s;
    }
    place(number);
    return {};
}

Status Writer::begin_object(int number) {
    if (queueing()) {
        drain(true);
    }
    return begin(number);
}

Status Writer::end_status() {
    if (failed_) {
        return Status(Code::write_failed, failure_.empty() ? std::strerror(errno) : failure_);
    }
    return {};
}

void Writer::stream_body(std::string& body, std::string_view dict_entries, std::string_view data) {
    body.clear();
    body.reserve(dict_entries.size() + data.size() + 64);
    body += "<<";
    body += dict_entries;
    body += " /Length ";
    body += std::to_string(data.size());
    body += " >>\nstream\n";
    body += data;
    body += "\nendstream\nendobj\n";
}

Status Writer::write_object(int number, std::string_view body) {
    if (queueing()) {
        if (Status s = claim(number); !s) {
            return s;
        }
        std::string text(body);
        text += "\nendobj\n";
        enqueue(number, std::move(text));
        return end_status();
    }
    if (Status s = begin(number); !s) {
        return s;
    }
    if (!discard_) {
        put(body);
        put("\nendobj\n");
    }
    return end_status();
}

Status Writer::write_encoded_stream(int number, std::string_view dict_entries, std::string_view data) {
    if (queueing()) {
        if (Status s = claim(number); !s) {
            return s;
        }
        std::string body;
        stream_body(body, dict_entries, data);
        enqueue(number, std::move(body));
        return end_status();
    }
    if (Status s = begin(number); !s) {
        return s;
    }
    if (!discard_) {
        put("<<");
        put(dict_entries);
        scratch_ = " /Length " + std::to_string(data.size()) + " >>\nstream\n";
        put(scratch_);
        put(data);
        put("\nendstream\nendobj\n");
    }
    return end_status();
}

Status Writer::write_stream(int number, std::string_view dict_entries, std::string_view data, bool compress) {
    if (compress && compressors_) {
        return write_compressed_stream(number, std::string(dict_entries), std::string(data));
    }
    if (!compress || discard_) {
        return write_encoded_stream(number, dict_entries, discard_ ? std::string_view() : data);
    }
    std::string entries(dict_entries);
    entries += " /Filter /FlateDecode";
    if (!deflater_) {
        deflater_ = std::make_unique<Deflater>();
    }
    Status s = write_encoded_stream(number, entries, deflater_->run(data, compressed_));
    if (compressed_.capacity() > (4u << 20)) {
        compressed_ = std::string(); // keep no large buffer after a large stream
    }
    return s;
}

Status Writer::write_compressed_stream(int number, std::string dict_entries, std::string data) {
    if (!compressors_) {
        Status s = write_stream(number, dict_entries, data, true);
        if (data.capacity() <= spare_capacity_limit) {
            data.clear();
            spare_ = std::move(data);
        }
        return s;
    }
    if (Status s = claim(number); !s) {
        return s;
    }
    Compressors& c = *compressors_;
    auto q = std::make_unique<Queued>();
    q->number = number;
    q->body = std::move(dict_entries);
    q->data = std::move(data);
    q->size = q->body.size() + q->data.size();
    bool wake = false;
    bool behind = false;
    {
        std::lock_guard lock(c.mutex);
        c.held += q->size;
        c.jobs.push_back(q.get());
        c.queue.push_back(std::move(q));
        // A sleeping thread is woken for a few streams at once, not for each (a wake costs the caller more
        // than a stream waiting a moment); the awake threads keep up unless the queue fills: then another
        // starts. Whoever waits for a stream wakes them first.
        wake = (c.awake == 0 && c.jobs.size() >= wake_batch) ||
               (c.jobs.size() > c.awake && c.queue.size() * 2 > c.limit);
        behind = c.behind();
    }
    if (wake) {
        c.work.notify_one();
    }
    if (behind && behind_) {
        behind_();
    }
    drain(false);
    // Bounded: the caller waits for the oldest stream rather than run ahead of the threads without end.
    while (c.queue.size() > c.limit || (c.queue.size() > 1 && c.held > queued_bytes_limit)) {
        if (behind_) {
            behind_();
        }
        {
            std::unique_lock lock(c.mutex);
            Queued& front = *c.queue.front();
            if (!front.ready) {
                c.work.notify_all();
            }
            c.done.wait(lock, [&] { return front.ready; });
        }
        drain(false);
    }
    return end_status();
}

std::string Writer::spare_data() {
    if (!compressors_) {
        return std::move(spare_);
    }
    Compressors& c = *compressors_;
    const std::lock_guard lock(c.mutex);
    if (c.spare_data.empty()) {
        return {};
    }
    std::string buffer = std::move(c.spare_data.back());
    c.spare_data.pop_back();
    return buffer;
}

void Writer::set_compression_threads(int threads) {
    if (threads <= 0 || discard_ || compressors_) {
        return;
    }
    compressors_ = std::make_shared<Compressors>();
    // Deep enough that a compression thread descheduled for a while does not stop the caller.
    compressors_->limit = static_cast<std::size_t>(threads) * 16 + 16;
    compressors_->spare_limit = static_cast<std::size_t>(threads) * 2 + 2;
    for (int i = 0; i < threads; ++i) {
        compressors_->threads.emplace_back([c = compressors_.get()] { c->compress_loop(); });
    }
}

std::function<bool()> Writer::helper() const {
    return [c = std::weak_ptr<Compressors>(compressors_)] {
        const std::shared_ptr<Compressors> held = c.lock();
        return held && held->help();
    };
}

void Writer::when_behind(std::function<void()> behind) {
    behind_ = std::move(behind);
}

void Writer::when_idle(std::function<bool()> work) {
    if (!compressors_) {
        return;
    }
    Compressors& c = *compressors_;
    std::unique_lock lock(c.mutex);
    c.idle_work = std::move(work);
    if (!c.idle_work) {
        c.done.wait(lock, [&] { return c.idling == 0; });
    }
}

bool Writer::queueing() const {
    if (!compressors_) {
        return false;
    }
    std::lock_guard lock(compressors_->mutex);
    return !compressors_->queue.empty();
}

void Writer::enqueue(int number, std::string body) {
    Compressors& c = *compressors_;
    auto q = std::make_unique<Queued>();
    q->number = number;
    q->body = std::move(body);
    q->size = q->body.size();
    q->ready = true;
    {
        std::lock_guard lock(c.mutex);
        c.held += q->size;
        c.queue.push_back(std::move(q));
    }
    drain(false);
}

void Writer::drain(bool all) {
    Compressors& c = *compressors_;
    std::unique_lock lock(c.mutex);
    while (!c.queue.empty()) {
        Queued& q = *c.queue.front();
        if (!q.ready) {
            if (!all) {
                return;
            }
            c.work.notify_all();
            c.done.wait(lock, [&] { return q.ready; });
        }
        // Only this thread takes objects off the queue, and no compression thread touches a ready one.
        lock.unlock();
        place(q.number);
        if (q.failed) {
            failed_ = true;
            failure_ = "out of memory while compressing object " + std::to_string(q.number);
        } else {
            put(q.body);
        }
        lock.lock();
        c.held -= q.size;
        c.keep(c.spare_bodies, q.body);
        c.queue.pop_front();
    }
}

void Writer::stop_compressors() {
    if (!compressors_) {
        return;
    }
    {
        std::lock_guard lock(compressors_->mutex);
        compressors_->ending = true;
    }
    compressors_->work.notify_all();
    for (std::thread& t : compressors_->threads) {
        t.join();
    }
    {
        // A stream another thread is deflating is done with before the queue goes.
        std::unique_lock lock(compressors_->mutex);
        compressors_->done.wait(lock, [&] { return compressors_->helping == 0; });
    }
    compressors_.reset();
}

std::uint64_t Writer::offset_of(std::size_t number) const {
    const std::uint32_t low = offsets_[number];
    return low == 0xFFFFFFFFu ? large_offsets_.at(static_cast<int>(number)) : low;
}

Status Writer::finish(int root, const std::string& entries) {
    if (discard_) {
        return {};
    }
    if (compressors_) {
        drain(true);
        stop_compressors();
    }
    for (std::size_t n = 1; n < offsets_.size(); ++n) {
        if (offsets_[n] == 0) {
            if (Status s = write_object(static_cast<int>(n), "null"); !s) {
                return s;
            }
        }
    }
    const std::uint64_t xref = offset_;
    if (xref >= table_limit_) {
        return finish_with_stream(root, entries);
    }
    std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t n = 1; n < offsets_.size(); ++n) {
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offset_of(n)));
        table += entry;
        if (table.size() > 65536) {
            put(table);
            table.clear();
        }
    }
    table += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(root) +
             " 0 R" + entries + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    put(table);
    return close_file();
}

Status Writer::finish_with_stream(int root, const std::string& trailer_entries) {
    const int self = reserve_object();
    const std::uint64_t xref = offset_;
    place(self);
    const std::size_t count = offsets_.size();
    std::string head = "<< /Type /XRef /Size " + std::to_string(count) + " /W [1 5 2] /Root " +
                       std::to_string(root) + " 0 R" + trailer_entries + " /Length " +
                       std::to_string(count * 8) + " >>\nstream\n";
    put(head);
    std::string entries;
    entries.reserve(65536 + 8);
    const auto add = [&](unsigned char type, std::uint64_t field, unsigned generation) {
        entries += static_cast<char>(type);
        for (int shift = 32; shift >= 0; shift -= 8) {
            entries += static_cast<char>((field >> shift) & 0xFF);
        }
        entries += static_cast<char>(generation >> 8);
        entries += static_cast<char>(generation & 0xFF);
    };
    add(0, 0, 65535);
    for (std::size_t n = 1; n < count; ++n) {
        add(1, n == static_cast<std::size_t>(self) ? xref : offset_of(n), 0);
        if (entries.size() >= 65536) {
            put(entries);
            entries.clear();
        }
    }
    put(entries);
    put("\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    return close_file();
}

Status Writer::close_file() {
    if (file_) {
        // A file is complete only once the disk holds it: a disk whose write-back fails (a stick pulled, a
        // failing device) tells it at the fsync, or at the close of a file on a share.
        const auto fail_with = [this](int error) {
            if (!failed_) {
                failed_ = true;
                failure_ = std::strerror(error);
            }
        };
        if (std::fflush(file_) != 0 || std::ferror(file_)) {
            fail_with(errno);
        }
        // A pipe or a socket (EINVAL), or a file system that keeps nothing to sync, has nothing to put on
        // a disk.
        if (!failed_ && sync_ && ::fsync(::fileno(file_)) != 0 && errno != EINVAL && errno != ENOTSUP &&
            errno != ENOSYS) {
            fail_with(errno);
        }
        if (std::fclose(file_) != 0) {
            fail_with(errno);
        }
        file_ = nullptr;
    }
    return end_status();
}

} // namespace pdf::internal
