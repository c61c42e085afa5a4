#pragma once

#include <QDateTime>
#include <QDir>
#include <QImage>

#include <functional>

#include "DocumentWindowTest.h"
#include "QueuedProducts.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/faces/KzProductsServices.h"
#include "client/pipeline/ContractServices.h"
#include "client/pipeline/SetQuote.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/util/KzUtils.h"

// The products face as the quotation tests drive it: each picked line also
// has its unit, its first text (by default "货品说明") and a cost of 1.
class QuoteTestProducts : public KzQueuedProducts
{
public:
    // A line's first text: its own, or "货品说明".
    static QString textOf(const Line &l) { return l.text1.isEmpty() ? QStringLiteral("货品说明") : l.text1; }

protected:
    QList<KzFieldDef> extraFields() const override
    {
        return {{QStringLiteral("Product_Unit"), KzFieldType::String, 50},
                {QStringLiteral("Product_TextCustom1"), KzFieldType::String, 200},
                {QStringLiteral("Product_Cost"), KzFieldType::Currency}};
    }
    void fillExtras(KzDataSet &lines, const Line &l) const override
    {
        lines.FieldByName(QStringLiteral("Product_Unit")).setValue(QStringLiteral("台"));
        lines.FieldByName(QStringLiteral("Product_TextCustom1")).setValue(textOf(l));
        lines.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(money("1"));
    }
};

// The quotation editor's tests: the system user on the road of the test,
// the server's date fixed, the standard customers (C1 and C2 of 张三 in the
// user's data scope, C3 of 李四 outside it), supplier PA "供应商甲" and
// channel HA "渠道甲" of 张三, customer C1's contact 王经理, warehouses W1 and
// W2, products P1 and P2. Quotations are numbered "BJ" + 4 digits,
// automatically unless a test says otherwise.
class SetQuoteFormFixture : public KzDocumentWindowTest
{
protected:
    void SetUp() override
    {
        if (!startDocumentWindow(products))
            return;
        KzStandardCustomers::insertInto(db());
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-A")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA},
                     {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        kzInsertRow(db(), QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), QStringLiteral("PA")},
                     {QStringLiteral("Provide_Name"), QStringLiteral("供应商甲")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA}});
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("HA")},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道甲")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA}});
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("K-C1")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                     {QStringLiteral("Contact_Name"), QStringLiteral("王经理")},
                     {QStringLiteral("Contact_PhoneWork"), QStringLiteral("010-1234")},
                     {QStringLiteral("Contact_Fax"), QStringLiteral("010-5678")}});
        TSystemOptions *options = client->SystemOptions();
        options->QuoteNOPrefix = QStringLiteral("BJ");
        options->QuoteNOLength = 4;
        options->AutoCreateQuote_SerialNO = true;
        kzSetQuoteContractServices();
    }
    void TearDown() override
    {
        KzQuoteContractFace::install(nullptr);
        KzDocumentWindowTest::TearDown();
    }
    bool isPg() const { return GetParam() != TestRoad::LocalSqlite; }

    // A quotation stored straight into the database with one line per entry.
    void storeQuote(const QString &id, const QString &number, const QString &party, int type, bool reviewed,
                    const QList<QuoteTestProducts::Line> &lines = {})
    {
        const KzMoney total = storeLines(QStringLiteral("Quote"), id, lines, [](KzTestRow &row, const auto &l) {
            row << qMakePair(QStringLiteral("Product_TextCustom1"), QVariant(QuoteTestProducts::textOf(l)));
        });
        kzInsertRow(db(), QStringLiteral("Quote"),
                    {{QStringLiteral("Quote_ID"), id},
                     {QStringLiteral("Quote_SerialNO"), number},
                     {QStringLiteral("Quote_Title"), QStringLiteral("旧报价")},
                     {QStringLiteral("Quote_Type"), type},
                     {QStringLiteral("Quote_CustID"), party},
                     {QStringLiteral("Quote_Customer"), partyName(party)},
                     {QStringLiteral("Quote_Date"), day(-3)},
                     {QStringLiteral("Quote_ValidDate"), day(30)},
                     {QStringLiteral("Quote_Money"), QVariant::fromValue(total)},
                     {QStringLiteral("Quote_UserName"), QStringLiteral("admin")},
                     {QStringLiteral("CurrencyFormat"), QStringLiteral("美元")},
                     {QStringLiteral("Quote_Review"), reviewed ? 1 : 0},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
    }
    static QString partyName(const QString &id)
    {
        if (id == QLatin1String("PA"))
            return QStringLiteral("供应商甲");
        if (id == QLatin1String("HA"))
            return QStringLiteral("渠道甲");
        return QStringLiteral("客户") + id;
    }

    // The caller's list holding the stored quotation `id` (none: empty).
    void loadList(const QString &id = QStringLiteral("none"))
    {
        list.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetMainBySerialNO"),
                                                {QStringLiteral("Quote_ID")}, {id}));
        list.First();
    }
    // Appends a new quotation as the callers do: key, kind, party, dates,
    // salesperson; the editor fills the rest.
    QString appendNew(int type = 0, const QString &party = QStringLiteral("C1"))
    {
        if (!list.Active())
            loadList();
        const QString id = NewGUIDText();
        list.Append();
        list.FieldByName(QStringLiteral("Quote_ID")).setAsString(id);
        list.FieldByName(QStringLiteral("Quote_Type")).setAsInteger(type);
        list.FieldByName(QStringLiteral("Quote_CustID")).setAsString(party);
        list.FieldByName(QStringLiteral("Quote_Customer")).setAsString(partyName(party));
        list.FieldByName(QStringLiteral("Quote_Date")).setValue(day());
        list.FieldByName(QStringLiteral("Quote_CreateDate")).setValue(day());
        list.FieldByName(QStringLiteral("Quote_UserName")).setAsString(QStringLiteral("admin"));
        list.FieldByName(QStringLiteral("Quote_Review")).setAsBoolean(false);
        return id;
    }

    // Opens the editor through the quotation face on the list's current row
    // and lets `act` work in it; a dialog still open afterwards is cancelled.
    void openEditor(TQuoteType type, const std::function<void(TSetQuoteForm *)> &act,
                    const std::function<void(KzQuoteEditorRequest &)> &prepare = {})
    {
        KzQuoteEditorRequest request;
        request.DataSet = &list;
        request.QuoteType = type;
        request.Logname = QStringLiteral("quote");
        if (prepare)
            prepare(request);
        bool shown = false;
        auto watch = whenModalShows<TSetQuoteForm>([&](TSetQuoteForm *dialog) {
            shown = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->Button_Cancel->click();
        });
        KzQuoteContractFace::get().ShowQuoteEditor(request);
        EXPECT_TRUE(shown);
    }
    void addLines(TSetQuoteForm *dialog, const QList<QuoteTestProducts::Line> &lines)
    {
        pickLines(products, dialog->AddProduct, lines);
    }
    // The editor's boxes as a user fills them for a valid quotation.
    static void fillHead(TSetQuoteForm *dialog, const QString &title = QStringLiteral("年度报价"))
    {
        KzDataSet &ds = *dialog->QuoteDataSource->DataSet();
        if (!kzEditing(ds))
            ds.Edit();
        ds.FieldByName(QStringLiteral("Quote_Title")).setAsString(title);
        ds.FieldByName(QStringLiteral("Quote_ValidDate")).setValue(day(30));
    }

    QVariant stored(const QString &sql) { return storedValue(sql); }
    qint64 count(const QString &sql) { return stored(sql).toLongLong(); }

    // Keeps a picture of the dialog (1280 x 800) in $KZ_TEST_ARTIFACTS when set.
    static void keepPicture(QWidget *widget, const QString &name)
    {
        widget->resize(1280, 800);
        widget->ensurePolished();
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
        }
    }

    QuoteTestProducts products;
};

#define QUOTE_EDIT_ROADS KZ_DOCUMENT_WINDOW_ROADS
