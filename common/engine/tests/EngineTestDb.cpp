#include "EngineTestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>
#include <libpq-fe.h>

#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"

namespace {

// Fingerprint of everything that shapes a fresh database, so that the copy
// made once is reused only while the resources are unchanged.
QString resourceFingerprint()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const char *folder : {":/kz/schema", ":/kz/catalogue", ":/kz/uitexts"}) {
        QDir dir(QString::fromLatin1(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) {
                h.addData(name.toUtf8());
                h.addData(f.readAll());
            }
        }
    }
    h.addData(QByteArrayLiteral(__DATE__ __TIME__));
    return QString::fromLatin1(h.result().toHex().left(12));
}

const char kPassword[] = "Kz-test-Passw0rd";

bool pgAdmin(const TestPgServer &s, const QString &sql, QString *error = nullptr)
{
    PGconn *c = PQconnectdb(s.connectionString(QStringLiteral("postgres")).toUtf8().constData());
    PQsetNoticeProcessor(c, [](void *, const char *) {}, nullptr);
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult *r = PQexec(c, sql.toUtf8().constData());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok && error)
            *error = QString::fromUtf8(PQerrorMessage(c));
        PQclear(r);
    } else if (error) {
        *error = QString::fromUtf8(PQerrorMessage(c));
    }
    PQfinish(c);
    return ok;
}

QString lockPath(const QString &name)
{
    return QDir::temp().filePath(name + QStringLiteral(".lock"));
}

// The fresh PostgreSQL database made once per fingerprint, kept as a template.
QString pgTemplate(const TestPgServer &s)
{
    const QString name = QStringLiteral("kz_engine_tmpl_") + resourceFingerprint() + QStringLiteral("_")
        + QString::number(s.port);
    QLockFile lock(lockPath(name));
    lock.lock();
    PGconn *c = PQconnectdb(s.connectionString(name).toUtf8().constData());
    const bool exists = PQstatus(c) == CONNECTION_OK;
    PQfinish(c);
    if (!exists) {
        const QString work = name + QStringLiteral("_wip");
        pgAdmin(s, QStringLiteral("drop database if exists %1 with (force)").arg(work));
        pgAdmin(s, QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(work));
        kzCreateDatabase(TKzDBType::ADO, s.connectionString(work), QString::fromLatin1(kPassword));
        QString error;
        if (!pgAdmin(s, QStringLiteral("alter database %1 rename to %2").arg(work, name), &error))
            throw KzError(error);
    }
    return name;
}

// Made once per test process: SQLite files are quick to create, and a
// per-process copy never outlives the engine code that made it.
QString liteTemplate()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("template.kz"));
        kzCreateDatabase(TKzDBType::Jet, file, QString());
        return file;
    }();
    return path;
}

} // namespace

std::string engineKindName(const ::testing::TestParamInfo<TKzDBType> &info)
{
    return info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite";
}

EngineTestDb::EngineTestDb(TKzDBType type, Content content) : m_type(type)
{
    if (type == TKzDBType::ADO) {
        const TestPgServer s = TestPgServer::fromEnvironment();
        m_pgName = s.createDatabase(QStringLiteral("kz_engine"));
        m_connStr = s.connectionString(m_pgName);
        if (content == Fresh) {
            const QString templ = pgTemplate(s);
            s.dropDatabase(m_pgName);
            QString error;
            // Copies of one template may collide; try again shortly.
            for (int attempt = 0; attempt < 50; ++attempt) {
                if (pgAdmin(s, QStringLiteral("create database %1 template %2").arg(m_pgName, templ), &error))
                    return;
                QThread::msleep(100);
            }
            throw KzError(error);
        }
    } else {
        m_connStr = m_dir.filePath(QStringLiteral("KzData.kz"));
        if (content == Fresh) {
            QFile::copy(liteTemplate(), m_connStr);
            QFile(m_connStr).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        } else {
            TKzDataBase db(KzDialect::SQLite);
            db.ConnectDB(m_connStr, nullptr, true);
        }
    }
}

EngineTestDb::~EngineTestDb()
{
    if (!m_pgName.isEmpty()) {
        try {
            TestPgServer::fromEnvironment().dropDatabase(m_pgName);
        } catch (...) {
        }
    }
}

std::unique_ptr<TKzRemoteObject> EngineTestDb::connect() const
{
    auto ro = std::make_unique<TKzRemoteObject>();
    ro->setDataBaseType(m_type);
    ro->ConnectDB(m_connStr);
    return ro;
}

void EngineTestDb::exec(const QString &sql) const
{
    TKzDataBase db(kzDialectOf(m_type));
    db.ConnectDB(m_connStr);
    db.exec(sql);
}

qint64 EngineTestDb::count(const QString &sql) const
{
    TKzDataBase db(kzDialectOf(m_type));
    db.ConnectDB(m_connStr);
    const KzDataPacket p = db.query(sql);
    if (p.rows.isEmpty())
        return -1;
    return p.rows.first().at(0).toLongLong();
}
