/*
 * Builds the About dialog in two steps: the constructor creates and lays out the empty widgets and
 * connects the links and the button, then InitUI fills in the texts. The version line comes from a
 * static helper that needs no dialog. A click on a link opens nothing here; it leaves as the
 * linkUsed signal with a number that tells the receiver which link it was.
 */
#include "client/frame/About.h"
#include "client/core/KzUiText.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "client/frame/KzFrameSupport.h"
#include "common/util/KzFileUtils.h"

TAboutForm::TAboutForm(int kzVersion, QWidget *AOwner) : TSetForm(AOwner), m_kzVersion(kzVersion)
{
    setObjectName(QStringLiteral("AboutForm"));
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Image1 = new QLabel(this);
    QIcon icon = QApplication::windowIcon();
    // Without an application icon the pixmap would be empty, so the style's computer icon takes
    // its place.
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    Image1->setPixmap(icon.pixmap(48, 48));
    auto *lines = new QVBoxLayout;
    ProductName = new QLabel(this);
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    LegalCopyright1 = new QLabel(this);
    LegalCopyright2 = new QLabel(this);
    LegalCopyright3 = new QLabel(this);
    for (QLabel *l : {ProductName, Version, LegalCopyright1, LegalCopyright2, LegalCopyright3})
        lines->addWidget(l);
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(lines, 1);
    outer->addLayout(top);

    auto *links = new QGridLayout;
    HomePage = new QLabel(this);
    EMail = new QLabel(this);
    HomePageLink = new QLabel(this);
    EMailLink = new QLabel(this);
    HomePageLink->setObjectName(QStringLiteral("HomePageLink"));
    EMailLink->setObjectName(QStringLiteral("EMailLink"));
    // The program's own link markup around an escaped text.
    HomePageLink->setTextFormat(Qt::RichText);
    EMailLink->setTextFormat(Qt::RichText);
    links->addWidget(HomePage, 0, 0);
    links->addWidget(HomePageLink, 0, 1);
    links->addWidget(EMail, 1, 0);
    links->addWidget(EMailLink, 1, 1);
    links->setColumnStretch(1, 1);
    outer->addLayout(links);
    // The number is fixed per label and the link's target is ignored, so both links can share the
    // same target.
    connect(HomePageLink, &QLabel::linkActivated, this, [this] { Q_EMIT linkUsed(20); });
    connect(EMailLink, &QLabel::linkActivated, this, [this] { Q_EMIT linkUsed(21); });

    auto *buttons = new QHBoxLayout;
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { accept(); });
    buttons->addStretch();
    buttons->addWidget(OKButton);
    outer->addLayout(buttons);
    // Ties the dialog to its layout's size hint: it grows with longer texts set later, and the
    // user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // Must come last, because InitUI writes to the labels and the button created above. Called
    // from a constructor, it runs this class's InitUI even for a derived class.
    InitUI();
}

// Joins the version label, the name of the kind and the file version in brackets. With kzVersion 1
// and file version 5.0 the line is the label, the VersionLan text and then (5.0); with -1 the kind
// is left out and the rest stays.
QString TAboutForm::versionLine(int kzVersion, const QString &fileVersion)
{
    static const char *const kinds[] = {"AboutForm_VersionSQL", "AboutForm_VersionLan", "AboutForm_VersionNet",
                                        "AboutForm_VersionAccess"};
    QString kind;
    // The bounds match the four entries of the table; a new kind needs both a new entry and a
    // higher limit, or it shows no name.
    if (kzVersion >= 0 && kzVersion <= 3)
        kind = kzUiText(kinds[kzVersion]);
    return kzUiText("AboutForm_Version") + kind + QStringLiteral(" (") + fileVersion + QStringLiteral(")");
}

void TAboutForm::InitUI()
{
    setWindowTitle(kzUiText("AboutForm_Caption"));
    ProductName->setText(kzApplicationName());
    Version->setText(versionLine(m_kzVersion, GetFileVersionText(QCoreApplication::applicationFilePath())));
    LegalCopyright1->setText(kzUiText("AboutForm_LegalCopyright1"));
    LegalCopyright2->setText(kzUiText("AboutForm_LegalCopyright2"));
    LegalCopyright3->setText(kzUiText("AboutForm_LegalCopyright3"));
    HomePage->setText(kzUiText("AboutForm_HomePage"));
    EMail->setText(kzUiText("AboutForm_EMail"));
    // Escaping the text keeps an ampersand or angle bracket in it from being read as markup by the
    // rich-text label. The target is a mere placeholder that makes the label emit linkActivated.
    const auto link = [](const char *key) {
        return QStringLiteral("<a href=\"#\">%1</a>").arg(kzUiText(key).toHtmlEscaped());
    };
    HomePageLink->setText(link("AboutForm_HomePageLink"));
    EMailLink->setText(link("AboutForm_EMailLink"));
    OKButton->setText(kzUiText("AboutForm_OK"));
}
