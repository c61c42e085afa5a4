#include "TestRows.h"

#include <QStringList>

#include "ClientTestSupport.h"

void kzInsertRow(const TestMainDb &db, const QString &table, const KzTestRow &values)
{
    QStringList columns;
    QStringList binds;
    QVariantList bound;
    for (const auto &[column, value] : values) {
        columns.append(column);
        binds.append(db.p(static_cast<int>(bound.size()) + 1));
        bound.append(value);
    }
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), binds.join(QStringLiteral(", "))),
            bound);
}

void kzInsertLookup(const TestMainDb &db, const QString &id, const QString &fieldName, const QString &value,
                    const QString &entry)
{
    kzInsertRow(db, QStringLiteral("Lookup"),
                {{QStringLiteral("Lookup_ID"), id},
                 {QStringLiteral("FieldName"), fieldName},
                 {QStringLiteral("FieldValue"), value},
                 {QStringLiteral("Entry"), entry}});
}

void kzInsertUser(const TestMainDb &db, const QString &id, const QString &name, const QString &department)
{
    kzInsertRow(db, QStringLiteral("Users"),
                {{QStringLiteral("User_ID"), id},
                 {QStringLiteral("User_Name"), name},
                 {QStringLiteral("Department"), department}});
}

void kzInsertCustomer(const TestMainDb &db, const QString &id, const QString &owner)
{
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), id},
                 {QStringLiteral("User_ID"), owner},
                 {QStringLiteral("Cust_Name"), QStringLiteral("客户") + id}});
}

void KzStandardCustomers::insertInto(const TestMainDb &db)
{
    kzInsertLookup(db, salesDepartment, QStringLiteral("Department"), QStringLiteral("销售部"));
    kzInsertLookup(db, serviceDepartment, QStringLiteral("Department"), QStringLiteral("服务部"));
    kzInsertUser(db, userA, QStringLiteral("张三"), salesDepartment);
    kzInsertUser(db, userB, QStringLiteral("李四"), salesDepartment);
    kzInsertUser(db, userC, QStringLiteral("王五"), serviceDepartment);
    kzInsertCustomer(db, QStringLiteral("C1"), userA);
    kzInsertCustomer(db, QStringLiteral("C2"), userA);
    kzInsertCustomer(db, QStringLiteral("C3"), userB);
}
