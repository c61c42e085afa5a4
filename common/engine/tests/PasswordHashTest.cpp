/*
 * Checks password hashing from both ends: a text made by kzHashPassword must verify with its own
 * password and not with a longer one, damaged stored texts must be refused, and
 * kzHashDeltaPasswords must replace the right values inside a change packet in place. Hashes are
 * salted, so the tests compare through kzVerifyPassword instead of expecting a fixed text.
 */
#include <gtest/gtest.h>

#include <QBitArray>
#include <QStringList>

#include "common/engine/PasswordHash.h"
#include "common/packet/DataPacket.h"

TEST(PasswordHashTest, VerifiesOnlyTheRightPassword)
{
    for (const QString &pw : {QString(), QStringLiteral("secret"), QStringLiteral("密码 with blanks '\"$")}) {
        const QString stored = kzHashPassword(pw);
        EXPECT_TRUE(stored.startsWith(QLatin1String("pbkdf2-sha256$")));
        // Every string contains the empty one, so for an empty password a character that the hash
        // must not hold is looked for instead.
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
    // The cases below need the four parts between the dollar signs. From the fifth case on, one
    // part is replaced and the other three are kept, so the refusal rests on that part alone.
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

TEST(PasswordHashTest, ADeltaStoresEveryAssignedPasswordHashedAndNothingElse)
{
    KzDeltaPacket delta;
    // The password column is spelt in lower case here and must still be recognised.
    delta.fields = {KzFieldDef{QStringLiteral("Right_UserRight_ID"), KzFieldType::String, 50},
                    KzFieldDef{QStringLiteral("right_userright_password"), KzFieldType::String, 200}};
    // Bit 1 belongs to the password; the key's bit 0 stays clear.
    const auto row = [](KzUpdateStatus status, const QVariant &password, bool assigned) {
        KzDeltaRow r;
        r.status = status;
        r.values = {QStringLiteral("R1"), password};
        r.assigned = QBitArray(2);
        r.assigned.setBit(1, assigned);
        return r;
    };
    struct Case
    {
        const char *name;
        KzDeltaRow row;
        bool hashed;
    };
    // Hashing needs an inserted or modified row, an assigned field and a value that is not null;
    // each case marked false breaks exactly one of these.
    const QList<Case> cases = {
        {"inserted", row(KzUpdateStatus::Inserted, QStringLiteral("pw1"), true), true},
        {"modified, assigned", row(KzUpdateStatus::Modified, QStringLiteral("pw2"), true), true},
        {"modified, not assigned", row(KzUpdateStatus::Modified, QStringLiteral("pw3"), false), false},
        {"original values", row(KzUpdateStatus::Unmodified, QStringLiteral("pw4"), true), false},
        {"deleted", row(KzUpdateStatus::Deleted, QStringLiteral("pw5"), true), false},
        {"assigned null", row(KzUpdateStatus::Modified, QVariant(), true), false},
    };
    // Rows are copied in case order, so row i answers case i, and the case keeps the clear text
    // for the comparison.
    for (const Case &c : cases)
        delta.rows.append(c.row);
    kzHashDeltaPasswords(delta);
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QVariant before = cases[i].row.values[1];
        const QVariant after = delta.rows[i].values[1];
        EXPECT_EQ(delta.rows[i].values[0].toString(), QStringLiteral("R1"));
        if (cases[i].hashed)
            EXPECT_TRUE(kzVerifyPassword(before.toString(), after.toString()));
        else
            EXPECT_EQ(after, before);
    }
}
