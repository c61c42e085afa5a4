// The party windows' lists, one table of the two kinds: the list shows every
// column of the party (the channel's region's name last); each field class
// hides its own columns without its read right (the owner's name and
// department with the base class), and the batch update offers what the
// list shows and lets edit, less the number, the name and the owner's
// columns (and the channel's region, which the move dialog sets).
#include "PartyWindowFixture.h"

#include <QComboBox>

#include "client/core/KzRights.h"
#include "client/partners/BatchUpdateFieldValue.h"
#include "client/partners/PartyManagerForm.h"
#include "client/widgets/KzGrid.h"

namespace {

// Every column of the channel list, in the list's order.
QStringList partyChannelListFields()
{
    // The positions matter beyond the comparison: the test cuts the field classes out of this list
    // by index. Index 0 is the key, 1 to 13 the base columns, 14 to 19 the detail columns from
    // Channel_Rate to Channel_Credit.
    QStringList fields{
        QStringLiteral("Channel_ID"),      QStringLiteral("Channel_SerialNO"), QStringLiteral("Channel_Name"),
        QStringLiteral("Department"),      QStringLiteral("User_Name"),        QStringLiteral("Channel_PostCode"),
        QStringLiteral("Channel_Country"), QStringLiteral("Channel_Province"), QStringLiteral("Channel_City"),
        QStringLiteral("Channel_RegTime"), QStringLiteral("Channel_NextTime"), QStringLiteral("Channel_LastTime"),
        QStringLiteral("Channel_Address"), QStringLiteral("Channel_HomePage"), QStringLiteral("Channel_Rate"),
        QStringLiteral("Channel_Habit"),   QStringLiteral("Channel_Type"),     QStringLiteral("Channel_Source"),
        QStringLiteral("Channel_Trade"),   QStringLiteral("Channel_Credit")};
    // 6 + 6 + 3 + 3 = 18 names, at indexes 20 to 37; the test takes exactly 18 as the custom
    // class. Channel_Memo follows at 38 and Channel_Region at 39, outside all three index ranges.
    fields << kzNumberedFields(QStringLiteral("Channel_TextChannel"), 6)
           << kzNumberedFields(QStringLiteral("Channel_Select"), 6)
           << kzNumberedFields(QStringLiteral("Channel_DateChannel"), 3)
           << kzNumberedFields(QStringLiteral("Channel_NumberChannel"), 3) << QStringLiteral("Channel_Memo")
           << QStringLiteral("Channel_Region");
    return fields;
}

// Every column of the supplier list, in the list's order.
QStringList partyProvideListFields()
{
    // The same layout as the channel list, except that Provide_Region stands between trade and
    // credit. The detail columns therefore run from index 14 to 20, and the custom ones start at
    // 21.
    QStringList fields{
        QStringLiteral("Provide_ID"),      QStringLiteral("Provide_SerialNO"), QStringLiteral("Provide_Name"),
        QStringLiteral("Department"),      QStringLiteral("User_Name"),        QStringLiteral("Provide_PostCode"),
        QStringLiteral("Provide_Country"), QStringLiteral("Provide_Province"), QStringLiteral("Provide_City"),
        QStringLiteral("Provide_RegTime"), QStringLiteral("Provide_NextTime"), QStringLiteral("Provide_LastTime"),
        QStringLiteral("Provide_Address"), QStringLiteral("Provide_HomePage"), QStringLiteral("Provide_Rate"),
        QStringLiteral("Provide_Habit"),   QStringLiteral("Provide_Type"),     QStringLiteral("Provide_Source"),
        QStringLiteral("Provide_Trade"),   QStringLiteral("Provide_Region"),   QStringLiteral("Provide_Credit")};
    fields << kzNumberedFields(QStringLiteral("Provide_TextCustom"), 6)
           << kzNumberedFields(QStringLiteral("Provide_Select"), 6)
           << kzNumberedFields(QStringLiteral("Provide_DateCustom"), 3)
           << kzNumberedFields(QStringLiteral("Provide_NumberCustom"), 3) << QStringLiteral("Provide_Memo");
    return fields;
}

// What differs between the two kinds, so that one test body can check both.
struct PartyListCase
{
    const char *name;
    const char *windowClass;
    // A function and not a list, so the names are built when the test asks for them.
    QStringList (*fields)();
    const char *key;
    int detailCount; // the detail lookups after the base columns
    // The right classes the test cuts down one at a time, each of which governs one group of
    // columns.
    const char *baseRight, *detailRight, *customRight;
    QStringList readOnly;      // besides nothing else
    QStringList notOffered;    // beyond the key and the four the window excludes
    QStringList lookupButtons; // a sample of the lookup columns
    // Belongs to the detail class although it stands behind the custom columns, so the test adds
    // it to that group by name.
    const char *memo;
};

const QList<PartyListCase> &partyListCases()
{
    // The detail counts differ, 7 against 6, because the supplier's region is a detail column with
    // a lookup, while the channel's is a read-only column at the end.
    static const QList<PartyListCase> cases{
        {"Provide",
         "TProvideManagerForm",
         partyProvideListFields,
         "Provide_ID",
         7,
         "rcProvideBase",
         "rcProvideDetail",
         "rcProvideCustom",
         {QStringLiteral("Provide_ID"), QStringLiteral("Department"), QStringLiteral("User_Name")},
         {},
         {QStringLiteral("Provide_Region")},
         "Provide_Memo"},
        {"Channel",
         "TChannelManagerForm",
         partyChannelListFields,
         "Channel_ID",
         6,
         "rcChannelBase",
         "rcChannelDetail",
         "rcChannelCustom",
         {QStringLiteral("Channel_ID"), QStringLiteral("Department"), QStringLiteral("User_Name"),
          QStringLiteral("Channel_Region")},
         {QStringLiteral("Channel_Region")},
         {QStringLiteral("Channel_Select1")},
         "Channel_Memo"},
    };
    return cases;
}

using PartyListWindowTest = PartyWindowFixture<TPartyManagerForm>;

TEST_P(PartyListWindowTest, EachFieldClassGovernsItsColumnsAndTheBatchUpdateOffersTheShownOnes)
{
    for (const PartyListCase &kind : partyListCases()) {
        SCOPED_TRACE(kind.name);
        const QString key = QString::fromLatin1(kind.key);
        const QStringList all = kind.fields();
        // Skips the key at index 0 and takes the 13 columns from the number to the home page,
        // Department and User_Name among them.
        const QStringList base = all.mid(1, 13);
        // The memo goes last because the hidden columns are later collected in grid order, where
        // it follows the custom columns.
        const QStringList detail = all.mid(14, kind.detailCount) << QString::fromLatin1(kind.memo);
        const QStringList custom = all.mid(14 + kind.detailCount, 18);
        // Creating and editing stay granted and reading is left out, so a hidden column can be put
        // down to the missing read right.
        const int lockedOnly = KzRightBits::New | KzRightBits::Edit;
        const struct
        {
            const char *what;
            QList<QPair<QString, int>> bits;
            QStringList hidden;
        } cases[] = {
            {"every right", {}, {}},
            {"no base read right", {{QString::fromLatin1(kind.baseRight), lockedOnly}}, base},
            {"no detail read right", {{QString::fromLatin1(kind.detailRight), lockedOnly}}, detail},
            {"no custom read right", {{QString::fromLatin1(kind.customRight), lockedOnly}}, custom},
        };
        // The four fields handed to the batch form to leave out.
        const QStringList windowExcludes{all.at(1), all.at(2), QStringLiteral("Department"),
                                         QStringLiteral("User_Name")};
        // The key and the channel's region are expected to be missing as well but are not handed
        // to the form, so the form has to drop them by itself.
        const QStringList excluded = QStringList{key} + windowExcludes + kind.notOffered;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            // Comes before open, so that the window is built under the rights of this case.
            kzLoginLimitedGroup(db(), *client, QStringLiteral("G-COLUMNS"), c.bits);
            ASSERT_NE(open(kind.windowClass), nullptr);
            TKzGrid *grid = window->KzGrid1;
            QStringList fields, hidden, readOnly;
            for (const QString &name : grid->columnOrder()) {
                KzGridColumn *column = grid->column(name);
                fields << column->fieldName;
                // The key is hidden in all cases and would spoil the comparison; it is left out
                // here and checked by itself below.
                if (!grid->columnVisible(name) && column->fieldName != key)
                    hidden << column->fieldName;
                if (column->readOnly)
                    readOnly << column->fieldName;
            }
            // The full list is expected in every case: a missing right hides columns but neither
            // removes nor moves them.
            EXPECT_EQ(fields, all);
            EXPECT_EQ(hidden, c.hidden);
            EXPECT_FALSE(grid->columnVisible(grid->columnByField(key)->name));
            // The same list whatever the rights, so a lost read right must not change which
            // columns are read-only.
            EXPECT_EQ(readOnly, kind.readOnly);
            EXPECT_EQ(grid->columnByField(QString::fromLatin1(kind.memo))->editor, KzGridEditor::Memo);
            for (const QString &lookup : kind.lookupButtons)
                EXPECT_EQ(grid->columnByField(lookup)->editor, KzGridEditor::LookupButton) << lookup.toStdString();

            std::unique_ptr<TBatchUpdateFieldValueForm> batch(CreateForm<TBatchUpdateFieldValueForm>());
            batch->SetDeleteFieldList(windowExcludes);
            batch->SetGridView(grid);
            QStringList offered;
            // Starts at 1 because entry 0 of the combo box is not compared. The field name is in
            // the item data; the visible text is not looked at.
            for (int i = 1; i < batch->cb_FieldName->count(); ++i)
                offered << batch->cb_FieldName->itemData(i).toString();
            // Filtering the full list keeps the grid's order, so the order of the offer is checked
            // too. With every right the supplier window offers 40 - 5 = 35 fields, the channel
            // window 40 - 6 = 34.
            QStringList expected;
            for (const QString &field : all)
                if (!excluded.contains(field) && !c.hidden.contains(field))
                    expected << field;
            EXPECT_EQ(offered, expected);
            // Closes the window before the next pass logs in with other rights and opens a new
            // one.
            window.reset();
        }
    }
}

KZ_PARTNERS_ROADS(PartyListWindowTest);

} // namespace
