#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QPushButton;
class TKzGrid;

// The customer-points levels of the system options: the caller puts the
// stored option text into IntegralXMLData, shows the dialog modally and reads
// the table back from it. OK hands back the table; any other close leaves
// IntegralXMLData as it came in. Levels are added and edited in the level
// dialog (TAdd_IntegralForm) over the current row.
class TSetIntegralForm : public TSetForm
{
    Q_OBJECT
    Q_PROPERTY(QString IntegralXMLData MEMBER IntegralXMLData)
public:
    explicit TSetIntegralForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void InitData() override;
    void FormShow(QObject *Sender) override;

    void Button_AddClick();
    void Button_EditClick();
    void Button_DeleteClick();
    void Button_OKClick();

    // The table as the option "IntegralConfig" stores it, in and out.
    QString IntegralXMLData;

    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QPushButton *Button_Add = nullptr;
    QPushButton *Button_Edit = nullptr;
    QPushButton *Button_Delete = nullptr;
    QPushButton *Button_OK = nullptr;

private:
    // Opens the level dialog on the current row.
    void editLevel();
};
