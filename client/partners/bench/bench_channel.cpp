// The channel list and the channel deletion against the plain tools:
//   a) a channel with 10,000 dependent rows deleted through the channel data
//      module over TCP (client, KzAppServer, PostgreSQL: the question
//      answered Yes, the documents locked, the reviewed count, the cascade,
//      all in one unit of work); against libpq sending the same statements
//      in one transaction, as psql would (goal: ours at most 1.3 times);
//   b) 100,000 channels searched by keyword on the embedded default
//      (SQLite) through the data module's keyword list; against sqlite3
//      running the same SQL text (goal: at most 1.5 times).
// Interleaved pairs (KZ_BENCH_PAIRS, 11 by default): prints the median of
// the ratios ours / plain, each pair, and the machine's load. Nothing is
// asserted.
//
// Run: scripts/with-postgres.sh build/bench/bench_channel

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "ClientTestSupport.h"
#include "bench/bench_machine.h"
#include "bench/bench_verdict.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/partners/ChannelManagerDM.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "common/types/KzError.h"

namespace {

constexpr int kDependentRows = 10000;
constexpr int kChannels = 100000;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_channel: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// The plain tool on the same database: literal SQL, no layers of ours.
class PlainDb
{
public:
    PlainDb(bool pg, const QString &connStr) : m_pg(pg)
    {
        if (pg) {
            m_conn = PQconnectdb(connStr.toUtf8().constData());
            if (PQstatus(m_conn) != CONNECTION_OK)
                fail(QString::fromUtf8(PQerrorMessage(m_conn)));
        } else if (sqlite3_open(connStr.toUtf8().constData(), &m_lite) != SQLITE_OK) {
            fail(QStringLiteral("sqlite3_open"));
        } else {
            sqlite3_busy_timeout(m_lite, 5000);
        }
    }
    ~PlainDb()
    {
        if (m_conn)
            PQfinish(m_conn);
        if (m_lite)
            sqlite3_close(m_lite);
    }
    // Runs the statement and reads every row it answers; the rows read.
    int exec(const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (m_pg) {
            PGresult *r = PQexec(m_conn, text.constData());
            const ExecStatusType status = PQresultStatus(r);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
                fail(QString::fromUtf8(PQresultErrorMessage(r)) + sql);
            const int rows = PQntuples(r);
            PQclear(r);
            return rows;
        }
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_lite, text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(m_lite)) + sql);
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Every column read, as a client reading the rows would.
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                sqlite3_column_text(stmt, i);
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(m_lite)) + sql);
        return rows;
    }
    bool pg() const { return m_pg; }

private:
    bool m_pg;
    PGconn *m_conn = nullptr;
    sqlite3 *m_lite = nullptr;
};

// The catalogue's text of the query for the dialect, its placeholders
// given as the engine would put them in.
QString catalogueText(const char *name, bool pg, const QList<QPair<QString, QString>> &values)
{
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(QString::fromLatin1(name));
    if (!entry)
        fail(QStringLiteral("no query ") + QString::fromLatin1(name));
    QString text = entry->text(pg ? KzDialect::PostgreSQL : KzDialect::SQLite);
    for (const auto &[placeholder, value] : values)
        text.replace(placeholder, value);
    return text.replace(QStringLiteral("@where"), QString());
}

QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// A logged-in client with the channel data module: on the embedded SQLite
// file, or over TCP to an application server on PostgreSQL.
struct Client
{
    MessageRecorder messages;
    std::unique_ptr<TestAppServer> server;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> services;
    std::unique_ptr<PlainDb> plain;
    int serial = 0;

    explicit Client(bool overTcp)
    {
        messages.answer = KzClientMessages::Yes;
        QString connStr;
        if (overTcp) {
            server = std::make_unique<TestAppServer>(TKzDBType::ADO, TestAppServer::Transport::Tcp, 2);
            folder.makeNetwork(server->port());
            connStr = server->db().connStr();
        } else {
            folder.makeJet();
            connStr = folder.db->connStr();
        }
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            fail(QStringLiteral("no road: ") + messages.errors.join(u'\n'));
        services = std::make_unique<TDM_ClientForm>(access.get());
        services->setUser_Name(QStringLiteral("admin"));
        services->setRight_Module_ID(QString(kzSystemGroupId));
        services->setUser_ID(QString(kzSystemUserId));
        plain = std::make_unique<PlainDb>(overTcp, connStr);
    }
    TChannelManagerDMForm &dm() { return *TChannelManagerDMForm::Instance(); }
};

std::unique_ptr<Client> g_client;

// The client of the kind (false: SQLite, true: TCP and PostgreSQL), made once;
// the client services are one per process.
Client &client(bool overTcp)
{
    if (g_client && (g_client->server != nullptr) != overTcp)
        g_client.reset();
    if (!g_client)
        g_client = std::make_unique<Client>(overTcp);
    return *g_client;
}

// A channel with kDependentRows rows spread over the tables its deletion
// empties: contacts, activities and their links, customers' links, market
// activities, sale orders with lines, returns, quotes, contracts.
void seedChannel(PlainDb &db, const QString &c)
{
    constexpr int perTable = kDependentRows / 10;
    const QString series = QStringLiteral(" from generate_series(1, %1) as n(i)").arg(perTable);
    const QString key = QStringLiteral("'%1-' || i").arg(c);
    const QString id = quoted(c);
    QStringList sql{QStringLiteral("begin"),
                    QStringLiteral("insert into Channel (Channel_ID, Channel_Name, User_ID) values (%1, %2, %3)")
                        .arg(id, quoted(QStringLiteral("删除渠道") + c), quoted(QString(kzSystemUserId)))};
    const auto rows = [&](const QString &table, const QString &columns, const QString &values) {
        sql << QStringLiteral("insert into %1 (%2) select %3%4").arg(table, columns, values, series);
    };
    rows(QStringLiteral("Contact"), QStringLiteral("Contact_ID, Cust_ID, Contact_Name"),
         QStringLiteral("'K' || %1, %2, 'c' || i").arg(key, id));
    rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID, Cust_ID, Cust_Active_Name"),
         QStringLiteral("'A' || %1, %2, 'a' || i").arg(key, id));
    rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_List_ID, Cust_Active_ID, Cust_ID"),
         QStringLiteral("'L' || %1, 'A' || %1, %2").arg(key, id));
    rows(QStringLiteral("Channel_CustList"), QStringLiteral("Channel_CustList_ID, Channel_ID, Cust_ID"),
         QStringLiteral("'CL' || %1, %2, 'CU' || %1").arg(key, id));
    rows(QStringLiteral("Channel_MarketActive"),
         QStringLiteral("Channel_MarketActive_ID, Channel_ID, Channel_MarketActive_Title"),
         QStringLiteral("'M' || %1, %2, 'm' || i").arg(key, id));
    rows(QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_ID, Cust_ID"),
         QStringLiteral("'S' || %1, %2").arg(key, id));
    rows(QStringLiteral("Sale_Order_Detail"), QStringLiteral("Sale_Order_Detail_ID, Sale_Order_ID"),
         QStringLiteral("'SD' || %1, 'S' || %1").arg(key));
    rows(QStringLiteral("Saleback_Order"), QStringLiteral("Saleback_Order_ID, Cust_ID"),
         QStringLiteral("'B' || %1, %2").arg(key, id));
    rows(QStringLiteral("Quote"), QStringLiteral("Quote_ID, Quote_CustID"),
         QStringLiteral("'Q' || %1, %2").arg(key, id));
    rows(QStringLiteral("Contract"), QStringLiteral("Contract_ID, Cust_ID"),
         QStringLiteral("'T' || %1, %2").arg(key, id));
    sql << QStringLiteral("commit");
    for (const QString &s : sql)
        db.exec(s);
}

// What the deletion sends, as the catalogue has it: the documents' locks,
// the reviewed count and the cascade, one statement after another.
QStringList deleteStatements(const QString &c)
{
    const QList<QPair<QString, QString>> values{{QStringLiteral("&Channel_ID"), quoted(c)}};
    QStringList s;
    for (const char *lock :
         {"ChannelManager_LockSale_Orders", "ChannelManager_LockSaleback_Orders", "ChannelManager_LockContracts"})
        s << catalogueText(lock, true, values);
    s << catalogueText("ChannelManager_ReviewedDocumentCount", true, values);
    // The batch's statements stand between lines of "go".
    static const QRegularExpression go(QStringLiteral("^\\s*go\\s*$"), QRegularExpression::MultilineOption);
    for (const QString &part : catalogueText("ChannelManager_DeleteChannel", true, values).split(go))
        if (!part.trimmed().isEmpty())
            s << part;
    return s;
}

// One channel deleted through the data module over TCP, in milliseconds.
double oursDeleting(Client &c)
{
    TChannelManagerDMForm &dm = c.dm();
    const QString id = QStringLiteral("DC%1").arg(++c.serial);
    seedChannel(*c.plain, id);
    dm.GetChannelList(2, {QStringLiteral("Channel_ID")}, {id});
    if (dm.ChannelDataSet.RecordCount() != 1)
        fail(QStringLiteral("the channel to delete is not listed"));
    QElapsedTimer t;
    t.start();
    dm.DeleteChannel();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!dm.ChannelDataSet.IsEmpty())
        fail(QStringLiteral("the channel was not deleted: ") + c.messages.errors.join(u' '));
    return ms;
}

// The same statements sent by libpq in one transaction, in milliseconds.
double plainDeleting(Client &c)
{
    const QString id = QStringLiteral("DC%1").arg(++c.serial);
    seedChannel(*c.plain, id);
    const QStringList statements = deleteStatements(id);
    QElapsedTimer t;
    t.start();
    c.plain->exec(QStringLiteral("begin"));
    for (const QString &s : statements)
        c.plain->exec(s);
    c.plain->exec(QStringLiteral("commit"));
    return double(t.nsecsElapsed()) / 1e6;
}

// 100,000 channels of the user, one of each thousand holding the keyword.
void seedChannels(PlainDb &db)
{
    db.exec(QStringLiteral("begin"));
    db.exec(QStringLiteral("insert into Channel (Channel_ID, Channel_Name, Channel_SerialNO, Channel_Address, "
                           "User_ID) with recursive s(i) as (select 1 union all select i + 1 from s where i < %1) "
                           "select 'CH' || i, '渠道' || i, 'QD' || i, case when i % 1000 = 0 then '黄浦江路' || i "
                           "else '长安街' || i end, %2 from s")
                .arg(kChannels)
                .arg(quoted(QString(kzSystemUserId))));
    db.exec(QStringLiteral("commit"));
}

const QString kKeyword = QStringLiteral("黄浦江");

double oursSearching(Client &c)
{
    TChannelManagerDMForm &dm = c.dm();
    QElapsedTimer t;
    t.start();
    dm.GetChannelList(3, {QStringLiteral("keyword")}, {kKeyword});
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (dm.ChannelDataSet.RecordCount() != kChannels / 1000)
        fail(QStringLiteral("keyword list of %1 rows").arg(dm.ChannelDataSet.RecordCount()));
    return ms;
}

double plainSearching(Client &c)
{
    const QString sql = catalogueText("ChannelManagerDMForm_Search", false,
                                      {{QStringLiteral("&User_ID"), quoted(QString(kzSystemUserId))},
                                       {QStringLiteral("&Right_Module_ID"), quoted(QString(kzSystemGroupId))},
                                       {QStringLiteral("&keyword"), kKeyword}});
    QElapsedTimer t;
    t.start();
    if (c.plain->exec(sql) != kChannels / 1000)
        fail(QStringLiteral("plain keyword list"));
    return double(t.nsecsElapsed()) / 1e6;
}

using kzbench::GoalDirection;
const kzbench::Goal kGoals[] = {
    {"channel deletion, 10,000 rows, TCP and PostgreSQL", GoalDirection::AtMost, 1.3},
    {"channel keyword, 100,000 channels, SQLite", GoalDirection::AtMost, 1.5},
};

// Pairs of ours and plain, each pair taken in turn in the other order so
// that a machine growing busier during the run weighs on both sides alike;
// the median of the pairs' ratios, the first (cold) pair and every pair.
template <class Ours, class Plain>
void race(const char *figure, int pairs, Ours ours, Plain plain)
{
    std::vector<double> ratios, oursMs, plainMs;
    for (int i = 0; i < pairs; ++i) {
        double a, b;
        if (i % 2 == 0) {
            a = ours();
            b = plain();
        } else {
            b = plain();
            a = ours();
        }
        oursMs.push_back(a);
        plainMs.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("%s\n    median ratio %.2f, first (cold) pair %.2f  (pairs:", figure, kzbench::medianOf(ratios),
                ratios.front());
    for (double r : ratios)
        std::printf(" %.2f", r);
    std::printf(")\n    ours %.1f ms, plain %.1f ms (medians)\n", kzbench::medianOf(oursMs),
                kzbench::medianOf(plainMs));
    kzbench::printVerdict(kzbench::goalOf(kGoals, figure), kzbench::medianOf(ratios), std::vector<double>());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int asked = qEnvironmentVariableIntValue("KZ_BENCH_PAIRS");
    const int pairs = asked > 0 ? asked : 11;
    if (TestPgServer::available()) {
        Client &c = client(true);
        race(
            "channel deletion, 10,000 rows, TCP and PostgreSQL", pairs, [&] { return oursDeleting(c); },
            [&] { return plainDeleting(c); });
    } else {
        std::puts("channel deletion: skipped, no PostgreSQL cluster");
    }
    Client &c = client(false);
    seedChannels(*c.plain);
    race(
        "channel keyword, 100,000 channels, SQLite", pairs, [&] { return oursSearching(c); },
        [&] { return plainSearching(c); });
    kzPrintLoadAverage();
    g_client.reset();
    return 0;
}
