/*
 * Drives the client's own controls as live widgets: list, lookup combo, tree, check box, edits and
 * the currency box. Bound controls get a KzDataSet filled from a small packet, mostly through a
 * KzDataSource, so a test can compare what the box shows with what the field holds. Clicks and
 * keys come from QTest, and moving the focus decides when a currency box formats its text or
 * reports a refusal. Where one widget serves a whole table of steps, as in the list and tree
 * tests, each step starts from the state the one before left.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "client/core/KzDataSource.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

namespace {

// Reads one column from top to bottom, so a sort order can be compared as a plain list of texts.
QStringList column(const QTreeWidget &list, int c)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts.append(list.topLevelItem(i)->text(c));
    return texts;
}

// The rows are picked for the sort rules: A客户 and a客户 tie when case is ignored, while their codes
// Alpha and ALPHA2 differ, so column 2 still has one definite order.
void fillList(TKzListView &list)
{
    list.setColumnCount(3);
    list.setHeaderLabels({QStringLiteral("名称"), QStringLiteral("城市"), QStringLiteral("代码")});
    for (const QStringList &row : {QStringList{"b客户", "北京", "beta"}, QStringList{"A客户", "上海", "Alpha"},
                                   QStringList{"c客户", "广州", "gamma"}, QStringList{"a客户", "深圳", "ALPHA2"}})
        list.addTopLevelItem(new QTreeWidgetItem(row));
}

// D2 and D4 differ only by a trailing blank, which lets the combo test tell an exact comparison
// from a trimmed one.
KzDataPacket departments()
{
    KzDataPacket p;
    p.fields = {{"Dept_ID", KzFieldType::String, 36}, {"Dept_Name", KzFieldType::String, 50}};
    p.rows = {{"D1", "销售部"}, {"D2", "市场部"}, {"D3", "技术部"}, {"D4", "市场部 "}};
    return p;
}

// One master row. The display field is optional and starts null, so a name found there later can
// only have been written by the combo.
KzDataPacket users(bool withDisplayField, const QVariant &deptId)
{
    KzDataPacket p;
    p.fields = {{"User_ID", KzFieldType::String, 36}, {"Dept_ID", KzFieldType::String, 36}};
    if (withDisplayField)
        p.fields.append({"dept_name", KzFieldType::String, 50});
    QVariantList row = {"U1", deptId};
    if (withDisplayField)
        row.append(QVariant());
    p.rows = {row};
    return p;
}

} // namespace

// A click on the current sort column flips the direction; a click on another column starts
// ascending again. The steps share one list, so their order matters: ties keep the order the
// previous step left.
TEST(TKzListView, ColumnClicksSortAscendingThenFlipAndNewColumnsStartAscending)
{
    TKzListView list;
    fillList(list);
    list.resize(360, 160);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setAutoSort(true);
    QSignalSpy sorted(&list, &TKzListView::OnSorted);
    struct Step
    {
        int column;
        bool ascending;
        QStringList order; // column 0 afterwards
    };
    // The last two steps show the tie rule. Step three leaves A客户 above a客户, so sorting column 0
    // ascending keeps A before a; flipping it to descending gives c, b, A, a, with the tied pair
    // not reversed.
    const Step steps[] = {
        {2, true, {"A客户", "a客户", "b客户", "c客户"}}, // Alpha, ALPHA2, beta, gamma
        {2, false, {"c客户", "b客户", "a客户", "A客户"}},
        {1, true, {"A客户", "b客户", "c客户", "a客户"}}, // 上海 北京 广州 深圳 by code point
        {0, true, {"A客户", "a客户", "b客户", "c客户"}}, // caption ignoring case, stable
        {0, false, {"c客户", "b客户", "A客户", "a客户"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.column);
        // The header takes its mouse events on its viewport, so the point is the section's left
        // edge there plus 5 pixels.
        QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {},
                          QPoint(list.header()->sectionViewportPosition(s.column) + 5, 5));
        EXPECT_EQ(list.ColumnToSort(), s.column);
        EXPECT_EQ(list.AscSort(), s.ascending);
        ASSERT_FALSE(sorted.isEmpty());
        // Taking the signal out of the spy also serves the isEmpty check at the end: it holds only
        // if each click sent exactly one signal and clearing and refilling the list sent none.
        EXPECT_EQ(sorted.takeLast().at(0).toBool(), s.ascending);
        EXPECT_EQ(column(list, 0), s.order);
    }
    kzGrabWidget(&list, QStringLiteral("TKzListView"));

    // Clearing must also drop the sorted state, or the refilled list below would not count as
    // unsorted.
    list.Clear();
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_FALSE(list.Sorted());

    // Without AutoSort a click sorts nothing.
    fillList(list);
    // With sorting off, the click on column 0 must leave the rows in the order fillList added
    // them.
    list.setAutoSort(false);
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(column(list, 0), QStringList({"b客户", "A客户", "c客户", "a客户"}));
    EXPECT_TRUE(sorted.isEmpty());
}

// Init looks up the master's Dept_ID in the detail and shows that row. Choosing an item, or typing
// a text equal to one, puts the master into edit and writes the key, plus the name when the master
// has a field for it.
TEST(TKzDBComboBox, ShowsTheMastersRowAndWritesTheChosenKeyBack)
{
    // One master row, one user action and the state expected after each. The action is a function
    // because picking an item and typing a text go through different calls.
    struct Case
    {
        const char *what;
        bool masterHasDisplayField;
        QVariant masterDept;
        int shownIndex; // after Init
        std::function<void(TKzDBComboBox &)> choose;
        QVariant writtenDept; // master Dept_ID afterwards
        QVariant writtenName; // master dept_name afterwards (when present)
        bool masterEdited;
    };
    // D2 is the second department, so Init shows index 1; choosing index 2 then writes D3 and 技术部.
    // D9 matches nothing and shows index -1, yet a later choice still writes its key. A typed text
    // without a match leaves the master untouched, still in browse state.
    const Case cases[] = {
        {"match, pick another", true, "D2", 1, [](TKzDBComboBox &c) { c.setCurrentIndex(2); }, "D3", "技术部", true},
        {"no match shows nothing", false, "D9", -1, [](TKzDBComboBox &c) { c.setCurrentIndex(0); }, "D1", {}, true},
        {"null master", false, QVariant(), -1, [](TKzDBComboBox &) {}, QVariant(), {}, false},
        {"typed text matching no item", true, "D1", 0,
         [](TKzDBComboBox &c) { c.setEditText(QStringLiteral("不存在的部门")); }, "D1", QVariant(), false},
        {"typed text is compared exactly", true, "D1", 0,
         [](TKzDBComboBox &c) { c.setEditText(QStringLiteral("市场部 ")); }, "D4", "市场部 ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KzDataSet master, detail;
        detail.setData(departments());
        // Parks the detail on a known row before Init, so that the check for a missed lookup can
        // see whether the search moved it.
        detail.setRecNo(3);
        master.setData(users(c.masterHasDisplayField, c.masterDept));
        TKzDBComboBox combo;
        combo.setEditable(true);
        // The spy is attached before Init, so a change signal raised while the combo fills itself
        // would be caught.
        QSignalSpy changes(&combo, &TKzDBComboBox::OnChange);
        combo.Init(&master, &detail, QStringLiteral("Dept_ID"), QStringLiteral("Dept_ID"), QStringLiteral("Dept_Name"));
        EXPECT_TRUE(combo.Active());
        EXPECT_EQ(combo.count(), 4);
        EXPECT_EQ(combo.currentIndex(), c.shownIndex);
        EXPECT_EQ(master.State(), KzDataSetState::Browse);
        EXPECT_TRUE(changes.isEmpty()); // Init writes nothing back
        if (c.shownIndex < 0) {
            EXPECT_EQ(detail.RecNo(), 3); // the detail keeps its row on a miss
        }

        c.choose(combo);
        // Compares two truth values, so the test fails both when an expected edit is missing and
        // when an unwanted one happens.
        EXPECT_EQ(master.State() == KzDataSetState::Edit, c.masterEdited);
        EXPECT_EQ(master.FieldByName("Dept_ID").AsVariant(), c.writtenDept);
        if (c.masterHasDisplayField) {
            EXPECT_EQ(master.FieldByName("dept_name").AsVariant(), c.writtenName);
        }
    }
}

// The popup menu acts on the current node, so a right press has to select the node before the menu
// is asked for. Handlers append to one list, which checks the order of the signals as well as
// their presence.
TEST(TKzTreeView, RightPressSelectsTheNodeBeforeTheMenuAndLettersSelectNothing)
{
    TKzTreeView tree;
    auto *root = new QTreeWidgetItem(&tree, {QStringLiteral("全部客户")});
    auto *first = new QTreeWidgetItem(root, {QStringLiteral("北京客户")});
    auto *second = new QTreeWidgetItem(root, {QStringLiteral("上海客户")});
    tree.expandAll();
    tree.resize(240, 160);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // Selected before any handler is connected, so this starting selection leaves no entry in the
    // events.
    tree.setCurrentItem(first);

    QStringList events;
    QObject::connect(&tree, &TKzTreeView::SelectItem,
                     [&](QTreeWidgetItem *node) { events << "select " + node->text(0); });
    QObject::connect(&tree, &TKzTreeView::Click, [&] { events << "click"; });
    QObject::connect(&tree, &TKzTreeView::KeyUp,
                     [&](int key, Qt::KeyboardModifiers) { events << QString("keyup %1").arg(key); });
    tree.setContextMenuPolicy(Qt::CustomContextMenu);
    // Reads the current node at the moment the menu is requested; the text would name 北京客户 if the
    // selection came too late.
    QObject::connect(&tree, &QWidget::customContextMenuRequested,
                     [&] { events << "menu on " + tree.currentItem()->text(0); });

    struct Case
    {
        const char *what;
        std::function<void()> act;
        QStringList expected;
    };
    // The points are taken after the tree is expanded and shown, when the nodes have their final
    // rectangles in the viewport.
    const QPoint onSecond = tree.visualItemRect(second).center();
    const QPoint onFirst = tree.visualItemRect(first).center();
    const Case cases[] = {
        {"right press on a node, then the menu",
         [&] {
             // QTest sends only the mouse events, so the context menu event is sent by hand
             // between press and release.
             QTest::mousePress(tree.viewport(), Qt::RightButton, {}, onSecond);
             QContextMenuEvent menu(QContextMenuEvent::Mouse, onSecond, tree.viewport()->mapToGlobal(onSecond));
             QApplication::sendEvent(tree.viewport(), &menu);
             QTest::mouseRelease(tree.viewport(), Qt::RightButton, {}, onSecond);
         },
         {"select 上海客户", "menu on 上海客户"}},
        {"left click",
         [&] { QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, onFirst); },
         {"select 北京客户", "click"}},
        {"arrow key",
         [&] { QTest::keyClick(&tree, Qt::Key_Down); },
         {"select 上海客户", QString("keyup %1").arg(Qt::Key_Down)}},
        {"letter key", [&] { QTest::keyClick(&tree, Qt::Key_B); }, {QString("keyup %1").arg(Qt::Key_B)}},
    };
    // The cases run on one tree and lean on each other: the right press leaves 上海客户 current, the
    // click goes back to 北京客户, and the down arrow moves from there to 上海客户 again. Only the left
    // click reports a click.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        c.act();
        EXPECT_EQ(events, c.expected);
    }
    EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    kzGrabWidget(&tree, QStringLiteral("TKzTreeView"));
}

// Covers two things at once: a long caption breaks into lines instead of being cut, and a null
// field reads as unchecked until the record moves.
TEST(TKzCheckBox, WrapsItsCaptionAndBoundNullShowsUnchecked)
{
    KzDataSet data;
    KzDataPacket p;
    p.fields = {{"Cust_Demand1", KzFieldType::Boolean}};
    // The null row comes first because the data set starts there; Next then moves to the true one.
    p.rows = {{QVariant()}, {true}};
    data.setData(p);
    KzDataSource source(&data);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *check = new TKzDBCheckBox(&window);
    check->setText(QStringLiteral("新建客户时自动查找相似客户，并在保存之前提示用户确认是否继续"));
    check->setDataBinding(&source, QStringLiteral("Cust_Demand1"));
    layout->addWidget(check);
    window.resize(200, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(check->isChecked());
    // A null must not turn into the third, partly checked state, which the user could then reach
    // by clicking.
    EXPECT_FALSE(check->isTristate());
    // The caption wraps over several lines in a narrow box.
    EXPECT_GT(check->heightForWidth(180), 2 * check->fontMetrics().height());
    // At 2000 pixels the caption fits on one line, so the height stays under two lines; at 180 it
    // needs more than two.
    EXPECT_LT(check->heightForWidth(2000), 2 * check->fontMetrics().height());
    EXPECT_FALSE(check->autoFillBackground());
    // Nobody touches the box here: the binding has to follow the data set to its second row.
    data.Next();
    EXPECT_TRUE(check->isChecked());
    kzGrabWidget(&window, QStringLiteral("TKzDBCheckBox"));
}

// A plain QComboBox jumps to the item starting with the typed letter, and an editable one
// completes the text. Both would change a value without the user choosing it.
TEST(TKzComboBox, TypingNeitherCompletesNorJumps)
{
    TKzComboBox combo;
    combo.addItems({QStringLiteral("apple"), QStringLiteral("banana")});
    combo.setCurrentIndex(0);
    // Qt's own keyboard search would move to banana, index 1.
    QTest::keyClicks(&combo, "b");
    EXPECT_EQ(combo.currentIndex(), 0);
    combo.setEditable(true);
    // QComboBox installs a completer when it becomes editable, so this has to be checked after
    // setEditable.
    EXPECT_EQ(combo.completer(), nullptr);
    TKzDBButtonEdit edit;
    EXPECT_EQ(edit.completer(), nullptr);
    QSignalSpy clicks(&edit, &TKzButtonEdit::ButtonClick);
    // The edit's button is an action found by its object name; triggering it stands for a click
    // and must send ButtonClick once.
    edit.findChild<QAction *>(QStringLiteral("ButtonEditButton"))->trigger();
    EXPECT_EQ(clicks.count(), 1);
}

// Mainly produces a picture of the family laid out together as an edit dialog. The few checks only
// make sure that the bound name arrived, the radio choice holds and the grab holds an image.
TEST(ControlFamily, GrabOfAnEditDialogInTheFamily)
{
    KzDataSet data;
    KzDataPacket p;
    p.fields = {{"Cust_Name", KzFieldType::String, 50},
                {"Cust_RegTime", KzFieldType::DateTime},
                {"Cust_Memo", KzFieldType::Memo},
                {"Cust_Money", KzFieldType::Currency},
                {"Cust_Rate", KzFieldType::String, 20}};
    // Cust_Money stays null, so the picture also shows a bound currency box without an amount.
    p.rows = {{"北京澄岚科技有限公司", QDateTime(QDate(2026, 12, 14), QTime(9, 30)), "重点客户，每月回访一次。",
               QVariant(), "A"}};
    data.setData(p);
    KzDataSource source(&data);

    QWidget window;
    window.setWindowTitle(QStringLiteral("客户资料"));
    auto *layout = new QVBoxLayout(&window);
    auto *pages = new TKzPageControl(&window);
    auto *page = new QWidget;
    pages->addTab(page, QStringLiteral("基本信息"));
    pages->addTab(new QWidget, QStringLiteral("联系人"));
    auto *form = new QGridLayout(page);
    auto *name = new TKzDBEdit(page);
    name->setDataBinding(&source, QStringLiteral("Cust_Name"));
    auto *date = new TKzDBDateEdit(page);
    date->setDataBinding(&source, QStringLiteral("Cust_RegTime"));
    auto *money = new TKzDBCurrencyEdit(page);
    money->setDataBinding(&source, QStringLiteral("Cust_Money"));
    auto *rate = new TKzComboBox(page);
    rate->addItems({QStringLiteral("A 重要"), QStringLiteral("B 普通")});
    auto *owner = new TKzDBButtonEdit(page);
    owner->setText(QStringLiteral("张三"));
    auto *memo = new TKzDBMemo(page);
    memo->setDataBinding(&source, QStringLiteral("Cust_Memo"));
    auto *kind = new TKzRadioGroup(page);
    kind->setTitle(QStringLiteral("客户类型"));
    kind->setItems({QStringLiteral("企业客户"), QStringLiteral("个人客户")});
    kind->setItemIndex(0);
    auto *progress = new TKzProgressBar(page);
    progress->setValue(60);
    const QList<QPair<QString, QWidget *>> rows = {
        {QStringLiteral("客户名称："), name},  {QStringLiteral("登记日期："), date},
        {QStringLiteral("预计金额："), money}, {QStringLiteral("客户等级："), rate},
        {QStringLiteral("业务员："), owner},   {QStringLiteral("备注："), memo}};
    // Each label shares a row with its editor. The six pairs take rows 0 to 5, so the radio group,
    // check box and progress bar follow in rows 6, 7 and 8.
    for (int i = 0; i < rows.size(); ++i) {
        form->addWidget(new TKzLabel(rows.at(i).first, page), i, 0);
        form->addWidget(rows.at(i).second, i, 1);
    }
    form->addWidget(kind, int(rows.size()), 1);
    form->addWidget(new TKzCheckBox(QStringLiteral("启用国家-省份-城市之间的关联"), page), int(rows.size()) + 1, 1);
    form->addWidget(progress, int(rows.size()) + 2, 1);
    layout->addWidget(pages);
    auto *ok = new TKzButton(QStringLiteral("确定(&O)"), &window);
    layout->addWidget(ok, 0, Qt::AlignRight);
    window.resize(420, 460);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(name->text(), QStringLiteral("北京澄岚科技有限公司"));
    EXPECT_EQ(kind->ItemIndex(), 0);
    const QImage image = kzGrabWidget(&window, QStringLiteral("ControlFamily_EditDialog"));
    EXPECT_FALSE(image.isNull());
}

// Without focus the box shows the formatted amount; with focus it shows the bare value for typing.
// Leaving it brings the formatted text back, now for the value typed.
TEST(TKzDBCurrencyEdit, ShowsTheDisplayFormatUnlessFocusedAndWritesTheTypedValue)
{
    // The form host is shared by the whole process, so a copy is kept and put back on the last
    // line for the tests that follow.
    const KzFormHost saved = kzFormHost();
    kzFormHost().formatMoney = [](double value, const QString &format) {
        return format.startsWith(QStringLiteral("￥")) ? QStringLiteral("￥%1").arg(value, 0, 'f', 2)
                                                       : QString::number(value, 'f', 2);
    };
    KzDataSet data;
    KzDataPacket p;
    p.fields = {{"Sale_Money", KzFieldType::Currency}};
    // Units are 1/10000, so 15000 is 1.50.
    p.rows = {{QVariant::fromValue(KzMoney::fromUnits(15000))}};
    data.setData(p);
    KzDataSource source(&data);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    auto *money = new TKzDBCurrencyEdit(&window);
    layout->addWidget(other);
    layout->addWidget(money);
    money->setDataBinding(&source, QStringLiteral("Sale_Money"));
    money->ApplyMoneyFormat(2, QStringLiteral(",0.00;,-0.00"), QStringLiteral("￥,0.00;￥,-0.00"));
    window.show();
    QApplication::setActiveWindow(&window);
    // Puts the focus elsewhere first, so the box is seen in its unfocused form.
    other->setFocus();
    EXPECT_EQ(money->text(), QStringLiteral("￥1.50"));

    money->setFocus();
    EXPECT_EQ(money->text(), money->valueText());
    money->selectAll();
    QTest::keyClicks(money, "2.25");
    // Moving the focus away ends the typing; the field must then hold 2.25 and the data set be in
    // edit state.
    other->setFocus();
    EXPECT_EQ(data.FieldByName("Sale_Money").AsString().toDouble(), 2.25);
    EXPECT_EQ(money->text(), QStringLiteral("￥2.25"));
    EXPECT_EQ(data.State(), KzDataSetState::Edit);

    // Keys reaching the box before its window took the focus (a scripted run
    // on a busy machine) are still the value, not its formatted text.
    QWidget inactive;
    // This box is bound to the same record, whose amount is 2.25 by now, but its window is never
    // shown and so it cannot have the focus.
    auto *unfocused = new TKzDBCurrencyEdit(&inactive);
    unfocused->setDataBinding(&source, QStringLiteral("Sale_Money"));
    unfocused->ApplyMoneyFormat(2, QStringLiteral(",0.00;,-0.00"), QStringLiteral("￥,0.00;￥,-0.00"));
    ASSERT_FALSE(unfocused->hasFocus());
    unfocused->selectAll();
    QTest::keyClicks(unfocused, "10");
    // The field already holds 10 here, before any signal that editing has finished.
    EXPECT_EQ(data.FieldByName("Sale_Money").AsString().toDouble(), 10.0);
    // Sent by hand because a box without focus has none to lose; pending events run before the
    // formatted text is checked.
    Q_EMIT unfocused->editingFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(unfocused->text(), QStringLiteral("￥10.00"));
    kzFormHost() = saved;
}

// An amount with more decimals than the currency has is refused with a
// message when the box is left, never rounded away unseen; the field keeps
// what it held. A box that shows four decimals takes them; a unit-price box
// (not refusing) takes any.
TEST(TKzDBCurrencyEdit, MoreDecimalsThanTheCurrencyHasAreRefusedWithAMessage)
{
    // The field follows the typing as long as the text fits, so a refusal leaves the last amount
    // that did. Typing 1.23456 into a box of two decimals stores 1.23, or 12300 units; 8.505
    // leaves 8.50, and 7.5 with no decimals allowed leaves 7.
    const struct
    {
        const char *name;
        int decimals;
        const char *typed;
        bool refused;
        qint64 stored; // the field afterwards, in units of 1/10000
    } cases[] = {
        {"two decimals", 2, "1.23", false, 12300},
        {"five decimals", 2, "1.23456", true, 12300},
        {"three decimals", 2, "8.505", true, 85000},
        {"one decimal", 2, "1234.5", false, 12345000},
        {"four decimals in a box of four", 4, "1.2345", false, 12345},
        {"no decimals allowed", 0, "7.5", true, 70000},
        {"whole amount", 0, "7", false, 70000},
    };
    {
        SCOPED_TRACE("unit price");
        TKzDBCurrencyEdit price;
        price.ApplyMoneyFormat(2, QString(), QString());
        // Five decimals pass although the format has two, because refusing is off unless a box
        // asks for it. The same text is refused once the flag is set.
        EXPECT_TRUE(price.decimalsRefusal(QStringLiteral("0.33335")).isEmpty());
        price.RefusesExtraDecimals = true;
        EXPECT_FALSE(price.decimalsRefusal(QStringLiteral("0.33335")).isEmpty());
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new record holding 1.50, so the stored amount can only come from this
        // case's typing.
        KzDataSet data;
        KzDataPacket p;
        p.fields = {{"Product_Cost", KzFieldType::Currency}};
        p.rows = {{QVariant::fromValue(KzMoney::fromUnits(15000))}};
        data.setData(p);
        KzDataSource source(&data);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *money = new TKzDBCurrencyEdit(&window);
        auto *other = new QLineEdit(&window);
        layout->addWidget(money);
        layout->addWidget(other);
        money->setDataBinding(&source, QStringLiteral("Product_Cost"));
        money->RefusesExtraDecimals = true;
        money->ApplyMoneyFormat(c.decimals, QString(), QString());
        QStringList errors;
        // Refusals arrive as a signal of the box's binding; collecting them shows both their
        // number and their text.
        QObject::connect(money->binding(), &KzFieldBinding::errorOccurred,
                         [&errors](const QString &message) { errors << message; });
        window.show();
        QApplication::setActiveWindow(&window);
        money->setFocus();
        money->selectAll();
        QTest::keyClicks(money, QString::fromUtf8(c.typed));
        // Leaving the box is what reports the refusal, and it must do so once, not for each extra
        // digit typed.
        other->setFocus();
        if (c.refused) {
            ASSERT_EQ(errors.size(), 1);
            // The message has to quote the text as typed and the number of decimals allowed, so
            // the user sees what to correct.
            EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.typed))) << errors[0].toStdString();
            EXPECT_TRUE(errors[0].contains(QString::number(c.decimals))) << errors[0].toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
        }
        EXPECT_EQ(data.FieldByName("Product_Cost").AsCurrency(), KzMoney::fromUnits(c.stored));
    }
}
