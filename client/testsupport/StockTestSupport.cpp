/*
 * Gives stock tests a client session and the database rows it works on. A session is made either
 * on an engine in this process or over TCP; both ways end in finish(), which stacks the stock data
 * on the road and the services on the data. The destructor takes that stack down from the top. The
 * add functions write rows straight into the test database, past the session, and the query
 * functions read them back, so a test can compare what the services did with what is stored.
 * makeLines fills a dataset in memory and does not touch the database.
 */
#include "StockTestSupport.h"

#include "TestRows.h"

#include "client/core/KzLocalRoad.h"
#include "client/core/KzTcpRoad.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/protocol/DataBlockInterpreter.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

// Goes through the session's own stock data, so finish() must have set `data` before a service
// asks for a lookup.
KzDataPacket TestStockClient::GetLookupdata(const QString &FieldName)
{
    return data->GetData(QStringLiteral("LookupForm_GetData"), {QStringLiteral("FieldName")}, {FieldName}, QString(),
                         {kzNull()});
}

// Defined here and not in the header: the header only forward-declares the engine, socket and
// road, and unique_ptr needs the complete types to destroy them.
StockSession::StockSession() = default;

// Users go before what they use: the services were built on the data, the data on the road, the
// road on the engine or socket. The socket is closed last, when nothing above it is left; a local
// session has none.
StockSession::~StockSession()
{
    services.reset();
    data.reset();
    road.reset();
    if (socket)
        socket->Close();
}

// Needs `road` to be set. The client is filled in before the services are built on it, and its
// `data` is a plain pointer into this session, which keeps the ownership.
void StockSession::finish()
{
    data = std::make_unique<KzRoadStockData>(*road);
    client.userId = QString(kzSystemUserId);
    client.data = data.get();
    services = std::make_unique<KzStockServices>(client, *data);
}

// The database type is set before ConnectDB. `socket` stays null, which is how the destructor
// knows there is no connection to close.
std::unique_ptr<StockSession> StockSession::local(const TestMainDb &db)
{
    auto s = std::make_unique<StockSession>();
    s->engine = std::make_unique<TKzRemoteObject>();
    s->engine->setDataBaseType(db.type());
    s->engine->ConnectDB(db.connStr());
    s->road = std::make_unique<KzLocalRoad>(*s->engine, nullptr);
    s->finish();
    return s;
}

// The server's identity, host and port must be set before Open; the login and the user check then
// need the open connection.
std::unique_ptr<StockSession> StockSession::tcp(quint16 port)
{
    auto s = std::make_unique<StockSession>();
    s->socket = std::make_unique<TSocketConnection>();
    s->socket->setServerGUID(QString::fromLatin1(kzServerClassGuid));
    s->socket->setServerName(QString::fromLatin1(kzServerClassName));
    s->socket->setHost(QStringLiteral("127.0.0.1"));
    s->socket->setPort(port);
    s->socket->Open();
    s->socket->Login(NewGUIDText());
    // A refused user ends in an exception, so a test never gets a half-made session; unwinding
    // destroys `s`, whose destructor closes the socket.
    if (!s->socket->VerifyUser(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
        throw KzError(QStringLiteral("test login refused"));
    s->road = std::make_unique<KzTcpRoad>(*s->socket, KzTcpRoad::Reconnect());
    s->finish();
    return s;
}

KzDataPacket queryDb(const TestMainDb &db, const QString &sql, const QVariantList &binds)
{
    return db.query(sql, binds);
}

// Sorting the finished texts makes the result independent of the order in which the database
// returns rows. It is a text order: "10/a" comes before "9/a".
QStringList queryTexts(const TestMainDb &db, const QString &sql)
{
    const KzDataPacket rows = queryDb(db, sql);
    QStringList out;
    for (const auto &row : rows.rows) {
        QStringList fields;
        // A bool would turn into "true" or "false", so it is written as a number first. A KzMoney
        // is written directly; other text that parses as an amount is rewritten through KzMoney,
        // and the rest stays as it is. This also applies to a text column whose content happens to
        // parse as an amount.
        for (int c = 0; c < int(row.size()); ++c) {
            KzMoney m;
            const QString text =
                row[c].userType() == QMetaType::Bool ? QString::number(row[c].toBool()) : row[c].toString();
            fields << (row[c].userType() == qMetaTypeId<KzMoney>() ? row[c].value<KzMoney>().toString()
                           : KzMoney::fromString(text, &m)         ? m.toString()
                                                                   : text);
        }
        out << fields.join(QLatin1Char('/'));
    }
    out.sort();
    return out;
}

// value() gives a default-constructed item for an index out of range instead of asserting, and a
// null cell becomes a default KzMoney.
KzMoney moneyAt(const KzDataPacket &rows, int row, int column)
{
    const QVariant v = rows.rows.value(row).value(column);
    return kzIsNull(v) ? KzMoney() : kzToMoney(v);
}

void addStorage(const TestMainDb &db, const QString &id, const QString &name)
{
    kzInsertRow(db, QStringLiteral("Product_Storage"),
                {{QStringLiteral("Product_Storage_ID"), id}, {QStringLiteral("Product_Storage_Name"), name}});
}

void KzStandardStock::insertInto(const TestMainDb &db, bool secondWarehouse)
{
    addStorage(db, warehouse1, warehouse1Name);
    if (secondWarehouse)
        addStorage(db, warehouse2, warehouse2Name);
    // The defaults of addProduct make both products kept in stock and without serials.
    addProduct(db, product1, QStringLiteral("商品P1"), money("10"));
    addProduct(db, product2, QStringLiteral("商品P2"), money("20"));
}

// The price is set equal to the cost. The product number is built from the name here but from the
// id in makeLines: P1 of the standard stock has "NO-商品P1" in the table and "NO-P1" on a line.
void addProduct(const TestMainDb &db, const QString &id, const QString &name, KzMoney cost, bool isStorage,
                bool useSerial)
{
    kzInsertRow(db, QStringLiteral("Product"),
                {{QStringLiteral("Product_ID"), id},
                 {QStringLiteral("Product_Name"), name},
                 {QStringLiteral("Product_SerialNO"), QStringLiteral("NO-") + name},
                 {QStringLiteral("Product_Cost"), QVariant::fromValue(cost)},
                 {QStringLiteral("Product_Price"), QVariant::fromValue(cost)},
                 {QStringLiteral("Product_IsStorage"), isStorage ? 1 : 0},
                 {QStringLiteral("Product_UseSerial"), useSerial ? 1 : 0}});
}

// The caller chooses `stockRowId` because addSerial needs it to attach serials to this row.
void addStock(const TestMainDb &db, const QString &stockRowId, const QString &product, const QString &storage,
              KzMoney amount)
{
    kzInsertRow(db, QStringLiteral("Product_Num"),
                {{QStringLiteral("Product_Num_ID"), stockRowId},
                 {QStringLiteral("Product_ID"), product},
                 {QStringLiteral("Product_Storage_ID"), storage},
                 {QStringLiteral("Product_Num_Amount"), QVariant::fromValue(amount)}});
}

// Belongs to a stock row, not directly to a product. The serial's own id is a new GUID, so several
// can be added to one stock row.
void addSerial(const TestMainDb &db, const QString &stockRowId, const QString &name, int num)
{
    kzInsertRow(db, QStringLiteral("Product_Serial"),
                {{QStringLiteral("Product_Serial_ID"), NewGUIDText()},
                 {QStringLiteral("Product_Num_ID"), stockRowId},
                 {QStringLiteral("Product_Serial_Name"), name},
                 {QStringLiteral("Product_Serial_Num"), num}});
}

KzMoney costOf(const TestMainDb &db, const QString &product)
{
    return moneyAt(
        queryDb(db, QStringLiteral("select Product_Cost from Product where Product_ID = %1").arg(db.p(1)), {product}),
        0, 0);
}

// Product_Spec and Product_Memo exist as fields but are not given a value.
void makeLines(KzDataSet &lines, const QList<TestLine> &rows, bool withCostField)
{
    QList<KzFieldDef> defs{
        {QStringLiteral("Product_ID"), KzFieldType::String, 36},
        {QStringLiteral("Product_SerialNO"), KzFieldType::String, 50},
        {QStringLiteral("Product_Name"), KzFieldType::String, 200},
        {QStringLiteral("Product_Type_Name"), KzFieldType::String, 100},
        {QStringLiteral("Product_Spec"), KzFieldType::String, 100},
        {QStringLiteral("Product_Unit"), KzFieldType::String, 50},
        {QStringLiteral("Product_Price"), KzFieldType::Currency},
        {QStringLiteral("Product_Num"), KzFieldType::Currency},
        {QStringLiteral("Product_IsStorage"), KzFieldType::Boolean},
        {QStringLiteral("Product_UseSerial"), KzFieldType::Boolean},
        {QStringLiteral("Product_Serial"), KzFieldType::Memo},
        {QStringLiteral("Product_Memo"), KzFieldType::Memo},
        {QStringLiteral("Product_TextCustom1"), KzFieldType::String, 200},
    };
    // The cost field must be defined and filled under the same condition, since the loop below
    // looks it up by name. Its value is the line's price.
    if (withCostField)
        defs.append({QStringLiteral("Product_Cost"), KzFieldType::Currency});
    lines.CreateDataSet(defs);
    for (const TestLine &r : rows) {
        lines.Append();
        lines.FieldByName(QStringLiteral("Product_ID")).setValue(r.product);
        lines.FieldByName(QStringLiteral("Product_SerialNO")).setValue(QStringLiteral("NO-") + r.product);
        // A line without a name shows its product id.
        lines.FieldByName(QStringLiteral("Product_Name")).setValue(r.name.isEmpty() ? r.product : r.name);
        lines.FieldByName(QStringLiteral("Product_Type_Name")).setValue(QStringLiteral("类别"));
        lines.FieldByName(QStringLiteral("Product_Unit")).setValue(QStringLiteral("台"));
        lines.FieldByName(QStringLiteral("Product_Price")).setAsCurrency(r.price);
        lines.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(r.num);
        lines.FieldByName(QStringLiteral("Product_IsStorage")).setAsBoolean(r.isStorage);
        lines.FieldByName(QStringLiteral("Product_UseSerial")).setAsBoolean(r.useSerial);
        lines.FieldByName(QStringLiteral("Product_Serial")).setValue(r.serial);
        lines.FieldByName(QStringLiteral("Product_TextCustom1")).setValue(QStringLiteral("自定义"));
        if (withCostField)
            lines.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(r.price);
        lines.Post();
    }
    // Folds the appended rows into the base data, so that a test starts from lines without pending
    // changes.
    lines.MergeChangeLog();
}
