/*
 * Drives the levels dialog and the dialog for a single level through their real buttons, keys and
 * close paths. A test encodes a table into text, gives it to the levels dialog before showing it,
 * acts on the current row, and reads the text back after OK. The level dialog works on the levels
 * dialog's own data source, so its edits show up in ClientDataSet1 before either dialog is closed.
 * They reach the stored text only when the levels dialog is closed with OK.
 */
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzIntegralLevels.h"
#include "client/core/KzUiText.h"
#include "client/orders/Add_Integral.h"
#include "client/orders/SetIntegral.h"
#include "client/orders/tests/OrdersSettingsFixture.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"

namespace {

// One row of a test table. The id is read as Latin-1, so it has to stay plain ASCII.
struct Level
{
    const char *id;
    bool isDefault;
    double value;
};

// Rows keep the order of the list. Tests compare this text as a whole with what the dialog stores,
// so it is built with KzIntegralLevels, which also decodes the dialog's result.
QString levelTable(std::initializer_list<Level> rows)
{
    KzDataSet table;
    KzIntegralLevels::createDataSet(table);
    for (const Level &l : rows)
        table.AppendUnlogged({{QStringLiteral("ID"), QString::fromLatin1(l.id)},
                              {QStringLiteral("IsDefault"), l.isDefault},
                              {QStringLiteral("IntegralValue"), l.value}});
    return KzIntegralLevels::encode(table);
}

// Three distinct IDs that defaults() turns into the letters A, B and C.
const char kA[] = "0F3C2A9E-5B1D-4C7A-9E21-6D8B4F0A2C13";
const char kB[] = "7A10B2C3-D4E5-4F60-8172-93A4B5C6D7E8";
const char kC[] = "C2D3E4F5-0617-4829-9A3B-4C5D6E7F8091";

// The values rise in table order and the default sits in the middle, so defaults() gives "A- B+ C-
// ". A view that puts the largest value first must therefore differ from table order.
QString threeLevels()
{
    return levelTable({{kA, false, 1}, {kB, true, 10}, {kC, false, 100}});
}

// The text is set before show(), so the dialog already has it when it fills its table. show() does
// not block, which lets the test go on and press the buttons itself.
std::unique_ptr<TSetIntegralForm> shownIntegralForm(const QString &text)
{
    std::unique_ptr<TSetIntegralForm> form(CreateForm<TSetIntegralForm>());
    form->IntegralXMLData = text;
    form->show();
    return form;
}

// ID -> IsDefault of a stored table, in table order: "A+ B- ".
std::string defaults(const QString &text)
{
    KzDataSet table;
    KzIntegralLevels::decode(text, table);
    std::string out;
    for (table.First(); !table.Eof(); table.Next()) {
        const QString id = table.FieldByName(QStringLiteral("ID")).AsString();
        // An ID that is none of the three gives '?', so an unexpected row shows up in the compared
        // string instead of being skipped.
        out += id == QLatin1String(kA) ? 'A' : id == QLatin1String(kB) ? 'B' : id == QLatin1String(kC) ? 'C' : '?';
        // Each row ends in a blank, so expected strings do too; a table without rows gives "".
        out += table.FieldByName(QStringLiteral("IsDefault")).AsBoolean() ? "+ " : "- ";
    }
    return out;
}

// A successful Locate also makes the row current, and that is the row Button_Delete and the level
// dialog then act on. Callers assert the result so that they never go on with the wrong level.
bool locateIntegral(KzDataSet &table, const char *id)
{
    return table.Locate(QStringLiteral("ID"), QString::fromLatin1(id));
}

// The level dialog over the current row of a levels dialog, shown without
// its modal loop.
std::unique_ptr<TAdd_IntegralForm> levelDialogOn(TSetIntegralForm &levels)
{
    // The dialog edits through the data source of `levels`, so `levels` has to outlive it. The
    // tests declare the level dialog after the levels form, which destroys it first.
    std::unique_ptr<TAdd_IntegralForm> form(CreateForm<TAdd_IntegralForm>());
    form->setLevels(levels.DataSource1);
    form->show();
    return form;
}

// Returns void because the ASSERT macros need that. A failed ASSERT leaves only this helper; the
// calling test is marked as failed but runs on.
void typeValue(TAdd_IntegralForm &form, const char *text)
{
    // Typed as a user does: in the active dialog, the box focused.
    form.activateWindow();
    // Keyboard focus belongs to the active window, so the focus check below could fail if
    // activation were not awaited.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.KzDBCurrencyEdit1->setFocus();
    ASSERT_TRUE(form.KzDBCurrencyEdit1->hasFocus());
    // The old text is removed first, so the typed digits replace it: "50" typed over 100 gives 50
    // and not a mix of both numbers.
    form.KzDBCurrencyEdit1->selectAll();
    QTest::keyClick(form.KzDBCurrencyEdit1, Qt::Key_Delete);
    QTest::keyClicks(form.KzDBCurrencyEdit1, QString::fromLatin1(text));
}

} // namespace

// OK hands the table back; every other close leaves the stored text as it
// came in.
TEST(SetIntegralForm, OkStoresTheTableAndAnyOtherCloseKeepsTheStoredText)
{
    // Declared ahead of the dialogs, so it covers the whole test and its list can be checked at
    // the end.
    ShownMessages messages;
    const QString stored = threeLevels();
    {
        // OK without an edit must give back exactly the same text, so decoding and encoding again
        // may not change anything.
        auto form = shownIntegralForm(stored);
        form->Button_OK->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->IntegralXMLData, stored);
    }
    // false stands for reject(), true for the close box.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        auto form = shownIntegralForm(stored);
        ASSERT_TRUE(locateIntegral(form->ClientDataSet1, kB));
        form->Button_Delete->click();
        EXPECT_EQ(form->ClientDataSet1.RecordCount(), 2);
        // close() returns bool and reject() returns nothing, so the cast to void gives both
        // branches of the conditional the same type.
        closeBox ? void(form->close()) : form->reject();
        EXPECT_EQ(form->IntegralXMLData, stored);
    }
    {
        auto form = shownIntegralForm(stored);
        ASSERT_TRUE(locateIntegral(form->ClientDataSet1, kB));
        form->Button_Delete->click();
        form->Button_OK->click();
        // The deleted level was the default one. No other level takes over that role, so both
        // remaining rows show a minus.
        EXPECT_EQ(defaults(form->IntegralXMLData), "A- C- ");
    }
    {
        // Empty text opens as an empty table. OK then stores an encoded table without rows, which
        // is itself not an empty string.
        auto form = shownIntegralForm(QString());
        EXPECT_TRUE(form->ClientDataSet1.IsEmpty());
        form->Button_OK->click();
        EXPECT_EQ(defaults(form->IntegralXMLData), "");
        EXPECT_FALSE(form->IntegralXMLData.isEmpty());
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'|').toStdString();
}

// Add opens the level dialog on a new level (a GUID, not default, value 1);
// Cancel there drops it. The 21st level is refused with the message until
// one is deleted.
TEST(SetIntegralForm, AddsUpToTwentyLevels)
{
    ShownMessages messages;
    auto form = shownIntegralForm(QString());
    KzDataSet &levels = form->ClientDataSet1;
    {
        // The watch has to be in place before the click: the level dialog runs modally inside
        // click(), so only the callback can close it. Here KzButton2 cancels; KzButton1, used
        // further down, accepts.
        auto watch = whenModalShows<TAdd_IntegralForm>([](TAdd_IntegralForm *d) { d->KzButton2->click(); });
        form->Button_Add->click();
        EXPECT_TRUE(levels.IsEmpty());
    }
    // Each pass arms its own watch and accepts one level, which fills the table exactly to the
    // limit.
    for (int i = 0; i < KzIntegralLevels::MaxLevels; ++i) {
        auto watch = whenModalShows<TAdd_IntegralForm>([](TAdd_IntegralForm *d) { d->KzButton1->click(); });
        form->Button_Add->click();
    }
    ASSERT_EQ(levels.RecordCount(), KzIntegralLevels::MaxLevels);
    levels.Last();
    // 36 characters are a GUID without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(levels.FieldByName(QStringLiteral("ID")).AsString().size(), 36);
    EXPECT_FALSE(levels.FieldByName(QStringLiteral("IsDefault")).AsBoolean());
    EXPECT_DOUBLE_EQ(levels.FieldByName(QStringLiteral("IntegralValue")).AsFloat(), 1.0);
    EXPECT_TRUE(messages.shown.isEmpty());

    bool opened = false;
    {
        // The dialog is expected not to open. If it did, the callback would record that and cancel
        // it, so the test would fail instead of hanging in the modal loop.
        auto watch = whenModalShows<TAdd_IntegralForm>([&opened](TAdd_IntegralForm *d) {
            opened = true;
            d->KzButton2->click();
        });
        form->Button_Add->click();
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(levels.RecordCount(), KzIntegralLevels::MaxLevels);
    ASSERT_EQ(messages.shown, QStringList{kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_Max"))});
    // The comparison above would also hold if both texts were empty, so the message is checked for
    // content as well.
    EXPECT_FALSE(messages.shown.first().isEmpty());

    // Takes the current row away, which leaves one place free; the next Add is accepted and brings
    // the count back to MaxLevels.
    form->Button_Delete->click();
    {
        auto watch = whenModalShows<TAdd_IntegralForm>([](TAdd_IntegralForm *d) { d->KzButton1->click(); });
        form->Button_Add->click();
    }
    EXPECT_EQ(levels.RecordCount(), KzIntegralLevels::MaxLevels);
    form->Button_OK->click();
    KzDataSet stored;
    KzIntegralLevels::decode(form->IntegralXMLData, stored);
    EXPECT_EQ(stored.RecordCount(), KzIntegralLevels::MaxLevels);
}

// Ticking the default on one level clears it on the others; unticking leaves
// no default level.
TEST(Add_IntegralForm, TheTickedLevelIsTheOnlyDefault)
{
    ShownMessages messages;
    auto form = shownIntegralForm(threeLevels());
    // Level C starts unticked while B is the default, so ticking C must also change a row the
    // dialog is not showing.
    ASSERT_TRUE(locateIntegral(form->ClientDataSet1, kC));
    {
        auto level = levelDialogOn(*form);
        EXPECT_FALSE(level->KzDBCheckBox1->isChecked());
        level->KzDBCheckBox1->click();
        level->KzButton1->click();
        EXPECT_FALSE(level->isVisible());
    }
    // Located again so that the second dialog does not depend on where the first one left the
    // cursor.
    ASSERT_TRUE(locateIntegral(form->ClientDataSet1, kC));
    {
        auto level = levelDialogOn(*form);
        // Only the value changes this time, from 100 to 50; the default set by the first dialog
        // has to survive this second edit.
        typeValue(*level, "50");
        level->KzButton1->click();
    }
    form->Button_OK->click();
    EXPECT_EQ(defaults(form->IntegralXMLData), "A- B- C+ ");
    KzDataSet stored;
    KzIntegralLevels::decode(form->IntegralXMLData, stored);
    ASSERT_TRUE(locateIntegral(stored, kC));
    EXPECT_DOUBLE_EQ(stored.FieldByName(QStringLiteral("IntegralValue")).AsFloat(), 50.0);

    // Reopened from the stored text, so the tick seen below comes from what OK saved and not from
    // the first form's table.
    auto again = shownIntegralForm(form->IntegralXMLData);
    ASSERT_TRUE(locateIntegral(again->ClientDataSet1, kC));
    {
        auto level = levelDialogOn(*again);
        EXPECT_TRUE(level->KzDBCheckBox1->isChecked());
        level->KzDBCheckBox1->click();
        level->KzButton1->click();
    }
    again->Button_OK->click();
    EXPECT_EQ(defaults(again->IntegralXMLData), "A- B- C- ");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'|').toStdString();
}

// Cancel, and every close but OK, give an edited level its old values back.
TEST(Add_IntegralForm, CancelGivesAnEditedLevelItsOldValuesBack)
{
    ShownMessages messages;
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        auto form = shownIntegralForm(threeLevels());
        ASSERT_TRUE(locateIntegral(form->ClientDataSet1, kA));
        {
            auto level = levelDialogOn(*form);
            typeValue(*level, "7");
            level->KzDBCheckBox1->click();
            // The typed value is in the shared row before the dialog closes, so Cancel has to undo
            // it and cannot simply skip a save.
            EXPECT_DOUBLE_EQ(form->ClientDataSet1.FieldByName(QStringLiteral("IntegralValue")).AsFloat(), 7.0);
            closeBox ? void(level->close()) : level->KzButton2->click();
        }
        ASSERT_TRUE(locateIntegral(form->ClientDataSet1, kA));
        EXPECT_DOUBLE_EQ(form->ClientDataSet1.FieldByName(QStringLiteral("IntegralValue")).AsFloat(), 1.0);
        form->Button_OK->click();
        // Comparing the whole text covers the other rows too: B must still be the default although
        // A was ticked for a while.
        EXPECT_EQ(form->IntegralXMLData, threeLevels());
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'|').toStdString();
}

// The value box takes no value below 0: a minus sign cannot be typed, and a
// negative value that got into the row keeps the dialog open with the focus
// in the box, without a message.
TEST(Add_IntegralForm, AValueBelowZeroIsRefusedInTheBox)
{
    ShownMessages messages;
    auto form = shownIntegralForm(threeLevels());
    ASSERT_TRUE(locateIntegral(form->ClientDataSet1, kA));
    auto level = levelDialogOn(*form);
    // Only the minus sign is dropped. The digit after it is accepted, so the box and the row both
    // hold 3.
    typeValue(*level, "-3");
    EXPECT_EQ(level->KzDBCurrencyEdit1->text(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(form->ClientDataSet1.FieldByName(QStringLiteral("IntegralValue")).AsFloat(), 3.0);

    // Written straight into the row, since the keyboard cannot produce a negative value in the
    // box.
    form->ClientDataSet1.FieldByName(QStringLiteral("IntegralValue")).setValue(-2.0);
    level->KzButton1->click();
    EXPECT_TRUE(level->isVisible());
    EXPECT_TRUE(level->KzDBCurrencyEdit1->property("invalid").toBool());
    EXPECT_EQ(QApplication::focusWidget(), level->KzDBCurrencyEdit1);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'|').toStdString();

    // Zero is the lowest value allowed. Typing it clears the invalid mark, and OK then closes the
    // dialog.
    typeValue(*level, "0");
    EXPECT_FALSE(level->KzDBCurrencyEdit1->property("invalid").toBool());
    level->KzButton1->click();
    EXPECT_FALSE(level->isVisible());
    form->Button_OK->click();
    KzDataSet stored;
    KzIntegralLevels::decode(form->IntegralXMLData, stored);
    ASSERT_TRUE(locateIntegral(stored, kA));
    EXPECT_DOUBLE_EQ(stored.FieldByName(QStringLiteral("IntegralValue")).AsFloat(), 0.0);
}

TEST(SetIntegralForm, ShowsItsCaptionsWithTheLargestValueFirst)
{
    ShownMessages messages;
    auto form = shownIntegralForm(threeLevels());
    form->resize(380, 300);
    EXPECT_EQ(form->windowTitle(), kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_Caption")));
    EXPECT_EQ(form->Button_Add->text(), kzUiText(QStringLiteral("SystemOptionsForm_SetIntegralForm_Add")));
    KzGridModel *model = form->KzGrid1->model();
    // Row 0 shows 100 although the table's first row holds 1, so the grid orders by value and not
    // by table position.
    EXPECT_EQ(model->index(0, 0).data().toDouble(), 100.0);
    kzGrabWidget(form.get(), QStringLiteral("SetIntegralForm"));

    // B is the default level, which is why the check box is expected to be ticked below.
    ASSERT_TRUE(locateIntegral(form->ClientDataSet1, kB));
    auto level = levelDialogOn(*form);
    EXPECT_EQ(level->windowTitle(), kzUiText(QStringLiteral("SystemOptionsForm_Add_IntegralForm_Caption")));
    EXPECT_TRUE(level->KzDBCheckBox1->isChecked());
    // The dialog takes its fixed size once its layout has run.
    QApplication::processEvents();
    EXPECT_LT(level->height(), 200);
    kzGrabWidget(level.get(), QStringLiteral("Add_IntegralForm"));
    level->KzButton2->click();
}
