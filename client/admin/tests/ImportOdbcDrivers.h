#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The import tests' own ODBC driver list (never the machine's): the SQLite
// and PostgreSQL drivers, read by unixODBC on its first use in the process.
inline QString importOdbcFolder()
{
    static QTemporaryDir dir;
    static bool written = [] {
        QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[KzSQLite]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n\n"
                  "[KzPostgres]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n");
        ini.close();
        qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
        qputenv("ODBCINI", QFile::encodeName(dir.filePath(QStringLiteral("odbc.ini"))));
        return true;
    }();
    EXPECT_TRUE(written);
    return dir.path();
}
