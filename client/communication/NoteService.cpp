/*
 * Sends one SOAP request per operation over HTTP and turns the answer into a typed value or a
 * thrown Failure. The operations name their parameters and hand them to call(), which posts what
 * envelope() builds, waits in a local event loop and gives the received bytes to resultOf(). Where
 * a number or a flag is expected, asInteger() or asBoolean() converts the result text. An object
 * holds just endpoint, namespace and timeout, so no state passes from one call to the next.
 */
#include "client/communication/NoteService.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"

namespace {

const QString kSoapNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Marked as not returning, like badReply(), so that a function with a result can end in one of
// them without a return statement.
[[noreturn]] void transport()
{
    throw NoteServiceSoap::Failure(NoteServiceSoap::FailureKind::Transport, kzUiText("NoteManagerForm_ServerError"));
}

[[noreturn]] void badReply()
{
    throw NoteServiceSoap::Failure(NoteServiceSoap::FailureKind::BadReply, kzUiText("NoteManagerForm_BadReply"));
}

} // namespace

NoteServiceSoap::NoteServiceSoap(const QUrl &endpoint, const QString &nameSpace, int timeoutMs)
    : m_endpoint(endpoint), m_namespace(nameSpace), m_timeoutMs(timeoutMs)
{
}

// Without DM_DataAccessForm both strings stay empty and the object is still built. The endpoint is
// judged in call(), which then throws NotConfigured.
NoteServiceSoap NoteServiceSoap::fromSettings()
{
    QString url, ns;
    if (DM_DataAccessForm) {
        DM_DataAccessForm->userConfigValue(QStringLiteral("NoteServiceURL"), &url);
        DM_DataAccessForm->userConfigValue(QStringLiteral("NoteServiceNamespace"), &ns);
    }
    return NoteServiceSoap(QUrl(url.trimmed()), ns.trimmed());
}

QByteArray NoteServiceSoap::envelope(const QString &operation, const QList<QPair<QString, QString>> &parameters) const
{
    QByteArray body;
    QXmlStreamWriter w(&body);
    w.writeStartDocument();
    w.writeNamespace(kSoapNs, QStringLiteral("soap"));
    w.writeStartElement(kSoapNs, QStringLiteral("Envelope"));
    w.writeStartElement(kSoapNs, QStringLiteral("Body"));
    // The start tag of Body is still open here, so the declaration lands on it. The operation and
    // its parameters then need no prefix, while Envelope and Body keep theirs.
    w.writeDefaultNamespace(m_namespace);
    w.writeStartElement(m_namespace, operation);
    for (const auto &p : parameters)
        w.writeTextElement(m_namespace, p.first, p.second);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return body;
}

QString NoteServiceSoap::resultOf(const QString &operation, const QByteArray &body)
{
    // An empty body is its own kind: nothing came back.
    if (body.trimmed().isEmpty())
        transport();
    QXmlStreamReader r(body);
    // Counts the open elements: Envelope is 1, Body 2, <Op>Response or Fault 3, <Op>Result 4.
    // Matching on depth as well as name keeps an equally named element elsewhere from being taken
    // for the result.
    int depth = 0;
    bool envelope = false, inBody = false, inResponse = false;
    QString fault;
    bool inFault = false;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = r.name();
            if (depth == 1) {
                if (name != QLatin1String("Envelope") || r.namespaceUri() != kSoapNs)
                    badReply();
                envelope = true;
            } else if (depth == 2 && name == QLatin1String("Body") && r.namespaceUri() == kSoapNs) {
                inBody = true;
            } else if (inBody && depth == 3 && name == QLatin1String("Fault")) {
                inFault = true;
            } else if (inFault && name == QLatin1String("faultstring")) {
                // Text only: an element inside is no fault text of this
                // service (and reading nested elements as text recurses).
                fault = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (r.hasError())
                    badReply();
                // readElementText() has already consumed the end tag, so the loop never sees it.
                // Without this step the end of Fault would arrive at depth 4 and the check for
                // depth 3 would miss it.
                --depth;
            } else if (inBody && depth == 3 && name == operation + QLatin1String("Response")) {
                inResponse = true;
            } else if (inResponse && depth == 4 && name == operation + QLatin1String("Result")) {
                // Every answer of this service is a text: a result with
                // elements inside is not one of its answers, however deep
                // they nest.
                const QString result = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (r.hasError())
                    badReply();
                return result;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            // Thrown at the end of Fault, not at faultstring, so that the text has been read
            // wherever it stands inside. A fault without text gets the general message but keeps
            // its kind.
            if (inFault && depth == 3)
                throw Failure(FailureKind::Fault,
                              fault.trimmed().isEmpty() ? kzUiText("NoteManagerForm_BadReply") : fault);
            if (depth == 3)
                inResponse = false;
            --depth;
        }
    }
    // Reached when the XML breaks off or turns malformed inside Fault: it still counts as a fault,
    // with the text read so far.
    if (inFault)
        throw Failure(FailureKind::Fault, fault.trimmed().isEmpty() ? kzUiText("NoteManagerForm_BadReply") : fault);
    Q_UNUSED(envelope);
    badReply();
}

QString NoteServiceSoap::call(const QString &operation, const QList<QPair<QString, QString>> &parameters)
{
    // Without an endpoint nothing is tried: the user hears that no service
    // is set and where it is set, not that the network is down.
    if (!m_endpoint.isValid() || m_endpoint.isEmpty()
        || (m_endpoint.scheme() != QLatin1String("http") && m_endpoint.scheme() != QLatin1String("https")))
        throw Failure(FailureKind::NotConfigured, kzUiText("NoteManagerForm_NoService"));
    // Lives for this one call and owns the reply, so everything needed from the reply is copied
    // out before the function returns.
    QNetworkAccessManager manager;
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // Namespace and operation are joined without a separator: "urn:a:" and "SendSM" give
    // "urn:a:SendSM" in quotes. The configured namespace must bring its own final delimiter.
    request.setRawHeader("SOAPAction", '"' + (m_namespace + operation).toUtf8() + '"');
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = manager.post(request, envelope(operation, parameters));
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > MostReplyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A bound the transfer timeout cannot miss (a peer trickling bytes).
    QTimer::singleShot(m_timeoutMs + 1000, &loop, [reply] { reply->abort(); });
    // Leaving out user input keeps a click from starting a second call while this one waits;
    // timers and network events still run. Every end, abort() included, arrives as finished and
    // quits the loop.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!tooLarge)
        body += reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    // The size is checked again because the last readAll() above may have crossed the limit.
    // Exactly 1048576 bytes still pass.
    if (tooLarge || body.size() > MostReplyBytes)
        badReply();
    // A fault comes with status 500 and its envelope; other failures without
    // a body are the transport's.
    if (error != QNetworkReply::NoError && (status == 0 || body.trimmed().isEmpty()))
        transport();
    return resultOf(operation, body);
}

// Accepts surrounding blanks, so " 12 " gives 12. Empty text, other characters or a number beyond
// int, such as 2147483648, end as BadReply.
int NoteServiceSoap::asInteger(const QString &, const QString &value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        badReply();
    return n;
}

// The comparison is exact after trimming: "True" or "1" is a BadReply, not a false.
bool NoteServiceSoap::asBoolean(const QString &, const QString &value)
{
    const QString v = value.trimmed();
    if (v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("false"))
        return false;
    badReply();
}

int NoteServiceSoap::GetNoteLen(const QString &UserName, const QString &PassWord)
{
    return asInteger(QStringLiteral("GetNoteLen"),
                     call(QStringLiteral("GetNoteLen"),
                          {{QStringLiteral("UserName"), UserName}, {QStringLiteral("PassWord"), PassWord}}));
}

// Returns the service's text as it came; judging it is left to the caller. A Transport failure
// does not prove that nothing was sent, since the request may have arrived before the answer was
// lost.
QString NoteServiceSoap::SendSM(const QString &UserName, const QString &PassWord, const QString &pMobileList,
                                const QString &szContent)
{
    return call(QStringLiteral("SendSM"),
                {{QStringLiteral("UserName"), UserName},
                 {QStringLiteral("PassWord"), PassWord},
                 {QStringLiteral("pMobileList"), pMobileList},
                 {QStringLiteral("szContent"), szContent}});
}

int NoteServiceSoap::QueryAccount(const QString &UserName, const QString &PassWord)
{
    return asInteger(QStringLiteral("QueryAccount"),
                     call(QStringLiteral("QueryAccount"),
                          {{QStringLiteral("UserName"), UserName}, {QStringLiteral("PassWord"), PassWord}}));
}

// A false is the service's own answer and returns normally; failures of the call are thrown. The
// quoted names become XML element names, where case counts, so their uneven capitals must stay.
bool NoteServiceSoap::ChangePassword(const QString &UserName, const QString &OldPassWord, const QString &NewPassword)
{
    return asBoolean(QStringLiteral("ChangePassword"),
                     call(QStringLiteral("ChangePassword"),
                          {{QStringLiteral("UserName"), UserName},
                           {QStringLiteral("OldPassWord"), OldPassWord},
                           {QStringLiteral("NewPassword"), NewPassword}}));
}

bool NoteServiceSoap::ChangeUnderwrite(const QString &UserName, const QString &PassWord, const QString &Underwrite)
{
    return asBoolean(QStringLiteral("ChangeUnderwrite"),
                     call(QStringLiteral("ChangeUnderwrite"),
                          {{QStringLiteral("UserName"), UserName},
                           {QStringLiteral("PassWord"), PassWord},
                           {QStringLiteral("Underwrite"), Underwrite}}));
}

QString NoteServiceSoap::GetUnderwrite(const QString &UserName, const QString &PassWord)
{
    return call(QStringLiteral("GetUnderwrite"),
                {{QStringLiteral("UserName"), UserName}, {QStringLiteral("PassWord"), PassWord}});
}
