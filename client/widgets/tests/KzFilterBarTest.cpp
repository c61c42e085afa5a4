#include "client/widgets/KzFilterBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "client/core/KzClientPeriods.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/tests/LookupTestSupport.h"

namespace {

// A window with the usual bar: state, dates with their period, keyword and
// search, built as a module window builds it.
struct FilterWindow
{
    QWidget window;
    KzFilterBar bar;
    QComboBox *state = kzNewNamed<QComboBox>(&window, "ed_State");
    TKzDateEdit *from = kzNewNamed<TKzDateEdit>(&window, "ed_From");
    TKzDateEdit *to = kzNewNamed<TKzDateEdit>(&window, "ed_To");
    QComboBox *period = kzNewNamed<QComboBox>(&window, "KzComboBox3");
    QLineEdit *keyword = kzNewNamed<QLineEdit>(&window, "ed_Search");
    QPushButton *search = kzNewNamed<QPushButton>(&window, "bn_Search");
    QHBoxLayout *row = nullptr;

    FilterWindow()
    {
        row = bar.build(&window,
                        {
                            {KzFilterPart::State, state, "Label_State"},
                            {KzFilterPart::From, from, "Label_From"},
                            {KzFilterPart::To, to, "Label_To"},
                            {KzFilterPart::Period, period},
                            {KzFilterPart::Keyword, keyword, "Label_Search", 1},
                            {KzFilterPart::Search, search},
                        });
        window.setLayout(row);
        for (int i = 0; i < 10; ++i)
            period->addItem(QString::number(i));
    }
};

// The object names of a row's items left to right, "*" after one that
// stretches, "stretch" for empty room.
QStringList filterRowNames(QHBoxLayout *row)
{
    QStringList names;
    for (int i = 0; i < row->count(); ++i) {
        QWidget *w = row->itemAt(i)->widget();
        names << (w ? w->objectName() + (row->stretch(i) ? QStringLiteral("*") : QString())
                    : QStringLiteral("stretch"));
    }
    return names;
}

} // namespace

TEST(KzFilterBar, LaysOutEachBoxAfterItsCaptionInTheOrderGiven)
{
    FilterWindow w;
    EXPECT_EQ(filterRowNames(w.row),
              (QStringList{"Label_State", "ed_State", "Label_From", "ed_From", "Label_To", "ed_To", "KzComboBox3",
                           "Label_Search", "ed_Search*", "bn_Search"}));
    ASSERT_EQ(w.bar.captions().size(), 4);
    EXPECT_EQ(w.bar.captions().at(3)->objectName(), QStringLiteral("Label_Search"));
    EXPECT_EQ(w.bar.box(KzFilterPart::Period), w.period);
    EXPECT_EQ(w.bar.box(KzFilterPart::User), nullptr);

    // The captions take the window's UI texts by their names.
    w.bar.setCaptions(QStringLiteral("ExpenseManagerForm_"));
    EXPECT_EQ(w.bar.captions().at(1)->text(), kzUiText(QStringLiteral("ExpenseManagerForm_Label_From")));
    EXPECT_FALSE(w.bar.captions().at(1)->text().isEmpty());

    // A bar whose boxes take their room leaves the rest empty when asked.
    QWidget other;
    KzFilterBar trailing;
    QHBoxLayout *row = trailing.build(&other, {{KzFilterPart::Search, new QPushButton(&other)}}, true);
    EXPECT_EQ(row->count(), 2);
    EXPECT_NE(row->itemAt(1)->spacerItem(), nullptr);
    delete row;
}

TEST(KzFilterBar, TheButtonAndReturnInTheKeywordSearchAndAPickedPeriodRunsItsChange)
{
    FilterWindow w;
    int searches = 0;
    int periods = 0;
    w.bar.onSearch(&w.window, [&searches] { ++searches; });
    w.bar.onPeriod(&w.window, [&periods] { ++periods; });
    w.search->click();
    EXPECT_EQ(searches, 1);
    QTest::keyClick(w.keyword, Qt::Key_Return);
    EXPECT_EQ(searches, 2);
    // Setting the index from code is not the user's pick.
    w.period->setCurrentIndex(2);
    EXPECT_EQ(periods, 0);
    Q_EMIT w.period->activated(2);
    EXPECT_EQ(periods, 1);
    // Return in another box searches nothing.
    QTest::keyClick(w.state, Qt::Key_Return);
    EXPECT_EQ(searches, 2);
}

TEST(KzFilterBar, ThePeriodSetsBothDatesFromTheServerDateOnceLoggedIn)
{
    FilterWindow w;
    const QDate before(2020, 1, 1);
    w.from->setDate(before);
    w.to->setDate(before);
    // Before a login there are no periods: the dates stay.
    w.period->setCurrentIndex(4);
    w.bar.periodChange();
    EXPECT_EQ(w.from->date(), before);

    LookupWorkstation station;
    station.loginAsSystem();
    ASSERT_NE(DM_ClientForm, nullptr);
    for (int index : {0, 4, 7}) {
        SCOPED_TRACE(index);
        QDate start, end;
        KzClientPeriods::range(index, DM_ClientForm->GetDate(), start, end);
        w.period->setCurrentIndex(index);
        w.bar.periodChange();
        EXPECT_EQ(w.from->date(), start);
        EXPECT_EQ(w.to->date(), end);
    }
    // An index past the periods leaves the dates as they were.
    w.from->setDate(before);
    w.to->setDate(before);
    w.period->setCurrentIndex(9);
    w.bar.periodChange();
    EXPECT_EQ(w.from->date(), before);
    EXPECT_EQ(w.to->date(), before);
}
