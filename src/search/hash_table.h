#pragma once

// The strong search's transposition table: what an earlier search learned about
// a position, found again by its key. Every thread of a search reads and writes
// it at once, without locks: an entry is two 64-bit words, its data and the key
// XOR the data, each read and written whole. A reader that meets an entry half
// written by another thread finds a key that matches nothing, and passes it by.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Whether a stored score is exact or only a bound on the true score.
enum class Bound : uint8_t { NONE = 0, UPPER = 1, LOWER = 2, EXACT = 3 };

// An entry as read from the table.
struct HashEntry {
    uint64_t key = 0;
    int16_t score = 0;
    int16_t static_eval = 0;
    uint16_t move = 0; // see move_code.h; 0: none
    uint8_t depth = 0;
    uint8_t bound_and_age = 0; // the bound in bits 0-1, the search's age above
    Bound bound() const { return static_cast<Bound>(bound_and_age & 3); }
};

// Scores at least this far from zero are mates, counted in plies from the node.
constexpr int32_t MATE_VALUE = 32000;
constexpr int32_t MATE_BOUND = MATE_VALUE - 1000;

// A mate score is stored as the distance from the node, not from the root, so
// that it stays true wherever in the tree the position is met again.
int32_t score_to_hash(int32_t score, int32_t ply);
int32_t score_from_hash(int32_t score, int32_t ply);

class HashTable {
  public:
    // The largest table asked for is refused before any memory is sought: a
    // request far past the machine's memory must fail cleanly, not take it all.
    static constexpr size_t MOST_MEGABYTES = 4096;

    explicit HashTable(size_t megabytes = 16);

    // Gives the table a new size, emptied, with every page of its memory in place
    // (written once), so that no search waits for the system to provide them.
    // When the memory cannot be had, keeps the old table and its contents, says
    // why in error, and returns false.
    bool resize(size_t megabytes, std::string &error);
    size_t megabytes() const { return megabytes_; }
    // Empties the table, a large one on several threads; only between searches.
    void clear();
    // A new search: entries of older searches give way first.
    void new_search() { age_ = static_cast<uint8_t>((age_ + 1) & 63); }

    // The entry for the key, if the table holds one.
    std::optional<HashEntry> probe(uint64_t key) const {
        for (const Slot &slot : buckets_[index(key)].slot) {
            const HashEntry e = read(slot);
            if (e.key == key && e.bound() != Bound::NONE) return e;
        }
        return std::nullopt;
    }
    void store(uint64_t key, int32_t score, int32_t static_eval, uint16_t move, int32_t depth,
               Bound bound);
    // Per mille of a sample of entries written by the current search.
    int32_t hashfull() const;
    // Asks the processor to start fetching the key's bucket.
    void prefetch(uint64_t key) const { __builtin_prefetch(&buckets_[index(key)]); }

  private:
    static constexpr size_t BUCKET = 4;
    // Zeroed words are an empty entry. Relaxed order suffices: the XOR tells
    // whether the two words belong together.
    struct Slot {
        std::atomic<uint64_t> check; // the key XOR the data
        std::atomic<uint64_t> data;
    };
    // A bucket fills one cache line and never straddles two.
    struct alignas(64) Bucket {
        Slot slot[BUCKET];
    };
    // The data word: score, static score and move in the low 48 bits, then the
    // depth, then the bound and age.
    static HashEntry read(const Slot &slot) {
        const uint64_t data = slot.data.load(std::memory_order_relaxed);
        HashEntry e;
        e.key = slot.check.load(std::memory_order_relaxed) ^ data;
        e.score = static_cast<int16_t>(data & 0xFFFF);
        e.static_eval = static_cast<int16_t>((data >> 16) & 0xFFFF);
        e.move = static_cast<uint16_t>((data >> 32) & 0xFFFF);
        e.depth = static_cast<uint8_t>((data >> 48) & 0xFF);
        e.bound_and_age = static_cast<uint8_t>(data >> 56);
        return e;
    }
    static void write(Slot &slot, const HashEntry &entry);
    struct FreeBuckets {
        size_t bytes;
        void operator()(Bucket *buckets) const;
    };

    size_t index(uint64_t key) const {
        // The high half of the key times the count spreads keys over any bucket
        // count (there are fewer than 2^32 buckets).
        return static_cast<size_t>(((key >> 32) * static_cast<uint64_t>(count_)) >> 32);
    }

    std::unique_ptr<Bucket[], FreeBuckets> buckets_{nullptr, FreeBuckets{0}};
    size_t count_ = 0;
    size_t megabytes_ = 0;
    uint8_t age_ = 0;
};
