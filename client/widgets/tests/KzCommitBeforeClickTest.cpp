// A date typed into a dialog's date box reaches its field before OK runs,
// however OK is pressed: its key letter, Enter, a tool button that takes no
// focus. A text the box refuses stops OK with the box's message; so does an
// amount with more decimals than its box takes.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "client/core/KzDataSource.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"
#include "client/widgets/tests/GridTestSupport.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"
#include "common/types/KzWallClock.h"

namespace {

// A dialog with a bound date box and another box; OK and a tool button
// note what the field held when they ran.
class DateOkDialog : public TSetForm
{
public:
    KzDataSet data;
    KzDataSource source;
    TKzDBDateEdit *box = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *ok = nullptr;
    QToolButton *tool = nullptr;
    QVariantList seenByOk;

    DateOkDialog()
    {
        KzDataPacket p;
        p.fields = {{"Cust_NextTime", KzFieldType::DateTime}};
        p.rows = {{kzWallClock(QDate(2027, 2, 1), QTime(0, 0))}};
        data.setData(p);
        source.setDataSet(&data);
        auto *layout = new QVBoxLayout(this);
        box = new TKzDBDateEdit(this);
        box->setDataBinding(&source, QStringLiteral("Cust_NextTime"));
        other = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("确定(&O)"), this);
        ok->setDefault(true);
        tool = new QToolButton(this);
        tool->setText(QStringLiteral("保存"));
        tool->setFocusPolicy(Qt::NoFocus);
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(other), static_cast<QWidget *>(ok),
                           static_cast<QWidget *>(tool)})
            layout->addWidget(w);
        const auto note = [this] { seenByOk << data.valueAt(0, 0); };
        connect(ok, &QPushButton::clicked, this, note);
        connect(tool, &QToolButton::clicked, this, note);
    }
};

QVariant day(int y, int m, int d)
{
    return kzWallClock(QDate(y, m, d), QTime(0, 0));
}

} // namespace

TEST(KzCommitBeforeClick, TypedDateReachesTheFieldBeforeOkRunsHoweverOkIsPressed)
{
    enum Press { AltO, Enter, ToolButton };
    const struct
    {
        const char *name;
        const char *typed;
        Press press;
        QVariantList seenByOk; // empty: OK did not run
        bool refused;
    } cases[] = {
        {"key letter", "2027-03-03", AltO, {day(2027, 3, 3)}, false},
        {"Enter", "20270303", Enter, {day(2027, 3, 3)}, false},
        {"tool button without focus", "2027-03-03", ToolButton, {day(2027, 3, 3)}, false},
        {"emptied, key letter", "", AltO, {QVariant()}, false},
        {"refused, key letter", "abc", AltO, {}, true},
        {"refused, Enter", "abc", Enter, {}, true},
        {"refused, tool button", "abc", ToolButton, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorRecorder errors;
        DateOkDialog dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.box->setFocus();
        dialog.box->selectAll();
        if (*c.typed)
            QTest::keyClicks(dialog.box, QString::fromUtf8(c.typed));
        else
            QTest::keyClick(dialog.box, Qt::Key_Delete);
        switch (c.press) {
        case AltO: QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier); break;
        case Enter: QTest::keyClick(dialog.box, Qt::Key_Return); break;
        case ToolButton: QTest::mouseClick(dialog.tool, Qt::LeftButton); break;
        }
        // a key letter presses its button as a click shown on screen: shortly
        for (int i = 0; i < 20 && dialog.seenByOk.isEmpty(); ++i)
            QTest::qWait(20);
        EXPECT_EQ(dialog.seenByOk, c.seenByOk);
        EXPECT_EQ(errors.errors.size(), c.refused ? 1 : 0) << errors.errors.join(u' ').toStdString();
        if (c.refused) {
            // the record keeps its date, the box shows it and keeps the focus
            EXPECT_EQ(dialog.data.valueAt(0, 0), day(2027, 2, 1));
            EXPECT_EQ(dialog.box->text(), QStringLiteral("2027-02-01"));
            EXPECT_TRUE(dialog.box->hasFocus());
        }
        // nothing lands in the record afterwards, when the focus leaves
        const QVariant saved = dialog.data.valueAt(0, 0);
        dialog.other->setFocus();
        EXPECT_EQ(dialog.data.valueAt(0, 0), saved);
    }
}

// An amount with more decimals than its box takes waits for the box to be
// left; OK's key letter reports it first and does not run, and the message
// is shown even where the window does not show the box's errors itself.
TEST(KzCommitBeforeClick, AnAmountWithTooManyDecimalsStopsOkWithItsMessage)
{
    ErrorRecorder errors;
    TSetForm dialog;
    KzDataSet data;
    KzDataPacket p;
    p.fields = {{"Product_Cost", KzFieldType::Currency}};
    p.rows = {{QVariant::fromValue(KzMoney::fromUnits(15000))}};
    data.setData(p);
    KzDataSource source(&data);
    auto *layout = new QVBoxLayout(&dialog);
    auto *money = new TKzDBCurrencyEdit(&dialog);
    money->setDataBinding(&source, QStringLiteral("Product_Cost"));
    money->RefusesExtraDecimals = true;
    money->ApplyMoneyFormat(2, QString(), QString());
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), &dialog);
    layout->addWidget(money);
    layout->addWidget(ok);
    int okRuns = 0;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&okRuns] { ++okRuns; });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    money->setFocus();
    money->selectAll();
    QTest::keyClicks(money, QStringLiteral("1.23456"));
    QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(okRuns, 0);
    ASSERT_EQ(errors.errors.size(), 1);
    EXPECT_TRUE(errors.errors[0].contains(QStringLiteral("1.23456"))) << errors.errors[0].toStdString();
    // an amount the box takes: OK runs with it
    money->setFocus();
    money->selectAll();
    QTest::keyClicks(money, QStringLiteral("2.5"));
    QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
    for (int i = 0; i < 20 && okRuns == 0; ++i)
        QTest::qWait(20);
    EXPECT_EQ(okRuns, 1);
    EXPECT_EQ(data.valueAt(0, 0).value<KzMoney>(), KzMoney::fromUnits(25000));
    EXPECT_EQ(errors.errors.size(), 1);
}
