#pragma once

#include <QString>

#include "client/faces/KzSalesServices.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"
#include "common/dataset/KzDataSet.h"

class TPriorGatheringManagerDMForm;

// The account editor of the payment window, on the current row of the data
// module's account list (appended or put into edit). The typed name must be
// a company of the editor's kind: it decides the company the account is
// for. OK saves through the data module (under the account lock, one
// account per company name and currency); every way out undoes what is
// still unsaved in the list.
class TSetPriorGatheringForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TSetPriorGatheringForm(QWidget *AOwner = nullptr);
    ~TSetPriorGatheringForm() override;

    // Set by the caller before showing.
    TPriorGatheringType CurrentType = pgtCustomer;
    TPriorGatheringManagerDMForm *Module = nullptr;

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;
    void CancelAction() override;

    // The picker of the kind; the typed name's company.
    void ed_NamePropertiesButtonClick();
    void ed_NamePropertiesEditValueChanged();

    TKzDBButtonEdit *ed_Name = nullptr;
    TKzDBCurrencyEdit *ed_Money = nullptr;
    TKzComboBox *Edit_CurrencyFormat = nullptr;
    QLabel *Label_CurrencyFormat = nullptr;
    TKzDBEdit *ed_Memo = nullptr;
    QPushButton *bn_OK = nullptr;
    QPushButton *bn_Cancel = nullptr;
    KzDataSet TempDataSet;

private:
    // The company of the name among those of the kind: false when none.
    bool lookUpCompany(const QString &name);

    KzAccountKey m_before;
    bool m_inited = false;
    bool m_pickerOpen = false;
};

// Shows the editor modally on the current row of the module's account list.
void kzShowPriorGatheringEditor(TPriorGatheringManagerDMForm &Module, TPriorGatheringType Kind);
