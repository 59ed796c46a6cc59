#include "search/hash_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

// Writing memory the system has not yet given pages makes it give them, a page
// at a time: a large table is written by several threads at once, each a share
// of at least this many bytes.
constexpr size_t SHARE_BYTES = size_t{32} << 20;

// Zeroes the memory on as many threads as its size and the processors allow.
void zero_memory(void *memory, size_t bytes) {
    char *const start = static_cast<char *>(memory);
    const size_t shares =
        std::clamp<size_t>(bytes / SHARE_BYTES, 1, static_cast<size_t>(processor_count()));
    const size_t share = (bytes / shares + 63) / 64 * 64; // whole cache lines
    std::vector<std::thread> threads;
    for (size_t from = share; from < bytes; from += share) {
        const size_t size = std::min(share, bytes - from);
        try {
            threads.emplace_back([start, from, size] { std::memset(start + from, 0, size); });
        } catch (const std::system_error &) {
            std::memset(start + from, 0, size); // no thread to be had: this one writes it
        }
    }
    std::memset(start, 0, std::min(share, bytes));
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

// A score of 31992 at ply 5 is stored as 31997, a mate 3 plies from the node; met again at ply 7
// it reads back as 31990.
int32_t score_to_hash(int32_t score, int32_t ply) {
    if (score >= MATE_BOUND) return score + ply;
    if (score <= -MATE_BOUND) return score - ply;
    return score;
}

int32_t score_from_hash(int32_t score, int32_t ply) {
    if (score >= MATE_BOUND) return score - ply;
    if (score <= -MATE_BOUND) return score + ply;
    return score;
}

// A constructor has no way to return the error, so a size that is refused or cannot be had falls
// back to 1 MB.
HashTable::HashTable(size_t megabytes) {
    std::string error;
    if (!resize(megabytes, error)) resize(1, error);
}

bool HashTable::resize(size_t megabytes, std::string &error) {
    const size_t most = std::min(MOST_MEGABYTES, SIZE_MAX / (size_t{1} << 20));
    if (megabytes == 0 || megabytes > most) {
        error = "hash size " + std::to_string(megabytes) + " MB is out of range";
        return false;
    }
    if (megabytes == megabytes_) {
        clear();
        return true;
    }
    const size_t bytes = megabytes * (size_t{1} << 20);
    // Past the largest object the process can address (a 32-bit one's half).
    if (bytes > static_cast<size_t>(PTRDIFF_MAX)) {
        error = "a hash table of " + std::to_string(megabytes) + " MB is too large";
        return false;
    }
    const size_t count = bytes / sizeof(Bucket);
    // Zeroed memory is a table of empty buckets.
    std::unique_ptr<Bucket[], FreeBuckets> fresh(
        static_cast<Bucket *>(allocate_table(count * sizeof(Bucket))),
        FreeBuckets{count * sizeof(Bucket)});
    if (!fresh) {
        error = "not enough memory for a hash table of " + std::to_string(megabytes) + " MB";
        return false;
    }
    buckets_ = std::move(fresh);
    count_ = count;
    megabytes_ = megabytes;
    // The system gives the pages when they are first written: now, once the old
    // table's are back, and not while the first search's clock runs.
    clear();
    return true;
}

// The byte count travels with the pointer, so a replaced table is released with its own size and
// not the new one's.
void HashTable::FreeBuckets::operator()(Bucket *buckets) const {
    free_table(buckets, bytes);
}

// Only between searches: no search thread touches the table then.
void HashTable::clear() {
    zero_memory(buckets_.get(), count_ * sizeof(Bucket));
    age_ = 0;
}

void HashTable::write(Slot &slot, const HashEntry &e) {
    // Signed values pass through uint16_t first; otherwise the sign bits of a negative score would
    // spread over all the higher fields.
    const uint64_t data = uint64_t{static_cast<uint16_t>(e.score)} |
                          uint64_t{static_cast<uint16_t>(e.static_eval)} << 16 |
                          uint64_t{e.move} << 32 | uint64_t{e.depth} << 48 |
                          uint64_t{e.bound_and_age} << 56;
    slot.check.store(e.key ^ data, std::memory_order_relaxed);
    slot.data.store(data, std::memory_order_relaxed);
}

void HashTable::store(uint64_t key, int32_t score, int32_t static_eval, uint16_t move,
                      int32_t depth, Bound bound) {
    Bucket &b = buckets_[index(key)];
    // The same position, else the entry worth least: shallow and from old searches.
    Slot *slot = &b.slot[0];
    HashEntry old = read(*slot);
    int32_t lowest = INT32_MAX;
    for (Slot &s : b.slot) {
        const HashEntry e = read(s);
        if (e.key == key) {
            slot = &s;
            old = e;
            break;
        }
        // The age has six bits and wraps, so the difference is masked: from age 63 to age 2 is 3
        // searches.
        const int32_t age = (age_ - (e.bound_and_age >> 2)) & 63;
        // Each search of age costs eight plies: depth 10 from three searches ago is worth -14 and
        // goes before a fresh depth 0. Used entries never fall below -504, so an empty one at
        // -1000 is taken first.
        const int32_t worth = e.bound() == Bound::NONE ? -1000 : e.depth - 8 * age;
        if (worth < lowest) {
            lowest = worth;
            slot = &s;
            old = e;
        }
    }
    // A search without a best move keeps the move found before.
    if (move == 0 && old.key == key) move = old.move;
    // A deeper result of the same position stays unless this one is exact.
    if (old.key == key && bound != Bound::EXACT && depth + 2 < old.depth &&
        ((old.bound_and_age >> 2) == age_))
        return;
    HashEntry e;
    e.key = key;
    e.score = static_cast<int16_t>(score);
    e.static_eval = static_cast<int16_t>(static_eval);
    e.move = move;
    e.depth = static_cast<uint8_t>(depth < 0 ? 0 : depth > 255 ? 255 : depth);
    e.bound_and_age = static_cast<uint8_t>(static_cast<uint8_t>(bound) | (age_ << 2));
    write(*slot, e);
}

int32_t HashTable::hashfull() const {
    // 250 buckets of four make 1000 entries, so the count is already per mille; the division
    // matters only for a smaller table.
    const size_t sample = std::min<size_t>(count_, 250);
    int32_t used = 0;
    for (size_t i = 0; i < sample; ++i)
        for (const Slot &slot : buckets_[i].slot) {
            const HashEntry e = read(slot);
            if (e.bound() != Bound::NONE && (e.bound_and_age >> 2) == age_) ++used;
        }
    return sample ? static_cast<int32_t>(used * 1000 / (sample * BUCKET)) : 0;
}
