#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ClientTestSupport.h"
#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/dataset/KzDataSet.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

// The editors' tests run in a client logged in as the built-in system user on
// a local SQLite file or the throwaway PostgreSQL, with the real clock.
class ProductEditorsTest : public KzModuleClientTest
{
protected:
    static inline const QString kLimitedGroup = QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000PE");

    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime()))
            return;
    }
    void TearDown() override
    {
        client.reset();
        access.reset();
    }

    QString p(int n) { return db().p(n); }
    void exec(const QString &sql, const QVariantList &binds = {}) { db().exec(sql, binds); }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return db().count(sql, binds); }
    KzDataPacket rows(const QString &sql, const QVariantList &binds = {}) { return queryDb(db(), sql, binds); }

    // A system option row (FieldName "SystemOptions"), read again at once.
    void option(const QString &key, const QString &entry, const QVariant &uEntry = QVariant())
    {
        exec(QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue=%1").arg(p(1)), {key});
        exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) "
                            "values (%1, 'SystemOptions', %2, %3, %4)")
                 .arg(p(1), p(2), p(3), p(4)),
             {NewGUIDText(), key, entry, uEntry});
        client->InitSystemOptions();
    }

    // A group with every bit on every class but `bits` on the named classes;
    // the client logs in under it.
    void loginLimited(const QList<QPair<QString, int>> &bits)
    {
        kzLoginLimitedGroup(db(), *client, kLimitedGroup, bits);
    }

    // Types as an input method commits text, so Chinese reaches the box whole;
    // an empty text clears the box as Backspace over all of it does.
    static void typeText(QWidget *box, const QString &text)
    {
        if (auto *line = qobject_cast<QLineEdit *>(box)) {
            line->selectAll();
            if (text.isEmpty()) {
                QTest::keyClick(line, Qt::Key_Backspace);
                return;
            }
        }
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(box, &event);
    }

    // Runs `act` on the modal dialog that `open` shows, once it shows.
    static void whenModalShows(const std::function<void(QWidget *)> &act)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            act(modal);
        });
        timer->start();
    }
};

#define PRODUCT_EDITORS_ROADS ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName

// The rows of a query on the test database, as a dataset (fields by name,
// ignoring case: PostgreSQL gives lower-case names).
inline std::unique_ptr<KzDataSet> kzTestRows(const TestMainDb &db, const QString &sql, const QVariantList &binds = {})
{
    auto ds = std::make_unique<KzDataSet>();
    ds->setData(queryDb(db, sql, binds));
    return ds;
}

// A dataset with the columns of a table (and more), as a data module's list holds them.
inline void kzOpenLikeTable(KzDataSet &ds, const QString &table, const QList<KzFieldDef> &more = {})
{
    QList<KzFieldDef> defs;
    for (const KzColumnDef &c : KzSchema::builtIn().table(table)->columns)
        defs.append({c.name, c.type, c.size});
    ds.CreateDataSet(defs + more);
}
