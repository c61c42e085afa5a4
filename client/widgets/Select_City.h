#pragma once

#include <QString>

#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"

class KzField;
class QLabel;
class QPushButton;

// A pick-only list that tells when it is about to open.
class TKzPopupComboBox : public TKzComboBox
{
    Q_OBJECT
public:
    explicit TKzPopupComboBox(QWidget *parent = nullptr) : TKzComboBox(parent) {}
    void showPopup() override;

Q_SIGNALS:
    void aboutToPopup();
};

// Country, province and city picked together from three linked lists: the
// provinces of the chosen country (list "<province field>_1") and the cities
// of the chosen province ("<city field>_1"), each row under its parent by the
// parent's Lookup_ID in Entry. The "..." buttons edit one level under its
// parent. OK writes the texts into the fields given.
class TSelect_CityForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSelect_CityForm(QWidget *AOwner = nullptr);

    // The caller's fields: the country always, province and city optional.
    KzField *Field_Country = nullptr;
    KzField *Field_Province = nullptr;
    KzField *Field_City = nullptr;

    void InitData() override;
    void ApplyRight() override;
    void InitUI() override;
    void FormShow(QObject *Sender) override;

    // ---- reactions and commands
    // Refills the provinces of the chosen country (the cities stay).
    void CountryChange();
    // Refills the cities of the chosen province.
    void ProvinceChange();
    void ProvinceButtonClick();
    void CityButtonClick();
    void OKClick();

    // The level lists edited under a parent.
    QString ProvinceListName() const;
    QString CityListName() const;

    QLabel *Label_Country = nullptr;
    QLabel *Label_Province = nullptr;
    QLabel *Label_City = nullptr;
    TKzComboBox *Edit_Country = nullptr;
    TKzComboBox *Edit_Province = nullptr;
    TKzPopupComboBox *Edit_City = nullptr;
    QPushButton *Button_Province = nullptr;
    QPushButton *Button_City = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;

private:
    // Fills a list with the rows now in the shared lookup list (each item
    // keeps its row's Lookup_ID) and selects the item equal to `current`.
    void FillFromLookupList(TKzComboBox *box, const QString &current);
    void FillChildren(TKzComboBox *box, const QString &listName, const QString &parentId, KzField *field);
    // Edits one level under the chosen parent, then shows its rows again.
    void EditLevel(KzField *field, const QString &listName, const QString &parentId, const QString &parentText,
                   const QString &levelLabel);
};

// Shows the picker modally with the three fields as targets (province and
// city may be null) and frees it.
void SelectCountry_City(KzField *Country, KzField *Province, KzField *City, QWidget *owner = nullptr);
