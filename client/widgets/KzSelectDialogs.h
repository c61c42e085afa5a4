#pragma once

#include <QString>
#include <QStringList>

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class KzField;
class QLabel;
class QPushButton;
class TKzButtonEdit;
class TKzComboBox;
class TKzEdit;
class TKzGrid;

// The two pickers every party kind offers (customers, suppliers, channels):
// a searchable list of the parties the user may see, and the contacts of
// one party. A kind gives its names, keys and query as a row; it keeps what
// it does differently (how a caller's field moves the list, what OK writes,
// where the party comes from).

// A list picker's names: the component and child names scripted runs and
// tests find, the party's key and name fields, the list query and the
// caption keys.
struct KzSelectListNames
{
    const char *formName;
    const char *searchBoxName;
    const char *searchButtonName;
    const char *idField;
    const char *nameField;
    const char *listQuery; // where: %name% (the search); params &User_ID, &Right_Module_ID, &num
    const char *captionKey;
    const char *nameCaptionKey;
    const char *searchKey;
    const char *okKey;
    const char *cancelKey;
    bool focusSearch = false; // the search box has the focus on opening
};

// At most SelectNum parties by name; Enter in the search box or its button
// reloads the list with the names containing the text (all of them for an
// empty text); OK or a double click runs the kind's OKClick.
class KzSelectListForm : public TSetForm
{
    Q_OBJECT
public:
    // Loads the first list at once.
    KzSelectListForm(const KzSelectListNames &names, QWidget *AOwner);

    void InitUI() override;
    void InitData() override;

    void SearchClick();
    virtual void OKClick() = 0;

    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1 = nullptr;
    TKzEdit *SearchBox = nullptr;
    QPushButton *SearchButton = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

protected:
    // Moves the list to the party of the field's key, or to the first row
    // of exactly the field's name; a null field, an empty one or no match
    // leaves the list where it is.
    void locateByID(const KzField *field);
    void locateByName(const KzField *field);
    // The current row's key and name; false for an empty list.
    bool currentRow(QString *id, QString *name) const;

private:
    void LoadList(const QString &searchText);
    QString columnName() const;

    KzSelectListNames m_names;
};

// A contact picker's names: the component and child names and the caption
// keys.
struct KzSelectContactNames
{
    const char *formName;
    const char *partyBoxName;
    const char *contactBoxName;
    const char *captionKey;
    const char *partyLabelKey;
    const char *contactLabelKey;
    const char *okKey;
    const char *cancelKey;
};

// The party in a read-only box whose button runs the kind's party choice,
// its contacts in a drop-down; choosing a contact writes its name and key
// into the caller's contact fields at once ("无法定位%s" for a name the
// contacts do not hold).
class KzSelectContactForm : public TSetForm
{
    Q_OBJECT
public:
    KzSelectContactForm(const KzSelectContactNames &names, QWidget *AOwner);

    void InitUI() override;

    KzField *Contact_Name() const { return FContact_Name; }
    void setContact_Name(KzField *field) { FContact_Name = field; }
    KzField *Contact_ID() const { return FContact_ID; }
    void setContact_ID(KzField *field) { FContact_ID = field; }

    virtual void PartyButtonClick() = 0;
    void ContactChange(const QString &AContact_Name);
    virtual void OKClick() = 0;

    QLabel *PartyLabel = nullptr;
    QLabel *ContactLabel = nullptr;
    TKzButtonEdit *PartyBox = nullptr;
    TKzComboBox *ContactBox = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

protected:
    // The contacts the drop-down lists (null: none read).
    virtual KzDataSet *Contacts() const = 0;
    // The drop-down lists these names, none chosen.
    void ShowContacts(const QStringList &names);

    KzField *FContact_Name = nullptr;
    KzField *FContact_ID = nullptr;

private:
    KzSelectContactNames m_names;
};
