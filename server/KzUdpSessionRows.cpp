/*
 * Fills the window's list with the sessions the listener already has, then follows it through
 * queued signals, whose slots run in the event loop of the receiving widget's thread. The thread
 * id stored in each row links a removal signal to the row it deletes.
 */
#include "server/KzUdpSessionRows.h"

#include "server/TSocketForm.h"
#include "server/TUDPServerConnection.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

// Data under a user role is not drawn, so column 0 can show the port while the row is still found
// by its id.
constexpr int kThreadIdRole = Qt::UserRole + 41;

} // namespace

void kzFollowUdpSessions(TSocketForm &form, TUDPServerConnection *listener)
{
    QTreeWidget *list = form.ConnectionList();
    const auto add = [list](quint32 threadId, const QString &address, quint16 port, const QDateTime &made) {
        auto *row = new QTreeWidgetItem(list);
        row->setText(0, QString::number(port));
        row->setText(1, address);
        row->setText(2, QStringLiteral("（未知）"));
        row->setText(3, QStringLiteral("(未关闭)"));
        row->setText(4, made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        row->setData(0, kThreadIdRole, threadId);
    };
    for (const TServerObj &obj : listener->sessions())
        add(obj.ClientID, obj.ServiceIP, obj.ServicePort, obj.Made);
    // The list is the context object, so destroying it ends the connection and its captured
    // pointer is not used afterwards.
    QObject::connect(listener, &TUDPServerConnection::sessionAdded, list, add, Qt::QueuedConnection);
    QObject::connect(
        listener, &TUDPServerConnection::sessionRemoved, list,
        [list](quint32 threadId) {
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                if (list->topLevelItem(i)->data(0, kThreadIdRole).toUInt() == threadId) {
                    // Taking the item hands its ownership to the caller, hence the delete.
                    delete list->takeTopLevelItem(i);
                    return;
                }
            }
        },
        Qt::QueuedConnection);
    QObject::connect(listener, &TUDPServerConnection::transferCaptionChanged, form.Label1(), &QLabel::setText,
                     Qt::QueuedConnection);
}
