// The supplier's edit dialog over the list: numbering in the "ProvideNO"
// series, the name and number checks, and bad input that leaves the dialog
// open with nothing half-saved.
#include "PartnersFixture.h"

#include <QLineEdit>

#include "client/core/KzSystemOptions.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/partners/PartnersDialogs.h"
#include "client/partners/ProvideEdit.h"
#include "client/widgets/TRootForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// A test opens the dialog with openNew() or openExisting(), which both load the list first and end
// in open(), then presses OK through ok(). The dialog edits the data module's ProvideDataSet
// itself, so tests type by setting fields there and read the shown values from there.
class ProvideEditTest : public PartnersFixture
{
protected:
    // The default series is GYS with five digits, as in GYS00041, and typed numbers are allowed.
    void prepareSuite() override { setNumbering(QStringLiteral("GYS"), 5, false); }
    void TearDown() override
    {
        // The data set belongs to the data module, so the dialog lets go of it before it is
        // destroyed. A test that never opened the dialog has no form here.
        if (form)
            form->DataSource1->setDataSet(nullptr);
        form.reset();
    }

    void setNumbering(const QString &prefix, int length, bool automatic)
    {
        // These are the client's live options, so a test sets them before it opens the dialog that
        // should work under them.
        TSystemOptions *options = client->SystemOptions();
        options->ProvideNOPrefix = prefix;
        options->ProvideNOLength = length;
        options->AutoCreateProvide_SerialNO = automatic;
    }

    // A new supplier row in the list with the dialog shown on it, as the
    // data module's NewProvide leaves it.
    void openNew(const QString &name, const QString &number = QString())
    {
        // Loading the list first gives the data set its columns; the fields set after Append()
        // need them.
        dm()->GetProvideList(1, {}, {});
        KzDataSet &list = dm()->ProvideDataSet;
        list.Append();
        // Key and owner are in the row before the dialog opens. Name and number follow after
        // open(), as typed input would, so a number given here replaces the one the dialog shows.
        list.FieldByName(QStringLiteral("Provide_ID")).setValue(NewGUIDText());
        list.FieldByName(QStringLiteral("User_ID")).setValue(me());
        open();
        list.FieldByName(QStringLiteral("Provide_Name")).setValue(name);
        // Only a null string keeps the shown number. An empty but non-null string would be written
        // and clear it.
        if (!number.isNull())
            list.FieldByName(QStringLiteral("Provide_SerialNO")).setValue(number);
    }
    void openExisting(const QString &id)
    {
        dm()->GetProvideList(1, {}, {});
        ASSERT_TRUE(dm()->ProvideDataSet.Locate(QStringLiteral("Provide_ID"), id));
        // The row is put into edit state before the dialog opens on it, so that the fields can be
        // changed at once.
        dm()->ProvideDataSet.Edit();
        open();
    }
    void open()
    {
        // The test owns the dialog. Opening another one deletes the one before, which lets a loop
        // open a dialog for each case.
        form.reset(CreateForm<TProvideEditForm>());
        form->DataSource1->setDataSet(&dm()->ProvideDataSet);
        // The handler is called directly, and only after the data set is attached, because it
        // works on the current row.
        form->FormShow(form.get());
    }
    // OK as the button runs it: the check's message, or empty when saved.
    QString ok()
    {
        return errorOf([this] { form->DoAction(); });
    }
    QString stored(const QString &name)
    {
        // This counts the rows in the database, not in the list on the client, where a refused
        // supplier is still waiting.
        return QString::number(
            count(QStringLiteral("select count(*) from Provide where Provide_Name=%1").arg(db().p(1)), {name}));
    }
    QString numberOf(const QString &name)
    {
        // The row is fetched into a data set of its own, so the result is what was stored and not
        // what the dialog holds. The text is empty when no such supplier is found.
        KzDataSet rows;
        rows.setData(access->GetData(QStringLiteral("ProvideManager_MyQuery"), {QStringLiteral("Provide_Name")}, {name},
                                     QStringLiteral("&User_ID"), {kzQuotedLiteral(me())}));
        return rows.IsEmpty() ? QString() : kzFieldText(rows, QStringLiteral("Provide_SerialNO"));
    }

    std::unique_ptr<TProvideEditForm> form;
};

TEST_P(ProvideEditTest, NewSuppliersGetTheNextNumberOfTheSeries)
{
    // In the third case only GYS007 fits the prefix and the three digits: GYS0010 has four and
    // ABC123 another prefix, so GYS008 follows. In the last case 998 and 999 are taken and no
    // three-digit number is left.
    const struct
    {
        const char *what;
        const char *prefix;
        int length;
        QStringList existing;
        const char *expected; // empty: refused with the range message
    } cases[] = {
        {"after the highest", "GYS", 5, {"GYS00041", "GYS00007"}, "GYS00042"},
        {"the first of a series", "GYS", 5, {}, "GYS00001"},
        {"other lengths and prefixes ignored", "GYS", 3, {"GYS007", "GYS0010", "ABC123"}, "GYS008"},
        {"the last number below all nines in use", "GYS", 3, {"GYS998", "GYS999"}, ""},
    };
    // One counter serves the IDs and names of all cases, so no name repeats and trips the check
    // for duplicate names.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Numbers left from the case before would shift the highest one, so each case starts with
        // an empty table.
        db().exec(QStringLiteral("delete from Provide"));
        for (const QString &number : c.existing) {
            ++n;
            addProvide(QStringLiteral("E-%1").arg(n), me(), QStringLiteral("已有%1").arg(n),
                       {{QStringLiteral("Provide_SerialNO"), number}});
        }
        setNumbering(QString::fromLatin1(c.prefix), c.length, false);
        const QString name = QStringLiteral("新供应商%1").arg(++n);
        if (QString::fromLatin1(c.expected).isEmpty()) {
            openNew(name);
            EXPECT_EQ(ok(), QStringLiteral("超出最大编号范围！"));
            EXPECT_EQ(stored(name), QStringLiteral("0"));
        } else {
            openNew(name);
            // The number is already shown before OK, and with nobody else saving in between the
            // same one is stored.
            EXPECT_EQ(kzFieldText(dm()->ProvideDataSet, QStringLiteral("Provide_SerialNO")),
                      QString::fromLatin1(c.expected));
            EXPECT_EQ(ok(), QString());
            EXPECT_EQ(numberOf(name), QString::fromLatin1(c.expected));
        }
        // A refused supplier is still pending in the list; cancelling drops it before the next
        // case loads the list again.
        form->CancelAction();
    }
}

// The shown number taken meanwhile by another user: the save claims the next
// free one. With the automatic option a typed number is ignored.
// The list shows the owner and his department: a new row carries both
// before any reload.
TEST_P(ProvideEditTest, ANewSupplierCarriesItsOwnersDepartmentAtOnce)
{
    // The department is set before NewProvide() runs, since the new row is expected to carry the
    // client's value.
    client->setDepartment(QStringLiteral("采购部"));
    dm()->GetProvideList(1, {}, {});
    QString user, department;
    {
        // The handler takes the place of the dialog: it runs during NewProvide() and copies the
        // two fields while the new row is being edited. The inner block ends the handler's life
        // before the checks.
        KzRequestPlay<KzProvideEditing> edit([&](KzProvideEditing &editing) {
            user = kzFieldText(editing.rows, QStringLiteral("User_Name"));
            department = kzFieldText(editing.rows, QStringLiteral("Department"));
        });
        dm()->NewProvide();
    }
    EXPECT_EQ(user, client->User_Name());
    EXPECT_EQ(department, QStringLiteral("采购部"));
}

TEST_P(ProvideEditTest, TheSaveClaimsTheNumberItStores)
{
    addProvide(QStringLiteral("E-1"), me(), QStringLiteral("甲"),
               {{QStringLiteral("Provide_SerialNO"), QStringLiteral("GYS00041")}});
    openNew(QStringLiteral("乙"));
    kzGrabWidget(form.get(), QStringLiteral("provide-edit"));
    // The dialog opened when GYS00041 was the highest number, so it shows GYS00042. That number is
    // now taken in lower case, which must count as the same one, and the save moves on to
    // GYS00043.
    addProvide(QStringLiteral("E-2"), me(), QStringLiteral("丙"),
               {{QStringLiteral("Provide_SerialNO"), QStringLiteral("gys00042")}});
    EXPECT_EQ(ok(), QString());
    EXPECT_EQ(numberOf(QStringLiteral("乙")), QStringLiteral("GYS00043"));

    // With the option on, MY-OWN is put into the row past the read-only editor. The save must
    // still replace it with the next number after GYS00043.
    setNumbering(QStringLiteral("GYS"), 5, true);
    openNew(QStringLiteral("丁"), QStringLiteral("MY-OWN"));
    EXPECT_TRUE(qobject_cast<QLineEdit *>(form->editorOf(QStringLiteral("Provide_SerialNO")))->isReadOnly());
    EXPECT_EQ(ok(), QString());
    EXPECT_EQ(numberOf(QStringLiteral("丁")), QStringLiteral("GYS00044"));
}

TEST_P(ProvideEditTest, BadInputIsRefusedWithItsMessageAndNothingIsStored)
{
    addProvide(QStringLiteral("E-1"), me(), QStringLiteral("Acme Ltd"),
               {{QStringLiteral("Provide_SerialNO"), QStringLiteral("GYS00041")}});
    const struct
    {
        const char *what;
        QString name;
        QString number; // null: the shown one
        bool refuseInDatabase;
        QString message; // empty: any message but the database's own text
    } cases[] = {
        {"a blank name", QStringLiteral("   "), QString(), false, QStringLiteral("供应商名称不能为空！")},
        {"the name in other case with blanks", QStringLiteral("  acme LTD "), QString(), false,
         QStringLiteral("该供应商名称已经存在！")},
        {"a typed number in use", QStringLiteral("新名"), QStringLiteral("gys00041"), false,
         QStringLiteral("该供应商编号已经存在！")},
        {"an overlong name", QString(201, QLatin1Char('x')), QString(), false, QString()},
        {"the database refuses the row", QStringLiteral("新名"), QString(), true, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The failure is set up before the dialog opens, and only this case uses it; the others
        // are refused by the checks on the input.
        if (c.refuseInDatabase)
            failOn(QStringLiteral("Provide"), QStringLiteral("insert"));
        openNew(c.name, c.number);
        // This is read after openNew(), so it is the typed number where the case gives one and the
        // proposed number otherwise.
        const QString shown = kzFieldText(dm()->ProvideDataSet, QStringLiteral("Provide_SerialNO"));
        const QString error = ok();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(error, c.message);
        }
        EXPECT_FALSE(error.isEmpty());
        // The user must get a message of the program's own, without the text the database raised.
        EXPECT_FALSE(error.contains(QStringLiteral("forced failure"))) << error.toStdString();
        // Only Acme Ltd from the start of the test may be there.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Provide")), 1);
        // The row waits for another OK, its number as it was shown.
        EXPECT_EQ(kzFieldText(dm()->ProvideDataSet, QStringLiteral("Provide_SerialNO")), shown);
        if (c.refuseInDatabase) {
            dropFailure(QStringLiteral("Provide"), QStringLiteral("insert"));
            // Once the cause is gone, OK again saves it with the number claimed.
            EXPECT_EQ(ok(), QString());
            // The failed attempt used up no number: GYS00041 is still the highest, so GYS00042 is
            // stored.
            EXPECT_EQ(numberOf(QStringLiteral("新名")), QStringLiteral("GYS00042"));
        }
        form->CancelAction();
        // Cancelling takes the new row out of the list again, with no change left that a later
        // save could pick up.
        EXPECT_EQ(dm()->ProvideDataSet.ChangeCount(), 0);
    }
}

TEST_P(ProvideEditTest, RenamingToItsOwnNameInOtherCasePasses)
{
    addProvide(QStringLiteral("E-1"), me(), QStringLiteral("Acme Ltd"),
               {{QStringLiteral("Provide_SerialNO"), QStringLiteral("GYS00041")}});
    // The name is the supplier's own, so the check for duplicates has to leave out the row being
    // edited.
    openExisting(QStringLiteral("E-1"));
    dm()->ProvideDataSet.FieldByName(QStringLiteral("Provide_Name")).setValue(QStringLiteral(" ACME Ltd  "));
    EXPECT_EQ(ok(), QString());
    // The supplier is found without the blanks typed around the name, so they were trimmed on
    // saving, and an edit keeps the number it had.
    EXPECT_EQ(numberOf(QStringLiteral("ACME Ltd")), QStringLiteral("GYS00041"));
}

KZ_PARTNERS_ROADS(ProvideEditTest);

} // namespace
