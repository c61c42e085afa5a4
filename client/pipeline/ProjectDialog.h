#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "client/faces/KzPipelineServices.h"
#include "client/widgets/KzFieldForm.h"

class QComboBox;
class TKzDBButtonEdit;

// What the pipeline module's dialogs share: an edit dialog over one row of
// the caller's dataset whose texts may follow the kind of pipeline record
// (opportunity, project, after-sale case), whose lookup boxes send their
// clicks to the caller's handler with their "BE_" key, and whose every way
// out discards what is still unsaved in the dataset.
class KzProjectDialog : public KzFieldForm
{
    Q_OBJECT
public:
    explicit KzProjectDialog(QWidget *AOwner = nullptr);

    // The caller's lookup handler (the owning data module's EditLookup).
    KzEditLookupHandler EditLookup;

    TManagerType ManagerType() const { return FManagerType; }
    // Stores the kind and sets the texts again (InitUI).
    void setManagerType(TManagerType value);

    // The suffix of a kind's text keys: "_Chance", "_Project" or "_SaleAfter".
    static QString KindSuffix(TManagerType type);

    // The labels added with a kind key take the kind's suffix.
    void InitUI() override;
    // Discards every unsaved change of the dataset, an appended row included.
    void CancelAction() override;

    // A lookup box's button: the caller's handler with the box and its key.
    void LookupButtonClick(TKzDBButtonEdit *Sender);
    // The key a lookup box carries.
    static QString LookupKeyOf(const QWidget *box);

protected:
    // A labelled editor for the layout builder whose caption key is
    // `baseKey` followed by the kind's suffix.
    KzLayouting::Item kindField(const QString &field, QWidget *editor, const QString &baseKey, int columnSpan = 1,
                                Qt::Alignment captionAlignment = {});
    // A tick box carrying its caption, keyed like kindField.
    KzLayouting::Item kindTickBox(const QString &field, QWidget *box, const QString &baseKey);
    // A button box that sends its clicks to EditLookup with `lookupKey`.
    TKzDBButtonEdit *newLookupBox(const QString &objectName, const QString &lookupKey);
    // Refuses a text longer than its box, then posts the row when it is
    // being inserted or edited.
    void postRow();

    TManagerType FManagerType = mtChance;

private:
    struct KindCaption
    {
        QWidget *editor;
        QString baseKey;
    };
    QList<KindCaption> m_kindCaptions;
};

// The pick list of likelihoods and completions: "10%" to "90%" in steps of 10.
QStringList kzPercentTexts();
// Makes the box an editable pick list of kzPercentTexts() that takes up to
// three digits followed by "%" (the mask "!999%").
void kzMakePercentBox(QComboBox *box);
// Whether the system options use money types, and their short names in
// table order (empty without a table).
bool kzMoneyTypesInUse();
QStringList kzMoneyTypeLines();
// Replaces the items of an editable box and keeps the text typed in it.
void kzRefillItems(QComboBox *box, const QStringList &items);
// The user names of the client services module's user list, in list order.
QStringList kzUserNameList();
