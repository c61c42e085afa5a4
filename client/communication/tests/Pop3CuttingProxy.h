#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

// A relay on the test's main thread in front of a real POP3 server (the
// tests' Dovecot), for what the server will not do on demand: cut a session
// at a command the client sends, before the server sees it. A session cut
// before its QUIT carries out none of its DELE commands, as on any server.
class KzPop3CuttingProxy : public QObject
{
public:
    explicit KzPop3CuttingProxy(quint16 serverPort) : m_serverPort(serverPort)
    {
        m_listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_listener.nextPendingConnection())
                relay(client);
        });
    }
    quint16 port() const { return m_listener.serverPort(); }

    // The session is cut when the client sends its `nth` command `verb`
    // (counted over all sessions, from 1); `atCut` runs then, once both
    // ends are gone.
    void cutAt(const QByteArray &verb, int nth, std::function<void()> atCut = {})
    {
        m_verb = verb.toUpper();
        m_nth = nth;
        m_atCut = std::move(atCut);
    }
    int cuts() const { return m_cuts; }
    int sessions() const { return m_sessions; }

private:
    struct Session
    {
        QPointer<QTcpSocket> client, server;
        QByteArray fromClient; // not yet passed on (no whole line yet, or the server not there yet)
    };

    void relay(QTcpSocket *client)
    {
        ++m_sessions;
        auto session = std::make_shared<Session>();
        client->setParent(this);
        session->client = client;
        auto *server = new QTcpSocket(this);
        session->server = server;
        QObject::connect(server, &QTcpSocket::connected, this, [this, session] { pass(*session); });
        QObject::connect(server, &QTcpSocket::readyRead, this, [session] {
            if (session->client)
                session->client->write(session->server->readAll());
        });
        QObject::connect(client, &QTcpSocket::readyRead, this, [this, session] {
            session->fromClient += session->client->readAll();
            pass(*session);
        });
        auto end = [session] {
            if (session->client)
                session->client->disconnectFromHost();
            if (session->server)
                session->server->disconnectFromHost();
        };
        QObject::connect(client, &QTcpSocket::disconnected, this, end);
        QObject::connect(server, &QTcpSocket::disconnected, this, end);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
    }

    // Passes the client's whole lines on, up to the line that cuts.
    void pass(Session &session)
    {
        if (!session.server || session.server->state() != QAbstractSocket::ConnectedState)
            return;
        qsizetype end;
        while ((end = session.fromClient.indexOf("\r\n")) >= 0) {
            const QByteArray line = session.fromClient.left(end + 2);
            const QByteArray verb = line.trimmed().split(' ').value(0).toUpper();
            if (!m_verb.isEmpty() && verb == m_verb && ++m_seen == m_nth) {
                cut(session);
                return;
            }
            session.fromClient.remove(0, end + 2);
            session.server->write(line);
        }
    }

    void cut(Session &session)
    {
        ++m_cuts;
        session.fromClient.clear();
        // What went before reaches the server; then it sees the end of the
        // connection, not a QUIT.
        session.server->waitForBytesWritten(2000);
        session.server->disconnectFromHost();
        if (session.client)
            session.client->abort();
        if (m_atCut)
            m_atCut();
    }

    QTcpServer m_listener;
    quint16 m_serverPort;
    QByteArray m_verb;
    int m_nth = 0, m_seen = 0, m_cuts = 0, m_sessions = 0;
    std::function<void()> m_atCut;
};
