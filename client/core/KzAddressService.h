#pragma once

#include <QString>

// The address service: an outside HTTP service that knows the public address
// of a customer's application server, asked by the server's account.

// Asks the service at `baseUrl` (http or https, ending with "/" or not) for the
// address stored under the account. An empty text when the service does not
// answer, refuses the account or the URL is not an http(s) URL.
QString kzAskAddressService(const QString &baseUrl, const QString &userName, const QString &password,
                            int timeoutMs = 15000);

// The address in a response: the text between the first "rsl:" and the first
// ":rsl" must contain "result:true"; the address is what follows its first
// "ip:". Empty otherwise.
QString kzParseAddressServiceAnswer(const QString &response);
