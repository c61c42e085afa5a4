#pragma once

// What the document editors' tests of every module share: the system user
// logged in on the test's road with the server's date fixed, the standard
// stock rows, a products face the test drives, the caller's list the editor
// works on, and documents stored straight into the database.

#include <QAction>
#include <QDateTime>

#include <functional>

#include "ModalDialogs.h"
#include "ModuleClientTest.h"
#include "QueuedProducts.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/faces/KzProductsServices.h"
#include "common/dataset/KzDataSet.h"
#include "common/schema/KzSchema.h"

class KzDocumentWindowTest : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }
    static QString me() { return QString(kzSystemUserId); }
    // A day `offset` days from today, at midnight.
    static QVariant day(int offset = 0) { return QDateTime(today().addDays(offset), QTime(0, 0)); }

    // Logs in at 10:00 today, stores the standard stock rows (W2 when
    // `secondWarehouse`) and installs `products` as the products face. False
    // when the test cannot go on (SetUp then returns at once).
    bool startDocumentWindow(KzQueuedProducts &products, bool secondWarehouse = true)
    {
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return false;
        KzStandardStock::insertInto(db(), secondWarehouse);
        KzProductsFace::install(&products);
        return true;
    }
    void TearDown() override
    {
        KzProductsFace::install(nullptr);
        client.reset();
        access.reset();
    }

    // The lines of document `id` stored straight into `<table>_Detail`, one
    // per entry (product 商品<id> at 100 %); `extra` adds a kind's own
    // columns to a line's row. Returns the lines' total.
    KzMoney storeLines(const QString &table, const QString &id, const QList<KzQueuedProducts::Line> &lines,
                       const std::function<void(KzTestRow &, const KzQueuedProducts::Line &)> &extra = {})
    {
        KzMoney total;
        int n = 0;
        for (const auto &l : lines) {
            const KzMoney lineTotal = (l.num * l.price).rounded();
            total += lineTotal;
            KzTestRow row = {{table + QStringLiteral("_Detail_ID"), id + QStringLiteral("-L%1").arg(++n)},
                             {table + QStringLiteral("_ID"), id},
                             {QStringLiteral("Product_ID"), l.product},
                             {QStringLiteral("Product_Name"), QStringLiteral("商品") + l.product},
                             {QStringLiteral("Product_Price"), QVariant::fromValue(l.price)},
                             {QStringLiteral("Product_Agio"), 100},
                             {QStringLiteral("Product_Num"), QVariant::fromValue(l.num)},
                             {QStringLiteral("Product_Total"), QVariant::fromValue(lineTotal)}};
            if (extra)
                extra(row, l);
            kzInsertRow(db(), table + QStringLiteral("_Detail"), row);
        }
        return total;
    }

    // Queues `lines` in the picker and adds them through the editor's action.
    static void pickLines(KzQueuedProducts &products, QAction *addProduct, const QList<KzQueuedProducts::Line> &lines)
    {
        products.nextPick = lines;
        addProduct->trigger();
    }

    qint64 storedCount(const QString &table, const QString &keyColumn, const QString &id)
    {
        return db().count(QStringLiteral("select count(*) from %1 where %2=%3").arg(table, keyColumn, db().p(1)), {id});
    }
    // The first column of the first row of `sql`; null when no row.
    QVariant storedValue(const QString &sql, const QVariantList &binds = {})
    {
        const KzDataPacket rows = queryDb(db(), sql, binds);
        return rows.rows.isEmpty() ? QVariant() : rows.rows[0][0];
    }

    // The caller's list the editor opens on.
    KzDataSet list;
    int m_added = 0;
};

#define KZ_DOCUMENT_WINDOW_ROADS ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName
