// Random codes drawn without repeats, in memory bounded by the codes a run keeps rather than by how long it
// runs.
//
// A unique run tells a new code from one it wrote before by the code's key: its number, or its place among
// all codes of its length. Where the keys are few against the codes the run may write, they are marked in a
// bitmap of all keys (one bit each); otherwise in a hash set of the keys written, which grows with them.
// Codes too long for a key of 64 bits are kept by a 64-bit fingerprint: two codes with the same
// fingerprint only make the second be drawn again, so no code is ever written twice.
//
// Whole numbers of a range are drawn by unique_numbers. Over a range whose bitmap takes no more than 64 MB
// each draw is uniform over the numbers not drawn yet: while most of the range is free a number is drawn
// and drawn again when it was written before, exactly as one would by hand; once less than a 32nd of the
// range is free the free numbers are listed and one of them is picked, so the last numbers of a run over
// the whole range cost no more than the first. Over a wider range the numbers are the range in the order of
// a permutation keyed from the run's random engine (keyed_permutation): no number comes twice, and the run
// keeps nothing per number, however many it writes.
//
// The other codes keep what seen_keys needs; seen_keys::bytes_for says how much, so that a run that would
// not fit in memory is refused before it begins.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace mergix {

class seen_keys {
public:
    // For keys 0 .. `keys` - 1 (0: any 64-bit key) of a run that keeps at most `count` codes.
    seen_keys(std::uint64_t keys, std::uint64_t count);

    // The most memory the marks of such a run take, in bytes (a hash set while it grows holds its old
    // slots and the new ones).
    static double bytes_for(std::uint64_t keys, std::uint64_t count);

    // Marks `key`: true when it is new. Empty when `stopped` said stop while the set grew.
    std::optional<bool> add(std::uint64_t key, const std::function<bool()>& stopped);

    // How many keys are marked.
    std::uint64_t size() const { return size_; }

    // True when the keys are marked in a bitmap of all of them.
    bool bitmap() const { return !bits_.empty(); }

    // True when few keys are left free, fewer than a 32nd of 64 or more, and a bitmap keeps them, so that
    // they can be listed: drawing until one of them comes would take ever more draws.
    bool few_free() const { return bitmap() && keys_ >= 64 && (keys_ - size_) * 32 <= keys_; }

    // The keys not marked, in order, when they are kept in a bitmap (which has at most 2^32 keys); empty
    // when `stopped` said stop. Frees the bitmap: nothing can be added after.
    std::optional<std::vector<std::uint32_t>> take_free(const std::function<bool()>& stopped);

private:
    std::optional<bool> add_hashed(std::uint64_t key, const std::function<bool()>& stopped);
    bool grow(const std::function<bool()>& stopped);

    std::uint64_t keys_ = 0;
    std::uint64_t size_ = 0;
    std::vector<std::uint64_t> bits_;  // the bitmap, when it is used
    std::vector<std::uint64_t> slots_; // the hash set: key + 1 in each used slot, 0 in a free one
    int shift_ = 0;                    // 64 less the number of bits of a slot's index
};

// The 64-bit fingerprint of a code's characters.
std::uint64_t code_fingerprint(const char16_t* text, std::size_t size);

// A permutation of 0 .. n - 1 chosen by keys drawn from `rng`: a balanced Feistel network of eight rounds
// over the smallest even number of bits that holds n - 1, walked on from a value past the range until it
// lands in it. Every number of the range is the image of exactly one; nothing is kept but the keys.
class keyed_permutation {
public:
    keyed_permutation(std::uint64_t n, std::mt19937_64& rng);

    // The image of `i` (< n).
    std::uint64_t operator()(std::uint64_t i) const;

private:
    std::uint64_t encrypt(std::uint64_t x) const;

    std::uint64_t n_;
    int half_bits_ = 1;
    std::uint64_t mask_ = 1;
    std::uint64_t keys_[8] = {};
};

// Whole numbers of `low` .. `high` without repeats, for a run of at most `count` numbers.
class unique_numbers {
public:
    unique_numbers(long long low, long long high, std::uint64_t count);

    // The next number drawn from `rng`; empty when `stopped` said stop or no number is left.
    std::optional<long long> next(std::mt19937_64& rng, const std::function<bool()>& stopped);

    // True when the numbers are drawn and marked in a bitmap, false when they follow a keyed permutation.
    bool drawn() const { return seen_.has_value(); }

private:
    long long low_;
    long long high_;
    std::uint64_t span_; // high - low + 1
    std::optional<seen_keys> seen_;
    std::optional<keyed_permutation> order_;
    std::uint64_t taken_ = 0; // numbers given by the permutation
    bool listed_ = false;
    std::vector<std::uint32_t> free_; // the free numbers less low, once listed
};

// The codes of digits and capital letters of a unique run still free once few are left. Each place of a
// drawn code is a digit or a letter with even chance, so a digit (one of 10) is 52/20 times as likely as a
// letter (one of 26), and a code with more digits comes more often: drawing until one of the last free
// codes comes would take ever more draws, most of all for codes of letters only. `pick` takes one of the
// free codes with the chance a draw would give it among them, so the run ends as it would by drawing
// again, at the cost of one draw a code.
class free_codes {
public:
    // `keys`: the free codes as their characters' places among "0-9A-Z", as digits of a number in base 36;
    // `length`: the characters of a code.
    free_codes(const std::vector<std::uint32_t>& keys, int length);

    // One of the free codes, taken out; empty when none is left.
    std::optional<std::uint32_t> pick(std::mt19937_64& rng);

private:
    std::vector<std::vector<std::uint32_t>> by_digits_; // the free codes by how many digits they hold
    std::vector<double> weight_;                        // the chance of a code of so many digits, relative
};

} // namespace mergix
