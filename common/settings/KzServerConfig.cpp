/*
 * Keeps server settings as name and value rows in an SQLite file and turns them into checked
 * numbers and PostgreSQL connection data. load() and fromValues() fill m_values under lower-case
 * keys, and the getters read only from there. store() writes to the file and leaves configurations
 * already loaded unchanged. Secrets are sealed on the way into the file and unsealed on the way
 * out, so m_values holds them in clear.
 */
#include "common/settings/KzServerConfig.h"

#include "common/engine/TKzDataBase.h"
#include "common/settings/KzSecretBox.h"
#include "common/types/KzError.h"
#include "common/util/KzDatabaseAdmin.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace {

const QString kMissingConfig = QStringLiteral("丢失服务器配置文件！");

// sqlite3_close() refuses to close a connection that still has statements. A Stmt must therefore
// be declared after its Db, so that it is destroyed first, as load() and store() do.
struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct StmtFinalizer
{
    void operator()(sqlite3_stmt *st) const { sqlite3_finalize(st); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

Db openDb(const QString &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // SQLite usually hands out a handle even when opening fails, and it must be closed too.
    // Wrapping it before the check does that, and the handle still lives while the message is read
    // from it.
    Db db(raw);
    if (rc != SQLITE_OK)
        throw KzError(QStringLiteral("无法打开服务器配置文件 %1：%2").arg(path, raw ? sqliteError(raw) : QString()));
    // Waits up to five seconds for another process to release its lock instead of failing at once.
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

// A file that opens but has no ServerConfig table fails here, when the statement is compiled.
Stmt prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw KzError(QStringLiteral("服务器配置文件无法读取：%1").arg(sqliteError(db)));
    return Stmt(raw);
}

QString columnText(sqlite3_stmt *st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return QString();
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
    // The length is asked for after sqlite3_column_text(), so it counts the bytes of the UTF-8
    // form just produced.
    return QString::fromUtf8(text, sqlite3_column_bytes(st, col));
}

// Allows blanks around the number and reads base 10 only: " 4000 " gives 4000, while "0x10" and
// empty text set ok to false.
int toInt(const QString &text, bool *ok)
{
    return text.trimmed().toInt(ok, 10);
}

} // namespace

// load() and store() both decide by this list. After a name is added, load() refuses a non-empty
// value stored in clear under it until it is set again.
const QStringList &KzServerConfig::secretNames()
{
    static const QStringList names{QStringLiteral("DBPassword"), QStringLiteral("CommonPassword")};
    return names;
}

bool KzServerConfig::isSecretName(const QString &name)
{
    return secretNames().contains(name, Qt::CaseInsensitive);
}

// Takes the values as they are, without unsealing. Of two keys that differ only in case one
// survives, and the hash order decides which.
KzServerConfig KzServerConfig::fromValues(const QHash<QString, QString> &values)
{
    KzServerConfig config;
    for (auto it = values.begin(); it != values.end(); ++it)
        config.m_values.insert(it.key().toLower(), it.value());
    return config;
}

KzServerConfig KzServerConfig::load(const QString &configFile, const KzSecretBox *box)
{
    if (!QFileInfo(configFile).isFile())
        throw KzError(kMissingConfig);
    // Opened read-only and without the create flag, so loading never makes or changes a settings
    // file.
    Db db = openDb(configFile, SQLITE_OPEN_READONLY);
    Stmt st = prepare(db.get(), "select configname, configvalue from ServerConfig");
    KzServerConfig config;
    // Declared outside the loop because its last value tells a finished read from a failed one in
    // the check after it.
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const QString name = columnText(st.get(), 0);
        QString value = columnText(st.get(), 1);
        // An empty secret is accepted unsealed, because store() writes it that way.
        if (isSecretName(name) && !value.isEmpty()) {
            // Clear text is refused before the key is looked at, so the user is told to set the
            // value again even when no key file exists.
            if (!KzSecretBox::isSealed(value))
                throw KzError(
                    QStringLiteral("服务器配置项 %1 以明文保存，请用 KzAppServer /SETCONFIG %1 重新设置！").arg(name));
            if (!box)
                throw KzError(QStringLiteral("服务器配置项 %1 无法解密：缺少密钥文件").arg(name));
            try {
                value = box->unseal(value);
            } catch (const KzError &e) {
                // Thrown again with the setting's name, which unseal() does not know.
                throw KzError(QStringLiteral("服务器配置项 %1 无法解密：%2").arg(name, e.message()));
            }
        }
        config.m_values.insert(name.toLower(), value);
    }
    if (rc != SQLITE_DONE)
        throw KzError(QStringLiteral("服务器配置文件无法读取：%1").arg(sqliteError(db.get())));
    return config;
}

// Without a key file load() gets a null box, which is enough as long as no non-empty secret is
// stored.
KzServerConfig KzServerConfig::loadFromFolder(const QString &dataFolder)
{
    const QString configFile = filePathIn(dataFolder);
    const QString keyFile = keyFilePathIn(dataFolder);
    // A missing settings file is reported as such, not as a key problem.
    if (!QFileInfo(configFile).isFile() || !QFileInfo::exists(keyFile))
        return load(configFile, nullptr);
    const KzSecretBox box = KzSecretBox::open(keyFile);
    return load(configFile, &box);
}

QString KzServerConfig::filePathIn(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("ServerConfig.kz"));
}

QString KzServerConfig::keyFilePathIn(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("ServerConfig.key"));
}

void KzServerConfig::store(const QString &configFile, const QString &name, const QString &value, const KzSecretBox *box)
{
    if (name.trimmed().isEmpty())
        throw KzError(QStringLiteral("配置项名称不能为空"));
    QString stored = value;
    // Sealing comes before the file is opened, so a missing key or a failed encryption leaves the
    // stored settings untouched.
    if (isSecretName(name) && !value.isEmpty()) {
        if (!box)
            throw KzError(QStringLiteral("保存配置项 %1 需要密钥文件").arg(name));
        stored = box->seal(value);
    }
    Db db = openDb(configFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    char *err = nullptr;
    if (sqlite3_exec(db.get(),
                     "create table if not exists ServerConfig (configname varchar(50) not null primary key, "
                     "configvalue varchar(255))",
                     nullptr, nullptr, &err)
        != SQLITE_OK) {
        const QString message = QString::fromUtf8(err);
        sqlite3_free(err);
        throw KzError(QStringLiteral("无法写入服务器配置文件：%1").arg(message));
    }
    // Replace every spelling of the name, so that one value stands per setting.
    Stmt del = prepare(db.get(), "delete from ServerConfig where lower(configname) = lower(?1)");
    const QByteArray nameUtf8 = name.toUtf8();
    sqlite3_bind_text(del.get(), 1, nameUtf8.constData(), int(nameUtf8.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(del.get()) != SQLITE_DONE)
        throw KzError(QStringLiteral("无法写入服务器配置文件：%1").arg(sqliteError(db.get())));
    Stmt ins = prepare(db.get(), "insert into ServerConfig (configname, configvalue) values (?1, ?2)");
    const QByteArray valueUtf8 = stored.toUtf8();
    sqlite3_bind_text(ins.get(), 1, nameUtf8.constData(), int(nameUtf8.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins.get(), 2, valueUtf8.constData(), int(valueUtf8.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(ins.get()) != SQLITE_DONE)
        throw KzError(QStringLiteral("无法写入服务器配置文件：%1").arg(sqliteError(db.get())));
}

// A missing name and an empty value both read as empty text; contains() tells them apart.
QString KzServerConfig::GetServerConfig(const QString &name) const
{
    return m_values.value(name.toLower());
}

bool KzServerConfig::contains(const QString &name) const
{
    return m_values.contains(name.toLower());
}

int KzServerConfig::port() const
{
    // The default applies only when there is no Port row. A row with empty text is an error, as
    // are "abc" and 70000.
    if (!contains(QStringLiteral("Port")))
        return kDefaultPort;
    const QString text = GetServerConfig(QStringLiteral("Port"));
    bool ok = false;
    const int port = toInt(text, &ok);
    if (!ok || port < 1 || port > 65535)
        throw KzError(QStringLiteral("配置项 Port 的值“%1”不是有效的端口号").arg(text));
    return port;
}

int KzServerConfig::poolSize() const
{
    // There is no default here: a missing PoolSize reads as empty text and fails as not a number.
    const QString text = GetServerConfig(QStringLiteral("PoolSize"));
    bool ok = false;
    const int size = toInt(text, &ok);
    if (!ok)
        throw KzError(QStringLiteral("配置项 PoolSize 的值“%1”不是有效的整数").arg(text));
    if (size < 1)
        throw KzError(QStringLiteral("配置项 PoolSize 必须至少为 1"));
    return size;
}

QString kzServerPgConnectionString(const KzServerConfig &config)
{
    // The comparison is exact, so "nt" or "SQL" still sends the user name and password.
    const bool osAccount = config.GetServerConfig(QStringLiteral("WindowsNT")) == QLatin1String("NT");
    return kzPgConnectionString(config.GetServerConfig(QStringLiteral("ServerName")),
                                config.GetServerConfig(QStringLiteral("DBName")),
                                osAccount ? QString() : config.GetServerConfig(QStringLiteral("UserName")),
                                osAccount ? QString() : config.GetServerConfig(QStringLiteral("DBPassword")));
}

KzPgRestoreTarget kzPgTargetFromConfig(const KzServerConfig &config)
{
    KzPgRestoreTarget target;
    const QString server = config.GetServerConfig(QStringLiteral("ServerName")).trimmed();
    // "db.local:5433" has its last colon at index 8, giving host "db.local" and port 5433. Without
    // a colon the whole text is the host and the port keeps the default of KzPgRestoreTarget.
    const int colon = server.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        target.host = server.left(colon);
        target.port = server.mid(colon + 1).toInt();
    } else {
        target.host = server;
    }
    target.database = config.GetServerConfig(QStringLiteral("DBName"));
    // For the operating-system account, user and password stay as the new target has them, even if
    // the settings hold values.
    if (config.GetServerConfig(QStringLiteral("WindowsNT")) != QLatin1String("NT")) {
        target.user = config.GetServerConfig(QStringLiteral("UserName"));
        target.password = config.GetServerConfig(QStringLiteral("DBPassword"));
    }
    return target;
}
