#include "generator/barcode_look_ahead.h"

#include <algorithm>
#include <utility>

namespace mergix::generator {

barcode_look_ahead::barcode_look_ahead(int workers, int cards_ahead, std::size_t queue_limit,
                                       std::size_t bytes_limit)
    : cards_ahead_(std::max(1, cards_ahead)), queue_limit_(std::max<std::size_t>(1, queue_limit)),
      bytes_limit_(std::max<std::size_t>(1, bytes_limit)) {
    for (int i = 0; i < std::max(1, workers); ++i) {
        workers_.emplace_back([this] { work(); });
    }
}

barcode_look_ahead::~barcode_look_ahead() {
    end();
    for (std::thread& t : workers_) {
        t.join();
    }
}

void barcode_look_ahead::end() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    work_.notify_all();
    room_.notify_all();
    done_.notify_all();
}

std::size_t barcode_look_ahead::bytes_held() {
    const std::lock_guard lock(mutex_);
    return held_;
}

bool barcode_look_ahead::pass_waits() {
    const std::lock_guard lock(mutex_);
    return pass_waiting_;
}

const barcode_symbol* barcode_look_ahead::side::symbol(int card, const barcode_key& key) {
    if (!pass_) {
        return &owner_.take(card, key);
    }
    owner_.offer(card, key);
    return nullptr;
}

void barcode_look_ahead::pass_card(int card) {
    std::unique_lock lock(mutex_);
    if (card > run_card_ + cards_ahead_) {
        pass_resumes_at_ = card - cards_ahead_ + std::max(1, cards_ahead_ / 4);
        pass_waiting_ = true;
        room_.wait(lock, [&] { return ended_ || run_card_ >= pass_resumes_at_; });
        pass_waiting_ = false;
        pass_resumes_at_ = -1;
    }
    if (ended_) {
        throw look_ahead_ended{};
    }
}

void barcode_look_ahead::offer(int card, const barcode_key& key) {
    std::unique_lock lock(mutex_);
    if (card >= run_card_ && (entries_.size() >= queue_limit_ || held_ >= bytes_limit_)) {
        // Woken once a quarter of the queue is free (or the run is past this card), not for every symbol.
        pass_resumes_at_ = card + 1;
        pass_room_at_ = queue_limit_ - std::max<std::size_t>(1, queue_limit_ / 4);
        pass_bytes_at_ = bytes_limit_ - bytes_limit_ / 4;
        pass_waiting_ = true;
        room_.wait(lock, [&] { return ended_ || card < run_card_ || pass_has_room(); });
        pass_waiting_ = false;
        pass_resumes_at_ = -1;
        pass_room_at_ = 0;
        pass_bytes_at_ = 0;
    }
    if (ended_) {
        throw look_ahead_ended{};
    }
    if (card < run_card_) {
        return; // the run is past this card already
    }
    std::shared_ptr<entry> e;
    if (spare_.empty()) {
        e = std::make_shared<entry>();
    } else {
        e = std::move(spare_.back());
        spare_.pop_back();
        e->now = state::queued;
    }
    e->card = card;
    e->key = key;
    entries_.push_back(e);
    jobs_.push_back(std::move(e));
    const bool wake = worker_wanted();
    lock.unlock();
    if (wake) {
        work_.notify_one();
    }
}

bool barcode_look_ahead::pass_has_room() const {
    return entries_.size() <= pass_room_at_ && held_ <= pass_bytes_at_;
}

void barcode_look_ahead::release(entry& e) {
    held_ -= e.held;
    e.held = 0;
}

bool barcode_look_ahead::worker_wanted() const {
    // Another worker once those awake have a few keys each waiting: far enough ahead of the run, a key can
    // wait a little, and every worker woken for a single key costs the pass a wake and the worker a sleep.
    return jobs_.size() > 4 * awake_ && awake_ < workers_.size();
}

std::unique_lock<std::mutex> barcode_look_ahead::lock_for_run() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    for (int i = 0; i < 256 && !lock.owns_lock(); ++i) {
        lock.try_lock();
    }
    if (!lock.owns_lock()) {
        lock.lock();
    }
    return lock;
}

void barcode_look_ahead::run_card(int card) {
    // Without the lock: the cards the run has passed are dropped at its next symbol. The pass's offers wake
    // the workers; the run's thread, the one that cannot be split, wakes the pass only when it waits for
    // this card.
    run_card_ = card;
    const int resumes_at = pass_resumes_at_;
    if (resumes_at >= 0 && card >= resumes_at) {
        { const std::lock_guard lock(mutex_); }
        room_.notify_all();
    }
}

void barcode_look_ahead::drop_before(int card) {
    while (!entries_.empty() && entries_.front()->card < card) {
        entries_.front()->now = state::taken; // a worker that has not started it leaves it
        release(*entries_.front());
        retire(std::move(entries_.front()));
        entries_.pop_front();
    }
}

void barcode_look_ahead::retire(std::shared_ptr<entry>&& e) {
    // Only here and in a worker, both under the lock, does an entry lose a holder, so the count is exact.
    if (e.use_count() == 1 && spare_.size() < spare_limit) {
        spare_.push_back(std::move(e));
    }
    e.reset();
}

const barcode_symbol& barcode_look_ahead::take(int card, const barcode_key& key) {
    std::unique_lock lock = lock_for_run();
    drop_before(card);
    auto found = entries_.begin();
    while (found != entries_.end() && (*found)->card == card && !((*found)->key == key)) {
        ++found;
    }
    if (found == entries_.end() || (*found)->card != card) {
        lock.unlock();
        encode_symbol(key, taken_);
        return taken_;
    }
    std::shared_ptr<entry> e = *found;
    // Keys the pass met on this card before this one are data the run did not draw.
    for (auto i = entries_.begin(); i != found + 1; ++i) {
        if (i != found) {
            (*i)->now = state::taken; // a worker encoding it drops it
        }
        release(**i);
        retire(std::move(*i));
    }
    entries_.erase(entries_.begin(), found + 1);
    if (pass_resumes_at_ >= 0 && pass_has_room()) {
        room_.notify_all();
    }
    if (e->now == state::queued || e->now == state::failed) {
        e->now = state::taken; // no worker has it: quicker to encode it here than to wait
        retire(std::move(e));
        lock.unlock();
        encode_symbol(key, taken_);
        return taken_;
    }
    // While a worker encodes it, the run encodes the keys waiting next rather than sleep: when the workers
    // only just keep ahead, the time the run would spend waiting and being woken goes to their work.
    while (e->now == state::encoding && !ended_ && encode_next(lock)) {
    }
    done_.wait(lock, [&] { return e->now != state::encoding; });
    release(*e); // left the queue above, before its bytes were counted
    if (e->now != state::done) {
        retire(std::move(e));
        lock.unlock();
        encode_symbol(key, taken_);
        return taken_;
    }
    // The symbol drawn before goes back with the entry, to be replaced, and freed, on a worker's thread.
    std::swap(taken_, e->symbol);
    retire(std::move(e));
    return taken_;
}

bool barcode_look_ahead::encode_next(std::unique_lock<std::mutex>& lock) {
    while (!jobs_.empty()) {
        const std::shared_ptr<entry> e = std::move(jobs_.front());
        jobs_.pop_front();
        if (e->now != state::queued) {
            continue; // dropped: the run has gone past it
        }
        e->now = state::encoding;
        lock.unlock();
        bool encoded = true;
        try {
            encode_symbol(e->key, e->symbol);
        } catch (...) {
            encoded = false; // the run encodes it itself and meets the failure there
        }
        lock.lock();
        if (e->now == state::taken) {
            return true; // dropped while it was encoded
        }
        e->now = encoded ? state::done : state::failed;
        if (encoded) {
            e->held = e->symbol.bytes();
            held_ += e->held;
        }
        done_.notify_all();
        return true;
    }
    return false;
}

void barcode_look_ahead::help_with(std::function<bool()> helper) {
    const std::lock_guard lock(mutex_);
    helper_ = helper ? std::make_shared<const std::function<bool()>>(std::move(helper)) : nullptr;
    help_wanted_ = false;
}

void barcode_look_ahead::deflating_behind() {
    {
        const std::lock_guard lock(mutex_);
        if (!helper_ || help_wanted_ || awake_ >= workers_.size()) {
            return;
        }
        help_wanted_ = true;
    }
    work_.notify_all();
}

bool barcode_look_ahead::encode_waiting() {
    std::unique_lock lock(mutex_);
    return !ended_ && encode_next(lock);
}

void barcode_look_ahead::work() {
    std::unique_lock lock(mutex_);
    ++awake_;
    for (;;) {
        if (!ended_ && jobs_.empty() && !help_wanted_) {
            --awake_;
            work_.wait(lock, [&] { return ended_ || !jobs_.empty() || help_wanted_; });
            ++awake_;
        }
        if (ended_) {
            return;
        }
        if (!jobs_.empty()) {
            encode_next(lock);
            continue;
        }
        // No bar code waits: the run's streams do. Bar codes come first again as soon as one is offered.
        const std::shared_ptr<const std::function<bool()>> helper = helper_;
        bool helped = false;
        if (helper) {
            lock.unlock();
            helped = (*helper)();
            lock.lock();
        }
        if (!helped) {
            help_wanted_ = false;
        }
    }
}

} // namespace mergix::generator
