#pragma once

#include <QList>
#include <QString>

#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"

// One editor of a party's edit dialog: its page, field and kind.
struct KzPartyEditField
{
    enum Kind { Text, Lookup, Date, Memo, Number, HomePage };
    int page = 0;
    QString field;
    Kind kind = Text;
    QString lookupList = {}; // Lookup FieldName of a Lookup editor
};

// What a party's edit dialog names: its table and fields, the number series,
// its pages (object name, caption key, right class) and its messages.
struct KzPartyEditNames
{
    QString ObjectName;
    QString CaptionKey;
    QString Table;
    QString KeyField;
    QString NameField;
    QString SerialField;
    QString SerialKind; // "ProvideNO"
    QString FieldCaptionPrefix;
    QString OkKey, CancelKey;
    struct Page
    {
        QString name, captionKey, rightClass;
    };
    QList<Page> Pages;
    QString ExistedQuery;
    QString EmptyNameKey, NameExistsKey, SerialExistsKey;
};

// The edit dialog of a party (a supplier, a channel) over the current row of
// the caller's list, new (inserting) or existing (editing): pages of editors
// by field class, shown and locked by the user's rights; OK trims the name,
// refuses an empty name, a name or number another party holds and texts
// longer than their columns, then claims the number and saves the row in one
// unit of work; every way out undoes what is still unsaved.
class TPartyEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    TPartyEditForm(const KzPartyEditNames &names, const QList<KzPartyEditField> &fields, QWidget *AOwner);

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void ApplyRight() override;
    void DoAction() override;
    void CancelAction() override;

    // Whether the automatic-number option is on for this kind.
    virtual bool AutoNumber() const = 0;

    const KzPartyEditNames &Names() const { return m_names; }

private:
    void openLookup(const KzPartyEditField &field);
    bool existed(const QString &field, const QString &value, const QString &id) const;
    void giveBackNumberOnRollback(KzDataSet &ds, const QString &id, const QVariant &numberBefore);

    KzPartyEditNames m_names;
    QList<KzPartyEditField> m_fields;
    QList<QWidget *> m_pages;
    bool m_inserting = false;
    // The number shown while the user edits a new row: kept as it was, the
    // save claims the next free one instead.
    QString m_shownNumber;
};
