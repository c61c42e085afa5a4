#pragma once

#include <QString>

#include "client/faces/KzProductLineKinds.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QLabel;
class QPushButton;
class TKzEdit;
class TKzGrid;

// Serial numbers typed one by one with a count, for a quantity of one
// product; goods leaving a warehouse take only serials it holds.
class TSetProduct_SerialForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetProduct_SerialForm(QWidget *AOwner = nullptr);

    QString Product_ID;
    TSelect_ProductType Select_ProductType = SPTSale;
    QString StorageID;
    QString Product_Num_ID;
    // The serial list being edited.
    KzDataSet Product_SerialDataSet;
    // Set by OK.
    bool Successed = false;

    // Loads the list from a serial text ("A;2,B").
    void SetProduct_Serial(const QString &Value);
    // The list as a serial text ("A;2,B;1").
    QString GetProduct_Serial() const;
    // The units of the list.
    int GetProductNumber() const;

    // Adds the serial of the name box with the count of the count box to the
    // list (the Add button, or Enter in the name box).
    void AddSerial();
    // Ticks serials held in the warehouse into the list (the batch button).
    void BatchSerial();

    void InitUI() override;
    void DoAction() override;
    void FormShow(QObject *Sender) override;

    // Whether the goods of a kind of document leave a warehouse, so that
    // their serials must be in stock there.
    static bool IsOutgoing(TSelect_ProductType kind) { return kind == SPTSale || kind == SPTStockback; }

    QLabel *Label_Name = nullptr;
    TKzEdit *Edit_Name = nullptr;
    QLabel *Label_Num = nullptr;
    TKzEdit *Edit_Num = nullptr;
    QPushButton *Button_Add = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QPushButton *Button_Batch = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

private:
    void openEmptyList();
    // The count the warehouse holds of the serial for the form's product;
    // -1 when it holds none.
    int storedCount(const QString &name) const;

    KzDataSource *Product_SerialSource = nullptr;
};

// The serial rows of the list whose names the stock dialog and the line
// dialogs pass around: an empty list with the columns of a serial row and
// the product of its stock row.
void kzOpenEmptySerialList(KzDataSet &list);
// The units of a serial list: the sum of its counts.
int kzSerialListUnits(const KzDataSet &list);
