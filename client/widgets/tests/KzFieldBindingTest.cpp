/*
 * Tests the binding between one editor widget and one field of a data source, in both directions.
 * A table of editor kinds runs through the same steps: show the row, change it as a user would,
 * post, move to a null row. The other tests cover refused input, a read-only or detached dataset,
 * writes from code, and a dialog's cancel. Dataset, source and editors are declared before the
 * bindings that point at them, so the bindings are destroyed first.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "client/core/KzDataSource.h"
#include "client/widgets/KzFieldBinding.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzWallClock.h"

namespace {

// Row 1 has a value in every field and row 2 is null throughout, so one move to the next record
// tests how nulls are shown. The 15000 money units show as 1.5, as 10000 units make one.
KzDataPacket customers()
{
    KzDataPacket p;
    p.fields = {{"Cust_Name", KzFieldType::String, 10},  {"Cust_Memo", KzFieldType::Memo},
                {"Cust_RegTime", KzFieldType::DateTime}, {"Cust_Active_Start", KzFieldType::DateTime},
                {"Cust_Demand1", KzFieldType::Boolean},  {"Cust_Integral", KzFieldType::Currency},
                {"Cust_Rate", KzFieldType::String, 20}};
    // The 09:30 is there to be left out by the date editor's format and shown by the date-time
    // editor's.
    const QDateTime t = kzWallClock(QDate(2010, 8, 25), QTime(9, 30));
    p.rows = {
        {"甲", "第一行\n第二行", t, t, true, QVariant::fromValue(KzMoney::fromUnits(15000)), "A"},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    return p;
}

// One editor kind with the field it is bound to. The expected texts are UTF-8 literals, so they
// are read with fromUtf8 when compared.
struct EditorCase
{
    const char *field;
    // Gives a new widget without a parent; the loop takes ownership of it.
    std::function<QWidget *()> make;
    const char *shownFirst;                    // the editor's text on row 1
    std::function<void(QWidget *)> userChange; // what the user does
    // Reads the field back as text. It is a function because the amount is read through AsCurrency
    // and the other cases through AsString.
    std::function<QString(const KzField &)> stored;
    const char *expected;
};

// Chinese text arrives through the input method, as a commit.
void commitText(QWidget *w, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
}

QString editorText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        return e->toPlainText();
    if (auto *e = qobject_cast<QTextEdit *>(w))
        return e->toPlainText();
    // Also takes a QDateEdit, which derives from QDateTimeEdit.
    if (auto *e = qobject_cast<QDateTimeEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<QCheckBox *>(w))
        return e->isChecked() ? "checked" : "unchecked";
    if (auto *e = qobject_cast<QComboBox *>(w))
        return e->currentText();
    // A widget of another kind reads as empty, which the null-row check would accept, so a new
    // editor kind in the table needs its own branch here.
    return {};
}

} // namespace

TEST(KzFieldBinding, EditorsShowTheFieldAndWriteBack)
{
    auto asString = [](const KzField &f) { return f.AsString(); };
    // clang-format off
    const EditorCase cases[] = {
        {"Cust_Name", [] { return new QLineEdit; }, "甲",
         [](QWidget *w) { QTest::keyClicks(w, "xy"); }, asString, "甲xy"},
        {"Cust_Memo", [] { return new QPlainTextEdit; }, "第一行\n第二行",
         [](QWidget *w) { static_cast<QPlainTextEdit *>(w)->setPlainText("新备注"); }, asString, "新备注"},
        {"Cust_Memo", [] { return new QTextEdit; }, "第一行\n第二行",
         [](QWidget *w) { static_cast<QTextEdit *>(w)->setPlainText("<b>不是格式</b>"); }, asString, "<b>不是格式</b>"},
        {"Cust_RegTime",
         [] { auto *e = new QDateEdit; e->setDisplayFormat("yyyy-MM-dd"); return e; }, "2010-08-25",
         [](QWidget *w) { static_cast<QDateEdit *>(w)->setDate(QDate(2011, 2, 3)); }, asString, "2011-02-03"},
        {"Cust_Active_Start",
         [] { auto *e = new QDateTimeEdit; e->setDisplayFormat("yyyy-MM-dd HH:mm"); return e; }, "2010-08-25 09:30",
         [](QWidget *w) { static_cast<QDateTimeEdit *>(w)->setDateTime(kzWallClock(QDate(2011, 2, 3), QTime(14, 5))); },
         asString, "2011-02-03 14:05:00"},
        {"Cust_Demand1", [] { return new QCheckBox; }, "checked",
         [](QWidget *w) { static_cast<QCheckBox *>(w)->setChecked(false); }, asString, "False"},
        {"Cust_Integral", [] { return new QLineEdit; }, "1.5",
         [](QWidget *w) { auto *e = static_cast<QLineEdit *>(w); e->clear(); QTest::keyClicks(e, "-2.25"); },
         [](const KzField &f) { return f.AsCurrency().toString(); }, "-2.25"},
        {"Cust_Rate", [] { auto *c = new QComboBox; c->addItems({"A", "B", "C"}); return c; }, "A",
         [](QWidget *w) { static_cast<QComboBox *>(w)->setCurrentIndex(2); }, asString, "C"},
        {"Cust_Rate", [] { auto *c = new QComboBox; c->setEditable(true); return c; }, "A",
         [](QWidget *w) { static_cast<QComboBox *>(w)->setCurrentText("自定义"); }, asString, "自定义"},
    };
    // clang-format on
    for (const EditorCase &c : cases) {
        // A new dataset for each case keeps ChangeCount at 1 below: the count covers this case's
        // change alone.
        KzDataSet ds;
        ds.setData(customers());
        KzDataSource source(&ds);
        std::unique_ptr<QWidget> editor(c.make());
        KzFieldBinding binding(editor.get(), &source, QString::fromLatin1(c.field), nullptr);
        QSignalSpy errors(&binding, &KzFieldBinding::errorOccurred);
        EXPECT_EQ(editorText(editor.get()), QString::fromUtf8(c.shownFirst)) << c.field;

        c.userChange(editor.get());
        // The test does not call Edit itself; the binding has to open the edit when the editor
        // changes.
        EXPECT_EQ(ds.State(), KzDataSetState::Edit) << c.field;
        EXPECT_EQ(c.stored(ds.FieldByName(c.field)), QString::fromUtf8(c.expected)) << c.field;
        ds.Post();
        EXPECT_EQ(ds.ChangeCount(), 1) << c.field;

        // The editor follows the current row; on the second row every field is null.
        ds.Next();
        // Trimmed because an editor may show a null as blanks. A check box has no such text and
        // reads as unchecked.
        const QString nullShown = editorText(editor.get()).trimmed();
        EXPECT_TRUE(nullShown.isEmpty() || nullShown == "unchecked") << c.field << " shows " << qPrintable(nullShown);
        EXPECT_EQ(ds.State(), KzDataSetState::Browse) << c.field; // showing a row is no change
        EXPECT_EQ(errors.count(), 0) << c.field;
    }
}

TEST(KzFieldBinding, RefusalsAreReportedAndTheEditorReverts)
{
    KzDataSet ds;
    ds.setData(customers());
    KzDataSource source(&ds);
    QLineEdit money, name;
    KzFieldBinding moneyBinding(&money, &source, "Cust_Integral", nullptr);
    KzFieldBinding nameBinding(&name, &source, "Cust_Name", nullptr);
    QSignalSpy moneyErrors(&moneyBinding, &KzFieldBinding::errorOccurred);
    QSignalSpy nameErrors(&nameBinding, &KzFieldBinding::errorOccurred);
    // The limit comes from the field's size of 10 in customers().
    EXPECT_EQ(name.maxLength(), 10);

    // Half-typed amounts are kept in the editor until the user leaves it.
    money.clear();
    // A lone minus can still become an amount such as -2.25, so nothing is reported yet. With the
    // x behind it that is no longer possible, and leaving the editor reports it once.
    QTest::keyClicks(&money, "-");
    EXPECT_EQ(moneyErrors.count(), 0);
    QTest::keyClicks(&money, "x");
    // Sent by hand, as the test does not move the keyboard focus.
    Q_EMIT money.editingFinished();
    EXPECT_EQ(moneyErrors.count(), 1);
    // The refused text gives way to what the field holds.
    EXPECT_EQ(money.text(), ds.FieldByName("Cust_Integral").AsString());
    ds.Cancel();
    EXPECT_EQ(money.text(), "1.5"); // a cancel shows the row as it was

    // A read-only dataset refuses the edit; the editor shows the field again.
    ds.setReadOnly(true);
    QTest::keyClicks(&name, "z");
    // The refusal comes with the key press, without waiting for the user to leave the editor.
    EXPECT_EQ(nameErrors.count(), 1);
    EXPECT_EQ(name.text(), QStringLiteral("甲"));
    EXPECT_EQ(ds.State(), KzDataSetState::Browse);

    // Detached, the editor is empty; re-attached it shows the row again.
    ds.setReadOnly(false);
    // The binding stays on the source while the source loses its dataset, so the same binding
    // serves again when ds comes back.
    source.setDataSet(nullptr);
    EXPECT_TRUE(name.text().isEmpty());
    source.setDataSet(&ds);
    EXPECT_EQ(name.text(), QStringLiteral("甲"));

    // Writes from code show at once in the editor.
    ds.Edit();
    ds.FieldByName("Cust_Name").setAsString("由代码");
    EXPECT_EQ(name.text(), QStringLiteral("由代码"));

    QWidget notAnEditor;
    // The constructor itself refuses a widget it cannot bind, so no binding object is left
    // afterwards.
    EXPECT_THROW(KzFieldBinding(&notAnEditor, &source, "Cust_Name", nullptr), KzError);
}

TEST(KzFieldBinding, DialogOnAGridRowLeavesNothingBehindOnCancel)
{
    // The caller appends a row and shows a dialog bound to it; Cancel discards
    // every unsaved change, OK posts.
    KzDataSet ds;
    ds.setData(customers());
    KzDataSource source(&ds);
    QLineEdit name;
    QCheckBox demand;
    KzFieldBinding nameBinding(&name, &source, "Cust_Name", nullptr);
    KzFieldBinding demandBinding(&demand, &source, "Cust_Demand1", nullptr);

    ds.Append();
    EXPECT_TRUE(name.text().isEmpty());
    commitText(&name, QStringLiteral("新客户"));
    demand.setChecked(true);
    EXPECT_EQ(ds.FieldByName("Cust_Name").AsString(), QStringLiteral("新客户"));
    // The appended row was never posted, yet CancelUpdates has to drop it together with the values
    // typed into it.
    ds.CancelUpdates();
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(name.text(), QStringLiteral("甲")); // back on the row that was current
    EXPECT_TRUE(demand.isChecked());

    ds.Edit();
    // A commit inserts at the cursor, so without the clear the old name would stay beside the new
    // one.
    name.clear();
    commitText(&name, QStringLiteral("丙"));
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 1);
    // One changed record counts as 1 in ChangeCount but gives more than one delta row; the new
    // value stands in the row at index 1.
    EXPECT_EQ(ds.Delta().rows.value(1).values.value(0).toString(), QStringLiteral("丙"));
}
