#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <unistd.h>

#include "Dovecot.h"

// A real SMTP server for the tests: aiosmtpd run by python3 from a private
// folder, as `mail` when the tests run as root. Four listeners on free
// loopback ports: plain, STARTTLS (required before AUTH), TLS from the first
// byte, with a certificate of a test CA the client is told to trust, and a
// plain one that offers no AUTH at all (it takes mail without a login).
// AUTH PLAIN and LOGIN against "secret-<user>" (user = the address's local
// part). A recipient whose local part begins with "refuse" gets 550; one
// beginning with "cut" has the connection cut after the message's data
// ("cutonce": only the first time), one beginning with "keepcut" has it kept
// and then the connection cut before the answer, and one beginning with
// "droponce" has the connection cut at its RCPT, the first time only.
// Every accepted message is kept as
// N.eml with N.json (envelope); a message to an address named in
// `maildirs` is also delivered into that Maildir.
class KzSmtpServer
{
public:
    static QString python() { return QStringLiteral("/usr/bin/python3"); }
    // Asked once per process: every test of a mail suite starts a server.
    static bool available()
    {
        static const bool installed =
            QProcess::execute(python(), {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")}) == 0;
        return installed;
    }

    explicit KzSmtpServer(const QHash<QString, QString> &maildirs = {}, bool authRequired = false)
    {
        m_root = std::make_unique<QTemporaryDir>();
        const QDir dir(m_root->path());
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        dir.mkpath(QStringLiteral("capture"));
        kzMakeTestCertificates(dir, QStringLiteral("KzTest SMTP CA"));
        // Free ports are only free when asked: another test may take one
        // before the server binds it, and the server then never comes up.
        // Fresh ports, a few times, before the test is told.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (launch(dir, maildirs, authRequired))
                break;
            stop();
        }
    }

    ~KzSmtpServer() { stop(); }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (m_process.waitForFinished(5000))
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    bool running() const { return m_process.state() == QProcess::Running && kzLoopbackAccepting(plainPort); }
    QString log() { return QString::fromUtf8(m_process.readAll()); }

    struct Captured
    {
        QString mailFrom;
        QStringList rcptTos;
        QByteArray data;
    };
    // The accepted messages, in the order they came.
    QList<Captured> captured() const
    {
        QList<Captured> out;
        const QDir dir(QDir(m_root->path()).filePath(QStringLiteral("capture")));
        for (int n = 1;; ++n) {
            QFile json(dir.filePath(QStringLiteral("%1.json").arg(n)));
            if (!json.open(QIODevice::ReadOnly))
                break;
            const QJsonObject o = QJsonDocument::fromJson(json.readAll()).object();
            QFile eml(dir.filePath(QStringLiteral("%1.eml").arg(n)));
            eml.open(QIODevice::ReadOnly);
            Captured c{o.value("mail_from").toString(), {}, eml.readAll()};
            for (const QJsonValue &v : o.value("rcpt_tos").toArray())
                c.rcptTos << v.toString();
            out << c;
        }
        return out;
    }

    void trustTestCa() const { kzTrustTestCa(QDir(m_root->path())); }

    quint16 plainPort = 0, startTlsPort = 0, tlsPort = 0, noAuthPort = 0;

private:
    static constexpr const char *kScript = R"PY(
import asyncio, json, os, ssl, sys, time
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

cfg = json.load(open(sys.argv[1]))
counter = {'n': 0, 'cut': set()}

def authenticator(server, session, envelope, mechanism, auth_data):
    if not isinstance(auth_data, LoginPassword):
        return AuthResult(success=False, handled=False)
    user = auth_data.login.decode('utf-8', 'replace')
    ok = auth_data.password.decode('utf-8', 'replace') == 'secret-' + user.split('@')[0]
    return AuthResult(success=ok, handled=False)

class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split('@')[0].startswith('refuse'):
            return '550 5.1.1 <%s>: Recipient address rejected' % address
        local = address.split('@')[0]
        if local.startswith('droponce') and address not in counter['cut']:
            counter['cut'].add(address)
            server.transport.abort()
            return '421 dropped'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        for a in envelope.rcpt_tos:
            local = a.split('@')[0]
            if local.startswith('cutonce') and a not in counter['cut']:
                counter['cut'].add(a)
                server.transport.abort()
                return '421 cut'
            if local.startswith('cut') and not local.startswith('cutonce'):
                server.transport.abort()
                return '421 cut'
        keep_then_cut = any(a.split('@')[0].startswith('keepcut') for a in envelope.rcpt_tos)
        counter['n'] += 1
        n = counter['n']
        with open(os.path.join(cfg['capture'], '%d.eml' % n), 'wb') as f:
            f.write(envelope.original_content)
        with open(os.path.join(cfg['capture'], '%d.json' % n), 'w') as f:
            json.dump({'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos}, f)
        for a in envelope.rcpt_tos:
            box = cfg['maildirs'].get(a)
            if box:
                name = '%d.M%dP%d.kzsmtp' % (int(time.time()), n, os.getpid())
                tmp = os.path.join(box, 'tmp', name)
                with open(tmp, 'wb') as f:
                    f.write(envelope.original_content)
                os.rename(tmp, os.path.join(box, 'new', name))
        if keep_then_cut:
            server.transport.abort()
        return '250 OK queued as %d' % n

ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cfg['cert'], cfg['key'])
common = dict(authenticator=authenticator, auth_required=cfg['auth_required'], hostname='127.0.0.1',
              decode_data=False, ready_timeout=20)
controllers = [
    Controller(Handler(), port=cfg['plain'], auth_require_tls=False, **common),
    Controller(Handler(), port=cfg['starttls'], tls_context=ctx, require_starttls=True, **common),
    Controller(Handler(), port=cfg['tls'], ssl_context=ctx, auth_require_tls=False, **common),
    Controller(Handler(), port=cfg['noauth'], hostname='127.0.0.1', decode_data=False, ready_timeout=20),
]
for c in controllers:
    c.start()
print('ready', flush=True)
# The test ends the server by closing its input: runuser, sent SIGTERM
# instead, waits two seconds before it kills its child, in every test.
sys.stdin.read()
os._exit(0)
)PY";

    bool launch(const QDir &dir, const QHash<QString, QString> &maildirs, bool authRequired)
    {
        plainPort = kzFreeLoopbackPort();
        startTlsPort = kzFreeLoopbackPort();
        tlsPort = kzFreeLoopbackPort();
        noAuthPort = kzFreeLoopbackPort();
        QJsonObject boxes;
        for (auto it = maildirs.begin(); it != maildirs.end(); ++it)
            boxes.insert(it.key(), it.value());
        QJsonObject config{{"plain", plainPort},
                           {"starttls", startTlsPort},
                           {"tls", tlsPort},
                           {"noauth", noAuthPort},
                           {"cert", dir.filePath(QStringLiteral("server.crt"))},
                           {"key", dir.filePath(QStringLiteral("server.key"))},
                           {"capture", dir.filePath(QStringLiteral("capture"))},
                           {"state", dir.filePath(QStringLiteral("state.json"))},
                           {"maildirs", boxes},
                           {"auth_required", authRequired}};
        QFile conf(dir.filePath(QStringLiteral("config.json")));
        conf.open(QIODevice::WriteOnly);
        conf.write(QJsonDocument(config).toJson());
        conf.close();
        QFile script(dir.filePath(QStringLiteral("server.py")));
        script.open(QIODevice::WriteOnly);
        script.write(kScript);
        script.close();
        const bool root = ::getuid() == 0;
        if (root)
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("mail:mail"), dir.path()});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        if (root)
            m_process.start(QStringLiteral("runuser"),
                            {QStringLiteral("-u"), QStringLiteral("mail"), QStringLiteral("--"), python(),
                             script.fileName(), conf.fileName()});
        else
            m_process.start(python(), {script.fileName(), conf.fileName()});
        m_process.waitForStarted(5000);
        const auto listening = [this] {
            return kzLoopbackAccepting(plainPort) && kzLoopbackAccepting(tlsPort) && kzLoopbackAccepting(startTlsPort)
                && kzLoopbackAccepting(noAuthPort);
        };
        for (int i = 0; i < 150 && m_process.state() == QProcess::Running && !listening(); ++i)
            QThread::msleep(100);
        return m_process.state() == QProcess::Running && listening();
    }

    std::unique_ptr<QTemporaryDir> m_root;
    QProcess m_process;
};
