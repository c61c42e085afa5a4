#pragma once

#include <QString>

#include <functional>

#include "client/products/ProductManagerDM.h"
#include "client/widgets/KzStoragePicker.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TKzComboBox;
class TKzDBCurrencyEdit;
class TKzEdit;
class TKzMemo;

// The manual stock dialog: a quantity of the product module's current
// product into or out of one warehouse at a price, with its serials.
class TProduct_ChangeStorageForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TProduct_ChangeStorageForm(QWidget *AOwner = nullptr);
    // Set by the caller before the dialog shows; the kind box changes it.
    TChangeStorageType ChangeStorageType = CSTStock;
    QString StorageID;
    QString ProductNumID;
    // The serials entered for this movement.
    KzDataSet AProduct_SerialDataSet;

    // The product module's calls the dialog makes: the stock row of the
    // chosen warehouse, made current in the module's stock rows, and the
    // recording of the movement. The module's own unless a caller (a test)
    // puts others in their place before the dialog shows.
    std::function<QString(const QString &StorageID)> PositionOnStorage;
    std::function<void(KzMoney APrice, KzMoney ANum, const QString &AStorageID, const QString &AStorageName,
                       const QString &AMemo, const KzDataSet &AProduct_Serial)>
        SaveChangeStorageInfo;

    // The warehouse rule: the chosen warehouse's key, its stock row of the
    // product (made when missing) and that row's amount on show.
    void StorageChanged();
    // Opens the serial dialog for this movement.
    void SerialClick();
    // The label under price and quantity: their product, with the currency sign.
    void UpdateTotal();

    void InitUI() override;
    // Checks the entries, then hands the signed quantity to the module.
    void DoAction() override;
    void FormShow(QObject *Sender) override;

    QGroupBox *GroupBox_ProductInfo = nullptr;
    QLabel *Label_Product_Name_Caption = nullptr;
    QLabel *Label_Product_Name = nullptr;
    QLabel *Label_Product_Type_Name_Caption = nullptr;
    QLabel *Label_Product_Type_Name = nullptr;
    QLabel *Label_Product_Spec_Caption = nullptr;
    QLabel *Label_Product_Spec = nullptr;
    QLabel *Label_Product_Unit_Caption = nullptr;
    QLabel *Label_Product_Unit = nullptr;
    QLabel *Label_Product_Cost_Caption = nullptr;
    QLabel *Label_Product_Cost = nullptr;
    QLabel *Label_Product_Price_Caption = nullptr;
    QLabel *Label_Product_Price = nullptr;
    QLabel *Label_Product_Num_Amount_Caption = nullptr;
    QLabel *Label_Product_Num_Amount = nullptr;

    QGroupBox *GroupBox_Change = nullptr;
    QLabel *Label_Storage = nullptr;
    TKzComboBox *Edit_Storage = nullptr;
    QLabel *Label_ChangeStorageType = nullptr;
    TKzComboBox *Edit_ChangeStorageType = nullptr;
    QLabel *Label_Price = nullptr;
    TKzDBCurrencyEdit *Edit_Price = nullptr;
    QLabel *Label_Num = nullptr;
    TKzEdit *Edit_Num = nullptr;
    QLabel *Label_TotalCaption = nullptr;
    QLabel *Label_Total = nullptr;
    QLabel *Label_Memo = nullptr;
    TKzMemo *Edit_Memo = nullptr;

    QPushButton *KzButton3 = nullptr; // serials
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

private:
    void showProduct();
    bool productUsesSerial() const;
    QString productText(const QString &field) const;

    KzStoragePicker m_storagePicker;
    bool m_opened = false;
};
