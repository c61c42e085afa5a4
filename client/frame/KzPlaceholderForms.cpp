#include "client/frame/KzPlaceholderForms.h"
#include "client/core/KzUiText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzModuleForms.h"
#include "client/frame/KzCommandTable.h"
#include "client/frame/KzFrameSupport.h"

namespace {

QString moduleName(const QString &className)
{
    const KzModuleForm *form = kzFindModuleForm(className);
    return form ? kzUiText(form->moduleKey) : QString();
}

// "修改密码(&P)..." -> "修改密码"
QString withoutMnemonic(QString text)
{
    // Removes an access key in brackets as a whole. This has to come before the single & is
    // dropped, or "(P)" would stay in the caption.
    static const QRegularExpression accel(QStringLiteral("\\(&.\\)"));
    text.remove(accel);
    text.remove(QStringLiteral("..."));
    text.remove(QChar(0x2026));
    // A doubled && stands for a real ampersand: it is parked as character 1 while the single ones
    // are removed, then put back, so "R&&D &Log" becomes "R&D Log".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QChar(1), u'&');
    return text.trimmed();
}

QLabel *placeholderLabel(const QString &className, QWidget *parent)
{
    auto *label = new QLabel(kzPlaceholderText(className), parent);
    label->setObjectName(QStringLiteral("PlaceholderText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString kzPlaceholderCaption(const QString &className)
{
    // A command whose texts all come out empty does not end the search; a later command with the
    // same target may still give the caption.
    for (const KzCommandDef &c : KzCommandTable::commands()) {
        if (c.target != className)
            continue;
        for (const QString &key : {c.menuKey, c.navKey, c.toolKey}) {
            if (key.isEmpty())
                continue;
            const QString caption = withoutMnemonic(kzUiText(key.toLatin1().constData()));
            if (!caption.isEmpty())
                return caption;
        }
    }
    return moduleName(className);
}

QString kzPlaceholderText(const QString &className)
{
    return kzUiText("KzPlaceholder_Text").arg(kzPlaceholderCaption(className));
}

KzPlaceholderWindow::KzPlaceholderWindow(const QString &className, QWidget *AOwner)
    : TMDIForm(AOwner), m_className(className)
{
    setObjectName(kzComponentName(className));
    setProperty("kzClassName", className);
    setWindowTitle(kzPlaceholderCaption(className));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(placeholderLabel(className, this));
}

KzPlaceholderDialog::KzPlaceholderDialog(const QString &className, QWidget *AOwner)
    : TSetForm(AOwner), m_className(className)
{
    setObjectName(kzComponentName(className));
    setProperty("kzClassName", className);
    setWindowTitle(kzPlaceholderCaption(className));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(placeholderLabel(className, this));
    auto *row = new QHBoxLayout;
    auto *close = new QPushButton(kzUiText("KzPlaceholder_Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    resize(420, 200);
}
