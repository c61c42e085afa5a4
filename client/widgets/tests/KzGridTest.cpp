#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "client/widgets/KzGridParts.h"
#include "client/widgets/KzMoneyFormat.h"
#include "client/widgets/SetGridForm.h"
#include "client/widgets/tests/GridTestSupport.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

QStringList names(const KzDataSet &ds)
{
    QStringList out;
    const int f = ds.fieldIndex(QStringLiteral("Cust_ID"));
    for (int r = 0; r < ds.RecordCount(); ++r)
        out << ds.valueAt(r, f).toString();
    return out;
}

// What the grid shows row by row: "G:<text>" for group rows, "F:<text>" for
// group footers, the customer key for data rows.
QStringList shownRows(TKzGrid &grid)
{
    QStringList out;
    KzGridModel &m = *grid.model();
    const int nameCol = m.columnByField(QStringLiteral("Cust_Name"));
    const int id = m.dataSet()->fieldIndex(QStringLiteral("Cust_ID"));
    for (int r = 0; r < m.rowCount(); ++r) {
        const KzGridRow row = m.rowAt(r);
        switch (row.kind) {
        case KzGridRowKind::Group: out << QStringLiteral("G:") + m.groupText(row.index); break;
        case KzGridRowKind::GroupFooter: out << QStringLiteral("F:") + m.groupFooterText(row.index, nameCol); break;
        case KzGridRowKind::NewItem: out << QStringLiteral("new"); break;
        case KzGridRowKind::Data: out << m.dataSet()->valueAt(row.index, id).toString(); break;
        }
    }
    return out;
}

} // namespace

TEST(KzGrid, ShowsCellsInPlaceWithTheMoneyFormats)
{
    GridFixture f;
    KzGridModel &m = *f.grid->model();
    const int money = m.columnByField(QStringLiteral("Cust_Money"));
    const int rate = m.columnByField(QStringLiteral("Cust_Rate"));
    const int date = m.columnByField(QStringLiteral("Cust_RegTime"));
    EXPECT_EQ(m.rowCount(), 6);
    EXPECT_EQ(m.index(0, money).data().toString(), QStringLiteral("￥100.50"));
    EXPECT_EQ(m.index(5, money).data().toString(), QStringLiteral("￥-30.12"));
    EXPECT_EQ(m.index(1, money).data().toString(), QString());
    EXPECT_EQ(m.index(0, rate).data().toString(), QStringLiteral("0.0125%"));
    EXPECT_EQ(m.index(1, date).data().toString(), QStringLiteral("2011-01-02"));
    EXPECT_EQ(m.index(0, m.columnByField(QStringLiteral("Cust_Demand1"))).data(Qt::CheckStateRole).toInt(),
              Qt::Checked);
}

// Money columns take the process-wide formats, except percentages and
// customer points, which keep their design.
TEST(KzGrid, MoneyFormatsSkipPercentagesAndCustomerPoints)
{
    GridFixture f;
    KzMoneyFormat::setCurrencyDecimals(4);
    f.grid->applyMoneyFormats();
    KzMoneyFormat::setCurrencyDecimals(2);
    EXPECT_EQ(f.grid->columnByField(QStringLiteral("Cust_Money"))->displayFormat,
              QStringLiteral("￥,0.0000;￥,-0.0000"));
    EXPECT_EQ(f.grid->columnByField(QStringLiteral("Cust_Money"))->editFormat, QStringLiteral(",0.0000;,-0.0000"));
    EXPECT_EQ(f.grid->columnByField(QStringLiteral("Cust_Integral"))->displayFormat, QStringLiteral(",0"));
    EXPECT_EQ(f.grid->columnByField(QStringLiteral("Cust_Rate"))->displayFormat, QStringLiteral("0.0000%"));
    const int money = f.grid->model()->columnByField(QStringLiteral("Cust_Money"));
    EXPECT_EQ(f.grid->model()->index(5, money).data().toString(), QStringLiteral("￥-30.1234"));
}

TEST(KzGrid, DataSourceDefaultsAndTheSameSourceTwice)
{
    GridFixture f;
    KzGridNavigator *nav = f.grid->navigator();
    EXPECT_TRUE(nav->buttonVisible(KzNavButton::Insert));
    EXPECT_TRUE(nav->buttonVisible(KzNavButton::Edit));
    EXPECT_FALSE(nav->buttonVisible(KzNavButton::Delete));
    EXPECT_FALSE(nav->buttonEnabled(KzNavButton::Delete));
    EXPECT_TRUE(f.grid->model()->cellHints());
    EXPECT_FALSE(nav->button(KzNavButton::First)->toolTip().isEmpty());
    EXPECT_EQ(f.grid->model()->index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("上海客户甲"));

    // A window that changed the defaults keeps them when it sets the same source again.
    nav->setButtonVisible(KzNavButton::Delete, true);
    QSignalSpy resets(f.grid->model(), &QAbstractItemModel::modelReset);
    f.grid->setDataSource(&f.source);
    EXPECT_TRUE(nav->buttonVisible(KzNavButton::Delete));
    EXPECT_EQ(resets.count(), 0);

    // No deleting through the grid: the delete command does nothing while disabled.
    nav->setButtonVisible(KzNavButton::Delete, false);
    nav->run(KzNavButton::Delete);
    EXPECT_EQ(f.dataSet.RecordCount(), 6);
}

TEST(KzGrid, SortsByClickAndByCodeOnSeveralColumns)
{
    GridFixture f;
    KzGridHeader *header = static_cast<KzGridHeader *>(f.grid->view()->horizontalHeader());
    const int type = f.grid->model()->columnByField(QStringLiteral("Cust_Type"));
    const int money = f.grid->model()->columnByField(QStringLiteral("Cust_Money"));

    Q_EMIT header->sortClicked(money, false);
    EXPECT_EQ(names(f.dataSet), QStringList({"C2", "C6", "C4", "C5", "C1", "C3"})); // nulls first
    Q_EMIT header->sortClicked(money, false);
    EXPECT_EQ(names(f.dataSet), QStringList({"C3", "C1", "C5", "C4", "C6", "C2"}));

    // Type first, then money descending inside each type (shift-click adds).
    Q_EMIT header->sortClicked(type, false);
    Q_EMIT header->sortClicked(money, true);
    Q_EMIT header->sortClicked(money, true);
    EXPECT_EQ(f.grid->sortFields(),
              (QList<KzSortField>{{QStringLiteral("Cust_Type"), false}, {QStringLiteral("Cust_Money"), true}}));

    f.grid->setSorting({{QStringLiteral("Column_Cust_Count"), true}});
    EXPECT_EQ(names(f.dataSet), QStringList({"C6", "C2", "C1", "C5", "C4", "C3"}));

    // A print module's copy follows the grid's order.
    KzDataSet copy;
    copy.setData(customerPacket());
    SortLikeGridView(copy, *f.grid);
    EXPECT_EQ(names(copy), names(f.dataSet));
}

// Footers and group counts count values, not rows (nulls are left out);
// money sums are exact; all of them over the filtered rows only.
TEST(KzGrid, FootersAndGroupSummariesOverNullsAndMoneyFiltered)
{
    GridFixture f;
    f.grid->setFooterSummary(QStringLiteral("Column_Cust_Name"), KzSummaryKind::Count);
    f.grid->setFooterSummary(QStringLiteral("Column_Cust_Money"), KzSummaryKind::Sum);
    f.grid->setFooterSummary(QStringLiteral("Column_Cust_Count"), KzSummaryKind::Average);
    f.grid->setGroupSummary(QStringLiteral("Column_Cust_Name"), KzSummaryKind::Count);
    f.grid->setGroupSummary(QStringLiteral("Column_Cust_Money"), KzSummaryKind::Sum);
    KzGridModel &m = *f.grid->model();
    const int moneyCol = m.columnByField(QStringLiteral("Cust_Money"));

    struct Case
    {
        const char *what;
        std::function<void()> filter;
        QString names;
        QString moneySum;
        QVariant exactSum;
        QString count;
    };
    const std::vector<Case> cases = {
        {"all rows", [&] { f.grid->clearFilter(); }, "5", "￥320.63", money(3206267), "3.6"},
        {"wholesale only", [&] { f.grid->setFilterValues("Column_Cust_Type", {"A批发"}); }, "3", "￥270.63",
         money(2706266), "5"},
        {"no type (null)", [&] { f.grid->setFilterValues("Column_Cust_Type", {""}); }, "1", "￥50.00", money(500000),
         "2"},
        {"money above 1", [&] { f.grid->setFilterCondition("Column_Cust_Money", KzGridColumnFilter::Greater, "1"); },
         "3", "￥350.75", money(3507500), "2.5"},
        {"nothing passes", [&] { f.grid->setFilterValues("Column_Cust_Type", {"不存在"}); }, "0", "", QVariant(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        f.grid->clearFilter();
        c.filter();
        EXPECT_EQ(f.grid->footerText(QStringLiteral("Column_Cust_Name")), c.names);
        EXPECT_EQ(f.grid->footerText(QStringLiteral("Column_Cust_Money")), c.moneySum);
        EXPECT_EQ(f.grid->footerText(QStringLiteral("Column_Cust_Count")), c.count);
        if (m.filteredRowCount() > 0) {
            EXPECT_EQ(m.summaryValue(moneyCol, KzSummaryKind::Sum, 0, m.filteredRowCount() - 1), c.exactSum);
        }
    }

    // Groups by type, expanded: a group for the null type first, each with its footer.
    f.grid->clearFilter();
    f.grid->setGroupColumns({QStringLiteral("Column_Cust_Type")});
    f.grid->FullExpand();
    EXPECT_EQ(shownRows(*f.grid),
              QStringList({"G:客户类型 :  (1)", "C5", "F:1", "G:客户类型 : A批发 (3)", "C1", "C3", "C6", "F:3",
                           "G:客户类型 : B零售 (2)", "C2", "C4", "F:1"}));
    EXPECT_EQ(m.groupFooterText(1, moneyCol), QStringLiteral("￥270.63"));
    // Filtered: the groups count what passes.
    f.grid->setFilterCondition(QStringLiteral("Column_Cust_Money"), KzGridColumnFilter::Greater, QStringLiteral("0"));
    EXPECT_EQ(shownRows(*f.grid),
              QStringList({"G:客户类型 :  (1)", "C5", "F:1", "G:客户类型 : A批发 (2)", "C1", "C3", "F:2",
                           "G:客户类型 : B零售 (1)", "C4", "F:0"}));
    f.grid->FullCollapse();
    EXPECT_EQ(f.grid->visibleRowCount(), 3);
    // Expanding one group by click.
    f.window->show();
    const QRect first = f.grid->view()->visualRect(m.index(1, 1));
    QTest::mouseClick(f.grid->view()->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(f.grid->visibleRowCount(), 6);
}

TEST(KzGrid, RefusedValueShowsAMessageAndKeepsTheRow)
{
    GridFixture f;
    ErrorRecorder errors;
    KzGridModel &m = *f.grid->model();
    const int count = m.columnByField(QStringLiteral("Cust_Count"));
    EXPECT_FALSE(m.setData(m.index(0, count), QStringLiteral("十二")));
    EXPECT_EQ(errors.errors.size(), 1);
    EXPECT_EQ(f.dataSet.State(), KzDataSetState::Browse);
    EXPECT_EQ(f.dataSet.ChangeCount(), 0);
    EXPECT_EQ(m.index(0, count).data().toString(), QStringLiteral("3"));

    // An accepted value goes to the row, and the value-changed hook hears of it.
    QVariant heard;
    f.grid->OnEditValueChanged() = [&](const KzGridColumn &, const QVariant &v) { heard = v; };
    EXPECT_TRUE(m.setData(m.index(0, count), QStringLiteral("12")));
    f.dataSet.Post();
    EXPECT_EQ(f.dataSet.FieldByName(QStringLiteral("Cust_Count")).AsInteger(), 12);
    EXPECT_EQ(heard.toString(), QStringLiteral("12"));
}

TEST(KzGrid, TypingIntoTheNewItemRowAppends)
{
    GridFixture f;
    f.grid->setNewItemRowVisible(true);
    KzGridModel &m = *f.grid->model();
    QSignalSpy focus(f.grid, &TKzGrid::newItemRowFocused);
    EXPECT_EQ(m.index(0, 1).data().toString(), QStringLiteral("单击此处添加新行"));
    EXPECT_EQ(m.index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    f.grid->view()->setCurrentIndex(m.index(0, 1));
    ASSERT_EQ(focus.count(), 1);
    EXPECT_TRUE(focus.at(0).at(0).toBool());
    EXPECT_TRUE(m.setData(m.index(0, 1), QStringLiteral("新客户")));
    EXPECT_EQ(f.dataSet.State(), KzDataSetState::Insert);
    EXPECT_EQ(f.dataSet.FieldByName(QStringLiteral("Cust_Name")).AsString(), QStringLiteral("新客户"));
    EXPECT_EQ(f.dataSet.RecordCount(), 7);
}

// With copying restricted, Ctrl+C copies nothing from the grid, and in-place
// editors offer no context menu.
TEST(KzGrid, CopyRestriction)
{
    for (const bool canCopy : {true, false}) {
        SCOPED_TRACE(canCopy);
        GridFixture f;
        f.window->show();
        f.grid->setCanCopy(canCopy);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        f.grid->view()->setCurrentIndex(f.grid->model()->index(0, 1));
        QTest::keyClick(f.grid->view(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), canCopy ? QStringLiteral("上海客户甲") : QStringLiteral("before"));
        f.grid->view()->edit(f.grid->model()->index(0, 1));
        auto *editor = f.grid->view()->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->contextMenuPolicy() == Qt::NoContextMenu, !canCopy);
    }
}

TEST(KzGrid, ColumnsMadeAndRemovedAtRunTime)
{
    GridFixture f;
    const int before = f.grid->columnCount();
    KzGridColumn &c = f.grid->addColumn(QStringLiteral("Cust_ID"), QStringLiteral("编号二"), KzGridEditor::Text,
                                        QStringLiteral("Column_Extra"));
    c.readOnly = true;
    f.grid->columnChanged(QStringLiteral("Column_Extra"));
    const int at = f.grid->model()->columnByName(QStringLiteral("Column_Extra"));
    EXPECT_FALSE(f.grid->model()->flags(f.grid->model()->index(0, at)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(f.grid->model()->index(2, at).data().toString(), QStringLiteral("C3"));
    f.grid->removeColumn(QStringLiteral("Column_Extra"));
    EXPECT_EQ(f.grid->columnCount(), before);
    EXPECT_EQ(f.grid->column(QStringLiteral("Column_Extra")), nullptr);
}

// A column bound to another field at run time (as a price column switches to
// the cost) shows that field once the change is told, and only that column
// moves: its neighbours, and a column added after it, keep their own fields.
TEST(KzGrid, ColumnBoundAgainShowsItsNewFieldAlone)
{
    GridFixture f;
    KzGridModel &m = *f.grid->model();
    const int type = m.columnByField(QStringLiteral("Cust_Type"));
    const int name = m.columnByField(QStringLiteral("Cust_Name"));
    ASSERT_GE(type, 0);
    ASSERT_GE(name, 0);
    KzGridColumn count;
    count.fieldName = QStringLiteral("Cust_Count");
    count.caption = QStringLiteral("数量二");
    const int added = m.addColumn(count);
    EXPECT_EQ(m.index(0, added).data().toString(), QStringLiteral("3"));

    struct Case
    {
        QString field;
        int row;
        QString shown;
    };
    const QList<Case> cases{{QStringLiteral("Cust_ID"), 2, QStringLiteral("C3")},
                            {QStringLiteral("cust_name"), 1, QStringLiteral("北京客户乙")},
                            {QStringLiteral("Cust_Type"), 0, QStringLiteral("A批发")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        m.column(type).fieldName = c.field;
        m.columnChanged(type);
        EXPECT_EQ(m.index(c.row, type).data().toString(), c.shown);
        EXPECT_EQ(m.fieldOf(name), m.dataSet()->fieldIndex(QStringLiteral("Cust_Name")));
        EXPECT_EQ(m.fieldOf(added), m.dataSet()->fieldIndex(QStringLiteral("Cust_Count")));
    }
    // A field the data set lacks shows nothing, and takes no other column along.
    m.column(type).fieldName = QStringLiteral("No_Such_Field");
    m.columnChanged(type);
    EXPECT_EQ(m.fieldOf(type), -1);
    EXPECT_EQ(m.index(0, name).data().toString(), QStringLiteral("上海客户甲"));
}

// The chooser never lists key columns, whatever their letter case, and shows
// exactly the ticked columns.
TEST(SetGridForm, ListsNoKeyColumnAndAppliesTheTicks)
{
    GridFixture f;
    f.grid->addColumn(QStringLiteral("Cust_ID"), QStringLiteral("客户"), KzGridEditor::Text,
                      QStringLiteral("colcust_id"));
    f.grid->addColumn(QStringLiteral("Cust_ID"), QStringLiteral("产品"), KzGridEditor::Text,
                      QStringLiteral("Column_Product_ID2"));
    f.grid->addColumn(QStringLiteral("Cust_ID"), QStringLiteral("活动"), KzGridEditor::Text,
                      QStringLiteral("cxGridDBColumnCust_Active_ID"));
    TSetGridForm form;
    form.setTableView(f.grid);
    QStringList listed;
    for (int i = 0; i < form.CheckListBox()->count(); ++i)
        listed << form.CheckListBox()->item(i)->text();
    EXPECT_EQ(listed, QStringList({"客户名称", "客户类型", "金额", "数量", "登记日期", "需求", "积分", "比例"}));
    form.KzButton3->click(); // none
    form.CheckListBox()->item(1)->setCheckState(Qt::Checked);
    form.DoAction();
    EXPECT_FALSE(f.grid->columnVisible(QStringLiteral("Column_Cust_Name")));
    EXPECT_TRUE(f.grid->columnVisible(QStringLiteral("Column_Cust_Type")));
    EXPECT_TRUE(f.grid->columnVisible(QStringLiteral("colcust_id"))); // not listed, not touched
    EXPECT_EQ(form.windowTitle(), QStringLiteral("显示/隐藏列"));
}

// After the chooser the window's rights run again, so a column the user may
// not see cannot be ticked back into view.
TEST(SetGridForm, RightsOfTheWindowRunAgainAfterTheChooser)
{
    struct RightsForm : TRootForm
    {
        int applied = 0;
        void ApplyRight() override { ++applied; }
    };
    auto form = std::make_unique<RightsForm>();
    GridFixture f;
    f.grid->setParent(form.get());
    QTimer::singleShot(0, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    SetGridUI(f.grid);
    EXPECT_EQ(form->applied, 1);
}

TEST(KzGrid, SelectedRowsValuesInShownOrder)
{
    GridFixture f;
    f.grid->setCellSelect(false);
    f.grid->setMultiSelect(true);
    f.grid->setSorting({{QStringLiteral("Column_Cust_Count"), false}});
    auto *sel = f.grid->view()->selectionModel();
    sel->clearSelection();
    sel->select(f.grid->model()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(f.grid->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(f.grid->selectedValues(QStringLiteral("Cust_ID")), QVariantList({"C4", "C2"}));
}

// A grid inside a module window of the main window's MDI area is named after
// that window, not the main window.
TEST(KzGrid, LayoutNameFollowsTheOwningForm)
{
    QWidget main;
    main.setObjectName("MainForm");
    auto *area = new QMdiArea(&main);
    auto *form = new QWidget;
    form->setObjectName("ProductManagerForm");
    auto *grid = new TKzGrid(form);
    grid->setObjectName("cxGridDBTableView1");
    area->addSubWindow(form);
    EXPECT_EQ(grid->layoutName(), QStringLiteral("ProductManagerForm_cxGridDBTableView1"));
    grid->setViewName("cxGridDBTableView2");
    EXPECT_EQ(grid->layoutName(), QStringLiteral("ProductManagerForm_cxGridDBTableView2"));
}

// A value in the filter drop-down: "&" stays visible, a long value is cut
// rather than widening the drop-down to the screen.
TEST(KzGridFilter, DropDownItemTexts)
{
    const QFontMetrics metrics(QApplication::font());
    const QString longValue = QString(300, u'长');
    const struct
    {
        QString value;
        QString expected; // empty: only the width is checked
    } cases[] = {
        {QStringLiteral("A&B 公司"), QStringLiteral("A&&B 公司")},
        {QStringLiteral("&&"), QStringLiteral("&&&&")},
        {QStringLiteral("第一行\n第二行"), QStringLiteral("第一行 第二行")},
        {longValue, QString()},
        {longValue + QStringLiteral("&"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.left(20).toStdString());
        const QString text = kzFilterItemText(c.value, metrics);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(text, c.expected);
        }
        QString shown = text;
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        EXPECT_LE(metrics.horizontalAdvance(shown), kzFilterItemMaxWidth);
    }
    EXPECT_TRUE(kzFilterItemText(longValue, metrics).endsWith(QChar(0x2026)));
}

// A view may turn the header's filter drop-downs off, all at once or one
// column at a time: a click where the button would be then sorts the column
// instead of opening the drop-down, and the header draws no button there.
TEST(KzGridFilter, DropDownsTurnedOffPerViewAndPerColumn)
{
    const struct
    {
        bool view;
        bool column;
        bool offered;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " column " << c.column);
        GridFixture f;
        f.window->show();
        KzGridHeader *header = static_cast<KzGridHeader *>(f.grid->view()->horizontalHeader());
        const int money = f.grid->model()->columnByField(QStringLiteral("Cust_Money"));
        const int type = f.grid->model()->columnByField(QStringLiteral("Cust_Type"));
        f.grid->setFilterDropDowns(c.view);
        KzGridColumn *moneyColumn = f.grid->columnByField(QStringLiteral("Cust_Money"));
        moneyColumn->filterDropDown = c.column;
        f.grid->columnChanged(moneyColumn->name);
        EXPECT_EQ(f.grid->filterDropDowns(), c.view);
        EXPECT_EQ(header->hasButton(money), c.offered);
        EXPECT_EQ(header->hasButton(type), c.view); // the other columns follow the view alone

        QSignalSpy dropDowns(header, &KzGridHeader::filterButtonClicked);
        QSignalSpy sorts(header, &KzGridHeader::sortClicked);
        const int right = header->sectionViewportPosition(money) + header->sectionSize(money);
        const QPoint onButton(right - KzGridHeader::kButtonWidth / 2 - 1, header->height() / 2);
        // Where the button would be, drawn or not: the arrow's pixels differ from
        // the section's plain background only where a button is offered.
        const QImage picture = header->viewport()->grab().toImage();
        bool drawn = false;
        for (int y = header->height() / 2 - 3; y <= header->height() / 2 + 3; ++y) {
            const QColor background = picture.pixelColor(right - KzGridHeader::kButtonWidth - 20, y);
            for (int x = right - KzGridHeader::kButtonWidth; x < right - 3; ++x)
                drawn = drawn || picture.pixelColor(x, y) != background;
        }
        EXPECT_EQ(drawn, c.offered);

        // The drop-down runs its own loop: close it once it shows.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        closer.start(20);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onButton);
        closer.stop();
        EXPECT_EQ(dropDowns.count(), c.offered ? 1 : 0);
        EXPECT_EQ(sorts.count(), c.offered ? 0 : 1);
        // The filter itself still applies through the dialog's road.
        f.grid->setFilterValues(moneyColumn->name, {QStringLiteral("￥100.50")});
        EXPECT_TRUE(f.grid->filtered());
    }
}

// Column widths measured from their captions follow a caption and a font
// that change, though each caption is measured once.
TEST(KzGrid, HeaderSectionSizesFollowCaptionAndFont)
{
    GridFixture f;
    QHeaderView *header = f.grid->view()->horizontalHeader();
    KzGridColumn &c = f.grid->addColumn(QStringLiteral("Cust_ID"), QStringLiteral("编号"), KzGridEditor::Text,
                                        QStringLiteral("Column_Measured"));
    const int at = f.grid->model()->columnByName(QStringLiteral("Column_Measured"));
    const int shortCaption = header->sectionSizeHint(at);
    c.caption = QStringLiteral("一个很长很长的客户编号标题");
    f.grid->columnChanged(QStringLiteral("Column_Measured"));
    const int longCaption = header->sectionSizeHint(at);
    EXPECT_GT(longCaption, shortCaption);
    QFont larger = header->font();
    larger.setPointSize(larger.pointSize() * 3);
    header->setFont(larger);
    EXPECT_GT(header->sectionSizeHint(at), longCaption);
}
