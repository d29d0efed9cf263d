// Tables keyed by handle, cookie or address hold a few entries most of the time and many while a
// frame has a large project open. A hash table keeps the buckets of its largest size for good:
// after an erase, one that holds far fewer entries than buckets gives the rest back, so that what
// stays allocated follows what is in use, not how many ever were.
#pragma once

#include <cstddef>

template <class HashTable>
void ShrinkAfterErase(HashTable& table)
{
    // Shrinking only at an eighth keeps the rehashing rare: a table shrunk to its size must lose
    // most of its entries again before it shrinks once more.
    constexpr std::size_t kFewBuckets = 64;
    if (table.bucket_count() > kFewBuckets && table.size() < table.bucket_count() / 8) table.rehash(0);
}
