/*
 * Plays the server side of an HTTP/1.1 SOAP exchange for tests. The bytes of a connection gather
 * in a buffer of its own until the head and the body that Content-Length announces are there; the
 * request then goes into `requests`, and `respond`, or else `answer`, decides whether a reply is
 * sent, the connection closed or the client left waiting. Reply bodies can be built with result()
 * and fault(). The answer has to be set before the client calls.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A small SOAP service on a free loopback port, in the test's thread (the
// client waits with the events running): it records each request (headers
// and body) and answers with what the test set, by operation when given.
class KzNoteServiceStub : public QObject
{
public:
    struct Request
    {
        QByteArray head;
        QByteArray body;
        QByteArray soapAction() const
        {
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("soapaction:"))
                    return line.mid(11).trimmed();
            return {};
        }
    };
    enum class Mode { Reply, Close, Hang };
    struct Answer
    {
        Mode mode = Mode::Reply;
        int status = 200;
        QByteArray body;
    };

    KzNoteServiceStub()
    {
        // Port 0 lets the system choose a free port; port() reads it back for url().
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/NoteService.asmx").arg(port()); }

    // The result element of an operation's answer.
    static QByteArray result(const QString &op, const QString &value)
    {
        // The two-argument arg() fills all places in one pass, so a "%1" inside the value stays as
        // it is.
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                   "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><%1Response "
                   "xmlns=\"http://kz.test/\"><%1Result>%2</%1Result></%1Response></soap:Body></soap:Envelope>")
            .arg(op, value.toHtmlEscaped())
            .toUtf8();
    }
    static QByteArray fault(const QString &text)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                              "<faultcode>soap:Server</faultcode><faultstring>%1</faultstring></soap:Fault></soap:Body>"
                              "</soap:Envelope>")
            .arg(text.toHtmlEscaped())
            .toUtf8();
    }

    Answer answer;
    // An answer computed from the request (overrides `answer` when set).
    std::function<Answer(const Request &)> respond;
    QList<Request> requests;

private:
    void serve(QTcpSocket *s)
    {
        // Shared with the readyRead handler, since a request may arrive in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            *buffer += s->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            // Stays 0 without a Content-Length line: the request is then complete at the end of
            // its head.
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The 4 is the blank line "\r\n\r\n": with the head ending at 200 and a length of 300,
            // 504 bytes must be there.
            if (buffer->size() < end + 4 + length)
                return;
            const Request r{head, buffer->mid(end + 4, length)};
            buffer->clear();
            requests << r;
            const Answer a = respond ? respond(r) : answer;
            if (a.mode == Mode::Close) {
                s->disconnectFromHost();
                return;
            }
            // The socket stays open and silent, so only the client can end the wait.
            if (a.mode == Mode::Hang)
                return;
            s->write(QStringLiteral("HTTP/1.1 %1 %2\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                                    "%3\r\nConnection: close\r\n\r\n")
                         .arg(a.status)
                         .arg(a.status == 200 ? QStringLiteral("OK") : QStringLiteral("Internal Server Error"))
                         .arg(a.body.size())
                         .toLatin1());
            s->write(a.body);
            // Closes only after the pending bytes are written, so the body is not cut short.
            s->disconnectFromHost();
        });
    }
    QTcpServer m_server;
};
