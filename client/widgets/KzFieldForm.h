#pragma once

#include <QList>
#include <QString>

#include "client/widgets/KzAccelerators.h"
#include "client/widgets/KzLayouting.h"
#include "client/widgets/TSetForm.h"

class KzDataSet;
class KzDataSource;
class KzField;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TKzPageControl;

// An edit dialog over the current row of a caller's dataset: pages of
// labelled editors, each bound to a field, and the OK/Cancel row below. The
// dialog knows every field's label, editor, caption key and group (a page,
// usually), so its captions, the read-only switching of a group and the
// length checks of typed texts are one call each.
class KzFieldForm : public TSetForm
{
    Q_OBJECT
public:
    explicit KzFieldForm(QWidget *AOwner = nullptr);

    // The caller points it at its dataset.
    KzDataSource *DataSource1 = nullptr;
    TKzPageControl *PageControl1 = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

    // OK: DoAction, then close; a failure keeps the dialog open.
    virtual void OKClick();
    // Cancel: closes; closing undoes what is still unsaved (CancelAction).
    virtual void CancelClick();

    // The button texts and every field's caption (a check box carries its
    // caption itself, its label stays empty).
    void InitUI() override;

    // The editor of a field; null for a field the dialog does not show.
    QWidget *editorOf(const QString &fieldName) const;
    // The label of a field; null for a field the dialog does not show.
    QLabel *labelOf(const QString &fieldName) const;
    // Whether the editor takes no input (read-only or disabled).
    static bool editorReadOnly(const QWidget *editor);

protected:
    // Once the texts are set on opening, OK, Cancel and the line commands
    // get their keys (kzGiveEditorAccelerators).
    void showEvent(QShowEvent *event) override;

    struct FieldControl
    {
        QString field; // empty: the dialog binds the editor itself
        QWidget *editor = nullptr;
        QLabel *label = nullptr;
        QString captionKey;
        int group = 0;
        int maxLength = 0; // 0: the column's own size
    };

    KzDataSet *DataSet() const;

    // The texts of OK and Cancel.
    void setButtonKeys(const QString &okKey, const QString &cancelKey);
    // The row under the pages: stretch, OK, Cancel; a dialog puts its own
    // buttons and boxes before them.
    QHBoxLayout *buttonRow() const { return m_buttonRow; }

    // A new page, without a layout yet.
    QWidget *addPage(const QString &objectName);
    // Lays the page out as the builder's `layout` says, in place of the
    // layout it had.
    static void layOutPage(QWidget *page, const KzLayouting::Layout &layout);
    // A labelled editor for the builder: its label ("Label_" + field, or
    // unnamed for an empty field), aligned as said, then the editor over
    // columnSpan columns. The field is registered as by
    // addFieldOutsideGrid, in the order the items are written.
    KzLayouting::Item labelled(const QString &field, QWidget *editor, const QString &captionKey, int group = 0,
                               int columnSpan = 1, Qt::Alignment captionAlignment = {});
    // A tick box that carries its caption itself, for the builder; its
    // label stays hidden.
    KzLayouting::Item tickBox(const QString &field, QWidget *box, const QString &captionKey, int group = 0);
    // A field whose label and editor the dialog places itself.
    QLabel *addFieldOutsideGrid(const QString &field, QWidget *editor, const QString &captionKey, int group = 0);
    // A box that takes fewer characters than its column (checked on OK too).
    void limitLength(const QString &field, int maxLength);
    // Another caption key for the field of the editor (dialogs whose labels
    // follow a kind); InitUI shows it.
    void setCaptionKey(const QWidget *editor, const QString &captionKey);
    // Binds every editor added with a field to it; a change the dataset
    // refuses is shown with its message.
    void bindFields();
    // Shows the refusals of an editor the dialog bound itself.
    void showBindingErrors(QWidget *editor);

    // Every editor of the group, or of all groups, read-only where its kind
    // has the notion, otherwise disabled.
    void setGroupReadOnly(int group, bool readOnly);
    void setAllReadOnly(bool readOnly);

    // Refuses the first text of the row longer than its box takes, naming
    // the box's caption.
    void checkTextLengths() const;

    const QList<FieldControl> &fieldControls() const { return m_controls; }

private:
    FieldControl *controlOf(const QString &fieldName);
    const FieldControl *controlOf(const QString &fieldName) const;
    void applyLengthLimits();

    QList<FieldControl> m_controls;
    QHBoxLayout *m_buttonRow = nullptr;
    QString m_okKey;
    QString m_cancelKey;
};

// One rule for the keys of every edit dialog's buttons: OK Alt+O, Cancel
// Alt+C, and over a document's lines add Alt+A, edit Alt+E, delete Alt+D.
void kzGiveEditorAccelerators(QWidget *form, QAbstractButton *ok, QAbstractButton *cancel);

// Refuses a text longer than `maxLength` characters with a message naming
// the box's caption (KzError "ContactForm_TextTooLong"). A null field or a
// length of 0 or less passes.
void kzCheckTextLength(const KzField *field, const QString &caption, int maxLength);
