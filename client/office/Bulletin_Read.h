#pragma once

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Shows one unread bulletin to its recipient: title, text, author and time.
// OK marks the user's row read (and the open bulletin board shows it at
// once); closing otherwise leaves it unread for the next poll.
class TBulletin_ReadForm : public TSetForm
{
    Q_OBJECT

public:
    explicit TBulletin_ReadForm(QWidget *AOwner = nullptr);

    // The bulletin shown; set before the pop-up shows.
    QString Bulletin_ID;

    QLineEdit *KzDBEdit1 = nullptr;
    QPlainTextEdit *KzDBMemo1 = nullptr;
    QLabel *cxLabel1 = nullptr;
    QPushButton *KzButton1 = nullptr;
    // The user's recipient row, and the bulletin.
    KzDataSet ClientDataSet1;
    KzDataSet BulletinDataSet;

    void InitUI() override;
    // Loads the bulletin and the user's row (done when it shows).
    void LoadBulletin();
    void KzButton1Click();

    // Shows the bulletin modally for the logged-in user and frees it.
    static void ReadBulletin(const QString &ABulletin_ID);
    // Tests and scripted runs act in the pop-up instead of its modal loop.
    using Runner = std::function<void(TBulletin_ReadForm &form)>;
    static void setRunner(Runner runner);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_loaded = false;
};
