// The contacts of a supplier: the checks a contact passes before it is
// stored (name trimmed, one name per supplier, lengths), a refusal of the
// database leaving nothing pending, the delete after its question, and the
// customer module's editor opened for a supplier.
#include "PartnersFixture.h"

#include "client/faces/KzCustomersServices.h"

namespace {

// Posts contacts through the data module's ContactDataSet and checks both the message returned and
// the rows in the table. The suite's preparation stores two suppliers and one contact, 王经理 of S-1,
// then makes S-1 the current supplier and loads its contacts. The order matters, because the
// delete and the new contact are called without a key and work from what is current. add enters a
// row and returns the refusal, if any; stored then asks the database, so a row that exists only in
// memory does not pass.
class ProvideContactTest : public PartnersFixture
{
protected:
    void prepareSuite() override
    {
        addProvide(QStringLiteral("S-1"), me(), QStringLiteral("供应商一"));
        addProvide(QStringLiteral("S-2"), me(), QStringLiteral("供应商二"));
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("K-1")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("S-1")},
                     {QStringLiteral("Contact_Name"), QStringLiteral("王经理")}});
        dm()->GetProvideList(1, {}, {});
        ASSERT_TRUE(dm()->ProvideDataSet.Locate(QStringLiteral("Provide_ID"), QStringLiteral("S-1")));
        dm()->LoadTab(ptsContact, QStringLiteral("S-1"));
    }

    // A new contact of the supplier posted with the name: the message, or
    // empty when it was stored.
    QString add(const QString &supplier, const QString &name)
    {
        KzDataSet &contacts = dm()->ContactDataSet;
        contacts.Append();
        // A fresh key for each row, so that a refusal comes from the name or the database and not
        // from a repeated key.
        contacts.FieldByName(QStringLiteral("Contact_ID")).setValue(NewGUIDText());
        // Written explicitly because the supplier may differ from the one loaded: the S-2 case
        // posts through the list of S-1, so the check for a repeated name has to go by this field.
        contacts.FieldByName(QStringLiteral("Cust_ID")).setValue(supplier);
        contacts.FieldByName(QStringLiteral("Contact_Name")).setValue(name);
        const QString error = errorOf([&] { contacts.Post(); });
        // Without the cancel, a refused row could stay in edit state and get in the way of the
        // next Append.
        if (kzEditing(contacts))
            contacts.Cancel();
        return error;
    }
    qint64 stored(const QString &supplier, const QString &name)
    {
        // The name is compared as stored, so finding 李会计 shows that the leading blanks typed
        // before it were removed.
        return count(QStringLiteral("select count(*) from Contact where Cust_ID=%1 and Contact_Name=%2")
                         .arg(db().p(1), db().p(2)),
                     {supplier, name});
    }
};

TEST_P(ProvideContactTest, AContactIsCheckedThenStoredUnderItsSupplier)
{
    const struct
    {
        const char *what;
        const char *supplier;
        QString name;
        QString message; // empty: stored
        QString storedName;
    } cases[] = {
        {"a blank name", "S-1", QStringLiteral("   "), QStringLiteral("联系人名称不能为空!"), QString()},
        {"the name of another contact of the supplier", "S-1", QStringLiteral(" 王经理 "),
         QStringLiteral("该联系人已经存在!"), QString()},
        {"the same name under another supplier", "S-2", QStringLiteral("王经理"), QString(), QStringLiteral("王经理")},
        {"blanks around the name go", "S-1", QStringLiteral("  李会计 "), QString(), QStringLiteral("李会计")},
        {"an overlong name", "S-1", QString(201, QLatin1Char('x')), QStringLiteral("?"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Counted anew for each case, since accepted contacts stay: the table holds 1 row before
        // the first case, 2 after the one for S-2 and 3 by the time the overlong name is tried.
        const qint64 before = count(QStringLiteral("select count(*) from Contact"));
        const QString error = add(QString::fromLatin1(c.supplier), c.name);
        if (c.message.isEmpty()) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(stored(QString::fromLatin1(c.supplier), c.storedName), 1);
        } else {
            // "?" stands for any message: that case requires a refusal but does not fix its
            // wording.
            if (c.message != QStringLiteral("?")) {
                EXPECT_EQ(error, c.message);
            }
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(count(QStringLiteral("select count(*) from Contact")), before);
        }
        EXPECT_EQ(dm()->ContactDataSet.ChangeCount(), 0);
    }
}

TEST_P(ProvideContactTest, ARefusedSaveLeavesNothingPending)
{
    failOn(QStringLiteral("Contact"), QStringLiteral("insert"));
    const QString error = add(QStringLiteral("S-1"), QStringLiteral("赵出纳"));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("forced failure"))) << error.toStdString();
    // Inserts work again from here on. If 赵出纳 were still pending, the next post could carry it
    // into the table together with 钱助理.
    dropFailure(QStringLiteral("Contact"), QStringLiteral("insert"));
    EXPECT_EQ(dm()->ContactDataSet.ChangeCount(), 0);
    EXPECT_EQ(stored(QStringLiteral("S-1"), QStringLiteral("赵出纳")), 0);
    // A later save of the list stores nothing of it either.
    EXPECT_EQ(add(QStringLiteral("S-1"), QStringLiteral("钱助理")), QString());
    EXPECT_EQ(stored(QStringLiteral("S-1"), QStringLiteral("赵出纳")), 0);
}

TEST_P(ProvideContactTest, DeleteAsksThenRemovesTheContact)
{
    // No comes first because the same contact must still be there for the Yes that follows.
    messages.answer = KzClientMessages::No;
    dm()->DeleteContact();
    EXPECT_EQ(stored(QStringLiteral("S-1"), QStringLiteral("王经理")), 1);
    messages.answer = KzClientMessages::Yes;
    dm()->DeleteContact();
    EXPECT_EQ(stored(QStringLiteral("S-1"), QStringLiteral("王经理")), 0);
    EXPECT_TRUE(dm()->ContactDataSet.IsEmpty());
    EXPECT_EQ(messages.questions.last(), QStringLiteral("确实要删除该联系人吗?"));
}

TEST_P(ProvideContactTest, NewContactOpensTheContactEditorForTheSupplier)
{
    KzCustomersFace::install(nullptr);
    // Exactly one call is expected below, so calls recorded earlier have to go first.
    KzCustomersFace::standIn().calls.clear();
    dm()->NewContact();
    ASSERT_EQ(KzCustomersFace::standIn().calls.size(), 1);
    EXPECT_TRUE(KzCustomersFace::standIn().calls.first().startsWith(QStringLiteral("ShowContactEditor")));
    EXPECT_TRUE(KzCustomersFace::standIn().calls.first().contains(QStringLiteral("供应商一")));
    // The editor closed without saving: the new row is gone.
    EXPECT_EQ(dm()->ContactDataSet.RecordCount(), 1);
    EXPECT_EQ(dm()->ContactDataSet.ChangeCount(), 0);
}

KZ_PARTNERS_ROADS(ProvideContactTest);

} // namespace
