#pragma once

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class QLabel;
class QTextBrowser;

// The bulletin pop-up until the office module brings its own: the sender,
// time, title and text of one bulletin; OK marks the user's row read,
// closing otherwise leaves it unread.
class TBulletin_ReadForm : public TSetForm
{
    Q_OBJECT

public:
    // Loads the bulletin and the user's row; KzError from the data access.
    TBulletin_ReadForm(const QString &bulletinId, const QString &userId, QWidget *AOwner = nullptr);

    void DoAction() override;

    // Shows the bulletin modally for the logged-in user and frees it.
    static void ReadBulletin(const QString &ABulletin_ID);

    KzDataSet BulletinList;
    KzDataSet Bulletin;
    QLabel *Header = nullptr;
    QTextBrowser *Text = nullptr;
};
