#pragma once

#include <QByteArray>
#include <QtGlobal>

// The compressed forms of the last large payloads this process deflated,
// found again by their exact bytes. Every client's start asks the server for
// the same half megabyte of UI texts, and deflating it at level 9 took most
// of that answer's time, call after call, while the client waited. Only a
// payload equal byte for byte gets a kept form back, so nothing kept can be
// out of date: a changed row is a different payload. Threads share the memo.
namespace KzDeflateMemo {

// Smaller payloads deflate in a few milliseconds at most: not kept.
inline constexpr qsizetype MinSize = 64 * 1024;
// Payloads and their forms together; the least recently used go first.
inline constexpr qsizetype HeldMax = 8 * 1024 * 1024;

// The compressed form kept for exactly these bytes, or a null array.
QByteArray find(const char *data, qsizetype size);
// Keeps a copy of the payload with its compressed form (left alone when the
// two would take more than half of HeldMax).
void keep(const char *data, qsizetype size, const QByteArray &compressed);
// What the memo holds now, payloads and forms.
qsizetype heldBytes();

} // namespace KzDeflateMemo
