#pragma once

#include <QtGlobal>

// Heap settings for programs that load and free large results again and
// again: glibc gives the top of the heap back to the system as soon as 128 KB
// are free, and serves blocks from 128 KB up (up to 32 MB as it adapts) with
// a mapping of their own that is unmapped on free, so every list opened after
// a large one faults all its pages in again. Keeping up to 256 MB of freed
// heap and growing it in 16 MB steps lets the next result reuse the pages;
// blocks up to 32 MB come from the heap for the same reason. Call first thing
// in main(), before the first allocation that matters.
void kzTuneHeap();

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
