#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzDataSource.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzStoragePicker.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzError.h"

namespace {

// The warehouses as the catalogue's warehouse queries answer them; the
// queries themselves run against both databases in the core's tests.
class WarehouseData : public IKzStockData
{
public:
    // Key first, name second; GetData copies each pair into a row in the order of the packet's two
    // fields.
    QList<QPair<QString, QString>> storages{{QStringLiteral("1"), QStringLiteral("总仓")},
                                            {QStringLiteral("W2"), QStringLiteral("二号仓库")},
                                            {QStringLiteral("W3"), QStringLiteral("三号仓库")}};
    // Only W3, so a box filled under restricted rights holds one entry against three and cannot be
    // mistaken for the full list.
    QStringList granted{QStringLiteral("W3")};
    int reads = 0;

    // Walks all warehouses once and decides per row whether the named query would return it.
    // GetMulti_Storage filters by key or by name, depending on its first parameter; without
    // parameters it falls through to the throw, just as an unknown query name does.
    KzDataPacket GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                         const QString &, const QVariantList &) override
    {
        // Counted before the query name is looked at, so a call that ends in the throw counts too.
        ++reads;
        KzDataPacket p;
        p.fields = {{QStringLiteral("Product_Storage_ID"), KzFieldType::String, 36},
                    {QStringLiteral("Product_Storage_Name"), KzFieldType::String, 100}};
        for (const auto &s : storages) {
            bool take = true;
            if (QueryName == QLatin1String("ProductManagerDMForm_GetStorageList"))
                take = granted.contains(s.first);
            else if (QueryName == QLatin1String("ProductManagerDMForm_GetMulti_Storage") && !Params.isEmpty())
                take = (Params[0].toString() == QLatin1String("Product_Storage_ID") ? s.first : s.second)
                    == ParamValues[0].toString();
            else if (QueryName != QLatin1String("ProductManagerDMForm_GetStorageListbyAll"))
                throw KzError(QueryName + QStringLiteral(" Not Find!"));
            if (take)
                p.rows.append({s.first, s.second});
        }
        return p;
    }
    void UpdateData(const QString &, const QString &, const QList<KzDataSet *> &, const QString &) override {}
    void ExecSQL(const QString &, const QVariantList &, const QVariantList &, const QString &, const QVariantList &,
                 const QString &) override
    {
    }
    bool InWork() const override { return false; }
    quint64 WorkNumber() const override { return 0; }
    // Runs the work at once on the caller's stack; InWork stays false even while it runs.
    void RunInWork(const std::function<void()> &work) override { work(); }
};

struct Client : IKzStockClient
{
    // Read at each IsSystemAccount call, so a test can change the rights after the fixture is
    // built.
    bool system = true;
    QString UserID() const override { return QStringLiteral("U-LI"); }
    QString UserName() const override { return QStringLiteral("李四"); }
    bool IsSystemAccount() const override { return system; }
    bool UseIntegral() const override { return false; }
    QDate GetDate() override { return QDate(2026, 12, 14); }
    KzDataPacket GetLookupdata(const QString &) override { return KzDataPacket(); }
};

struct PickerFixture
{
    // Order matters: the services are built from client and data, and the picker from the
    // services, so each must be declared after what it uses.
    WarehouseData data;
    Client client;
    KzStockServices services{client, data};
    KzStoragePicker picker{services};
};

TEST(KzStoragePicker, FillsTheWarehousesTheUserMayUse)
{
    PickerFixture f;
    QComboBox all;
    f.picker.FillMuti_Storage(&all);
    EXPECT_EQ(all.count(), 3);
    f.client.system = false;
    QComboBox granted;
    f.picker.FillMuti_Storage(&granted);
    ASSERT_EQ(granted.count(), 1);
    EXPECT_EQ(granted.itemText(0), QStringLiteral("三号仓库"));
}

TEST(KzStoragePicker, TheBoxCarriesTheKeyOfTheWarehouseItShows)
{
    PickerFixture f;
    QWidget window;
    window.setWindowTitle(QStringLiteral("采购单"));
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("仓库：")));
    auto *cb = new QComboBox;
    cb->setObjectName(QStringLiteral("Edit_StorageName"));
    layout->addWidget(cb);
    f.picker.FillMuti_Storage(cb);

    // Shown by key: selected, key kept, the change handler silent.
    const int readsBefore = f.data.reads;
    f.picker.SetStorageNameByID(cb, QStringLiteral("W2"));
    EXPECT_EQ(cb->currentText(), QStringLiteral("二号仓库"));
    EXPECT_EQ(kzStorageKey(cb), QStringLiteral("W2"));
    // Showing a warehouse by key costs exactly one query.
    EXPECT_EQ(f.data.reads, readsBefore + 1);
    // The key is known to the box, yet it must not surface as a tooltip.
    EXPECT_TRUE(cb->toolTip().isEmpty());
    kzGrabWidget(&window, QStringLiteral("KzStoragePicker"));

    // The user picks another: the handler keeps its key.
    cb->setCurrentIndex(cb->findText(QStringLiteral("三号仓库")));
    EXPECT_EQ(kzStorageKey(cb), QStringLiteral("W3"));
    EXPECT_TRUE(cb->toolTip().isEmpty());

    // An unknown key: no selection, empty key.
    f.picker.SetStorageNameByID(cb, QStringLiteral("GONE"));
    EXPECT_EQ(cb->currentIndex(), -1);
    EXPECT_EQ(kzStorageKey(cb), QString());
    // Puts a real key back first; otherwise the empty key below could be left over from the
    // unknown one.
    f.picker.SetStorageNameByID(cb, QStringLiteral("1"));
    EXPECT_EQ(kzStorageKey(cb), QStringLiteral("1"));
    f.picker.SetStorageNameByID(cb, QString());
    EXPECT_EQ(kzStorageKey(cb), QString());

    // A typed name that no warehouse has: an empty key.
    cb->setEditable(true);
    // setEditText picks no entry, so the key has to follow the typed text and not an index.
    cb->setEditText(QStringLiteral("四号仓库"));
    EXPECT_EQ(kzStorageKey(cb), QString());
    cb->setEditText(QStringLiteral("总仓"));
    EXPECT_EQ(kzStorageKey(cb), QStringLiteral("1"));
}

TEST(KzStoragePicker, BatchDeleteRemovesTheSelectedGridRows)
{
    PickerFixture f;
    KzDataSet lines;
    KzDataPacket p;
    p.fields = {{QStringLiteral("Product_ID"), KzFieldType::String, 36},
                {QStringLiteral("Product_SerialNO"), KzFieldType::String, 50},
                {QStringLiteral("Product_Num"), KzFieldType::Integer}};
    // The first and third lines agree in product and serial number and differ only in Product_Num,
    // so deleting by product would leave one line instead of two.
    p.rows = {{"P1", "NO-1", 1}, {"P2", "NO-2", 2}, {"P1", "NO-1", 3}};
    lines.setData(p);
    KzDataSource source(&lines);
    // Declared after the dataset and the source, so the window and its grid are destroyed while
    // both still exist.
    QWidget window;
    auto *grid = new TKzGrid(&window);
    grid->addColumn(QStringLiteral("Product_SerialNO"), QStringLiteral("商品编号"));
    grid->addColumn(QStringLiteral("Product_Num"), QStringLiteral("数量"));
    grid->setDataSource(&source);
    grid->setMultiSelect(true);
    window.resize(400, 200);
    grid->resize(400, 200);
    // The second line of P1 is selected.
    grid->focusDataRow(2);
    auto *view = window.findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    view->selectionModel()->select(view->currentIndex(),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Data rows count from 0, so 2 is the third line. The deletion below means nothing unless this
    // selection holds.
    ASSERT_EQ(grid->selectedDataRows(), QList<int>{2});
    ProductBatchDelete(f.services, *grid);
    ASSERT_EQ(lines.RecordCount(), 2);
    lines.First();
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Product_Num")).AsInteger(), 1);
    lines.Next();
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Product_Num")).AsInteger(), 2);
}

} // namespace
