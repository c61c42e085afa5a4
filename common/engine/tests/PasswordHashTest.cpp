#include <gtest/gtest.h>

#include <QStringList>

#include "common/engine/PasswordHash.h"

TEST(PasswordHashTest, VerifiesOnlyTheRightPassword)
{
    for (const QString &pw : {QString(), QStringLiteral("secret"), QStringLiteral("密码 with blanks '\"$")}) {
        const QString stored = kzHashPassword(pw);
        EXPECT_TRUE(stored.startsWith(QLatin1String("pbkdf2-sha256$")));
        EXPECT_FALSE(stored.contains(pw.isEmpty() ? QStringLiteral("\x01") : pw));
        EXPECT_TRUE(kzVerifyPassword(pw, stored));
        EXPECT_FALSE(kzVerifyPassword(pw + u'x', stored));
    }
}

TEST(PasswordHashTest, SaltsEveryHash)
{
    EXPECT_NE(kzHashPassword(QStringLiteral("same")), kzHashPassword(QStringLiteral("same")));
}

TEST(PasswordHashTest, RefusesStoredTextsThatAreNoHash)
{
    const QString good = kzHashPassword(QStringLiteral("pw"));
    const QStringList parts = good.split(u'$');
    const QStringList bad = {
        QString(),
        QStringLiteral("pw"), // a password kept in clear never verifies
        QStringLiteral("md5$1$abc$def"),
        parts.mid(0, 3).join(u'$'),
        QStringList{parts[0], QStringLiteral("0"), parts[2], parts[3]}.join(u'$'),
        QStringList{parts[0], QStringLiteral("x"), parts[2], parts[3]}.join(u'$'),
        QStringList{parts[0], parts[1], QStringLiteral("***"), parts[3]}.join(u'$'),
        QStringList{parts[0], parts[1], parts[2], QStringLiteral("QUJD")}.join(u'$'),
    };
    for (const QString &stored : bad)
        EXPECT_FALSE(kzVerifyPassword(QStringLiteral("pw"), stored)) << stored.toStdString();
}
