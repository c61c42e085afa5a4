// The warehouse editor and the warehouse picker, offscreen, on both
// databases: the name rules (blank, own, another's, trailing blanks), the
// save, and every way out dropping what is unsaved.
#include <QComboBox>

#include "ProductEditorsFixture.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/Multi_StorageEdit.h"
#include "client/products/Select_Storage.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// These tests drive the warehouse editor through its own widgets, then compare three places: the
// form, the client data set and the database table. openOn loads the list into the shared
// warehouses set, puts one row into insert or edit state and binds the form to that set. pressOK
// turns a click into the message shown, and storedName reads the table directly, so a save that
// reached just the data set is noticed. The forms point at warehouses, so each must be gone before
// the fixture is. The picker test needs no table, because it fills the combo box itself.
class Multi_StorageEditTest : public ProductEditorsTest
{
protected:
    void SetUp() override
    {
        ProductEditorsTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone. Without
        // this test the inserts below would still run, on a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        addStorage(db(), QStringLiteral("S-A"), QStringLiteral("仓库A"));
        addStorage(db(), QStringLiteral("S-C"), QStringLiteral("仓库C"));
    }
    // The module's list of every warehouse.
    void loadList()
    {
        warehouses.setData(access->GetData(QStringLiteral("ProductManagerDMForm_GetMulti_Storage"), {}, {}));
    }
    // An empty id starts a new row with the fixed key S-NEW, so a test can look it up afterwards;
    // any other id must be in the list and is put into edit. The caller owns the form.
    std::unique_ptr<TMulti_StorageEditForm, FreeForm> openOn(const QString &id)
    {
        loadList();
        if (id.isEmpty()) {
            warehouses.Append();
            warehouses.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(QStringLiteral("S-NEW"));
        } else {
            // EXPECT is used because the ASSERT macros return without a value and so cannot stand
            // in a function that returns a form.
            EXPECT_TRUE(warehouses.Locate(QStringLiteral("Product_Storage_ID"), id));
            warehouses.Edit();
        }
        std::unique_ptr<TMulti_StorageEditForm, FreeForm> form(CreateForm<TMulti_StorageEditForm>());
        form->setDataSet(&warehouses);
        form->show();
        return form;
    }
    // Returns the last error shown by this click, or an empty string if there was none. Clearing
    // first keeps a message of an earlier click from being taken for this one.
    QString pressOK(TMulti_StorageEditForm &form)
    {
        messages.errors.clear();
        form.KzButton1->click();
        return messages.errors.isEmpty() ? QString() : messages.errors.last();
    }
    QString storedName(const QString &id)
    {
        auto rows = kzTestRows(
            db(),
            QStringLiteral("select Product_Storage_Name from Product_Storage where Product_Storage_ID=%1").arg(p(1)),
            {id});
        return rows->IsEmpty() ? QStringLiteral("<none>")
                               : rows->FieldByName(QStringLiteral("Product_Storage_Name")).AsString();
    }

    KzDataSet warehouses;
};

// One editor run: which row is opened, what is typed and which text key the refusal must show.
struct NameCase
{
    const char *what;
    QString editing; // empty: a new warehouse
    QString typed;
    const char *refusal; // null: saved
};

TEST_P(Multi_StorageEditTest, TheNameIsCheckedAgainstTheOtherWarehouses)
{
    const QList<NameCase> cases = {
        {"new, a free name", QString(), QStringLiteral("仓库B"), nullptr},
        {"new, empty", QString(), QString(), "Multi_StorageEditForm_IsEmpty"},
        {"new, blanks only", QString(), QStringLiteral("   "), "Multi_StorageEditForm_IsEmpty"},
        {"new, another's name", QString(), QStringLiteral("仓库A"), "Multi_StorageEditForm_Existed"},
        {"new, another's name with trailing blanks", QString(), QStringLiteral("仓库A  "),
         "Multi_StorageEditForm_Existed"},
        {"new, quote in the name", QString(), QStringLiteral("O'Neil's"), nullptr},
        {"rename to its own name", QStringLiteral("S-A"), QStringLiteral("仓库A"), nullptr},
        {"rename to another's name", QStringLiteral("S-A"), QStringLiteral("仓库C"), "Multi_StorageEditForm_Existed"},
        {"rename to a free name", QStringLiteral("S-A"), QStringLiteral("一号库"), nullptr},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, and accepted ones leave their result behind. Dropping
        // S-NEW and giving S-A its first name back lets each case start alike, whatever their
        // order.
        exec(QStringLiteral("delete from Product_Storage where Product_Storage_ID='S-NEW'"));
        exec(QStringLiteral("update Product_Storage set Product_Storage_Name='仓库A' where Product_Storage_ID='S-A'"));
        auto form = openOn(c.editing);
        const QString id = c.editing.isEmpty() ? QStringLiteral("S-NEW") : c.editing;
        // Read before anything is typed, so that a refusal can be shown to have left the table
        // untouched.
        const QString before = storedName(id);
        typeText(form->ed_Name, c.typed);
        const QString shown = pressOK(*form);
        if (c.refusal) {
            EXPECT_EQ(shown, kzUiText(QString::fromLatin1(c.refusal)));
            // A refused dialog stays open without a final result, so the check is for "not
            // accepted" rather than for Rejected.
            EXPECT_NE(form->result(), QDialog::Accepted);
            EXPECT_EQ(form->ed_Name->text(), c.typed) << "kept as typed";
            EXPECT_EQ(storedName(id), before);
        } else {
            EXPECT_EQ(shown, QString());
            EXPECT_EQ(form->result(), QDialog::Accepted);
            // For O'Neil's this also shows that the quote reaches the table unchanged.
            EXPECT_EQ(storedName(id), c.typed);
            EXPECT_EQ(form->AProduct_Storage_Name, c.typed);
            // A pending change left here would mean the row was written but the data set still
            // counted it as unsaved.
            EXPECT_EQ(warehouses.ChangeCount(), 0);
        }
    }
}

TEST_P(Multi_StorageEditTest, EveryWayOutDropsWhatIsUnsaved)
{
    const qint64 before = count(QStringLiteral("select count(*) from Product_Storage"));
    {
        auto form = openOn(QString());
        typeText(form->ed_Name, QStringLiteral("未保存"));
        form->KzButton2->click();
        EXPECT_FALSE(warehouses.Locate(QStringLiteral("Product_Storage_ID"), QStringLiteral("S-NEW")));
    }
    {
        auto form = openOn(QStringLiteral("S-A"));
        typeText(form->ed_Name, QStringLiteral("改了又关"));
        form->close();
        // ASSERT, because the field read on the next line is that of the row Locate has found.
        ASSERT_TRUE(warehouses.Locate(QStringLiteral("Product_Storage_ID"), QStringLiteral("S-A")));
        // The typed text had gone into an edited row, so closing the window has to bring the
        // loaded name back in the data set too, not just leave the table alone.
        EXPECT_EQ(warehouses.FieldByName(QStringLiteral("Product_Storage_Name")).AsString(), QStringLiteral("仓库A"));
    }
    {
        // A refused name, then Cancel: the new row goes as well.
        auto form = openOn(QString());
        typeText(form->ed_Name, QStringLiteral("仓库C"));
        EXPECT_NE(pressOK(*form), QString());
        form->KzButton2->click();
        EXPECT_FALSE(warehouses.Locate(QStringLiteral("Product_Storage_ID"), QStringLiteral("S-NEW")));
    }
    // The three exits above share one data set, so a change left by the last of them would show
    // here.
    EXPECT_EQ(warehouses.ChangeCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Storage")), before);
}

TEST_P(Multi_StorageEditTest, ThePickerGivesTheChosenNameOrNothing)
{
    // Both runs select the same entry, index 1, and differ in the button alone. Cancel must give
    // an empty name although the box still has 仓库C selected.
    for (const auto &[ok, expected] :
         QList<QPair<bool, QString>>{{true, QStringLiteral("仓库C")}, {false, QString()}}) {
        std::unique_ptr<TSelect_StorageForm, FreeForm> picker(CreateForm<TSelect_StorageForm>());
        picker->cb_Storage->addItems({QStringLiteral("仓库A"), QStringLiteral("仓库C")});
        picker->cb_Storage->setCurrentIndex(1);
        picker->show();
        (ok ? picker->KzButton1 : picker->KzButton2)->click();
        EXPECT_EQ(picker->Selected, expected);
        EXPECT_EQ(picker->result(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, Multi_StorageEditTest, PRODUCT_EDITORS_ROADS);

} // namespace
