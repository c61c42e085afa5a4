#include "client/communication/MailManager.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <array>
#include <limits>
#include <memory>

#include "client/communication/MailEdit.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/MailSmallDialogs.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzScopedFlag.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "client/widgets/KzWebBrowser.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/dataset/KzFieldValue.h"
#include "common/util/KzUtils.h"

namespace {

constexpr int RoleConfig = KzMailTree::Config;
constexpr int RoleFolder = KzMailTree::Folder;
constexpr int RoleName = KzMailTree::Name;

// The charset menu: caption key and the charset the preview decodes with
// ("" is the automatic choice: the mail as stored).
const QPair<const char *, const char *> kCharsets[17] = {
    {"MailManager_Charset13", "GB2312"},        {"MailManager_Charset16", ""},
    {"MailManager_Charset15", "UTF-8"},         {"MailManager_Charset14", "BIG5"},
    {"MailManager_Charset17", "GB18030"},       {"MailManager_Charset7", "euc-jp"},
    {"MailManager_Charset8", "ks_c_5601-1987"}, {"MailManager_Charset12", "windows-1252"},
    {"MailManager_Charset9", "windows-874"},    {"MailManager_Charset1", "windows-1256"},
    {"MailManager_Charset2", "windows-1251"},   {"MailManager_Charset3", "windows-1253"},
    {"MailManager_Charset4", "windows-1257"},   {"MailManager_Charset5", "windows-1250"},
    {"MailManager_Charset6", "windows-1255"},   {"MailManager_Charset10", "windows-1254"},
    {"MailManager_Charset11", "windows-1258"},
};

// The attachment list beside the preview: as wide as its longest name
// needs, within these bounds (pixels).
constexpr int kAttachmentListMin = 96;
constexpr int kAttachmentListMax = 300;

QPointer<TMailManagerForm> &theWindow()
{
    static QPointer<TMailManagerForm> window;
    return window;
}

// "yyyy-MM-dd HH:mm" written digit by digit: QDateTime::toString reads its
// format again for every one of 100,000 rows. Other years go through Qt.
QString listDateText(const QDateTime &at)
{
    if (!at.isValid())
        return QString();
    const QDate d = at.date();
    const QTime t = at.time();
    if (d.year() < 1000 || d.year() > 9999)
        return at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QString out(16, Qt::Uninitialized);
    QChar *c = out.data();
    auto put = [&c](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            c[i] = QChar(u'0' + value % 10);
            value /= 10;
        }
        c += digits;
    };
    put(d.year(), 4);
    *c++ = u'-';
    put(d.month(), 2);
    *c++ = u'-';
    put(d.day(), 2);
    *c++ = u' ';
    put(t.hour(), 2);
    *c++ = u':';
    put(t.minute(), 2);
    return out;
}

// The rows of the folder a list shows, as loaded, shared by its items: an
// item makes its texts from them when they are first asked for (the view
// asks for the rows it paints, a sort for its column), so opening a folder
// of 100,000 mails makes no text for the rows nobody looks at.
struct MailListRows
{
    KzDataPacket packet;
    // The fields of the list's columns (from, to, subject, date, size) and
    // of the mail's key; -1 when the statement lacks one.
    std::array<int, 5> columns{};
    int id = -1;

    QString fieldText(qsizetype row, int field) const
    {
        return field < 0 ? QString() : kzFieldValueText(packet.fields.at(field).type, packet.rows.cell(row, field));
    }
};

// A listed mail. Sorting a folder of 100,000 mails compares its sort column
// about a million times: the date column (the one the list opens sorted by)
// compares the minute it shows as a number, in the same order as its text;
// the others compare their texts, made once and kept. The texts and the
// mail's key are answered from the row itself rather than stored in the
// plain item's role lists, which grow a step per column set (a dozen
// allocations a row); a text or key set later is kept here as well, so the
// row shows it.
class MailListItem : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;
    static constexpr int Columns = 5;
    static constexpr int DateColumn = 3;

    MailListItem(std::shared_ptr<const MailListRows> rows, qsizetype row, qint64 minute, bool unread)
        : QTreeWidgetItem(Type), m_rows(std::move(rows)), m_row(row), m_minute(minute), m_unread(unread)
    {
    }

    // The minute a date shows, as a number ordered as its text; kNoDate for
    // none (an empty text, first), kTextOnly for a year the text writes
    // otherwise (compared as text).
    static constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();
    static constexpr qint64 kTextOnly = std::numeric_limits<qint64>::max();
    static qint64 minuteOf(const QDateTime &at)
    {
        if (!at.isValid())
            return kNoDate;
        const QDate d = at.date();
        if (d.year() < 1000 || d.year() > 9999)
            return kTextOnly;
        const QTime t = at.time();
        return d.toJulianDay() * 1440 + t.hour() * 60 + t.minute();
    }

    QVariant data(int column, int role) const override
    {
        if (column < 0 || column >= Columns)
            return QTreeWidgetItem::data(column, role);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return text(column);
        case Qt::UserRole:
            if (column == 0)
                return id();
            break;
        case Qt::FontRole: {
            // An unread mail is bold in every column, a read one explicitly
            // not; given here rather than stored five times a row. A font set
            // later (the mail read) is stored and wins.
            QVariant set = QTreeWidgetItem::data(column, role);
            if (set.isValid())
                return set;
            static const QFont normal = [] {
                QFont f;
                f.setBold(false);
                return f;
            }();
            static const QFont bold = [] {
                QFont f;
                f.setBold(true);
                return f;
            }();
            return m_unread ? bold : normal;
        }
        default: break;
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant &value) override
    {
        if (column >= 0 && column < Columns) {
            if (role == Qt::DisplayRole || role == Qt::EditRole) {
                m_texts[size_t(column)] = value.toString();
                m_made |= 1u << column;
                if (column == DateColumn)
                    m_minute = kTextOnly;
            } else if (role == Qt::UserRole && column == 0) {
                m_id = value.toString();
                m_idSet = true;
            }
        }
        // The plain item tells the view.
        QTreeWidgetItem::setData(column, role, value);
    }

    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (other.type() != Type || column < 0 || column >= Columns)
            return QTreeWidgetItem::operator<(other);
        const auto &that = static_cast<const MailListItem &>(other);
        if (column == DateColumn && m_minute != kTextOnly && that.m_minute != kTextOnly)
            return m_minute < that.m_minute;
        return text(column) < that.text(column);
    }

private:
    const QString &text(int column) const
    {
        if (!(m_made & (1u << column))) {
            const int field = m_rows->columns[size_t(column)];
            m_texts[size_t(column)] = column == DateColumn
                ? (field < 0 ? QString() : listDateText(m_rows->packet.rows.cell(m_row, field).toDateTime()))
                : m_rows->fieldText(m_row, field);
            m_made |= 1u << column;
        }
        return m_texts[size_t(column)];
    }
    QString id() const { return m_idSet ? m_id : m_rows->fieldText(m_row, m_rows->id); }

    std::shared_ptr<const MailListRows> m_rows;
    qsizetype m_row;
    qint64 m_minute;
    mutable std::array<QString, Columns> m_texts;
    mutable unsigned m_made = 0; // bit c: m_texts[c] made
    QString m_id;
    bool m_idSet = false;
    const bool m_unread;
};

} // namespace

TMailManagerForm *TMailManagerForm::instance()
{
    return theWindow().data();
}

bool TMailManagerForm::SearchMail(const QStringList &lines)
{
    bool any = false;
    for (const QString &line : lines)
        any = any || IsEmailAddress(line.trimmed());
    if (!any)
        return false;
    KzMainWindowServices::ClickCommand(KzMainWindowServices::MailWindowCommand);
    TMailManagerForm *window = instance();
    return window && window->ShowSearchMail(lines);
}

TMailManagerForm::TMailManagerForm(QWidget *owner) : TMDIForm(owner)
{
    setObjectName(QStringLiteral("MailManagerForm"));
    theWindow() = this;
    m_dm = TMailManagerDMForm::instance();
    // A new window shows mails as stored until a charset is chosen.
    if (m_dm)
        m_dm->CharSet.clear();
    buildWindow();
    InitUI();
    InitData();
    LoadUserList();
    ApplyRight();
    if (m_dm) {
        // What a receive, a send or a save put into the folders shows at once.
        connect(m_dm, &TMailManagerDMForm::receiveFinished, this,
                [this](const QString &, int count, bool, const QStringList &) {
                    if (count > 0)
                        RefreshFolder();
                });
        connect(m_dm, &TMailManagerDMForm::sendFinished, this, [this] { RefreshFolder(); });
        connect(m_dm, &TMailManagerDMForm::mailSaved, this, [this] { RefreshFolder(); });
    }
}

TMailManagerForm::~TMailManagerForm()
{
    // Another user's mailbox was shown: the store serves the logged-in user
    // again.
    if (m_dm && DM_ClientForm)
        m_dm->CurrentUser_ID = DM_ClientForm->User_ID();
}

void TMailManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    if (UserAction)
        UserAction->setVisible(cb_User->count() > 1 && DM_ClientForm
                               && DM_ClientForm->HasRight(QStringLiteral("rcMailOther"), rtSystem, roReadOnly));
}

void TMailManagerForm::buildCommands()
{
    addToolBarCommands();
    addMailListCommands();
    addTreeCommands();
    m_commands.setCaptions();
    const auto command = [this](const char *name) { return m_commands.find(QString::fromLatin1(name)); };
    const std::pair<QAction **, const char *> members[] = {
        {&MenuSend, "MenuSend"},
        {&MenuWrite, "MenuWrite"},
        {&Menu_EditTemplate, "Menu_EditTemplate"},
        {&MenuReply, "MenuReply"},
        {&MenuTransmit, "MenuTransmit"},
        {&MenuDelete, "MenuDelete"},
        {&MenuConfig_New, "MenuConfig_New"},
        {&MenuConfig_Edit, "MenuConfig_Edit"},
        {&MenuConfig_Delete, "MenuConfig_Delete"},
        {&MenuConfig_Proxy, "MenuConfig_Proxy"},
        {&MailTimerMenu, "MailTimerMenu"},
        {&PopupMenuViewContact, "PopupMenuViewContact"},
        {&PopupMenuReply, "PopupMenuReply"},
        {&PopunMenuTransmit, "PopunMenuTransmit"},
        {&PopupMenuSendAgain, "PopupMenuSendAgain"},
        {&PopupMenuTransfer, "PopupMenuTransfer"},
        {&PopupMenuReaded, "PopupMenuReaded"},
        {&PopupMenuNotReaded, "PopupMenuNotReaded"},
        {&PopupMenuNewAccount, "PopupMenuNewAccount"},
        {&PopupMenuReceive, "PopupMenuReceive"},
        {&PopupMenuSend, "PopupMenuSend"},
        {&PopupMenuNewFolder, "PopupMenuNewFolder"},
        {&PopupMenuEditFolder, "PopupMenuEditFolder"},
        {&PopupMenuDeleteFolder, "PopupMenuDeleteFolder"},
        {&PopupMenuConfig, "PopupMenuConfig"},
        {&PopupMenuClear, "PopupMenuClear"},
        {&PopupMenuOpen, "PopupMenuOpen"},
        {&PopupMenuSaveAs, "PopupMenuSaveAs"},
        {&PopupMenuDelete, "PopupMenuDelete"},
    };
    for (const auto &[member, name] : members)
        *member = command(name);
}

void TMailManagerForm::addToolBarCommands()
{
    const auto mailEditor = [this](int editType) {
        return [this, editType] {
            if (m_dm)
                m_dm->EditMail(NodeAccount(KzTreeView1->currentItem()), QString(), QString(), editType);
        };
    };
    const auto config = [this](const char *name) { return [this, name] { runConfigAction(name); }; };
    m_commands.create<TMailManagerForm>(
        this,
        {
            {.name = "MenuSend", .captionKey = "MailManagerForm_MenuSend", .run = [this] { EditSelected(etEdit); }},
            {.name = "MenuWrite", .captionKey = "MailManagerForm_MenuWrite", .run = mailEditor(etNew)},
            {.name = "Menu_EditTemplate", .captionKey = "MailManagerForm_EditTemplate", .run = mailEditor(etTemplate)},
            {.name = "MenuReply", .captionKey = "MailManagerForm_MenuReply", .run = [this] { EditSelected(etReply); }},
            {.name = "MenuTransmit",
             .captionKey = "MailManagerForm_MenuTransmit",
             .run = [this] { EditSelected(etTransmit); }},
            {.name = "MenuDelete", .captionKey = "MailManagerForm_MenuDelete", .run = [this] { DeleteSelected(); }},
            {.name = "MenuConfig_New", .captionKey = "MailManagerForm_MenuConfig_New", .run = config("MailConfig_New")},
            {.name = "MenuConfig_Edit",
             .captionKey = "MailManagerForm_MenuConfig_Edit",
             .run = config("MailConfig_Edit")},
            {.name = "MenuConfig_Delete",
             .captionKey = "MailManagerForm_MenuConfig_Delete",
             .run = config("MailConfig_Delete")},
            {.name = "MenuConfig_Proxy",
             .captionKey = "MailManagerForm_MenuConfig_Proxy",
             .run = config("SetProxyConfig")},
            {.name = "MailTimerMenu",
             .captionKey = "MailManagerForm_MailTimer",
             .run =
                 [this] {
                     TMailTimerEditForm dialog(this);
                     runDialog(dialog);
                 }},
        });
}

void TMailManagerForm::addMailListCommands()
{
    using F = TMailManagerForm;
    m_commands.create<F>(
        this,
        {
            {.name = "PopupMenuViewContact", .operation = &F::ViewContact, .captionKey = "MailManagerForm_ViewContact"},
            {.name = "PopupMenuReply",
             .captionKey = "MailManagerForm_PopupMenuReply",
             .run = [this] { EditSelected(etReply); }},
            {.name = "PopunMenuTransmit",
             .captionKey = "MailManagerForm_PopunMenuTransmit",
             .run = [this] { EditSelected(etTransmit); }},
            {.name = "PopupMenuSendAgain",
             .captionKey = "MailManagerForm_PopupMenuSendAgain",
             .run = [this] { EditSelected(etEdit); }},
            {.name = "PopupMenuTransfer",
             .operation = &F::MoveSelected,
             .captionKey = "MailManagerForm_PopupMenuTransfer"},
            {.name = "PopupMenuReaded",
             .captionKey = "MailManagerForm_SetReaded",
             .run = [this] { SetSelectedReaded(true); }},
            {.name = "PopupMenuNotReaded",
             .captionKey = "MailManagerForm_SetNotReaded",
             .run = [this] { SetSelectedReaded(false); }},
        });
}

void TMailManagerForm::addTreeCommands()
{
    using F = TMailManagerForm;
    m_commands.create<F>(
        this,
        {
            {.name = "PopupMenuNewAccount",
             .captionKey = "MailManagerForm_PopupMenuNewAccount",
             .run = [this] { runConfigAction("MailConfig_New"); }},
            {.name = "PopupMenuReceive",
             .captionKey = "MailManagerForm_PopupMenuReceive",
             .run =
                 [this] {
                     if (m_dm && KzTreeView1->currentItem())
                         m_dm->ReceiveMail(NodeAccount(KzTreeView1->currentItem()), false);
                 }},
            {.name = "PopupMenuSend",
             .captionKey = "MailManagerForm_PopupMenuSend",
             .run = [this] { EditSelected(etEdit); }},
            {.name = "PopupMenuNewFolder", .operation = &F::NewFolder, .captionKey = "MailManagerForm_NewFolder"},
            {.name = "PopupMenuEditFolder", .operation = &F::EditFolder, .captionKey = "MailManagerForm_EditFolder"},
            {.name = "PopupMenuDeleteFolder",
             .operation = &F::DeleteFolder,
             .captionKey = "MailManagerForm_DeleteFolder"},
            {.name = "PopupMenuConfig",
             .captionKey = "MailManagerForm_PopupMenuConfig",
             .run = [this] { runConfigAction("MailConfig_Edit"); }},
            {.name = "PopupMenuClear",
             .captionKey = "MailManagerForm_PopupMenuClear",
             .run =
                 [this] {
                     KzListView1->selectAll();
                     DeleteSelected();
                 }},
            // the attachments' menu
            {.name = "PopupMenuOpen",
             .captionKey = "MailManagerForm_PopupMenuOpen",
             .run =
                 [this] {
                     if (m_dm && !selectedAttachment().isEmpty())
                         m_dm->AttachmentOpen(selectedAttachment());
                 }},
            {.name = "PopupMenuSaveAs",
             .operation = &F::saveAttachmentAs,
             .captionKey = "MailManagerForm_PopupMenuSaveAs"},
            {.name = "PopupMenuDelete",
             .operation = &F::deleteAttachment,
             .captionKey = "MailManagerForm_PopupMenuDelete"},
        });
}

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
    for (qsizetype i = 0; i < Charsets.size(); ++i)
        Charsets.at(i)->setText(kzUiText(kCharsets[i].first));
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
    kzListView2->setFixedWidth(kAttachmentListMin);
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

void TMailManagerForm::buildCharsetMenu()
{
    CharsetMenu = new QMenu(this);
    auto *charsetGroup = new QActionGroup(this);
    for (int i = 0; i < 17; ++i) {
        if (i == 5 || i == 10)
            CharsetMenu->addSeparator();
        QAction *a = CharsetMenu->addAction(QString());
        a->setCheckable(true);
        a->setActionGroup(charsetGroup);
        connect(a, &QAction::triggered, this, [this, i] { ChooseCharset(i); });
        Charsets << a;
    }
    Charsets.at(1)->setChecked(true);
    bn_Charset->setMenu(CharsetMenu);
}

void TMailManagerForm::InitData()
{
    if (!m_dm)
        return;
    for (QAction *a : std::as_const(MenuAccounts))
        a->setVisible(false);
    KzTreeView1->clear();
    CurrentNode = nullptr;
    KzDataSet &configs = m_dm->MailConfigDataSet;
    QList<QPair<QString, QString>> own;
    for (configs.First(); !configs.Eof(); configs.Next())
        if (kzFieldText(configs, QStringLiteral("User_ID")) == m_dm->CurrentUser_ID)
            own << qMakePair(kzFieldText(configs, QStringLiteral("Mail_Config_ID")),
                             kzFieldText(configs, QStringLiteral("Mail_Config_Name")));
    // The roots in one order whatever the set's order: a new or renamed
    // account sits where the next session's list will put it, and the
    // database's collation cannot reorder them between roads.
    std::sort(own.begin(), own.end(), [](const auto &a, const auto &b) {
        const int byName = QString::compare(a.second, b.second);
        return byName != 0 ? byName < 0 : a.first < b.first;
    });
    for (const auto &[id, name] : own)
        CreateAccount(id, name);
    GetHint();
}

void TMailManagerForm::RefreshData()
{
    CurrentNode = nullptr;
    TreeViewSelectItemTimer();
}

void TMailManagerForm::CreateAccount(const QString &id, const QString &name)
{
    auto *root = new QTreeWidgetItem(KzTreeView1, {name});
    root->setData(0, RoleConfig, id);
    root->setData(0, RoleName, name);
    const QPair<const char *, const char *> system[] = {{"1", "MailManager_ReceiveName"},
                                                        {"2", "MailManager_SendName"},
                                                        {"3", "MailManager_SendedName"},
                                                        {"4", "MailManager_DeleteName"}};
    for (const auto &[folder, key] : system) {
        auto *node = new QTreeWidgetItem(root, {kzUiText(key)});
        node->setData(0, RoleConfig, id);
        node->setData(0, RoleFolder, QString::fromLatin1(folder));
        node->setData(0, RoleName, kzUiText(key));
    }
    KzDataSet folders;
    folders.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetFolder"),
                                               {QStringLiteral("Mail_Config_ID")}, {id}));
    // The user's folders under their parents ("-1": under the account).
    QHash<QString, QTreeWidgetItem *> nodes;
    for (int i = 0; i < root->childCount(); ++i)
        nodes.insert(root->child(i)->data(0, RoleFolder).toString(), root->child(i));
    nodes.insert(QStringLiteral("-1"), root);
    bool added = true;
    QSet<QString> done;
    while (added) {
        added = false;
        for (folders.First(); !folders.Eof(); folders.Next()) {
            const QString fid = kzFieldText(folders, QStringLiteral("Mail_Folder_ID"));
            QTreeWidgetItem *parent = nodes.value(kzFieldText(folders, QStringLiteral("Mail_Folder_ParentID")));
            if (done.contains(fid) || !parent)
                continue;
            const QString fname = kzFieldText(folders, QStringLiteral("Mail_Folder_Name"));
            auto *node = new QTreeWidgetItem(parent, {fname});
            node->setData(0, RoleConfig, id);
            node->setData(0, RoleFolder, fid);
            node->setData(0, RoleName, fname);
            nodes.insert(fid, node);
            done.insert(fid);
            added = true;
        }
    }
    root->setExpanded(true);
    for (QAction *a : std::as_const(MenuAccounts))
        if (a->isVisible() && a->text() == name)
            return;
    for (QAction *a : std::as_const(MenuAccounts))
        if (!a->isVisible()) {
            a->setText(name);
            a->setData(id);
            a->setVisible(true);
            return;
        }
}

QString TMailManagerForm::NodeAccount(QTreeWidgetItem *node) const
{
    return node ? node->data(0, RoleConfig).toString() : QString();
}

void TMailManagerForm::TreeViewSelectItemTimer()
{
    TreeViewSelectItem->stop();
    if (m_busy || !m_dm) {
        TreeViewSelectItem->start();
        return;
    }
    m_searched = false;
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!node) {
        KzListView1->clear();
        return;
    }
    const KzScopedFlag busy(m_busy);
    kzRunCommand([&] { loadFolder(node); });
}

void TMailManagerForm::loadFolder(QTreeWidgetItem *node)
{
    QString folder = node->data(0, RoleFolder).toString();
    if (folder.isEmpty())
        folder = QStringLiteral("1");
    // The list's columns without the bodies: a mail's body is read when it
    // is shown or opened.
    m_dm->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(
        QStringLiteral("MailManagerDM_MailList"), {QStringLiteral("Mail_Config_ID"), QStringLiteral("Mail_Info_Type")},
        {NodeAccount(node), folder}));
    qint64 read = 0, unread = 0;
    DisplayMailList(&read, &unread);
    m_dm->MailConfigDataSet.Locate(QStringLiteral("Mail_Config_ID"), NodeAccount(node));
    // The folder's rows were all just read: they give its counts.
    ShowNodeCount(node, read, unread);
}

void TMailManagerForm::RefreshFolder()
{
    if (!m_dm)
        return;
    if (m_busy) {
        // A folder or preview is being loaded: the folder again after it.
        CurrentNode = nullptr;
        TreeViewSelectItem->start();
        return;
    }
    GetHint();
    if (m_searched || !KzTreeView1->currentItem())
        return;
    const QString kept = SelectedMailID();
    CurrentNode = KzTreeView1->currentItem();
    TreeViewSelectItemTimer();
    if (kept.isEmpty())
        return;
    for (int i = 0; i < KzListView1->topLevelItemCount(); ++i)
        if (KzListView1->topLevelItem(i)->data(0, Qt::UserRole).toString() == kept) {
            KzListView1->setCurrentItem(KzListView1->topLevelItem(i));
            // The preview shows it already.
            CurrentMailID = kept;
            return;
        }
}

void TMailManagerForm::DisplayMailList(qint64 *read, qint64 *unread)
{
    KzListView1->setSortingEnabled(false);
    KzListView1->clear();
    KzDataSet &set = m_dm->Mail_InfoDataSet;
    set.First();
    // The rows are made apart from the view and handed over at once: added
    // one by one, the view hears of each. They are the dataset's as loaded
    // (the dataset has no filter or order of its own), shared with it.
    QList<QTreeWidgetItem *> items;
    qint64 readRows = 0, unreadRows = 0;
    if (!set.Eof()) {
        auto rows = std::make_shared<MailListRows>();
        rows->packet = set.data();
        const KzDataPacket &packet = rows->packet;
        rows->columns = {
            packet.fieldIndex(QStringLiteral("Mail_Info_Form")), packet.fieldIndex(QStringLiteral("Mail_Info_To")),
            packet.fieldIndex(QStringLiteral("Mail_Info_Subject")), packet.fieldIndex(QStringLiteral("Mail_Info_Date")),
            packet.fieldIndex(QStringLiteral("Mail_Info_Size"))};
        rows->id = packet.fieldIndex(QStringLiteral("Mail_Info_ID"));
        const int date = set.FieldByName(QStringLiteral("Mail_Info_Date")).Index();
        const int readed = set.FieldByName(QStringLiteral("Mail_Info_Readed")).Index();
        const int type = packet.fieldIndex(QStringLiteral("Mail_Info_Type"));
        const std::shared_ptr<const MailListRows> shared = std::move(rows);
        const qsizetype count = packet.rows.size();
        items.reserve(count);
        for (qsizetype r = 0; r < count; ++r) {
            const bool isRead = packet.rows.cell(r, readed).toBool()
                || (type >= 0 && HoldsOwnMail(packet.rows.cell(r, type).toString()));
            ++(isRead ? readRows : unreadRows);
            items.append(
                new MailListItem(shared, r, MailListItem::minuteOf(packet.rows.cell(r, date).toDateTime()), !isRead));
        }
    }
    KzListView1->addTopLevelItems(items);
    if (read)
        *read = readRows;
    if (unread)
        *unread = unreadRows;
    KzListView1->setSortingEnabled(true);
    CurrentMailID.clear();
    if (KzListView1->topLevelItemCount() > 0)
        KzListView1->setCurrentItem(KzListView1->topLevelItem(0));
    SelectMailItem->start();
}

QString TMailManagerForm::SelectedMailID() const
{
    QTreeWidgetItem *item = KzListView1->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void TMailManagerForm::SelectMailItemTimer()
{
    SelectMailItem->stop();
    if (m_busy || !m_dm) {
        SelectMailItem->start();
        return;
    }
    const QString id = SelectedMailID();
    if (id.isEmpty()) {
        KzWebBrowser1->navigate(QStringLiteral("about:blank"));
        kzListView2->clear();
        kzListView2->setVisible(false);
        CurrentMailID.clear();
        lb_Customer->clear();
        lb_Contact->clear();
        return;
    }
    if (id == CurrentMailID)
        return;
    const KzScopedFlag busy(m_busy);
    CurrentMailID = id;
    kzRunCommand([&] { previewMail(id); });
}

void TMailManagerForm::previewMail(const QString &id)
{
    m_dm->Browse(id, KzWebBrowser1);
    kzListView2->clear();
    KzDataSet &files = m_dm->AttachmentInfoDataSet;
    for (files.First(); !files.Eof(); files.Next()) {
        const QString name = kzFieldText(files, QStringLiteral("Mail_AttachmentInfo_Name"));
        auto *item = new QListWidgetItem(QFileIconProvider().icon(QFileIconProvider::File), name, kzListView2);
        item->setData(Qt::UserRole, kzFieldText(files, QStringLiteral("Mail_AttachmentInfo_ID")));
        // The whole name where the list cuts it; as text, whatever it
        // holds.
        item->setToolTip(QStringLiteral("<qt>%1</qt>").arg(name.toHtmlEscaped()));
    }
    fitAttachmentList();
    kzListView2->setVisible(kzListView2->count() > 0);
    // The other party: the recipient of a mail composed here, else the
    // sender.
    const QVariantMap row = m_dm->Mail_InfoDataSet.ValuesByKey(QStringLiteral("Mail_Info_ID"), id);
    const bool composed = !QUuid::fromString(id).isNull();
    const QString address = TMailManagerDMForm::GetEMail(
        row.value(composed ? QStringLiteral("Mail_Info_To") : QStringLiteral("Mail_Info_Form")).toString());
    lb_Customer->clear();
    lb_Contact->clear();
    if (!address.isEmpty()) {
        KzDataSet found;
        found.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetCustomer"), {}, {},
                                                 QStringLiteral("&mail"), {address}));
        found.First();
        if (!found.Eof()) {
            const QString kind = kzFieldText(found, QStringLiteral("ContactType"));
            const char *key = kind == QStringLiteral("Customer") ? "CustomerForm_Cust_Name"
                : kind == QStringLiteral("Channel")              ? "ChannelManagerForm_Channel_Name"
                                                                 : "ProvideManagerForm_Provide_Name";
            const QString caption = kzUiText(key);
            lb_Customer->setText(caption + QStringLiteral(": ") + kzFieldText(found, QStringLiteral("CustName")));
            lb_Contact->setText(kzUiText("ContactForm_Contact_Name") + QStringLiteral(": ")
                                + kzFieldText(found, QStringLiteral("Contact_Name")));
        }
    }
}

void TMailManagerForm::ReadedTimerTimer()
{
    ReadedTimer->stop();
    if (m_busy || !m_dm) {
        ReadedTimer->start();
        return;
    }
    const QString id = SelectedMailID();
    if (id.isEmpty())
        return;
    const KzScopedFlag busy(m_busy);
    kzRunCommand([&] {
        if (!m_dm->SetMailReaded({id}, true))
            return;
        if (QTreeWidgetItem *item = KzListView1->currentItem())
            for (int c = 0; c < 5; ++c) {
                QFont font = item->font(c);
                font.setBold(false);
                item->setFont(c, font);
            }
        RefreshNodeCount(KzTreeView1->currentItem());
    });
}

void TMailManagerForm::RefreshNodeCount(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // An account's root lists its inbox, and counts it for the status line.
    QString folder = node->data(0, RoleFolder).toString();
    if (folder.isEmpty()) {
        if (node != KzTreeView1->currentItem())
            return;
        folder = QStringLiteral("1");
    }
    KzDataSet state;
    state.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetMailState"),
                                             {QStringLiteral("Mail_Config_ID"), QStringLiteral("Mail_Info_Type")},
                                             {NodeAccount(node), folder}));
    qint64 read = 0, unread = 0;
    for (state.First(); !state.Eof(); state.Next()) {
        const qint64 n = state.FieldByName(QStringLiteral("StateCount")).Value().toLongLong();
        (state.FieldByName(QStringLiteral("Mail_Info_Readed")).Value().toBool() ? read : unread) += n;
    }
    ShowNodeCount(node, read, unread);
}

bool TMailManagerForm::HoldsOwnMail(const QString &folder)
{
    // The outbox and the sent folder: the user wrote what is there, so
    // nothing in them is unread, whatever the row's read mark says.
    return folder == QLatin1String("2") || folder == QLatin1String("3");
}

void TMailManagerForm::ShowNodeCount(QTreeWidgetItem *node, qint64 read, qint64 unread)
{
    if (!node)
        return;
    const QString folder = node->data(0, RoleFolder).toString();
    if (HoldsOwnMail(folder)) {
        read += unread;
        unread = 0;
    }
    // An account's root keeps its name: its counts (the inbox's, which it
    // lists) go to the status line only.
    const QString name = node->data(0, RoleName).toString();
    if (!folder.isEmpty())
        node->setText(0, unread > 0 ? QStringLiteral("%1(%2)").arg(name).arg(unread) : name);
    lb_Status->setText(
        kzFormatS(kzUiText("MailManagerForm_Hint"), {QString::number(read + unread), QString::number(unread)}));
}

void TMailManagerForm::GetHint()
{
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it)
        RefreshNodeCount(*it);
    RefreshNodeCount(KzTreeView1->currentItem());
}

QString TMailManagerForm::CurrentAccount() const
{
    if (!m_dm)
        return QString();
    const QString id = NodeAccount(KzTreeView1->currentItem());
    return m_dm->MailConfigDataSet.ValuesByKey(QStringLiteral("Mail_Config_ID"), id)
        .value(QStringLiteral("Mail_Config_Address"))
        .toString();
}

void TMailManagerForm::EditSelected(int editType)
{
    const QString id = SelectedMailID();
    if (id.isEmpty()) {
        KzClientMessages::showInformation(kzUiText("MailManagerForm_MailNotFound"));
        if (editType != etEdit)
            return;
    }
    m_dm->EditMail(NodeAccount(KzTreeView1->currentItem()), id, QString(), editType);
}

void TMailManagerForm::DeleteSelected()
{
    const QList<QTreeWidgetItem *> selected = KzListView1->selectedItems();
    QStringList ids;
    for (QTreeWidgetItem *item : selected)
        ids << item->data(0, Qt::UserRole).toString();
    if (ids.isEmpty() || !m_dm)
        return;
    const int position = KzListView1->indexOfTopLevelItem(KzListView1->currentItem());
    if (!kzRunCommand([&] { m_dm->DoMail(ids); })) {
        // The list shows what the store holds.
        CurrentNode = nullptr;
        TreeViewSelectItemTimer();
        GetHint();
        return;
    }
    for (QTreeWidgetItem *item : selected)
        delete item;
    const int count = KzListView1->topLevelItemCount();
    if (count > 0) {
        QTreeWidgetItem *next = KzListView1->topLevelItem(qBound(0, position, count - 1));
        KzListView1->setCurrentItem(next);
    }
    CurrentMailID.clear();
    SelectMailItem->start();
    GetHint();
}

void TMailManagerForm::Search()
{
    const QString key = KzButtonEdit1->text().trimmed();
    if (key.isEmpty() || !m_dm)
        return;
    TreeViewSelectItem->stop();
    // The typed text is a value of a like pattern, never query text.
    m_dm->Mail_InfoDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_Search"), {}, {}, QStringLiteral("&key,&user"),
                                   {key, TDM_ClientForm::QuotedLiteral(m_dm->CurrentUser_ID)}));
    DisplayMailList();
    m_searched = true;
}

bool TMailManagerForm::SelectFolder(const QString &accountName, const QString &folderId)
{
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it) {
        QTreeWidgetItem *root = *it;
        while (root->parent())
            root = root->parent();
        if (root->data(0, RoleName).toString() == accountName && (*it)->data(0, RoleFolder).toString() == folderId) {
            KzTreeView1->setCurrentItem(*it);
            TreeViewSelectItem->stop();
            CurrentNode = *it;
            TreeViewSelectItemTimer();
            return true;
        }
    }
    return false;
}

bool TMailManagerForm::SelectMail(const QString &subject)
{
    for (int i = 0; i < KzListView1->topLevelItemCount(); ++i)
        if (KzListView1->topLevelItem(i)->text(2) == subject) {
            KzListView1->setCurrentItem(KzListView1->topLevelItem(i));
            SelectMailItem->stop();
            SelectMailItemTimer();
            return true;
        }
    return false;
}

void TMailManagerForm::keyPressEvent(QKeyEvent *event)
{
    // Delete only in one's own mailbox (the receive menu shows).
    if (event->key() == Qt::Key_Delete && KzListView1->hasFocus() && ownMailbox()) {
        DeleteSelected();
        return;
    }
    TMDIForm::keyPressEvent(event);
}

bool TMailManagerForm::ownMailbox() const
{
    return !ConfigMenuAction || ConfigMenuAction->isVisible();
}

int TMailManagerForm::runDialog(QDialog &dialog)
{
    return dialog.exec();
}

void TMailManagerForm::runConfigAction(const char *name)
{
    if (!m_dm)
        return;
    QString account, folder;
    if (QTreeWidgetItem *node = KzTreeView1->currentItem()) {
        account = NodeAccount(node);
        folder = node->data(0, RoleFolder).toString();
        m_dm->MailConfigDataSet.Locate(QStringLiteral("Mail_Config_ID"), account);
    }
    // The store's command runs through the catch point itself.
    if (QAction *action = m_dm->Action(QString::fromLatin1(name)))
        action->trigger();
    if (qstrcmp(name, "SetProxyConfig") == 0)
        return;
    // A new, renamed or deleted account: the roots and the receive buttons
    // follow the account set. The folder that was open stays open where its
    // account is still there, and the list and its counts agree.
    InitData();
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it)
        if (NodeAccount(*it) == account && (*it)->data(0, RoleFolder).toString() == folder) {
            KzTreeView1->setCurrentItem(*it);
            break;
        }
    CurrentNode = nullptr;
    TreeViewSelectItem->start();
}

// ------------------------------------------------------------------ menus

void TMailManagerForm::dxBarPopupMenu2Popup()
{
    const bool selected = !KzListView1->selectedItems().isEmpty();
    for (QAction *a : {PopupMenuReply, PopunMenuTransmit, PopupMenuSendAgain, PopupMenuTransfer})
        a->setEnabled(selected);
    PopupMenuViewContact->setEnabled(selected);
    PopupMenuReaded->setEnabled(selected);
    PopupMenuNotReaded->setEnabled(selected);
}

void TMailManagerForm::dxBarPopupMenu3Popup()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    for (QAction *a : {PopupMenuReceive, PopupMenuSend, PopupMenuConfig, PopupMenuClear})
        a->setVisible(node != nullptr);
    PopupMenuNewFolder->setEnabled(node != nullptr);
    PopupMenuEditFolder->setEnabled(KzMailTree::isUserFolder(node));
    PopupMenuDeleteFolder->setEnabled(KzMailTree::isUserFolder(node));
}

// ------------------------------------------------------------------ folders

void TMailManagerForm::NewFolder()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!m_dm || !node)
        return;
    TSetMailFolderForm dialog(*m_dm, this);
    dialog.ParentNode = node;
    runDialog(dialog);
}

void TMailManagerForm::EditFolder()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!m_dm || !KzMailTree::isUserFolder(node))
        return;
    TSetMailFolderForm dialog(*m_dm, this);
    dialog.TreeNode = node;
    runDialog(dialog);
    RefreshNodeCount(node);
}

void TMailManagerForm::DeleteFolder()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!m_dm || !KzMailTree::isUserFolder(node))
        return;
    if (m_dm->QueryMessage(kzUiText("MailManagerForm_DeleteFolderQuestion")) == KzClientMessages::No)
        return;
    // The folder and every folder under it, depth first.
    QStringList ids;
    std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *n) {
        ids << n->data(0, RoleFolder).toString();
        for (int i = 0; i < n->childCount(); ++i)
            collect(n->child(i));
    };
    collect(node);
    if (!kzRunCommand([&] { m_dm->DeleteFolders(ids); }))
        return;
    CurrentNode = nullptr;
    delete node;
    TreeViewSelectItemTimer();
}

// ------------------------------------------------------------------ mails

void TMailManagerForm::MoveSelected()
{
    QStringList ids;
    const QList<QTreeWidgetItem *> selected = KzListView1->selectedItems();
    for (QTreeWidgetItem *item : selected)
        ids << item->data(0, Qt::UserRole).toString();
    if (!m_dm || ids.isEmpty())
        return;
    TMail_MoveForm dialog(KzTreeView1, this);
    if (runDialog(dialog) != QDialog::Accepted || !dialog.FSelected)
        return;
    // An account's root stands for its inbox (a mail without a folder would
    // be listed nowhere).
    QString folder = dialog.FSelected->data(0, RoleFolder).toString();
    if (folder.isEmpty())
        folder = QStringLiteral("1");
    const QString account = dialog.FSelected->data(0, RoleConfig).toString();
    if (!kzRunCommand([&] { m_dm->MoveMails(ids, folder, account); })) {
        CurrentNode = nullptr;
        TreeViewSelectItemTimer();
        return;
    }
    for (QTreeWidgetItem *item : selected)
        delete item;
    CurrentMailID.clear();
    SelectMailItem->start();
    GetHint();
}

void TMailManagerForm::SetSelectedReaded(bool readed)
{
    QStringList ids;
    for (QTreeWidgetItem *item : KzListView1->selectedItems()) {
        ids << item->data(0, Qt::UserRole).toString();
        for (int c = 0; c < 5; ++c) {
            QFont font = item->font(c);
            font.setBold(!readed);
            item->setFont(c, font);
        }
    }
    if (!m_dm || ids.isEmpty())
        return;
    kzRunCommand([&] { m_dm->SetMailReaded(ids, readed); });
    RefreshNodeCount(KzTreeView1->currentItem());
}

void TMailManagerForm::ViewContact()
{
    const QString id = SelectedMailID();
    if (!m_dm || id.isEmpty())
        return;
    const QVariantMap row = m_dm->Mail_InfoDataSet.ValuesByKey(QStringLiteral("Mail_Info_ID"), id);
    const QString first = row.value(QStringLiteral("Mail_Info_Form"))
                              .toString()
                              .split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)
                              .value(0);
    const QString address = TMailManagerDMForm::GetEMail(first.trimmed()).trimmed();
    if (address.isEmpty())
        return;
    KzDataSet found;
    found.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetCustomer"), {}, {},
                                             QStringLiteral("&mail"), {address}));
    found.First();
    if (found.Eof())
        return;
    const QString kind = kzFieldText(found, QStringLiteral("ContactType"));
    const QString name = kzFieldText(found, QStringLiteral("CustName"));
    if (kind == QStringLiteral("Customer"))
        KzCustomersFace::get().ShowCustomerByCustName(name);
    else if (kind == QStringLiteral("Channel"))
        KzPartnersFace::get().ShowChannelByChannel_Name(name);
    else
        KzPartnersFace::get().ShowProvideByProvide_Name(name);
}

void TMailManagerForm::ChooseCharset(int index)
{
    if (index < 0 || index >= 17)
        return;
    CustomCharSet = QString::fromLatin1(kCharsets[index].second);
    Charsets.at(index)->setChecked(true);
    // The preview keeps it for the next mails until another is chosen.
    if (m_dm)
        m_dm->CharSet = CustomCharSet;
    // The shown mail again, decoded by the charset from what was received.
    if (m_dm && !CurrentMailID.isEmpty()) {
        bool shown = false;
        kzRunCommand([&] { shown = m_dm->Browse(CurrentMailID, KzWebBrowser1); });
        if (shown)
            return;
    }
    KzWebBrowser1->setCurrentCharset(CustomCharSet.isEmpty() ? QStringLiteral("UTF-8") : CustomCharSet);
}

bool TMailManagerForm::ShowSearchMail(const QStringList &lines)
{
    if (!m_dm)
        return false;
    TreeViewSelectItem->stop();
    int found = -1;
    if (!kzRunCommand([&] { found = m_dm->SearchMailFrom(lines); }) || found < 0)
        return false;
    DisplayMailList();
    m_searched = true;
    return true;
}

// ------------------------------------------------------------------ attachments

void TMailManagerForm::fitAttachmentList()
{
    const QFontMetrics metrics(kzListView2->font());
    int widest = 0;
    for (int i = 0; i < kzListView2->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(kzListView2->item(i)->text()));
    // The icon, the gaps around it and the text, the frame and a vertical
    // scroll bar.
    const int icon = kzListView2->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, kzListView2);
    const int chrome = icon + 16 + 2 * kzListView2->frameWidth()
        + kzListView2->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, kzListView2);
    kzListView2->setFixedWidth(qBound(kAttachmentListMin, widest + chrome, kAttachmentListMax));
}

QString TMailManagerForm::selectedAttachment() const
{
    QListWidgetItem *item = kzListView2->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void TMailManagerForm::saveAttachmentAs()
{
    QListWidgetItem *item = kzListView2->currentItem();
    if (!m_dm || !item)
        return;
    const QString path = QFileDialog::getSaveFileName(this, kzUiText("MailManagerForm_PopupMenuSaveAs"), item->text());
    if (path.isEmpty())
        return;
    m_dm->SaveAttachmentAs(item->data(Qt::UserRole).toString(), path);
}

void TMailManagerForm::deleteAttachment()
{
    QListWidgetItem *item = kzListView2->currentItem();
    if (!m_dm || !item || !ownMailbox())
        return;
    if (m_dm->AttachmentDelete(item->data(Qt::UserRole).toString()))
        delete item;
    kzListView2->setVisible(kzListView2->count() > 0);
}

// ------------------------------------------------------------------ other users

void TMailManagerForm::LoadUserList()
{
    if (!m_dm || !DM_ClientForm)
        return;
    QStringList names;
    kzRunCommand([&] {
        KzDataSet users;
        users.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetUser"), {}, {},
                                                 TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues()));
        for (users.First(); !users.Eof(); users.Next())
            names << kzFieldText(users, QStringLiteral("User_Name"));
    });
    const QString me = DM_ClientForm->GetUser_NameByID(DM_ClientForm->User_ID());
    if (!me.isEmpty() && !names.contains(me))
        names << me;
    names.removeDuplicates();
    names.sort();
    const QSignalBlocker block(cb_User);
    cb_User->clear();
    cb_User->addItems(names);
    cb_User->setCurrentText(me);
    UserAction->setVisible(names.size() > 1);
}

void TMailManagerForm::ChooseUser(const QString &name)
{
    if (!m_dm || !DM_ClientForm)
        return;
    const QString id = DM_ClientForm->GetUser_IDByName(name);
    if (id.isEmpty())
        return;
    // Only users of the list (the data scope) with the right to look in.
    if (id != DM_ClientForm->User_ID() && !DM_ClientForm->HasRight(QStringLiteral("rcMailOther"), rtSystem, roReadOnly))
        return;
    m_dm->CurrentUser_ID = id;
    {
        const QSignalBlocker block(cb_User);
        cb_User->setCurrentText(name);
    }
    InitData();
    ApplyUserCommands();
    KzListView1->clear();
    CurrentNode = nullptr;
    if (KzTreeView1->topLevelItemCount() > 0)
        KzTreeView1->setCurrentItem(KzTreeView1->topLevelItem(0));
    TreeViewSelectItemTimer();
}

void TMailManagerForm::ApplyUserCommands()
{
    const bool own = !m_dm || !DM_ClientForm || m_dm->CurrentUser_ID == DM_ClientForm->User_ID();
    for (QAction *a : {MenuSend, WriteMenuAction, ConfigMenuAction, MenuReply, MenuTransmit, MenuDelete, MailTimerMenu,
                       ReceiveMenuAction})
        a->setVisible(own);
    // Another user's mailbox offers no menu that changes mail.
    KzListView1->setContextMenuPolicy(own ? Qt::CustomContextMenu : Qt::NoContextMenu);
    KzTreeView1->setContextMenuPolicy(own ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

// ------------------------------------------------------------------ copying

bool TMailManagerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_C && DM_ClientForm
        && !DM_ClientForm->SystemOptions()->CanCopy) {
        QApplication::clipboard()->clear();
        return true;
    }
    return TMDIForm::eventFilter(watched, event);
}
