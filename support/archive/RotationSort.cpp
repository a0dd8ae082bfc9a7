#include "support/archive/RotationSort.h"

#include <algorithm>
#include <cstring>

// Blocks of varied bytes are sorted fastest by comparison: rotations are
// bucketed by their first two bytes, and each bucket is sorted comparing eight
// bytes at a time. Repetitive blocks make comparisons run long: they go to
// induced sorting (SA-IS), which takes time in proportion to the block whatever
// it holds, at once when their buckets are crowded, or when the comparisons
// have taken a few dozen bytes per position. Turned to start at its smallest
// rotation, a block that does not repeat a shorter pattern sorts its rotations
// as it sorts its suffixes, since no suffix of it is then also its prefix.
//
// Rotations that are equal as a whole (a block repeating a shorter pattern)
// come from the later position to the earlier, as sorting the suffixes of
// b + b gives them; very short blocks of that kind keep whatever order the
// comparison sort gives them.

namespace {

// Each character's count, taken once per level.
template <typename Char> void countCharacters(const Char* s, int32_t* counts, int32_t n, int32_t k)
{
    std::fill(counts, counts + k + 1, 0);
    for (int32_t i = 0; i < n; ++i)
        ++counts[s[i]];
}

// Starts (end = false) or ends (end = true) of each character's bucket.
void getBuckets(const int32_t* counts, int32_t* bucket, int32_t k, bool end)
{
    int32_t sum = 0;
    for (int32_t c = 0; c <= k; ++c) {
        sum += counts[c];
        bucket[c] = end ? sum : sum - counts[c];
    }
}

template <typename Char>
void induceLarger(const uint8_t* smaller, int32_t* sa, const Char* s, const int32_t* counts, int32_t* bucket,
    int32_t n, int32_t k)
{
    getBuckets(counts, bucket, k, false);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = sa[i] - 1;
        if (j >= 0 && !smaller[j])
            sa[bucket[s[j]]++] = j;
    }
}

template <typename Char>
void induceSmaller(const uint8_t* smaller, int32_t* sa, const Char* s, const int32_t* counts, int32_t* bucket,
    int32_t n, int32_t k)
{
    getBuckets(counts, bucket, k, true);
    for (int32_t i = n - 1; i >= 0; --i) {
        const int32_t j = sa[i] - 1;
        if (j >= 0 && smaller[j])
            sa[--bucket[s[j]]] = j;
    }
}

// Suffix array of s[0..n), whose last character is a unique smallest sentinel 0;
// characters lie in 0..k.
template <typename Char> void suffixArray(const Char* s, int32_t* sa, int32_t n, int32_t k)
{
    // smaller[i]: suffix i sorts before suffix i + 1 (an S-type suffix).
    std::vector<uint8_t> smaller(size_t(n), 0);
    smaller[size_t(n - 1)] = 1;
    for (int32_t i = n - 3; i >= 0; --i)
        smaller[size_t(i)] = s[i] < s[i + 1] || (s[i] == s[i + 1] && smaller[size_t(i + 1)]);
    const uint8_t* t = smaller.data();
    auto leftmostSmaller = [t](int32_t i) { return i > 0 && t[i] && !t[i - 1]; };

    std::vector<int32_t> buckets(2 * (size_t(k) + 1));
    int32_t* counts = buckets.data();
    int32_t* bucket = counts + k + 1;
    countCharacters(s, counts, n, k);
    getBuckets(counts, bucket, k, true);
    std::fill(sa, sa + n, -1);
    for (int32_t i = 1; i < n; ++i)
        if (leftmostSmaller(i))
            sa[--bucket[s[i]]] = i;
    induceLarger(t, sa, s, counts, bucket, n, k);
    induceSmaller(t, sa, s, counts, bucket, n, k);

    // Name the sorted leftmost-S substrings; equal substrings share a name.
    int32_t n1 = 0;
    for (int32_t i = 0; i < n; ++i)
        if (leftmostSmaller(sa[i]))
            sa[n1++] = sa[i];
    std::fill(sa + n1, sa + n, -1);
    int32_t names = 0;
    int32_t previous = -1;
    for (int32_t i = 0; i < n1; ++i) {
        const int32_t pos = sa[i];
        bool differ = false;
        for (int32_t d = 0; d < n; ++d) {
            if (previous == -1 || s[pos + d] != s[previous + d] || t[pos + d] != t[previous + d]) {
                differ = true;
                break;
            }
            if (d > 0 && (leftmostSmaller(pos + d) || leftmostSmaller(previous + d)))
                break;
        }
        if (differ) {
            ++names;
            previous = pos;
        }
        sa[n1 + pos / 2] = names - 1;
    }
    for (int32_t i = n - 1, j = n - 1; i >= n1; --i)
        if (sa[i] >= 0)
            sa[j--] = sa[i];

    // Sort the reduced string, recursively while names repeat.
    int32_t* s1 = sa + n - n1;
    int32_t* sa1 = sa;
    if (names < n1) {
        suffixArray(s1, sa1, n1, names - 1);
    } else {
        for (int32_t i = 0; i < n1; ++i)
            sa1[s1[i]] = i;
    }

    // Place the sorted leftmost-S suffixes and induce the rest from them.
    getBuckets(counts, bucket, k, true);
    for (int32_t i = 1, j = 0; i < n; ++i)
        if (leftmostSmaller(i))
            s1[j++] = i;
    for (int32_t i = 0; i < n1; ++i)
        sa1[i] = s1[sa1[i]];
    std::fill(sa + n1, sa + n, -1);
    for (int32_t i = n1 - 1; i >= 0; --i) {
        const int32_t j = sa[i];
        sa[i] = -1;
        sa[--bucket[s[j]]] = j;
    }
    induceLarger(t, sa, s, counts, bucket, n, k);
    induceSmaller(t, sa, s, counts, bucket, n, k);
}

// Eight-byte steps the comparison sort may take per position before it gives up.
constexpr uint64_t kStepsPerPosition = 24;
// Blocks at least this long go to induced sorting at once when their two-byte
// buckets are this crowded (the mean bucket size seen from a position): their
// comparisons would run long. Random bytes give about 15, prose a few hundred,
// program code and repetitive text thousands.
constexpr int32_t kLongBlock = 1024;
constexpr uint64_t kCrowdedBuckets = 1000;
constexpr int32_t kKeyBytes = 2;
// Bytes of each rotation after its bucket key that are sorted as one number
// first, above the position (blocks hold fewer than 2^24 bytes).
constexpr int32_t kPrefixBytes = 5;
constexpr uint64_t kPrefixMask = ~uint64_t(0) << 24;
constexpr int32_t kMaxComparedBlock = 1 << 24;

struct TooRepetitive
{
};

uint64_t loadBigEndian64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// False when the block proved too repetitive for comparisons.
bool sortByComparison(ByteSpan block, std::vector<int32_t>& order, uint64_t stepsPerPosition)
{
    const auto n = int32_t(block.size());
    // The block repeated, so that a rotation reads straight on past its end;
    // bytes past the rotation's length repeat it and so never decide wrongly.
    std::vector<uint8_t> text;
    text.reserve(size_t(2 * n + 32));
    while (text.size() < size_t(2 * n + 32))
        text.insert(text.end(), block.begin(),
            block.begin() + std::min<ptrdiff_t>(n, 2 * n + 32 - ptrdiff_t(text.size())));
    const uint8_t* t = text.data();
    std::vector<int32_t> starts(65537, 0);
    for (int32_t i = 0; i < n; ++i)
        ++starts[size_t(t[i] << 8 | t[i + 1]) + 1];
    for (size_t k = 1; k < starts.size(); ++k)
        starts[k] += starts[k - 1];
    std::vector<int32_t> next(starts.begin(), starts.end() - 1);
    for (int32_t i = 0; i < n; ++i)
        order[size_t(next[size_t(t[i] << 8 | t[i + 1])]++)] = i;

    uint64_t budget = stepsPerPosition * uint64_t(n);
    auto deeper = [t, n, &budget](int32_t a, int32_t b) {
        for (int32_t k = kKeyBytes + kPrefixBytes; k < n; k += 8) {
            if (budget-- == 0)
                throw TooRepetitive();
            const uint64_t x = loadBigEndian64(t + a + k);
            const uint64_t y = loadBigEndian64(t + b + k);
            if (x != y)
                return x < y;
        }
        return false;
    };
    // Each position with the five bytes after its key above it: sorting these
    // numbers orders the bucket by those bytes, equal ones by position.
    std::vector<uint64_t> keyed;
    try {
        for (size_t bucket = 0; bucket + 1 < starts.size(); ++bucket) {
            int32_t* first = order.data() + starts[bucket];
            const int32_t count = starts[bucket + 1] - starts[bucket];
            if (count < 2)
                continue;
            keyed.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i)
                keyed[size_t(i)]
                    = (loadBigEndian64(t + first[i] + kKeyBytes) & kPrefixMask) | uint64_t(first[i]);
            std::sort(keyed.begin(), keyed.end());
            for (int32_t i = 0; i < count;) {
                const uint64_t prefix = keyed[size_t(i)] & kPrefixMask;
                int32_t j = i + 1;
                while (j < count && (keyed[size_t(j)] & kPrefixMask) == prefix)
                    ++j;
                for (int32_t k = i; k < j; ++k)
                    first[k] = int32_t(keyed[size_t(k)] & ~kPrefixMask);
                if (j - i > 1)
                    std::sort(first + i, first + j, deeper);
                i = j;
            }
        }
    } catch (const TooRepetitive&) {
        return false;
    }
    return true;
}

bool crowded(ByteSpan block)
{
    std::vector<uint32_t> counts(65536, 0);
    const size_t n = block.size();
    for (size_t i = 0; i + 1 < n; ++i)
        ++counts[size_t(block[i] << 8 | block[i + 1])];
    ++counts[size_t(block[n - 1] << 8 | block[0])];
    uint64_t sum = 0;
    for (uint32_t c : counts)
        sum += uint64_t(c) * c;
    return sum > kCrowdedBuckets * n;
}

// The shortest pattern the block repeats: its length, or n when there is none.
int32_t primitivePeriod(ByteSpan block)
{
    const auto n = int32_t(block.size());
    std::vector<int32_t> divisors;
    for (int32_t d = 1; d * d <= n; ++d) {
        if (n % d == 0) {
            divisors.push_back(d);
            divisors.push_back(n / d);
        }
    }
    std::sort(divisors.begin(), divisors.end());
    for (int32_t d : divisors)
        if (d < n && std::memcmp(block.data(), block.data() + d, size_t(n - d)) == 0)
            return d;
    return n;
}

// Where the smallest rotation of u starts.
int32_t smallestRotation(ByteSpan u)
{
    const auto n = int32_t(u.size());
    int32_t i = 0, j = 1, k = 0;
    auto at = [&](int32_t x) { return u[size_t(x < n ? x : x - n)]; };
    while (i < n && j < n && k < n) {
        const uint8_t a = at(i + k);
        const uint8_t b = at(j + k);
        if (a == b) {
            ++k;
            continue;
        }
        if (a > b)
            i += k + 1;
        else
            j += k + 1;
        if (i == j)
            ++j;
        k = 0;
    }
    return std::min(i, j);
}

// Sorts the rotations of a block made of `copies` repeats of u, which repeats
// no shorter pattern itself, through the suffixes of u's smallest rotation.
void sortThroughSuffixes(ByteSpan u, int32_t copies, std::vector<int32_t>& order)
{
    const auto p = int32_t(u.size());
    const int32_t shift = smallestRotation(u);
    std::vector<uint16_t> text(size_t(p) + 1);
    for (int32_t i = 0; i < p; ++i)
        text[size_t(i)] = uint16_t(u[size_t((i + shift) % p)] + 1);
    text[size_t(p)] = 0;
    std::vector<int32_t> sa(size_t(p) + 1);
    suffixArray(text.data(), sa.data(), p + 1, 256);
    size_t row = 0;
    for (int32_t i = 1; i <= p; ++i) {
        const int32_t start = (sa[size_t(i)] + shift) % p;
        for (int32_t c = copies; c-- > 0;)
            order[row++] = start + c * p;
    }
}

// The suffixes of b + b cut to the block's length, for short repeating blocks.
void sortAsDoubledSuffixes(ByteSpan block, std::vector<int32_t>& order)
{
    const auto n = int32_t(block.size());
    const int32_t doubled = 2 * n + 1;
    std::vector<uint16_t> text(static_cast<size_t>(doubled));
    for (int32_t i = 0; i < 2 * n; ++i)
        text[size_t(i)] = uint16_t(block[size_t(i % n)] + 1);
    text[size_t(2 * n)] = 0;
    std::vector<int32_t> sa(static_cast<size_t>(doubled));
    suffixArray(text.data(), sa.data(), doubled, 256);
    size_t row = 0;
    for (int32_t start : sa)
        if (start < n)
            order[row++] = start;
}

} // namespace

void SortRotations(ByteSpan block, std::vector<int32_t>& order)
{
    const auto n = int32_t(block.size());
    order.resize(size_t(n));
    if (n <= 1) {
        order.assign(size_t(n), 0);
        return;
    }
    const int32_t period = primitivePeriod(block);
    if (period < n && n < kLongBlock) {
        if (!sortByComparison(block, order, kStepsPerPosition))
            sortAsDoubledSuffixes(block, order);
        return;
    }
    if (period < n) {
        sortThroughSuffixes(block.first(size_t(period)), n / period, order);
        return;
    }
    if (n < kMaxComparedBlock && !(n >= kLongBlock && crowded(block))
        && sortByComparison(block, order, kStepsPerPosition))
        return;
    sortThroughSuffixes(block, 1, order);
}
