#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QLabel;
class QPushButton;
class TKzGrid;

// Who may use one warehouse: every user on the left, the allowed ones on
// the right; OK saves the right-hand list, any other close drops every
// change made to it.
class TStorageRightEditForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TStorageRightEditForm(QWidget *AOwner = nullptr);
    QString Product_Storage_ID;
    // The module's rights list of the warehouse (TargetDataSource's dataset).
    void setTargetDataSet(KzDataSet *dataSet);

    // Every user, system users included.
    void InitData() override;
    void InitUI() override;
    // Saves the right-hand list.
    void DoAction() override;
    // Drops every pending change of the right-hand list: additions and
    // removals alike, so nothing waits for the next, unrelated save.
    void CancelAction() override;

    // ---- the buttons between the lists
    void AddSelected();    // ">"
    void AddAll();         // ">>"
    void RemoveSelected(); // "<"
    void RemoveAll();      // "<<"

    KzDataSet SourceDataSet;
    KzDataSource *SourceDataSource = nullptr;
    KzDataSource *TargetDataSource = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    TKzGrid *SourceGrid = nullptr;
    TKzGrid *TargetGrid = nullptr;
    QPushButton *Button_Add = nullptr;       // ">"
    QPushButton *Button_AddAll = nullptr;    // ">>"
    QPushButton *Button_Remove = nullptr;    // "<"
    QPushButton *Button_RemoveAll = nullptr; // "<<"
    QPushButton *KzButton1 = nullptr;        // OK
    QPushButton *KzButton2 = nullptr;        // Cancel

private:
    KzDataSet *target() const;
    // Appends the user of the source row unless the warehouse already lists him.
    void allow(int sourceRow);
};
