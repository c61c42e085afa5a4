#pragma once

#include <QList>

#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;

// The own company's one record (table SelfInfo): name, address, bank, tax
// number and contact data, which the envelopes print as the sender. The
// dialog edits the first row; on an empty table it starts a new row with a
// new key, which OK stores even untouched. Two first saves at once store one
// row: the save holds the table's lock row and appends only while the table
// is still empty.
class TSelfInfoForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSelfInfoForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    // Saves the row (the texts trimmed); refused without the System right of
    // "rcSelf".
    void DoAction() override;

    void KzButton1Click();

    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1 = nullptr;
    // The edits in tab order, one per field of the table below.
    QList<TKzDBEdit *> Edits;
    TKzButton *KzButton1 = nullptr;
    TKzButton *KzButton2 = nullptr;

    // The edited fields in tab order.
    static const QStringList &Fields();

private:
    QList<TKzLabel *> m_labels;
};
