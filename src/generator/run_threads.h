// The threads of a generation run besides its own: compression threads that deflate its pages, and, for a
// job with bar codes, a pass that runs ahead of the run over the same job and a pool of workers that encode
// its bar codes before the run asks for them.
//
// A run of T threads: the run and the pass take a thread each; of the others a third compress pages and the
// rest, and one more, encode bar codes (a job without bar codes compresses on all of them). Workers and
// compression threads sleep while they are not needed, so they may add up to a thread more than asked. No
// share fits every job (long accented texts deflate more, large QR codes encode longer), so the split
// follows the work: a worker with no bar code to encode deflates the run's streams that wait, whenever every
// compression thread is at work and streams still wait, and a compression thread with no stream to deflate
// encodes the bar codes that wait before it sleeps. The file is the same byte for byte whoever deflates
// its streams, and on any number of threads.
#pragma once

#include "generator/barcode_look_ahead.h"

#include <functional>
#include <memory>
#include <thread>

namespace pdf {
class Document;
}

namespace mergix::generator {

class run_threads {
public:
    run_threads(int threads, bool barcodes) : threads_(threads), barcodes_(barcodes) {}
    ~run_threads() { end(); }
    run_threads(const run_threads&) = delete;
    run_threads& operator=(const run_threads&) = delete;

    // The compression threads each output document of the run gets; 0 on one thread.
    int compression_threads() const;

    // Starts the bar code workers and the pass, which `pass` runs on a thread of its own over the look-ahead
    // it is given; nothing on one thread or for a job without bar codes. `pass` ends by itself once the run
    // has ended (it then throws, and what it throws is dropped).
    void start(const std::function<void(barcode_look_ahead&)>& pass);

    // The look-ahead the run asks for its bar codes; none when it was not started.
    barcode_look_ahead* look_ahead() { return look_ahead_.get(); }

    // Lets the workers help deflate the streams of `doc`, the run's open output document (each document the
    // run opens, as it opens).
    void serve(pdf::Document& doc);

    // Ends the pass and the workers (and waits for them); a document served no longer asks them for help.
    void end(pdf::Document* doc = nullptr);

private:
    int threads_;
    bool barcodes_;
    std::unique_ptr<barcode_look_ahead> look_ahead_;
    std::thread pass_;
};

} // namespace mergix::generator
