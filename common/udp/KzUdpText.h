#pragma once

#include <QByteArray>
#include <QString>

// Texts inside datagrams (client IDs, user names, the relay account,
// addresses, instant messages) travel in code page 936 (GBK), the code page
// the clients of this road have always used. A text with a character that
// code page cannot hold is refused rather than sent with '?' in its place;
// bytes that are not valid GBK are refused on reading.
QByteArray kzUdpEncodeText(const QString &text); // KzError "文本中含有无法用GBK编码的字符"
QByteArray kzUdpEncodeTextOr(const QString &text, bool *ok);
QString kzUdpDecodeText(const QByteArray &bytes, bool *ok = nullptr);
