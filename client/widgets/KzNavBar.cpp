/*
 * Keeps a vertical stack of header buttons, each with a body of item buttons, and saves or
 * restores their order as bytes. A header click goes through expandGroup or collapseGroup to
 * setExpanded, which ties the header's checked state to the body's visibility; that checked state
 * is the sole record of which group is open. Item clicks leave as itemClicked with the item's tag.
 * Group indices are positions in m_groups, so restoreLayout can change them, and relayout then
 * rebuilds the Qt layouts from that list.
 */
#include "client/widgets/KzNavBar.h"

#include <QDataStream>
#include <QIODevice>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/core/DM_Root.h"
#include "client/widgets/KzLookAndFeel.h"
#include "common/types/KzError.h"

namespace {

constexpr quint32 kNavBarMagic = 0x4b5a4e42; // "KZNB"
// restoreLayout accepts exactly this number, so a change to the byte format needs a new one, and
// bytes saved earlier are then refused.
constexpr quint16 kNavBarVersion = 1;
// Limits the group count and each group's item count before they drive a loop: 10000 passes, 10001
// is refused.
constexpr quint32 kMaxEntries = 10000;

// One group as read from the bytes, held apart from the widgets so that a failed read has changed
// nothing.
struct StoredGroup
{
    QString name;
    bool expanded = false;
    QStringList items;
};

[[noreturn]] void badLayout()
{
    throw KzError(kzUiText(QStringLiteral("KzNavBar_BadLayout")));
}

} // namespace

KzNavBar::KzNavBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dxNavBar1"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(1);
    m_layout->addStretch(1);
    setAutoFillBackground(true);
    setLookAndFeel(lfOffice11);
}

// Appends a closed group and returns its index, which holds until restoreLayout reorders the
// groups.
int KzNavBar::addGroup(const QString &name, const QString &caption)
{
    Group g;
    g.name = name;
    g.header = new QToolButton(this);
    g.header->setObjectName(name);
    g.header->setText(caption);
    g.header->setCheckable(true);
    g.header->setToolButtonStyle(Qt::ToolButtonTextOnly);
    g.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = g.header->font();
    bold.setBold(true);
    g.header->setFont(bold);
    g.body = new QWidget(this);
    g.bodyLayout = new QVBoxLayout(g.body);
    g.bodyLayout->setContentsMargins(2, 4, 2, 4);
    g.bodyLayout->setSpacing(2);
    g.body->hide();
    // The handler captures the button, not its index, and looks the index up at each click,
    // because restoreLayout may have moved the group since.
    QToolButton *header = g.header;
    connect(header, &QToolButton::clicked, this, [this, header](bool checked) {
        for (int i = 0; i < m_groups.size(); ++i) {
            if (m_groups.at(i).header == header)
                checked ? expandGroup(i) : collapseGroup(i);
        }
    });
    m_groups.append(g);
    relayout();
    return int(m_groups.size()) - 1;
}

int KzNavBar::groupIndex(const QString &name) const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).name == name)
            return i;
    }
    return -1;
}

// An index out of range gives an empty name here; the other methods that take a group index need a
// valid one.
QString KzNavBar::groupName(int group) const
{
    return m_groups.value(group).name;
}

void KzNavBar::setGroupCaption(int group, const QString &caption)
{
    m_groups[group].header->setText(caption);
}

QString KzNavBar::groupCaption(int group) const
{
    return m_groups.at(group).header->text();
}

// Hiding a group leaves its header checked, so a group that was open shows its body again when it
// is made visible.
void KzNavBar::setGroupVisible(int group, bool visible)
{
    Group &g = m_groups[group];
    g.header->setVisible(visible);
    g.body->setVisible(visible && g.header->isChecked());
}

bool KzNavBar::groupVisible(int group) const
{
    // isHidden reads the widget's own flag, so the answer is right even while the bar itself is
    // not on screen.
    return !m_groups.at(group).header->isHidden();
}

void KzNavBar::setExpanded(int group, bool expanded)
{
    Group &g = m_groups[group];
    const bool was = g.header->isChecked();
    g.header->setChecked(expanded);
    // A hidden group can be marked open, but its body must not appear without its header.
    g.body->setVisible(expanded && !g.header->isHidden());
    if (was != expanded)
        Q_EMIT groupExpandedChanged(group, expanded);
}

// The others close first, so two bodies are not shown together on the way.
void KzNavBar::expandGroup(int group)
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (i != group)
            setExpanded(i, false);
    }
    setExpanded(group, true);
}

void KzNavBar::collapseGroup(int group)
{
    setExpanded(group, false);
}

bool KzNavBar::groupExpanded(int group) const
{
    return m_groups.at(group).header->isChecked();
}

int KzNavBar::expandedGroup() const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (groupExpanded(i))
            return i;
    }
    return -1;
}

QToolButton *KzNavBar::addItem(int group, const QString &name, const QString &caption, int tag, const QIcon &icon)
{
    Group &g = m_groups[group];
    auto *button = new QToolButton(g.body);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setProperty("Tag", tag);
    // The tag is captured by value; changing the button's Tag property later does not change what
    // itemClicked sends.
    connect(button, &QToolButton::clicked, this, [this, tag] { Q_EMIT itemClicked(tag); });
    g.items.append(button);
    g.bodyLayout->addWidget(button);
    return button;
}

// Searches the groups in their current order; the first match wins, and an unknown name gives
// null.
QToolButton *KzNavBar::item(const QString &name) const
{
    for (const Group &g : m_groups) {
        for (QToolButton *b : g.items) {
            if (b->objectName() == name)
                return b;
        }
    }
    return nullptr;
}

QStringList KzNavBar::itemNames(int group) const
{
    QStringList names;
    for (QToolButton *b : m_groups.at(group).items)
        names.append(b->objectName());
    return names;
}

bool KzNavBar::hasVisibleItem(int group) const
{
    for (QToolButton *b : m_groups.at(group).items) {
        // Items in a closed group still count: isHidden ignores the hidden body, where isVisible
        // would report false for them all.
        if (!b->isHidden())
            return true;
    }
    return false;
}

void KzNavBar::setLookAndFeel(int kind)
{
    switch (kind) {
    case lfFlat:
        m_view = 1;
        setFixedWidth(100);
        break;
    case lfStandard:
        m_view = 0;
        setFixedWidth(100);
        break;
    case lfUltraFlat:
        m_view = 9;
        setFixedWidth(132);
        break;
    // Office 2003 and any kind not listed above end up here.
    default:
        m_view = 12;
        setFixedWidth(136);
        break;
    }
    setProperty("kzNavBarView", m_view);
}

// Makes the Qt layouts follow the order of m_groups and of each group's items. Deleting a layout
// item does not delete its widget, so the buttons and bodies survive the rebuild.
void KzNavBar::relayout()
{
    // The stretch stays last, below the groups.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    for (const Group &g : m_groups) {
        m_layout->addWidget(g.header);
        m_layout->addWidget(g.body);
        // All items are taken out before any is put back, since addWidget appends and the body
        // must end up in list order.
        for (QToolButton *b : g.items)
            g.bodyLayout->removeWidget(b);
        for (QToolButton *b : g.items)
            g.bodyLayout->addWidget(b);
    }
    m_layout->addStretch(1);
}

// Writes magic, version and group count (10 bytes), then for each group its name, open flag, item
// count and item names. One open group "A" without items adds 4+2+1+4 bytes, 21 in all. Captions,
// tags and visibility are not stored.
QByteArray KzNavBar::saveLayout() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned so that the encoding stays the same under a newer Qt; restoreLayout must set the same
    // version.
    out.setVersion(QDataStream::Qt_6_0);
    out << kNavBarMagic << kNavBarVersion << quint32(m_groups.size());
    for (const Group &g : m_groups) {
        out << g.name << g.header->isChecked() << quint32(g.items.size());
        for (QToolButton *b : g.items)
            out << b->objectName();
    }
    return bytes;
}

void KzNavBar::restoreLayout(const QByteArray &bytes)
{
    // Everything is read and checked before the bar changes.
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    quint32 groupCount = 0;
    in >> magic >> version >> groupCount;
    if (in.status() != QDataStream::Ok || magic != kNavBarMagic || version != kNavBarVersion
        || groupCount > kMaxEntries)
        badLayout();
    QList<StoredGroup> stored;
    for (quint32 i = 0; i < groupCount; ++i) {
        StoredGroup s;
        quint32 itemCount = 0;
        in >> s.name >> s.expanded >> itemCount;
        if (in.status() != QDataStream::Ok || itemCount > kMaxEntries)
            badLayout();
        for (quint32 j = 0; j < itemCount; ++j) {
            QString name;
            in >> name;
            s.items.append(name);
        }
        // A stream that ends early yields empty names, so one check after the loop catches it
        // before the group is kept.
        if (in.status() != QDataStream::Ok)
            badLayout();
        stored.append(s);
    }
    // Bytes left over after the last group also count as a bad layout.
    if (!in.atEnd())
        badLayout();

    // Matched groups move from rest to ordered. With A, B, C in the bar and C, A stored, ordered
    // becomes C, A, rest keeps B, and the bar shows C, A, B.
    QList<Group> ordered;
    QList<Group> rest = m_groups;
    int expanded = -1;
    for (const StoredGroup &s : stored) {
        for (int i = 0; i < rest.size(); ++i) {
            if (rest.at(i).name != s.name)
                continue;
            // Taking the group out of rest means a name stored twice cannot place the same group
            // twice.
            Group g = rest.takeAt(i);
            QList<QToolButton *> items;
            for (const QString &name : s.items) {
                for (int k = 0; k < g.items.size(); ++k) {
                    if (g.items.at(k)->objectName() == name) {
                        items.append(g.items.takeAt(k));
                        break;
                    }
                }
            }
            g.items = items + g.items;
            // The first matched group marked open wins. The size before the append is its new
            // index: if A is open in the stored C, A, this gives 1.
            if (s.expanded && expanded < 0)
                expanded = int(ordered.size());
            ordered.append(g);
            break;
        }
    }
    m_groups = ordered + rest;
    relayout();
    // Runs after m_groups is replaced because the index refers to the new order; -1 closes every
    // group.
    for (int i = 0; i < m_groups.size(); ++i)
        setExpanded(i, i == expanded);
}

void KzNavBar::BeginUpdate()
{
    // Remembers the earlier state, so a bar whose updates were already off stays off after
    // EndUpdate.
    m_updatesWereOn = updatesEnabled();
    setUpdatesEnabled(false);
}

void KzNavBar::EndUpdate()
{
    if (m_updatesWereOn)
        setUpdatesEnabled(true);
}
