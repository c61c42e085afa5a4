#include "client/admin/ImportSource.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <charconv>
#include <cmath>
#include <vector>

#include <freexl.h>
#include <sql.h>
#include <sqlext.h>

#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

Q_LOGGING_CATEGORY(lcImport, "kz.admin.import")

namespace {

QString importText(const char *key, const QStringList &args = {})
{
    return kzFormatS(kzUiText(QString::fromLatin1(key)), args);
}

} // namespace

KzImportBounds &KzImportBounds::current()
{
    static KzImportBounds bounds;
    return bounds;
}

QString kzImportNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString out = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (out == QLatin1String("-0"))
        out = QStringLiteral("0");
    return out;
}

// ---------------------------------------------------------------- Excel

namespace {

class ExcelRows;

class ExcelSource : public KzImportSource
{
public:
    ExcelSource(const QString &fileName, const void *handle, QStringList sheets)
        : m_fileName(fileName), m_handle(handle), m_sheets(std::move(sheets))
    {
    }
    ~ExcelSource() override { freexl_close(m_handle); }

    QString displayName() const override { return QFileInfo(m_fileName).fileName(); }
    QStringList tables() override { return m_sheets; }
    QStringList columns(const QString &table) override
    {
        const Sheet sheet = select(table);
        QStringList names;
        for (unsigned short c = 0; c < sheet.columns; ++c) {
            QString name;
            if (sheet.rows > 0) {
                const QVariant heading = cell(0, c, 0);
                name = heading.isNull() ? QString() : heading.toString().trimmed();
            }
            names << (name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
        }
        return names;
    }
    qint64 rowCount(const QString &table) override
    {
        const Sheet sheet = select(table);
        return sheet.rows > 0 ? sheet.rows - 1 : 0;
    }
    std::unique_ptr<KzImportRows> rows(const QString &table) override;

    struct Sheet
    {
        unsigned int rows = 0;
        unsigned short columns = 0;
    };

    Sheet select(const QString &table)
    {
        const int index = m_sheets.indexOf(table);
        if (index < 0)
            throw KzError(importText("DataInForm_TableNotFound", {table}));
        Sheet sheet;
        if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK
            || freexl_worksheet_dimensions(m_handle, &sheet.rows, &sheet.columns) != FREEXL_OK)
            throw KzError(importText("DataInForm_SourceDamaged", {displayName()}));
        if (sheet.columns > KzImportBounds::current().columns)
            throw KzError(
                importText("DataInForm_TooManyColumns", {table, QString::number(KzImportBounds::current().columns)}));
        return sheet;
    }

    // The cell as text; `row` names the data row in messages.
    QVariant cell(unsigned int sheetRow, unsigned short column, qint64 row)
    {
        FreeXL_CellValue value;
        if (freexl_get_cell_value(m_handle, sheetRow, column, &value) != FREEXL_OK)
            throw KzError(importText("DataInForm_SourceDamaged", {displayName()}));
        switch (value.type) {
        case FREEXL_CELL_INT: return QString::number(value.value.int_value);
        case FREEXL_CELL_DOUBLE: return kzImportNumberText(value.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
            const QString cellText = QString::fromUtf8(value.value.text_value);
            if (cellText.size() > KzImportBounds::current().cellCharacters)
                throw KzError(importText("DataInForm_ValueTooLong",
                                         {QString::number(row), QString::number(column + 1),
                                          QString::number(KzImportBounds::current().cellCharacters)}));
            return cellText;
        }
        default: // an empty cell, and a formula cell, which FreeXL does not evaluate
            return QVariant();
        }
    }

private:
    QString m_fileName;
    const void *m_handle;
    QStringList m_sheets;
};

class ExcelRows : public KzImportRows
{
public:
    ExcelRows(ExcelSource &source, const QString &table) : m_source(source), m_table(table)
    {
        m_sheet = m_source.select(table);
    }
    bool next(QVariantList &values) override
    {
        if (m_sheetRow + 1 >= m_sheet.rows)
            return false;
        ++m_sheetRow;
        ++m_row;
        // Other calls may have selected another sheet meanwhile.
        m_source.select(m_table);
        values.clear();
        values.reserve(m_sheet.columns);
        for (unsigned short c = 0; c < m_sheet.columns; ++c)
            values << m_source.cell(m_sheetRow, c, m_row);
        return true;
    }
    qint64 rowNumber() const override { return m_row; }

private:
    ExcelSource &m_source;
    QString m_table;
    ExcelSource::Sheet m_sheet;
    unsigned int m_sheetRow = 0;
    qint64 m_row = 0;
};

std::unique_ptr<KzImportRows> ExcelSource::rows(const QString &table)
{
    return std::make_unique<ExcelRows>(*this, table);
}

} // namespace

std::unique_ptr<KzImportSource> kzOpenExcelSource(const QString &fileName)
{
    const QString shown = QFileInfo(fileName).fileName();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw KzError(importText("DataInForm_FileNotFound", {fileName}));
    if (file.size() > KzImportBounds::current().workbookBytes)
        throw KzError(importText("DataInForm_SourceTooLarge", {shown}));
    // The compound-document signature of the 97-2003 format: an .xlsx (a
    // zip) or a text file named .xls is told apart from a damaged workbook.
    static const QByteArray signature = QByteArray::fromHex("D0CF11E0A1B11AE1");
    if (file.read(8) != signature)
        throw KzError(importText("DataInForm_ExcelOnly", {shown}));
    file.close();

    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(fileName).constData(), &handle);
    if (opened != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        qCWarning(lcImport) << "freexl_open" << fileName << "failed:" << opened;
        throw KzError(importText("DataInForm_SourceDamaged", {shown}));
    }
    auto fail = [&](const char *key) {
        freexl_close(handle);
        throw KzError(importText(key, {shown}));
    };
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK)
        fail("DataInForm_SourceDamaged");
    if (info == FREEXL_BIFF_OBFUSCATED)
        fail("DataInForm_SourceProtected");
    if (freexl_get_info(handle, FREEXL_BIFF_VERSION, &info) != FREEXL_OK)
        fail("DataInForm_SourceDamaged");
    // Workbooks of Excel 5/95 and older are another format; any other
    // version is a damaged file.
    if (info == FREEXL_BIFF_VER_2 || info == FREEXL_BIFF_VER_3 || info == FREEXL_BIFF_VER_4
        || info == FREEXL_BIFF_VER_5)
        fail("DataInForm_ExcelOnly");
    if (info != FREEXL_BIFF_VER_8)
        fail("DataInForm_SourceDamaged");
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        fail("DataInForm_SourceDamaged");
    QStringList sheets;
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
            fail("DataInForm_SourceDamaged");
        sheets << QString::fromUtf8(name);
    }
    // Every sheet is read once now, so that a damaged or truncated workbook
    // is refused before any row is written.
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            fail("DataInForm_SourceDamaged");
        FreeXL_CellValue value;
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c)
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    fail("DataInForm_SourceDamaged");
    }
    return std::make_unique<ExcelSource>(fileName, handle, sheets);
}

// ---------------------------------------------------------------- ODBC

namespace {

QString fromW(const SQLWCHAR *text, qsizetype length = -1)
{
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

std::vector<SQLWCHAR> toW(const QString &text)
{
    std::vector<SQLWCHAR> out(size_t(text.size()) + 1, 0);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[size_t(i)] = text.at(i).unicode();
    return out;
}

// The driver's own words, for the log.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList lines;
    SQLWCHAR state[8];
    SQLINTEGER native = 0;
    SQLWCHAR message[1024];
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; i < 10; ++i) {
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &native, message, 1024, &length)))
            break;
        lines << fromW(state) + u' ' + fromW(message, qMin<qsizetype>(length, 1023));
    }
    return lines.join(QLatin1String("; "));
}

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

class OdbcSource : public KzImportSource
{
public:
    explicit OdbcSource(const KzOdbcSettings &settings) : m_name(nameOf(settings))
    {
        if (settings.kind == KzOdbcSettings::Kind::Other && hasPasswordKey(settings.dataSource))
            throw KzError(importText("DataInForm_PasswordInString"));
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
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
            release();
            throw KzError(importText("DataInForm_ConnectFailed", {m_name}));
        }
        m_connected = true;
        // Read-only: the import never writes to its source.
        SQLSetConnectAttr(m_dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
        SQLWCHAR quote[8] = {0};
        SQLSMALLINT quoteLength = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &quoteLength)))
            m_quote = fromW(quote).trimmed();
    }
    ~OdbcSource() override { release(); }

    QString displayName() const override { return m_name; }

    QStringList tables() override
    {
        if (m_tablesRead)
            return m_tables;
        Statement st(*this);
        std::vector<SQLWCHAR> types = toW(QStringLiteral("TABLE,VIEW"));
        check(SQLTablesW(st.h, nullptr, 0, nullptr, 0, nullptr, 0, types.data(), SQL_NTS), st.h, 0);
        while (SQL_SUCCEEDED(SQLFetch(st.h))) {
            const QVariant name = textColumn(st.h, 3, 0);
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
        return m_quote + QString(table).replace(m_quote, m_quote + m_quote) + m_quote;
    }

    QStringList columns(const QString &table) override
    {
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
        check(SQLGetData(st.h, 1, SQL_C_SBIGINT, &value, 0, &indicator), st.h, 0);
        return indicator == SQL_NULL_DATA ? 0 : qint64(value);
    }

    std::unique_ptr<KzImportRows> rows(const QString &table) override;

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

    [[noreturn]] void fail(SQLHSTMT st, qint64 row)
    {
        qCWarning(lcImport).noquote() << "ODBC source" << m_name << "row" << row << ":"
                                      << diagnostics(SQL_HANDLE_STMT, st);
        throw KzError(importText("DataInForm_SourceReadFailed", {m_name, QString::number(row)}));
    }

    // A text column read in pieces, bounded.
    QVariant textColumn(SQLHSTMT st, SQLUSMALLINT c, qint64 row)
    {
        QString value;
        SQLWCHAR buffer[4096];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(st, c, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                fail(st, row);
            if (indicator == SQL_NULL_DATA)
                return QVariant();
            qsizetype chars;
            if (indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof buffer))
                chars = qsizetype(sizeof buffer / sizeof(SQLWCHAR)) - 1;
            else
                chars = qsizetype(indicator / SQLLEN(sizeof(SQLWCHAR)));
            value += fromW(buffer, chars);
            if (value.size() > KzImportBounds::current().textCharacters)
                throw KzError(importText("DataInForm_ValueTooLong",
                                         {QString::number(row), QString::number(c),
                                          QString::number(KzImportBounds::current().textCharacters)}));
            if (rc == SQL_SUCCESS)
                break;
        }
        return value;
    }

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
            QVariant v = textColumn(st, c, row);
            if (v.isNull())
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
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: return QVariant(); // no text form
        default: return textColumn(st, c, row);
        }
    }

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
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    QString m_quote;
    QStringList m_tables;
    bool m_tablesRead = false;
};

class OdbcRows : public KzImportRows
{
public:
    OdbcRows(OdbcSource &source, const QString &table) : m_source(source), m_statement(source)
    {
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
        ++m_row;
        m_source.check(rc, m_statement.h, m_row);
        values.clear();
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
    QString s = dataSource.trimmed();
    if (!s.contains(u'='))
        s = QLatin1String("DSN=") + attribute(s);
    if (!user.isEmpty())
        s += QLatin1String(";UID=") + attribute(user);
    return s;
}

std::unique_ptr<KzImportSource> kzOpenOdbcSource(const KzOdbcSettings &settings)
{
    if (settings.kind == KzOdbcSettings::Kind::Access) {
        if (!QFileInfo(settings.file).isFile())
            throw KzError(importText("DataInForm_FileNotFound", {settings.file}));
        // mdbtools reads no encrypted database.
        if (!settings.password.isEmpty())
            throw KzError(importText("DataInForm_SourceProtected", {QFileInfo(settings.file).fileName()}));
    }
    return std::make_unique<OdbcSource>(settings);
}

QStringList kzSqlServerDatabases(KzOdbcSettings settings)
{
    settings.kind = KzOdbcSettings::Kind::SqlServer;
    settings.database = QStringLiteral("master");
    OdbcSource source(settings);
    OdbcSource::Statement st(source);
    source.execute(st.h, QStringLiteral("SELECT NAME FROM SYSDATABASES"));
    QStringList names;
    while (SQL_SUCCEEDED(SQLFetch(st.h))) {
        const QVariant name = source.textColumn(st.h, 1, 0);
        if (!name.isNull())
            names << name.toString();
    }
    return names;
}

QStringList kzOdbcDataSources()
{
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    QStringList names;
    SQLWCHAR name[256], description[512];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (
        SQL_SUCCEEDED(SQLDataSourcesW(env, direction, name, 256, &nameLength, description, 512, &descriptionLength))) {
        names << fromW(name, qMin<qsizetype>(nameLength, 255));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}
