#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "client/core/KzSearchTemplate.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TKzDateEdit;

// One searchable field: its kind, its caption in the field list (a UI text,
// or a heading or separator line), its column as the search queries expose
// it (empty for headings), and the values a select field offers, filled by
// the window each time the field is chosen. Owned by the window that makes
// it; panels only list it.
class TSearchCondition : public QObject
{
    Q_OBJECT
public:
    explicit TSearchCondition(QObject *owner = nullptr) : QObject(owner) {}

    TSearchConditionType SearchConditionType = SctNull;
    QString SearchFieldCaption;
    QString SearchFieldName;
    QStringList SearchFieldSelectList;
};

// One search-condition row, 269 x 26: a field list, a comparison list and
// the value editor that fits the chosen field (all editors stand at one
// place, only one shows), with the list of relative periods beside a date
// when DateCustom is on. The panel runs no query: it gives the field
// expression, the comparison and the value, which the window turns into
// where-parameters (kzSearchConditionWhereParams).
class TKzSearchPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TKzSearchPanel(QWidget *owner = nullptr);

    void AddSearchCondition(TSearchCondition *condition);
    TSearchCondition *GetCurrentSearchCondition() const;
    // Frees every listed condition; only for a panel whose conditions no one
    // else holds.
    void ClearSearchCondition();
    void BeginUpdate();
    void EndUpdate();

    QString SearchFieldName() const;
    void setSearchFieldName(const QString &value);
    TOperateType OperateType() const;
    void setOperateType(TOperateType value);
    // The value as text, as a template stores it and the where-parameters
    // take it: raises "请输入一个有效的数值！" for a number that does not read.
    QString SearchFieldValue() const;
    void setSearchFieldValue(const QString &value);
    // The first or last day of the chosen period as a value; empty for none.
    QString GetStartDate(const QDate &reference) const;
    QString GetEndDate(const QDate &reference) const;

    // The chosen row as a template block (comparison, field, value or
    // period, kind): what a template stores and a search converts.
    KzSearchTemplateBlock conditionBlock() const;
    // The period list's choice (0: none).
    int periodIndex() const;
    void setPeriodIndex(int index);

    bool IsAccess = false;
    bool DateCustom() const { return m_dateCustom; }
    void setDateCustom(bool on) { m_dateCustom = on; }

    QComboBox *FieldName;
    QComboBox *Operate;
    QLineEdit *FieldValue_Edit;
    QComboBox *FieldValue_Select;
    TKzDateEdit *FieldValue_Date;
    QComboBox *FieldValue_DateReg;
    QCheckBox *FieldValue_Check;
    QComboBox *FieldValue_ImageState;
    QComboBox *FieldValue_ImageColor;
    QLineEdit *FieldValue_Number;

Q_SIGNALS:
    // A select field was chosen: the window fills its list now.
    void OnChangeConditionSelect(TKzSearchPanel *panel);

private:
    void PrepareCondition();
    void showEditor(QWidget *editor);
    void dateChanged();
    void periodChanged();
    void operateChanged();

    QList<QPointer<TSearchCondition>> m_conditions;
    bool m_dateCustom = false;
    bool Changing = false;
    int m_updating = 0;
};
