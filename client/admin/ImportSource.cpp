/*
 * Opens a workbook or an ODBC database as an import source and hands its data on row by row, the
 * cells as text, null or an "unreadable" marker. A workbook is parsed by a separate reader
 * process, whose whole reply is kept in memory; a database keeps one connection open and fetches
 * as the rows are asked for. Row objects refer back to the source that made them, so the source
 * has to outlive them. Size, time and length limits come from the shared KzImportBounds, and what
 * breaks them is refused with a KzError in the user's words while the technical cause goes to the
 * log.
 */
#include "client/admin/ImportSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QThread>

#include <optional>
#include <vector>

#include <fcntl.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "client/admin/KzWorkbookReply.h"
#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

// Defined at global scope because the import run declares the same category and logs to it; inside
// the unnamed namespace below, that declaration would find no definition to link to.
Q_LOGGING_CATEGORY(lcImport, "kz.admin.import")

namespace {

QString importText(const char *key, const QStringList &args = {})
{
    return kzFormatS(kzUiText(QString::fromLatin1(key)), args);
}

QString &readerProgramOverride()
{
    static QString program;
    return program;
}

} // namespace

// One instance for the whole process, handed out as a changeable reference: a bound set through it
// counts for what is read afterwards, sources already open included, since they ask for the bounds
// at each use.
KzImportBounds &KzImportBounds::current()
{
    static KzImportBounds bounds;
    return bounds;
}

// Looks in three places, the first that is not empty winning: the program set by
// kzSetWorkbookReaderProgram, the environment variable, then the reader lying beside the
// application's own executable.
QString kzWorkbookReaderProgram()
{
    if (!readerProgramOverride().isEmpty())
        return readerProgramOverride();
    const QString given = qEnvironmentVariable("KZ_WORKBOOK_READER");
    if (!given.isEmpty())
        return given;
    return QCoreApplication::applicationDirPath() + QLatin1String("/KzWorkbookReader");
}

// An empty text takes the override away again, and the environment variable or the default place
// decides once more.
void kzSetWorkbookReaderProgram(const QString &program)
{
    readerProgramOverride() = program;
}

// ---------------------------------------------------------------- Excel

namespace {

// A workbook already read: the parsed reply holds the cells, so nothing here goes back to the
// file, and the file name serves only for display. Row 0 of a sheet holds the column headings, the
// data begins at row 1.
class ExcelSource : public KzImportSource
{
public:
    ExcelSource(const QString &fileName, KzWorkbookReply reply) : m_fileName(fileName), m_reply(std::move(reply)) {}

    QString displayName() const override { return QFileInfo(m_fileName).fileName(); }
    QStringList tables() override
    {
        QStringList names;
        for (const KzWorkbookReply::Sheet &sheet : m_reply.sheets())
            names << sheet.name;
        return names;
    }
    // Gives one name for each of the sheet's columns, even where the heading row is shorter. A
    // blank or missing heading is replaced by its position counted from 1: headings "Name", "",
    // "City" give "Name", "F2", "City".
    QStringList columns(const QString &table) override
    {
        const int index = select(table);
        const KzWorkbookReply::Sheet &sheet = m_reply.sheets().at(index);
        QVariantList headings;
        // A sheet without rows has no heading row to fetch; its columns, if it has some, all get
        // their position names. The heading row goes by number 0 in messages.
        if (sheet.rows > 0)
            headings = row(index, 0, 0);
        QStringList names;
        for (int c = 0; c < sheet.columns; ++c) {
            const QVariant heading = c < headings.size() ? headings.at(c) : QVariant();
            const QString name = heading.isNull() ? QString() : heading.toString().trimmed();
            names << (name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
        }
        return names;
    }
    qint64 rowCount(const QString &table) override
    {
        // The heading is not a data row: a sheet of 10 rows counts 9. An empty sheet has no
        // heading to take off and counts 0.
        const KzWorkbookReply::Sheet &sheet = m_reply.sheets().at(select(table));
        return sheet.rows > 0 ? sheet.rows - 1 : 0;
    }
    std::unique_ptr<KzImportRows> rows(const QString &table) override;

    // The sheet of a table name; refused when unknown or over the column bound.
    int select(const QString &table) const
    {
        const QList<KzWorkbookReply::Sheet> &sheets = m_reply.sheets();
        // The first sheet of that name wins and the comparison is exact, case included. The column
        // bound is checked here and not at opening, so one sheet that is too wide leaves the
        // workbook's other sheets usable.
        for (int i = 0; i < sheets.size(); ++i) {
            if (sheets.at(i).name != table)
                continue;
            if (sheets.at(i).tooManyColumns || sheets.at(i).columns > KzImportBounds::current().columns)
                throw KzError(importText("DataInForm_TooManyColumns",
                                         {table, QString::number(KzImportBounds::current().columns)}));
            return i;
        }
        throw KzError(importText("DataInForm_TableNotFound", {table}));
    }

    // The cells of a sheet's row as text; `row` names the data row in
    // messages. A text over the cell bound stops the reading at its row.
    QVariantList row(int sheet, quint32 sheetRow, qint64 row) const
    {
        // Stays -1 while no cell is too long. The reply may already mark a cell as overlong; then
        // the local search is skipped and that column is the one reported. Otherwise the first
        // cell over the bound is taken, a cell of exactly the bound's length still passing.
        int overlong = -1;
        QVariantList values = m_reply.row(sheet, sheetRow, &overlong);
        const int bound = KzImportBounds::current().cellCharacters;
        for (int c = 0; c < values.size() && overlong < 0; ++c)
            if (!values.at(c).isNull() && values.at(c).toString().size() > bound)
                overlong = c;
        // The message counts columns from 1, the list from 0: an overlong cell at index 2 is
        // reported as column 3.
        if (overlong >= 0)
            throw KzError(importText("DataInForm_ValueTooLong",
                                     {QString::number(row), QString::number(overlong + 1), QString::number(bound)}));
        return values;
    }

private:
    QString m_fileName;
    KzWorkbookReply m_reply;
};

// Walks one sheet from the row after the heading. It keeps a reference to the source, not a copy
// of the cells, and must not be used once the source is gone.
class ExcelRows : public KzImportRows
{
public:
    ExcelRows(const ExcelSource &source, int sheet, quint32 rows) : m_source(source), m_sheet(sheet), m_rows(rows) {}
    bool next(QVariantList &values) override
    {
        // Written as an addition because m_rows is unsigned: with an empty sheet "m_rows - 1"
        // would wrap to a huge number. With 3 rows, two calls give sheet rows 1 and 2, and the
        // third finds 2 + 1 >= 3 and ends.
        if (m_sheetRow + 1 >= m_rows)
            return false;
        // Both counters move before the cells are read, so a cell that is refused is reported
        // under its own row's number. The caller's loop then ends at that row, with the rows
        // before it already handed over.
        ++m_sheetRow;
        ++m_row;
        values = m_source.row(m_sheet, m_sheetRow, m_row);
        return true;
    }
    qint64 rowNumber() const override { return m_row; }

private:
    const ExcelSource &m_source;
    int m_sheet;
    quint32 m_rows;
    quint32 m_sheetRow = 0;
    qint64 m_row = 0;
};

// Defined after ExcelRows because make_unique needs the complete type. An unknown or too wide
// sheet is refused by select before an iterator exists.
std::unique_ptr<KzImportRows> ExcelSource::rows(const QString &table)
{
    const int sheet = select(table);
    return std::make_unique<ExcelRows>(*this, sheet, m_reply.sheets().at(sheet).rows);
}

// Runs the reader on the file and returns its reply; throws "the file cannot
// be read" when the reader cannot start, crashes, fails, runs out of time or
// sends more than the bound.
QByteArray runWorkbookReader(const QString &fileName)
{
    const KzImportBounds &bounds = KzImportBounds::current();
    const QString shown = QFileInfo(fileName).fileName();
    // Builds the error and leaves the throw to the caller. The exact reason and full path go to
    // the log; the user sees one general message with the bare file name.
    const auto unreadable = [&](const QString &why) {
        qCWarning(lcImport).noquote() << "workbook reader on" << fileName << ":" << why;
        return KzError(importText("DataInForm_ReaderFailed", {shown}));
    };
    QProcess reader;
    reader.setProgram(kzWorkbookReaderProgram());
    // The bounds the reading must keep travel with it; the cell bound is
    // checked again here.
    reader.setArguments({QStringLiteral("--workbook-bytes"), QString::number(bounds.workbookBytes),
                         QStringLiteral("--cell-characters"), QString::number(bounds.cellCharacters),
                         QStringLiteral("--columns"), QString::number(bounds.columns), QStringLiteral("--reply-bytes"),
                         QString::number(bounds.readerReplyBytes), fileName});
    // Plain copies for the lambda below, which runs in the forked child before the program is
    // loaded. Only simple system calls belong there: a lock or allocation left half done by
    // another thread at the fork could hang the child.
    const qint64 memory = bounds.readerMemoryBytes;
    const int seconds = bounds.readerSeconds;
    reader.setChildProcessModifier([memory, seconds] {
        // In the child, before the program runs: no core dump of a crash
        // on hostile input, bounded memory and processor time.
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
        const rlimit as{rlim_t(memory), rlim_t(memory)};
        setrlimit(RLIMIT_AS, &as);
        // Processor time sits just above the wall-clock limit kept by the loop below: for 60
        // seconds the soft limit is 61, which signals the process, and the hard one 62, which
        // kills it. It holds even if the parent no longer watches.
        const rlimit cpu{rlim_t(seconds + 1), rlim_t(seconds + 2)};
        setrlimit(RLIMIT_CPU, &cpu);
    });
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(10000))
        throw unreadable(QStringLiteral("cannot start %1: %2").arg(reader.program(), reader.errorString()));
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    QByteArray errors;
    // Only the main thread may paint the window, and a program without an application object has
    // no events to run; in both other cases the loop just waits.
    const bool onMainThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    // The wait after the kill lets the process be collected before the QProcess object goes out of
    // scope with the throw that follows.
    const auto stop = [&] {
        reader.kill();
        reader.waitForFinished(5000);
    };
    for (;;) {
        // Taken before the pipes are read, so the pass that finds the reader ended still collects
        // what it left behind. Testing the state after reading could lose output written between
        // the read and the exit.
        const bool running = reader.state() != QProcess::NotRunning;
        if (running)
            reader.waitForReadyRead(50);
        reply += reader.readAllStandardOutput();
        // Keeps the first 4096 bytes of error output at most, but always drains the pipe: with
        // 4000 bytes kept, 96 more are added and the rest is dropped.
        errors += reader.readAllStandardError().left(4096 - errors.size());
        // The reader is given the same bound as an argument, but the parent holds to it too,
        // checking on each pass so that a reply cannot pile up in memory until the end.
        if (reply.size() > bounds.readerReplyBytes) {
            stop();
            throw unreadable(QStringLiteral("reply over %1 bytes").arg(bounds.readerReplyBytes));
        }
        if (!running)
            break;
        if (clock.elapsed() > qint64(seconds) * 1000) {
            stop();
            throw unreadable(QStringLiteral("no reply within %1 s").arg(seconds));
        }
        // The window keeps painting while a large workbook is read.
        if (onMainThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // A reply counts only after a normal exit with code 0. A workbook the reader turns down, such
    // as one that is damaged or protected, is not a failure in this sense: that verdict comes
    // inside a valid reply and is handled by the caller.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        throw unreadable(QStringLiteral("the reader ended %1 (code %2): %3")
                             .arg(reader.exitStatus() == QProcess::CrashExit ? QStringLiteral("by a crash")
                                                                             : QStringLiteral("with a failure"))
                             .arg(reader.exitCode())
                             .arg(QString::fromUtf8(errors).trimmed()));
    return reply;
}

} // namespace

namespace {

// A bound as the user reads it: "512MB", "64KB" below a megabyte, "100B"
// below a kilobyte.
QString byteSize(qint64 bytes)
{
    constexpr qint64 kb = 1024;
    if (bytes >= kb * kb)
        return QString::number(bytes / (kb * kb)) + QStringLiteral("MB");
    if (bytes >= kb)
        return QString::number(bytes / kb) + QStringLiteral("KB");
    return QString::number(bytes) + QStringLiteral("B");
}

} // namespace

// Checks the file cheaply first, then runs the reader and turns its verdict into a message. A
// source is returned only for a reply that parses and carries no refusal, so whoever holds one can
// list sheets and rows at once.
std::unique_ptr<KzImportSource> kzOpenExcelSource(const QString &fileName)
{
    const QString shown = QFileInfo(fileName).fileName();
    // Opened without waiting: a FIFO or a device would hold the window until
    // someone wrote to it. Only a regular file is a workbook.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw KzError(importText("DataInForm_FileNotFound", {fileName}));
    struct stat info
    {
    };
    // Type and size are asked of the open descriptor, which is closed right away and before the
    // checks, so that none of the throws below leaves it open.
    const bool statted = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!statted)
        throw KzError(importText("DataInForm_FileNotFound", {fileName}));
    if (!S_ISREG(info.st_mode))
        throw KzError(importText("DataInForm_NotRegularFile", {shown}));
    // Refused before a process is started. A file of exactly the bound passes, and the reader gets
    // the same bound as an argument.
    if (info.st_size > KzImportBounds::current().workbookBytes)
        throw KzError(importText("DataInForm_SourceTooLarge", {shown}));

    KzWorkbookReply reply;
    QString broken;
    if (!reply.parse(runWorkbookReader(fileName), &broken)) {
        qCWarning(lcImport).noquote() << "workbook reader on" << fileName << "sent a broken reply:" << broken;
        throw KzError(importText("DataInForm_ReaderFailed", {shown}));
    }
    switch (reply.refusal()) {
    case KzWorkbookReply::Read: break;
    case KzWorkbookReply::NotExcel: throw KzError(importText("DataInForm_ExcelOnly", {shown}));
    case KzWorkbookReply::Damaged: throw KzError(importText("DataInForm_SourceDamaged", {shown}));
    case KzWorkbookReply::Protected: throw KzError(importText("DataInForm_SourceProtected", {shown}));
    case KzWorkbookReply::Unreadable: throw KzError(importText("DataInForm_FileNotFound", {fileName}));
    case KzWorkbookReply::TooLarge: throw KzError(importText("DataInForm_SourceTooLarge", {shown}));
    case KzWorkbookReply::TooMuchData:
        throw KzError(
            importText("DataInForm_SourceTooMuchData", {byteSize(KzImportBounds::current().readerReplyBytes), shown}));
    }
    return std::make_unique<ExcelSource>(fileName, std::move(reply));
}

// ---------------------------------------------------------------- ODBC

namespace {

// Without a length the text must end in a NUL, which is searched for. With one, exactly that many
// units are taken, so a NUL inside the text is kept and can be noticed by the check on control
// characters.
QString fromW(const SQLWCHAR *text, qsizetype length = -1)
{
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

// One element longer than the text and filled with zeros, so the result is always terminated and
// can be passed with SQL_NTS; an empty text gives a single zero.
std::vector<SQLWCHAR> toW(const QString &text)
{
    std::vector<SQLWCHAR> out(size_t(text.size()) + 1, 0);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[size_t(i)] = text.at(i).unicode();
    return out;
}

// How ODBC gives a column in pieces of one element type: as UTF-16 text, each
// piece closed by a terminator, or as raw bytes.
template <typename Element>
struct OdbcPieces;
template <>
struct OdbcPieces<SQLWCHAR>
{
    static constexpr SQLSMALLINT cType = SQL_C_WCHAR;
    static constexpr SQLLEN terminatorBytes = sizeof(SQLWCHAR);
};
template <>
struct OdbcPieces<char>
{
    static constexpr SQLSMALLINT cType = SQL_C_BINARY;
    static constexpr SQLLEN terminatorBytes = 0;
};

// The driver's own words, for the log.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList lines;
    SQLWCHAR state[8];
    SQLINTEGER native = 0;
    SQLWCHAR message[1024];
    SQLSMALLINT length = 0;
    // Diagnostic records count from 1; nine at most are read. The driver reports a message's full
    // length even when it was cut to fit, hence the limit of 1023 units, the buffer less its
    // terminator.
    for (SQLSMALLINT i = 1; i < 10; ++i) {
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &native, message, 1024, &length)))
            break;
        lines << fromW(state) + u' ' + fromW(message, qMin<qsizetype>(length, 1023));
    }
    return lines.join(QLatin1String("; "));
}

// Compares the key in front of each "=", without regard to case or surrounding blanks: "DSN=Sales;
// PWD=x" is caught, while a data source merely named "pwdlist" is not.
bool hasPasswordKey(const QString &connection)
{
    for (const QString &part : connection.split(u';', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0).trimmed().toLower();
        if (key == QLatin1String("pwd") || key == QLatin1String("password"))
            return true;
    }
    return false;
}

// A value inside a connection string: braced when it holds a separator.
QString attribute(const QString &value)
{
    if (value.contains(u';') || value.contains(u'{') || value.contains(u'}') || value.contains(u'='))
        return u'{' + QString(value).replace(u'}', QLatin1String("}}")) + u'}';
    return value;
}

class OdbcRows;

// One connection, opened by the constructor and closed by the destructor. Each query runs on a
// Statement of its own, which has to be freed before the connection is; table names reach a query
// only through quotedName.
class OdbcSource : public KzImportSource
{
public:
    explicit OdbcSource(const KzOdbcSettings &settings) : m_name(nameOf(settings)), m_charset(settings.charset)
    {
        // Checked before a handle is allocated, so there is nothing to release here. The typed
        // string is also written to the log when connecting fails, which is why a password has to
        // come through its own setting.
        if (settings.kind == KzOdbcSettings::Kind::Other && hasPasswordKey(settings.dataSource))
            throw KzError(importText("DataInForm_PasswordInString"));
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        // ODBC wants the version set before a connection is allocated from the environment.
        // Version 3 also makes date columns report the SQL_TYPE_DATE and SQL_TYPE_TIMESTAMP codes
        // that value() switches on.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
        // connectionString leaves the password setting out; it is added to this local text only,
        // so the string logged below does not carry it.
        QString connection = settings.connectionString();
        if (!settings.password.isEmpty())
            connection += QLatin1String(";PWD=") + attribute(settings.password);
        std::vector<SQLWCHAR> in = toW(connection);
        SQLWCHAR out[1024];
        SQLSMALLINT outLength = 0;
        const SQLRETURN rc =
            SQLDriverConnectW(m_dbc, nullptr, in.data(), SQL_NTS, out, 1024, &outLength, SQL_DRIVER_NOPROMPT);
        // The typed text, the password and the completed string stay here.
        std::fill(in.begin(), in.end(), 0);
        std::fill(std::begin(out), std::end(out), 0);
        if (!SQL_SUCCEEDED(rc)) {
            qCWarning(lcImport).noquote()
                << "ODBC connect to" << settings.connectionString() << "failed:" << diagnostics(SQL_HANDLE_DBC, m_dbc);
            // A constructor that throws gets no destructor call, so the handles are freed by hand.
            // This comes after the diagnostics, which still need the connection handle.
            release();
            throw KzError(importText("DataInForm_ConnectFailed", {m_name}));
        }
        m_connected = true;
        // Read-only: the import never writes to its source.
        SQLSetConnectAttr(m_dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
        // ODBC gives a single blank for a source that cannot quote names. Trimming turns it into
        // an empty text, which quotedName takes as "use the name as it is".
        SQLWCHAR quote[8] = {0};
        SQLSMALLINT quoteLength = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &quoteLength)))
            m_quote = fromW(quote).trimmed();
    }
    ~OdbcSource() override { release(); }

    QString displayName() const override { return m_name; }

    QStringList tables() override
    {
        // A flag of its own, not a test for an empty list: a source without tables would otherwise
        // be asked again for every query, since quotedName comes through here each time.
        if (m_tablesRead)
            return m_tables;
        Statement st(*this);
        std::vector<SQLWCHAR> types = toW(QStringLiteral("TABLE,VIEW"));
        check(SQLTablesW(st.h, nullptr, 0, nullptr, 0, nullptr, 0, types.data(), SQL_NTS), st.h, 0);
        while (SQL_SUCCEEDED(SQLFetch(st.h))) {
            // Column 3 of the result SQLTables gives is the table's name; the catalog and schema
            // before it are not used.
            const QVariant name = wideColumn(st.h, 3, 0);
            if (!name.isNull())
                m_tables << name.toString();
        }
        m_tablesRead = true;
        return m_tables;
    }

    // The table's name as this source quotes it; only names of its own list.
    QString quotedName(const QString &table)
    {
        if (!tables().contains(table))
            throw KzError(importText("DataInForm_TableNotFound", {table}));
        if (m_quote.isEmpty())
            return table;
        // A quote character within the name is doubled so that it does not end the name: with a
        // double quote as quote character, a"b becomes "a""b".
        return m_quote + QString(table).replace(m_quote, m_quote + m_quote) + m_quote;
    }

    QStringList columns(const QString &table) override
    {
        // The query is run only for its column descriptions and no row is fetched. quotedName is
        // evaluated before execute starts, so a first reading of the table list is finished and
        // its statement freed before this one becomes active on the same connection.
        Statement st(*this);
        execute(st.h, QLatin1String("select * from ") + quotedName(table));
        SQLSMALLINT count = 0;
        SQLNumResultCols(st.h, &count);
        if (count > KzImportBounds::current().columns)
            throw KzError(
                importText("DataInForm_TooManyColumns", {table, QString::number(KzImportBounds::current().columns)}));
        QStringList names;
        for (SQLUSMALLINT c = 1; c <= count; ++c)
            names << describe(st.h, c).name;
        return names;
    }

    qint64 rowCount(const QString &table) override
    {
        Statement st(*this);
        execute(st.h, QLatin1String("select count(*) from ") + quotedName(table));
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        if (!SQL_SUCCEEDED(SQLFetch(st.h)))
            fail(st.h, 0);
        // Row 0 in these calls means "no data row": the failure lies in the query itself. The
        // buffer length of 0 is fine because ODBC ignores it for fixed-size types.
        check(SQLGetData(st.h, 1, SQL_C_SBIGINT, &value, 0, &indicator), st.h, 0);
        return indicator == SQL_NULL_DATA ? 0 : qint64(value);
    }

    std::unique_ptr<KzImportRows> rows(const QString &table) override;

    // Frees its statement handle however the block is left, a thrown read failure included.
    // Copying is ruled out because two owners would free the same handle twice.
    struct Statement
    {
        explicit Statement(OdbcSource &source) { SQLAllocHandle(SQL_HANDLE_STMT, source.m_dbc, &h); }
        ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        SQLHSTMT h = SQL_NULL_HSTMT;
    };

    struct Column
    {
        QString name;
        SQLSMALLINT type = 0;
    };

    Column describe(SQLHSTMT st, SQLUSMALLINT c)
    {
        SQLWCHAR name[512];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        check(SQLDescribeColW(st, c, name, 512, &nameLength, &type, &size, &digits, &nullable), st, 0);
        // Some drivers count the length in bytes: the name ends at its NUL.
        qsizetype length = 0;
        while (length < qMin<qsizetype>(nameLength, 511) && name[length])
            ++length;
        return {fromW(name, length), type};
    }

    void execute(SQLHSTMT st, const QString &sql)
    {
        std::vector<SQLWCHAR> w = toW(sql);
        check(SQLExecDirectW(st, w.data(), SQL_NTS), st, 0);
    }

    void check(SQLRETURN rc, SQLHSTMT st, qint64 row)
    {
        if (!SQL_SUCCEEDED(rc))
            fail(st, row);
    }

    // Reads the driver's diagnostics at once, while the statement still exists: the throw unwinds
    // the Statement that owns the handle.
    [[noreturn]] void fail(SQLHSTMT st, qint64 row)
    {
        qCWarning(lcImport).noquote() << "ODBC source" << m_name << "row" << row << ":"
                                      << diagnostics(SQL_HANDLE_STMT, st);
        throw KzError(importText("DataInForm_SourceReadFailed", {m_name, QString::number(row)}));
    }

    // A text column the driver gives as Unicode, read in pieces, bounded; a
    // text with a control character (a NUL among them) is unreadable.
    QVariant textColumn(SQLHSTMT st, SQLUSMALLINT c, qint64 row)
    {
        QVariant value = wideColumn(st, c, row);
        // Marked, not thrown: the row's other columns still get read, and the import refuses the
        // row only if a mapped column holds such a value. A value that is too long, by contrast,
        // throws and ends the reading.
        if (!value.isNull() && !kzAcceptableSourceText(value.toString()))
            return kzUnreadableValue();
        return value;
    }

    QVariant wideColumn(SQLHSTMT st, SQLUSMALLINT c, qint64 row)
    {
        const std::optional<std::vector<SQLWCHAR>> text =
            columnInPieces<SQLWCHAR>(st, c, row, KzImportBounds::current().textCharacters);
        if (!text)
            return QVariant();
        return fromW(text->data(), qsizetype(text->size()));
    }

    // A narrow text or binary column: its bytes exactly as stored (a
    // driver's own narrow conversion would guess the character set), read in
    // pieces, bounded, then decoded in the source's character set; bytes
    // that are no text in it give an unreadable value.
    QVariant bytesColumn(SQLHSTMT st, SQLUSMALLINT c, qint64 row)
    {
        // Two bounds work together. With a limit of 1000 characters up to 4000 bytes are accepted
        // from the driver, which leaves room for wide encodings; 4000 plain ASCII bytes get that
        // far but decode to 4000 characters and are refused by the check after decoding.
        const qint64 bound = qint64(KzImportBounds::current().textCharacters);
        // Four bytes at most per character in any set this reads.
        const std::optional<std::vector<char>> bytes = columnInPieces<char>(st, c, row, 4 * bound);
        if (!bytes)
            return QVariant();
        const KzSourceText text = kzDecodeSourceText(QByteArray(bytes->data(), qsizetype(bytes->size())), m_charset);
        if (!text.ok) {
            qCInfo(lcImport).noquote() << "ODBC source" << m_name << "row" << row << "column" << c << "is no text in"
                                       << (m_charset.isEmpty() ? QStringLiteral("UTF-8/GBK") : m_charset);
            return kzUnreadableValue();
        }
        if (text.text.size() > bound)
            throw valueTooLong(c, row);
        return text.text;
    }

    KzError valueTooLong(SQLUSMALLINT c, qint64 row) const
    {
        return KzError(importText(
            "DataInForm_ValueTooLong",
            {QString::number(row), QString::number(c), QString::number(KzImportBounds::current().textCharacters)}));
    }

    // One column's data as the driver gives it in pieces of `Element` (UTF-16
    // units or bytes), until the last piece; more than `maxElements` of them
    // is a value too long. No value for NULL.
    template <typename Element>
    std::optional<std::vector<Element>> columnInPieces(SQLHSTMT st, SQLUSMALLINT c, qint64 row, qint64 maxElements)
    {
        using Pieces = OdbcPieces<Element>;
        Element buffer[8192 / sizeof(Element)];
        // A text piece ends in a terminator that is no data.
        const SQLLEN room = SQLLEN(sizeof buffer) - Pieces::terminatorBytes;
        std::vector<Element> data;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(st, c, Pieces::cType, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                fail(st, row);
            // NULL gives no value at all, while an empty text ends the loop with an empty vector;
            // the callers keep the two apart as a null and an empty text.
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            // The indicator tells the bytes still to come before this call, not the bytes in the
            // buffer, and may be unknown. With two-byte units the room is 8190 bytes: a text of
            // 5000 units reports 10000, so 4095 units are taken, and the next call reports 1810
            // and brings the last 905.
            const SQLLEN got = indicator == SQL_NO_TOTAL || indicator > room ? room : indicator;
            data.insert(data.end(), buffer, buffer + got / SQLLEN(sizeof(Element)));
            if (qint64(data.size()) > maxElements)
                throw valueTooLong(c, row);
            // SQL_SUCCESS marks the last piece. While more is waiting the driver answers
            // SQL_SUCCESS_WITH_INFO for the cut, and the loop asks again.
            if (rc == SQL_SUCCESS)
                break;
        }
        return data;
    }

    // Turns one cell into text by the column's SQL type, null staying null. Types with a fixed
    // text form are built here, narrow and binary ones are decoded from their bytes, and the rest,
    // whole numbers among them, are left to the driver's own conversion to Unicode.
    QVariant value(SQLHSTMT st, SQLUSMALLINT c, SQLSMALLINT type, qint64 row)
    {
        SQLLEN indicator = 0;
        switch (type) {
        case SQL_TYPE_DATE: {
            SQL_DATE_STRUCT d{};
            check(SQLGetData(st, c, SQL_C_TYPE_DATE, &d, sizeof d, &indicator), st, row);
            if (indicator == SQL_NULL_DATA)
                return QVariant();
            return QStringLiteral("%1-%2-%3")
                .arg(d.year, 4, 10, QLatin1Char('0'))
                .arg(d.month, 2, 10, QLatin1Char('0'))
                .arg(d.day, 2, 10, QLatin1Char('0'));
        }
        case SQL_TYPE_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT t{};
            check(SQLGetData(st, c, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator), st, row);
            if (indicator == SQL_NULL_DATA)
                return QVariant();
            // Padded with zeros so that month 3 reads "03". Fractions of a second are dropped.
            return QStringLiteral("%1-%2-%3 %4:%5:%6")
                .arg(t.year, 4, 10, QLatin1Char('0'))
                .arg(t.month, 2, 10, QLatin1Char('0'))
                .arg(t.day, 2, 10, QLatin1Char('0'))
                .arg(t.hour, 2, 10, QLatin1Char('0'))
                .arg(t.minute, 2, 10, QLatin1Char('0'))
                .arg(t.second, 2, 10, QLatin1Char('0'));
        }
        case SQL_BIT: {
            unsigned char b = 0;
            check(SQLGetData(st, c, SQL_C_BIT, &b, sizeof b, &indicator), st, row);
            if (indicator == SQL_NULL_DATA)
                return QVariant();
            return b ? QStringLiteral("true") : QStringLiteral("false");
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double d = 0;
            check(SQLGetData(st, c, SQL_C_DOUBLE, &d, sizeof d, &indicator), st, row);
            if (indicator == SQL_NULL_DATA)
                return QVariant();
            return kzImportNumberText(d);
        }
        case SQL_DECIMAL:
        case SQL_NUMERIC: {
            // Read as text, not as a double, so that a long decimal keeps all its digits. Zeros
            // are cut only behind a decimal point: "12.500" becomes "12.5" and "3.00" becomes "3",
            // but "100" stays as it is.
            QVariant v = textColumn(st, c, row);
            if (v.isNull() || kzIsUnreadable(v))
                return v;
            QString n = v.toString().trimmed();
            if (n.contains(u'.')) {
                while (n.endsWith(u'0'))
                    n.chop(1);
                if (n.endsWith(u'.'))
                    n.chop(1);
            }
            return n;
        }
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: return bytesColumn(st, c, row);
        default: return textColumn(st, c, row);
        }
    }

    // Static because it runs in the constructor's initializer list, before the object is complete.
    // For a typed source the first part is used, behind its last "=": "DSN=Sales;UID=x" and plain
    // "Sales" both show as "Sales".
    static QString nameOf(const KzOdbcSettings &settings)
    {
        switch (settings.kind) {
        case KzOdbcSettings::Kind::SqlServer: return settings.server + u'/' + settings.database;
        case KzOdbcSettings::Kind::Access: return QFileInfo(settings.file).fileName();
        case KzOdbcSettings::Kind::Other: break;
        }
        const QString dsn = settings.dataSource.section(u';', 0, 0);
        return dsn.section(u'=', -1).trimmed();
    }

private:
    // The order is ODBC's: disconnect, free the connection, then the environment it came from.
    // Clearing the handles makes a second call do nothing.
    void release()
    {
        if (m_connected)
            SQLDisconnect(m_dbc);
        m_connected = false;
        if (m_dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        if (m_env)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_dbc = SQL_NULL_HDBC;
        m_env = SQL_NULL_HENV;
    }

    QString m_name;
    QString m_charset;
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    QString m_quote;
    QStringList m_tables;
    bool m_tablesRead = false;
};

// A running query over one table, fetched forward only. Its statement belongs to the source's
// connection, so the object must be destroyed before the source is.
class OdbcRows : public KzImportRows
{
public:
    OdbcRows(OdbcSource &source, const QString &table) : m_source(source), m_statement(source)
    {
        // If this throws, m_statement is already constructed and its handle is freed. The column
        // types are noted once here, so next() need not describe the columns for each row.
        m_source.execute(m_statement.h, QLatin1String("select * from ") + m_source.quotedName(table));
        SQLSMALLINT count = 0;
        SQLNumResultCols(m_statement.h, &count);
        for (SQLUSMALLINT c = 1; c <= count; ++c)
            m_types << m_source.describe(m_statement.h, c).type;
    }
    bool next(QVariantList &values) override
    {
        const SQLRETURN rc = SQLFetch(m_statement.h);
        if (rc == SQL_NO_DATA)
            return false;
        // Counted before the result is checked, so a failing fetch is reported under the row it
        // was after: a failure following row 7 names row 8.
        ++m_row;
        m_source.check(rc, m_statement.h, m_row);
        values.clear();
        // Columns are read from left to right, each once: many drivers allow SQLGetData only in
        // ascending column order.
        for (int c = 0; c < m_types.size(); ++c)
            values << m_source.value(m_statement.h, SQLUSMALLINT(c + 1), m_types.at(c), m_row);
        return true;
    }
    qint64 rowNumber() const override { return m_row; }

private:
    OdbcSource &m_source;
    OdbcSource::Statement m_statement;
    QList<SQLSMALLINT> m_types;
    qint64 m_row = 0;
};

std::unique_ptr<KzImportRows> OdbcSource::rows(const QString &table)
{
    return std::make_unique<OdbcRows>(*this, table);
}

} // namespace

// Builds the string from the settings without the password, so that it may be logged; the
// connection adds the password itself.
QString KzOdbcSettings::connectionString() const
{
    switch (kind) {
    case Kind::SqlServer: {
        QString s = QLatin1String("DRIVER={FreeTDS};Server=") + attribute(server) + QLatin1String(";Database=")
            + attribute(database);
        if (trusted)
            s += QLatin1String(";Trusted_Connection=yes");
        else
            s += QLatin1String(";UID=") + attribute(user);
        return s;
    }
    case Kind::Access: return QLatin1String("DRIVER={MDBTools};DBQ=") + attribute(file);
    case Kind::Other: break;
    }
    // A text without "=" is taken as a data source name: "Sales" becomes "DSN=Sales". One with "="
    // is taken as a finished connection string and passed on as typed, apart from the user name
    // added at its end.
    QString s = dataSource.trimmed();
    if (!s.contains(u'='))
        s = QLatin1String("DSN=") + attribute(s);
    if (!user.isEmpty())
        s += QLatin1String(";UID=") + attribute(user);
    return s;
}

// Refuses what can be told without connecting, then connects in the constructor: the caller gets a
// connected source or a KzError. A missing Access file is named as such here, where a failed
// connect would give only the general message.
std::unique_ptr<KzImportSource> kzOpenOdbcSource(const KzOdbcSettings &settings)
{
    if (!kzKnownCharset(settings.charset))
        throw KzError(importText("DataInForm_CharsetUnknown", {settings.charset.trimmed()}));
    if (settings.kind == KzOdbcSettings::Kind::Access) {
        if (!QFileInfo(settings.file).isFile())
            throw KzError(importText("DataInForm_FileNotFound", {settings.file}));
        // mdbtools reads no encrypted database.
        if (!settings.password.isEmpty())
            throw KzError(importText("DataInForm_SourceProtected", {QFileInfo(settings.file).fileName()}));
    }
    return std::make_unique<OdbcSource>(settings);
}

// Takes the settings by value because it overwrites kind and database: the list is asked of the
// server's "master" database, whatever database the caller has entered. The connection lasts for
// this call only.
QStringList kzSqlServerDatabases(KzOdbcSettings settings)
{
    settings.kind = KzOdbcSettings::Kind::SqlServer;
    settings.database = QStringLiteral("master");
    OdbcSource source(settings);
    OdbcSource::Statement st(source);
    source.execute(st.h, QStringLiteral("SELECT NAME FROM SYSDATABASES"));
    QStringList names;
    while (SQL_SUCCEEDED(SQLFetch(st.h))) {
        const QVariant name = source.wideColumn(st.h, 1, 0);
        if (!name.isNull())
            names << name.toString();
    }
    return names;
}

// Asks the driver manager for the configured data sources, so an environment handle is enough and
// no connection is made. With no source configured the list is empty.
QStringList kzOdbcDataSources()
{
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    QStringList names;
    SQLWCHAR name[256], description[512];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    // The first call starts the listing and each later one moves on; without the change to
    // SQL_FETCH_NEXT the loop would give the first name forever.
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (
        SQL_SUCCEEDED(SQLDataSourcesW(env, direction, name, 256, &nameLength, description, 512, &descriptionLength))) {
        names << fromW(name, qMin<qsizetype>(nameLength, 255));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}
