#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzFormHost.h"

class QButtonGroup;
class KzDataSet;
class KzDataSource;

// The client's own family of controls: thin Qt classes with the defaults
// every window relies on. Windows name these classes, not Qt's.

// Binding of a data-aware member of the family to a field of a data source.
class KzDataAware
{
public:
    // Binds the control to the field (replacing an earlier binding); a null
    // source unbinds it.
    void setDataBinding(KzDataSource *source, const QString &fieldName);
    KzFieldBinding *binding() const { return m_binding; }
    const QString &DataField() const { return m_dataField; }

protected:
    explicit KzDataAware(QWidget *self) : m_self(self) {}
    ~KzDataAware() = default;

private:
    QWidget *m_self;
    QPointer<KzFieldBinding> m_binding;
    QString m_dataField;
};

// A combo box without incremental search: typing neither completes nor jumps
// to an item.
class TKzComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TKzComboBox(QWidget *parent = nullptr);
    void setEditable(bool editable);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A transparent check box whose caption wraps over several lines.
class TKzCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TKzCheckBox(QWidget *parent = nullptr);
    explicit TKzCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QRect indicatorRect() const;
    QRect textRect(int width) const;
};

// The data-aware check box: a null value shows unchecked.
class TKzDBCheckBox : public TKzCheckBox, public KzDataAware
{
    Q_OBJECT
public:
    explicit TKzDBCheckBox(QWidget *parent = nullptr);
};

// A transparent, right-justified label.
class TKzLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TKzLabel(QWidget *parent = nullptr);
    explicit TKzLabel(const QString &text, QWidget *parent = nullptr);
};

// A read-only tree that tells which node the user acts on: SelectItem comes
// before Click, after an arrow key's release (before KeyUp), and on a right
// press on a node, which it selects first, so that a context menu acts on the
// node under the mouse.
class TKzTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TKzTreeView(QWidget *parent = nullptr);

Q_SIGNALS:
    void SelectItem(QTreeWidgetItem *node);
    void Click();
    void KeyUp(int key, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QTreeWidgetItem *selectedNode() const;
};

// A combo that shows a detail list and writes the chosen row's key into a
// master field (and the display text into a master field of the same name).
class TKzDBComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TKzDBComboBox(QWidget *parent = nullptr);

    // Fills the list from the detail dataset, selects the row matching the
    // master's value (none when nothing matches) and starts writing back.
    void Init(KzDataSet *MasterDataSet, KzDataSet *DetailDataSet, const QString &MasterField,
              const QString &DetailField, const QString &DisplayField);
    bool Active() const { return FActive; }

Q_SIGNALS:
    // The combo's text changed; raised before anything is written back.
    void OnChange();

private:
    void textChangedHandler(const QString &text);
    // Moves the detail dataset to the first row whose field text equals
    // `text` exactly; on a miss it keeps its row and the result is false.
    bool locateDetail(const QString &fieldName, const QString &text);

    bool FActive = false;
    KzDataSet *FMasterDataSet = nullptr;
    QString FMasterField;
    KzDataSet *FDetailDataSet = nullptr;
    QString FDetailField;
    QString FDisplayField;
};

// An edit box with a button at its end (ButtonClick); no completion.
class TKzButtonEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TKzButtonEdit(QWidget *parent = nullptr);

Q_SIGNALS:
    void ButtonClick();
};

class TKzDBButtonEdit : public TKzButtonEdit, public KzDataAware
{
    Q_OBJECT
public:
    explicit TKzDBButtonEdit(QWidget *parent = nullptr);
};

// A list with columns that sorts itself on a column click when AutoSort is on:
// the first click on a column sorts ascending, the next on the same column
// flips; captions and sub-items compare as text ignoring case. OnSorted tells
// the direction (true: ascending).
class TKzListView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TKzListView(QWidget *parent = nullptr);

    bool AutoSort() const { return FAutoSort; }
    void setAutoSort(bool on);
    int ColumnToSort() const { return FColumnToSort; }
    bool AscSort() const { return FAscSort; }
    // Sorts as a click on the column would.
    void ColumnClick(int column);
    // Removes every item; with AutoSort on the list shows no sort order.
    void Clear();
    // Whether the list shows a sort order.
    bool Sorted() const;

Q_SIGNALS:
    void OnSorted(bool ascending);

private:
    void sortItemsNow();

    bool FAutoSort = false;
    int FColumnToSort = 0;
    bool FAscSort = false;
    QMetaObject::Connection m_clickConnection;
};

// ---- members that only name the family
class TKzEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TKzEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
};

class TKzButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TKzButton(QWidget *parent = nullptr) : QPushButton(parent) {}
    explicit TKzButton(const QString &text, QWidget *parent = nullptr) : QPushButton(text, parent) {}
};

class TKzDBEdit : public QLineEdit, public KzDataAware
{
    Q_OBJECT
public:
    explicit TKzDBEdit(QWidget *parent = nullptr) : QLineEdit(parent), KzDataAware(this) {}
};

class TKzDBDateEdit : public TKzDateEdit, public KzDataAware
{
    Q_OBJECT
public:
    explicit TKzDBDateEdit(QWidget *parent = nullptr) : TKzDateEdit(parent), KzDataAware(this) {}
};

class TKzPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TKzPageControl(QWidget *parent = nullptr) : QTabWidget(parent) {}
};

class TKzMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TKzMemo(QWidget *parent = nullptr) : QPlainTextEdit(parent) {}
};

class TKzDBMemo : public QPlainTextEdit, public KzDataAware
{
    Q_OBJECT
public:
    explicit TKzDBMemo(QWidget *parent = nullptr) : QPlainTextEdit(parent), KzDataAware(this) {}
};

// The money editor: carries the decimals and the edit and display formats,
// which the window base sets from the system options unless the editor shows
// a percentage ("0.0000%") or is bound to "Cust_Integral".
class TKzDBCurrencyEdit : public QLineEdit, public KzDataAware, public IKzFormControl
{
    Q_OBJECT
public:
    explicit TKzDBCurrencyEdit(QWidget *parent = nullptr);

    int DecimalPlaces = 2;
    QString DisplayFormat;
    QString EditFormat;

    void ApplyMoneyFormat(int decimals, const QString &editFormat, const QString &displayFormat) override;

    // The value as the field gives it (the editor shows it while focused;
    // otherwise it shows the value in DisplayFormat through the money
    // formatter, when one is connected).
    QString valueText() const { return m_valueText; }
    // A box of an amount in the currency (not a unit price, which carries
    // four decimals) refuses more decimals than DecimalPlaces, the
    // currency's as the money format gives them, instead of rounding them
    // away unseen.
    bool RefusesExtraDecimals = false;
    // The refusal of a typed amount with more decimals than the box takes;
    // empty when the text is fine, no number yet, or the box takes any.
    QString decimalsRefusal(const QString &typed) const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showFormatted();
    void showPlain(const QString &text);

    QString m_valueText;
    bool m_showing = false;
};

// A titled group of radio buttons with an item index (-1: none chosen).
class TKzRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TKzRadioGroup(QWidget *parent = nullptr);
    void setItems(const QStringList &items);
    QStringList Items() const;
    int ItemIndex() const;
    void setItemIndex(int index);

Q_SIGNALS:
    void OnChange();

private:
    QButtonGroup *m_group = nullptr;
};

class TKzProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit TKzProgressBar(QWidget *parent = nullptr) : QProgressBar(parent) {}
};
