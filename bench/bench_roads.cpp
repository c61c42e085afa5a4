// The four roads a user waits on, each against the plain tool doing the same
// work in the same run, on 100,000 generated rows of every column of
// Customers (Chinese names and addresses, money, dates, Booleans, half the
// memos filled):
//   a) 10,000 rows GetData over TCP into a dataset, against a libpq fetch of
//      the same rows plus libdeflate level 9 and inflate of the same packet
//      (the fastest level-9 deflate at hand: the plain side at its best);
//   b) clients doing small GetData calls (calls/s, goal 0.7) with the
//      server's per-call right check in place, against
//      `pgbench -S -c N -j 8` (tps) with as many connections, at the
//      product's default PoolSize (32) and at one engine per client, with
//      the processor time per call of the server, of the clients and of the
//      database backends serving the server;
//   c) UpdateData of 1,000 new rows over TCP, against libpq inserts of the
//      same rows in one transaction;
//   d) opening the 100,000-row list on the embedded SQLite default (GetData
//      and dataset load), against the `sqlite3` shell printing the same
//      query to /dev/null: both timed as whole processes from the same small
//      launcher (bench_launch), each with its own peak memory.
// Ours and the plain tool alternate; each figure prints the median of the
// pairs' ratios (ours / plain for times, plain / ours for rates, so below 1
// is slower than the plain tool for b and faster for the others), with the
// machine's load average beside it.
//
// Run: build/bench/bench_roads (starts a throwaway PostgreSQL cluster through
// scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_ROADS_PAIRS (5), KZ_ROADS_SECONDS (5, per half
// of a pair of figure b), KZ_ROADS_CLIENTS (client counts of figure b,
// "64"; e.g. "8,64,256"), KZ_ROADS_ONLY (letters of the figures to run),
// KZ_ROADS_SERVER (another KzAppServer program, to compare two builds),
// KZ_ROADS_COMPARE_SERVER (a second program for figures a and b: they then
// run on both programs, in turn; figure b's pairs take both programs' halves,
// so both meet the same load),
// KZ_ROADS_SMALL (figure b's call: "checked", the default, a catalogued read
// whose right and scope the server judges, as a limited user; "plain", an
// uncatalogued read as the system user),
// KZ_ROADS_SERVER_DB (how the KzAppServer reaches PostgreSQL: "tcp", the
// default, to the cluster's loopback address as pgbench does; "socket",
// through the cluster's local socket folder, a deployment choice of a
// database on the server's own machine; "tcp,socket" runs figure b's
// servers both ways in the same pairs, figures a and c the first way),
// KZ_ROADS_KEEP_SQLITE (a path to keep the embedded database of figure d at),
// KZ_ROADS_GROWTH_ROWS (the list sizes of figure d's memory per row,
// "10000,100000,1000000"; "" for none).

#include "common/dataset/KzDataSet.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/KzDbValue.h"
#include "common/engine/PasswordHash.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"
#include "common/types/KzMoney.h"
#include "common/types/KzProcessSetup.h"
#include "common/types/KzVariant.h"

#include "bench/bench_roads_support.h"
#include "bench/bench_verdict.h"
#include "common/testsupport/BuildPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <libdeflate.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

extern char **environ;

namespace {

using kzbench::envInt;
using kzbench::median;
using kzbench::plainConnection;
using kzbench::selfPath;

// The goals of the four figures, printed in their titles and judged by the
// shared rule (bench_verdict.h).
using kzbench::GoalDirection;
const kzbench::Goal kGoals[] = {
    {"a", GoalDirection::AtMost, 0.8},
    {"b", GoalDirection::AtLeast, 0.7},
    {"c", GoalDirection::AtMost, 0.4},
    {"d", GoalDirection::AtMost, 0.8},
    {"d memory", GoalDirection::AtMost, 120, "MB"},
};

const kzbench::Goal &goal(const char *figure)
{
    return kzbench::goalOf(kGoals, figure);
}

constexpr int kTotalRows = 100000;
constexpr int kReadRows = 10000;
constexpr int kInsertRows = 1000;
// The product's default PoolSize.
constexpr int kDefaultPoolSize = 32;
const char *const kPassword = "roads-Pass1";

// The catalogue entries the benchmark adds to table SQLText.
const QString kReadQuery = QStringLiteral("Bench_Roads_Read");
const QString kReadSql = QStringLiteral("select * from Customers where Cust_Cycle < %1").arg(kReadRows);
const QString kSmallQuery = QStringLiteral("Bench_Roads_Small");
const QString kSmallSql =
    QStringLiteral("select Lookup_ID, FieldName, FieldValue from Lookup where FieldName = 'Department'");
// Figure b's call as a user of a group without the system right calls it:
// a catalogued read whose right and data scope the server judges on every
// call (the bulletins of the window's own user: one class right, one scoped
// parameter).
const QString kCheckedQuery = QStringLiteral("BulletinDM_GetBulletinList");
const QString kCheckedGroup = QStringLiteral("B0AD5000-0000-4000-8000-00000000B001");
const QString kCheckedUser = QStringLiteral("B0AD5000-0000-4000-8000-00000000B002");
constexpr int kCheckedBulletins = 5;
const QString kListQuery = QStringLiteral("Bench_Roads_List");
const QString kListSql = QStringLiteral("select * from Customers");

bool figureWanted(char letter)
{
    const QString only = qEnvironmentVariable("KZ_ROADS_ONLY");
    return only.isEmpty() || only.contains(QLatin1Char(letter));
}

[[noreturn]] void fail(const QString &what)
{
    kzbench::fail("bench_roads", what);
}

// ------------------------------------------------------------ the rows

const KzTableDef &customers()
{
    const KzTableDef *t = KzSchemaNames::instance().table(QStringLiteral("Customers"));
    if (!t)
        fail(QStringLiteral("the schema has no table Customers"));
    return *t;
}

class RowMaker
{
public:
    explicit RowMaker(quint32 seed) : m_random(seed) {}

    KzRow row(int index)
    {
        const KzTableDef &table = customers();
        KzRow out;
        out.reserve(table.columns.size());
        for (const KzColumnDef &c : table.columns)
            out.append(value(c, index));
        return out;
    }

private:
    QString pick(const QStringList &list) { return list.at(int(m_random.bounded(quint32(list.size())))); }

    QString chineseName()
    {
        static const QStringList family{"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                        "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "欧阳"};
        static const QStringList given{"伟", "芳", "娜", "敏", "静", "丽", "强",   "磊", "军",   "洋",   "勇",
                                       "艳", "杰", "娟", "涛", "明", "超", "秀英", "华", "建国", "晓东", "春梅"};
        return pick(family) + pick(given) + (m_random.bounded(2) ? pick(given) : QString());
    }

    QString company()
    {
        static const QStringList cities{"上海", "北京", "广州", "深圳", "杭州", "南京", "成都", "武汉", "西安", "苏州"};
        static const QStringList trades{"贸易", "科技", "电子", "机械", "化工", "食品", "纺织", "物流", "软件", "建材"};
        return pick(cities) + chineseName() + pick(trades) + QStringLiteral("有限公司");
    }

    QString address()
    {
        static const QStringList districts{"浦东新区", "海淀区", "天河区", "南山区", "西湖区", "鼓楼区", "武侯区"};
        static const QStringList roads{"人民路", "中山路", "解放路", "建设大道", "长江路", "科技园路", "世纪大道"};
        return pick(districts) + pick(roads) + QString::number(m_random.bounded(1, 2000)) + QStringLiteral("号")
            + QString::number(m_random.bounded(1, 40)) + QStringLiteral("楼");
    }

    QString memo()
    {
        static const QStringList phrases{"客户对产品质量比较满意，", "希望下季度增加订货量。",
                                         "联系人经常出差，",         "请在上午联系。",
                                         "付款及时，信用良好；",     "需要提供增值税专用发票，",
                                         "有意向参加明年的展会。",   "Tel 021-5888 6666, ext. 302. "};
        QString out;
        const int parts = int(m_random.bounded(2, 12));
        for (int i = 0; i < parts; ++i)
            out += pick(phrases);
        return out;
    }

    QVariant value(const KzColumnDef &c, int index)
    {
        const QString &name = c.name;
        switch (c.type) {
        case KzFieldType::String: {
            QString text;
            if (c.size == 36 && (name.endsWith(QLatin1String("_ID"))))
                text = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            else if (name == QLatin1String("Cust_SerialNO"))
                text = QStringLiteral("KH%1").arg(index, 8, 10, QLatin1Char('0'));
            else if (name == QLatin1String("Cust_Name") || name == QLatin1String("Cust_TaxName"))
                text = company();
            else if (name.contains(QLatin1String("Address")))
                text = address();
            else if (name.contains(QLatin1String("PostCode")) || name.contains(QLatin1String("Phone"))
                     || name.contains(QLatin1String("TaxNo")))
                text = QString::number(m_random.bounded(100000, 999999)) + QString::number(index);
            else if (name.contains(QLatin1String("HomePage")))
                text = QStringLiteral("http://www.example%1.com.cn").arg(index);
            else if (m_random.bounded(4) == 0)
                return QVariant();
            else
                text = chineseName() + QStringLiteral("类");
            return text.left(c.size);
        }
        case KzFieldType::Memo: return index % 2 ? QVariant(memo()) : QVariant();
        case KzFieldType::Integer:
        case KzFieldType::Smallint: return name == QLatin1String("Cust_Cycle") ? index : int(m_random.bounded(100));
        case KzFieldType::Largeint: return qint64(index);
        case KzFieldType::Boolean: return m_random.bounded(2) == 1;
        case KzFieldType::Currency:
            return QVariant::fromValue(KzMoney::fromUnits(qint64(m_random.bounded(100000000)) * 100));
        case KzFieldType::Float: return double(m_random.bounded(1000000)) / 100.0;
        case KzFieldType::Date:
        case KzFieldType::Time:
        case KzFieldType::DateTime:
            if (name != QLatin1String("Cust_RegTime") && m_random.bounded(3) == 0)
                return QVariant();
            return QDateTime(QDate(2005, 1, 1), QTime(0, 0)).addSecs(qint64(m_random.bounded(20 * 365 * 86400)));
        default: return QVariant();
        }
    }

    QRandomGenerator m_random;
};

// The text form PostgreSQL reads for a generated value.
QByteArray plainText(const QVariant &v)
{
    if (v.metaType().id() == qMetaTypeId<KzMoney>())
        return v.value<KzMoney>().toString().toUtf8();
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? "1" : "0";
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    case QMetaType::Double: return QByteArray::number(v.toDouble(), 'g', 17);
    default: return v.toString().toUtf8();
    }
}

QString columnList()
{
    QStringList names;
    for (const KzColumnDef &c : customers().columns)
        names << c.name;
    return names.join(u',');
}

// The generated rows go in through the plain C interfaces, in the forms the
// engine stores (the engine's own writes are what the figures measure).
void fillPostgres(const TestPgServer &pg, const QString &dbName)
{
    constexpr int perStatement = 100;
    const int columns = int(customers().columns.size());
    QStringList tuples;
    for (int r = 0, n = 0; r < perStatement; ++r) {
        QStringList marks;
        for (int c = 0; c < columns; ++c)
            marks << QStringLiteral("$%1").arg(++n);
        tuples << u'(' + marks.join(u',') + u')';
    }
    const QByteArray sql =
        QStringLiteral("insert into Customers (%1) values %2").arg(columnList(), tuples.join(u',')).toUtf8();
    PGconn *c = PQconnectdb(pg.connectionString(dbName).toUtf8().constData());
    PQclear(PQexec(c, "begin"));
    RowMaker maker(20261214);
    for (int first = 0; first < kTotalRows; first += perStatement) {
        std::vector<QByteArray> texts;
        std::vector<const char *> values;
        texts.reserve(size_t(perStatement * columns));
        for (int r = first; r < first + perStatement; ++r)
            for (const QVariant &v : maker.row(r))
                texts.push_back(kzIsNull(v) ? QByteArray() : plainText(v));
        for (const QByteArray &t : texts)
            values.push_back(t.isNull() ? nullptr : t.constData());
        PGresult *r = PQexecParams(c, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
    }
    PQclear(PQexec(c, "commit"));
    PQfinish(c);
}

void fillSqlite(const QString &file, int rows = kTotalRows)
{
    const int columns = int(customers().columns.size());
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    const QByteArray sql =
        QStringLiteral("insert into Customers (%1) values (%2)").arg(columnList(), marks.join(u',')).toUtf8();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    RowMaker maker(20261214);
    for (int r = 0; r < rows; ++r) {
        const KzRow row = maker.row(r);
        for (int c = 0; c < columns; ++c) {
            const QVariant &v = row.at(c);
            if (kzIsNull(v))
                sqlite3_bind_null(st, c + 1);
            else if (v.metaType().id() == qMetaTypeId<KzMoney>())
                sqlite3_bind_double(st, c + 1, v.value<KzMoney>().toDouble());
            else if (v.metaType().id() == QMetaType::Bool || v.metaType().id() == QMetaType::Int)
                sqlite3_bind_int64(st, c + 1, v.toLongLong());
            else if (v.metaType().id() == QMetaType::Double)
                sqlite3_bind_double(st, c + 1, v.toDouble());
            else {
                const QByteArray text = plainText(v);
                sqlite3_bind_text(st, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The user of figure b's checked call: a group holding only the bulletin
// window's read right, and a few bulletins sent to him.
void addCheckedUser(TKzDataBase &db)
{
    const auto p = [&db](int n) { return db.placeholder(n); };
    db.exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                           "values (%1, %2, 0)")
                .arg(p(1), p(2)),
            {kCheckedGroup, QStringLiteral("公告组")});
    db.exec(QStringLiteral("insert into Users (User_ID, User_Name) values (%1, %2)").arg(p(1), p(2)),
            {kCheckedUser, QStringLiteral("公告读者")});
    db.exec(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                           "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (%1, %2, %3, %4, 0)")
                .arg(p(1), p(2), p(3), p(4)),
            {QUuid::createUuid().toString(QUuid::WithoutBraces), kCheckedUser, kCheckedGroup,
             kzHashPassword(QString::fromLatin1(kPassword))});
    db.exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                           "Right_Group_RightType) select %1, %2, Right_Class_ID, 8 from Right_Class "
                           "where Right_Class_Name = 'rcAffiche'")
                .arg(p(1), p(2)),
            {QUuid::createUuid().toString(QUuid::WithoutBraces), kCheckedGroup});
    for (int i = 0; i < kCheckedBulletins; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        db.exec(QStringLiteral("insert into Bulletin (Bulletin_ID, User_Name, Bulletin_Title, Bulletin_Text, "
                               "Bulletin_Time) values (%1, 'admin', %2, %3, %4)")
                    .arg(p(1), p(2), p(3), p(4)),
                {id, QStringLiteral("公告 %1").arg(i), QStringLiteral("本周例会改到周五下午。"),
                 QDateTime(QDate(2026, 1, 5 + i), QTime(9, 0))});
        db.exec(QStringLiteral("insert into Bulletin_List (Bulletin_List_ID, Bulletin_ID, User_ID) values (%1, %2, %3)")
                    .arg(p(1), p(2), p(3)),
                {QUuid::createUuid().toString(QUuid::WithoutBraces), id, kCheckedUser});
    }
}

// The benchmark's queries, an index for the 10,000-row read, a settled database.
void finishDatabase(TKzDataBase &db)
{
    db.BeginTrans();
    db.exec(QStringLiteral("create index IX_Bench_Roads_Cycle on Customers (Cust_Cycle)"));
    const QString add = QStringLiteral("insert into SQLText (QueryName, SQLText, AccessText) values (%1,%2,%2)")
                            .arg(db.placeholder(1), db.placeholder(2));
    for (const auto &[name, text] :
         {std::pair{kReadQuery, kReadSql}, std::pair{kSmallQuery, kSmallSql}, std::pair{kListQuery, kListSql}})
        db.exec(add, {name, text});
    addCheckedUser(db);
    db.CommitTrans();
    // The loads leave the cluster vacuuming and writing out for a while:
    // both sides of every pair start from a settled database.
    if (db.dialect() == KzDialect::PostgreSQL) {
        db.exec(QStringLiteral("vacuum analyze"));
        db.exec(QStringLiteral("checkpoint"));
    } else {
        db.exec(QStringLiteral("analyze"));
    }
}

// ------------------------------------------------------------ processes

struct ChildRun
{
    int status = -1;
    double seconds = 0;
    long peakKb = 0;
    QByteArray output;
};

// Runs a program to its end, its output into a pipe (or /dev/null), and
// reports its wall time and its peak resident memory.
ChildRun runChild(const QStringList &args, bool keepOutput)
{
    std::vector<QByteArray> storage;
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (keepOutput) {
        if (pipe(pipeFds) != 0)
            fail(QStringLiteral("pipe failed"));
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        fail(QStringLiteral("cannot start %1").arg(args.first()));
    posix_spawn_file_actions_destroy(&actions);
    if (keepOutput) {
        close(pipeFds[1]);
        char buffer[4096];
        ssize_t got;
        while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            run.output.append(buffer, got);
        close(pipeFds[0]);
    }
    struct rusage usage
    {
    };
    wait4(pid, &run.status, 0, &usage);
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.peakKb = usage.ru_maxrss;
    return run;
}

// The ways the KzAppServer reaches PostgreSQL (KZ_ROADS_SERVER_DB).
QStringList serverRoads()
{
    const QStringList roads =
        qEnvironmentVariable("KZ_ROADS_SERVER_DB", QStringLiteral("tcp")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &road : roads)
        if (road != QLatin1String("tcp") && road != QLatin1String("socket"))
            fail(QStringLiteral("KZ_ROADS_SERVER_DB: %1 is neither tcp nor socket").arg(road));
    if (roads.isEmpty())
        fail(QStringLiteral("KZ_ROADS_SERVER_DB names no way to the database"));
    return roads;
}

// The cluster as the KzAppServer's settings name it: over TCP as the tests
// reach it, or through its local socket, whose folder the cluster itself
// names (ServerName "folder:port").
TestPgServer serverDatabase(const TestPgServer &pg, const QString &dbName,
                            const QString &road = serverRoads().constFirst())
{
    if (road == QLatin1String("tcp"))
        return pg;
    PGconn *plain = plainConnection(pg, dbName);
    PGresult *r = PQexec(plain, "show unix_socket_directories");
    const QString folders = PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    PQfinish(plain);
    const QString folder = folders.split(QLatin1Char(',')).value(0).trimmed();
    if (!folder.startsWith(QLatin1Char('/')))
        fail(QStringLiteral("the cluster names no local socket folder (%1)").arg(folders));
    TestPgServer local = pg;
    local.host = folder;
    return local;
}

std::unique_ptr<TSocketConnection> connectClient(quint16 port, const QString &clientId,
                                                 const QString &userId = QString(kzSystemUserId))
{
    return kzbench::connectClient(port, clientId, kPassword, userId);
}

// Figure b's small call: by default the checked read as its limited user;
// KZ_ROADS_SMALL=plain makes it the uncatalogued Lookup read as the system
// user, which the server's right checks let through at their first look.
struct SmallCall
{
    bool checked = true;

    static SmallCall fromEnvironment()
    {
        const QString kind = qEnvironmentVariable("KZ_ROADS_SMALL", QStringLiteral("checked"));
        if (kind != QLatin1String("checked") && kind != QLatin1String("plain"))
            fail(QStringLiteral("KZ_ROADS_SMALL: %1 is neither checked nor plain").arg(kind));
        return SmallCall{kind == QLatin1String("checked")};
    }

    QString user() const { return checked ? kCheckedUser : QString(kzSystemUserId); }
    QString title() const
    {
        return checked ? QStringLiteral("small checked GetData (%1 as a limited user)").arg(kCheckedQuery)
                       : QStringLiteral("small GetData");
    }

    void run(TSocketConnection &client) const
    {
        if (checked)
            client.GetData(kCheckedQuery, QVariant(), QVariant(), QStringLiteral("&User_ID"),
                           QVariantList{QStringLiteral("'%1'").arg(kCheckedUser)});
        else
            client.GetData(kSmallQuery, QVariant(), QVariant(), QString(), QVariant());
    }
};

// A figure: its title with the goal of the table, the pairs' median ratio,
// the detail, and the verdict with the load and the plain side's processor
// time per transaction it rests on.
void printFigure(const kzbench::Goal &goal, const QString &title, const std::vector<double> &ratios,
                 const QString &detail, const std::vector<double> &plainCpu)
{
    QStringList each;
    for (double r : ratios)
        each << QString::number(r, 'f', 2);
    std::printf("%s (%s)\n    median ratio %.2f  (pairs: %s)\n    %s\n", title.toUtf8().constData(),
                kzbench::goalText(goal).c_str(), median(ratios), each.join(QStringLiteral(" ")).toUtf8().constData(),
                detail.toUtf8().constData());
    kzbench::printVerdict(goal, median(ratios), plainCpu);
    kzPrintLoadAverage();
}

// ------------------------------------------------------------ figures

// A process's minor page faults and processor seconds so far (/proc).
struct ProcessCost
{
    qint64 minorFaults = 0;
    double cpuSeconds = 0;
};

ProcessCost processCost(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis: state is field 3.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return {};
    const double tick = double(sysconf(_SC_CLK_TCK));
    return ProcessCost{f[7].toLongLong(), (f[11].toDouble() + f[12].toDouble()) / tick};
}

void figureRead(const TestPgServer &pg, const QString &dbName, const kzbench::AppServer &server, int pairs,
                const QString &program)
{
    const quint16 port = server.port;
    const qint64 serverPid = server.process.processId();
    qint64 serverFaults = 0;
    double serverCpu = 0;
    auto client = connectClient(port, QStringLiteral("ROADS-READ"));
    PGconn *plain = plainConnection(pg, dbName);
    const QByteArray sql = kReadSql.toUtf8();
    // The packet the plain side compresses: the very bytes the server sends.
    const QByteArray packet = client->GetData(kReadQuery, QVariant(), QVariant(), QString(), QVariant()).toByteArray();
    std::vector<double> ratios, ours, theirs, plainCpu;
    libdeflate_compressor *const deflater = libdeflate_alloc_compressor(9);
    libdeflate_decompressor *const inflater = libdeflate_alloc_decompressor();
    for (int i = 0; i < pairs; ++i) {
        QElapsedTimer t;
        const ProcessCost serverBefore = processCost(serverPid);
        t.start();
        {
            const QVariant result = client->GetData(kReadQuery, QVariant(), QVariant(), QString(), QVariant());
            KzDataSet ds;
            ds.setData(kzDecodeDataPacket(result.toByteArray()));
            if (ds.RecordCount() != kReadRows)
                fail(QStringLiteral("GetData returned %1 rows").arg(ds.RecordCount()));
        }
        const double a = double(t.nsecsElapsed()) / 1e6;
        const ProcessCost serverAfter = processCost(serverPid);
        serverFaults += serverAfter.minorFaults - serverBefore.minorFaults;
        serverCpu += serverAfter.cpuSeconds - serverBefore.cpuSeconds;
        t.restart();
        plainCpu.push_back(kzbench::plainCpuUs(plain, [&] {
            PGresult *r = PQexecParams(plain, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            if (PQntuples(r) != kReadRows)
                fail(QStringLiteral("libpq returned %1 rows").arg(PQntuples(r)));
            QByteArray deflated(qsizetype(libdeflate_zlib_compress_bound(deflater, size_t(packet.size()))),
                                Qt::Uninitialized);
            const size_t deflatedSize = libdeflate_zlib_compress(deflater, packet.constData(), size_t(packet.size()),
                                                                 deflated.data(), size_t(deflated.size()));
            QByteArray inflated(packet.size(), Qt::Uninitialized);
            if (libdeflate_zlib_decompress(inflater, deflated.constData(), deflatedSize, inflated.data(),
                                           size_t(inflated.size()), nullptr)
                != LIBDEFLATE_SUCCESS)
                fail(QStringLiteral("libdeflate could not inflate its own packet"));
            PQclear(r);
        }));
        const double b = double(t.nsecsElapsed()) / 1e6;
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    libdeflate_free_compressor(deflater);
    libdeflate_free_decompressor(inflater);
    PQfinish(plain);
    client->Close();
    printFigure(
        goal("a"),
        QStringLiteral("a) 10,000 rows GetData over TCP into a dataset / libpq fetch + libdeflate 9 + inflate%1")
            .arg(program.isEmpty() ? QString() : QStringLiteral(", server ") + program),
        ratios,
        QStringLiteral("ours %1 ms, plain %2 ms (medians), packet %3 bytes; the server per call: %4 minor "
                       "faults, %5 ms of processor time")
            .arg(median(ours), 0, 'f', 1)
            .arg(median(theirs), 0, 'f', 1)
            .arg(packet.size())
            .arg(double(serverFaults) / std::max(1, pairs), 0, 'f', 0)
            .arg(serverCpu * 1000 / std::max(1, pairs), 0, 'f', 0),
        plainCpu);
}

// The processor time of the backends that serve one database, pgbench's
// and this watcher's own left out: a backend that ended since the last look
// no longer counts, one that started counts from its start.
class DatabaseBackends
{
public:
    DatabaseBackends(const TestPgServer &pg, const QString &dbName)
        : m_conn(plainConnection(pg, dbName)), m_dbName(dbName.toUtf8())
    {
    }
    ~DatabaseBackends() { PQfinish(m_conn); }
    DatabaseBackends(const DatabaseBackends &) = delete;
    DatabaseBackends &operator=(const DatabaseBackends &) = delete;

    double cpuSeconds()
    {
        double total = 0;
        for (const pid_t pid : pids())
            total += kzProcessCpuSeconds(pid);
        return total;
    }

    int count() { return int(pids().size()); }

    // The processor time of the cluster's backends that have ended (the
    // postmaster reaps them), such as pgbench's after its run.
    double endedCpuSeconds()
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(postmaster()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        // Fields after the command's closing parenthesis: state is field 3,
        // the reaped children's user and system time fields 16 and 17.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 15)
            return 0;
        return (f[13].toDouble() + f[14].toDouble()) / double(sysconf(_SC_CLK_TCK));
    }

private:
    std::vector<pid_t> pids()
    {
        const char *values[] = {m_dbName.constData()};
        PGresult *r = PQexecParams(m_conn,
                                   "select pid from pg_stat_activity where datname = $1 and pid <> pg_backend_pid() "
                                   "and application_name <> 'pgbench'",
                                   1, nullptr, values, nullptr, nullptr, 0);
        std::vector<pid_t> found;
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int row = 0; row < PQntuples(r); ++row)
                found.push_back(pid_t(std::atoi(PQgetvalue(r, row, 0))));
        PQclear(r);
        return found;
    }

    qint64 postmaster()
    {
        if (m_postmaster == 0) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(PQbackendPID(m_conn)));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray line = stat.readAll();
                m_postmaster = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
            }
        }
        return m_postmaster;
    }

    PGconn *m_conn;
    QByteArray m_dbName;
    qint64 m_postmaster = 0;
};

// The clients of one server of figure b, logged in and waiting: idle
// clients wait on a condition, so that they take no time from pgbench or
// from the other server's clients while those run.
class ClientCrowd
{
public:
    ClientCrowd(const TestPgServer &pg, const QString &dbName, int clients, int poolSize, const QString &program,
                const QString &road, const SmallCall &call)
        : m_program(program), m_road(road), m_call(call), m_backends(pg, dbName)
    {
        // All clients log in at once, as the same user from one address, so
        // their proofs are checked in turn: the table's share for connections
        // that have not proved a user yet (half of it) must hold every client
        // at once.
        m_server.start(serverDatabase(pg, dbName, road), dbName, 2 * clients + 16, program, poolSize);
        // The clients log in one after another: the server checks the proofs
        // of one user from one address in turn and refuses one that waited
        // its turn longer than the throttle allows, which hundreds at once on
        // a busy machine can.
        std::atomic<int> ready{0};
        std::mutex loginTurn;
        for (int c = 0; c < clients; ++c)
            m_threads.emplace_back([this, c, &ready, &loginTurn] {
                std::unique_ptr<TSocketConnection> client;
                try {
                    std::lock_guard<std::mutex> turn(loginTurn);
                    client = connectClient(m_server.port, QStringLiteral("ROADS-%1").arg(c), m_call.user());
                } catch (const KzError &e) {
                    std::fprintf(stderr, "client %d: %s\n", c, e.message().toUtf8().constData());
                    ++m_errors;
                }
                ++ready;
                callWhileRunning(client.get());
            });
        while (ready < clients)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The pool makes its engines as the calls first ask for them, each
        // connection with its checks of the database: the clients call
        // before the pairs until no more backends come (at most 20 s), so
        // that no half pays for filling the pool.
        setState(true, false);
        QElapsedTimer warming;
        warming.start();
        for (int backends = -1, steady = 0; steady < 3 && warming.elapsed() < 20000;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const int now = m_backends.count();
            steady = now == backends ? steady + 1 : 0;
            backends = now;
        }
        setState(false, false);
    }

    ~ClientCrowd()
    {
        setState(false, true);
        for (auto &t : m_threads)
            t.join();
    }

    const QString &program() const { return m_program; }
    const QString &road() const { return m_road; }
    qint64 errors() const { return m_errors.load(); }

    // Our half of a pair: calls/s, and the processor time a call of the
    // server, of this process's clients and of the database backends that
    // serve the server's engines.
    struct Half
    {
        double rate = 0;
        double serverUs = 0;
        double clientUs = 0;
        double databaseUs = 0;
    };

    Half runHalf(int seconds)
    {
        m_calls = 0;
        const pid_t pid = pid_t(m_server.process.processId());
        const double cpuBefore = kzProcessCpuSeconds(pid);
        const double clientBefore = kzProcessCpuSeconds(getpid());
        const double databaseBefore = m_backends.cpuSeconds();
        QElapsedTimer t;
        t.start();
        setState(true, false);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        setState(false, false);
        const double elapsed = double(t.nsecsElapsed()) / 1e9;
        const qint64 done = m_calls.load();
        const double cpu = kzProcessCpuSeconds(pid) - cpuBefore;
        const double client = kzProcessCpuSeconds(getpid()) - clientBefore;
        const double database = m_backends.cpuSeconds() - databaseBefore;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto perCall = [done](double seconds) { return done > 0 ? seconds / double(done) * 1e6 : 0; };
        return {double(done) / elapsed, perCall(cpu), perCall(client), perCall(database)};
    }

private:
    void setState(bool run, bool end)
    {
        {
            std::lock_guard<std::mutex> lock(m_gate);
            m_running = run;
            m_quit = end;
        }
        m_changed.notify_all();
    }

    void callWhileRunning(TSocketConnection *client)
    {
        while (!m_quit) {
            if (!m_running || !client) {
                std::unique_lock<std::mutex> lock(m_gate);
                m_changed.wait(lock, [&] { return (m_running && client) || m_quit; });
                continue;
            }
            try {
                m_call.run(*client);
                ++m_calls;
            } catch (const KzError &e) {
                if (++m_errors < 5)
                    std::fprintf(stderr, "call failed: %s\n", e.message().toUtf8().constData());
            }
        }
    }

    const QString m_program;
    const QString m_road;
    const SmallCall m_call;
    kzbench::AppServer m_server;
    DatabaseBackends m_backends;
    std::mutex m_gate;
    std::condition_variable m_changed;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_quit{false};
    std::atomic<qint64> m_calls{0};
    std::atomic<qint64> m_errors{0};
    std::vector<std::thread> m_threads;
};

// One configuration of figure b: `clients` clients on a server of their own
// with `poolSize` engines, for each program (the built one for an empty
// name) and each way to the database. Every pair runs each server's half,
// each followed by a pgbench half, so that all meet the same load; the server's processor time
// is read around each of our halves.
void figureClients(const TestPgServer &pg, const QString &dbName, int clients, int poolSize, int pairs, int seconds,
                   const QStringList &programs)
{
    const SmallCall call = SmallCall::fromEnvironment();
    std::vector<std::unique_ptr<ClientCrowd>> crowds;
    const QStringList roads = serverRoads();
    for (const QString &program : programs)
        for (const QString &road : roads)
            crowds.push_back(std::make_unique<ClientCrowd>(pg, dbName, clients, poolSize, program, road, call));

    const QString pgbench = QDir(pg.binDir).filePath(QStringLiteral("pgbench"));
    QProcessEnvironment pgEnv = QProcessEnvironment::systemEnvironment();
    pgEnv.insert(QStringLiteral("PGPASSWORD"), pg.password);
    const QStringList conn{"-h", pg.host, "-p", QString::number(pg.port), "-U", pg.user};
    // pgbench's clock runs while it opens its connections, and its rate
    // leaves that time out: hundreds of logins can take the whole of a short
    // run, so it gets a second more for every 16 connections beyond 64.
    const int pgbenchSeconds = seconds + std::max(0, clients - 64) / 16;
    // One pgbench half: its tps and its own processor time a transaction
    // (read from the children reaped), and that of its backends (reaped by
    // the postmaster; their start-up included).
    DatabaseBackends cluster(pg, dbName);
    const auto plainHalf = [&] {
        const double pgbenchCpuBefore = kzbench::childrenCpuSeconds();
        const double backendsBefore = cluster.endedCpuSeconds();
        QProcess run;
        run.setProcessEnvironment(pgEnv);
        run.start(pgbench,
                  QStringList{"-S", "-c", QString::number(clients), "-j", "8", "-T", QString::number(pgbenchSeconds)}
                      + conn + QStringList{dbName});
        run.waitForFinished((pgbenchSeconds + 60) * 1000);
        const double pgbenchCpu = kzbench::childrenCpuSeconds() - pgbenchCpuBefore;
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the backends' ends
        const double backendsCpu = cluster.endedCpuSeconds() - backendsBefore;
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        const auto m = QRegularExpression(QStringLiteral("tps = ([0-9.]+)")).match(out);
        const double tps = m.hasMatch() ? m.captured(1).toDouble() : 0;
        if (tps <= 0)
            fail(QStringLiteral("pgbench gave no figure: %1 %2")
                     .arg(out, QString::fromUtf8(run.readAllStandardError()).right(2000)));
        const double transactions = tps * pgbenchSeconds;
        return std::tuple{tps, pgbenchCpu / transactions * 1e6, backendsCpu / transactions * 1e6};
    };

    struct Figures
    {
        std::vector<double> ratios, ours, theirs, cpuPerCall, clientCpu, databaseCpu, plainCpu, plainDatabaseCpu;
    };
    std::vector<Figures> figures(crowds.size());
    for (int i = 0; i < pairs; ++i) {
        for (size_t k = 0; k < crowds.size(); ++k) {
            // Which program goes first changes from one pair to the next.
            const size_t at = (k + size_t(i)) % crowds.size();
            const ClientCrowd::Half half = crowds[at]->runHalf(seconds);
            const auto [tps, plainCpu, plainDatabaseCpu] = plainHalf();
            Figures &f = figures[at];
            f.ours.push_back(half.rate);
            f.theirs.push_back(tps);
            f.ratios.push_back(half.rate / tps);
            f.plainCpu.push_back(plainCpu);
            f.plainDatabaseCpu.push_back(plainDatabaseCpu);
            if (half.serverUs > 0) {
                f.cpuPerCall.push_back(half.serverUs);
                f.clientCpu.push_back(half.clientUs);
                f.databaseCpu.push_back(half.databaseUs);
            }
        }
    }
    for (size_t k = 0; k < crowds.size(); ++k) {
        const Figures &f = figures[k];
        const QString program = crowds[k]->program();
        const QString road =
            roads.size() > 1 ? QStringLiteral(", server to PostgreSQL over ") + crowds[k]->road() : QString();
        printFigure(goal("b"),
                    QStringLiteral("b) %1 clients, PoolSize %2, %4 calls/s / pgbench -S -c %1 -j 8 tps%3%5")
                        .arg(clients)
                        .arg(poolSize)
                        .arg(program.isEmpty() ? QString() : QStringLiteral(", server ") + program, call.title(), road),
                    f.ratios,
                    QStringLiteral("ours %1 calls/s, pgbench %2 tps (medians), server CPU %3 us a call (clients %5, "
                                   "database backends %6), pgbench's backends %7 us a transaction, errors %4")
                        .arg(median(f.ours), 0, 'f', 0)
                        .arg(median(f.theirs), 0, 'f', 0)
                        .arg(median(f.cpuPerCall), 0, 'f', 0)
                        .arg(crowds[k]->errors())
                        .arg(median(f.clientCpu), 0, 'f', 0)
                        .arg(median(f.databaseCpu), 0, 'f', 0)
                        .arg(median(f.plainDatabaseCpu), 0, 'f', 0),
                    f.plainCpu);
    }
}

// Figure b at every client count asked for, at the default PoolSize and at
// one engine per client.
void figureClientCounts(const TestPgServer &pg, const QString &dbName, int pairs, int seconds)
{
    const QString pgbench = QDir(pg.binDir).filePath(QStringLiteral("pgbench"));
    QProcessEnvironment pgEnv = QProcessEnvironment::systemEnvironment();
    pgEnv.insert(QStringLiteral("PGPASSWORD"), pg.password);
    QProcess init;
    init.setProcessEnvironment(pgEnv);
    init.start(
        pgbench,
        QStringList{"-i", "-q", "-s", "1", "-h", pg.host, "-p", QString::number(pg.port), "-U", pg.user, dbName});
    init.waitForFinished(120000);

    const QString counts = qEnvironmentVariable("KZ_ROADS_CLIENTS", QStringLiteral("64"));
    for (const QString &text : counts.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int clients = text.trimmed().toInt();
        if (clients < 1)
            fail(QStringLiteral("KZ_ROADS_CLIENTS: %1 is not a client count").arg(text));
        QStringList programs{qEnvironmentVariable("KZ_ROADS_SERVER")};
        if (const QString other = qEnvironmentVariable("KZ_ROADS_COMPARE_SERVER"); !other.isEmpty())
            programs.append(other);
        for (const int poolSize : {kDefaultPoolSize, clients}) {
            figureClients(pg, dbName, clients, poolSize, pairs, seconds, programs);
            if (clients == kDefaultPoolSize)
                break;
        }
    }
}

void figureUpdate(const TestPgServer &pg, const QString &dbName, quint16 port, int pairs)
{
    auto client = connectClient(port, QStringLiteral("ROADS-UPDATE"));
    PGconn *plain = plainConnection(pg, dbName);
    const KzTableDef &table = customers();
    QStringList names, marks;
    for (const KzColumnDef &c : table.columns) {
        names << c.name;
        marks << QStringLiteral("$%1").arg(marks.size() + 1);
    }
    const QByteArray insert =
        QStringLiteral("insert into Customers (%1) values (%2)").arg(names.join(u','), marks.join(u',')).toUtf8();
    RowMaker maker(77);
    int next = kTotalRows;
    std::vector<double> ratios, ours, theirs, plainCpu;
    for (int i = 0; i < pairs; ++i) {
        // Our side: the delta of a dataset with 1,000 appended rows.
        KzDeltaPacket delta;
        for (const KzColumnDef &c : table.columns)
            delta.fields.append(KzFieldDef{c.name, c.type, c.type == KzFieldType::String ? c.size : 0, false, false});
        for (int r = 0; r < kInsertRows; ++r)
            delta.rows.append(KzDeltaRow{KzUpdateStatus::Inserted, maker.row(next++), {}});
        // The plain side: the same kind of rows as parameter texts.
        std::vector<std::vector<QByteArray>> texts;
        for (int r = 0; r < kInsertRows; ++r) {
            const KzRow row = maker.row(next++);
            std::vector<QByteArray> one;
            for (const QVariant &v : row)
                one.push_back(kzIsNull(v) ? QByteArray() : plainText(v));
            texts.push_back(std::move(one));
        }
        std::vector<const char *> values(table.columns.size());

        QElapsedTimer t;
        t.start();
        {
            QString logName;
            client->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                               QVariant(QVariantList{kzEncodeDelta(delta)}), logName);
        }
        const double a = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        plainCpu.push_back(kzbench::plainCpuUs(plain, [&] {
            PQclear(PQexec(plain, "begin"));
            for (const auto &row : texts) {
                for (size_t c = 0; c < row.size(); ++c)
                    values[c] = row[c].isNull() ? nullptr : row[c].constData();
                PGresult *r = PQexecParams(plain, insert.constData(), int(values.size()), nullptr, values.data(),
                                           nullptr, nullptr, 0);
                if (PQresultStatus(r) != PGRES_COMMAND_OK)
                    fail(QString::fromUtf8(PQresultErrorMessage(r)));
                PQclear(r);
            }
            PQclear(PQexec(plain, "commit"));
        }));
        const double b = double(t.nsecsElapsed()) / 1e6;
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    PQfinish(plain);
    client->Close();
    printFigure(
        goal("c"), QStringLiteral("c) UpdateData of 1,000 new rows over TCP / libpq inserts in one transaction"),
        ratios,
        QStringLiteral("ours %1 ms, plain %2 ms (medians)").arg(median(ours), 0, 'f', 1).arg(median(theirs), 0, 'f', 1),
        plainCpu);
}

void figureList(const QString &sqliteFile, int pairs)
{
    const QString sqlite3 = QStringLiteral("/usr/bin/sqlite3");
    if (!QFile::exists(sqlite3)) {
        std::puts("d) skipped: no /usr/bin/sqlite3");
        return;
    }
    // A copy of the file to look at the list's opening under a profiler:
    // bench_roads --open-list FILE.
    if (const QString keep = qEnvironmentVariable("KZ_ROADS_KEEP_SQLITE"); !keep.isEmpty())
        QFile::copy(sqliteFile, keep);
    // Both sides through the same launcher, in an order that changes at
    // random from pair to pair.
    const auto launch = [](const QStringList &args) {
        const ChildRun run = runChild(QStringList{kzBuiltProgram(QStringLiteral("bench/bench_launch"))} + args, true);
        const QList<QByteArray> parts = run.output.trimmed().split(' ');
        if (run.status != 0 || parts.size() != 3 || parts[2].toInt() != 0)
            fail(QStringLiteral("%1 failed: %2").arg(args.first(), QString::fromUtf8(run.output)));
        return std::pair{parts[0].toDouble() * 1000, parts[1].toLong()};
    };
    std::vector<double> ratios, ours, theirs, plainCpu;
    long ourPeak = 0, theirPeak = 0;
    // The shell's processor time: what the children reaped during its launch used.
    const auto launchShell = [&] {
        const double before = kzbench::childrenCpuSeconds();
        const std::pair<double, long> run = launch({sqlite3, sqliteFile, kListSql});
        plainCpu.push_back((kzbench::childrenCpuSeconds() - before) * 1e6);
        return run;
    };
    for (int i = 0; i < pairs; ++i) {
        const bool oursFirst = QRandomGenerator::global()->bounded(2) == 0;
        std::pair<double, long> a, b;
        if (!oursFirst)
            b = launchShell();
        a = launch({selfPath(), QStringLiteral("--open-list"), sqliteFile});
        if (oursFirst)
            b = launchShell();
        ours.push_back(a.first);
        theirs.push_back(b.first);
        ratios.push_back(a.first / b.first);
        ourPeak = std::max(ourPeak, a.second);
        theirPeak = std::max(theirPeak, b.second);
    }
    printFigure(
        goal("d"),
        QStringLiteral(
            "d) open the 100,000-row list on the embedded default / sqlite3 shell to /dev/null, whole processes"),
        ratios,
        QStringLiteral("ours %1 ms, sqlite3 %2 ms (medians); peak memory ours %3 MB (%4), sqlite3 %5 MB")
            .arg(median(ours), 0, 'f', 0)
            .arg(median(theirs), 0, 'f', 0)
            .arg(double(ourPeak) / 1024, 0, 'f', 0)
            .arg(QString::fromStdString(kzbench::goalText(goal("d memory"))))
            .arg(double(theirPeak) / 1024, 0, 'f', 0),
        plainCpu);
    kzbench::printVerdictUnloaded(goal("d memory"), double(ourPeak) / 1024);
}

// What the list costs per row, at several sizes: the growth of the list's
// process from before the call to the loaded dataset (resident, and peak),
// beside the texts' own bytes (their UTF-8) and the columns' bytes. Each
// size in a fresh process on a file of its own.
void figureGrowth(const QString &sqliteFile100k)
{
    const QString sizes = qEnvironmentVariableIsSet("KZ_ROADS_GROWTH_ROWS")
        ? qEnvironmentVariable("KZ_ROADS_GROWTH_ROWS")
        : QStringLiteral("10000,100000,1000000");
    bool printed = false;
    for (const QString &size : sizes.split(u',', Qt::SkipEmptyParts)) {
        const int rows = size.trimmed().toInt();
        if (rows <= 0)
            continue;
        QTemporaryDir dir;
        QString file = sqliteFile100k;
        if (rows != kTotalRows) {
            file = dir.filePath(QStringLiteral("KzData.kz"));
            kzCreateDatabase(TKzDBType::Jet, file, QString());
            fillSqlite(file, rows);
            TKzDataBase lite(KzDialect::SQLite);
            lite.ConnectDB(file);
            finishDatabase(lite);
        }
        const ChildRun run = runChild({selfPath(), QStringLiteral("--list-growth"), file, QString::number(rows)}, true);
        const QList<QByteArray> parts = run.output.trimmed().split(' ');
        if (run.status != 0 || parts.size() != 4)
            fail(QStringLiteral("--list-growth failed: %1").arg(QString::fromUtf8(run.output)));
        if (!printed)
            std::puts("d) memory per row of the list (bytes per row: growth resident / peak; the texts' own UTF-8; "
                      "the columns)");
        printed = true;
        std::printf("    %8d rows: growth %6.0f / peak %6.0f, texts %6.0f, columns %6.0f; growth / texts %.2f\n", rows,
                    parts[0].toDouble() / rows, parts[1].toDouble() / rows, parts[2].toDouble() / rows,
                    parts[3].toDouble() / rows, parts[0].toDouble() / std::max(1.0, parts[2].toDouble()));
        std::fflush(stdout);
    }
    if (printed)
        kzPrintLoadAverage();
}

qint64 statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The child of the memory per row: prints the growth of resident and peak
// memory over the list's opening, the texts' bytes and the columns' bytes.
int listGrowth(const QString &sqliteFile, int rows)
{
    try {
        TKzRemoteObject engine;
        engine.setDataBaseType(TKzDBType::Jet);
        engine.ConnectDB(sqliteFile);
        const qint64 before = statusKb("VmRSS:") * 1024;
        KzDataSet ds;
        const KzDataPacket packet = engine.GetData(kListQuery, {}, {}, QString(), QVariant());
        ds.setData(packet);
        const qint64 after = statusKb("VmRSS:") * 1024;
        const qint64 peak = statusKb("VmHWM:") * 1024;
        if (ds.RecordCount() != rows)
            fail(QStringLiteral("the list holds %1 rows").arg(ds.RecordCount()));
        qint64 texts = 0, columns = 0;
        for (qsizetype f = 0; f < packet.rows.columnCount(); ++f) {
            const KzRowColumn *c = packet.rows.column(f);
            columns +=
                c->fixed.size() + c->heap.bytesHeld() + c->nulls.size() + c->entryEnds.size() + c->blockStarts.size();
            if (c->kind != KzCellKind::Text)
                continue;
            for (qsizetype r = 0; r < c->count; ++r)
                if (!c->isNull(r) && !c->oddValue(r))
                    texts += c->bytesAt(r).size();
        }
        std::printf("%lld %lld %lld %lld\n", static_cast<long long>(after - before),
                    static_cast<long long>(peak - before), static_cast<long long>(texts),
                    static_cast<long long>(columns));
        return 0;
    } catch (const KzError &e) {
        fail(e.message());
    }
    return 1;
}

// The child of figure d: what a client in its embedded mode does to open the
// list, timed from the call to the loaded dataset. Prints milliseconds.
int openList(const QString &sqliteFile, int rows)
{
    try {
        TKzRemoteObject engine;
        engine.setDataBaseType(TKzDBType::Jet);
        engine.ConnectDB(sqliteFile);
        QElapsedTimer t;
        t.start();
        KzDataSet ds;
        ds.setData(engine.GetData(kListQuery, {}, {}, QString(), QVariant()));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (ds.RecordCount() != rows)
            fail(QStringLiteral("the list holds %1 rows").arg(ds.RecordCount()));
        std::printf("%.3f\n", ms);
        return 0;
    } catch (const KzError &e) {
        fail(e.message());
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    kzPinLocalTimeZone();
    // Both the list's process and this one, which is the client of the TCP
    // figures, set the heap up as KzClient does.
    kzTuneHeap();
    // bench_roads --open-list FILE [ROWS]: the child of figure d, and the
    // list's memory at other sizes (a file with ROWS customers).
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--open-list") == 0) {
        QCoreApplication app(argc, argv);
        return openList(QString::fromLocal8Bit(argv[2]), argc == 4 ? std::atoi(argv[3]) : kTotalRows);
    }
    if (argc == 4 && std::strcmp(argv[1], "--list-growth") == 0) {
        QCoreApplication app(argc, argv);
        return listGrowth(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    if (!TestPgServer::available()) {
        // Figure b's servers (one per program and way to the database) each
        // hold one engine per client while pgbench opens as many connections
        // of its own.
        int most = 0;
        for (const QString &n : qEnvironmentVariable("KZ_ROADS_CLIENTS", QStringLiteral("64")).split(QLatin1Char(',')))
            most = std::max(most, n.trimmed().toInt());
        const int servers =
            (qEnvironmentVariableIsEmpty("KZ_ROADS_COMPARE_SERVER") ? 1 : 2) * int(serverRoads().size());
        const int connections = (servers + 1) * most + 40;
        if (connections > 300)
            qputenv("KZ_TEST_PG_MAX_CONNECTIONS", QByteArray::number(connections));
        return kzbench::underPostgres(argc, argv);
    }

    QCoreApplication app(argc, argv);
    const int pairs = envInt("KZ_ROADS_PAIRS", 5);
    const int seconds = envInt("KZ_ROADS_SECONDS", 5);
    const TestPgServer pg = TestPgServer::fromEnvironment();
    const QString dbName = pg.createDatabase(QStringLiteral("kz_roads"));
    QTemporaryDir files;
    const QString sqliteFile = files.filePath(QStringLiteral("KzData.kz"));

    QElapsedTimer setup;
    setup.start();
    try {
        kzCreateDatabase(TKzDBType::ADO, pg.connectionString(dbName), QString::fromLatin1(kPassword));
        fillPostgres(pg, dbName);
        TKzDataBase db(KzDialect::PostgreSQL);
        db.ConnectDB(pg.connectionString(dbName));
        finishDatabase(db);
        kzCreateDatabase(TKzDBType::Jet, sqliteFile, QString());
        fillSqlite(sqliteFile);
        TKzDataBase lite(KzDialect::SQLite);
        lite.ConnectDB(sqliteFile);
        finishDatabase(lite);
    } catch (const KzError &e) {
        fail(QStringLiteral("cannot prepare the databases: %1").arg(e.message()));
    }
    std::printf("bench_roads: %d rows of %lld columns of Customers in PostgreSQL and SQLite (%.0f s), %d pairs; "
                "the server reaches PostgreSQL over %s\n",
                kTotalRows, static_cast<long long>(customers().columns.size()), double(setup.elapsed()) / 1000, pairs,
                qUtf8Printable(serverRoads().join(QLatin1Char(','))));
    std::fflush(stdout);

    {
        kzbench::AppServer server;
        if (figureWanted('a') || figureWanted('c'))
            server.start(serverDatabase(pg, dbName), dbName, 16, qEnvironmentVariable("KZ_ROADS_SERVER"));
        try {
            if (figureWanted('a')) {
                figureRead(pg, dbName, server, pairs, QString());
                // The other program in turn with this one, two rounds each.
                if (const QString other = qEnvironmentVariable("KZ_ROADS_COMPARE_SERVER"); !other.isEmpty()) {
                    kzbench::AppServer second;
                    second.start(serverDatabase(pg, dbName), dbName, 16, other);
                    figureRead(pg, dbName, second, pairs, other);
                    figureRead(pg, dbName, server, pairs, QString());
                    figureRead(pg, dbName, second, pairs, other);
                }
            }
            if (figureWanted('c'))
                figureUpdate(pg, dbName, server.port, pairs);
            if (figureWanted('b'))
                figureClientCounts(pg, dbName, pairs, seconds);
        } catch (const KzError &e) {
            fail(e.message());
        }
    }
    if (figureWanted('d')) {
        figureList(sqliteFile, pairs);
        figureGrowth(sqliteFile);
    }
    pg.dropDatabase(dbName);
    return 0;
}
