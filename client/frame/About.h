#pragma once

#include "client/widgets/TSetForm.h"

class QLabel;
class QPushButton;

// The About dialog: the application's icon and name, the kind of the run and
// the program's version, the legal lines and the two links of the help menu.
class TAboutForm : public TSetForm
{
    Q_OBJECT

public:
    // `kzVersion`: the run's TKzVersion (-1: unknown).
    explicit TAboutForm(int kzVersion, QWidget *AOwner = nullptr);

    void InitUI() override;

    // The version line for a kind of run and a program version.
    static QString versionLine(int kzVersion, const QString &fileVersion);

    QLabel *Image1 = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *LegalCopyright1 = nullptr;
    QLabel *LegalCopyright2 = nullptr;
    QLabel *LegalCopyright3 = nullptr;
    QLabel *HomePage = nullptr;
    QLabel *EMail = nullptr;
    QLabel *HomePageLink = nullptr;
    QLabel *EMailLink = nullptr;
    QPushButton *OKButton = nullptr;

Q_SIGNALS:
    // A link was used: 20 the home page, 21 the forum page.
    void linkUsed(int tag);

private:
    int m_kzVersion;
};
