#pragma once

#include <QString>

// What an instant message may carry once it leaves the server: a receiver's
// chat room shows it as typed, so a sender must not be able to move the text
// around (a right-to-left override turns "\u202egnp.exe" into "exe.png"),
// break lines with a bare CR, ring a terminal with ESC or cut a log line with
// NUL. C0 controls go, a CR LF or lone CR becomes the one LF the memo writes,
// a tab stays; the bidirectional embeddings, overrides and isolates go, and
// so do lone surrogates, which no font draws and no code page holds.
QString kzCleanInstantMessage(const QString &text);
