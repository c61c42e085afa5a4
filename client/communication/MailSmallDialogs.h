#pragma once

#include <QDialog>
#include <QString>

#include "common/dataset/KzDataSet.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMailManagerDMForm;

// The data each node of the mail window's folder tree carries (and the move
// dialog's copy of it): the account, the folder id ("" on an account's root;
// "1" inbox, "2" outbox, "3" sent, "4" deleted, else a user folder's id) and
// the folder's name without its count.
namespace KzMailTree {
enum Role { Config = Qt::UserRole + 20, Folder, Name };
// A folder the user made (not a root, not one of the four of every account).
bool isUserFolder(const QTreeWidgetItem *node);
} // namespace KzMailTree

// Chooses the folder the marked mails move to, from a copy of the mail
// window's tree. FSelected is the chosen node of that copy, or null after
// Cancel or OK without a choice.
class TMail_MoveForm : public QDialog
{
    Q_OBJECT

public:
    explicit TMail_MoveForm(const QTreeWidget *source, QWidget *parent = nullptr);

    QTreeWidget *KzTreeView1 = nullptr;
    QLabel *lb_Label = nullptr;
    QPushButton *bn_OK = nullptr, *bn_Cancel = nullptr;
    QTreeWidgetItem *FSelected = nullptr;
};

// The logged-in user's automatic receive interval in minutes ("0": none),
// a Lookup row "MailTimerValue" of the user; OK stores it and lets the main
// window restart its mail timer.
class TMailTimerEditForm : public QDialog
{
    Q_OBJECT

public:
    explicit TMailTimerEditForm(QWidget *parent = nullptr);

    // The longest interval the timer can hold (its milliseconds fit an int).
    static constexpr int kMaxMinutes = 35791;

    void InitData();
    // Checks and stores the interval, then closes; false (the dialog stays)
    // after the message.
    bool bn_OKClick();

    QLineEdit *ed_Value = nullptr;
    QLabel *lb_Name = nullptr, *lb_Hint = nullptr;
    QPushButton *bn_OK = nullptr, *bn_Cancel = nullptr;
    KzDataSet ClientDataSet1;
};

// Names a new user folder under ParentNode, or gives TreeNode's folder a new
// name; the tree node follows the stored row.
class TSetMailFolderForm : public QDialog
{
    Q_OBJECT

public:
    TSetMailFolderForm(TMailManagerDMForm &dm, QWidget *parent = nullptr);

    QTreeWidgetItem *ParentNode = nullptr;
    QTreeWidgetItem *TreeNode = nullptr;

    // Stores the name, then closes; false (the dialog stays) after the
    // message of a failed save.
    bool bn_OKClick();

    QLineEdit *ed_Name = nullptr;
    QPushButton *bn_OK = nullptr, *bn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TMailManagerDMForm &m_dm;
};
