#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>
#include <QValidator>
#include <gtest/gtest.h>

#include "client/widgets/tests/GridTestSupport.h"
#include "common/types/KzVariant.h"

namespace {

QWidget *openEditor(GridFixture &f, const QString &columnName, int row = 0)
{
    const int col = f.grid->model()->columnByName(columnName);
    const QModelIndex index = f.grid->model()->index(row, col);
    f.grid->view()->setCurrentIndex(index);
    f.grid->view()->edit(index);
    return f.grid->view()->indexWidget(index)
        ? f.grid->view()->indexWidget(index)
        : f.grid->view()->viewport()->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

// What the view does when an editor is left: the delegate writes its value.
void commit(GridFixture &f, QWidget *editor)
{
    f.grid->view()->itemDelegate()->setModelData(editor, f.grid->model(), f.grid->view()->currentIndex());
}

} // namespace

// Each column kind edits in place with its own editor, and what it writes
// back lands in the row.
TEST(KzGridEditors, EachKindEditsItsCell)
{
    GridFixture f;
    f.window->show();
    QWidget *created = nullptr;
    f.grid->OnInitEdit = [&](KzGridColumn &, QWidget *editor) { created = editor; };

    // Digits only.
    ASSERT_NE(openEditor(f, "Column_Cust_Count"), nullptr);
    auto *digits = qobject_cast<QLineEdit *>(created);
    ASSERT_NE(digits, nullptr);
    QString text = QStringLiteral("12a");
    int pos = 0;
    EXPECT_EQ(digits->validator()->validate(text, pos), QValidator::Invalid);
    digits->setText(QStringLiteral("42"));
    commit(f, digits);
    EXPECT_EQ(f.dataSet.FieldByName("Cust_Count").AsInteger(), 42);

    // Money in its edit format, written back exactly.
    openEditor(f, "Column_Cust_Money");
    auto *money = qobject_cast<QLineEdit *>(created);
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->text(), QStringLiteral("100.50"));
    money->setText(QStringLiteral("1,234.5678"));
    commit(f, money);
    EXPECT_EQ(f.dataSet.FieldByName("Cust_Money").AsCurrency(), KzMoney::fromUnits(12345678));

    // A date without its time of day; clearing it stores null.
    openEditor(f, "Column_Cust_RegTime", 1);
    auto *date = qobject_cast<QDateEdit *>(created);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->date(), QDate(2011, 1, 2));
    date->setDate(date->minimumDate());
    commit(f, date);
    EXPECT_TRUE(f.dataSet.FieldByName("Cust_RegTime").IsNull());
}

// Pick lists and image lists are rebuilt as they drop down; the lookup
// button calls its column's handler.
TEST(KzGridEditors, ListsRebuiltOnPopupAndLookupButton)
{
    GridFixture f;
    f.window->show();
    QWidget *created = nullptr;
    f.grid->OnInitEdit = [&](KzGridColumn &, QWidget *editor) { created = editor; };
    KzGridColumn *type = f.grid->column("Column_Cust_Type");
    type->editor = KzGridEditor::PickList;
    type->pickList = {QStringLiteral("A批发")};
    int popups = 0;
    type->onPopup = [&](KzGridColumn &c) {
        c.pickList = {QStringLiteral("A批发"), QStringLiteral("C代理%1").arg(++popups)};
    };
    f.grid->columnChanged("Column_Cust_Type");
    openEditor(f, "Column_Cust_Type");
    auto *combo = qobject_cast<QComboBox *>(created);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 1);
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(popups, 1);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("C代理1"));
    combo->setCurrentIndex(1);
    commit(f, combo);
    EXPECT_EQ(f.dataSet.FieldByName("Cust_Type").AsString(), QStringLiteral("C代理1"));

    KzGridColumn *name = f.grid->column("Column_Cust_Name");
    name->editor = KzGridEditor::LookupButton;
    QString clicked;
    name->onButtonClick = [&](KzGridColumn &c) { clicked = c.name; };
    f.grid->columnChanged("Column_Cust_Name");
    openEditor(f, "Column_Cust_Name");
    ASSERT_NE(created, nullptr);
    auto *button = created->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(clicked, QStringLiteral("Column_Cust_Name"));
    auto *line = created->findChild<QLineEdit *>();
    EXPECT_EQ(line->maxLength(), 40); // the field's size
}
