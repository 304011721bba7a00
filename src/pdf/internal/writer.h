// The streaming PDF file writer.
//
// Objects go to the file the moment they are written; only their offsets stay in memory. Numbers are handed
// out by `reserve_object` and may be referred to before the object is written; `finish` writes every number
// that was reserved but never written as null, then the cross-reference table and the trailer.
// An in-memory writer numbers objects and throws them away.
//
// With compression threads, streams are deflated on them while the caller goes on; the objects written
// after such a stream wait in a short queue behind it, so the file gets every object in the order it was
// written, byte for byte as without the threads. Only the calling thread writes to the file. A failure to
// write an object that waited is reported by a later call, at the latest by `finish`.
#pragma once

#include "pdf/internal/object_sink.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pdf::internal {

class Writer final : public ObjectSink {
public:
    // A writer into a new file at `path` (created or truncated); `write_failed` when it cannot be made.
    static Result<std::unique_ptr<Writer>> to_file(const std::string& path);
    // A writer into the open file `fd` (of `path`, named in messages), which it leaves open.
    static Result<std::unique_ptr<Writer>> to_descriptor(int fd, const std::string& path);
    // A writer that keeps nothing.
    static std::unique_ptr<Writer> discarding();

    // Whether finishing the file puts it on the disk (fsync) before it is closed: yes, unless the caller puts
    // many files on the disk together (a new folder of them, synced as a whole).
    void sync_when_finished(bool sync) { sync_ = sync; }

    ~Writer() override;

    int reserve_object() override;
    Status write_object(int number, std::string_view body) override;
    Status write_stream(int number, std::string_view dict_entries, std::string_view data,
                        bool compress) override;
    // The same as write_stream with `compress`, taking the data (a page's content) instead of copying it.
    Status write_compressed_stream(int number, std::string dict_entries, std::string data);

    // An empty buffer for the data of a stream to come (a page's content): the memory of one written before,
    // given back once its stream was deflated, so that a page does not grow a buffer of its own from nothing
    // and the memory stays with the thread that fills it.
    std::string spare_data();

    // Deflates streams on `threads` threads of the writer's own from now on; 0 keeps it on the calling
    // thread. For a writer into a file only, before its first stream.
    void set_compression_threads(int threads);

    // A function any thread may call to deflate one stream that waits for the compression threads: true when
    // it did, false when none waits. Safe to call once the writer is gone (it then does nothing).
    std::function<bool()> helper() const;
    // `behind` is called on the writing thread while streams wait that the compression threads, all at work,
    // do not keep up with, so that idle threads elsewhere may call helper(). Empty for none.
    void when_behind(std::function<void()> behind);
    // `work` is called on a compression thread that finds no stream waiting, again while it returns true
    // and no stream waits, before the thread sleeps: work of the caller's that such a thread may take on.
    // Empty for none; setting none returns once no thread is at the work any more.
    void when_idle(std::function<bool()> work);

    // Writes a stream whose data is already encoded: `dict_entries` include its /Filter and /DecodeParms (no
    // /Length, which is added).
    Status write_encoded_stream(int number, std::string_view dict_entries, std::string_view data);

    // Writes a large object in parts: begin, any number of appends, end. Nothing else is written between.
    Status begin_object(int number);
    void append(std::string_view part) {
        if (!discard_) {
            put(part);
        }
    }
    Status end_object() {
        append("\nendobj\n");
        return end_status();
    }

    // Writes the remaining reserved numbers as null, the cross-reference table and the trailer with /Root
    // `root` and `entries` (PDF text of further trailer keys, each with a space before), and closes the
    // file.
    Status finish(int root, const std::string& entries = {});

    // Closes the file without finishing it (the caller removes it).
    void abandon();

    std::uint64_t bytes_written() const { return offset_; }

    // The classic cross-reference table holds ten digits an offset; a file whose end reaches past
    // `offset` (by default the table's limit, some 9.3 GiB: a long run of cards with photos) ends with a
    // cross-reference stream instead, whose five-byte offsets reach a terabyte.
    void end_with_stream_from(std::uint64_t offset) { table_limit_ = offset; }

private:
    static Result<std::unique_ptr<Writer>> from_stream(std::FILE* file, const std::string& path);
    Writer() = default;
    void put(std::string_view bytes);
    Status begin(int number);
    // Checks that `number` was reserved and not written yet, and marks it taken.
    Status claim(int number);
    // Records the object's offset and writes its first line.
    void place(int number);
    Status end_status();
    // finish for a file whose offsets outgrow the classic table's ten digits.
    Status finish_with_stream(int root, const std::string& trailer_entries);
    // Flushes and closes the file once its end is written.
    Status close_file();
    // A stream's text from its dictionary to "endobj" into `body`, in the memory it holds.
    static void stream_body(std::string& body, std::string_view dict_entries, std::string_view data);

    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> file_buffer_; // the stream's buffer, freed after the stream is closed
    bool discard_ = false;
    bool failed_ = false;
    bool sync_ = true;
    std::uint64_t offset_ = 0;
    std::uint64_t table_limit_ = 10'000'000'000ull;
    // Offsets by object number (0 = not written yet). Four bytes each keep long documents small; offsets
    // beyond 4 GiB are kept aside.
    std::deque<std::uint32_t> offsets_{0};
    std::unordered_map<int, std::uint64_t> large_offsets_;
    std::uint64_t offset_of(std::size_t number) const;
    std::string scratch_;
    // One deflate state for every stream: making a new one per page would grow and trim the heap each time.
    struct Deflater;
    std::unique_ptr<Deflater> deflater_;
    std::string compressed_;
    std::string spare_; // without compression threads: the data of the last stream deflated

    // The compression threads and the objects waiting for a stream before them; none without threads.
    struct Queued;
    struct Compressors;
    std::shared_ptr<Compressors> compressors_;
    std::function<void()> behind_;
    bool queueing() const;
    // Queues an object that is ready (`body` from its dictionary or value to "endobj").
    void enqueue(int number, std::string body);
    // Writes the ready objects at the head of the queue; with `all`, waits for every one.
    void drain(bool all);
    void stop_compressors();
    std::string failure_; // what went wrong on a compression thread
};

} // namespace pdf::internal
