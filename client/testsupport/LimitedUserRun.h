#pragma once

// A whole-program run of KzClient as a user whose group holds only some
// rights and whose data scope is his own rows, on the embedded default and
// against an application server over TCP on PostgreSQL alike. The same
// steps must print the same lines on both places: the server lets through
// what the client lets the user do and the user meets, where his rights
// end, what the client alone shows him.

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "TestRows.h"

// The login step of the limited user.
inline const QString kLimitedLogin = QStringLiteral("login 管理部 李四 li-Pass1");
inline const QString kLimitedUser = QStringLiteral("U-LI");
inline const QString kLimitedGroup = QStringLiteral("G-LIMITED");

// The bits of a right class, as the rights window stores them.
namespace LimitedBits {
constexpr int Browse = 1, New = 2, Edit = 4, Delete = 8, System = 16, Review = 32;
constexpr int All = Browse | New | Edit | Delete | System | Review;
} // namespace LimitedBits

// The group with a row for every right class, as the rights window saves a
// group: `held` bits on the named classes, none elsewhere; its one user 李四
// of 管理部, who sees only his own rows (no query-right rows).
inline void kzInsertLimitedUser(TestMainDb &db, const QMap<QString, int> &held)
{
    kzInsertRow(db, QStringLiteral("Right_Module"),
                {{QStringLiteral("Right_Module_ID"), kLimitedGroup},
                 {QStringLiteral("Right_Module_Name"), QStringLiteral("受限组")},
                 {QStringLiteral("Right_Module_IsSystem"), 0}});
    db.exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                           "Right_Group_RightType) select %1 || Right_Class_ID, %2, Right_Class_ID, 0 "
                           "from Right_Class")
                .arg(db.p(1), db.p(2)),
            {QStringLiteral("RG-"), kLimitedGroup});
    for (auto it = held.begin(); it != held.end(); ++it) {
        const qint64 known = db.count(
            QStringLiteral("select count(*) from Right_Class where Right_Class_Name = %1").arg(db.p(1)), {it.key()});
        EXPECT_EQ(known, 1) << it.key().toStdString() << " is not a right class";
        db.exec(QStringLiteral("update Right_Group set Right_Group_RightType = %1 where Right_Module_ID = %2 and "
                               "Right_Class_ID = (select Right_Class_ID from Right_Class where Right_Class_Name = %3)")
                    .arg(db.p(1), db.p(2), db.p(3)),
                {it.value(), kLimitedGroup, it.key()});
    }
    kzInsertUser(db, kLimitedUser, QStringLiteral("李四"), kDepartment);
    kzInsertLogin(db, kLimitedUser, kLimitedGroup, QStringLiteral("li-Pass1"));
}

// The steps' lines with what differs from run to run (the number a saved
// record was given, the longest pause of `idle`) written as "N".
inline QStringList limitedRunLines(const ProgramRun &r)
{
    static const QRegularExpression numbered(
        QStringLiteral("^(script: (doc-save|product-add|customer-add|quote-add|quote-convert) ok) \\S+$"));
    static const QRegularExpression idle(QStringLiteral("^(script: idle -> \\d+ messages, longest pause) \\d+ ms"));
    QStringList lines = ScriptedClientRun::scriptLines(r);
    for (QString &line : lines) {
        line.replace(numbered, QStringLiteral("\\1 N"));
        line.replace(idle, QStringLiteral("\\1 N ms"));
    }
    return lines;
}

// Whether the run met the refusal a KzAppServer gives a call the session's
// rights do not allow (the client never shows it itself).
inline bool kzRunMetACallRefusal(const ProgramRun &r)
{
    return r.log.contains(QStringLiteral("没有执行此操作的权限"));
}

// The limited user's run ended normally, met no refusal from the server, and
// printed `expected` (see limitedRunLines). A test wraps the call in
// ASSERT_NO_FATAL_FAILURE: a run that did not end normally stops it there.
inline void kzExpectLimitedRunPrinted(const ProgramRun &r, const QStringList &expected)
{
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_FALSE(kzRunMetACallRefusal(r)) << r.log.toStdString();
    EXPECT_EQ(limitedRunLines(r), expected) << r.log.toStdString();
}
