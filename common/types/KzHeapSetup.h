#pragma once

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
// burst of clients took: few arenas (each connection thread would otherwise
// keep an arena of its own, full of freed memory), blocks from 1 MB up in
// mappings of their own that go back to the system when freed, and the top
// of the heap returned beyond 8 MB. Call first thing in main().
void kzTuneServerHeap();
