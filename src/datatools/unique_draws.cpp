#include "datatools/unique_draws.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace mergix {

namespace {

// A bitmap is chosen where it takes no more than the hash set of the codes the run may keep would (some
// 16 bytes a code), and always up to a megabyte; never above 2^32 keys (512 MB), where a run long enough
// to need it would first fill the disk.
constexpr std::uint64_t hash_bytes_per_key = 16;
constexpr std::uint64_t small_bitmap_keys = std::uint64_t{8} << 20;
constexpr std::uint64_t largest_bitmap_keys = std::uint64_t{1} << 32;
constexpr int first_slot_bits = 10;
constexpr std::uint64_t stop_check_every = std::uint64_t{1} << 20;

// The widest range whose numbers are drawn and marked in a bitmap (64 MB); a wider one follows a keyed
// permutation.
constexpr std::uint64_t largest_number_bitmap_keys = std::uint64_t{1} << 29;

bool use_bitmap(std::uint64_t keys, std::uint64_t count) {
    if (keys == 0 || keys > largest_bitmap_keys) {
        return false;
    }
    const std::uint64_t bitmap_bytes = keys / 8 + 8;
    return keys <= small_bitmap_keys || bitmap_bytes <= count * hash_bytes_per_key ||
           count > std::numeric_limits<std::uint64_t>::max() / hash_bytes_per_key;
}

// Fibonacci hashing: the top bits of the key times 2^64 over the golden ratio.
std::uint64_t slot_of(std::uint64_t key, int shift) {
    return (key * 0x9E3779B97F4A7C15ULL) >> shift;
}

bool asked_to_stop(const std::function<bool()>& stopped, std::uint64_t i) {
    return i % stop_check_every == 0 && stopped && stopped();
}

} // namespace

double seen_keys::bytes_for(std::uint64_t keys, std::uint64_t count) {
    if (use_bitmap(keys, count)) {
        return static_cast<double>(keys / 8 + 8);
    }
    double slots = std::uint64_t{1} << first_slot_bits;
    while (static_cast<double>(count) * 5 > slots * 4) {
        slots *= 2;
    }
    return slots * 8 * 1.5;
}

seen_keys::seen_keys(std::uint64_t keys, std::uint64_t count) : keys_(keys) {
    if (use_bitmap(keys, count)) {
        bits_.assign((keys + 63) / 64, 0);
    } else {
        slots_.assign(std::size_t{1} << first_slot_bits, 0);
        shift_ = 64 - first_slot_bits;
    }
}

std::optional<bool> seen_keys::add(std::uint64_t key, const std::function<bool()>& stopped) {
    if (bits_.empty()) {
        return add_hashed(key, stopped);
    }
    std::uint64_t& word = bits_[key / 64];
    const std::uint64_t bit = std::uint64_t{1} << (key % 64);
    if (word & bit) {
        return false;
    }
    word |= bit;
    ++size_;
    return true;
}

std::optional<bool> seen_keys::add_hashed(std::uint64_t key, const std::function<bool()>& stopped) {
    // A slot holds key + 1; the one key that has no such value shares its mark with key - 1, which costs
    // at most a draw again, never a repeat.
    const std::uint64_t stored = key == std::numeric_limits<std::uint64_t>::max() ? key : key + 1;
    const std::uint64_t mask = slots_.size() - 1;
    for (std::uint64_t i = slot_of(stored, shift_);; i = (i + 1) & mask) {
        if (slots_[i] == stored) {
            return false;
        }
        if (slots_[i] == 0) {
            // At most 4 in 5 slots are used: a look-up runs along a few neighbouring slots, most often
            // within one cache line, and the set takes 10 to 20 bytes a key.
            if ((size_ + 1) * 5 > slots_.size() * 4) {
                if (!grow(stopped)) {
                    return std::nullopt;
                }
                return add_hashed(key, stopped);
            }
            slots_[i] = stored;
            ++size_;
            return true;
        }
    }
}

bool seen_keys::grow(const std::function<bool()>& stopped) {
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, 0);
    --shift_;
    const std::uint64_t mask = slots_.size() - 1;
    std::uint64_t moved = 0;
    for (const std::uint64_t stored : old) {
        if (stored == 0) {
            continue;
        }
        if (asked_to_stop(stopped, ++moved)) {
            return false;
        }
        std::uint64_t i = slot_of(stored, shift_);
        while (slots_[i] != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = stored;
    }
    return true;
}

std::optional<std::vector<std::uint32_t>> seen_keys::take_free(const std::function<bool()>& stopped) {
    std::vector<std::uint32_t> free;
    free.reserve(static_cast<std::size_t>(keys_ - size_));
    for (std::uint64_t w = 0; w < bits_.size(); ++w) {
        if (asked_to_stop(stopped, w + 1)) {
            return std::nullopt;
        }
        std::uint64_t unmarked = ~bits_[w];
        while (unmarked != 0) {
            const std::uint64_t key = w * 64 + static_cast<std::uint64_t>(std::countr_zero(unmarked));
            if (key >= keys_) {
                break;
            }
            free.push_back(static_cast<std::uint32_t>(key));
            unmarked &= unmarked - 1;
        }
    }
    std::vector<std::uint64_t>().swap(bits_);
    return free;
}

std::uint64_t code_fingerprint(const char16_t* text, std::size_t size) {
    // FNV-1a over the characters, then a final mix so that codes that differ in one place spread over
    // every bit.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < size; ++i) {
        h = (h ^ text[i]) * 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

keyed_permutation::keyed_permutation(std::uint64_t n, std::mt19937_64& rng) : n_(n) {
    const int bits = n > 1 ? std::bit_width(n - 1) : 1;
    half_bits_ = std::max(1, (bits + 1) / 2);
    mask_ = (std::uint64_t{1} << half_bits_) - 1;
    for (std::uint64_t& key : keys_) {
        key = rng();
    }
}

std::uint64_t keyed_permutation::encrypt(std::uint64_t x) const {
    std::uint64_t left = x >> half_bits_;
    std::uint64_t right = x & mask_;
    for (const std::uint64_t key : keys_) {
        // The round function: splitmix64's finaliser of the right half and the round's key.
        std::uint64_t z = right ^ key;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        const std::uint64_t next = (left ^ z) & mask_;
        left = right;
        right = next;
    }
    return (left << half_bits_) | right;
}

std::uint64_t keyed_permutation::operator()(std::uint64_t i) const {
    // The network permutes 0 .. 4^half_bits - 1, at most four times the range: the walk from a number of
    // the range through the values past it ends at a number of the range, a different one for each start.
    std::uint64_t x = encrypt(i);
    while (x >= n_) {
        x = encrypt(x);
    }
    return x;
}

unique_numbers::unique_numbers(long long low, long long high, std::uint64_t count)
    : low_(low), high_(high), span_(static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1) {
    if (span_ != 0 && span_ <= largest_number_bitmap_keys && use_bitmap(span_, std::min(count, span_))) {
        seen_.emplace(span_, std::min(count, span_));
    }
}

std::optional<long long> unique_numbers::next(std::mt19937_64& rng, const std::function<bool()>& stopped) {
    if (!seen_) {
        if (!order_) {
            order_.emplace(span_, rng);
        }
        if (span_ != 0 && taken_ >= span_) {
            return std::nullopt;
        }
        return static_cast<long long>(static_cast<std::uint64_t>(low_) + (*order_)(taken_++));
    }
    if (!listed_ && seen_->few_free()) {
        auto free = seen_->take_free(stopped);
        if (!free) {
            return std::nullopt;
        }
        free_ = std::move(*free);
        listed_ = true;
    }
    if (listed_) {
        // One of the free numbers, each as likely; the last one takes its place in the list.
        if (free_.empty()) {
            return std::nullopt;
        }
        const std::size_t i = std::uniform_int_distribution<std::size_t>(0, free_.size() - 1)(rng);
        const std::uint64_t offset = free_[i];
        free_[i] = free_.back();
        free_.pop_back();
        return static_cast<long long>(static_cast<std::uint64_t>(low_) + offset);
    }
    if (seen_->size() >= span_) {
        return std::nullopt;
    }
    std::uniform_int_distribution<long long> in_range(low_, high_);
    for (std::uint64_t draws = 1;; ++draws) {
        const long long n = in_range(rng);
        const auto added =
            seen_->add(static_cast<std::uint64_t>(n) - static_cast<std::uint64_t>(low_), stopped);
        if (!added) {
            return std::nullopt;
        }
        if (*added) {
            return n;
        }
        if (asked_to_stop(stopped, draws)) {
            return std::nullopt;
        }
    }
}

free_codes::free_codes(const std::vector<std::uint32_t>& keys, int length)
    : by_digits_(static_cast<std::size_t>(std::max(length, 0)) + 1),
      weight_(static_cast<std::size_t>(std::max(length, 0)) + 1) {
    for (std::size_t d = 0; d < weight_.size(); ++d) {
        weight_[d] = std::pow(52.0 / 20.0, static_cast<double>(d));
    }
    for (const std::uint32_t key : keys) {
        int digits = 0;
        for (std::uint32_t k = key, i = 0; i < by_digits_.size() - 1; ++i, k /= 36) {
            digits += k % 36 < 10 ? 1 : 0;
        }
        by_digits_[static_cast<std::size_t>(digits)].push_back(key);
    }
}

std::optional<std::uint32_t> free_codes::pick(std::mt19937_64& rng) {
    double total = 0;
    for (std::size_t d = 0; d < by_digits_.size(); ++d) {
        total += weight_[d] * static_cast<double>(by_digits_[d].size());
    }
    if (total <= 0) {
        return std::nullopt;
    }
    std::size_t last = by_digits_.size() - 1;
    while (by_digits_[last].empty()) {
        --last;
    }
    double at = std::uniform_real_distribution<double>(0, total)(rng);
    std::size_t d = 0;
    for (;; ++d) {
        const double share = weight_[d] * static_cast<double>(by_digits_[d].size());
        // The last group with codes takes what rounding leaves over.
        if (share > 0 && (at < share || d == last)) {
            break;
        }
        at -= share;
    }
    std::vector<std::uint32_t>& group = by_digits_[d];
    const std::size_t i = std::uniform_int_distribution<std::size_t>(0, group.size() - 1)(rng);
    const std::uint32_t key = group[i];
    group[i] = group.back();
    group.pop_back();
    return key;
}

} // namespace mergix
