#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

// A small stand-in for the outside managed server on 127.0.0.1: it speaks the
// data-block protocol, offers LoginManaged (user name and password) besides
// Login, GetVersion, GetData (the UI texts set) and Logout, and records the calls it received. It serves
// one connection at a time.
class ManagedTestServer
{
public:
    ManagedTestServer(QString userName, QString password, int versionAnswer = 2);
    ~ManagedTestServer();

    quint16 port() const { return m_port; }
    // From the first request of this kind on ("CreateObject", or a method
    // name such as "Login"), the server reads on and never answers: a server
    // that accepts and then hangs.
    void setSilentFrom(const QString &request) { m_silentFrom = request; }
    // The UI texts every read answers with (key and text); none by default.
    void setTexts(QList<QPair<QString, QString>> texts);
    QStringList calls() const;

private:
    void run();
    void serve(int socket);
    void record(const QString &call);
    QList<QPair<QString, QString>> texts() const;

    QString m_userName;
    QString m_password;
    int m_versionAnswer;
    QString m_silentFrom;
    QList<QPair<QString, QString>> m_texts;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QStringList m_calls;
    std::thread m_thread;
};
