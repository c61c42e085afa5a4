#pragma once

#include <QList>
#include <QString>

#include "client/widgets/KzFieldForm.h"
#include "common/dataset/KzDataSet.h"

class KzProductImageBox;
class QLabel;
class TKzDBButtonEdit;
class TKzDBCheckBox;
class TKzDBCurrencyEdit;
class TKzDBEdit;
class TKzDBMemo;

// The product editor: one product with its picture, saved by itself and
// copied into the caller's list.
class TSetProductForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TSetProductForm(QWidget *AOwner = nullptr);

    // A new product of the type, saved on OK and copied into Source.
    // Product_Storage_Name is not used.
    static void AddProduct(const QString &Product_Type_ID, const QString &Product_TypeName,
                           const QString &Product_Storage_Name, KzDataSet &Source, QWidget *owner = nullptr);
    // The stored product; with View every field is read-only.
    static void EditProduct(const QString &Product_ID, KzDataSet &Source, bool View, QWidget *owner = nullptr);

    // What AddProduct and EditProduct prepare before the dialog shows.
    void NewProduct(const QString &Product_Type_ID, const QString &Product_TypeName);
    void LoadProduct(const QString &Product_ID);
    void setView(bool View);

    // The product's own row ("Product_GetAllInImage").
    KzDataSet ClientDataSet1;
    // The list the saved row is copied into.
    KzDataSet *SourceDataSet = nullptr;
    bool FView = false;

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    // The checks and the save, in the order the user meets them; every
    // refusal keeps the dialog open as typed.
    void DoAction() override;
    // Drops every unsaved change of the product's row.
    void CancelAction() override;

    // ---- commands
    void TypeButtonClick();
    void LookupButtonClick(TKzDBButtonEdit *box);

    // ---- controls
    QWidget *TabSheet_Base = nullptr;
    QWidget *TabSheet_Custom = nullptr;
    QWidget *TabSheet_Image = nullptr;
    TKzDBEdit *Edit_Product_SerialNO = nullptr;
    TKzDBEdit *Edit_Product_Name = nullptr;
    TKzDBButtonEdit *Edit_Product_Type_Name = nullptr;
    TKzDBButtonEdit *Edit_Product_Spec = nullptr;
    TKzDBButtonEdit *Edit_Product_Unit = nullptr;
    TKzDBCurrencyEdit *Edit_Product_Cost = nullptr;
    TKzDBCurrencyEdit *Edit_Product_Price = nullptr;
    TKzDBCheckBox *Edit_Product_IsStorage = nullptr;
    TKzDBCheckBox *Edit_Product_UseSerial = nullptr;
    TKzDBEdit *Edit_Product_Upperlimit = nullptr;
    TKzDBEdit *Edit_Product_Lowerlimit = nullptr;
    TKzDBMemo *Edit_Product_Memo = nullptr;
    QLabel *Label_UpperlimitHint = nullptr;
    QList<TKzDBEdit *> Edit_Product_TextCustom;   // 1 to 6
    QList<TKzDBButtonEdit *> Edit_Product_Select; // 1 to 3
    KzProductImageBox *Edit_Product_Image = nullptr;

private:
    void buildBasePage();
    void buildCustomPage();
    void buildImagePage();
    void applyCostRight();
    void applyLimitsEnabled();
    void applyNumberReadOnly();
    void useSerialClicked(bool checked);
    // Steps of the save.
    void checkEntries() const;
    void settleStockFlags();
    void checkStockFlagChange() const;
    void claimNumberAndSave();
    void copyIntoSource();

    bool m_newProduct = false;
    bool m_loadedIsStorage = false;
    QString m_loadedSerialNO;
};
