#pragma once

#include <QString>
#include <QUrl>

// The web address a typed home page stands for: "http://" is added when the
// text names no scheme. Anything else (a file path, another scheme such as
// file: or javascript:, an address without a host) gives an invalid URL, so
// that only web pages are ever handed to the desktop.
QUrl kzWebAddress(const QString &text);
