#include "common/packet/KzRowTable.h"

#include <QtEndian>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KZ_UTF8_BY_VECTORS 1
#endif

// A packet's texts are most of its bytes, and every one is checked on the way
// in (a decoded packet, a fetched column): the check runs thirty-two bytes a
// step where the processor has AVX2, sixteen where it has SSSE3, by looking up
// what each pair of neighbouring bytes may be (the method of Keiser and
// Lemire); elsewhere by words. Which one runs is asked of the processor once.
// Sixty-four bytes that are all ASCII (a memo, a code, a Latin name) skip
// the look-ups.

namespace {

// E0 and ED lead three bytes whose second byte has a narrower range.
inline bool narrowLead(uchar c)
{
    return c == 0xE0 || c == 0xED;
}
// Texts are mostly ASCII runs and three-byte characters (Chinese): both have
// a path of their own, the rarer forms go through the general checks.
bool validByWords(const char *data, qsizetype n)
{
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    const uchar *p = reinterpret_cast<const uchar *>(data);
    const uchar *const end = p + n;
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            // An ASCII run: whole words at a time. Within Chinese text the
            // next character is looked at straight away.
            while (end - p >= 16) {
                quint64 a, b;
                std::memcpy(&a, p, 8);
                std::memcpy(&b, p + 8, 8);
                if ((a | b) & kHigh)
                    break;
                p += 16;
            }
            if (end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, 8);
                if (!(word & kHigh)) {
                    p += 8;
                    continue;
                }
            }
            if (p < end && *p < 0x80)
                ++p;
            continue;
        }
        if (c >= 0xE0 && c <= 0xEF) {
            // A run of Chinese: two characters a word while both have the
            // form of three bytes and neither leads with E0 or ED (whose
            // second bytes are narrower: those go one at a time below).
            const uchar *const runStart = p;
            // Four characters a step while the run is long: two words that
            // overlap by two bytes.
            while (end - p >= 14) {
                const quint64 a = qFromLittleEndian<quint64>(p);
                const quint64 b = qFromLittleEndian<quint64>(p + 6);
                if (((a & 0xC0C0F0C0C0F0ULL) != 0x8080E08080E0ULL) | ((b & 0xC0C0F0C0C0F0ULL) != 0x8080E08080E0ULL))
                    break;
                if (narrowLead(p[0]) | narrowLead(p[3]) | narrowLead(p[6]) | narrowLead(p[9]))
                    break;
                p += 12;
            }
            while (end - p >= 8) {
                const quint64 word = qFromLittleEndian<quint64>(p);
                if ((word & 0xC0C0F0C0C0F0ULL) != 0x8080E08080E0ULL)
                    break;
                const uchar first = p[0], second = p[3];
                if (first == 0xE0 || first == 0xED || second == 0xE0 || second == 0xED)
                    break;
                p += 6;
            }
            if (p != runStart)
                continue;
            // Three bytes: not overlong (E0 needs A0..BF), no surrogates (ED
            // needs 80..9F).
            if (end - p < 3)
                return false;
            const uchar b1 = p[1];
            if ((b1 & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
                return false;
            if ((c == 0xE0 && b1 < 0xA0) || (c == 0xED && b1 > 0x9F))
                return false;
            p += 3;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || (p[1] & 0xC0) != 0x80)
                return false;
            p += 2;
            continue;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            // Four bytes: not overlong (F0 needs 90..BF), nothing beyond
            // U+10FFFF (F4 needs 80..8F).
            if (end - p < 4)
                return false;
            const uchar b1 = p[1];
            if ((b1 & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
                return false;
            if ((c == 0xF0 && b1 < 0x90) || (c == 0xF4 && b1 > 0x8F))
                return false;
            p += 4;
            continue;
        }
        return false; // a continuation byte, an overlong lead (C0, C1) or beyond U+10FFFF
    }
    return true;
}

#ifdef KZ_UTF8_BY_VECTORS

// The faults a byte and the one before it can show, one bit each; a step's
// three table look-ups agree on a bit only where that fault is there.
constexpr uchar kTooShort = 1 << 0;  // a lead byte not followed by a continuation
constexpr uchar kTooLong = 1 << 1;   // a continuation after ASCII
constexpr uchar kOverlong3 = 1 << 2; // E0 80..9F
constexpr uchar kTooLarge = 1 << 3;  // beyond U+10FFFF
constexpr uchar kSurrogate = 1 << 4; // ED A0..BF
constexpr uchar kOverlong2 = 1 << 5; // C0, C1
constexpr uchar kTooLarge1000 = 1 << 6;
constexpr uchar kOverlong4 = 1 << 6; // F0 80..8F
constexpr uchar kTwoConts = 1 << 7;  // two continuations: right only as a third or fourth byte
constexpr uchar kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("ssse3"))) inline __m128i table(const uchar (&t)[16])
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(t));
}

// What the high nibble of a byte says of the faults it may begin, the low
// nibble the same, and the high nibble of the byte after it.
constexpr uchar kFirstHigh[16] = { // 0_______: ASCII
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    // 10______: a continuation
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,
    // 1100____, 1101____: two bytes
    kTooShort | kOverlong2, kTooShort,
    // 1110____: three bytes
    kTooShort | kOverlong3 | kSurrogate,
    // 1111____: four bytes
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
constexpr uchar kFirstLow[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,   // ____0000
                                 kCarry | kOverlong2,                             // ____0001
                                 kCarry,                                          // ____0010
                                 kCarry,                                          // ____0011
                                 kCarry | kTooLarge,                              // ____0100
                                 kCarry | kTooLarge | kTooLarge1000,              // ____0101
                                 kCarry | kTooLarge | kTooLarge1000,              // ____0110
                                 kCarry | kTooLarge | kTooLarge1000,              // ____0111
                                 kCarry | kTooLarge | kTooLarge1000,              // ____1000
                                 kCarry | kTooLarge | kTooLarge1000,              // ____1001
                                 kCarry | kTooLarge | kTooLarge1000,              // ____1010
                                 kCarry | kTooLarge | kTooLarge1000,              // ____1011
                                 kCarry | kTooLarge | kTooLarge1000,              // ____1100
                                 kCarry | kTooLarge | kTooLarge1000 | kSurrogate, // ____1101
                                 kCarry | kTooLarge | kTooLarge1000,              // ____1110
                                 kCarry | kTooLarge | kTooLarge1000};             // ____1111
constexpr uchar kSecondHigh[16] = {
    // 0_______: ASCII after the byte before
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    // 1000____
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    // 1001____
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    // 101_____
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    // 11______: a lead byte after the byte before
    kTooShort, kTooShort, kTooShort, kTooShort};

// The faults of the sixteen bytes `in`, with `prev` the sixteen before them.
__attribute__((target("ssse3"))) inline __m128i faultsOf(__m128i in, __m128i prev)
{
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i prev1 = _mm_alignr_epi8(in, prev, 15);
    const __m128i firstHigh = _mm_shuffle_epi8(table(kFirstHigh), _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble));
    const __m128i firstLow = _mm_shuffle_epi8(table(kFirstLow), _mm_and_si128(prev1, nibble));
    const __m128i secondHigh = _mm_shuffle_epi8(table(kSecondHigh), _mm_and_si128(_mm_srli_epi16(in, 4), nibble));
    const __m128i pairs = _mm_and_si128(_mm_and_si128(firstHigh, firstLow), secondHigh);
    // A byte two after a three- or four-byte lead, or three after a four-byte
    // one, must be a continuation after a continuation, and only such a byte
    // may be: the top bit of each says which, and they must agree.
    const __m128i prev2 = _mm_alignr_epi8(in, prev, 14);
    const __m128i prev3 = _mm_alignr_epi8(in, prev, 13);
    const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(char(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(char(0xF0 - 0x80)));
    const __m128i mustFollow = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
    return _mm_xor_si128(mustFollow, pairs);
}

// Moves the last `n` (0 to 15) of sixteen bytes to the front, zeros behind.
__attribute__((target("ssse3"))) inline __m128i lastBytes(__m128i sixteen, qsizetype n)
{
    static constexpr uchar kFrom[32] = {0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,
                                        11,   12,   13,   14,   15,   0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                        0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    return _mm_shuffle_epi8(sixteen, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kFrom + 16 - n)));
}

// The last fewer than thirty-two bytes, after `prev` and the faults so far.
// `readable` marks where the bytes that may be read begin, at or before `data`.
__attribute__((target("ssse3"))) inline bool restValid(const char *readable, const char *data, qsizetype n,
                                                       __m128i prev, __m128i faults)
{
    if (n >= 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
        faults = _mm_or_si128(faults, faultsOf(in, prev));
        prev = in;
        data += 16;
        n -= 16;
    }
    // The rest comes behind zeros, so that a character cut short by the end
    // meets a zero and shows as too short (with no rest, the zeros still
    // close the last step's). Where sixteen bytes ending with the rest may be
    // read, they are shifted into place; else the rest is copied, which costs
    // more (the copy's stores must reach the load).
    __m128i last;
    if (data - readable + n >= 16) {
        last = lastBytes(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + n - 16)), n);
    } else {
        alignas(16) char tail[16] = {};
        std::memcpy(tail, data, size_t(n));
        last = _mm_load_si128(reinterpret_cast<const __m128i *>(tail));
    }
    faults = _mm_or_si128(faults, faultsOf(last, prev));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(faults, _mm_setzero_si128())) == 0xFFFF;
}

// Where the last bytes of `prev` begin a character that must go on past
// them: its last byte a lead of two bytes or more, the one before a lead of
// three or more, the one before that a lead of four. After such bytes, bytes
// that are all ASCII are a fault; after any others they are none.
__attribute__((target("ssse3"))) inline __m128i unfinished(__m128i prev)
{
    const __m128i below = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, char(0xF0 - 1),
                                        char(0xE0 - 1), char(0xC0 - 1));
    return _mm_subs_epu8(prev, below);
}

__attribute__((target("ssse3"))) bool validByVectors(const char *readable, const char *data, qsizetype n)
{
    __m128i prev = _mm_setzero_si128();
    __m128i faults = _mm_setzero_si128();
    // Most texts are runs of ASCII: sixty-four bytes that are all ASCII need
    // no look-ups, only a look at how the bytes before them end.
    for (; n >= 64; data += 64, n -= 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 48));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) {
            faults = _mm_or_si128(faults, unfinished(prev));
        } else {
            faults = _mm_or_si128(faults, _mm_or_si128(faultsOf(a, prev), faultsOf(b, a)));
            faults = _mm_or_si128(faults, _mm_or_si128(faultsOf(c, b), faultsOf(d, c)));
        }
        prev = d;
    }
    for (; n >= 32; data += 16, n -= 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
        faults = _mm_or_si128(faults, faultsOf(in, prev));
        prev = in;
    }
    return restValid(readable, data, n, prev, faults);
}

// The same thirty-two bytes a step. The look-ups and shifts of AVX2 work
// within each half of sixteen, so the bytes before a step's second half are
// its first half and those before its first the previous step's second.
__attribute__((target("avx2"))) inline __m256i table2(const uchar (&t)[16])
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
}

__attribute__((target("avx2"))) inline __m256i faultsOf(__m256i in, __m256i prev)
{
    // Per half: the sixteen bytes before it.
    const __m256i before = _mm256_permute2x128_si256(prev, in, 0x21);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i prev1 = _mm256_alignr_epi8(in, before, 15);
    const __m256i firstHigh =
        _mm256_shuffle_epi8(table2(kFirstHigh), _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
    const __m256i firstLow = _mm256_shuffle_epi8(table2(kFirstLow), _mm256_and_si256(prev1, nibble));
    const __m256i secondHigh =
        _mm256_shuffle_epi8(table2(kSecondHigh), _mm256_and_si256(_mm256_srli_epi16(in, 4), nibble));
    const __m256i pairs = _mm256_and_si256(_mm256_and_si256(firstHigh, firstLow), secondHigh);
    const __m256i prev2 = _mm256_alignr_epi8(in, before, 14);
    const __m256i prev3 = _mm256_alignr_epi8(in, before, 13);
    const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i mustFollow = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(mustFollow, pairs);
}

__attribute__((target("avx2"))) inline __m256i unfinished(__m256i prev)
{
    const __m256i below =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
    return _mm256_subs_epu8(prev, below);
}

__attribute__((target("avx2"))) bool validByWideVectors(const char *readable, const char *data, qsizetype n)
{
    __m256i prev = _mm256_setzero_si256();
    __m256i faults = _mm256_setzero_si256();
    for (; n >= 64; data += 64, n -= 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + 32));
        if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0)
            faults = _mm256_or_si256(faults, unfinished(prev));
        else
            faults = _mm256_or_si256(faults, _mm256_or_si256(faultsOf(a, prev), faultsOf(b, a)));
        prev = b;
    }
    for (; n >= 32; data += 32, n -= 32) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data));
        faults = _mm256_or_si256(faults, faultsOf(in, prev));
        prev = in;
    }
    // The rest sixteen bytes a step, after the last half read.
    return restValid(readable, data, n, _mm256_extracti128_si256(prev, 1),
                     _mm_or_si128(_mm256_castsi256_si128(faults), _mm256_extracti128_si256(faults, 1)));
}

const bool kHasSsse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

#endif

} // namespace

bool kzIsValidUtf8(const char *data, qsizetype n)
{
    return kzIsValidUtf8Within(data, data, n);
}

bool kzIsValidUtf8Within(const char *readable, const char *data, qsizetype n)
{
    if (n == 0)
        return true;
#ifdef KZ_UTF8_BY_VECTORS
    if (kHasAvx2)
        return validByWideVectors(readable, data, n);
    if (kHasSsse3)
        return validByVectors(readable, data, n);
#else
    Q_UNUSED(readable);
#endif
    return validByWords(data, n);
}

bool kzIsValidUtf8ByWords(const char *data, qsizetype n)
{
    return validByWords(data, n);
}

bool kzHasUtf8Method(KzUtf8Method method)
{
    switch (method) {
    case KzUtf8Method::Words: return true;
#ifdef KZ_UTF8_BY_VECTORS
    case KzUtf8Method::Vectors16: return kHasSsse3;
    case KzUtf8Method::Vectors32: return kHasAvx2;
#else
    case KzUtf8Method::Vectors16:
    case KzUtf8Method::Vectors32: return false;
#endif
    }
    return false;
}

bool kzIsValidUtf8By(KzUtf8Method method, const char *readable, const char *data, qsizetype n)
{
    if (n == 0 || !kzHasUtf8Method(method))
        return n == 0 || kzIsValidUtf8Within(readable, data, n);
    switch (method) {
    case KzUtf8Method::Words: break;
#ifdef KZ_UTF8_BY_VECTORS
    case KzUtf8Method::Vectors16: return validByVectors(readable, data, n);
    case KzUtf8Method::Vectors32: return validByWideVectors(readable, data, n);
#else
    case KzUtf8Method::Vectors16:
    case KzUtf8Method::Vectors32: break;
#endif
    }
    return validByWords(data, n);
}
