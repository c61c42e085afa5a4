#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

// A small POP3 server on the test's main thread, only for what a real
// server will not do on demand: cut the connection in the middle of the k-th
// RETR, or stop answering there. Deletions take effect at QUIT, as on a real
// server.
class KzPop3StandIn : public QObject
{
public:
    enum class AtRetr { Cut, Stall };

    explicit KzPop3StandIn(QList<QByteArray> mails) : m_mails(std::move(mails))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                s->write("+OK stand-in ready\r\n");
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // The RETR (counted over all connections, from 1) that misbehaves.
    void misbehaveAt(int retr, AtRetr how)
    {
        m_badRetr = retr;
        m_how = how;
    }
    // The ids still on the server.
    QStringList remaining() const
    {
        QStringList out;
        for (int i = 0; i < m_mails.size(); ++i)
            if (!m_gone.contains(i))
                out << uid(i);
        return out;
    }
    static QString uid(int index) { return QStringLiteral("s%1").arg(index + 1); }

private:
    // The messages of this session: numbered from 1 over those not gone.
    QList<int> listing() const
    {
        QList<int> out;
        for (int i = 0; i < m_mails.size(); ++i)
            if (!m_gone.contains(i))
                out << i;
        return out;
    }
    void serve(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 2);
            const QList<QByteArray> words = line.split(' ');
            const QByteArray verb = words.value(0).toUpper();
            const QList<int> list = m_lists.value(s, listing());
            m_lists[s] = list;
            const int n = words.value(1).toInt();
            if (verb == "UIDL") {
                QByteArray out = "+OK\r\n";
                for (int i = 0; i < list.size(); ++i)
                    out += QByteArray::number(i + 1) + ' ' + uid(list[i]).toLatin1() + "\r\n";
                s->write(out + ".\r\n");
            } else if (verb == "CAPA") {
                // An older server: no capabilities, so no commands in a row.
                s->write("-ERR unknown command\r\n");
            } else if (verb == "LIST" && words.size() == 1) {
                QByteArray out = "+OK\r\n";
                for (int i = 0; i < list.size(); ++i)
                    out += QByteArray::number(i + 1) + ' ' + QByteArray::number(m_mails[list[i]].size()) + "\r\n";
                s->write(out + ".\r\n");
            } else if (verb == "LIST") {
                s->write("+OK " + QByteArray::number(n) + ' ' + QByteArray::number(m_mails[list[n - 1]].size())
                         + "\r\n");
            } else if (verb == "RETR") {
                ++m_retrs;
                const QByteArray &mail = m_mails[list[n - 1]];
                if (m_retrs == m_badRetr) {
                    s->write("+OK\r\n" + mail.left(mail.size() / 2));
                    if (m_how == AtRetr::Cut) {
                        s->flush();
                        s->disconnectFromHost();
                    }
                    return;
                }
                s->write("+OK\r\n" + mail + (mail.endsWith("\r\n") ? "" : "\r\n") + ".\r\n");
            } else if (verb == "DELE") {
                m_deleted[s].insert(list[n - 1]);
                s->write("+OK\r\n");
            } else if (verb == "QUIT") {
                m_gone.unite(m_deleted.value(s));
                s->write("+OK bye\r\n");
                s->disconnectFromHost();
                return;
            } else {
                s->write("+OK\r\n");
            }
        }
    }

    QTcpServer m_server;
    QList<QByteArray> m_mails;
    QSet<int> m_gone;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QTcpSocket *, QList<int>> m_lists;
    QHash<QTcpSocket *, QSet<int>> m_deleted;
    int m_retrs = 0;
    int m_badRetr = -1;
    AtRetr m_how = AtRetr::Cut;
};
