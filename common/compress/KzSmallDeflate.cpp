#include "common/compress/KzSmallDeflate.h"

#include <libdeflate.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned MinMatch = 3;
constexpr unsigned MaxMatch = 258;
constexpr unsigned HashBits = 10;
constexpr unsigned ChainDepth = 16; // candidates tried per position
// A match this long is taken without looking for a longer one.
constexpr unsigned NiceMatch = 128;

// Huffman codes go into the stream most significant bit first, while the
// stream is filled from the low bits of each byte: they are written reversed.
constexpr std::uint32_t reversed(std::uint32_t code, unsigned bits)
{
    std::uint32_t out = 0;
    for (unsigned i = 0; i < bits; ++i)
        out |= ((code >> i) & 1u) << (bits - 1 - i);
    return out;
}

struct Code
{
    std::uint16_t bits = 0;
    std::uint8_t length = 0;
};

// The fixed literal/length code (RFC 1951, 3.2.6).
constexpr std::array<Code, 288> fixedLiteralCodes()
{
    std::array<Code, 288> codes{};
    for (unsigned v = 0; v < 288; ++v) {
        unsigned code, length;
        if (v < 144) {
            code = 0x30 + v;
            length = 8;
        } else if (v < 256) {
            code = 0x190 + (v - 144);
            length = 9;
        } else if (v < 280) {
            code = v - 256;
            length = 7;
        } else {
            code = 0xC0 + (v - 280);
            length = 8;
        }
        codes[v] = Code{std::uint16_t(reversed(code, length)), std::uint8_t(length)};
    }
    return codes;
}

constexpr std::array<std::uint16_t, 29> LengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> DistanceBase{1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                     33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The length-code index of each match length.
constexpr std::array<std::uint8_t, MaxMatch + 1> lengthSlots()
{
    std::array<std::uint8_t, MaxMatch + 1> slots{};
    for (unsigned length = MinMatch; length <= MaxMatch; ++length) {
        unsigned slot = 0;
        while (slot + 1 < LengthBase.size() && LengthBase[slot + 1] <= length)
            ++slot;
        slots[length] = std::uint8_t(slot);
    }
    return slots;
}

constexpr std::array<Code, 288> LiteralCodes = fixedLiteralCodes();
constexpr std::array<std::uint8_t, MaxMatch + 1> LengthSlots = lengthSlots();

// Distances 1-4 have a code each; above, each power of two is split in two codes.
unsigned distanceSlot(unsigned distance)
{
    const unsigned d = distance - 1;
    if (d < 4)
        return d;
    const unsigned top = 31u - unsigned(__builtin_clz(d));
    return 2 * top + ((d >> (top - 1)) & 1u);
}

constexpr std::array<std::uint8_t, 32> fixedDistanceCodes()
{
    std::array<std::uint8_t, 32> codes{};
    for (unsigned v = 0; v < 32; ++v)
        codes[v] = std::uint8_t(reversed(v, 5));
    return codes;
}
constexpr std::array<std::uint8_t, 32> DistanceCodes = fixedDistanceCodes();

// How many bytes from a and b agree, up to limit; eight at a time.
unsigned matchLength(const unsigned char *a, const unsigned char *b, unsigned limit)
{
    unsigned length = 0;
    while (length + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (const std::uint64_t diff = x ^ y)
            return length + unsigned(__builtin_ctzll(diff)) / 8; // the bytes are little-endian
        length += 8;
    }
    while (length < limit && a[length] == b[length])
        ++length;
    return length;
}

class BitWriter
{
public:
    explicit BitWriter(unsigned char *out) : m_out(out) {}

    // Whole bytes go out four at a time (a code is at most 15 bits and its
    // extra bits 13, so what is pending never outgrows the 64 bits).
    void put(std::uint32_t bits, unsigned count)
    {
        m_pending |= std::uint64_t(bits) << m_count;
        m_count += count;
        if (m_count >= 32) {
            const auto word = static_cast<std::uint32_t>(m_pending);
            const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                            static_cast<unsigned char>(word >> 16),
                                            static_cast<unsigned char>(word >> 24)};
            std::memcpy(m_out, bytes, 4);
            m_out += 4;
            m_pending >>= 32;
            m_count -= 32;
        }
    }

    // Pads the last byte; returns the end of what was written.
    unsigned char *finish()
    {
        for (; m_count > 0; m_count = m_count > 8 ? m_count - 8 : 0) {
            *m_out++ = static_cast<unsigned char>(m_pending);
            m_pending >>= 8;
        }
        m_pending = 0;
        return m_out;
    }

    unsigned char *position() const { return m_out; }

private:
    unsigned char *m_out;
    std::uint64_t m_pending = 0;
    unsigned m_count = 0;
};

// The hash of the three bytes at every position that has three, in one pass
// (each position's bytes are the last one's moved on by one).
void hashAll(const unsigned char *in, std::size_t hashed, std::uint16_t *hashes)
{
    if (hashed == 0)
        return;
    std::uint32_t v = std::uint32_t(in[0]) << 8 | std::uint32_t(in[1]) << 16;
    for (std::size_t at = 0; at < hashed; ++at) {
        v = v >> 8 | std::uint32_t(in[at + 2]) << 16;
        hashes[at] = std::uint16_t((v * 2654435761u) >> (32 - HashBits));
    }
}

void putLiteral(BitWriter &writer, unsigned value)
{
    writer.put(LiteralCodes[value].bits, LiteralCodes[value].length);
}

void putMatch(BitWriter &writer, unsigned length, unsigned distance)
{
    const unsigned slot = LengthSlots[length];
    putLiteral(writer, 257 + slot);
    if (LengthExtra[slot])
        writer.put(length - LengthBase[slot], LengthExtra[slot]);
    const unsigned dslot = distanceSlot(distance);
    writer.put(DistanceCodes[dslot], 5);
    if (DistanceExtra[dslot])
        writer.put(distance - DistanceBase[dslot], DistanceExtra[dslot]);
}

// One block with the fixed codes; returns its end. Matches reach back over
// the whole input, which is shorter than the 32 KB window.
unsigned char *fixedBlock(const unsigned char *in, std::size_t n, unsigned char *out)
{
    std::uint16_t head[1u << HashBits]; // position + 1 of the last 3 bytes with this hash
    std::uint16_t previous[kzSmallDeflateLimit];
    std::memset(head, 0, sizeof head);

    BitWriter writer(out);
    writer.put(1u | (1u << 1), 3); // last block, fixed codes
    const auto insert = [&](std::size_t at, unsigned h) {
        previous[at] = head[h];
        head[h] = std::uint16_t(at + 1);
    };
    // Positions from here on have no three bytes to hash.
    const std::size_t hashed = n >= MinMatch ? n - MinMatch + 1 : 0;
    std::uint16_t hashes[kzSmallDeflateLimit];
    hashAll(in, hashed, hashes);
    std::size_t at = 0;
    while (at < n) {
        unsigned bestLength = 0;
        std::size_t bestFrom = 0;
        unsigned h = 0;
        if (at < hashed) {
            h = hashes[at];
            const unsigned limit = unsigned(n - at < MaxMatch ? n - at : MaxMatch);
            unsigned depth = ChainDepth;
            for (std::uint16_t link = head[h]; link && depth; link = previous[link - 1], --depth) {
                const std::size_t from = link - 1u;
                // Only a candidate that reaches past the best so far can beat
                // it (bestLength < limit here: a match of the limit ends the search).
                if (in[from + bestLength] != in[at + bestLength])
                    continue;
                const unsigned length = matchLength(in + from, in + at, limit);
                if (length > bestLength) {
                    bestLength = length;
                    bestFrom = from;
                    if (length >= NiceMatch || length == limit)
                        break;
                }
            }
        }
        if (bestLength >= MinMatch) {
            putMatch(writer, bestLength, unsigned(at - bestFrom));
            insert(at, h);
            const std::size_t end = at + bestLength;
            for (++at; at < end; ++at)
                if (at < hashed)
                    insert(at, hashes[at]);
        } else {
            putLiteral(writer, in[at]);
            if (at < hashed)
                insert(at, h);
            ++at;
        }
    }
    putLiteral(writer, 256); // end of block
    return writer.finish();
}

unsigned char *storedBlock(const unsigned char *in, std::size_t n, unsigned char *out)
{
    *out++ = 0x01; // last block, stored
    *out++ = static_cast<unsigned char>(n & 0xFF);
    *out++ = static_cast<unsigned char>(n >> 8);
    *out++ = static_cast<unsigned char>(~n & 0xFF);
    *out++ = static_cast<unsigned char>((~n >> 8) & 0xFF);
    std::memcpy(out, in, n);
    return out + n;
}

} // namespace

std::size_t kzSmallDeflate(const unsigned char *in, std::size_t n, unsigned char *out)
{
    unsigned char *p = out;
    *p++ = 0x78; // deflate, 32 KB window
    *p++ = 0xDA; // level 9; the check bits make the pair a multiple of 31

    // Fixed codes take at most 9 bits a byte: the block fits this scratch
    // room whatever the input, and is kept only when smaller than stored.
    unsigned char scratch[kzSmallDeflateLimit * 9 / 8 + 16];
    const std::size_t fixedSize = std::size_t(fixedBlock(in, n, scratch) - scratch);
    if (fixedSize < 5 + n) {
        std::memcpy(p, scratch, fixedSize);
        p += fixedSize;
    } else {
        p = storedBlock(in, n, p);
    }

    const std::uint32_t check = libdeflate_adler32(1, in, n);
    for (int shift = 24; shift >= 0; shift -= 8)
        *p++ = static_cast<unsigned char>(check >> shift);
    return std::size_t(p - out);
}
