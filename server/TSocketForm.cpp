/*
 * Shows one row per server connection and decides whether the program may close while rows exist.
 * The dispatcher's signals arrive as queued calls. addConnection and updateConnection write rows
 * through fillRow, which stores the connection id in column 0, and each of the three slots finds
 * its row again by that id through findRow. The number of rows thus serves as the connection count
 * that closeQuery tests.
 */
#include "server/TSocketForm.h"

#include "common/protocol/SocketDispatcher.h"

#include <QCollator>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

// Rows compare their texts in the sorted column ignoring case, by the locale.
class ConnectionRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // QTreeWidget calls this while sorting. The collator is built once per thread and kept, as
    // building one for each comparison would be costly; a row outside a tree compares by column 0.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        static thread_local QCollator collator = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return collator.compare(text(column), other.text(column)) < 0;
    }
};

} // namespace

TSocketForm::TSocketForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("澄岚应用服务器"));
    setMinimumSize(437, 478);
    resize(437, 478);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ConnectionList"));
    m_list->setColumnCount(4);
    m_list->setHeaderLabels(
        {QStringLiteral("端口"), QStringLiteral("IP地址"), QStringLiteral("主机名"), QStringLiteral("最后活动时间")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(false);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &TSocketForm::sortByColumn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list, 1);
}

TSocketForm::~TSocketForm() = default;

int TSocketForm::connectionCount() const
{
    return m_list->topLevelItemCount();
}

QString TSocketForm::closeQuestion()
{
    return QStringLiteral("由于还存在活动的连接，暂时不能退出。要断开这些连接强行退出吗？");
}

void TSocketForm::sortByColumn(int column)
{
    // Automatic sorting stays off in the widget, so the order is set once per call: a connection
    // added later goes to the end until the next sort.
    m_sortCol = column;
    m_list->sortItems(column, Qt::AscendingOrder);
}

bool TSocketForm::closeQuery(bool fromMenu)
{
    // Only a menu request, outside service mode and with at least one row, leads to a question;
    // otherwise closing is allowed at once.
    if (!fromMenu || m_fromService || connectionCount() == 0)
        return true;
    if (m_ask)
        return m_ask(closeQuestion());
    // No is the default button, so a plain Enter keeps the program running.
    return QMessageBox::question(this, windowTitle(), closeQuestion(), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

QTreeWidgetItem *TSocketForm::findRow(quint64 id) const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list->topLevelItem(i);
        if (row->data(0, kIdRole).toULongLong() == id)
            return row;
    }
    return nullptr;
}

void TSocketForm::fillRow(QTreeWidgetItem *row, const KzConnectionInfo &info)
{
    // findRow reads the id from column 0 under this role, so the two must change together.
    row->setData(0, kIdRole, QVariant::fromValue<qulonglong>(info.id));
    row->setText(0, QString::number(info.localPort));
    row->setText(1, info.peerAddress);
    row->setText(2, info.hostName.isEmpty() ? QStringLiteral("（未知）") : info.hostName);
    row->setText(3, QStringLiteral("(未关闭)"));
}

void TSocketForm::follow(TSocketDispatcher *dispatcher)
{
    // Connected before the rows are read, so that no change falls between;
    // a connection seen both ways is listed once.
    connect(dispatcher, &TSocketDispatcher::connectionAdded, this, &TSocketForm::addConnection, Qt::QueuedConnection);
    connect(dispatcher, &TSocketDispatcher::connectionChanged, this, &TSocketForm::updateConnection,
            Qt::QueuedConnection);
    connect(dispatcher, &TSocketDispatcher::connectionRemoved, this, &TSocketForm::removeConnection,
            Qt::QueuedConnection);
    for (const KzConnectionInfo &info : dispatcher->connections())
        addConnection(info);
}

void TSocketForm::addConnection(const KzConnectionInfo &info)
{
    QTreeWidgetItem *row = findRow(info.id);
    if (!row)
        row = new ConnectionRow(m_list);
    fillRow(row, info);
}

void TSocketForm::updateConnection(const KzConnectionInfo &info)
{
    // An unknown id is ignored, so a change that arrives after the removal does not bring the row
    // back.
    if (QTreeWidgetItem *row = findRow(info.id))
        fillRow(row, info);
}

void TSocketForm::removeConnection(quint64 id)
{
    // Deleting the item also takes it out of the tree; for an unknown id findRow gives null and
    // the delete does nothing.
    delete findRow(id);
}
