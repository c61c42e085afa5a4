#include "common/testsupport/LogCapture.h"
#include "server/KzAddressReporter.h"

#include <QHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The address service standing in on 127.0.0.1: answers GetIP.aspx and
// CSTransferService.aspx with the bodies the test sets, and keeps the request
// targets (path and query, as they arrived).
class AddressServicePeer : public QObject
{
public:
    AddressServicePeer()
    {
        // No port is given, so the system picks a free one; two peers in one test never collide,
        // and url() reads the port back.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // emptied until it gives null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                // deleteLater, not delete: the signal comes out of the socket's own code, which
                // still runs when the slot returns.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }

    QByteArray ipAnswer;
    QByteArray updateAnswer;
    QStringList requests;

private:
    // Collects a request until the blank line that ends its headers, notes the target and answers
    // once with status 200. A request that arrives in pieces takes several calls, and the early
    // ones return without an answer.
    void serve(QTcpSocket *socket)
    {
        // Creates an empty buffer at the first bytes of a socket. The reference points into the
        // hash and must not be used after the remove below.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // "GET /GetIP.aspx HTTP/1.1" splits into three parts and the second is the target.
        // value(1) gives an empty array where a shorter line has no second part.
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // The key is a bare pointer: a later socket created at the same address would otherwise
        // start with the old bytes.
        m_buffers.remove(socket);
        const QString target = QString::fromLatin1(requestLine.value(1));
        requests << target;
        // Whatever is not an address query gets the update answer, so an unexpected target shows
        // up in requests and not as an HTTP error.
        const QByteArray body = target.startsWith(QLatin1String("/GetIP.aspx")) ? ipAnswer : updateAnswer;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the answer is not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // Requests whose headers have not ended yet, by socket.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

const QString kGetIp = QStringLiteral("/GetIP.aspx");

// The update target for values that need no percent-encoding: acct and pw give
// "/CSTransferService.aspx?ot=update&un=acct&pw=pw". Both values go in with one arg() call, so a
// "%2" inside the first would not be taken for a place to fill.
QString updateTarget(const char *userName, const char *password)
{
    return QStringLiteral("/CSTransferService.aspx?ot=update&un=%1&pw=%2")
        .arg(QString::fromLatin1(userName), QString::fromLatin1(password));
}

// Runs `checks` checks one after the other, each to its end.
void runChecks(KzAddressReporter &reporter, int checks)
{
    // Set up before the first check, so that no signal is lost.
    QSignalSpy finished(&reporter, &KzAddressReporter::checkFinished);
    for (int i = 0; i < checks; ++i) {
        reporter.check();
        // The spy counts over all checks, hence i + 1. On a timeout the ASSERT leaves only this
        // helper; the calling test goes on to its own expectations.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == i + 1; }, 20000));
    }
}

} // namespace

// Both settings are compared with their exact case: "tcp" and "True" are turned down just as an
// empty value is.
TEST(AddressReporter, OnlyTheTcpRoadWithUseTransferServiceTrueReports)
{
    const struct
    {
        const char *protocol;
        const char *use;
        bool wanted;
    } cases[] = {
        {"TCP", "true", true},  {"UDP", "true", false}, {"tcp", "true", false},
        {"TCP", "True", false}, {"TCP", "", false},     {"", "true", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + "/" + c.use);
        const KzServerConfig config =
            KzServerConfig::fromValues({{QStringLiteral("Protocol"), QString::fromLatin1(c.protocol)},
                                        {QStringLiteral("UseTransferService"), QString::fromLatin1(c.use)}});
        EXPECT_EQ(KzAddressReporter::wanted(config), c.wanted);
    }
}

TEST(AddressReporter, ReportsAChangedAddressAtEachEndpoint)
{
    const char *ok = "<html>rsl:result:true:rsl</html>";
    const struct
    {
        const char *name;
        const char *primaryIp;
        const char *primaryUpdate;
        const char *secondIp; // nullptr: no second endpoint set
        const char *secondUpdate;
        int checks;
        QStringList primaryRequests;
        QStringList secondRequests;
        // A null QString equals an empty one when compared, so rows may write either for
        // "nothing".
        QString status;
        QString address;
        // One for each update request sent, even if the text stays the same: two refused reports
        // in a row give 2, a repeated address adds none.
        int statusChanges;
    } cases[] = {
        {"a new address is reported",
         "rsl:203.0.113.5:rsl",
         ok,
         nullptr,
         "",
         1,
         {kGetIp, updateTarget("acct", "pw")},
         {},
         KzAddressReporter::kReported,
         "203.0.113.5",
         1},
        {"the same address as last time: no report, no new status",
         "rsl:203.0.113.5:rsl",
         ok,
         nullptr,
         "",
         2,
         {kGetIp, updateTarget("acct", "pw"), kGetIp},
         {},
         KzAddressReporter::kReported,
         "203.0.113.5",
         1},
        {"a refused report empties the address, the next check reports again",
         "rsl:203.0.113.5:rsl",
         "rsl:result:false:rsl",
         nullptr,
         "",
         2,
         {kGetIp, updateTarget("acct", "pw"), kGetIp, updateTarget("acct", "pw")},
         {},
         KzAddressReporter::kFailed,
         "",
         2},
        {"result:true outside the markers is a failure",
         "rsl:203.0.113.5:rsl",
         "result:true",
         nullptr,
         "",
         1,
         {kGetIp, updateTarget("acct", "pw")},
         {},
         KzAddressReporter::kFailed,
         "",
         1},
        {"a closing marker missing gives no address: nothing to report",
         "rsl:203.0.113.5",
         ok,
         nullptr,
         "",
         1,
         {kGetIp},
         {},
         QString(),
         QString(),
         0},
        {"the second endpoint seeing the same address: no second report",
         "rsl:203.0.113.5:rsl",
         ok,
         "rsl:203.0.113.5:rsl",
         ok,
         1,
         {kGetIp, updateTarget("acct", "pw")},
         {kGetIp},
         KzAddressReporter::kReported,
         "203.0.113.5",
         1},
        {"the second endpoint seeing another address reports there",
         "rsl:203.0.113.5:rsl",
         ok,
         "rsl:198.51.100.7:rsl",
         "rsl:result:false:rsl",
         1,
         {kGetIp, updateTarget("acct", "pw")},
         {kGetIp, updateTarget("acct", "pw")},
         KzAddressReporter::kFailed,
         "",
         2},
    };
    // Peers and reporter are new for each row, so the request lists start empty and no known
    // address carries over.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AddressServicePeer primary;
        AddressServicePeer second;
        primary.ipAnswer = c.primaryIp;
        primary.updateAnswer = c.primaryUpdate;
        second.ipAnswer = c.secondIp ? QByteArray(c.secondIp) : QByteArray();
        second.updateAnswer = c.secondUpdate;
        // A row without a second endpoint leaves its URL empty. The second peer still listens,
        // which lets the test show that it was not asked.
        const KzAddressReportAccount account{primary.url(), c.secondIp ? second.url() : QString(),
                                             QStringLiteral("acct"), QStringLiteral("pw")};
        KzAddressReporter reporter([account] { return account; });
        QSignalSpy changes(&reporter, &KzAddressReporter::statusChanged);
        runChecks(reporter, c.checks);
        EXPECT_EQ(primary.requests, c.primaryRequests);
        EXPECT_EQ(second.requests, c.secondRequests);
        EXPECT_EQ(reporter.statusText(), c.status);
        EXPECT_EQ(reporter.IPAddress(), c.address);
        EXPECT_EQ(changes.size(), c.statusChanges);
    }
}

TEST(AddressReporter, TheAccountTravelsPercentEncodedAndTheUrlIsNeverLogged)
{
    AddressServicePeer service;
    service.ipAnswer = "rsl:203.0.113.5:rsl";
    service.updateAnswer = "rsl:result:true:rsl";
    // "&", "+" and "=" have a meaning of their own in a query and must arrive encoded. The space
    // becomes %20, not "+", and 中 becomes its UTF-8 bytes E4 B8 AD.
    const QString password = QStringLiteral("&+= 中");
    const KzAddressReportAccount account{service.url(), QString(), QStringLiteral("a&b=c d+"), password};
    // Created before the reporter, so that its whole life is covered.
    LogCapture log;
    KzAddressReporter reporter([account] { return account; });
    runChecks(reporter, 1);
    EXPECT_EQ(
        service.requests,
        (QStringList{
            kGetIp, QStringLiteral("/CSTransferService.aspx?ot=update&un=a%26b%3Dc%20d%2B&pw=%26%2B%3D%20%E4%B8%AD")}));
    EXPECT_EQ(reporter.statusText(), KzAddressReporter::kReported);
    // Proves that the capture holds the reporter's lines; with an empty log the checks below would
    // pass without showing anything.
    EXPECT_TRUE(log.text().contains(KzAddressReporter::kReported)) << log.text().toStdString();
    EXPECT_FALSE(log.text().contains(QStringLiteral("pw="))) << log.text().toStdString();
    EXPECT_FALSE(log.text().contains(QStringLiteral("%E4%B8%AD"))) << log.text().toStdString();
    EXPECT_FALSE(log.text().contains(password)) << log.text().toStdString();
}

TEST(AddressReporter, ChecksAtStartAndOnEveryTick)
{
    AddressServicePeer service;
    service.ipAnswer = "rsl:203.0.113.5:rsl";
    service.updateAnswer = "rsl:result:true:rsl";
    int reads = 0;
    const KzAddressReportAccount account{service.url(), QString(), QStringLiteral("acct"), QStringLiteral("pw")};
    // The callback keeps references to reads and account. Both are declared before the reporter
    // and so outlive it.
    KzAddressReporter reporter([&] {
        ++reads;
        return account;
    });
    QSignalSpy finished(&reporter, &KzAddressReporter::checkFinished);
    reporter.start(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() >= 3; }, 20000));
    // Asked at start and at every tick (checks may overlap, each with the
    // address known when it began, so on a busy machine a second check may ask
    // before the first one reports); the account read at each check.
    EXPECT_EQ(service.requests.value(0), kGetIp);
    EXPECT_TRUE(service.requests.contains(updateTarget("acct", "pw")));
    // Lower bounds, since further ticks may fall in before the wait ends.
    EXPECT_GE(service.requests.count(kGetIp), 3);
    EXPECT_GE(reads, 3);
    EXPECT_EQ(reporter.IPAddress(), QStringLiteral("203.0.113.5"));
}

TEST(AddressReporter, AnUnreachableServiceCountsAsAnEmptyAnswer)
{
    // A port where nothing listens.
    QTcpServer closed;
    // Listening and closing again gives a port number nobody answers on, so the connection is
    // refused at once instead of running into the timeout.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    const KzAddressReportAccount account{url, url, QStringLiteral("acct"), QStringLiteral("pw")};
    // No address known and none found are the same thing, so there is nothing to report.
    EXPECT_TRUE(kzCheckPublicAddress(account, QString(), 5000).isEmpty());
    // A known address the service no longer confirms is reported again (and fails).
    const QList<KzAddressReportOutcome> outcomes = kzCheckPublicAddress(account, QStringLiteral("203.0.113.5"), 5000);
    // A single outcome, although both endpoints are set and neither answers.
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_FALSE(outcomes.first().success);
}

// The warning depends on the scheme of the configured addresses, so the https ones need not be
// reachable. With three checks in a row, a warning repeated at each check would be counted as 3.
TEST(AddressReporter, APlainHttpServiceIsLoggedOnceAsSendingTheAccountInTheClear)
{
    AddressServicePeer service;
    service.ipAnswer = "rsl:203.0.113.5:rsl";
    service.updateAnswer = "rsl:result:false:rsl"; // reported again at each check
    const struct
    {
        const char *name;
        QString primary;
        QString second;
        int warnings;
    } cases[] = {
        {"plain http", service.url(), QString(), 1},
        {"https only", QStringLiteral("https://127.0.0.1:1/"), QString(), 0},
        {"https and a plain http second", QStringLiteral("https://127.0.0.1:1/"), service.url(), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KzAddressReportAccount account{c.primary, c.second, QStringLiteral("acct"), QStringLiteral("pw")};
        LogCapture log;
        KzAddressReporter reporter([account] { return account; });
        runChecks(reporter, 3);
        const QStringList warnings = log.text().split(u'\n').filter(QStringLiteral("in the clear"));
        EXPECT_EQ(warnings.size(), c.warnings) << log.text().toStdString();
        // The password is spelled like the query key, so this one search covers both.
        EXPECT_FALSE(log.text().contains(QStringLiteral("pw"))) << log.text().toStdString();
    }
}
