#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "client/core/KzClientMessages.h"
#include "client/testsupport/ModalDialogs.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/testsupport/TestDatabases.h"
#include "common/util/KzUtils.h"

// The built-in system group (every right) and a second group that may read
// base data but not maintain it.
inline const QString kSystemGroup = QStringLiteral("DA6FBB87-0026-407D-AA4F-D591D00E3162");
inline const QString kClerkGroup = QStringLiteral("0C1E6F9A-5B7D-4E21-9A3C-6D8F0B2E4A71");
inline const QString kClerkUser = QStringLiteral("7E2B9C40-1D3F-4A85-B6E9-2F4C8A1D0B53");

// Every message box of the client, answered and recorded while alive.
struct MessageLog
{
    QStringList shown; // errors and notices, in order
    QStringList questions;
    KzClientMessages::Answer answer = KzClientMessages::Yes;

    MessageLog()
    {
        KzClientMessages::Presenter p;
        p.show = [this](const QString &text, const QString &, KzClientMessages::Kind) { shown.append(text); };
        p.ask = [this](const QString &text, const QString &) {
            questions.append(text);
            return answer;
        };
        KzClientMessages::setPresenter(p);
        KzClientMessages::setErrorHook([this](const QString &text, const QString &) { shown.append(text); });
        KzClientMessages::setQuestionHook([this](const QString &text, const QString &) {
            questions.append(text);
            return answer;
        });
    }
    ~MessageLog()
    {
        KzClientMessages::setErrorHook({});
        KzClientMessages::setQuestionHook({});
        KzClientMessages::setPresenter({});
    }
};

// A client logged in on a main database of its own: a single-user SQLite
// file, or a PostgreSQL database of the test cluster opened in the local
// server mode.
class LookupWorkstation
{
public:
    explicit LookupWorkstation(TKzDBType type = TKzDBType::Jet) : m_type(type)
    {
        if (type == TKzDBType::ADO) {
            const TestPgServer pg = TestPgServer::fromEnvironment();
            // The schema and the clerk are built once per run into a template
            // that each workstation copies (a schema build takes seconds).
            m_pgName = pg.createDatabaseFromTemplate(
                QStringLiteral("kz_lookup"), QStringLiteral("sys-Pass1|clerk"), [](const QString &where) {
                    kzCreateDatabase(TKzDBType::ADO, where, QStringLiteral("sys-Pass1"));
                    addClerk(KzDialect::PostgreSQL, where);
                });
            const QString config = file(kzServerConfigFileName);
            const KzSecretBox box = KzSecretBox::openOrCreate(KzServerConfig::keyFilePathIn(m_dir.path()));
            KzServerConfig::store(config, QStringLiteral("ServerName"),
                                  QStringLiteral("%1:%2").arg(pg.host).arg(pg.port), &box);
            KzServerConfig::store(config, QStringLiteral("DBName"), m_pgName, &box);
            KzServerConfig::store(config, QStringLiteral("UserName"), pg.user, &box);
            KzServerConfig::store(config, QStringLiteral("DBPassword"), pg.password, &box);
            kzCopyTestSqliteTemplate(file(kzUserConfigFileName), QStringLiteral("userconfig"),
                                     [](const QString &where) { kzCreateUserConfig(where); });
        } else {
            // A copy of one prepared single-user folder: making a database
            // and seeding its catalogue costs far more than the tests.
            const QDir from(jetTemplate());
            for (const QString &name : from.entryList(QDir::Files))
                QFile::copy(from.filePath(name), QDir(m_dir.path()).filePath(name));
        }
        access = std::make_unique<TDM_DataAccessForm>(m_dir.path());
        client = std::make_unique<TDM_ClientForm>(access.get());
    }
    // The clerks' group reads base data without the system right.
    static void addClerk(KzDialect dialect, const QString &connStr)
    {
        TKzDataBase db(dialect);
        db.ConnectDB(connStr);
        db.exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                               "values ('%1', 'clerks', 0)")
                    .arg(kClerkGroup));
        for (const auto &row : db.query(QStringLiteral("select Right_Class_ID from Right_Class")).rows)
            db.exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                                   "Right_Group_RightType) values ('%1', '%2', '%3', 15)")
                        .arg(NewGUIDText(), kClerkGroup, row.value(0).toString()));
        db.exec(QStringLiteral("insert into Users (User_ID, User_Name, User_Mgr) values ('%1', 'clerk', 0)")
                    .arg(kClerkUser));
    }

    ~LookupWorkstation()
    {
        client.reset();
        access.reset();
        if (!m_pgName.isEmpty()) {
            try {
                TestPgServer::fromEnvironment().dropDatabase(m_pgName);
            } catch (...) {
            }
        }
    }

    // Logs in as the system user (every right) or as the clerk.
    void loginAsSystem() { login(QStringLiteral("admin"), kSystemGroup, TDM_ClientForm::SystemUserID()); }
    void loginAsClerk() { login(QStringLiteral("clerk"), kClerkGroup, kClerkUser); }
    void login(const QString &name, const QString &group, const QString &userId)
    {
        client->setUser_Name(name);
        client->setRight_Module_ID(group);
        client->setUser_ID(userId);
    }

    QString file(const char *name) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(name)); }
    KzDialect dialect() const { return m_type == TKzDBType::ADO ? KzDialect::PostgreSQL : KzDialect::SQLite; }
    QString connStr() const
    {
        return m_type == TKzDBType::ADO ? TestPgServer::fromEnvironment().connectionString(m_pgName)
                                        : file(kzLocalDatabaseFileName);
    }
    void exec(const QString &sql) const
    {
        TKzDataBase db(dialect());
        db.ConnectDB(connStr());
        db.exec(sql);
    }
    KzDataPacket query(const QString &sql) const
    {
        TKzDataBase db(dialect());
        db.ConnectDB(connStr());
        return db.query(sql);
    }
    QStringList column(const QString &sql) const
    {
        QStringList out;
        for (const auto &row : query(sql).rows)
            out.append(row.value(0).toString());
        return out;
    }
    // Adds a lookup row; returns its key.
    QString addLookup(const QString &list, const QString &value, const QString &entry = QString(),
                      const QString &uEntry = QString()) const
    {
        const QString id = NewGUIDText();
        auto lit = [](const QString &s) {
            return s.isNull() ? QStringLiteral("null")
                              : u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
        };
        exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) values "
                            "('%1', %2, %3, %4, %5)")
                 .arg(id, lit(list), lit(value), lit(entry), lit(uEntry)));
        return id;
    }
    // Sets a system option's row (FieldName "SystemOptions", FieldValue the
    // key); the next login reads it.
    void setOption(const QString &key, const QString &entry, const QString &uEntry = QString()) const
    {
        exec(QStringLiteral("delete from Lookup where FieldName = 'SystemOptions' and FieldValue = '%1'").arg(key));
        addLookup(QStringLiteral("SystemOptions"), key, entry, uEntry);
    }

    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;

private:
    static QString jetTemplate()
    {
        static QTemporaryDir dir;
        static const bool made = [] {
            const QDir folder(dir.path());
            const QString db = folder.filePath(QString::fromLatin1(kzLocalDatabaseFileName));
            kzCreateDatabase(TKzDBType::Jet, db, QStringLiteral("sys-Pass1"));
            kzCreateUserConfig(folder.filePath(QString::fromLatin1(kzUserConfigFileName)));
            addClerk(KzDialect::SQLite, db);
            // The first connection seeds the catalogue and the UI texts.
            TDM_DataAccessForm seed(dir.path());
            return true;
        }();
        (void)made;
        return dir.path();
    }

    QTemporaryDir m_dir;
    TKzDBType m_type;
    QString m_pgName;
};

// Types a text as keystrokes, one character each (Chinese too, which the
// key tables of QTest do not know).
inline void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}
