#pragma once

#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <array>

#include "client/widgets/KzGridModel.h"

class QComboBox;
class QLineEdit;
class QToolButton;
class TKzGrid;

// Column headers with a filter button on every column that offers one, always
// shown; the button of a filtered column is drawn highlighted.
class KzGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit KzGridHeader(KzGridModel *model, QWidget *parent = nullptr);
    static constexpr int kButtonWidth = 14;
    // The view's switch for every column's drop-down at once.
    void setButtonsShown(bool shown);
    bool buttonsShown() const { return m_buttonsShown; }
    bool hasButton(int logicalIndex) const;

Q_SIGNALS:
    void filterButtonClicked(int logicalIndex);
    void sortClicked(int logicalIndex, bool addToSort);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    // The header's size hint asks every section for its size each time a
    // column is added: a window that builds forty columns measured their
    // texts some eight hundred times. A size is measured once for each
    // caption, font and sort mark.
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool onButton(const QPoint &pos, int *logical) const;
    KzGridModel *m_model;
    QPoint m_pressPos;
    int m_pressed = -1;
    bool m_buttonsShown = true;
    mutable QHash<QString, QSize> m_sectionSizes;
};

// The footer under the table: each column's summary under it.
class KzGridFooter : public QWidget
{
    Q_OBJECT
public:
    KzGridFooter(KzGridModel *model, QHeaderView *header, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KzGridModel *m_model;
    QHeaderView *m_header;
};

// The navigator's buttons, each shown and enabled on its own.
enum class KzNavButton { First, Prior, Next, Last, Insert, Append, Delete, Edit, Post, Cancel, Refresh, Count };

class KzGridNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit KzGridNavigator(TKzGrid *grid);
    void setButtonVisible(KzNavButton button, bool visible);
    bool buttonVisible(KzNavButton button) const;
    void setButtonEnabled(KzNavButton button, bool enabled);
    bool buttonEnabled(KzNavButton button) const;
    void setHintsVisible(bool on);
    QToolButton *button(KzNavButton button) const { return m_buttons[size_t(button)]; }
    // Runs a button's command as a click does.
    void run(KzNavButton button);
    void updateStates();

private:
    TKzGrid *m_grid;
    std::array<QToolButton *, size_t(KzNavButton::Count)> m_buttons{};
    std::array<bool, size_t(KzNavButton::Count)> m_enabled{};
    std::array<QString, size_t(KzNavButton::Count)> m_hints;
};

// The filter dialog of one column: a comparison and a value.
class KzGridFilterDialog : public QDialog
{
    Q_OBJECT
public:
    KzGridFilterDialog(const QString &caption, const KzGridColumnFilter &current, const QStringList &values,
                       QWidget *parent = nullptr);
    KzGridColumnFilter filter() const;

private:
    QComboBox *m_op;
    QComboBox *m_value;
};

// In-place editors of the grid's columns, and the painting of group rows.
class KzGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KzGridDelegate(TKzGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Check boxes tick only while cells can be edited in place.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QWidget *makeChoiceEditor(QWidget *parent, const KzGridColumn &c, int maxLength) const;
    QWidget *makeButtonEditor(QWidget *parent, const KzGridColumn &c, int maxLength) const;

    TKzGrid *m_grid;
};
