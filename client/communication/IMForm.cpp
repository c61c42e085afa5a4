/*
 * Runs the instant-message windows: a module window that lists stored messages beside a department
 * tree of users with their on-line state, and chat rooms for one partner each. Both kinds fill a
 * dataset through load() and enter themselves in one shared list of live windows, which the host
 * hands out and a sending room walks. A new message is posted and stored first, then copied into
 * the open message lists, and last sent by socket or UDP. Constructors build the widgets without
 * texts; captions and data follow in FormCreate() and, for a room, in setReceiveUserName().
 */
#include "client/communication/IMForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "client/communication/CommunicationCommandNames.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_Connection.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzHeldRights.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/core/UDPConnection.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// The column order shared by rowsOf(), appendSaved() and SendTo(). A row travels between them as a
// bare value list, so position alone tells what a value is. IM_ID must stay first, and the list
// built in SendTo() has to change together with this one.
const QStringList &imFields()
{
    static const QStringList fields{QStringLiteral("IM_ID"),           QStringLiteral("User_ID"),
                                    QStringLiteral("SendTime"),        QStringLiteral("SendUserName"),
                                    QStringLiteral("ReceiveUserName"), QStringLiteral("IM_Msg")};
    return fields;
}

// Holds plain pointers and owns none of them. The form constructors add and the destructors
// remove, so an entry is good just as long as its window exists.
QList<IKzIMWindow *> &liveWindows()
{
    static QList<IKzIMWindow *> windows;
    return windows;
}

// Placeholder names in custom and the entries of values go together by position: "&User,&Msg"
// takes the user first and the text second. DM_DataAccessForm is used without a test, so a caller
// has to check it beforehand.
KzDataPacket load(const QString &query, const KzWhereParams &where, const QString &custom = QString(),
                  const QVariantList &values = {})
{
    return DM_DataAccessForm->GetData(query, where.Params, where.ParamValues, custom, values);
}

// The dataset's rows as value lists in the order of imFields().
QList<QVariantList> rowsOf(const KzDataSet &ds)
{
    QList<QVariantList> rows;
    if (!ds.Active())
        return rows;
    QList<int> columns;
    // Indexes are looked up once for the whole result. A field the result lacks gives a negative
    // index and later an empty value, so the values after it keep their places.
    for (const QString &f : imFields())
        columns << ds.fieldIndex(f);
    for (int r = 0; r < ds.RecordCount(); ++r) {
        QVariantList row;
        for (int c : columns)
            row << (c >= 0 ? ds.valueAt(r, c) : QVariant());
        rows << row;
    }
    return rows;
}

// Appends a message as already saved (it is shown, never written again).
void appendSaved(KzDataSet &ds, const QVariantList &row)
{
    QVariantMap values;
    // value(i) gives an empty QVariant when the row is shorter than the field list, where at(i)
    // would run out of range.
    for (int i = 0; i < imFields().size(); ++i)
        values.insert(imFields().at(i), row.value(i));
    ds.AppendUnlogged(values);
}

// A round mark of the colour, for the tree and its legend.
QIcon mark(const QColor &colour)
{
    QPixmap pixmap(14, 14);
    // A new pixmap starts with undefined pixels, so it is cleared before the circle is drawn. The
    // 10 pixel circle at offset 2 ends at 12 and leaves 2 pixels free on each side of the 14.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    painter.drawEllipse(2, 2, 10, 10);
    return QIcon(pixmap);
}

constexpr int MarkRole = Qt::UserRole + 1;
// Set to true on user nodes alone. A department reads as false, so it is not taken for a user even
// when both have the same text.
constexpr int UserNodeRole = Qt::UserRole + 2;

void showOnTop(QWidget *w, QMdiSubWindow *sub)
{
    // Inside an MDI area the area decides which child is in front, so activation goes through it;
    // the calls below serve a room that is a window of its own.
    if (sub && sub->mdiArea()) {
        sub->mdiArea()->setActiveSubWindow(sub);
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

// The message columns, wide enough for a whole time and a whole message.
void addColumns(TKzGrid *grid)
{
    // Each row is taken by value: the widths set here stay in the copy and do not reach the static
    // list behind columns().
    for (KzColumnRow row : TIMForm::columns()) {
        if (row.field == QLatin1String("SendTime"))
            row.width = 150;
        else if (row.field == QLatin1String("IM_Msg"))
            row.width = 240;
        kzAddColumnFromRow(grid, row);
    }
}

// A conversation is read, not scanned: the text column takes what the room's
// width leaves and a long message wraps onto as many lines as it needs.
void fitMessagesToWidth(TKzGrid *grid)
{
    QTableView *view = grid->view();
    view->setWordWrap(true);
    // Stretches whichever column stands last, which is the text column because columns() ends with
    // IM_Msg.
    view->horizontalHeader()->setStretchLastSection(true);
    // Word wrap by itself does not make a row taller; the height has to follow the contents for
    // the wrapped lines to show.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

} // namespace

// ---------------------------------------------------------------- host

void KzIMWindowHost::add(IKzIMWindow *window)
{
    liveWindows().append(window);
}

void KzIMWindowHost::remove(IKzIMWindow *window)
{
    // Both form destructors come through here. A window left in the list would be a dangling
    // pointer for the next SendTo() or closeAllWindows().
    liveWindows().removeAll(window);
}

QList<IKzIMWindow *> KzIMWindowHost::openWindows()
{
    // Returned by value, so a caller's loop is not disturbed when windows open or close, though a
    // pointer in the copy can outlive its window.
    return liveWindows();
}

bool KzIMWindowHost::applicationActive() const
{
    // Qt reports no active window when the focus is in another application, so null means the user
    // is working elsewhere.
    return QApplication::activeWindow() != nullptr;
}

void KzIMWindowHost::flashMainWindow()
{
    // The main window is found by its type, which spares a pointer to it. Without a duration the
    // alert lasts until the window is activated, and an already active window gets none.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            QApplication::alert(w);
}

// The room has no parent and its constructor has already put it in the window list, so
// openWindows() includes it as well as the returned pointer.
IKzIMWindow *KzIMWindowHost::createChatRoom(const QString &partner)
{
    auto *room = new TChatRoomForm(nullptr);
    room->AfterConstruction();
    kzRunCommand([room, partner] { room->setReceiveUserName(partner); });
    room->show();
    return room;
}

void KzIMWindowHost::closeAllWindows()
{
    // Loops over a copy, because closing may destroy a window, and its destructor then takes it
    // out of the live list in the middle of the walk.
    const QList<IKzIMWindow *> windows = liveWindows();
    for (IKzIMWindow *w : windows)
        if (auto *widget = dynamic_cast<QWidget *>(w))
            widget->close();
}

QString KzIMWindowHost::currentUserId() const
{
    return DM_ClientForm ? DM_ClientForm->User_ID() : QString();
}

// ---------------------------------------------------------------- module window

const QList<KzColumnRow> &TIMForm::columns()
{
    // One list serves the grids of both window kinds, their captions and the detail fields below
    // the message list. IM_ID and User_ID are loaded and stored but not shown, so they are absent
    // here.
    static const QList<KzColumnRow> rows = {
        KzColumnRow{
            .field = QStringLiteral("SendTime"), .captionKey = QStringLiteral("IMForm_SendTime"), .readOnly = true},
        {.field = QStringLiteral("SendUserName"),
         .captionKey = QStringLiteral("IMForm_SendUserName"),
         .readOnly = true},
        {.field = QStringLiteral("ReceiveUserName"),
         .captionKey = QStringLiteral("IMForm_ReceiveUserName"),
         .readOnly = true},
        {.field = QStringLiteral("IM_Msg"),
         .captionKey = QStringLiteral("IMForm_IM_Msg"),
         .editor = KzGridEditor::Memo,
         .readOnly = true},
    };
    return rows;
}

TIMForm::TIMForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("IMForm"));
    kzCreateIMDataSet(Messages);
    MessagesSource = new KzDataSource(&Messages, this);
    auto *split = new QSplitter(this);
    KzLayouting::Row{split}.attachTo(this);
    buildUserTree(split);
    buildMessages(split);
    // Index 1 is the message pane because buildUserTree() ran first; swapping the two build calls
    // would give the weight to the tree.
    split->setStretchFactor(1, 3);
    // Comes after both build steps, since it connects the grid, the search button and the data
    // source they use.
    connectParts();
    KzIMWindowHost::add(this);
}

void TIMForm::buildUserTree(QSplitter *split)
{
    auto *left = new QWidget(split);
    using namespace KzLayouting;
    // The legend: each mark with its caption.
    Row legend{};
    // RefreshOnlineState() draws its icons in the same two colours. Change both places together,
    // or the legend no longer matches the tree.
    for (const auto &[key, colour] :
         {std::pair{"IMForm_OnLine", QColor(40, 170, 60)}, std::pair{"IMForm_OffLine", QColor(150, 150, 150)}}) {
        auto *icon = new QLabel(left);
        icon->setPixmap(mark(colour).pixmap(14, 14));
        legend.addItem(icon).addItem(Caption(key));
    }
    legend.addItem(Stretch{});
    KzTreeView1 = new QTreeWidget(left);
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeMenu = new QMenu(this);
    m_commands.create<TIMForm>(
        this, {{.name = KzCommunicationCommand::Menu_SendBySelected, .run = [this] { SendBySelected(); }}});
    Menu_SendBySelected = m_commands.find(QLatin1String(KzCommunicationCommand::Menu_SendBySelected));
    TreeMenu->addAction(Menu_SendBySelected);
    // A scroll area reports the menu position in viewport coordinates, so it is mapped through the
    // viewport and not through the tree itself.
    connect(KzTreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { TreeMenu->popup(KzTreeView1->viewport()->mapToGlobal(at)); });
    // Either item can be null: there is no previous one at the first selection and no current one
    // after clear(). Moving from on-line user A to off-line user B puts A back to OnlineMark and
    // leaves B at OfflineMark. The icons stay as they are.
    connect(KzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now, QTreeWidgetItem *before) {
        // The selected mark of an on-line user, as the tree shows it.
        for (QTreeWidgetItem *item : {before, now})
            if (item && item->data(0, UserNodeRole).toBool() && isOnlineNode(item))
                item->setData(0, MarkRole, item == now ? OnlineSelectedMark : OnlineMark);
    });

    // attachTo() hands back the labels of the layout. They are kept because InitUI() fills in
    // their texts later.
    for (QLabel *label : Column{legend, KzTreeView1}.margins(0).attachTo(left))
        m_captioned << label;
    split->addWidget(left);
}

void TIMForm::buildMessages(QSplitter *split)
{
    auto *right = new QWidget(split);
    cb_User = new QComboBox(right);
    cb_User->setObjectName(QStringLiteral("cb_User"));
    cb_User->setMinimumWidth(120);
    ed_Msg = new QLineEdit(right);
    ed_Msg->setObjectName(QStringLiteral("ed_Msg"));
    bn_Search = new QPushButton(right);
    bn_Search->setObjectName(QStringLiteral("bn_Search"));
    KzGrid1 = new TKzGrid(right);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setNewItemRowVisible(false);
    addColumns(KzGrid1);
    KzGrid1->setDataSource(MessagesSource);
    // The chosen message's fields, one a row.
    auto *fields = new QFormLayout;
    for (const KzColumnRow &row : columns()) {
        auto *field = new QLineEdit(right);
        field->setReadOnly(true);
        field->setObjectName(QStringLiteral("Field_") + row.field);
        auto *label = new QLabel(right);
        // The object name carries the caption key, which InitUI() reads back to find the text.
        // Renaming the label would change the text it looks up.
        label->setObjectName(row.captionKey);
        m_captioned << label;
        fields->addRow(label, field);
        // Filled in the order of columns(); showCurrent() pairs column i with field i.
        m_fields << field;
    }
    using namespace KzLayouting;
    const QList<QLabel *> captions =
        Column{
            Row{Caption("IMForm_User"), cb_User, Caption("IMForm_IM_Msg"), stretch(ed_Msg, 1), bn_Search},
            stretch(KzGrid1, 1),
            fields,
        }
            .margins(0)
            .attachTo(right);
    for (QLabel *label : captions)
        m_captioned << label;
    split->addWidget(right);
}

void TIMForm::connectParts()
{
    // The grid is held through a QPointer, so the commands get null and not a stale pointer if the
    // grid is destroyed before them.
    m_gridCommands = new KzGridCommands(this, {"Print", "Export", "SetGrid", "FullExpand", "FullCollapse"},
                                        [grid = QPointer<TKzGrid>(KzGrid1)] { return grid.data(); });
    m_gridMenu = new QMenu(this);
    m_gridMenu->addActions(m_gridCommands->actions());
    kzAttachGridMenu(KzGrid1, m_gridMenu);
    connect(MessagesSource, &KzDataSource::currentChanged, this, [this] { showCurrent(); });
    connect(MessagesSource, &KzDataSource::dataSetChanged, this, [this] { showCurrent(); });
    kzConnectCommand(bn_Search, &QPushButton::clicked, this, [this] { Search(); });

    // Only prepared here; FormCreate() starts it.
    OnlineTimer = new QTimer(this);
    OnlineTimer->setInterval(OnlineRefreshMs);
    connect(OnlineTimer, &QTimer::timeout, this, [this] {
        // The list asked for now arrives for the next round.
        if (DM_DataAccessForm && DM_DataAccessForm->ConnectionForm() && DM_DataAccessForm->ConnectionForm()->UDPClient)
            DM_DataAccessForm->ConnectionForm()->UDPClient->RefreshUserList();
        // Runs even without a UDP client, because OnlineUsers() may take the names from the socket
        // connection.
        RefreshOnlineState();
    });
}

TIMForm::~TIMForm()
{
    // From here on no chat room can find this window and append a sent message to its dataset.
    KzIMWindowHost::remove(this);
}

void TIMForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText("IMForm_Caption"));
    // Each label's object name is its text key, so running this again sets the captions anew
    // without a table of labels and keys.
    for (QWidget *w : std::as_const(m_captioned))
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(kzUiText(l->objectName()));
    bn_Search->setText(kzUiText("IMForm_Search"));
    Menu_SendBySelected->setText(kzUiText("IMForm_SendBySelected"));
    m_gridCommands->setCaptions(QStringLiteral("SystemLogForm_Print"), QStringLiteral("SystemLogForm_Export"));
    kzSetColumnCaptions(KzGrid1, columns());
}

void TIMForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TIMForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

void TIMForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    InitUI();
    kzRunCommand([this] { InitData(); });
    ApplyRight();
    // Started last, so that no tick can arrive while the steps above are still setting up the
    // window.
    OnlineTimer->start();
}

void TIMForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    m_gridCommands->applyRights(kzHoldsSystemRight);
}

void TIMForm::InitData()
{
    // Guards BuildTree() and load() as well, which use both forms without a test of their own.
    if (!DM_DataAccessForm || !DM_ClientForm)
        return;
    cb_User->clear();
    // The empty first entry means no chosen user, which lets Search() look by text alone.
    cb_User->addItem(QString());
    cb_User->addItems(DM_ClientForm->UserNames());
    BuildTree();
    // The opening list is the same query that Search() runs for a system account when a user is
    // picked and no text is given, here with the logged-in user.
    Messages.setData(load(QStringLiteral("IMForm_GetDataByUser"), {}, QStringLiteral("&User"),
                          {TDM_ClientForm::QuotedLiteral(DM_ClientForm->User_Name())}));
    Messages.Last();
}

void TIMForm::RefreshData()
{
    // A refresh replaces search results with the user's own messages and resets the user box and
    // the tree; the text in ed_Msg stays.
    InitData();
}

void TIMForm::BuildTree()
{
    KzTreeView1->clear();
    const QIcon department = style()->standardIcon(QStyle::SP_DirIcon);
    DM_ClientForm->GetLookupdata(QStringLiteral("Department"));
    // A dataset of its own gives the loop its own position, which does not depend on LookupDataSet
    // while the users are being queried.
    KzDataSet departments;
    departments.setData(DM_ClientForm->LookupDataSet.data());
    for (departments.First(); !departments.Eof(); departments.Next()) {
        auto *node = new QTreeWidgetItem(KzTreeView1, {kzFieldText(departments, QStringLiteral("FieldValue"))});
        node->setIcon(0, department);
        node->setData(0, MarkRole, DepartmentMark);
        // One query runs for each department, and a department without users still appears as an
        // empty node.
        KzWhereParams where;
        where.add(QStringLiteral("Department"), kzFieldText(departments, QStringLiteral("Lookup_ID")));
        KzDataSet users;
        users.setData(load(QStringLiteral("DM_Client_GetUserInfo"), where));
        for (users.First(); !users.Eof(); users.Next()) {
            auto *user = new QTreeWidgetItem(node, {kzFieldText(users, QStringLiteral("User_Name"))});
            // The node gets just its flag here. Mark and icon come from RefreshOnlineState(),
            // which therefore has to run after the whole tree is built.
            user->setData(0, UserNodeRole, true);
        }
    }
    RefreshOnlineState();
    KzTreeView1->expandAll();
}

QStringList TIMForm::OnlineUsers()
{
    // A source that has been set replaces both network lists.
    if (onlineSource)
        return onlineSource();
    TDM_ConnectionForm *connection = DM_DataAccessForm ? DM_DataAccessForm->ConnectionForm() : nullptr;
    if (!connection)
        return {};
    // The socket's list comes before the UDP one, the same preference SendTo() has for delivery.
    // With neither at hand the list is empty and every user shows as off-line.
    if (connection->socketConnected())
        return connection->OnLineUser;
    return connection->UDPClient ? connection->UDPClient->UserList() : QStringList();
}

void TIMForm::RefreshOnlineState()
{
    const QStringList online = OnlineUsers();
    // Static, so the icons are drawn once and shared by all nodes. They have to be made inside the
    // function, because a pixmap needs a running application object.
    static const QIcon onIcon = mark(QColor(40, 170, 60));
    static const QIcon offIcon = mark(QColor(150, 150, 150));
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (!item->data(0, UserNodeRole).toBool())
            continue;
        // The node's text is the key: it must equal the on-line name exactly, including case.
        const bool on = online.contains(item->text(0));
        item->setIcon(0, on ? onIcon : offIcon);
        // With A and B on-line and A current, A gets OnlineSelectedMark, B gets OnlineMark and any
        // other user OfflineMark. Testing the current item here keeps the selected mark through a
        // timer round.
        item->setData(0, MarkRole,
                      on ? (item == KzTreeView1->currentItem() ? OnlineSelectedMark : OnlineMark) : OfflineMark);
    }
}

bool TIMForm::isOnlineNode(const QTreeWidgetItem *item) const
{
    // A missing item is treated like a department and so gives false. OnlineSelectedMark has to
    // count as on-line too, because SendBySelected() asks about the current item, which bears that
    // mark.
    const int m = item ? item->data(0, MarkRole).toInt() : DepartmentMark;
    return item && item->data(0, UserNodeRole).toBool() && (m == OnlineMark || m == OnlineSelectedMark);
}

QTreeWidgetItem *TIMForm::userNode(const QString &name) const
{
    // Takes the first match in tree order; a user listed under two departments is found in the
    // upper one.
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it)
        if ((*it)->data(0, UserNodeRole).toBool() && (*it)->text(0) == name)
            return *it;
    return nullptr;
}

QWidget *TIMForm::SendBySelected()
{
    QTreeWidgetItem *item = KzTreeView1->currentItem();
    // Null is returned for a department, an off-line user or the user himself. On-line is judged
    // by the mark of the last refresh, so it can lag by up to one timer interval.
    if (!isOnlineNode(item) || !DM_ClientForm || item->text(0) == DM_ClientForm->User_Name())
        return nullptr;
    auto *room = new TChatRoomForm(nullptr);
    room->AfterConstruction();
    // Set before show(), so the room appears with its caption and its earlier messages in place.
    room->setReceiveUserName(item->text(0));
    room->show();
    return room;
}

// Picks one of six queries: three for a system account and three for others, each by user and
// text, by text alone or by user alone. For example, an ordinary account that picks a user and
// leaves the text empty runs IMForm_GetDataByAllowUserListUser with Right_Module_ID as condition
// and the quoted name for &User.
void TIMForm::Search()
{
    if (!DM_ClientForm)
        return;
    // The name is trimmed but the text is taken as typed, so a single blank in ed_Msg counts as
    // something to search for.
    const QString user = cb_User->currentText().trimmed();
    const QString msg = ed_Msg->text();
    // With nothing to look for the present list stays.
    if (user.isEmpty() && msg.isEmpty())
        return;
    const QString quoted = TDM_ClientForm::QuotedLiteral(user);
    KzWhereParams where;
    QString query;
    QString custom;
    QVariantList values;
    if (DM_ClientForm->IsSystemAccount()) {
        if (!user.isEmpty() && !msg.isEmpty()) {
            query = QStringLiteral("IMForm_GetDataByUserAndMsg");
            custom = QStringLiteral("&User,&Msg");
            values = {quoted, msg};
        } else if (!msg.isEmpty()) {
            // This query is also the one chat rooms use with field conditions, so the text goes in
            // as a condition and not as a &Msg value.
            query = QStringLiteral("IMForm_GetData");
            where.add(QStringLiteral("%IM_Msg%"), msg);
        } else {
            query = QStringLiteral("IMForm_GetDataByUser");
            custom = QStringLiteral("&User");
            values = {quoted};
        }
    } else {
        where.add(QStringLiteral("Right_Module_ID"), DM_ClientForm->Right_Module_ID());
        // The three queries below differ from the ones above in name and also carry the
        // Right_Module_ID condition added just before.
        if (!user.isEmpty() && !msg.isEmpty()) {
            query = QStringLiteral("IMForm_GetDataByAllowUserListUserAndMsg");
            custom = QStringLiteral("&User,&Msg");
            values = {quoted, msg};
        } else if (!msg.isEmpty()) {
            query = QStringLiteral("IMForm_GetDataByAllowUserList");
            custom = QStringLiteral("&Msg");
            values = {msg};
        } else {
            query = QStringLiteral("IMForm_GetDataByAllowUserListUser");
            custom = QStringLiteral("&User");
            values = {quoted};
        }
    }
    Messages.setData(load(query, where, custom, values));
    Messages.Last();
}

void TIMForm::showCurrent()
{
    // Without a current row each field is set to an empty text, so no values of an earlier message
    // remain on view.
    const bool row = Messages.Active() && !Messages.IsEmpty() && !Messages.Eof();
    const QList<KzColumnRow> &rows = columns();
    for (int i = 0; i < rows.size(); ++i) {
        QString value;
        if (row) {
            const QVariant v = Messages.FieldByName(rows.at(i).field).Value();
            // Times are formatted here because QVariant would turn them into ISO text with a T
            // between date and time.
            value = v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                       : v.toString();
        }
        m_fields.at(i)->setText(value);
    }
}

void TIMForm::bringToTop()
{
    showOnTop(this, SubWindow());
}

// ---------------------------------------------------------------- chat room

TChatRoomForm::TChatRoomForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("ChatRoomForm"));
    kzCreateIMDataSet(Messages);
    MessagesSource = new KzDataSource(&Messages, this);
    auto *layout = new QVBoxLayout(this);
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setNewItemRowVisible(false);
    addColumns(KzGrid1);
    KzGrid1->setDataSource(MessagesSource);
    fitMessagesToWidth(KzGrid1);
    layout->addWidget(KzGrid1, 1);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setMaximumHeight(90);
    // Lets eventFilter() see the keys before the memo handles them.
    Memo->installEventFilter(this);
    layout->addWidget(Memo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button_Send = new QPushButton(this);
    Button_Send->setObjectName(QStringLiteral("Button_Send"));
    Button_Close = new QPushButton(this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    buttons->addWidget(Button_Send);
    buttons->addWidget(Button_Close);
    layout->addLayout(buttons);
    kzConnectCommand(Button_Send, &QPushButton::clicked, this, [this] { SendClick(); });
    connect(Button_Close, &QPushButton::clicked, this, &QWidget::close);
    resize(660, 420);
    KzIMWindowHost::add(this);
}

TChatRoomForm::~TChatRoomForm()
{
    KzIMWindowHost::remove(this);
}

void TChatRoomForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    // Sets texts only; the messages wait for setReceiveUserName(), since the partner is not known
    // yet.
    InitUI();
}

void TChatRoomForm::InitUI()
{
    TMDIForm::InitUI();
    Button_Send->setText(kzUiText("ChatRoomForm_Button_Send"));
    Button_Close->setText(kzUiText("ChatRoomForm_Button_Close"));
    kzSetColumnCaptions(KzGrid1, TIMForm::columns());
}

bool TChatRoomForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return is the main key and Enter the one on the keypad. Testing the single flag lets
        // Ctrl pass together with other modifiers, such as Shift.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            // Going through the button keeps one path for sending, and a disabled button ignores
            // the click. Returning true then stops the memo from handling the key too.
            Button_Send->click();
            return true;
        }
    }
    return TMDIForm::eventFilter(watched, event);
}

void TChatRoomForm::setReceiveUserName(const QString &name)
{
    FReceiveUserName = name;
    setWindowTitle(kzFormatS(kzUiText("ChatRoomForm_Caption"), {name}));
    RepaintCaption();
    if (!DM_DataAccessForm || !DM_ClientForm)
        return;
    // Both directions of this conversation, and nothing else, by time.
    QList<QVariantList> rows;
    // The conditions name one sender and one receiver, so each direction needs its own query:
    // first what this user sent to the partner, then what the partner sent back.
    for (const auto &[to, from] :
         {std::pair{name, DM_ClientForm->User_Name()}, std::pair{DM_ClientForm->User_Name(), name}}) {
        KzWhereParams where;
        where.add(QStringLiteral("ReceiveUserName"), to);
        where.add(QStringLiteral("SendUserName"), from);
        KzDataSet part;
        part.setData(load(QStringLiteral("IMForm_GetData"), where));
        rows += rowsOf(part);
    }
    const int time = int(imFields().indexOf(QStringLiteral("SendTime")));
    // Stable, so messages with equal times keep the order of loading, own ones first. Own messages
    // at 10:00 and 10:05 and the partner's at 10:00 and 10:02 become own 10:00, partner 10:00,
    // partner 10:02, own 10:05.
    std::stable_sort(rows.begin(), rows.end(), [time](const QVariantList &a, const QVariantList &b) {
        return a.value(time).toDateTime() < b.value(time).toDateTime();
    });
    KzWhereParams none;
    // A newly made id matches no stored message, so the query returns the columns without rows.
    // The merged rows are then added as saved, which leaves SendTo() with just the new message to
    // write.
    none.add(QStringLiteral("IM_ID"), NewGUIDText());
    Messages.setData(load(QStringLiteral("IMForm_GetData"), none));
    for (const QVariantList &row : std::as_const(rows))
        appendSaved(Messages, row);
    Messages.Last();
}

void TChatRoomForm::SendClick()
{
    // At most 200 characters, as the column holds: a longer text stays in the
    // memo for the user to shorten, nothing is cut behind his back.
    if (Memo->toPlainText().size() > MaxLength) {
        KzClientMessages::showError(kzFormatS(kzUiText("ChatRoomForm_TooLong"), {QString::number(MaxLength)}));
        return;
    }
    SendTo(FReceiveUserName);
    // SendTo() reads the text from the memo itself, so clearing has to come after it.
    Memo->clear();
}

void TChatRoomForm::SendTo(const QString &receiver)
{
    // Without both data forms, without a receiver, or with the user himself as receiver, nothing
    // is stored or sent.
    if (!DM_ClientForm || !DM_DataAccessForm || receiver.isEmpty() || receiver == DM_ClientForm->User_Name())
        return;
    const QString me = DM_ClientForm->User_Name();
    const QString msg = Memo->toPlainText();
    // Repeats the limit silently for callers that do not come through SendClick().
    if (msg.size() > MaxLength)
        return;
    // The values stand in the order of imFields(). The same row later goes to the message lists,
    // so they show the id and time that were stored.
    const QVariantList row{NewGUIDText(), DM_ClientForm->User_ID(), DM_ClientForm->GetDateTime(), me, receiver, msg};
    for (int i = 0; i < imFields().size(); ++i) {
        // The record is opened once, before its first field is set; the remaining passes fill the
        // same record.
        if (i == 0)
            Messages.Append();
        Messages.FieldByName(imFields().at(i)).setValue(row.at(i));
    }
    // Ends the editing of the new record before the dataset is handed over for storing.
    Messages.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("IM"), QStringLiteral("IM_ID"), {&Messages}, QString());
    // Every open message list shows it at once, as saved.
    for (IKzIMWindow *w : liveWindows())
        if (w->imKind() == Kind::MessageList)
            appendSaved(w->ClientDataSet1(), row);
    // Stored first: a failed delivery leaves the message kept. On the socket
    // road the application server hands it to the receiver's connection.
    TDM_ConnectionForm *connection = DM_DataAccessForm->ConnectionForm();
    // The socket is preferred and UDP used only without it; with neither the message is just
    // stored. The argument order differs: the socket call takes the text last, the UDP call takes
    // it first.
    if (connection && connection->socketConnected())
        connection->SendSocketMessage(me, receiver, msg);
    else if (connection && connection->UDPClient && connection->udpActive())
        connection->UDPClient->SendMsg(msg, me, receiver);
}

void TChatRoomForm::bringToTop()
{
    showOnTop(this, SubWindow());
}
