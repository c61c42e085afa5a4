/*
 * Supplies grid tests with a fixed set of customers, a window whose grid shows them, and a place
 * for output files. GridFixture loads customerPacket into its data set, links that to the grid
 * through a KzDataSource, and declares columns named after the packet's fields. Tests depend on
 * the exact rows, object names and column order, so a change here reaches their expected values.
 */
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <memory>

#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/testsupport/ErrorRecorder.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

// The number goes to KzMoney as raw units, so money(1) is a single unit, not a whole amount.
inline QVariant money(qint64 units)
{
    return QVariant::fromValue(KzMoney::fromUnits(units));
}

// Six customers: Chinese names, two kinds for groups, money with nulls and a
// negative amount, integers, dates, a check column.
inline KzDataPacket customerPacket()
{
    // Values in a row follow the order of p.fields, nine to a row, and a bare QVariant() is a
    // null. By Cust_Type there are three A rows, two B rows and one null. Cust_Money has five
    // values, adding up to 3206267 units; Cust_Count has five, adding up to 18.
    KzDataPacket p;
    p.fields = {{"Cust_ID", KzFieldType::String, 36},   {"Cust_Name", KzFieldType::String, 40},
                {"Cust_Type", KzFieldType::String, 20}, {"Cust_Money", KzFieldType::Currency},
                {"Cust_Count", KzFieldType::Integer},   {"Cust_RegTime", KzFieldType::DateTime},
                {"Cust_Demand1", KzFieldType::Boolean}, {"Cust_Integral", KzFieldType::Currency},
                {"Cust_Rate", KzFieldType::Currency}};
    // One date falls on midnight and the other carries a time of day, so both forms occur in the
    // column.
    const QDateTime d1(QDate(2010, 8, 25), QTime(0, 0));
    const QDateTime d2(QDate(2011, 1, 2), QTime(10, 30));
    p.rows = {
        {"C1", "上海客户甲", "A批发", money(1005000), 3, d1, true, money(150000), money(125)},
        {"C2", "北京客户乙", "B零售", QVariant(), 5, d2, false, QVariant(), QVariant()},
        {"C3", "广州客户丙", "A批发", money(2002500), QVariant(), QVariant(), QVariant(), money(10000), money(5000)},
        {"C4", QVariant(), "B零售", money(1), 1, d1, true, QVariant(), QVariant()},
        {"C5", "深圳客户丁", QVariant(), money(500000), 2, d2, false, QVariant(), QVariant()},
        {"C6", "杭州客户戊", "A批发", money(-301234), 7, d1, QVariant(), QVariant(), QVariant()},
    };
    return p;
}

// A window with a grid over the customers: the columns as a module declares them.
struct GridFixture
{
    // Owns the grid as its Qt parent, which is why grid below is a plain pointer that nothing here
    // deletes.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    KzDataSet dataSet;
    KzDataSource source;
    TKzGrid *grid = nullptr;

    // With load false the grid is still built and bound, but its data set receives no packet.
    GridFixture(bool load = true)
    {
        // This name and the grid's object name make up the layout name. Fixtures share it by
        // default, which lets a second one load what the first saved; a test needing two separate
        // layouts renames one grid.
        window->setObjectName(QStringLiteral("CustomerManagerForm"));
        window->setWindowTitle(QStringLiteral("客户管理"));
        window->resize(900, 420);
        if (load)
            dataSet.setData(customerPacket());
        source.setDataSet(&dataSet);
        grid = new TKzGrid(window.get());
        grid->setObjectName(QStringLiteral("cxGridDBTableView1"));
        grid->setGeometry(0, 0, 900, 420);
        declareColumns(*grid);
        grid->setDataSource(&source);
    }

    static void declareColumns(TKzGrid &g)
    {
        // The column made for field Cust_ID is known as Column_Cust_ID, the form that layout tests
        // use.
        g.addColumn(QStringLiteral("Cust_ID"), QStringLiteral("编号")).visible = false;
        g.addColumn(QStringLiteral("Cust_Name"), QStringLiteral("客户名称")).width = 140;
        g.addColumn(QStringLiteral("Cust_Type"), QStringLiteral("客户类型"));
        g.addColumn(QStringLiteral("Cust_Money"), QStringLiteral("金额"), KzGridEditor::Money);
        g.addColumn(QStringLiteral("Cust_Count"), QStringLiteral("数量"), KzGridEditor::Digits);
        g.addColumn(QStringLiteral("Cust_RegTime"), QStringLiteral("登记日期"), KzGridEditor::Date);
        g.addColumn(QStringLiteral("Cust_Demand1"), QStringLiteral("需求"), KzGridEditor::Check);
        g.addColumn(QStringLiteral("Cust_Integral"), QStringLiteral("积分"), KzGridEditor::Money).displayFormat =
            QStringLiteral(",0");
        g.addColumn(QStringLiteral("Cust_Rate"), QStringLiteral("比例"), KzGridEditor::Money).displayFormat =
            QStringLiteral("0.0000%");
        // The settings above were written straight into the references addColumn returned, so the
        // grid is told of the columns afterwards, by name.
        for (int i = 0; i < g.columnCount(); ++i)
            g.columnChanged(g.columnAt(i).name);
    }
};

// Where tests keep what they grab, print or export: $KZ_TEST_ARTIFACTS when
// set, else the given temporary folder.
inline QString artifactPath(const QString &fallbackDir, const QString &name)
{
    // A variable that is unset and one set to nothing both read as empty here, and both lead to
    // the fallback folder.
    const QString dir = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    if (dir.isEmpty())
        return QDir(fallbackDir).filePath(name);
    // Creates missing parent folders as well; the fallback folder is not created, so it must
    // already exist.
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}
