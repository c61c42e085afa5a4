#pragma once

#include <QList>
#include <QString>

#include "client/core/KzSearchTemplate.h"
#include "client/widgets/TMDIForm.h"

class QWidget;
class TKzPageControl;
class TKzSearchPanel;
class TSearchCondition;

// One entry of the searchable customer fields: its kind, its column (empty
// for a heading or a separator) and the UI-text key of its caption (a
// heading's key; none for a separator).
struct KzSearchFieldRow
{
    TSearchConditionType type;
    QString field;
    QString captionKey;
    bool heading = false;
};

// The 216 entries every customer condition panel offers, in list order:
// seven groups, each a heading and blocks of one kind parted by separators.
const QList<KzSearchFieldRow> &kzSearchCustomerFields();
// The table group of a searchable column: 0 the customer's own row (its
// columns, the owner and department, and any column the catalogue lacks),
// 1 contacts, 2 activities, 3 forecasts, 4 sale orders, 5 contracts.
int kzSearchFieldGroup(const QString &column);
// The fields whose select list is the user names.
bool kzSearchFieldListsUsers(const QString &field);

// The base of the search centre and the analysis window: six condition
// panels in two rows of three over the customer fields, the filling of
// select lists, and the default condition of each panel, put back at every
// showing. Never opened by itself.
class TSearchTemplateForm : public TMDIForm
{
    Q_OBJECT
public:
    explicit TSearchTemplateForm(QWidget *AOwner = nullptr);

    void InitData() override;
    void FormShow(QObject *Sender) override;
    // The defaults of panels 1-6: Cust_Name "like", then Contact_Name,
    // Cust_City, Cust_RegTime, User_NameEx and Department "equal".
    virtual void InitDefaultCondition();

    TKzSearchPanel *panel(int number) const { return m_panels.value(number - 1); }
    const QList<TKzSearchPanel *> &panels() const { return m_panels; }

    // The template text of panels 1-6 (raises the number error of a panel),
    // and applying one; a stored field the panels lack leaves its panel's
    // field as it was.
    QString SearchTemplateValue() const;
    void setSearchTemplateValue(const QString &text);

    TKzPageControl *KzPageControl1 = nullptr;
    QWidget *Tab_Customer = nullptr;
    QWidget *Panel1 = nullptr;

protected:
    void AddCondition(TSearchConditionType type, const QString &caption, const QString &field);
    void SetDefaultCondition(TKzSearchPanel *panel, const QString &field, TOperateType operate);
    void ConditionSelectChange(TKzSearchPanel *panel);
    // Whether the screen is narrow (820 pixels or less) as recorded at start.
    static bool narrowScreen();

private:
    void CreateSearchPanels();
    void InitSearchCondition();

    QList<TKzSearchPanel *> m_panels;
    QList<TSearchCondition *> m_conditions;
};
