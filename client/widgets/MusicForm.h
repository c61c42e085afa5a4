#pragma once

#include <QString>

#include "client/widgets/TRootForm.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The HTML editor's background-music dialog: a sound file, played a number
// of times or looped.
class TMusicForm : public TRootForm
{
    Q_OBJECT

public:
    explicit TMusicForm(QWidget *AOwner = nullptr);

    QLineEdit *FileEdit = nullptr;
    QToolButton *FileButton = nullptr;
    QRadioButton *PlayCount = nullptr;
    QLineEdit *CountEdit = nullptr;
    QRadioButton *PlayLoop = nullptr;
    QPushButton *bn_OK = nullptr;
    QPushButton *bn_Cancel = nullptr;

    // After OK: the file and the loop value ("-1" for looping).
    bool IsPost = false;
    QString FileName;
    QString loop;

    void InitUI() override;
    // OK: the file must exist, a count be given when counting; the dialog
    // stays with the message otherwise.
    bool OKClick();

    // Tests choose the file instead of the open dialog.
    using FilePicker = std::function<QString()>;
    static void setFilePicker(FilePicker picker);
};
