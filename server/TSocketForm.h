#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TSocketDispatcher;
struct KzConnectionInfo;

// The server window: a status line and the list of connected clients. It is
// shown on request from the tray icon and hides again when closed.
class TSocketForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSocketForm(QWidget *parent = nullptr);
    ~TSocketForm() override;

    QLabel *Label1() const { return m_label; }
    QTreeWidget *ConnectionList() const { return m_list; }
    int connectionCount() const;

    void setFromService(bool fromService) { m_fromService = fromService; }
    bool fromService() const { return m_fromService; }

    // Sorts by a column, ascending, texts compared ignoring case by the
    // locale's rules (a click on a column header does this).
    void sortByColumn(int column);
    int sortColumn() const { return m_sortCol; }

    // Whether the program may close now when asked from the menu: with
    // clients connected (and not as a service) the user is asked first.
    bool closeQuery(bool fromMenu);
    // Replaces the question box (tests answer it).
    void setAskHook(std::function<bool(const QString &question)> ask) { m_ask = std::move(ask); }

    static QString closeQuestion();

    // Keeps the list in step with the socket server's connections: the rows
    // there now and every later change, which arrive from the connection
    // threads and are applied on this window's thread.
    void follow(TSocketDispatcher *dispatcher);

public Q_SLOTS:
    // A connection already listed is refreshed, not listed twice.
    void addConnection(const KzConnectionInfo &info);
    void updateConnection(const KzConnectionInfo &info);
    void removeConnection(quint64 id);

private:
    QTreeWidgetItem *findRow(quint64 id) const;
    void fillRow(QTreeWidgetItem *row, const KzConnectionInfo &info);

    QLabel *m_label = nullptr;
    QTreeWidget *m_list = nullptr;
    bool m_fromService = false;
    int m_sortCol = -1;
    std::function<bool(const QString &)> m_ask;
};
