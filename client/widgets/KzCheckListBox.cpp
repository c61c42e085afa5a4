/*
 * Keeps a list of checkable rows and tells listeners only of changes that come from outside its
 * own setters. Adding a row and ticking one from code both raise m_filling around their writes,
 * and the itemChanged handler stays silent while it is up. setAllChecked goes through setChecked
 * row by row and is therefore silent too.
 */
#include "client/widgets/KzCheckListBox.h"

KzCheckListBox::KzCheckListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_filling)
            Q_EMIT ClickCheck(row(item), item->checkState() == Qt::Checked);
    });
}

int KzCheckListBox::addCheckItem(const QString &text, bool checked, const QVariant &data)
{
    // The item joins the list as it is constructed, so the flags, check state and data set
    // afterwards would each be reported as a user's tick without this.
    m_filling = true;
    auto *item = new QListWidgetItem(text, this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, data);
    m_filling = false;
    return count() - 1;
}

bool KzCheckListBox::Checked(int index) const
{
    const QListWidgetItem *i = item(index);
    return i && i->checkState() == Qt::Checked;
}

void KzCheckListBox::setChecked(int index, bool checked)
{
    if (QListWidgetItem *i = item(index)) {
        m_filling = true;
        i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        m_filling = false;
    }
}

QVariant KzCheckListBox::itemData(int index) const
{
    const QListWidgetItem *i = item(index);
    return i ? i->data(Qt::UserRole) : QVariant();
}

QStringList KzCheckListBox::checkedTexts() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i) {
        if (Checked(i))
            texts.append(item(i)->text());
    }
    return texts;
}

void KzCheckListBox::setAllChecked(bool checked)
{
    for (int i = 0; i < count(); ++i)
        setChecked(i, checked);
}
