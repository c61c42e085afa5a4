// Importing customers with one contact each from Excel workbooks through the
// import engine, on the embedded default (SQLite) and, under the throwaway
// cluster, on PostgreSQL (the local PostgreSQL mode); against the plain tools
// loading the same rows into the same two tables: `sqlite3 .import` (into a
// scratch table, then one insert-select per table) and `psql \copy`.
//
// An Excel 97-2003 sheet holds at most 65,536 rows, so the rows come as two
// sheets of half each (made once per run with python3-xlwt; the program says
// so and stops when that is missing). Rounds run as interleaved pairs (ours,
// then plain, each on a fresh database) and the medians are compared; the
// load is printed with them. Nothing is asserted.
//
// Where the time goes: a unit's names are locked in one statement at its
// start, then per row the engine looks the name up (its key only); the first
// new customer of a unit claims its number in full (the series' lock row,
// the highest number read, the next one checked) and the others count on
// from it under that lock; a unit's new customers and contacts are written
// in one call at its end, each insert's text built once per shape of the
// fields it writes and sent without being cut again. New records get keys
// that sort in the order of the rows, so a unit's inserts append to the key
// indexes (the customer's and the contact's keys, the contact's customer
// key): on the embedded database a unit's commit writes a few pages of them
// where random keys made it write one page per row and index (our side
// wrote about 4.7 GB for 100,000 rows then, 1.4 GB now; the megabytes are
// printed). What remains is mostly SQLite's own insert into the tables and
// their indexes, the unit's name lock rows (keyed by a digest of the name,
// so spread over their index: most of the pages a commit still writes),
// the commit of each unit (a synced write-ahead log), the datasets a row is
// built in and the look-up. The plain tools write two rows per source row
// in one transaction and check nothing.
//
// Run: scripts/with-postgres.sh build/bench/bench_import [ROWS] [ROUNDS]
// (100000 rows and 3 rounds by default).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "ClientTestSupport.h"
#include "bench/bench_verdict.h"
#include "client/admin/DataInDM.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataModule.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_import: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// The rows as CSV files (for the plain tools) and as a workbook of two
// sheets (for ours).
void makeSources(const QDir &dir, int rows)
{
    QFile customers(dir.filePath(QStringLiteral("customers.csv")));
    QFile contacts(dir.filePath(QStringLiteral("contacts.csv")));
    if (!customers.open(QIODevice::WriteOnly) || !contacts.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write the CSV files"));
    customers.write("Cust_ID,Cust_Name,Cust_SerialNO,User_ID\n");
    contacts.write("Contact_ID,Cust_ID,Contact_Name\n");
    for (int i = 1; i <= rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        customers.write("B-" + n + ",客户" + n + ",C" + n.rightJustified(8, '0') + ","
                        + QString(kzSystemUserId).toUtf8() + "\n");
        contacts.write("K-" + n + ",B-" + n + ",联系人" + n + "\n");
    }
    customers.close();
    contacts.close();
    const QString script =
        QStringLiteral("import sys, xlwt\n"
                       "rows = int(sys.argv[2])\n"
                       "book = xlwt.Workbook(encoding='utf-8')\n"
                       "half = (rows + 1) // 2\n"
                       "for s, (a, b) in enumerate([(1, half), (half + 1, rows)]):\n"
                       "    ws = book.add_sheet('S%d' % (s + 1))\n"
                       "    ws.write(0, 0, '客户名称'); ws.write(0, 1, '联系人')\n"
                       "    for r, i in enumerate(range(a, b + 1)):\n"
                       "        ws.write(r + 1, 0, '客户%d' % i); ws.write(r + 1, 1, '联系人%d' % i)\n"
                       "book.save(sys.argv[1])\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, dir.filePath(QStringLiteral("customers.xls")), QString::number(rows)});
    if (!python.waitForFinished(600000) || python.exitCode() != 0)
        fail(QStringLiteral("making the workbook needs /usr/bin/python3 with xlwt (python3-xlwt): ")
             + QString::fromUtf8(python.readAllStandardError()));
}

// The processor seconds of the last run of each side: this thread for ours
// (the server's share on PostgreSQL not counted, as on the plain side), the
// tool's process for the plain one. A loaded machine stretches the elapsed
// time of both; these much less.
double lastCpu = 0;

// The bytes this process has caused to be written to storage so far (the
// kernel's count; 0 where it is not kept).
double writtenBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toDouble();
    return 0;
}

// The megabytes the last run of ours wrote to storage.
double lastWrittenMb = 0;

double ours(bool pg, const QDir &dir)
{
    ClientFolder folder;
    pg ? folder.makePostgres() : folder.makeJet();
    TDM_DataAccessForm access(folder.path());
    if (!access.roadOpen()
        || !access.VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
        fail(QStringLiteral("no client road"));
    TDM_ClientForm services(&access);
    services.setUser_Name(QStringLiteral("admin"));
    services.setRight_Module_ID(QString(kzSystemGroupId));
    services.setUser_ID(QString(kzSystemUserId));
    TDataInDMForm *dm = kzDataModule<TDataInDMForm>();
    dm->OnIdle = nullptr;
    dm->OwnerName = QStringLiteral("admin");
    QElapsedTimer timer;
    timer.start();
    const double cpu = kzbench::threadCpuSeconds();
    const double written = writtenBytes();
    try {
        for (const char *sheet : {"S1", "S2"}) {
            dm->SetSource(kzOpenExcelSource(dir.filePath(QStringLiteral("customers.xls"))));
            dm->GetTableName(QString::fromLatin1(sheet));
            dm->GetCustomerList();
            dm->GetContactList();
            dm->ImportData();
        }
    } catch (const KzError &e) {
        fail(e.message());
    }
    lastCpu = kzbench::threadCpuSeconds() - cpu;
    lastWrittenMb = (writtenBytes() - written) / 1e6;
    return timer.elapsed() / 1000.0;
}

double plain(bool pg, const QDir &dir)
{
    ClientFolder folder;
    pg ? folder.makePostgres() : folder.makeJet();
    const QString customers = dir.filePath(QStringLiteral("customers.csv"));
    const QString contacts = dir.filePath(QStringLiteral("contacts.csv"));
    QProcess tool;
    QString input;
    QStringList args;
    QString program;
    if (pg) {
        program = QStringLiteral("psql");
        args = {QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), folder.db->connStr()};
        input = QStringLiteral("begin;\n\\copy Customers(Cust_ID,Cust_Name,Cust_SerialNO,User_ID) from '%1' csv "
                               "header\n\\copy Contact(Contact_ID,Cust_ID,Contact_Name) from '%2' csv header\n"
                               "commit;\n")
                    .arg(customers, contacts);
    } else {
        program = QStringLiteral("sqlite3");
        args = {folder.db->name()};
        input = QStringLiteral("begin;\n.import --csv %1 c_tmp\n.import --csv %2 k_tmp\n"
                               "insert into Customers(Cust_ID,Cust_Name,Cust_SerialNO,User_ID) select * from c_tmp;\n"
                               "insert into Contact(Contact_ID,Cust_ID,Contact_Name) select * from k_tmp;\n"
                               "drop table c_tmp; drop table k_tmp;\ncommit;\n")
                    .arg(customers, contacts);
    }
    QElapsedTimer timer;
    timer.start();
    const double cpu = kzbench::childrenCpuSeconds();
    tool.start(program, args);
    tool.write(input.toUtf8());
    tool.closeWriteChannel();
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0)
        fail(program + QStringLiteral(": ") + QString::fromUtf8(tool.readAllStandardError()));
    lastCpu = kzbench::childrenCpuSeconds() - cpu;
    return timer.elapsed() / 1000.0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(2, atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir dir;
    makeSources(QDir(dir.path()), rows);
    for (const bool pg : {false, true}) {
        if (pg && !TestPgServer::available()) {
            std::printf("PostgreSQL: skipped (run through scripts/with-postgres.sh)\n");
            continue;
        }
        std::vector<double> a, b, ca, cb;
        for (int r = 0; r < rounds; ++r) {
            a.push_back(ours(pg, QDir(dir.path())));
            ca.push_back(lastCpu);
            const double written = lastWrittenMb;
            b.push_back(plain(pg, QDir(dir.path())));
            cb.push_back(lastCpu);
            std::printf("  %s round %d: ours %.2f s (CPU %.2f s, %.0f MB written), plain %.2f s (CPU %.2f s), "
                        "load %.2f\n",
                        pg ? "PostgreSQL" : "SQLite", r + 1, a.back(), ca.back(), written, b.back(), cb.back(),
                        kzbench::loadAverage1());
            std::fflush(stdout);
        }
        const double mo = median(a), mp = median(b);
        std::printf("%s, %d customers with one contact: ours %.2f s, %s %.2f s, ratio %.1f (goal <= 20), "
                    "load %.2f on %ld cores\n",
                    pg ? "PostgreSQL" : "SQLite", rows, mo, pg ? "psql \\copy" : "sqlite3 .import", mp,
                    mp > 0 ? mo / mp : 0.0, kzbench::loadAverage1(), sysconf(_SC_NPROCESSORS_ONLN));
        std::printf("  CPU medians: ours %.2f s, plain %.2f s\n", median(ca), median(cb));
        std::fflush(stdout);
    }
    return 0;
}
