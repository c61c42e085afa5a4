#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

#include "client/admin/KzImportText.h"

// The outside data an import reads: a database of another program reached
// through ODBC (SQL Server with FreeTDS, an Access file with mdbtools, any
// data source of the machine), or an Excel 97-2003 workbook read with FreeXL.
//
// Every value reaches the import as text: a null value is a null QVariant,
// anything else a QString in one of these forms, whatever the source:
//   - a date without time of day "yyyy-MM-dd", a date-time
//     "yyyy-MM-dd HH:mm:ss", a time "HH:mm:ss";
//   - Booleans "true" and "false";
//   - numbers in the C locale in their shortest plain form ("13900000001",
//     "1200.5"), never with an exponent;
//   - texts as they are;
//   - a text the source could not give as text (bytes not valid in the
//     source's character set, a control character such as a NUL): an
//     unreadable value (kzIsUnreadable), which refuses the row that maps it.
//
// The sources are outside files and servers: their sizes are bounded
// (KzImportBounds), and a value or file over a bound stops the reading with a
// message that names the row. A driver's own words go to the log; the
// messages name the source.

struct KzImportBounds
{
    qint64 workbookBytes = 64LL * 1024 * 1024;
    int cellCharacters = 32767;
    int textCharacters = 1024 * 1024;
    int columns = 1024;
    // The workbook reader (a child process): the reply it may send, the
    // time it may take and the memory it may use.
    qint64 readerReplyBytes = 512LL * 1024 * 1024;
    int readerSeconds = 120;
    qint64 readerMemoryBytes = 2LL * 1024 * 1024 * 1024;

    // The bounds every source takes; tests lower them to reach them with
    // small files.
    static KzImportBounds &current();
};

struct KzUnreadableValue
{
};
Q_DECLARE_METATYPE(KzUnreadableValue)

inline QVariant kzUnreadableValue()
{
    return QVariant::fromValue(KzUnreadableValue());
}

inline bool kzIsUnreadable(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<KzUnreadableValue>();
}

// One table (a sheet of a workbook) read forward, one row at a time.
class KzImportRows
{
public:
    virtual ~KzImportRows() = default;
    // The next row's values, one per column in order; false after the last.
    // Raises KzError (naming the row) for a value over a bound or a failure
    // of the source.
    virtual bool next(QVariantList &values) = 0;
    // The number of the last row given (1 for the first data row).
    virtual qint64 rowNumber() const = 0;
};

class KzImportSource
{
public:
    virtual ~KzImportSource() = default;

    // A name for messages (the file name, the data source).
    virtual QString displayName() const = 0;
    // The tables and views (the sheets), system tables left out.
    virtual QStringList tables() = 0;
    // The columns of a table in their order (a sheet's headings). A table
    // that is not in tables() is refused.
    virtual QStringList columns(const QString &table) = 0;
    // The number of data rows of a table.
    virtual qint64 rowCount(const QString &table) = 0;
    // The rows of a table from the first.
    virtual std::unique_ptr<KzImportRows> rows(const QString &table) = 0;
};

// An Excel 97-2003 workbook (BIFF8). The first row of a sheet gives the
// column names (an empty heading becomes "F" and the column's number), every
// cell is read as text. FreeXL evaluates no formula: a formula cell reads as
// empty. Another format (.xlsx, a text file named .xls), a damaged file, a
// protected workbook and a workbook over the size bound are refused here,
// before any row is read.
//
// The workbook is read by the reader program (KzWorkbookReader) in a child
// process with bounded memory, time and reply; when the child crashes, runs
// out of its time or sends a reply that breaks its format, the file "cannot
// be read" (DataInForm_ReaderFailed) and the client carries on.
std::unique_ptr<KzImportSource> kzOpenExcelSource(const QString &fileName);

// The reader program: $KZ_WORKBOOK_READER, else KzWorkbookReader beside the
// running program, unless a test set another.
QString kzWorkbookReaderProgram();
void kzSetWorkbookReaderProgram(const QString &program);

// The kinds of ODBC source the wizard offers.
struct KzOdbcSettings
{
    enum class Kind { SqlServer, Access, Other };
    Kind kind = Kind::Other;
    // SQL Server: the server, the database, Windows authentication (the
    // driver's trusted login) or a login of the server.
    QString server;
    QString database;
    bool trusted = true;
    QString user;
    // Never stored nor shown: it goes to the driver only.
    QString password;
    // Access: the file.
    QString file;
    // Other: a data source of the machine ("DSN=…") or a connection string
    // without a password.
    QString dataSource;
    // The character set of the source's narrow and binary text columns
    // (kzDecodeSourceText): "" automatic, UTF-8 or GBK.
    QString charset;

    // The connection string without the password (for the log, never for
    // the user to read back a password).
    QString connectionString() const;
};

// An ODBC source; raises KzError with a message naming the source when the
// connection fails. A typed connection string that holds a password is
// refused: the password goes in its own masked field.
std::unique_ptr<KzImportSource> kzOpenOdbcSource(const KzOdbcSettings &settings);

// The databases of a SQL Server ("SELECT NAME FROM SYSDATABASES" on master).
QStringList kzSqlServerDatabases(KzOdbcSettings settings);

// The data sources of the machine (names of the ODBC data sources).
QStringList kzOdbcDataSources();
