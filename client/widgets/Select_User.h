#pragma once

#include <QString>

#include <functional>

#include "client/widgets/TSetForm.h"

class KzDataSource;
class KzField;
class QPushButton;
class TKzGrid;

// The modal list of all users: OK (or a double-click) writes the chosen
// user's ID and name into the caller's fields that are set, keeps the ID in
// SelectedUser_ID and calls Check.
class TSelect_UserForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSelect_UserForm(QWidget *AOwner = nullptr);

    void InitData() override;
    void InitUI() override;

    // The caller's fields; each may be absent.
    KzField *User_ID() const { return FUser_ID; }
    void setUser_ID(KzField *field) { FUser_ID = field; }
    KzField *User_Name() const { return FUser_Name; }
    void setUser_Name(KzField *field) { FUser_Name = field; }

    // Moves the list to the user with this ID, or to the first user of this
    // name; without a match the list stays where it was.
    void LocateByUserID(const QString &AUser_ID);
    void LocateByUserName(const QString &Name);

    // OK: writes the choice and closes; nothing happens without a user.
    void OKClick();

    // Called after a choice (with no sender).
    std::function<void(QObject *Sender)> Check;
    // The User_ID of the last choice.
    QString SelectedUser_ID;

    KzDataSource *DataSource1 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

private:
    KzField *FUser_ID = nullptr;
    KzField *FUser_Name = nullptr;
};
