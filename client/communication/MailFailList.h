#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The recipients a send could not reach, one a line, with why: the user
// edits them and sends again, saves them to a text file, or gives up.
class TMailFailListForm : public QDialog
{
    Q_OBJECT

public:
    TMailFailListForm(const QStringList &lines, const QStringList &reasons, QWidget *parent = nullptr);

    // The lines to send again after "重发"; empty after "取消".
    QStringList Lines() const { return m_lines; }

    QPlainTextEdit *KzMemo1 = nullptr;
    QLabel *lb_Reasons = nullptr;
    QPushButton *KzButton1 = nullptr; // save as a file
    QPushButton *KzButton2 = nullptr; // send again
    QPushButton *KzButton3 = nullptr; // cancel

    // Writes the memo's lines into the file; false after its message.
    bool SaveToFile(const QString &path);

private:
    QStringList m_lines;
};
