#pragma once

#include <QtGlobal>

// Asks the kernel to back the whole 2 MB pages inside [data, data + bytes)
// with huge pages when they are first written. A packet of tens of megabytes
// is written once into fresh memory: page by page that is a fault every 4 KB
// (tens of thousands for a large list, each dearer on a virtual machine),
// with huge pages a few dozen. Only a hint: where the kernel has no huge page
// at hand, or declines, the pages come one by one as before. Only the whole
// huge pages inside the range are advised, and only for a range the caller
// fills whole and that is large enough to be a mapping of its own.
void kzAskForLargePages(char *data, qsizetype bytes);

// Makes the pages of [data, data + bytes) ready to be written, in one call
// rather than by a fault on each page as it is first written: on a virtual
// machine a fault on a 4 KB page costs some 12 microseconds, and the part of
// a large packet outside its whole huge pages (up to 2 MB at each end) is
// hundreds of them. Asks for huge pages first (kzAskForLargePages). For a
// range the caller fills whole; the bytes already there do not change. Only
// a hint: where the kernel declines, the pages come by faults as before.
void kzMakeReadyToFill(char *data, qsizetype bytes);

// The same for the whole of a mapping of the caller's own (mmap), of any
// size: no other allocation can ever be placed in it, so the advice leaves
// with it. The whole of it, so that it stays one mapping: advice on a part
// splits it in two, which mremap cannot then grow or move as one. The kernel
// backs the whole huge pages inside with huge pages.
void kzAskForLargePagesOfMapping(char *data, qsizetype bytes);
