#include "search/hash_table.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/platform.h"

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
    return true;
}

void HashTable::FreeBuckets::operator()(Bucket *buckets) const {
    free_table(buckets, bytes);
}

void HashTable::clear() {
    std::fill_n(buckets_.get(), count_, Bucket{});
    age_ = 0;
}

void HashTable::store(uint64_t key, int32_t score, int32_t static_eval, uint16_t move,
                      int32_t depth, Bound bound) {
    Bucket &b = buckets_[index(key)];
    // The same position, else the entry worth least: shallow and from old searches.
    HashEntry *target = &b.entry[0];
    int32_t lowest = INT32_MAX;
    for (HashEntry &e : b.entry) {
        if (e.key == key) {
            target = &e;
            break;
        }
        const int32_t age = (age_ - (e.bound_and_age >> 2)) & 63;
        const int32_t worth = e.bound() == Bound::NONE ? -1000 : e.depth - 8 * age;
        if (worth < lowest) {
            lowest = worth;
            target = &e;
        }
    }
    // A search without a best move keeps the move found before.
    if (move == 0 && target->key == key) move = target->move;
    // A deeper result of the same position stays unless this one is exact.
    if (target->key == key && bound != Bound::EXACT && depth + 2 < target->depth &&
        ((target->bound_and_age >> 2) == age_))
        return;
    target->key = key;
    target->score = static_cast<int16_t>(score);
    target->static_eval = static_cast<int16_t>(static_eval);
    target->move = move;
    target->depth = static_cast<uint8_t>(depth < 0 ? 0 : depth > 255 ? 255 : depth);
    target->bound_and_age = static_cast<uint8_t>(static_cast<uint8_t>(bound) | (age_ << 2));
}

int32_t HashTable::hashfull() const {
    const size_t sample = std::min<size_t>(count_, 250);
    int32_t used = 0;
    for (size_t i = 0; i < sample; ++i)
        for (const HashEntry &e : buckets_[i].entry)
            if (e.bound() != Bound::NONE && (e.bound_and_age >> 2) == age_) ++used;
    return sample ? static_cast<int32_t>(used * 1000 / (sample * BUCKET)) : 0;
}
