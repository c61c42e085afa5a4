/*
 * Writes the rows tests need directly into a main database, bypassing the client. The functions
 * build on one insert that takes column and value pairs and asks the database for its own
 * placeholders, so the same call serves both kinds of database. Rows refer to each other by ids
 * the caller chooses: departments come before their users, users before their customers, and a
 * group before its logins and rights.
 */
#include "TestRows.h"

#include <QStringList>

#include "ClientTestSupport.h"
#include "common/engine/PasswordHash.h"
#include "common/schema/KzSchema.h"

// Pairs {A, 1}, {B, 2} give "insert into T (A, B) values (x, y)" with x = p(1) and y = p(2). Table
// and column names go into the statement as they stand, only the values are bound; `values` must
// not be empty.
void kzInsertRow(const TestMainDb &db, const QString &table, const KzTestRow &values)
{
    QStringList columns;
    QStringList binds;
    QVariantList bound;
    for (const auto &[column, value] : values) {
        columns.append(column);
        // Placeholders count from 1, so the number is taken before the value is appended: the
        // third column finds two bound values and gets p(3).
        binds.append(db.p(static_cast<int>(bound.size()) + 1));
        bound.append(value);
    }
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), binds.join(QStringLiteral(", "))),
            bound);
}

// For a system option `value` is the key: the delete matches FieldValue and not the id, so the new
// row may have another id than the one it replaces.
void kzInsertLookup(const TestMainDb &db, const QString &id, const QString &fieldName, const QString &value,
                    const QString &entry)
{
    // A system option has one row per key, and a fresh database holds them
    // all: the test's row takes the place of the one there.
    if (fieldName == QLatin1String("SystemOptions"))
        db.exec(QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue=%1").arg(db.p(1)),
                {value});
    kzInsertRow(db, QStringLiteral("Lookup"),
                {{QStringLiteral("Lookup_ID"), id},
                 {QStringLiteral("FieldName"), fieldName},
                 {QStringLiteral("FieldValue"), value},
                 {QStringLiteral("Entry"), entry}});
}

// `department` is the Lookup_ID of a department row, not its name.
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

// Goes from departments to users to customers, so that no row names an id that is not there yet.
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

void kzInsertGroupLikeSystem(const TestMainDb &db, const QString &groupId, const QString &name)
{
    kzInsertRow(db, QStringLiteral("Right_Module"),
                {{QStringLiteral("Right_Module_ID"), groupId},
                 {QStringLiteral("Right_Module_Name"), name},
                 {QStringLiteral("Right_Module_IsSystem"), 0}});
    // Copies the system group's rights as they are now; a later change to that group does not
    // reach the copy. Each new id is the group id, a dash and the class id: group "G1" and class
    // "7" give "G1-7".
    db.exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                           "Right_Group_RightType) select %1 || Right_Class_ID, %2, Right_Class_ID, "
                           "Right_Group_RightType from Right_Group where Right_Module_ID = %3")
                .arg(db.p(1), db.p(2), db.p(3)),
            {groupId + QLatin1Char('-'), groupId, QString(kzSystemGroupId)});
}

// The row's id comes from the user's id alone, "R-U-A" for user U-A, so this is meant for one
// login per user.
void kzInsertLogin(const TestMainDb &db, const QString &userId, const QString &groupId, const QString &password)
{
    kzInsertRow(db, QStringLiteral("Right_UserRight"),
                {{QStringLiteral("Right_UserRight_ID"), QStringLiteral("R-") + userId},
                 {QStringLiteral("User_ID"), userId},
                 {QStringLiteral("Right_Module_ID"), groupId},
                 {QStringLiteral("Right_UserRight_PassWord"), kzTestPasswordHash(password)},
                 {QStringLiteral("Right_UserRight_IsForbid"), 0}});
}

// Inserts a row and does not change one the group already has for the class. The right class must
// exist under `className`.
void kzGrantRight(const TestMainDb &db, const QString &groupId, const QString &className, int bits)
{
    const QString classId =
        db.value(QStringLiteral("select Right_Class_ID from Right_Class where Right_Class_Name=%1").arg(db.p(1)),
                 {className})
            .toString();
    // The id keeps only the last eight characters of the group id: "SALES-GROUP" and class "7"
    // give "G-ES-GROUP-7". Groups given the same class therefore need different endings.
    kzInsertRow(
        db, QStringLiteral("Right_Group"),
        {{QStringLiteral("Right_Group_ID"), QStringLiteral("G-") + groupId.right(8) + QLatin1Char('-') + classId},
         {QStringLiteral("Right_Module_ID"), groupId},
         {QStringLiteral("Right_Class_ID"), classId},
         {QStringLiteral("Right_Group_RightType"), bits}});
}

QString kzTestPasswordHash(const QString &password)
{
    return kzHashPassword(password, 1000);
}
