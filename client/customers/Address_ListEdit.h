#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

#include "client/widgets/TSetForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class TKzDBButtonEdit;
class TKzDBComboBox;
class TKzDBDateEdit;
class TKzDBEdit;
class TKzDBMemo;

// The entry dialog of the address book: edits the current row of the data
// module's entries. OK saves through Address_List_Save (a refused entry keeps
// the dialog open with the edits); Cancel and every other way out discard
// the unsaved edits.
class TAddress_ListEditFom : public TSetForm
{
    Q_OBJECT
public:
    explicit TAddress_ListEditFom(QWidget *AOwner = nullptr);

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;

    // Opens the home page of the box, only as an http(s) address.
    void openHomePage();
    // Edits the text of a one-line box in a multi-line editor; true on OK.
    bool EditLines(TKzDBButtonEdit *box, const QString &caption);

    // Opens a web address on the desktop; tests install their own.
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);
    // The multi-line editor (modal); tests answer it.
    using LinesEditor = std::function<bool(QString &text, const QString &caption)>;
    static void setLinesEditor(LinesEditor editor);

    TKzDBEdit *Address_List_Name = nullptr;
    QComboBox *Address_List_Sex = nullptr;
    TKzDBButtonEdit *Address_List_Phone = nullptr;
    TKzDBButtonEdit *Address_List_Mobile = nullptr;
    TKzDBButtonEdit *Address_List_Mail = nullptr;
    TKzDBButtonEdit *Address_List_OICQ = nullptr;
    TKzDBButtonEdit *Address_List_ICQ = nullptr;
    TKzDBButtonEdit *Address_List_MSN = nullptr;
    TKzDBEdit *Address_List_Address = nullptr;
    TKzDBDateEdit *Address_List_Birthday = nullptr;
    TKzDBEdit *Address_List_HomePage = nullptr;
    TKzDBMemo *Address_List_Memo = nullptr;
    TKzDBComboBox *Address_List_Type = nullptr;
    QLabel *TypeLabel = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPair<QLabel *, QString>> m_labels;
    bool m_bound = false;
};
