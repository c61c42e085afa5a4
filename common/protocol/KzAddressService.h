#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

// The address service: an outside HTTP service that knows the public address
// of a customer's application server, kept under the server's account. The
// server asks it for its own public address and reports it; the client asks
// for the address stored under the account.

using KzQueryItems = QList<QPair<QString, QString>>;

// `path` on the service at `baseUrl` (http or https, ending with "/" or not),
// with the query items in order, every key and value percent-encoded, so no
// account text can add or change parameters. An invalid URL when `baseUrl` is
// not an http(s) URL.
QUrl kzAddressServiceUrl(const QString &baseUrl, const QString &path, const KzQueryItems &query = {});

// The most of a reply body that is read: the answer is a few dozen bytes.
inline constexpr qint64 kzAddressServiceMaxBodyBytes = 4096;

// A plain GET of `url`; the body as text (its first
// kzAddressServiceMaxBodyBytes, the rest never read), or no value when the
// request fails or takes longer than `timeoutMs`. Runs its own event loop, so it may be
// called on any thread that runs no other event loop work of its own.
std::optional<QString> kzAddressServiceGet(const QUrl &url, int timeoutMs);

// The text of a response between the first "rsl:" and the first ":rsl";
// empty when a marker is missing or the closing one comes first.
QString kzAddressServiceMarkedText(const QString &response);

// Asks the service at `baseUrl` for the address stored under the account. An
// empty text when the service does not answer, refuses the account or the URL
// is not an http(s) URL.
QString kzAskAddressService(const QString &baseUrl, const QString &userName, const QString &password,
                            int timeoutMs = 15000);

// The address in a response: the marked text must contain "result:true"; the
// address is what follows its first "ip:". Empty otherwise.
QString kzParseAddressServiceAnswer(const QString &response);
