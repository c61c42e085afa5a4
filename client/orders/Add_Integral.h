#pragma once

#include "client/widgets/TSetForm.h"

class KzDataSource;
class QLabel;
class QPushButton;
class TKzDBCheckBox;
class TKzDBCurrencyEdit;

// One customer-points level: edits the current row of the open levels
// dialog through its data source. OK makes a ticked level the only default;
// every other close drops what the level dialog left unsaved (a level just
// added disappears, an edited one gets its old values back).
class TAdd_IntegralForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TAdd_IntegralForm(QWidget *AOwner = nullptr);

    // The levels dialog's source; the boxes edit its current row.
    void setLevels(KzDataSource *levels);

    void InitUI() override;
    void CancelAction() override;

    void KzButton1Click();
    void KzButton2Click();

    TKzDBCheckBox *KzDBCheckBox1 = nullptr;
    TKzDBCurrencyEdit *KzDBCurrencyEdit1 = nullptr;
    QLabel *Label_IntegralValue = nullptr;
    QPushButton *KzButton1 = nullptr;
    QPushButton *KzButton2 = nullptr;

private:
    // The value box holds a value of at least 0; a lower one is refused in
    // the box, which keeps the focus.
    bool valueAccepted();
    void markValueInvalid(bool invalid);
    void makeOnlyDefault();

    KzDataSource *m_levels = nullptr;
};
