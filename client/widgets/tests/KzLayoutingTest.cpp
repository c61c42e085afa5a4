/*
 * Checks the layouts that Row, Column, Grid, Form and group build from a nested description of
 * widgets, captions, gaps and breaks. A test makes its widgets, hands them to a description, and
 * has that attached to a window or created for the caller to add. It then reads the outcome back
 * from the Qt layout itself: box layouts as a list of strings from layoutItemsOf, grids cell by
 * cell through layoutCellOf. Object names tie the two halves together, as captions made by the
 * layout are mostly looked up by name.
 */
#include "client/widgets/KzLayouting.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "client/testsupport/QStringPrinter.h"

using namespace KzLayouting;

namespace {

// With a null owner the edit starts without a parent. Tests use that to show that the layout gives
// it one; elsewhere the window or container owns it from the start.
QLineEdit *layoutEdit(QWidget *owner, const char *name)
{
    auto *e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Where a widget sits in a grid: row, column, row span, column span.
struct LayoutCell
{
    // These defaults match no real cell, so a widget that is missing from the grid fails the
    // comparison instead of passing for one at row 0, column 0.
    int row = -1, column = -1, rows = 0, columns = 0;
    bool operator==(const LayoutCell &) const = default;
};

LayoutCell layoutCellOf(QGridLayout *grid, QWidget *widget)
{
    LayoutCell c;
    // indexOf looks only at the grid's own items. A widget inside a nested layout or group box
    // gives -1, and the cell keeps its defaults.
    const int index = grid->indexOf(widget);
    if (index >= 0)
        grid->getItemPosition(index, &c.row, &c.column, &c.rows, &c.columns);
    return c;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in LayoutCell's namespace.
// Without it a failed comparison would print the cell as raw bytes.
void PrintTo(const LayoutCell &c, std::ostream *os)
{
    *os << "(" << c.row << "," << c.column << " span " << c.rows << "x" << c.columns << ")";
}

// The names of a box layout's items in order: a widget's object name,
// "stretch:<factor>", "space:<size>", "layout".
QStringList layoutItemsOf(QBoxLayout *box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i) {
        QLayoutItem *item = box->itemAt(i);
        // A stretch factor set on a widget is appended to its name, as in "ed_Search*1". Stretches
        // and fixed spaces are both spacer items, so they are told apart by whether they expand,
        // not by their factor: Stretch{} has factor 0 and must still read "stretch:0".
        if (item->widget())
            names << item->widget()->objectName() + (box->stretch(i) ? QStringLiteral("*%1").arg(box->stretch(i)) : "");
        else if (item->layout())
            names << QStringLiteral("layout");
        else if (item->spacerItem() && item->expandingDirections())
            names << QStringLiteral("stretch:%1").arg(box->stretch(i));
        else if (item->spacerItem())
            names << QStringLiteral("space:%1")
                         .arg(box->direction() == QBoxLayout::LeftToRight ? item->sizeHint().width()
                                                                          : item->sizeHint().height());
    }
    return names;
}

} // namespace

TEST(KzLayouting, ARowHoldsItsItemsInOrderWithCaptionsNamedAndStretchWhereSaid)
{
    QWidget window;
    QLineEdit *from = layoutEdit(&window, "ed_From");
    QLineEdit *keyword = layoutEdit(&window, "ed_Search");
    auto *search = new QPushButton(&window);
    search->setObjectName(QStringLiteral("bn_Search"));

    // Five entries give seven layout items, because each Field adds a caption and its widget. The
    // factor given to keyword lands on the edit alone and not on its caption.
    const QList<QLabel *> captions = Row{
        Field("Label_From", from), Space{10}, Field("Label_Search", stretch(keyword, 1)), search,
        Stretch{2}}.attachTo(&window);

    // The cast gives null both when the window got no layout and when it got another kind, so the
    // assertion covers both before the layout is used.
    auto *row = qobject_cast<QHBoxLayout *>(window.layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(
        layoutItemsOf(row),
        (QStringList{"Label_From", "ed_From", "space:10", "Label_Search", "ed_Search*1", "bn_Search", "stretch:2"}));
    // The captions it made come back in order, named after their items,
    // owned by the window and without a text yet (InitUI gives it).
    ASSERT_EQ(captions.size(), 2);
    EXPECT_EQ(captions[0]->objectName(), QStringLiteral("Label_From"));
    EXPECT_EQ(captions[1]->objectName(), QStringLiteral("Label_Search"));
    EXPECT_EQ(captions[0]->parentWidget(), &window);
    EXPECT_TRUE(captions[0]->text().isEmpty());
    // A lookup by object name must return the very label that attachTo returned, not a second one
    // of the same name.
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label_Search")), captions[1]);
}

TEST(KzLayouting, AGridPlacesFieldsInTwoCellsAndStartsARowAtEachBreak)
{
    QWidget window;
    QLineEdit *price = layoutEdit(&window, "Price");
    QLineEdit *agio = layoutEdit(&window, "Agio");
    QLineEdit *memo = layoutEdit(&window, "Memo");
    auto *ok = new QPushButton(&window);
    // This caption is a ready-made label without an object name. Field takes it in place of a
    // name, and the test finds it by its pointer.
    auto *memoCaption = new QLabel(&window);

    // Row 0 fills columns 0 to 3 with two caption and edit pairs. After the first break the
    // caption takes column 0 of row 1 and memo columns 1 to 3. In row 2 the Stretch{} uses up
    // column 0, which is why ok lands in column 1.
    Grid{Field("Label_Price", price),
         Field("Label_Agio", agio),
         br, //
         Field(memoCaption, span(memo, 3)),
         br, //
         Stretch{},
         align(ok, Qt::AlignRight)}
        .columnStretch(1, 2)
        .columnMinimumWidth(3, 170)
        .attachTo(&window);

    auto *grid = qobject_cast<QGridLayout *>(window.layout());
    ASSERT_NE(grid, nullptr);
    auto *priceLabel = window.findChild<QLabel *>(QStringLiteral("Label_Price"));
    auto *agioLabel = window.findChild<QLabel *>(QStringLiteral("Label_Agio"));
    // The loop below reads each widget's name when a case fails, so a label that was not found has
    // to stop the test here.
    ASSERT_TRUE(priceLabel && agioLabel);
    struct Case
    {
        QWidget *widget;
        LayoutCell cell;
    };
    const Case cases[] = {
        {priceLabel, {0, 0, 1, 1}},  {price, {0, 1, 1, 1}}, {agioLabel, {0, 2, 1, 1}}, {agio, {0, 3, 1, 1}},
        {memoCaption, {1, 0, 1, 1}}, {memo, {1, 1, 1, 3}},  {ok, {2, 1, 1, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(layoutCellOf(grid, c.widget), c.cell) << c.widget->objectName().toStdString();
    // The alignment is kept by the grid's item for the button, not by the button, so it is read
    // through the cell.
    EXPECT_EQ(grid->itemAtPosition(2, 1)->alignment(), Qt::AlignRight);
    EXPECT_EQ(grid->columnStretch(1), 2);
    // Column 0 holds the Stretch{} of the last row and still has factor 0: a stretch placed in a
    // cell does not make its column stretch.
    EXPECT_EQ(grid->columnStretch(0), 0);
    EXPECT_EQ(grid->columnMinimumWidth(3), 170);
}

TEST(KzLayouting, AFormTakesOneFieldARow)
{
    QWidget window;
    QLineEdit *name = layoutEdit(&window, "Name");
    QLineEdit *phone = layoutEdit(&window, "Phone");
    QLineEdit *note = layoutEdit(&window, "Note");
    // Each entry gets its own row without a break. The note has no caption, so it starts in column
    // 0, and its span of 2 covers the caption and the field column.
    Form{Field("Label_Name", name), Field("Label_Phone", phone), span(note, 2)}.attachTo(&window);
    auto *grid = qobject_cast<QGridLayout *>(window.layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(layoutCellOf(grid, window.findChild<QLabel *>(QStringLiteral("Label_Phone"))), (LayoutCell{1, 0, 1, 1}));
    EXPECT_EQ(layoutCellOf(grid, name), (LayoutCell{0, 1, 1, 1}));
    EXPECT_EQ(layoutCellOf(grid, phone), (LayoutCell{1, 1, 1, 1}));
    EXPECT_EQ(layoutCellOf(grid, note), (LayoutCell{2, 0, 1, 2}));
}

// A wrapping grid starts a row once its columns are taken; a break ends a
// half row, and one at the start of a row adds no empty row.
TEST(KzLayouting, AWrappingGridStartsARowWhenItsColumnsAreTaken)
{
    QWidget window;
    QList<QLineEdit *> e;
    for (const char *name : {"A", "B", "Memo", "C", "D", "E"})
        e << layoutEdit(&window, name);
    // With four columns, A and B fill row 0, so the break after them adds nothing. The memo's
    // caption and its span of 3 fill row 1, and C wraps to row 2 by itself. The next break ends
    // that half row, D stands alone in row 3, and of the two breaks after it only the first
    // counts, which puts E in row 4.
    Grid{Field("Label_A", e[0]),
         Field("Label_B", e[1]),
         br,
         Field("Label_Memo", span(e[2], 3)),
         Field("Label_C", e[3]),
         br,
         e[4],
         br,
         br,
         e[5]}
        .wrap(4)
        .attachTo(&window);
    auto *grid = qobject_cast<QGridLayout *>(window.layout());
    ASSERT_NE(grid, nullptr);
    // The cells follow the order of the names in e. The loop runs over e, so a new edit needs its
    // cell here too, or the loop reads past the end of the array.
    const LayoutCell cells[] = {{0, 1, 1, 1}, {0, 3, 1, 1}, {1, 1, 1, 3}, {2, 1, 1, 1}, {3, 0, 1, 1}, {4, 0, 1, 1}};
    for (int i = 0; i < e.size(); ++i)
        EXPECT_EQ(layoutCellOf(grid, e[i]), cells[i]) << e[i]->objectName().toStdString();
}

// A fixed-size window takes the size its items ask for, and keeps it.
TEST(KzLayouting, AFixedSizeWindowTakesTheSizeItsItemsAsk)
{
    QWidget fixed;
    QWidget free;
    Column{layoutEdit(&fixed, "Name")}.fixedSize().attachTo(&fixed);
    Column{layoutEdit(&free, "Name")}.attachTo(&free);
    EXPECT_EQ(fixed.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(free.layout()->sizeConstraint(), QLayout::SetDefaultConstraint);
    fixed.show();
    // The window is first pulled 200 pixels too large each way. Without this the size could match
    // the hint merely because show() had just set it.
    fixed.resize(fixed.sizeHint() + QSize(200, 200));
    // Applies the size constraint at once instead of waiting for the event loop, which this test
    // does not run.
    fixed.layout()->activate();
    EXPECT_EQ(fixed.size(), fixed.sizeHint());
}

// A left-out item takes no cell in a grid, no row in a form and no place
// in a row: what follows moves up, and nothing stray is added.
TEST(KzLayouting, ALeftOutItemTakesNoCellNoRowAndNoPlace)
{
    QWidget window;
    QLineEdit *name = layoutEdit(&window, "Name");
    QLineEdit *phone = layoutEdit(&window, "Phone");
    QLineEdit *memo = layoutEdit(&window, "Memo");
    // Both containers are children of the window but are not put into its grid, so they do not add
    // to the item count checked below.
    auto *form = new QWidget(&window);
    auto *row = new QWidget(&window);
    QLineEdit *formName = layoutEdit(form, "FormName");
    QLineEdit *formMemo = layoutEdit(form, "FormMemo");
    QLineEdit *rowName = layoutEdit(row, "RowName");
    QLineEdit *rowMemo = layoutEdit(row, "RowMemo");

    Grid{Field("Label_Name", name), Item(Nothing{}), Field("Label_Phone", phone), br, span(memo, 2)}.attachTo(&window);
    Form{formName, Item(Nothing{}), formMemo}.attachTo(form);
    Row{rowName, Nothing{}, rowMemo}.attachTo(row);

    auto *grid = qobject_cast<QGridLayout *>(window.layout());
    ASSERT_NE(grid, nullptr);
    // Two captions and three edits. The left-out item sits between two fields, yet phone's caption
    // takes column 2 and phone column 3, as if it had never been listed.
    EXPECT_EQ(grid->count(), 5);
    EXPECT_EQ(layoutCellOf(grid, phone), (LayoutCell{0, 3, 1, 1}));
    EXPECT_EQ(layoutCellOf(grid, memo), (LayoutCell{1, 0, 1, 2}));
    auto *formGrid = qobject_cast<QGridLayout *>(form->layout());
    ASSERT_NE(formGrid, nullptr);
    EXPECT_EQ(layoutCellOf(formGrid, formMemo), (LayoutCell{1, 0, 1, 1}));
    EXPECT_EQ(formGrid->rowCount(), 2);
    EXPECT_EQ(layoutItemsOf(qobject_cast<QBoxLayout *>(row->layout())),
              (QStringList{QStringLiteral("RowName"), QStringLiteral("RowMemo")}));
}

TEST(KzLayouting, NestedLayoutsAndGroupBoxesKeepTheStyleMarginsOnlyAtTheTop)
{
    QWidget window;
    QLineEdit *a = layoutEdit(&window, "A");
    QLineEdit *b = layoutEdit(&window, "B");
    auto *box = new QGroupBox(&window);
    box->setObjectName(QStringLiteral("Group_History"));
    // Made without a parent, so that the parent found later can only have come from the layout.
    QLineEdit *inBox = layoutEdit(nullptr, "InBox");

    const QList<QLabel *> captions =
        Column{Row{a, b}.spacing(3), group(box, Form{Field("Label_InBox", inBox)}), Stretch{}}.margins(4).attachTo(
            &window);

    auto *column = qobject_cast<QVBoxLayout *>(window.layout());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(layoutItemsOf(column), (QStringList{"layout", "Group_History", "stretch:0"}));
    auto *row = qobject_cast<QHBoxLayout *>(column->itemAt(0)->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->spacing(), 3);
    EXPECT_EQ(layoutItemsOf(row), (QStringList{"A", "B"}));

    // The group box lays out its own items; what it holds is its child and
    // keeps its name, the caption made inside it included.
    auto *inner = qobject_cast<QGridLayout *>(box->layout());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inBox->parentWidget(), box);
    EXPECT_EQ(inBox->objectName(), QStringLiteral("InBox"));
    // The list returned by the outer attachTo also holds captions made in nested layouts, here the
    // one inside the group box.
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions[0]->parentWidget(), box);
    EXPECT_EQ(layoutCellOf(inner, captions[0]), (LayoutCell{0, 0, 1, 1}));

    // Laid out as a hand-made window would be: nested layouts take no room
    // of their own around their items.
    window.resize(400, 300);
    window.show();
    EXPECT_EQ(row->contentsMargins(), QMargins(0, 0, 0, 0));
    // The 4 is the column's own margin. A margin on the nested row would add to it and push the
    // edit further right.
    EXPECT_EQ(a->geometry().left(), 4);
}

TEST(KzLayouting, ALayoutMadeWithoutAWindowIsAddedByTheCaller)
{
    QWidget window;
    // Given the window as parent, this becomes the window's layout. A widget has just one, so the
    // row below has to be added to it as a child.
    auto *outer = new QVBoxLayout(&window);
    QList<QLabel *> captions;
    QLineEdit *from = layoutEdit(nullptr, "From");
    // create returns the layout, so the captions come back through the pointer. The window is
    // passed in because the labels and the parentless edit need an owner.
    outer->addLayout(Row{Field("Label_From", from)}.create(&window, &captions));
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(from->parentWidget(), &window);
    EXPECT_EQ(captions[0]->parentWidget(), &window);
}
