#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <unistd.h>

// A free loopback port (bound, read and released).
inline quint16 kzFreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A test server takes connections on the loopback port.
inline bool kzLoopbackAccepting(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(200);
}

// In `dir`: a test CA named `caName` (ca.crt, ca.key) and a certificate for
// 127.0.0.1 and localhost it signed (server.crt, server.key), by openssl.
// Each name's pair is made once per process and copied to every server that
// asks (two RSA keys took one to three seconds, paid by every test of a mail
// suite); a CA of another name is another pair, so trusting one CA never
// makes another's certificate trusted.
inline void kzMakeTestCertificates(const QDir &dir, const QString &caName)
{
    static QTemporaryDir made;
    const QDir cache(made.path() + QLatin1Char('/') + QString::fromLatin1(caName.toUtf8().toHex()));
    const QStringList files = {QStringLiteral("ca.crt"), QStringLiteral("ca.key"), QStringLiteral("server.crt"),
                               QStringLiteral("server.key")};
    if (!cache.exists(QStringLiteral("server.crt"))) {
        cache.mkpath(QStringLiteral("."));
        const auto run = [&](const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(cache.path());
            p.start(QStringLiteral("openssl"), args);
            p.waitForFinished(30000);
        };
        QFile ext(cache.filePath(QStringLiteral("san.ext")));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        ext.close();
        run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", QStringLiteral("/CN=") + caName,
             "-keyout", "ca.key", "-out", "ca.crt"});
        run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key", "-out",
             "server.csr"});
        run({"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-days", "2",
             "-extfile", "san.ext", "-out", "server.crt"});
    }
    for (const QString &file : files) {
        QFile::remove(dir.filePath(file));
        QFile::copy(cache.filePath(file), dir.filePath(file));
        // Copies keep the cache's permissions: the owner writes, as openssl
        // left the files in the server's folder before.
        QFile::setPermissions(dir.filePath(file), QFile::permissions(cache.filePath(file)) | QFileDevice::WriteOwner);
    }
}

// The clients of this process trust the test CA made in `dir`.
inline void kzTrustTestCa(const QDir &dir)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(QSslCertificate::fromPath(dir.filePath(QStringLiteral("ca.crt"))));
    QSslConfiguration::setDefaultConfiguration(config);
}

// A real Dovecot serving POP3 from a private folder: passwd-file users,
// Maildir, a plain and a TLS listener on free loopback ports, a certificate
// from a test CA that the client is told to trust. Run as root, the
// mailboxes belong to `mail`, since Dovecot refuses uid 0. A wrong password
// is answered at once, not after Dovecot's two seconds against guessing.
class KzDovecot
{
public:
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("dovecot")).isEmpty(); }

    explicit KzDovecot(const QStringList &users)
    {
        m_root = std::make_unique<QTemporaryDir>();
        const QDir dir(m_root->path());
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        for (const char *sub : {"run", "state", "home"})
            dir.mkpath(QString::fromLatin1(sub));
        makeCertificates();
        QFile passwd(dir.filePath(QStringLiteral("passwd")));
        passwd.open(QIODevice::WriteOnly);
        for (const QString &user : users) {
            passwd.write(QStringLiteral("%1:{PLAIN}secret-%1\n").arg(user).toUtf8());
            for (const char *sub : {"new", "cur", "tmp"})
                dir.mkpath(QStringLiteral("home/%1/Maildir/%2").arg(user, QString::fromLatin1(sub)));
        }
        passwd.close();
        plainPort = kzFreeLoopbackPort();
        tlsPort = kzFreeLoopbackPort();
        const bool root = ::getuid() == 0;
        const QString me = root ? QStringLiteral("mail") : QString::fromLocal8Bit(qgetenv("USER"));
        const QString internal = root ? QStringLiteral("dovecot") : me;
        const QString login = root ? QStringLiteral("dovenull") : me;
        QFile conf(dir.filePath(QStringLiteral("dovecot.conf")));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral(R"(base_dir = %1/run
state_dir = %1/state
log_path = %1/dovecot.log
protocols = pop3
first_valid_uid = 1
first_valid_gid = 1
pop3_uidl_format = %u
listen = 127.0.0.1
ssl = yes
ssl_cert = <%1/server.crt
ssl_key = <%1/server.key
disable_plaintext_auth = no
auth_mechanisms = plain
auth_failure_delay = 0
default_internal_user = %2
default_login_user = %3
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u %1/passwd
}
userdb {
  driver = static
  args = uid=%4 gid=%4 home=%1/home/%u
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    address = 127.0.0.1
    port = %5
  }
  inet_listener pop3s {
    address = 127.0.0.1
    port = %6
    ssl = yes
  }
}
service anvil {
  chroot =
  # No growing wait for this address after a wrong password: the tests'
  # next logins would sleep through it.
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
)")
                       .arg(dir.path(), internal, login, me)
                       .arg(plainPort)
                       .arg(tlsPort)
                       .toUtf8());
        conf.close();
        if (root)
            QProcess::execute(
                QStringLiteral("chown"),
                {QStringLiteral("-R"), QStringLiteral("mail:mail"), dir.filePath(QStringLiteral("home"))});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), conf.fileName()});
        m_process.waitForStarted(5000);
        for (int i = 0; i < 100 && !kzLoopbackAccepting(plainPort); ++i)
            QThread::msleep(100);
    }

    ~KzDovecot()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    bool running() const { return m_process.state() == QProcess::Running && kzLoopbackAccepting(plainPort); }
    QString log() const
    {
        QFile f(QDir(m_root->path()).filePath(QStringLiteral("dovecot.log")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()) + QString::fromUtf8(const_cast<QProcess &>(m_process).readAll());
    }

    // A mail put into the user's Maildir/new exactly as given.
    void deliver(const QString &user, const QByteArray &raw)
    {
        const QString path = QDir(m_root->path())
                                 .filePath(QStringLiteral("home/%1/Maildir/new/%2.M%3P1.kztest")
                                               .arg(user)
                                               .arg(1700000000 + m_serial)
                                               .arg(m_serial));
        ++m_serial;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(raw);
        f.close();
        if (::getuid() == 0)
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("mail:mail"), path});
    }
    // Many mails at once, each as given (one change of owner for all).
    void deliverAll(const QString &user, const QList<QByteArray> &raws)
    {
        const QDir dir(QDir(m_root->path()).filePath(QStringLiteral("home/%1/Maildir/new").arg(user)));
        for (const QByteArray &raw : raws) {
            QFile f(dir.filePath(QStringLiteral("%1.M%2P1.kztest").arg(1700000000 + m_serial).arg(m_serial)));
            ++m_serial;
            f.open(QIODevice::WriteOnly);
            f.write(raw);
        }
        if (::getuid() == 0)
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("mail:mail"), dir.path()});
    }
    // The mails the server holds for the user (new and seen).
    int stored(const QString &user) const
    {
        const QDir dir(m_root->path());
        int n = 0;
        for (const char *sub : {"new", "cur"})
            n += int(QDir(dir.filePath(QStringLiteral("home/%1/Maildir/%2").arg(user, QString::fromLatin1(sub))))
                         .entryList(QDir::Files)
                         .size());
        return n;
    }
    static QString password(const QString &user) { return QStringLiteral("secret-") + user; }
    // The user's Maildir (an SMTP server of the tests delivers into it).
    QString maildir(const QString &user) const
    {
        return QDir(m_root->path()).filePath(QStringLiteral("home/%1/Maildir").arg(user));
    }

    // Makes the client of this process trust the test CA.
    void trustTestCa() const { kzTrustTestCa(QDir(m_root->path())); }

    quint16 plainPort = 0;
    quint16 tlsPort = 0;

private:
    void makeCertificates()
    {
        const QDir dir(m_root->path());
        kzMakeTestCertificates(dir, QStringLiteral("KzTest CA"));
        QFile::setPermissions(dir.filePath(QStringLiteral("server.key")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    std::unique_ptr<QTemporaryDir> m_root;
    QProcess m_process;
    int m_serial = 0;
};

// The mail tests' client: logged in as the system user on the road of the
// test, with the mail store.
