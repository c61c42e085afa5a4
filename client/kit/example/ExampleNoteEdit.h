#pragma once

#include <QList>

#include "client/widgets/TSetForm.h"

class QLabel;
class QPushButton;
class TKzEdit;

// The edit dialog of one note. It knows no data module: the window fills it
// from the current note and hands the accepted title to its data module, so
// the data module includes no view and a test acts in the dialog as a user.
class TExampleNoteEditForm : public TSetForm
{
    Q_OBJECT

public:
    explicit TExampleNoteEditForm(QWidget *AOwner = nullptr);

    // The caption, the buttons and the labels the layout made, by their keys.
    void InitUI() override;
    // An empty title is refused with the module's message; else accepted.
    void DoAction() override;

    QString title() const;

    TKzEdit *Edit_Title = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

private:
    QList<QLabel *> m_captions;
};
