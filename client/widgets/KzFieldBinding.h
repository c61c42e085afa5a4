#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "client/core/KzDataSource.h"

class KzField;

// Binds one editor widget to a field of the current row of a data source's
// dataset, as the edit dialogs do: the editor shows the field and follows the
// current row; the user's first change puts the dataset into edit, and each
// change is written to the field at once. Editors: QLineEdit (text, numbers,
// money), QPlainTextEdit / QTextEdit (memo, plain text), QDateEdit (date),
// QDateTimeEdit (date and time), QCheckBox (Boolean; null shows unticked),
// QComboBox (its text). A null date shows as an empty box.
// The binding belongs to the editor (it is the QObject parent) unless given
// another parent.
class KzFieldBinding : public QObject
{
    Q_OBJECT
public:
    KzFieldBinding(QWidget *editor, KzDataSource *source, const QString &fieldName, QObject *parent = nullptr);

    QWidget *editor() const { return m_editor; }
    KzDataSource *dataSource() const { return m_source; }
    const QString &fieldName() const { return m_fieldName; }
    // The bound field of the attached dataset; nullptr when there is none.
    KzField *field() const;
    // Shows the field's current value in the editor again.
    void refresh();
    // Before a button or command runs while `editor` has the focus: a typed
    // text the field does not take yet is reported now, as leaving the
    // editor would; false then. True when the editor holds nothing pending
    // (or has no binding of its own).
    static bool commitEditor(QWidget *editor);

Q_SIGNALS:
    // A change the dataset refused (read-only, a value that does not fit); the
    // editor shows the field's value again.
    void errorOccurred(const QString &message);

private:
    enum class Kind { Line, PlainText, RichText, Date, DateTime, DateBox, Check, Combo };
    void connectEditor();
    void write(const QVariant &value);
    void writeText(const QString &text);
    void finishText();
    bool beginEdit(KzField *field);
    // The field a change of the editor goes to, with the dataset in edit;
    // null when the change is not the user's or cannot be written.
    KzField *fieldToWrite();

    QPointer<QWidget> m_editor;
    QPointer<KzDataSource> m_source;
    QString m_fieldName;
    Kind m_kind = Kind::Line;
    bool m_updating = false; // the editor is being filled from the field
    bool m_writing = false;  // the field is being written from the editor
    QString m_pendingError;  // typed text that the field does not take yet
};
