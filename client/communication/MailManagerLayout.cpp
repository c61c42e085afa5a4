#include "client/communication/MailManager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "client/communication/MailManagerDM.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "client/widgets/KzWebBrowser.h"

// The window's controls, built once, and their captions.

// Captions only: the UI-text editor runs this on every open window after an
// Apply, so it must not build anything a second time.
void TMailManagerForm::InitUI()
{
    setWindowTitle(kzUiText("MailManagerForm_Caption"));
    m_commands.setCaptions();
    ReceiveMenu->setText(kzUiText("MailManagerForm_ReceiveMenu"));
    ConfigMenu->setText(kzUiText("MailManagerForm_ConfigMenu"));
    lb_User->setText(kzUiText("MailManagerForm_User"));
    KzListView1->setHeaderLabels({kzUiText("MailManager_MailFrom"), kzUiText("MailManager_MailTo"),
                                  kzUiText("MailManager_MailSubject"), kzUiText("MailManager_MailDate"),
                                  kzUiText("MailManager_MailSize")});
    bn_Charset->setText(kzUiText("MailManagerForm_Charset"));
    setCharsetCaptions();
}

void TMailManagerForm::buildWindow()
{
    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buildCommands();
    buildToolBar();
    auto *split = new QSplitter(Qt::Horizontal, this);
    buildFolderPane(split);
    buildMailPanes(split);
    split->setSizes({161, 800});
    split->setStretchFactor(1, 1);
    lb_Status = new QLabel(this);
    {
        using namespace KzLayouting;
        Column{ToolBar, stretch(split, 1), lb_Status}.margins(2).attachTo(this);
    }
    connectSelection();
    buildMenus();
    buildCharsetMenu();
    // Copying from the list and the preview follows the system option.
    for (QWidget *w : {static_cast<QWidget *>(KzListView1), static_cast<QWidget *>(KzWebBrowser1),
                       static_cast<QWidget *>(KzTreeView1), KzWebBrowser1->viewport()})
        w->installEventFilter(this);
    resize(1100, 700);
}

void TMailManagerForm::buildToolBar()
{
    ReceiveMenu = new QToolButton(ToolBar);
    ReceiveMenu->setPopupMode(QToolButton::InstantPopup);
    auto *accounts = new QMenu(ReceiveMenu);
    ReceiveMenu->setMenu(accounts);
    for (int i = 0; i < 10; ++i) {
        QAction *a = accounts->addAction(QString());
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, a] {
            if (m_dm)
                m_dm->ReceiveMail(a->data().toString(), false);
        });
        MenuAccounts << a;
    }
    ReceiveMenuAction = ToolBar->addWidget(ReceiveMenu);
    ToolBar->addAction(MenuSend);
    // Writing, with the account's template in its drop-down.
    WriteButton = new QToolButton(ToolBar);
    WriteButton->setDefaultAction(MenuWrite);
    WriteButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *writeMenu = new QMenu(WriteButton);
    writeMenu->addAction(Menu_EditTemplate);
    WriteButton->setMenu(writeMenu);
    WriteMenuAction = ToolBar->addWidget(WriteButton);
    ToolBar->addActions({MenuReply, MenuTransmit, MenuDelete});
    // Accounts and the proxy.
    ConfigMenu = new QToolButton(ToolBar);
    ConfigMenu->setPopupMode(QToolButton::InstantPopup);
    auto *configs = new QMenu(ConfigMenu);
    configs->addActions({MenuConfig_New, MenuConfig_Edit, MenuConfig_Delete});
    configs->addSeparator();
    configs->addAction(MenuConfig_Proxy);
    ConfigMenu->setMenu(configs);
    ConfigMenuAction = ToolBar->addWidget(ConfigMenu);
    ToolBar->addAction(MailTimerMenu);
    ToolBar->addSeparator();
    auto *userBox = new QWidget(ToolBar);
    cb_User = new QComboBox(userBox);
    cb_User->setObjectName(QStringLiteral("cb_User"));
    cb_User->setMinimumWidth(120);
    lb_User = new QLabel(userBox);
    KzLayouting::Row{lb_User, cb_User}.margins(4, 0, 0, 0).attachTo(userBox);
    UserAction = ToolBar->addWidget(userBox);
    connect(cb_User, &QComboBox::textActivated, this, [this](const QString &name) { ChooseUser(name); });
}

void TMailManagerForm::buildFolderPane(QWidget *split)
{
    auto *left = new QWidget(split);
    KzButtonEdit1 = new QLineEdit(left);
    KzButtonEdit1->setObjectName(QStringLiteral("KzButtonEdit1"));
    KzTreeView1 = new QTreeWidget(left);
    KzTreeView1->setHeaderHidden(true);
    KzLayouting::Column{KzButtonEdit1, KzTreeView1}.margins(0).attachTo(left);
}

void TMailManagerForm::buildMailPanes(QWidget *split)
{
    auto *right = new QSplitter(Qt::Vertical, split);
    KzListView1 = new QTreeWidget(right);
    KzListView1->setRootIsDecorated(false);
    KzListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    KzListView1->setSortingEnabled(true);
    KzListView1->setColumnCount(5);
    for (int c : {0, 1})
        KzListView1->setColumnWidth(c, 155);
    KzListView1->setColumnWidth(2, 278);
    KzListView1->setColumnWidth(3, 130);
    KzListView1->sortByColumn(3, Qt::DescendingOrder);
    auto *preview = new QWidget(right);
    lb_Customer = new QLabel(preview);
    lb_Contact = new QLabel(preview);
    bn_Charset = new QToolButton(preview);
    bn_Charset->setPopupMode(QToolButton::InstantPopup);
    KzWebBrowser1 = new TKzWebBrowser(preview);
    kzListView2 = new QListWidget(preview);
    kzListView2->setObjectName(QStringLiteral("kzListView2"));
    // A name longer than the widest list wraps (between Chinese characters
    // and at blanks); what still does not fit keeps its extension.
    kzListView2->setWordWrap(true);
    kzListView2->setTextElideMode(Qt::ElideMiddle);
    kzListView2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kzListView2->setResizeMode(QListView::Adjust);
    kzListView2->setFixedWidth(AttachmentListMin);
    kzListView2->setVisible(false);
    using namespace KzLayouting;
    Column{
        Row{lb_Customer, lb_Contact, Stretch{}, bn_Charset},
        stretch(Row{stretch(KzWebBrowser1, 1), kzListView2}, 1),
    }
        .margins(0)
        .attachTo(preview);
}

void TMailManagerForm::connectSelection()
{
    TreeViewSelectItem = new QTimer(this);
    SelectMailItem = new QTimer(this);
    ReadedTimer = new QTimer(this);
    for (QTimer *t : {TreeViewSelectItem, SelectMailItem, ReadedTimer})
        t->setSingleShot(true);
    TreeViewSelectItem->setInterval(600);
    SelectMailItem->setInterval(600);
    ReadedTimer->setInterval(8000);
    connect(TreeViewSelectItem, &QTimer::timeout, this, [this] { TreeViewSelectItemTimer(); });
    connect(SelectMailItem, &QTimer::timeout, this, [this] { SelectMailItemTimer(); });
    connect(ReadedTimer, &QTimer::timeout, this, [this] { ReadedTimerTimer(); });
    connect(KzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node == CurrentNode)
            return;
        CurrentNode = node;
        TreeViewSelectItem->start();
    });
    connect(KzListView1, &QTreeWidget::currentItemChanged, this, [this] {
        SelectMailItem->start();
        ReadedTimer->start();
    });
    kzConnectCommand(KzButtonEdit1, &QLineEdit::returnPressed, this, [this] { Search(); });
    connect(kzListView2, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        kzRunCommand([&] {
            if (m_dm)
                m_dm->AttachmentOpen(item->data(Qt::UserRole).toString());
        });
    });
}

void TMailManagerForm::buildMenus()
{
    // The mail list's menu.
    dxBarPopupMenu2 = new QMenu(this);
    dxBarPopupMenu2->addAction(PopupMenuViewContact);
    dxBarPopupMenu2->addSeparator();
    dxBarPopupMenu2->addActions({PopupMenuReply, PopunMenuTransmit});
    dxBarPopupMenu2->addSeparator();
    dxBarPopupMenu2->addAction(PopupMenuSendAgain);
    dxBarPopupMenu2->addSeparator();
    dxBarPopupMenu2->addAction(PopupMenuTransfer);
    dxBarPopupMenu2->addSeparator();
    dxBarPopupMenu2->addActions({PopupMenuReaded, PopupMenuNotReaded});
    connect(dxBarPopupMenu2, &QMenu::aboutToShow, this, [this] { dxBarPopupMenu2Popup(); });
    KzListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(KzListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (dxBarPopupMenu2 && !dxBarPopupMenu2->isVisible() && ownMailbox())
            dxBarPopupMenu2->popup(KzListView1->viewport()->mapToGlobal(at));
    });
    // The tree's menu.
    dxBarPopupMenu3 = new QMenu(this);
    dxBarPopupMenu3->addAction(PopupMenuNewAccount);
    dxBarPopupMenu3->addSeparator();
    dxBarPopupMenu3->addActions({PopupMenuReceive, PopupMenuSend});
    dxBarPopupMenu3->addSeparator();
    dxBarPopupMenu3->addActions({PopupMenuNewFolder, PopupMenuEditFolder, PopupMenuDeleteFolder});
    dxBarPopupMenu3->addSeparator();
    dxBarPopupMenu3->addActions({PopupMenuConfig, PopupMenuClear});
    connect(dxBarPopupMenu3, &QMenu::aboutToShow, this, [this] { dxBarPopupMenu3Popup(); });
    KzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(KzTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (ownMailbox())
            dxBarPopupMenu3->popup(KzTreeView1->viewport()->mapToGlobal(at));
    });
    // The attachments' menu.
    AttachmentMenu = new QMenu(this);
    AttachmentMenu->addActions({PopupMenuOpen, PopupMenuSaveAs, PopupMenuDelete});
    kzListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(kzListView2, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!kzListView2->itemAt(at))
            return;
        kzListView2->setCurrentItem(kzListView2->itemAt(at));
        // Deleting an attachment changes the mail: only in one's own mailbox.
        PopupMenuDelete->setVisible(ownMailbox());
        AttachmentMenu->popup(kzListView2->viewport()->mapToGlobal(at));
    });
}
