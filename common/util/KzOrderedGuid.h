#pragma once

#include <QString>

// A new GUID as 36 upper-case characters without braces (the form of
// NewGUIDText, KzUtils.h) whose text sorts after every one this process
// made before (a millisecond clock, a counter within the millisecond, then
// 62 random bits: the time-ordered layout, version 7). For work that inserts
// many keys at once: new keys land at the end of a key index instead of all
// over it, so a commit writes a few index pages rather than one per row.
QString NewOrderedGUIDText();
