#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QPushButton;
class TKzGrid;

// The currency table of the system options: the caller puts the stored
// option text into MoneyTypeXMLData, shows the dialog modally and reads the
// table back from it. Rows are added in the grid and never deleted; the base
// currency "RMB" cannot be changed. Every close hands back the table with all
// changes made.
class TSetMoneyTypeForm : public TSetForm
{
    Q_OBJECT
    Q_PROPERTY(QString MoneyTypeXMLData MEMBER MoneyTypeXMLData)
public:
    explicit TSetMoneyTypeForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void InitData() override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;

    void KzButton1Click();

    // The table as the option "MoneyTypeConfig" stores it, in and out.
    QString MoneyTypeXMLData;

    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QPushButton *KzButton1 = nullptr;

private:
    // The base currency is shown but never changed.
    void lockBaseCurrency();
    void storeTable();
};
