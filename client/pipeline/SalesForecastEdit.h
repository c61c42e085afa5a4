#pragma once

#include <QList>

#include <utility>

#include "client/pipeline/ProjectDialog.h"
#include "client/widgets/KzControls.h"

class TKzDropDownComboBox;

// The dialog of one products-and-services line (a sales forecast) of a
// project or of a customer, over the caller's forecast list. OK refuses an
// empty product and posts the row for the owner to save. Quantity, price and
// amount follow each other as the user leaves their boxes: the amount is
// quantity times price; an amount typed over a quantity gives the price.
class TSalesForecastEditForm : public KzProjectDialog
{
    Q_OBJECT
public:
    explicit TSalesForecastEditForm(QWidget *AOwner = nullptr);

    // Guards the amount arithmetic: false while it writes and after Cancel,
    // so that neither its own writes nor a reverted row set it off again.
    bool CanChange = true;

    void InitUI() override;
    // A new row takes the first money type.
    void FormShow(QObject *Sender) override;
    // Refuses an empty product, then posts.
    void DoAction() override;
    void CancelAction() override;

    // ---- the amount arithmetic, after the user changed a box
    // Quantity or price: the amount is their product (0 when either is 0,
    // empty when either is empty).
    void QuantityOrPriceChanged();
    // Amount: with quantity and price given, the price becomes amount ÷
    // quantity (a quantity of 0 empties the amount); without them the amount
    // is emptied again.
    void SumChanged();

    // ---- controls
    QWidget *TabBase = nullptr;
    QWidget *TabCustom = nullptr;
    TKzDBButtonEdit *Edit_SalesForecast_Product = nullptr;
    TKzDBEdit *Edit_SalesForecast_Num = nullptr;
    TKzDBCurrencyEdit *Edit_SalesForecast_Price = nullptr;
    TKzDBCurrencyEdit *Edit_SalesForecast_Sum = nullptr;
    TKzDBDateEdit *Edit_SalesForecast_CreatedDate = nullptr;
    TKzDBDateEdit *Edit_SalesForecast_CompletedDate = nullptr;
    TKzComboBox *Edit_SalesForecast_Feasibility = nullptr;
    TKzComboBox *Edit_CurrencyFormat = nullptr;
    QLabel *Label_CurrencyFormat = nullptr;
    TKzDropDownComboBox *Edit_SalesForecast_User = nullptr;
    TKzDBMemo *Edit_SalesForecast_Memo = nullptr;
    TKzDBCheckBox *Edit_SalesForecast_Completed = nullptr;
    QList<TKzDBEdit *> Edit_SalesForecast_TextCustom;     // 1 to 4
    QList<TKzDBButtonEdit *> Edit_SalesForecast_Select;   // 1 to 4
    QList<TKzDBDateEdit *> Edit_SalesForecast_DateCustom; // 1 to 2
    QList<TKzDBEdit *> Edit_SalesForecast_NumberCustom;   // 1 to 2

private:
    void layOutPages();
    // Runs the arithmetic once the user left a box he changed.
    using Arithmetic = void (TSalesForecastEditForm::*)();
    void whenLeftChanged(QLineEdit *box, Arithmetic arithmetic);
    // Runs the arithmetic of a box changed but not yet left.
    void finishChangedBoxes();
    QList<std::pair<QLineEdit *, Arithmetic>> FArithmeticBoxes;
};
