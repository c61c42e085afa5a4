#pragma once

#include <QListWidget>

// A list of texts each with a check box (column choosers, pick lists).
class KzCheckListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit KzCheckListBox(QWidget *parent = nullptr);

    // Adds an item; `data` travels with it (a field name, a key).
    int addCheckItem(const QString &text, bool checked, const QVariant &data = QVariant());
    bool Checked(int index) const;
    void setChecked(int index, bool checked);
    QVariant itemData(int index) const;
    QStringList checkedTexts() const;
    // Ticks or clears every item.
    void setAllChecked(bool checked);

Q_SIGNALS:
    // The user ticked or cleared an item.
    void ClickCheck(int index, bool checked);

private:
    bool m_filling = false;
};
