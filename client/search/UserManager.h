#pragma once

#include <QList>

#include "client/kit/KzColumnRows.h"
#include "client/kit/KzModuleCommands.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class KzGridCommands;
class QLabel;
class QMenu;
class TKzButton;
class TKzComboBox;
class TKzDateEdit;
class TKzGrid;
class TKzRadioGroup;

// The salesperson performance report: one row per user of the data scope
// with the activities, calendar entries, new customers, reviewed orders and
// contracts of a day, week, month or any range of days. Reads only.
class TUserManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    explicit TUserManagerForm(QWidget *AOwner = nullptr);

    static const QList<KzColumnRow> &columns();

    void InitUI() override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // The dates of the view kind, from the server's date.
    void KzRadioGroup1PropertiesChange();
    // Runs the report for the dates (and the currency when several are in use).
    void Button_SearchClick();

    QAction *Command(const QString &name) const { return m_commands.find(name); }

    TKzRadioGroup *KzRadioGroup1;
    QLabel *Label_DateStart, *Label_DateEnd, *Label_CurrencyFormat;
    TKzDateEdit *KzDateEdit1, *KzDateEdit2;
    TKzComboBox *cxComboBox2;
    TKzButton *Button_Search;
    TKzGrid *KzGrid1;
    QMenu *PopupMenu1;
    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1;

private:
    KzModuleCommands m_commands;
    KzFilterBar m_filter;
    KzGridCommands *m_gridCommands = nullptr;
};
