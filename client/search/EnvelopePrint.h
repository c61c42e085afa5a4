#pragma once

#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;

// The envelope print dialog: the own company as the sender's side, the
// sender among the users, the text printed for a missing contact, and the
// print of the caller's rows through the chosen template (any number of
// times while the dialog is open).
class TEnvelopePrintForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TEnvelopePrintForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormCreate(QObject *Sender) override;
    // Prints CustomerDataSet on Report_ID; the dialog stays open.
    void DoAction() override;
    void KzButton1Click();

    // The rows to print (the customer search's columns), set by the caller.
    KzDataSet CustomerDataSet;
    // The own company's row.
    KzDataSet ClientDataSet2;
    KzDataSource *DataSource1 = nullptr;
    // The template printed.
    QString Report_ID;

    TKzLabel *KzLabel1, *KzLabel2, *KzLabel3, *KzLabel4, *KzLabel5, *KzLabel6, *KzLabel7;
    TKzDBEdit *KzDBEdit1, *KzDBEdit2, *KzDBEdit3;
    // Under the company's boxes: they show 本单位信息, edited there.
    TKzLabel *Label_SelfInfoHint;
    QComboBox *KzComboBox1;
    TKzEdit *KzEdit1;
    TKzButton *KzButton1, *KzButton2;
};
