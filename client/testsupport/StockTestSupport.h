#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

#include "ClientTestSupport.h"
#include "client/core/DM_ClientStock.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

class KzRoad;
class TKzRemoteObject;
class TSocketConnection;

// The client facts the stock services read, as a test sets them.
struct TestStockClient : IKzStockClient
{
    QString userId;
    QString userName = QStringLiteral("admin");
    bool system = true;
    bool integral = true;
    QDate date = QDate(2026, 12, 14);
    IKzStockData *data = nullptr;

    QString UserID() const override { return userId; }
    QString UserName() const override { return userName; }
    bool IsSystemAccount() const override { return system; }
    bool UseIntegral() const override { return integral; }
    QDate GetDate() override { return date; }
    KzDataPacket GetLookupdata(const QString &FieldName) override;
};

// One client session of its own: an engine in this process on the database
// (the local modes), or a logged-in TCP connection to an application server.
struct StockSession
{
    std::unique_ptr<TKzRemoteObject> engine;
    std::unique_ptr<TSocketConnection> socket;
    std::unique_ptr<KzRoad> road;
    std::unique_ptr<KzRoadStockData> data;
    TestStockClient client;
    std::unique_ptr<KzStockServices> services;

    StockSession();
    ~StockSession();
    static std::unique_ptr<StockSession> local(const TestMainDb &db);
    static std::unique_ptr<StockSession> tcp(quint16 port);

private:
    void finish();
};

// Direct reads of a test database.
KzDataPacket queryDb(const TestMainDb &db, const QString &sql, const QVariantList &binds = {});
KzMoney moneyAt(const KzDataPacket &rows, int row, int column);
// The rows of a query as sorted texts "a/b/c": amounts as KzMoney writes them,
// flags as 1/0 on both kinds of database.
QStringList queryTexts(const TestMainDb &db, const QString &sql);

// Rows a test puts into a database.
void addStorage(const TestMainDb &db, const QString &id, const QString &name);
void addProduct(const TestMainDb &db, const QString &id, const QString &name, KzMoney cost, bool isStorage = true,
                bool useSerial = false);
void addStock(const TestMainDb &db, const QString &stockRowId, const QString &product, const QString &storage,
              KzMoney amount);
void addSerial(const TestMainDb &db, const QString &stockRowId, const QString &name, int num);
KzMoney costOf(const TestMainDb &db, const QString &product);

// The stock rows the document editors' tests stand on: warehouses W1
// ("仓库一") and, when asked, W2 ("仓库二"); products P1 ("商品P1", cost 10)
// and P2 ("商品P2", cost 20), kept in stock, without serials and without a
// stock row; documents in the currency RMB.
struct KzStandardStock
{
    static inline const QString warehouse1 = QStringLiteral("W1");
    static inline const QString warehouse1Name = QStringLiteral("仓库一");
    static inline const QString warehouse2 = QStringLiteral("W2");
    static inline const QString warehouse2Name = QStringLiteral("仓库二");
    static inline const QString product1 = QStringLiteral("P1");
    static inline const QString product2 = QStringLiteral("P2");
    static inline const QString currency = QStringLiteral("RMB");

    static void insertInto(const TestMainDb &db, bool secondWarehouse = true);
};

// A product-line dataset as the document editors hold it.
struct TestLine
{
    QString product;
    KzMoney num;
    KzMoney price;
    QString serial = {};
    bool isStorage = true;
    bool useSerial = false;
    QString name = {};
};
void makeLines(KzDataSet &lines, const QList<TestLine> &rows, bool withCostField = false);

inline KzMoney money(const char *text)
{
    KzMoney m;
    KzMoney::fromString(QString::fromLatin1(text), &m);
    return m;
}
// A whole amount, as tables of counts write it.
inline KzMoney money(int whole)
{
    return KzMoney::fromUnits(qint64(whole) * 10000);
}
