// Bar codes encoded ahead of a generation run by a pool of threads.
//
// A pass over the job runs ahead of the run on a scratch document of its own and offers the key of every
// bar code it meets, card by card; the pool encodes them in that order. The run asks for each of its bar
// codes by card and key and gets the symbol encoded ahead when the pass offered that key for that card, or
// else encodes it itself (the pass fell behind, or its data took another turn). Either way the run draws
// what encode_symbol gives for the run's own key: the pass decides how soon the run has a symbol, never
// which one.
//
// The pass keeps at most `cards_ahead` cards ahead of the run and holds at most `queue_limit` symbols and
// about `bytes_limit` bytes of them, so memory stays flat however long the run and however large its
// symbols. The run never waits for the pass, only for a symbol a worker is
// encoding; once the run has ended the pass stops at its next card or bar code.
#pragma once

#include "generator/writer_context.h"
#include "generator/writers/barcode_encoder.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mergix::generator {

// Thrown in the pass once the run has ended.
struct look_ahead_ended {};

class barcode_look_ahead {
public:
    barcode_look_ahead(int workers, int cards_ahead = 64, std::size_t queue_limit = 64,
                       std::size_t bytes_limit = std::size_t{16} << 20);
    ~barcode_look_ahead(); // ends, and waits for the workers
    barcode_look_ahead(const barcode_look_ahead&) = delete;
    barcode_look_ahead& operator=(const barcode_look_ahead&) = delete;

    // The pass's side: the source its writers get (it keeps each key and draws nothing), and the start of
    // its card `card`, which waits while the pass is too far ahead. Both throw look_ahead_ended once the run
    // has ended.
    barcode_source& pass_source() { return pass_side_; }
    void pass_card(int card);

    // The run's side: the source its writers get, and the start of its card `card`.
    barcode_source& run_source() { return run_side_; }
    void run_card(int card);

    // The run has ended (or failed): the pass stops, the workers end.
    void end();

    // Work for the workers while no bar code waits: `helper` deflates one of the run's streams, false when
    // none waits (pdf::Document::deflate_helper). Empty for none.
    void help_with(std::function<bool()> helper);
    // The run's streams wait for deflating: workers that have no bar code to encode help with them.
    void deflating_behind();
    // Encodes one key offered that no worker has taken yet, on the calling thread (one that has nothing
    // else to do: a compression thread of the run's); false when none waits or the look-ahead has ended.
    bool encode_waiting();

    // What a test watches: the bytes of the symbols encoded and not yet taken or dropped, and whether the
    // pass waits (for the run to move on, or for room in the queue).
    std::size_t bytes_held();
    bool pass_waits();

private:
    enum class state { queued, encoding, done, failed, taken };
    struct entry {
        int card = 0;
        barcode_key key;
        state now = state::queued; // read and changed under the lock
        barcode_symbol symbol;
        std::size_t held = 0; // the symbol's bytes while they count against the limit
    };

    // The source of either side: the pass offers its keys, the run takes its symbols.
    class side : public barcode_source {
    public:
        side(barcode_look_ahead& owner, bool pass) : owner_(owner), pass_(pass) {}
        const barcode_symbol* symbol(int card, const barcode_key& key) override;

    private:
        barcode_look_ahead& owner_;
        bool pass_;
    };

    void offer(int card, const barcode_key& key);
    const barcode_symbol& take(int card, const barcode_key& key);
    void drop_before(int card); // with the lock held
    // The lock, taken by the run's thread: it spins a little before it sleeps, since the others hold the lock
    // for a few instructions and a thread woken late costs the run more.
    std::unique_lock<std::mutex> lock_for_run();
    // With the lock held: an entry leaves the queue, and its symbol's bytes the count.
    void release(entry& e);
    // With the lock held: whether the pass, waiting to offer a key, may go on.
    bool pass_has_room() const;
    // With the lock held: an entry the run is done with kept for the pass's next key when no one else
    // holds it, so that its symbol's memory is reused, and freed, away from the run's thread.
    void retire(std::shared_ptr<entry>&& e);
    static constexpr std::size_t spare_limit = 8;
    // With the lock held: whether a sleeping worker should start: the keys waiting outnumber those the
    // awake workers take on at once, and a worker sleeps.
    bool worker_wanted() const;
    // With the lock held, which it gives up meanwhile: encodes the first key no one has taken up yet;
    // false when there is none.
    bool encode_next(std::unique_lock<std::mutex>& lock);
    void work();

    const int cards_ahead_;
    const std::size_t queue_limit_;
    const std::size_t bytes_limit_;
    std::size_t held_ = 0; // bytes of the symbols encoded and not yet taken or dropped
    side pass_side_{*this, true};
    side run_side_{*this, false};

    std::mutex mutex_;
    std::condition_variable work_;               // workers: a key to encode, or the end
    std::condition_variable done_;               // the run: a symbol encoded
    std::condition_variable room_;               // the pass: the run moved on or took a symbol
    std::deque<std::shared_ptr<entry>> entries_; // in the pass's order, not yet taken by the run
    std::deque<std::shared_ptr<entry>> jobs_;    // not yet taken by a worker
    std::vector<std::shared_ptr<entry>> spare_;  // entries done with, for the pass's next keys
    std::size_t awake_ = 0;                      // workers not waiting for a key
    // The run's card, set without the lock: the pass reads it under the lock and is woken, under the lock,
    // when it waits for a card.
    std::atomic<int> run_card_ = 0;
    // While the pass waits: the run's card that lets it go on (it then has room for a few cards, so that it
    // is not woken for every one).
    std::atomic<int> pass_resumes_at_ = -1;
    // While the pass waits for room: the queue's length and the bytes held that let it go on.
    std::size_t pass_room_at_ = 0;
    std::size_t pass_bytes_at_ = 0;
    bool pass_waiting_ = false;
    bool ended_ = false;
    // What idle workers help with, and whether it has work for them; read and changed under the lock.
    std::shared_ptr<const std::function<bool()>> helper_;
    bool help_wanted_ = false;
    barcode_symbol taken_; // the symbol the run drew last
    std::vector<std::thread> workers_;
};

} // namespace mergix::generator
