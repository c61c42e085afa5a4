// The batch update of one column over the supplier list: the columns offered,
// the replace rules of text and date columns (rows a filter hides included),
// values as long as their column, and a refused save that leaves the list as
// it was stored.
#include "PartnersFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include "ModalDialogs.h"
#include "client/partners/BatchUpdateFieldValue.h"
#include "client/partners/ProvideManager.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/TRootForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// Drives the batch update dialog over a real supplier list and compares what the database holds
// afterwards with what the replace rules promise. Four suppliers are stored before the window
// reads its list; the form comes from dialog(), tied to that window's grid, or from the window's
// own BatchEdit command. A test fills the form's editors and presses OK, and stored() then reads
// the column back through a query of its own. Checks on ChangeCount() add that the list keeps no
// pending edits, whether the save went through or was refused.
class BatchUpdateTest : public PartnersFixture
{
protected:
    void prepareSuite() override
    {
        // The rows differ in what a replace can meet. Searching "ab" hits P-1 twice, misses P-2 by
        // case, meets an empty cell in P-3 and no match in P-4. P-1 and P-4 share a day at
        // different times, P-2 is a day later and P-3 has no date.
        const struct
        {
            const char *id, *address;
            QVariant next;
        } rows[] = {
            {"P-1", "ab1ab", QDateTime(QDate(2026, 1, 1), QTime(9, 0))},
            {"P-2", "Ab", QDateTime(QDate(2026, 1, 2), QTime(0, 0))},
            {"P-3", "", QVariant()},
            {"P-4", "zz", QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
        };
        for (const auto &r : rows)
            addProvide(QString::fromLatin1(r.id), me(), QStringLiteral("供应商") + QString::fromLatin1(r.id),
                       {{QStringLiteral("Provide_Address"), QString::fromLatin1(r.address)},
                        {QStringLiteral("Provide_NextTime"), r.next}});
        window = std::make_unique<TProvideManagerForm>();
        // The list is read after the inserts, so the grid that the dialog works on already holds
        // the four suppliers.
        window->DM->GetProvideList(1, {}, {});
    }
    void TearDown() override { window.reset(); }

    // Builds the form without showing it; the caller owns it. The column is picked last because
    // findData needs a filled box. A name that is not offered gives -1, which leaves the box
    // without a selection.
    std::unique_ptr<TBatchUpdateFieldValueForm> dialog(const QString &field)
    {
        std::unique_ptr<TBatchUpdateFieldValueForm> form(CreateForm<TBatchUpdateFieldValueForm>());
        form->SetDeleteFieldList({QStringLiteral("Provide_SerialNO"), QStringLiteral("Provide_Name"),
                                  QStringLiteral("Department"), QStringLiteral("User_Name")});
        form->SetGridView(window->KzGrid1);
        form->UpdateTableName = QStringLiteral("Provide");
        form->PrimaryKey = QStringLiteral("Provide_ID");
        form->cb_FieldName->setCurrentIndex(form->cb_FieldName->findData(field));
        return form;
    }
    // Stored values of the column, by supplier.
    QStringList stored(const QString &field)
    {
        KzDataSet rows;
        // Asks the data access for the user's suppliers instead of looking into the window's
        // dataset, so a change that reached just the rows in memory would not satisfy a test.
        rows.setData(access->GetData(QStringLiteral("ProvideManager_MyQuery"), {}, {}, QStringLiteral("&User_ID"),
                                     {kzQuotedLiteral(me())}));
        QStringList values;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QVariant v = rows.FieldByName(field).Value();
            // Dates are cut to their day: P-1 at 09:00 reads "P-1=2026-01-01". A null leaves
            // nothing after the sign, as in "P-3=".
            values << kzFieldText(rows, QStringLiteral("Provide_ID")) + QLatin1Char('=')
                    + (v.typeId() == QMetaType::QDateTime ? v.toDateTime().date().toString(Qt::ISODate) : v.toString());
        }
        // Sorting makes the result independent of the order in which the query returns the rows;
        // here it yields P-1 to P-4.
        values.sort();
        return values;
    }

    std::unique_ptr<TProvideManagerForm> window;
};

TEST_P(BatchUpdateTest, OffersOnlyVisibleEditableColumnsNotExcluded)
{
    // A column the user hid in the list is not offered either.
    window->KzGrid1->setColumnVisible(window->KzGrid1->columnByField(QStringLiteral("Provide_Habit"))->name, false);
    auto form = dialog(QString());
    QStringList offered;
    // Starts at 1 because the entry at index 0 is not a column.
    for (int i = 1; i < form->cb_FieldName->count(); ++i)
        offered << form->cb_FieldName->itemData(i).toString();
    QStringList expected;
    // Department and User_Name, which dialog() also excludes, need no test here: the lists can be
    // equal only if the table already has them hidden or read-only. The comparison covers the
    // order of the columns too.
    for (const KzColumnRow &column : TProvideManagerDMForm::listColumns())
        if (column.visible && !column.readOnly && column.field != QLatin1String("Provide_SerialNO")
            && column.field != QLatin1String("Provide_Name") && column.field != QLatin1String("Provide_Habit"))
            expected << column.field;
    EXPECT_EQ(offered, expected);
    // Both lists depend on listColumns(), so a column dropped there would vanish from both
    // unnoticed; the fixed number catches that.
    EXPECT_EQ(expected.size(), 34);
    for (const char *field : {"Provide_Memo", "Provide_Type", "Provide_TextCustom1", "Provide_DateCustom3"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(field))) << field;
    // The form was made with an empty field name, so no column is chosen and OK must refuse with
    // this message.
    EXPECT_EQ(errorOf([&] { form->OKClick(); }), QStringLiteral("请先选择字段名！"));
}

TEST_P(BatchUpdateTest, TextAndDateColumnsFollowTheirReplaceRules)
{
    // The cases run in this order on the same rows and build on each other: "P-1=xy1xy" in the
    // second case is the result of the first, and the dates of the fourth come from the third.
    // Moving or removing a case changes what the later ones must expect.
    const struct
    {
        const char *what;
        const char *field;
        bool replaceAll;
        QString find, value;
        QStringList expected;
    } cases[] = {
        {"each occurrence, case-sensitive",
         "Provide_Address",
         false,
         QStringLiteral("ab"),
         QStringLiteral("xy"),
         {"P-1=xy1xy", "P-2=Ab", "P-3=", "P-4=zz"}},
        {"an empty find text fills the empty cells",
         "Provide_Address",
         false,
         QString(),
         QStringLiteral("新地址"),
         {"P-1=xy1xy", "P-2=Ab", "P-3=新地址", "P-4=zz"}},
        {"a date matches its day",
         "Provide_NextTime",
         false,
         QStringLiteral("2026-01-01"),
         QStringLiteral("2026-02-01"),
         {"P-1=2026-02-01", "P-2=2026-01-02", "P-3=", "P-4=2026-02-01"}},
        {"an empty find date fills the rows without one",
         "Provide_NextTime",
         false,
         QString(),
         QStringLiteral("2026-03-03"),
         {"P-1=2026-02-01", "P-2=2026-01-02", "P-3=2026-03-03", "P-4=2026-02-01"}},
        // The list's filter hides P-2; the change takes it too.
        {"replace all, a 40-character value", "Provide_Rate", true, QString(), QString(40, QChar(u'级')), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString field = QString::fromLatin1(c.field);
        KzDataSet &list = window->DM->ProvideDataSet;
        if (c.replaceAll) {
            list.setFilter(QStringLiteral("Provide_ID <> 'P-2'"));
            list.setFiltered(true);
        }
        auto form = dialog(field);
        form->cb_ReplaceAll->setChecked(c.replaceAll);
        // The chosen column decides the kind of both editors. The value editor is tested for being
        // a date editor, and the find editor is then cast to the same kind unchecked.
        if (auto *date = qobject_cast<TKzDateEdit *>(form->ed_FieldValue)) {
            // An empty find date is expressed by leaving the editor untouched, which then matches
            // rows without a date.
            if (!c.find.isEmpty())
                static_cast<TKzDateEdit *>(form->ed_FindValue)->setDate(QDate::fromString(c.find, Qt::ISODate));
            date->setDate(QDate::fromString(c.value, Qt::ISODate));
        } else {
            static_cast<QLineEdit *>(form->ed_FindValue)->setText(c.find);
            static_cast<QLineEdit *>(form->ed_FieldValue)->setText(c.value);
        }
        // Replacing all needs no find value, so its editor must be disabled exactly in that case.
        EXPECT_EQ(form->ed_FindValue->isEnabled(), !c.replaceAll);
        EXPECT_EQ(errorOf([&] { form->OKClick(); }), QString());
        QStringList expected = c.expected;
        // The four suppliers are expected, P-2 included, although the filter set above hides it
        // from the list.
        if (c.replaceAll)
            for (const char *id : {"P-1", "P-2", "P-3", "P-4"})
                expected << QString::fromLatin1(id) + QLatin1Char('=') + c.value;
        EXPECT_EQ(stored(field), expected);
        // Checked while the filter is still on: the saved rows must not linger as pending changes.
        EXPECT_EQ(list.ChangeCount(), 0);
        list.setFiltered(false);
    }
}

TEST_P(BatchUpdateTest, ARefusedChangeLeavesTheListAsStored)
{
    const struct
    {
        const char *what;
        QString value;
        bool refuseInDatabase;
    } cases[] = {
        {"a value longer than its column", QString(101, QLatin1Char('x')), false},
        {"the database refuses the rows", QStringLiteral("B级"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refuseInDatabase)
            failOn(QStringLiteral("Provide"), QStringLiteral("update"));
        auto form = dialog(QStringLiteral("Provide_Rate"));
        form->cb_ReplaceAll->setChecked(true);
        static_cast<QLineEdit *>(form->ed_FieldValue)->setText(c.value);
        const QString error = errorOf([&] { form->OKClick(); });
        EXPECT_FALSE(error.isEmpty());
        // The text of the database's own error must not reach the user; the dialog has to report
        // the refusal in other words.
        EXPECT_FALSE(error.contains(QStringLiteral("forced failure"))) << error.toStdString();
        // No supplier was given a rate at the start, so a single non-null value would mean that
        // part of the refused change was stored.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Provide where Provide_Rate is not null")), 0);
        // The new value must also be taken back out of the rows in memory, or a later save of the
        // list would send it again.
        EXPECT_EQ(window->DM->ProvideDataSet.ChangeCount(), 0);
        EXPECT_TRUE(kzFieldText(window->DM->ProvideDataSet, QStringLiteral("Provide_Rate")).isEmpty());
        // Lifts the forced failure again, so that it does not outlast its case.
        if (c.refuseInDatabase)
            dropFailure(QStringLiteral("Provide"), QStringLiteral("update"));
    }
}

// Through the window's command: a lookup column's new value is picked with
// the column's lookup button from its list; choosing the memo column grows
// the dialog, which stays on the screen with its buttons.
TEST_P(BatchUpdateTest, ALookupValueIsPickedFromItsListAndAGrownDialogStaysOnTheScreen)
{
    KzPartnersServices::setBatchUpdateDialog(kzShowBatchUpdate);
    QString listAsked;
    // Stands in for the lookup window: it notes which list was asked for and writes the pick into
    // the field it is handed.
    window->DM->LookupDialog = [&](KzField &field, const QString &list) {
        listAsked = list;
        field.setAsString(QStringLiteral("A级"));
    };
    messages.answer = KzClientMessages::Yes;
    QString shown;
    QRect room, afterMemo;
    bool grew = false;
    // Has to be set up before BatchEdit(), which does not return until the modal dialog closes;
    // the steps in here run while it is open.
    const auto act = whenModalShows<TBatchUpdateFieldValueForm>([&](TBatchUpdateFieldValueForm *form) {
        room = form->screen()->availableGeometry();
        // Opened low on the screen: the memo's editors must not push the buttons below it.
        form->move(form->x(), room.bottom() - form->frameGeometry().height() - 4);
        const int before = form->frameGeometry().height();
        form->cb_FieldName->setCurrentIndex(form->cb_FieldName->findData(QStringLiteral("Provide_Memo")));
        // Lets the layout react to the memo editors before the frame is measured; without it the
        // old height could be read.
        QCoreApplication::processEvents();
        grew = form->frameGeometry().height() > before;
        afterMemo = form->frameGeometry();
        form->cb_FieldName->setCurrentIndex(form->cb_FieldName->findData(QStringLiteral("Provide_Rate")));
        auto *lookup = dynamic_cast<KzBatchLookupEdit *>(form->ed_FieldValue);
        // Closing the dialog here lets BatchEdit() return, so a wrong editor ends in failed
        // expectations instead of a test that hangs.
        if (!lookup) {
            form->reject();
            return;
        }
        lookup->button->click();
        shown = lookup->line->text();
        kzGrabWidget(form, QStringLiteral("BatchUpdate_LookupValue"));
        form->cb_ReplaceAll->setChecked(true);
        form->bn_OK->click();
    });
    window->BatchEdit();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_TRUE(grew);
    EXPECT_TRUE(room.contains(afterMemo)) << afterMemo.y() << "+" << afterMemo.height() << " in " << room.height();
    EXPECT_EQ(listAsked, QStringLiteral("Provide_Rate"));
    EXPECT_EQ(shown, QStringLiteral("A级"));
    EXPECT_EQ(stored(QStringLiteral("Provide_Rate")),
              (QStringList{QStringLiteral("P-1=A级"), QStringLiteral("P-2=A级"), QStringLiteral("P-3=A级"),
                           QStringLiteral("P-4=A级")}));
}

KZ_PARTNERS_ROADS(BatchUpdateTest);

} // namespace
