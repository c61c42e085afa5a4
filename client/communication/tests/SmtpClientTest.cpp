// The SMTP client against a real aiosmtpd on loopback: the three security
// modes and their mismatches, logins, a refused recipient that leaves the
// connection usable, dot-stuffing, a server that is not there and one that
// does not speak SMTP.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <memory>

#include "CommunicationFixture.h"
#include "SmtpServer.h"
#include "client/communication/SmtpClient.h"

namespace {

class SmtpClientServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!KzSmtpServer::available())
            return;
        server = new KzSmtpServer;
        server->trustTestCa();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "aiosmtpd is not installed";
        ASSERT_TRUE(server->running()) << server->log().toStdString();
    }
    static KzSmtpSettings settings(quint16 port, KzSmtpSecurity security, bool authenticate = true,
                                   const QString &password = QStringLiteral("secret-ann"))
    {
        KzSmtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.user = QStringLiteral("ann");
        s.password = password;
        s.authenticate = authenticate;
        s.security = security;
        s.timeoutMs = 3000;
        return s;
    }
    static inline KzSmtpServer *server = nullptr;
};

// A server that greets and then answers every line with text that is no
// SMTP reply.
class KzNonsenseServer : public QThread
{
public:
    explicit KzNonsenseServer(QByteArray greeting) : m_greeting(std::move(greeting))
    {
        port = kzFreeLoopbackPort();
        start();
        while (!m_listening)
            QThread::msleep(10);
    }
    ~KzNonsenseServer() override
    {
        m_stop = true;
        wait();
    }
    quint16 port = 0;

protected:
    void run() override
    {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost, port);
        m_listening = true;
        while (!m_stop) {
            if (!listener.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());
            peer->write(m_greeting);
            peer->flush();
            while (!m_stop && peer->state() == QAbstractSocket::ConnectedState) {
                if (peer->waitForReadyRead(50) && peer->canReadLine()) {
                    peer->readAll();
                    peer->write("what do you mean?\r\n");
                    peer->flush();
                }
            }
        }
    }

private:
    QByteArray m_greeting;
    std::atomic_bool m_listening{false}, m_stop{false};
};

} // namespace

TEST(SmtpSecurity, ByAccountAndSslSetting)
{
    struct Case
    {
        bool useSsl;
        const char *account;
        KzSmtpSecurity expected;
    } cases[] = {
        {false, "ann@gmail.com", KzSmtpSecurity::None},      {false, "ann@example.com", KzSmtpSecurity::None},
        {true, "ann@gmail.com", KzSmtpSecurity::StartTls},   {true, " ann@gmail.com ", KzSmtpSecurity::StartTls},
        {true, "ann@GMail.com", KzSmtpSecurity::Implicit}, // the domain is matched in its exact case
        {true, "gmail.com", KzSmtpSecurity::Implicit},     // only with the "@" in front
        {true, "ann@example.com", KzSmtpSecurity::Implicit}, {true, "ann", KzSmtpSecurity::Implicit},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kzSmtpSecurityFor(c.useSsl, QString::fromLatin1(c.account)), c.expected) << c.account;
}

TEST(SmtpDotStuffing, LinesEndInCrLfAndLeadingDotsAreDoubled)
{
    struct Case
    {
        QByteArray in, out;
    } cases[] = {
        {"a\r\nb\r\n", "a\r\nb\r\n.\r\n"},
        {"a\nb", "a\r\nb\r\n.\r\n"},
        {".\r\n..x\r\n.y", "..\r\n...x\r\n..y\r\n.\r\n"},
        {"a\r\n\r\n.", "a\r\n\r\n..\r\n.\r\n"},
        {"", ".\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KzSmtpClient::dotStuff(c.in), c.out) << c.in.toStdString();
}

TEST_F(SmtpClientServer, EachSecurityModeSendsAndAMismatchFails)
{
    struct Case
    {
        const char *name;
        quint16 port;
        KzSmtpSecurity security;
        bool works;
    } cases[] = {
        {"plain", server->plainPort, KzSmtpSecurity::None, true},
        {"implicit", server->tlsPort, KzSmtpSecurity::Implicit, true},
        {"starttls", server->startTlsPort, KzSmtpSecurity::StartTls, true},
        // STARTTLS asked where the server offers none: no fall-back to plain.
        {"starttls on plain", server->plainPort, KzSmtpSecurity::StartTls, false},
        {"implicit on plain", server->plainPort, KzSmtpSecurity::Implicit, false},
        {"plain on implicit", server->tlsPort, KzSmtpSecurity::None, false},
        // The server demands STARTTLS before AUTH.
        {"plain on starttls", server->startTlsPort, KzSmtpSecurity::None, false},
    };
    for (const Case &c : cases) {
        const qsizetype before = server->captured().size();
        KzSmtpClient client;
        bool sent = false;
        try {
            client.open(settings(c.port, c.security));
            client.send(QStringLiteral("ann@example.com"), {QStringLiteral("bob@example.com")},
                        "Subject: x\r\n\r\nhello\r\n");
            client.quit();
            sent = true;
        } catch (const KzSmtpError &e) {
            EXPECT_FALSE(e.text.isEmpty()) << c.name;
        }
        EXPECT_EQ(sent, c.works) << c.name;
        EXPECT_EQ(server->captured().size(), before + (c.works ? 1 : 0)) << c.name;
    }
    const auto last = server->captured().constLast();
    EXPECT_EQ(last.mailFrom, QStringLiteral("ann@example.com"));
    EXPECT_EQ(last.rcptTos, QStringList{QStringLiteral("bob@example.com")});
}

TEST_F(SmtpClientServer, AWrongPasswordIsALoginFailure)
{
    KzSmtpClient client;
    try {
        client.open(settings(server->plainPort, KzSmtpSecurity::None, true, QStringLiteral("wrong")));
        FAIL() << "logged in with a wrong password";
    } catch (const KzSmtpError &e) {
        EXPECT_EQ(e.kind, KzSmtpError::Kind::Login);
        EXPECT_FALSE(e.text.contains(QStringLiteral("wrong"))) << "the password is never shown";
    }
}

TEST_F(SmtpClientServer, ARefusedRecipientLeavesTheConnectionForTheNextMessage)
{
    const qsizetype before = server->captured().size();
    KzSmtpClient client;
    client.open(settings(server->plainPort, KzSmtpSecurity::None));
    try {
        client.send(QStringLiteral("ann@example.com"),
                    {QStringLiteral("bob@example.com"), QStringLiteral("refuse-me@example.com")}, "x\r\n");
        FAIL() << "a refused recipient was not reported";
    } catch (const KzSmtpError &e) {
        EXPECT_EQ(e.kind, KzSmtpError::Kind::Refused);
        EXPECT_EQ(e.address, QStringLiteral("refuse-me@example.com"));
        EXPECT_TRUE(e.text.contains(QStringLiteral("550")) || e.text.contains(QStringLiteral("rejected")))
            << e.text.toStdString();
    }
    ASSERT_TRUE(client.isOpen());
    client.send(QStringLiteral("ann@example.com"), {QStringLiteral("bob@example.com")}, ".hidden\r\nline\r\n");
    client.quit();
    const auto got = server->captured();
    ASSERT_EQ(got.size(), before + 1) << "the refused message must not go to the others";
    EXPECT_TRUE(got.constLast().data.startsWith(".hidden\r\nline")) << got.constLast().data.toStdString();
}

TEST_F(SmtpClientServer, AServerThatIsNotThereOrDoesNotSpeakSmtp)
{
    KzSmtpClient client;
    try {
        client.open(settings(kzFreeLoopbackPort(), KzSmtpSecurity::None));
        FAIL();
    } catch (const KzSmtpError &e) {
        EXPECT_EQ(e.kind, KzSmtpError::Kind::Connect);
    }
    for (const QByteArray &greeting : {QByteArray("hello there\r\n"), QByteArray("220 hi\r\n")}) {
        KzNonsenseServer nonsense(greeting);
        try {
            client.open(settings(nonsense.port, KzSmtpSecurity::None));
            FAIL() << greeting.toStdString();
        } catch (const KzSmtpError &e) {
            EXPECT_EQ(e.kind, KzSmtpError::Kind::Protocol) << e.text.toStdString();
        }
        EXPECT_FALSE(client.isOpen());
    }
}

TEST_F(SmtpClientServer, CancelEndsTheCommandUnderWay)
{
    // A server that greets and then keeps silent.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    std::atomic_bool cancelled{false};
    KzSmtpClient client;
    client.setCancelFlag(&cancelled);
    QThread *canceller = QThread::create([&] {
        QThread::msleep(300);
        cancelled = true;
    });
    canceller->start();
    KzSmtpSettings s = settings(silent.serverPort(), KzSmtpSecurity::None);
    s.timeoutMs = 30000;
    try {
        client.open(s);
        FAIL();
    } catch (const KzSmtpError &e) {
        EXPECT_EQ(e.kind, KzSmtpError::Kind::Cancelled);
    }
    canceller->wait();
    delete canceller;
}
