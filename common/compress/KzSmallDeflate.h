#pragma once

#include <cstddef>

// Deflate for the small blocks most calls send (a request, a few rows): the
// same zlib format and level-9 header (78 DA) as large blocks, without their
// cost. A level-9 compressor clears half a megabyte of match tables before
// every input however small, which made compressing a 100-byte request the
// dearest step of a small call. Here the input is matched greedily against
// itself through a small hash (a couple of kilobytes to clear) and written
// with the fixed Huffman codes, or as a stored block where that is smaller.
// Up to a kilobyte the fixed codes lose a few percent at most against
// dynamic ones, whose own tables take some 60 bytes to describe; larger
// blocks of a few rows go to libdeflate's fastest level (KzCompress).

// The largest input kzSmallDeflate takes.
constexpr std::size_t kzSmallDeflateLimit = 1024;

// Room the output of an input of n bytes may need (a stored block).
constexpr std::size_t kzSmallDeflateBound(std::size_t n)
{
    return 2 + 5 + n + 4; // zlib header, stored-block header, data, Adler-32
}

// Writes the zlib stream of `in` (n bytes, 1 to kzSmallDeflateLimit) to `out`,
// which has room for kzSmallDeflateBound(n) bytes; returns the bytes written.
std::size_t kzSmallDeflate(const unsigned char *in, std::size_t n, unsigned char *out);
