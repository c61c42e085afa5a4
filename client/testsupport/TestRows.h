#pragma once

// Rows a test puts straight into a main database, with the statement written
// once for both kinds of database.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TestMainDb;

// Column -> value, in the order of the insert's column list.
using KzTestRow = QList<QPair<QString, QVariant>>;

// insert into `table` (columns) values (binds) on `db`.
void kzInsertRow(const TestMainDb &db, const QString &table, const KzTestRow &values);

// The customers most product and order tests stand on:
//   departments 销售部 (D-SALES) and 服务部 (D-SERVICE) in Lookup;
//   users 张三 (U-A), 李四 (U-B) of 销售部 and 王五 (U-C) of 服务部;
//   customers C1 and C2 of 张三 and C3 of 李四, each named 客户<id>.
struct KzStandardCustomers
{
    static inline const QString salesDepartment = QStringLiteral("D-SALES");
    static inline const QString serviceDepartment = QStringLiteral("D-SERVICE");
    static inline const QString userA = QStringLiteral("U-A");
    static inline const QString userB = QStringLiteral("U-B");
    static inline const QString userC = QStringLiteral("U-C");

    static void insertInto(const TestMainDb &db);
};

// A Lookup row; a system option's ("SystemOptions") replaces the key's row.
void kzInsertLookup(const TestMainDb &db, const QString &id, const QString &fieldName, const QString &value,
                    const QString &entry = QString());
void kzInsertUser(const TestMainDb &db, const QString &id, const QString &name, const QString &department);
// A customer named 客户<id> owned by `owner`.
void kzInsertCustomer(const TestMainDb &db, const QString &id, const QString &owner);

// A group holding every right the built-in system group holds (its users see
// their own data unless shared), and a login of a user into a group; the
// password is stored as the client proves it.
void kzInsertGroupLikeSystem(const TestMainDb &db, const QString &groupId, const QString &name);
void kzInsertLogin(const TestMainDb &db, const QString &userId, const QString &groupId, const QString &password);
// Gives the group the bits of the right class named (a KzAppServer checks
// the right of every catalogued call, as the client's windows do).
void kzGrantRight(const TestMainDb &db, const QString &groupId, const QString &className, int bits);
// A password as the test databases store it: the scheme of every stored
// password with few iterations (a login reads them from the stored text), so
// that a test's logins do not spend its time stretching a known password.
QString kzTestPasswordHash(const QString &password);
