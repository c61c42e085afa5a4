/*
 * Asks an HTTP service for the address kept under an account and cuts that address out of the
 * reply. The request blocks its caller in a local event loop until the reply or the timeout, and
 * each kind of failure ends as an empty text.
 */
#include "client/core/KzAddressService.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

QString kzParseAddressServiceAnswer(const QString &response)
{
    // For "rsl:result:true ip:HOST:rsl", open is 0 and close is 23, so result becomes "result:true
    // ip:HOST" and the returned address is "HOST".
    const qsizetype open = response.indexOf(QLatin1String("rsl:"));
    const qsizetype close = response.indexOf(QLatin1String(":rsl"));
    if (open < 0 || close < 0)
        return QString();
    const qsizetype start = open + 4;
    // The two markers can share a colon: in "rsl:rsl" close is 3 but start is 4, which counts as
    // an empty result.
    const QString result = close >= start ? response.mid(start, close - start) : QString();
    if (!result.contains(QLatin1String("result:true")))
        return QString();
    const qsizetype ip = result.indexOf(QLatin1String("ip:"));
    return ip < 0 ? QString() : result.mid(ip + 3);
}

QString kzAskAddressService(const QString &baseUrl, const QString &userName, const QString &password,
                            int timeoutMs)
{
    QString base = baseUrl.trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QUrl url(base + QStringLiteral("CSTransferService.aspx"));
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QString();
    // Every value percent-encoded, so no account text can add parameters.
    url.setQuery(QStringLiteral("ot=get&un=") + QString::fromLatin1(QUrl::toPercentEncoding(userName.trimmed()))
                     + QStringLiteral("&pw=") + QString::fromLatin1(QUrl::toPercentEncoding(password.trimmed())),
                 QUrl::StrictMode);

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // Whichever comes first, finished or the timeout, quits the loop. User input is held back
    // meanwhile, so no click can re-enter the caller.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString answer;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
        answer = kzParseAddressServiceAnswer(QString::fromUtf8(reply->readAll()));
    reply->abort();
    reply->deleteLater();
    return answer.trimmed();
}
