#pragma once

#include <QList>
#include <QString>

#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"

class TPriorGatheringManagerDMForm;

// The editor of one receipt ("In") or payment ("Out") line of the payment
// window, on the current record of the line dataset its DataSource1 shows
// (appended, or an existing line). OK posts the line through the data
// module to the account of Company_ID in CurrencyFormat: a new line to the
// account the posting finds or makes, an edited one to its account. A
// refused posting leaves the editor open with the line pending; every way
// out undoes what is still unsaved.
class TSetPriorGathering_InForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TSetPriorGathering_InForm(QWidget *AOwner = nullptr);

    // Binds the boxes to the receipt ("In") or payment (any other) columns.
    void SetType(const QString &AType);

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;
    void CancelAction() override;

    // Set by the caller before showing.
    QString Company_ID;
    QString CurrencyFormat;
    TPriorGatheringManagerDMForm *Module = nullptr;

    TKzDBCurrencyEdit *ed_Money = nullptr;
    TKzDBEdit *ed_OrderID = nullptr;
    TKzDBDateEdit *ed_Date = nullptr;
    TKzDBEdit *ed_Invoice = nullptr;
    QList<TKzDBEdit *> ed_Custom; // 1 to 6
    TKzDBEdit *ed_Memo = nullptr;
    QPushButton *bn_OK = nullptr;
    QPushButton *bn_Cancel = nullptr;

private:
    // The title of the line kind (receipt or payment).
    QString captionText() const;
    QString FType;
    QString m_table; // the bound line table
    bool m_inserting = false;
};

// Shows the editor modally on the current line of Lines (the face of the
// module's line actions). AType is "In" or "Out".
void kzShowPriorGatheringLineEditor(TPriorGatheringManagerDMForm &Module, KzDataSet &Lines, const QString &AType,
                                    const QString &Company_ID, const QString &CurrencyFormat);
