#pragma once

// What the search module's tests share: a client logged in as the built-in
// system user on a local road of either database, the search centre window,
// rows seeded straight into the database, and selecting grid rows as a user
// does.

#include <QItemSelectionModel>

#include <memory>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/search/SearchCenter.h"
#include "client/search/SearchCenterDM.h"
#include "client/search/SearchDialogs.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/KzGridParts.h"
#include "common/dataset/KzDataSetRoutines.h"

// The users and the group the scope tests seed: U-A is the current user of
// the queries.
inline const QString kUserA = QStringLiteral("U-A");
inline const QString kUserB = QStringLiteral("U-B");
inline const QString kUserC = QStringLiteral("U-C");
inline const QString kGroup = QStringLiteral("G-SCOPE");

// A Latin-1 literal as a text.
inline QString s(const char *text)
{
    return QString::fromLatin1(text);
}

class SearchClientTest : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        kzAddSearchDialogs(kzModuleDialogs());
        ready = logInAsSystemUser();
    }
    void TearDown() override
    {
        window.reset();
        client.reset();
        access.reset();
    }

    // The search centre, shown (the defaults are put into its panels).
    TSearchCenterForm &openWindow()
    {
        window.reset(CreateForm<TSearchCenterForm>());
        window->resize(1280, 800);
        window->show();
        return *window;
    }

    // A customer of `owner` with contacts named 联系人<id>-<n> (the first main
    // when `mainAt` is that index, none when -1).
    void customer(const QString &id, const QString &owner, int contacts = 1, int mainAt = -1,
                  const QString &name = QString())
    {
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), id},
                     {QStringLiteral("User_ID"), owner},
                     {QStringLiteral("Cust_Name"), name.isEmpty() ? QStringLiteral("客户") + id : name},
                     {QStringLiteral("Cust_Memo"), QStringLiteral("备注") + id}});
        for (int n = 0; n < contacts; ++n)
            contact(id, QStringLiteral("%1-K%2").arg(id).arg(n), n == mainAt);
    }
    void contact(const QString &custId, const QString &id, bool isMain, const QString &mail = QString())
    {
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), id},
                     {QStringLiteral("Cust_ID"), custId},
                     {QStringLiteral("Contact_Name"), QStringLiteral("联系人") + id},
                     {QStringLiteral("Contact_IsMain"), isMain ? 1 : 0},
                     {QStringLiteral("Contact_Mail"), mail},
                     {QStringLiteral("Contact_Memo"), QStringLiteral("联系备注") + id}});
    }
    void saleOrder(const QString &id, const QString &custId, double money, bool reviewed = false)
    {
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), id},
                     {QStringLiteral("Sale_Order_SerialNO"), id},
                     {QStringLiteral("Cust_ID"), custId},
                     {QStringLiteral("Sale_Order_Money"), money},
                     {QStringLiteral("Sale_Order_Review"), reviewed ? 1 : 0}});
    }

    // Selects the dataset rows in the grid as a user's clicks do (the first
    // becomes the current row).
    static void selectRows(TKzGrid *grid, const QList<int> &dataRows)
    {
        QItemSelectionModel *selection = grid->view()->selectionModel();
        selection->clearSelection();
        for (int i = 0; i < dataRows.size(); ++i) {
            const int row = grid->model()->rowOfDataRow(dataRows.at(i));
            if (i == 0)
                grid->focusDataRow(dataRows.at(i));
            selection->select(grid->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The dataset rows whose field holds the value.
    static QList<int> rowsWith(const KzDataSet &ds, const QString &field, const QString &value)
    {
        QList<int> rows;
        const int f = ds.fieldIndex(field);
        for (int r = 0; r < ds.RecordCount(); ++r)
            if (ds.valueAt(r, f).toString() == value)
                rows << r;
        return rows;
    }
    static QStringList column(const KzDataSet &ds, const QString &field)
    {
        QStringList values;
        const int f = ds.fieldIndex(field);
        for (int r = 0; r < ds.RecordCount(); ++r)
            values << ds.valueAt(r, f).toString();
        return values;
    }

    bool ready = false;
    std::unique_ptr<TSearchCenterForm> window;
};
