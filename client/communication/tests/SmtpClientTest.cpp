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

// Fixture for the tests that need the real server. One KzSmtpServer serves the whole suite, so
// what it captured in earlier tests is still in captured(); tests therefore note the size before
// they send and compare with that, not with a fixed count.
class SmtpClientServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Leaves `server` null, which SetUp() turns into a skip of each test.
        if (!KzSmtpServer::available())
            return;
        server = new KzSmtpServer;
        server->trustTestCa();
    }
    static void TearDownTestSuite()
    {
        delete server;
        // Nulled because SetUpTestSuite() may return without setting it: when the suite is run
        // again in the same process, SetUp() must not find the deleted server.
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "aiosmtpd is not installed";
        // A fatal failure in SetUp() keeps the test body from running, so a server that did not
        // start shows up here with its log and not as a row of connection errors.
        ASSERT_TRUE(server->running()) << server->log().toStdString();
    }
    // Account settings for a login that the real server accepts; a test changes just the part it
    // is about, such as the password or the security mode.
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

// A server that greets with `greeting` and answers each line from a script:
// `answer` gets the line (without its CR LF) and gives what to write back;
// an empty answer closes the connection. The lines of a message's data get
// no answer until its closing dot.
class KzScriptedSmtp : public QThread
{
public:
    // Returns once the server thread has passed its listen call, so a test can connect to `port`
    // straight away. `answer` is called on the server's thread, not on the test's.
    explicit KzScriptedSmtp(std::function<QByteArray(const QByteArray &)> answer,
                            QByteArray greeting = QByteArrayLiteral("220 scripted\r\n"))
        : m_answer(std::move(answer)), m_greeting(std::move(greeting))
    {
        // Must be set before start(), since run() reads it on the new thread.
        port = kzFreeLoopbackPort();
        start();
        while (!m_listening)
            QThread::msleep(10);
    }
    // run() looks at m_stop between waits of 50 ms, so it ends soon even with a client still
    // connected. The wait() is needed because the thread uses this object's members and a QThread
    // must not be destroyed while running.
    ~KzScriptedSmtp() override
    {
        m_stop = true;
        wait();
    }
    quint16 port = 0;

protected:
    void run() override
    {
        // Created here, not as a member, so that the listener and its sockets belong to the thread
        // that uses them. There is no event loop in this thread, hence the waitFor... calls.
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost, port);
        m_listening = true;
        while (!m_stop) {
            if (!listener.waitForNewConnection(50))
                continue;
            // Clients are served one after another. The socket is deleted at the end of the round,
            // before its parent, the listener, goes away.
            std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());
            peer->write(m_greeting);
            peer->flush();
            // True between a 354 answer and the closing dot; starts afresh for each connection.
            bool data = false;
            while (!m_stop && peer->state() == QAbstractSocket::ConnectedState) {
                // Looks at the buffer first, because waitForReadyRead() reports new data only and
                // a full line may already be there. The short wait lets the loop notice m_stop and
                // a closed connection.
                if (!peer->canReadLine() && !peer->waitForReadyRead(50))
                    continue;
                while (peer->canReadLine()) {
                    const QByteArray line = peer->readLine().trimmed();
                    if (data && line != ".")
                        continue;
                    // The closing dot is answered here and never reaches the script, so a script
                    // cannot choose the answer to the end of data.
                    const QByteArray reply = data ? QByteArray("250 queued\r\n") : m_answer(line);
                    // Only the start of the reply counts: "354 go ahead" switches to data, while
                    // "250 OK\r\n354 go ahead\r\n" does not. On the closing dot `data` is still
                    // true, so it becomes false again.
                    data = !data && reply.startsWith("354");
                    // The break leaves the inner loop only; the outer one then ends because the
                    // socket is no longer in ConnectedState.
                    if (reply.isEmpty()) {
                        peer->disconnectFromHost();
                        break;
                    }
                    peer->write(reply);
                    peer->flush();
                }
            }
        }
    }

private:
    std::function<QByteArray(const QByteArray &)> m_answer;
    QByteArray m_greeting;
    // Atomic because the test's thread and the server's thread both use them: run() sets
    // m_listening for the constructor, the destructor sets m_stop for run().
    std::atomic_bool m_listening{false}, m_stop{false};
};

} // namespace

TEST(SmtpSecurity, ByAccountAndSslSetting)
{
    // With SSL off the result is None whatever the account. With it on, "@gmail.com" gives
    // StartTls, also with blanks around the address, and the other accounts give Implicit, even
    // one without a domain.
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
    // In the third case the lines ".", "..x" and ".y" each gain one dot, the last one also gets
    // its missing CR LF, and the lone "." is added as the end mark. In the fourth, a body line "."
    // becomes "..", so it cannot be taken for the end of the message.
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
    // "plain on implicit" has both sides waiting, the client for a greeting and the server for a
    // TLS handshake, so the short timeout in settings() matters there.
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
        // Taken anew for each case, since the cases that work add to the same list.
        const qsizetype before = server->captured().size();
        KzSmtpClient client;
        bool sent = false;
        try {
            client.open(settings(c.port, c.security));
            client.send(QStringLiteral("ann@example.com"), {QStringLiteral("bob@example.com")},
                        "Subject: x\r\n\r\nhello\r\n");
            client.quit();
            // Reached only if open(), send() and quit() all return without throwing, so a failure
            // in any of the three leaves `sent` false.
            sent = true;
        } catch (const KzSmtpError &e) {
            EXPECT_FALSE(e.text.isEmpty()) << c.name;
        }
        EXPECT_EQ(sent, c.works) << c.name;
        // A mismatch must not only throw but also deliver nothing.
        EXPECT_EQ(server->captured().size(), before + (c.works ? 1 : 0)) << c.name;
    }
    // The newest message comes from the "starttls" case, the last one that works; the cases after
    // it add none.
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
        // Login, as opposed to Connect or Protocol, tells that the server was reached and turned
        // down the user or password.
        EXPECT_EQ(e.kind, KzSmtpError::Kind::Login);
        EXPECT_FALSE(e.text.contains(QStringLiteral("wrong"))) << "the password is never shown";
    }
}

TEST_F(SmtpClientServer, ARefusedRecipientLeavesTheConnectionForTheNextMessage)
{
    const qsizetype before = server->captured().size();
    KzSmtpClient client;
    client.open(settings(server->plainPort, KzSmtpSecurity::None));
    // The first recipient is acceptable and the second is not. send() must then give up the whole
    // message, so bob gets no copy either, and name the address that was refused.
    try {
        client.send(QStringLiteral("ann@example.com"),
                    {QStringLiteral("bob@example.com"), QStringLiteral("refuse-me@example.com")}, "x\r\n");
        FAIL() << "a refused recipient was not reported";
    } catch (const KzSmtpError &e) {
        EXPECT_EQ(e.kind, KzSmtpError::Kind::Refused);
        EXPECT_EQ(e.address, QStringLiteral("refuse-me@example.com"));
        // Either the reply code or the server's wording will do.
        EXPECT_TRUE(e.text.contains(QStringLiteral("550")) || e.text.contains(QStringLiteral("rejected")))
            << e.text.toStdString();
    }
    // Fatal, because the next send() needs this same connection.
    ASSERT_TRUE(client.isOpen());
    // The body starts with a dot on purpose: it is doubled on the way out and the server takes the
    // extra one off, so the captured data must start with a single dot again.
    client.send(QStringLiteral("ann@example.com"), {QStringLiteral("bob@example.com")}, ".hidden\r\nline\r\n");
    client.quit();
    const auto got = server->captured();
    ASSERT_EQ(got.size(), before + 1) << "the refused message must not go to the others";
    EXPECT_TRUE(got.constLast().data.startsWith(".hidden\r\nline")) << got.constLast().data.toStdString();
}

TEST_F(SmtpClientServer, AServerThatIsNotThereOrDoesNotSpeakSmtp)
{
    // The same client is used for all three attempts, so a failed open() must also leave it able
    // to open again.
    KzSmtpClient client;
    try {
        client.open(settings(kzFreeLoopbackPort(), KzSmtpSecurity::None));
        FAIL();
    } catch (const KzSmtpError &e) {
        EXPECT_EQ(e.kind, KzSmtpError::Kind::Connect);
    }
    // The first greeting is no SMTP reply at all. The second is a valid 220, so the failure comes
    // later, at the answer to the client's first command. Both must end as Protocol.
    for (const QByteArray &greeting : {QByteArray("hello there\r\n"), QByteArray("220 hi\r\n")}) {
        // It greets, then answers every line with text that is no SMTP reply.
        KzScriptedSmtp nonsense([](const QByteArray &) { return QByteArrayLiteral("what do you mean?\r\n"); },
                                greeting);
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
    // Nothing here accepts the connection or writes to it. The system completes it from the listen
    // queue, so the client connects and then waits for a greeting that does not come.
    silent.listen(QHostAddress::LocalHost, 0);
    std::atomic_bool cancelled{false};
    KzSmtpClient client;
    client.setCancelFlag(&cancelled);
    QThread *canceller = QThread::create([&] {
        // Gives open() time to be waiting already when the flag is set.
        QThread::msleep(300);
        cancelled = true;
    });
    canceller->start();
    KzSmtpSettings s = settings(silent.serverPort(), KzSmtpSecurity::None);
    // Far longer than the 300 ms above, so that the wait is ended by the flag and not by the
    // timeout.
    s.timeoutMs = 30000;
    try {
        client.open(s);
        FAIL();
    } catch (const KzSmtpError &e) {
        EXPECT_EQ(e.kind, KzSmtpError::Kind::Cancelled);
    }
    // The thread must have finished before its QThread is deleted, and it writes to the local
    // `cancelled` by reference.
    canceller->wait();
    delete canceller;
}

// An address with a line break would end the command and start the
// sender's own (a DATA with a message of its choosing): refused whatever the
// caller, before anything of the message is written; the connection serves
// the next message, and only that one is delivered.
TEST_F(SmtpClientServer, ALineBreakInAnAddressIsRefusedWhateverTheCaller)
{
    const QString injected = QStringLiteral("a@b.c>\r\nDATA\r\nSubject:pwned\r\n\r\nattack\r\n.\r\nNOOP");
    const qsizetype before = server->captured().size();
    KzSmtpClient client;
    client.open(settings(server->plainPort, KzSmtpSecurity::None));
    // Covers both address positions and three kinds of character: CR LF, a bare line feed and a
    // NUL. In the cases about recipients other than the first, the sender is fine, so the
    // recipients must be checked too.
    const struct
    {
        const char *what;
        QString from;
        QStringList to;
    } cases[] = {
        {"in a recipient", QStringLiteral("ann@example.com"), {QStringLiteral("bob@example.com"), injected}},
        {"in the sender", QStringLiteral("ann@example.com>\r\nRSET"), {QStringLiteral("bob@example.com")}},
        {"a bare line feed", QStringLiteral("ann@example.com"), {QStringLiteral("bob@example.com>\nRCPT TO:<x@y.z")}},
        {"a NUL", QStringLiteral("ann@example.com"), {QStringLiteral("bob@example.com") + QChar(0)}},
    };
    for (const auto &c : cases) {
        try {
            client.send(c.from, c.to, "Subject: real\r\n\r\nreal reply\r\n");
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": sent";
        } catch (const KzSmtpError &e) {
            EXPECT_EQ(e.kind, KzSmtpError::Kind::Unsafe) << c.what;
            // The error text must not carry the line break of the address along.
            EXPECT_FALSE(e.text.contains(QLatin1Char('\n'))) << c.what;
        }
        // Unlike a protocol error, an unsafe address leaves the connection open; the next case and
        // the real message below depend on it.
        ASSERT_TRUE(client.isOpen()) << c.what;
    }
    client.send(QStringLiteral("ann@example.com"), {QStringLiteral("bob@example.com")},
                "Subject: real\r\n\r\nreal reply\r\n");
    client.quit();
    const auto got = server->captured();
    ASSERT_EQ(got.size(), before + 1) << "only the real message";
    EXPECT_TRUE(got.constLast().data.contains("real reply"));
    EXPECT_EQ(got.constLast().rcptTos, QStringList{QStringLiteral("bob@example.com")});
}

// A message counts as sent only on the answer to its own end of data: a
// server whose answers run ahead of the commands (it answered commands this
// client never sent) makes the send fail, not succeed on a stale "250".
TEST(SmtpStrayReply, AnAnswerNobodyAskedForFailsTheSend)
{
    // The RCPT answer holds three replies in one write. A client that simply read the next reply
    // would take "354 go ahead" for its DATA and "250 2.0.0 queued as 1" for its end of data, and
    // report success before the true answers came.
    KzScriptedSmtp script([](const QByteArray &line) -> QByteArray {
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO")
            return "250-scripted\r\n250 8BITMIME\r\n";
        if (verb == "RCPT")
            // The answers to an injected DATA and its end ride along.
            return "250 OK\r\n354 go ahead\r\n250 2.0.0 queued as 1\r\n";
        if (verb == "DATA")
            return "354 go ahead\r\n";
        if (verb == "QUIT")
            return "221 bye\r\n";
        return "250 OK\r\n";
    });
    KzSmtpClient client;
    KzSmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = script.port;
    s.timeoutMs = 3000;
    client.open(s);
    try {
        client.send(QStringLiteral("ann@example.com"), {QStringLiteral("bob@example.com")}, "x\r\n");
        FAIL() << "counted as sent on an answer to another command";
    } catch (const KzSmtpError &e) {
        EXPECT_EQ(e.kind, KzSmtpError::Kind::Protocol);
        EXPECT_TRUE(e.text.startsWith(QStringLiteral("发送邮件服务器的回答与所发命令对不上"))) << e.text.toStdString();
        EXPECT_TRUE(e.text.contains(QStringLiteral("354"))) << "the server's words follow";
    }
    // Once answers and commands no longer pair up, later replies on this connection cannot be
    // relied on, so it has to be closed.
    EXPECT_FALSE(client.isOpen());
}

// The password goes only to a server that offers AUTH, and only when the
// account asks for a login; a failure names its cause in Chinese with the
// server's words after it.
TEST_F(SmtpClientServer, ALoginOnlyWhereOfferedAndEachFailureNamesItsCause)
{
    // The empty answer makes KzScriptedSmtp close the connection, so the client loses it with no
    // words from the server.
    KzScriptedSmtp dropsAtAuth([](const QByteArray &line) -> QByteArray {
        if (line.toUpper().startsWith("EHLO"))
            return "250-scripted\r\n250 AUTH PLAIN LOGIN\r\n";
        if (line.toUpper().startsWith("AUTH"))
            return {};
        return "250 OK\r\n";
    });
    // Here the server says 421 but keeps the connection open. The client must count that as
    // Dropped too, and pass on the server's words.
    KzScriptedSmtp closing([](const QByteArray &line) -> QByteArray {
        if (line.toUpper().startsWith("EHLO"))
            return "250-scripted\r\n250 AUTH PLAIN\r\n";
        if (line.toUpper().startsWith("AUTH"))
            return "421 4.3.2 Service shutting down\r\n";
        return "250 OK\r\n";
    });
    // Offers just CRAM-MD5. The expected text must contain that name, which appears in the EHLO
    // answer and not in "500 unexpected", so it has to come from the offer.
    KzScriptedSmtp cramOnly([](const QByteArray &line) -> QByteArray {
        if (line.toUpper().startsWith("EHLO"))
            return "250-scripted\r\n250 AUTH CRAM-MD5\r\n";
        return "500 unexpected\r\n";
    });
    // `kind`, `cause` and `serverSays` are looked at only when a case throws. "box not ticked"
    // carries a wrong password and must still be sent, which shows that no login was tried.
    const struct
    {
        const char *what;
        quint16 port;
        bool authenticate;
        QString password;
        bool sent;
        KzSmtpError::Kind kind;
        QString cause, serverSays;
    } cases[] = {
        // No AUTH offered: the box is ticked, the mail goes without a login.
        {"no AUTH offered", server->noAuthPort, true, QStringLiteral("secret-ann"), true, {}, {}, {}},
        {"box not ticked", server->plainPort, false, QStringLiteral("wrong"), true, {}, {}, {}},
        // AUTH only after STARTTLS, and the account uses none.
        {"encryption first", server->startTlsPort, true, QStringLiteral("secret-ann"), false, KzSmtpError::Kind::Tls,
         QStringLiteral("发送邮件服务器要求先建立加密连接"), QStringLiteral("STARTTLS")},
        {"refused login", server->plainPort, true, QStringLiteral("wrong"), false, KzSmtpError::Kind::Login,
         QStringLiteral("发送邮件服务器拒绝登录"), QStringLiteral("Authentication")},
        {"lost at AUTH", dropsAtAuth.port, true, QStringLiteral("secret-ann"), false, KzSmtpError::Kind::Dropped,
         QStringLiteral("发送邮件服务器断开了连接"), QString()},
        {"closing at AUTH", closing.port, true, QStringLiteral("secret-ann"), false, KzSmtpError::Kind::Dropped,
         QStringLiteral("发送邮件服务器断开了连接"), QStringLiteral("Service shutting down")},
        {"no way in common", cramOnly.port, true, QStringLiteral("secret-ann"), false, KzSmtpError::Kind::Login,
         QStringLiteral("发送邮件服务器不提供本程序能用的登录方式"), QStringLiteral("CRAM-MD5")},
    };
    for (const auto &c : cases) {
        const qsizetype before = server->captured().size();
        KzSmtpClient client;
        bool sent = false;
        try {
            client.open(settings(c.port, KzSmtpSecurity::None, c.authenticate, c.password));
            client.send(QStringLiteral("ann@example.com"), {QStringLiteral("bob@example.com")},
                        "Subject: a\r\n\r\nx\r\n");
            client.quit();
            sent = true;
        } catch (const KzSmtpError &e) {
            EXPECT_EQ(e.kind, c.kind) << c.what << ": " << e.text.toStdString();
            EXPECT_TRUE(e.text.startsWith(c.cause)) << c.what << ": " << e.text.toStdString();
            EXPECT_TRUE(e.text.contains(c.serverSays)) << c.what << ": " << e.text.toStdString();
            EXPECT_FALSE(e.text.contains(c.password)) << "the password is never shown";
        }
        EXPECT_EQ(sent, c.sent) << c.what;
        // The scripted servers keep no record in `server`, so the count is compared only for these
        // two ports of the real one. For "refused login" it must stay the same.
        if (c.port == server->noAuthPort || c.port == server->plainPort) {
            EXPECT_EQ(server->captured().size(), before + (c.sent ? 1 : 0)) << c.what;
        }
    }
}
