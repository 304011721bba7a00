#include "generator/run_threads.h"

#include "pdf/document.h"

#include <algorithm>

namespace mergix::generator {

int run_threads::compression_threads() const {
    if (threads_ <= 1) {
        return 0;
    }
    return barcodes_ ? std::max(1, (threads_ - 2) / 3) : threads_ - 1;
}

void run_threads::start(const std::function<void(barcode_look_ahead&)>& pass) {
    if (threads_ <= 1 || !barcodes_ || look_ahead_) {
        return;
    }
    // The queue is deep enough that a worker or the pass descheduled for a few milliseconds does not leave
    // the run to wait or to encode, and bounded by bytes, since a large QR code is some 400 KB.
    const int workers = std::max(1, threads_ - 1 - compression_threads());
    look_ahead_ = std::make_unique<barcode_look_ahead>(workers, 512, static_cast<std::size_t>(64 * workers));
    pass_ = std::thread([pass, ahead = look_ahead_.get()] {
        try {
            pass(*ahead);
        } catch (...) {
            // The pass ends where the run would fail, or once the run has ended; the run goes on alone.
        }
    });
}

void run_threads::serve(pdf::Document& doc) {
    if (!look_ahead_) {
        return;
    }
    look_ahead_->help_with(doc.deflate_helper());
    doc.when_deflating_behind([ahead = look_ahead_.get()] { ahead->deflating_behind(); });
    doc.when_compressors_idle([ahead = look_ahead_.get()] { return ahead->encode_waiting(); });
}

void run_threads::end(pdf::Document* doc) {
    if (!look_ahead_) {
        return;
    }
    if (doc) {
        doc->when_deflating_behind({});
        doc->when_compressors_idle({});
    }
    look_ahead_->end();
    if (pass_.joinable()) {
        pass_.join();
    }
    look_ahead_.reset();
}

} // namespace mergix::generator
