/*
 * Asks a web service for an address and digs it out of the marked text in the answer.
 * kzAskAddressService runs the steps in order: build the URL, fetch the body while blocking the
 * caller, unwrap the text between the marks, take what follows "ip:". A failure at any step ends
 * as an empty string, so the caller cannot tell a timeout from a refusal.
 */
#include "common/protocol/KzAddressService.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

QUrl kzAddressServiceUrl(const QString &baseUrl, const QString &path, const KzQueryItems &query)
{
    QString base = baseUrl.trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QUrl url(base + path);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    if (!query.isEmpty()) {
        QString text;
        // Keys and values are encoded one by one, so a separator inside a value cannot split the
        // query: "a&b" is sent as a%26b.
        for (const auto &[key, value] : query) {
            if (!text.isEmpty())
                text += QLatin1Char('&');
            text += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        url.setQuery(text, QUrl::StrictMode);
    }
    return url;
}

std::optional<QString> kzAddressServiceGet(const QUrl &url, int timeoutMs)
{
    if (!url.isValid())
        return std::nullopt;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    // The answer is a short marked text: a service that sends more is cut
    // off at the cap, so it can neither fill the memory nor hold the check.
    reply->setReadBufferSize(kzAddressServiceMaxBodyBytes);
    QByteArray body;
    bool capped = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Each read asks only for the room left, so body never grows past the cap. Reaching it ends
    // the wait.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->read(kzAddressServiceMaxBodyBytes - body.size());
        if (body.size() >= kzAddressServiceMaxBodyBytes) {
            capped = true;
            loop.quit();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // Waits for the cap, the end of the reply or the timeout, whichever comes first. User input is
    // held back meanwhile, but other events still run, so code on this thread can be entered
    // during the wait.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::optional<QString> result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A capped reply may still be running, so its HTTP status decides: a long error page is
    // dropped, a long 2xx body is kept.
    if (capped)
        capped = status >= 200 && status < 300;
    if (capped || (reply->isFinished() && reply->error() == QNetworkReply::NoError)) {
        if (!capped)
            body += reply->read(kzAddressServiceMaxBodyBytes - body.size());
        result = QString::fromUtf8(body);
    }
    reply->abort();
    reply->deleteLater();
    return result;
}

QString kzAddressServiceMarkedText(const QString &response)
{
    const qsizetype open = response.indexOf(QLatin1String("rsl:"));
    const qsizetype close = response.indexOf(QLatin1String(":rsl"));
    if (open < 0 || close < 0)
        return QString();
    const qsizetype start = open + 4;
    // The marks can overlap: in "rsl:rsl" the closing one is found at 3, before the text start at
    // 4, and the result is empty.
    return close >= start ? response.mid(start, close - start) : QString();
}

QString kzParseAddressServiceAnswer(const QString &response)
{
    const QString result = kzAddressServiceMarkedText(response);
    if (!result.contains(QLatin1String("result:true")))
        return QString();
    const qsizetype ip = result.indexOf(QLatin1String("ip:"));
    // Takes everything up to the closing mark, so the address has to be the last field.
    return ip < 0 ? QString() : result.mid(ip + 3);
}

QString kzAskAddressService(const QString &baseUrl, const QString &userName, const QString &password, int timeoutMs)
{
    const QUrl url = kzAddressServiceUrl(baseUrl, QStringLiteral("CSTransferService.aspx"),
                                         {{QStringLiteral("ot"), QStringLiteral("get")},
                                          {QStringLiteral("un"), userName.trimmed()},
                                          {QStringLiteral("pw"), password.trimmed()}});
    const std::optional<QString> body = kzAddressServiceGet(url, timeoutMs);
    return body ? kzParseAddressServiceAnswer(*body).trimmed() : QString();
}
