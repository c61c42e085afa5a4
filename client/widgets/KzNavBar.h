#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QWidget>

#include "client/widgets/KzFormHost.h"

class QToolButton;
class QVBoxLayout;

// The main window's navigation bar: groups of items, one group open at a
// time; each item carries a tag (the command it runs) and an icon. The width
// and view follow the look-and-feel kind; the arrangement (group order,
// which group is open, item order) goes to and from bytes of a versioned
// format of our own.
class KzNavBar : public QWidget, public IKzFormControl
{
    Q_OBJECT
public:
    explicit KzNavBar(QWidget *parent = nullptr);

    // ---- groups (by index in the current order, or by name)
    int addGroup(const QString &name, const QString &caption);
    int groupCount() const { return int(m_groups.size()); }
    int groupIndex(const QString &name) const;
    QString groupName(int group) const;
    void setGroupCaption(int group, const QString &caption);
    QString groupCaption(int group) const;
    void setGroupVisible(int group, bool visible);
    bool groupVisible(int group) const;
    // Opens the group and closes every other open group.
    void expandGroup(int group);
    void collapseGroup(int group);
    bool groupExpanded(int group) const;
    // The open group, -1 when all are closed.
    int expandedGroup() const;

    // ---- items
    QToolButton *addItem(int group, const QString &name, const QString &caption, int tag, const QIcon &icon = QIcon());
    QToolButton *item(const QString &name) const;
    QStringList itemNames(int group) const;
    // Whether any item of the group is visible (menus and groups are shown
    // only with a visible item).
    bool hasVisibleItem(int group) const;

    // ---- look and feel: flat view 1 and 100 pixels, standard 0 and 100,
    // ultra-flat 9 and 132, Office 2003 12 and 136.
    void setLookAndFeel(int kind);
    int View() const { return m_view; }

    // ---- arrangement
    QByteArray saveLayout() const;
    // Restores an arrangement; groups and items the bytes do not name keep
    // their place after the named ones, names the bar lacks are skipped.
    // Unreadable bytes raise KzError and leave the bar as it was.
    void restoreLayout(const QByteArray &bytes);

    void BeginUpdate() override;
    void EndUpdate() override;

Q_SIGNALS:
    void itemClicked(int tag);
    void groupExpandedChanged(int group, bool expanded);

private:
    struct Group
    {
        QString name;
        QToolButton *header = nullptr;
        QWidget *body = nullptr;
        QVBoxLayout *bodyLayout = nullptr;
        QList<QToolButton *> items;
    };
    void relayout();
    void setExpanded(int group, bool expanded);

    QVBoxLayout *m_layout = nullptr;
    QList<Group> m_groups;
    int m_view = 12;
    bool m_updatesWereOn = true;
};
