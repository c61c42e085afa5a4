#pragma once

#include <QtGlobal>

#include <cstddef>
#include <thread>

// Heap settings for programs that load and free large results again and
// again: glibc gives the top of the heap back to the system as soon as 128 KB
// are free, and serves blocks from 128 KB up (up to 32 MB as it adapts) with
// a mapping of their own that is unmapped on free, so every list opened after
// a large one faults all its pages in again. Keeping up to 256 MB of freed
// heap and growing it in 16 MB steps lets the next result reuse the pages;
// blocks up to 32 MB come from the heap for the same reason. One arena for
// all threads: what a worker builds for the main thread (the start's data,
// long work's results) lands in the heap the main thread uses and keeps warm,
// instead of in an arena of the thread's own that adds its pages beside it.
// Call first thing in main(), before the first allocation that matters.
void kzTuneHeap();

// Maps in, on a worker thread, the first `bytes` of the heap that the next
// allocations will take. A start that touches its fresh heap one page at a
// time pays a fault for each (some 4,000 pages at the client's start, each a
// trap of its own), while one request maps them all at once and beside the
// start instead of in its way. Size it below what every start takes anyway:
// pages never used would only add to the process's memory. The thread ends
// by itself; the caller keeps it to join it. Call after kzTuneHeap (which
// keeps the top of the heap from being given back). On a kernel without
// MADV_POPULATE_WRITE (before Linux 5.14) nothing is mapped ahead.
std::jthread kzPrefaultHeap(std::size_t bytes);

// Heap settings for the application server, which must give back what a
// burst of clients took and keep warm what a run of large answers uses: one
// arena (every connection thread would otherwise keep an arena of its own,
// and the top of such an arena never goes back to the system by a trim), and
// neither blocks mapped apart nor the top given back on free below 32 MB and
// 256 MB, so that the next large answer reuses the pages of the last one.
// What goes back, and when, the server's heap trimmer decides (after an idle
// time). Call first thing in main().
void kzTuneServerHeap();

// Packets from this size on count as large answers (kzNoteLargeAnswer).
constexpr qint64 kzLargeAnswerBytes = 1024 * 1024;

// Answers from this size on (a list of some 50,000 rows) keep their memory
// for the heap trimmer's longer idle time: faulting such an answer's pages
// in afresh costs more than making it.
constexpr qint64 kzLongKeptAnswerBytes = 16 * 1024 * 1024;

// Notes that a large answer of `bytes` was made, and how many were so far
// (of them, how many from kzLongKeptAnswerBytes on): while they keep coming,
// the server's heap trimmer keeps their memory.
void kzNoteLargeAnswer(qint64 bytes = kzLargeAnswerBytes);
quint64 kzLargeAnswersNoted();
quint64 kzLongKeptAnswersNoted();
