// One rule for the keys of every menu item and window button: each menu or
// window gives every item a letter no other of its items has, keeping the
// keys texts bring, OK O and Cancel C, then a letter of the component name.
#include <QAction>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "client/widgets/KzAccelerators.h"
#include "client/widgets/TSetForm.h"

namespace {

QAction *addItem(QMenu &menu, const QString &text, const QString &name = QString())
{
    QAction *a = menu.addAction(text);
    a->setObjectName(name);
    return a;
}

// Every shown item's key, none twice.
void expectUniqueKeys(const QStringList &texts)
{
    QSet<QChar> keys;
    for (const QString &t : texts) {
        const QChar key = kzAcceleratorOf(t);
        EXPECT_FALSE(key.isNull()) << t.toStdString();
        EXPECT_FALSE(keys.contains(key)) << t.toStdString();
        keys.insert(key);
    }
}

// A dialog of the program: OK and Cancel, a command button, a help button
// in a button box, a tool bar of two commands that show their text, an
// icon-only tool button, a hidden button and a dialog of its own.
class KeysDialog : public TSetForm
{
public:
    KeysDialog()
    {
        auto *layout = new QVBoxLayout(this);
        Bar = new QToolBar(this);
        Bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Send = Bar->addAction(QStringLiteral("发送"));
        Send->setObjectName(QStringLiteral("SendMail"));
        Save = Bar->addAction(QStringLiteral("保存"));
        Save->setObjectName(QStringLiteral("SaveMail"));
        layout->addWidget(Bar);
        IconOnly = new QToolButton(this);
        IconOnly->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
        IconOnly->setText(QStringLiteral("打开"));
        layout->addWidget(IconOnly);
        Import = new QPushButton(QStringLiteral("导入"), this);
        Import->setObjectName(QStringLiteral("Button_Import"));
        layout->addWidget(Import);
        Hidden = new QPushButton(QStringLiteral("隐藏"), this);
        Hidden->hide();
        layout->addWidget(Hidden);
        Box = new QDialogButtonBox(this);
        Help = Box->addButton(QStringLiteral("帮助"), QDialogButtonBox::HelpRole);
        layout->addWidget(Box);
        Ok = new QPushButton(QStringLiteral("确定"), this);
        Cancel = new QPushButton(QStringLiteral("取消"), this);
        layout->addWidget(Ok);
        layout->addWidget(Cancel);
        Inner = new TSetForm(this);
        InnerOk = new QPushButton(QStringLiteral("确定"), Inner);
        // A navigation bar's item: a text tool button of no tool bar.
        NavItem = new QToolButton(this);
        NavItem->setText(QStringLiteral("客户分类分析"));
        NavItem->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        layout->addWidget(NavItem);
    }
    QToolBar *Bar;
    QAction *Send;
    QAction *Save;
    QToolButton *IconOnly;
    QPushButton *Import;
    QPushButton *Hidden;
    QDialogButtonBox *Box;
    QPushButton *Help;
    QPushButton *Ok;
    QPushButton *Cancel;
    TSetForm *Inner;
    QPushButton *InnerOk;
    QToolButton *NavItem;
};

} // namespace

TEST(KzAccelerators, KeyOfAndTextWithAndWithoutKey)
{
    const struct
    {
        const char *text;
        char key; // 0: none
        const char *plain;
    } cases[] = {
        {"保存(&S)", 'S', "保存"},
        {"保存(&s)", 'S', "保存"},
        {"&Copy", 'C', "Copy"},
        {"A && B", 0, "A && B"},
        {"另存为(&A)...", 'A', "另存为..."},
        {"", 0, ""},
        {"第&1页", '1', "第1页"},
        {"尾&", 0, "尾&"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kzAcceleratorOf(text), c.key ? QChar(c.key) : QChar());
        EXPECT_EQ(kzWithoutAccelerator(text), QString::fromUtf8(c.plain));
    }
    const struct
    {
        const char *text;
        char letter;
        const char *withKey;
    } added[] = {
        {"保存", 'S', "保存(&S)"},
        {"另存为...", 'A', "另存为(&A)..."},
        {"另存为…", 'A', "另存为(&A)…"},
        {"打印\tCtrl+P", 'p', "打印(&P)\tCtrl+P"},
        {"确定(&O)", 'X', "确定(&O)"},
        {"A && B", 'X', "A && B(&X)"},
        {"", 'X', ""},
    };
    for (const auto &c : added) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kzWithAccelerator(QString::fromUtf8(c.text), QLatin1Char(c.letter)), QString::fromUtf8(c.withKey));
    }
}

// A menu: the keys texts bring stay unless an earlier item holds them; the
// others take a letter of their component name, of their text, or the first
// free one. Separators, hidden items and items naming a record keep their
// texts.
TEST(KzAccelerators, MenuItemsGetKeysOfTheirOwn)
{
    QMenu menu;
    QAction *ok = addItem(menu, QStringLiteral("确定(&O)"));
    QAction *open = addItem(menu, QStringLiteral("打开(&O)"), QStringLiteral("MenuOpenFile"));
    QAction *newSale = addItem(menu, QStringLiteral("新建"), QStringLiteral("MenuNewSale"));
    QAction *newSaleback = addItem(menu, QStringLiteral("新建退货"), QStringLiteral("MenuNewSaleback"));
    menu.addSeparator();
    QAction *excel = addItem(menu, QStringLiteral("导出Excel..."));
    QAction *plain = addItem(menu, QStringLiteral("刷新"));
    QAction *hidden = addItem(menu, QStringLiteral("隐藏"));
    hidden->setVisible(false);
    QAction *account = addItem(menu, QStringLiteral("张三的邮箱"));
    account->setData(QStringLiteral("7B000000-0000-4000-8000-000000000001"));

    kzGiveMenuAccelerators(&menu);
    EXPECT_EQ(ok->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(open->text(), QStringLiteral("打开(&F)")); // O is OK's; "Open" then "File"
    EXPECT_EQ(newSale->text(), QStringLiteral("新建(&N)"));
    EXPECT_EQ(newSaleback->text(), QStringLiteral("新建退货(&S)"));
    EXPECT_EQ(excel->text(), QStringLiteral("导出Excel(&E)..."));
    EXPECT_EQ(plain->text(), QStringLiteral("刷新(&A)"));
    EXPECT_EQ(hidden->text(), QStringLiteral("隐藏"));
    EXPECT_EQ(account->text(), QStringLiteral("张三的邮箱"));

    // Giving again changes nothing; a text the owner sets anew gets its key
    // back the next time.
    kzGiveMenuAccelerators(&menu);
    EXPECT_EQ(plain->text(), QStringLiteral("刷新(&A)"));
    plain->setText(QStringLiteral("刷新"));
    kzGiveMenuAccelerators(&menu);
    EXPECT_EQ(plain->text(), QStringLiteral("刷新(&A)"));
    expectUniqueKeys({ok->text(), open->text(), newSale->text(), newSaleback->text(), excel->text(), plain->text()});
}

// Twenty-six letters and nine digits: a thirty-sixth item stays without.
TEST(KzAccelerators, ALongMenuRunsOutOfKeysWithoutRepeatingOne)
{
    QMenu menu;
    QList<QAction *> items;
    for (int i = 0; i < 36; ++i)
        items << addItem(menu, QStringLiteral("项目"));
    kzGiveMenuAccelerators(&menu);
    QStringList texts;
    for (int i = 0; i < 35; ++i)
        texts << items[i]->text();
    expectUniqueKeys(texts);
    EXPECT_EQ(items[25]->text(), QStringLiteral("项目(&Z)"));
    EXPECT_EQ(items[26]->text(), QStringLiteral("项目(&1)"));
    EXPECT_EQ(items[35]->text(), QStringLiteral("项目"));
}

// Installed, the rule acts on a menu as it opens and on a dialog as it
// shows: OK Alt+O, Cancel Alt+C, tool-bar buttons through their actions (the
// key works), the hidden button and the inner dialog left alone.
TEST(KzAccelerators, InstalledTheRuleServesMenusAndDialogsAsTheyShow)
{
    kzInstallAccelerators();
    QMenu menu;
    QAction *item = addItem(menu, QStringLiteral("打印"), QStringLiteral("MenuPrint"));
    menu.popup(QPoint(10, 10));
    EXPECT_EQ(item->text(), QStringLiteral("打印(&P)"));
    menu.hide();

    KeysDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Ok->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(dialog.Cancel->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(dialog.Import->text(), QStringLiteral("导入(&I)"));
    EXPECT_EQ(dialog.Help->text(), QStringLiteral("帮助(&H)"));
    EXPECT_EQ(dialog.Send->text(), QStringLiteral("发送(&S)"));
    EXPECT_EQ(dialog.Save->text(), QStringLiteral("保存(&M)")); // S is Send's; "Save" then "Mail"
    auto *sendButton = qobject_cast<QToolButton *>(dialog.Bar->widgetForAction(dialog.Send));
    ASSERT_NE(sendButton, nullptr);
    EXPECT_EQ(sendButton->text(), QStringLiteral("发送(&S)"));
    EXPECT_EQ(dialog.IconOnly->text(), QStringLiteral("打开"));
    EXPECT_EQ(dialog.Hidden->text(), QStringLiteral("隐藏"));
    EXPECT_EQ(dialog.InnerOk->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog.NavItem->text(), QStringLiteral("客户分类分析"));

    int sent = 0;
    QObject::connect(dialog.Send, &QAction::triggered, &dialog, [&sent] { ++sent; });
    dialog.activateWindow();
    if (QTest::qWaitForWindowActive(&dialog)) {
        QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
        // A button's key presses it as a click shown on screen: shortly.
        for (int i = 0; i < 50 && sent == 0; ++i)
            QTest::qWait(20);
        EXPECT_EQ(sent, 1);
    }
    dialog.close();
}

// A document window inside a frame leaves the frame's menu letters free:
// they hold wherever the focus is in the frame.
TEST(KzAccelerators, ADocumentWindowLeavesTheFrameMenuLettersFree)
{
    QMainWindow frame;
    frame.menuBar()->addMenu(QStringLiteral("文件(&F)"));
    frame.menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    auto *area = new QMdiArea;
    frame.setCentralWidget(area);
    auto *form = new TRootForm;
    auto *find = new QPushButton(QStringLiteral("查找"), form);
    find->setObjectName(QStringLiteral("FindButton"));
    auto *help = new QPushButton(QStringLiteral("说明"), form);
    help->setObjectName(QStringLiteral("HelpButton"));
    new QVBoxLayout(form);
    form->layout()->addWidget(find);
    form->layout()->addWidget(help);
    QMdiSubWindow *sub = area->addSubWindow(form);
    frame.show();
    sub->show();
    kzGiveWindowAccelerators(sub);
    EXPECT_EQ(find->text(), QStringLiteral("查找(&I)"));
    EXPECT_EQ(help->text(), QStringLiteral("说明(&E)"));
}
