#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

class QIODevice;

// zlib compression of what crosses the network. Both forms put the
// uncompressed length first (4 bytes, little-endian, signed) and a zlib
// stream (RFC 1950) after it:
//  - data blocks (TCP): level 9 (header 78 DA), written and read whole by
//    libdeflate, small ones (up to kzSmallDeflateLimit bytes) written by
//    kzSmallDeflate, those of a few rows (up to 4 KB) at libdeflate's
//    fastest level under the same header; a large one whose samples do not shrink at the fastest
//    level is written as stored deflate blocks (same header, read by any
//    zlib reader at the speed of a copy); a large compressible one is
//    deflated at level 9 by zlib in pieces on several threads, laid end to
//    end as one zlib stream; a large payload equal byte for byte to one
//    deflated a moment ago gets that one's form again (KzDeflateMemo); an
//    empty payload travels as is;
//  - streams (UDP): zlib's default level (header 78 9C), through zlib.
// Any zlib reader inflates our blocks, and we read any zlib writer's.
// Reading never trusts the length: a negative length, one above the limit, or
// a stream that inflates to more or fewer bytes than declared raises KzError
// before more than the limit is allocated. The routines may run on any thread
// and no call sees anything of an earlier one; each thread keeps what it has
// used (libdeflate's compressor, some 500 KB, and decompressor; zlib states,
// about 270 KB to deflate a stream, 40 KB to inflate) for its next call and
// frees it when the thread ends.

// Replaces a non-empty payload by its compressed form.
void CompressDataBlock(QByteArray &payload);
// Replaces a payload whose first four bytes give a length other than 0 by the
// inflated bytes; shorter payloads and a zero length are left alone.
void DecompressDataBlock(QByteArray &payload);

// The compressed form CompressDataBlock gives a large payload that does not
// shrink (stored deflate blocks), as pieces to be written one after the
// other: the bytes the form adds (length, zlib header, each block's five
// bytes, Adler-32) from `heads`, the payload's own bytes where the payload
// holds them. A sender writes the same bytes without making a copy of the
// payload. The pieces point into `heads` and the payload: both must outlive
// them.
struct KzStoredBlockForm
{
    struct Piece
    {
        const char *data = nullptr;
        qsizetype size = 0;
    };
    QByteArray heads;
    std::vector<Piece> pieces;
    qsizetype size = 0; // of the whole form
};
// Fills `form` and returns true when CompressDataBlock would store the
// payload; false (form untouched) when it would deflate it.
bool kzStoredDataBlockForm(const char *data, qsizetype size, KzStoredBlockForm &form);

// Writes the compressed form of the whole source (from its first byte) into
// the destination at its current position, then puts both at position 0.
void CompressStream(QIODevice &source, QIODevice &destination);
// Reads the compressed form from the start of the source and writes the
// inflated bytes into the destination at its current position, then puts the
// destination at position 0. A stored length of 0 is refused.
void DecompressStream(QIODevice &source, QIODevice &destination);

// The same on byte arrays.
QByteArray CompressStream(const QByteArray &source);
QByteArray DecompressStream(const QByteArray &source);

// The largest uncompressed length a reader accepts (default 256 MiB).
class KzCompressLimits
{
public:
    static qint64 maxInflatedSize();
    static void setMaxInflatedSize(qint64 bytes);
};
