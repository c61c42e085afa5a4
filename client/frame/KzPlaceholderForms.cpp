#include "client/frame/KzPlaceholderForms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzModuleForms.h"
#include "client/frame/KzFrameSupport.h"

namespace {

QString moduleName(const QString &className)
{
    const KzModuleForm *form = kzFindModuleForm(className);
    return form ? kzFrameText(form->moduleKey) : QString();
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

QString kzPlaceholderText(const QString &className)
{
    return kzFrameText("KzPlaceholder_Text").arg(className, moduleName(className));
}

KzPlaceholderWindow::KzPlaceholderWindow(const QString &className, QWidget *AOwner)
    : TMDIForm(AOwner), m_className(className)
{
    setObjectName(kzComponentName(className));
    setProperty("kzClassName", className);
    setWindowTitle(moduleName(className));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(placeholderLabel(className, this));
}

KzPlaceholderDialog::KzPlaceholderDialog(const QString &className, QWidget *AOwner)
    : TSetForm(AOwner), m_className(className)
{
    setObjectName(kzComponentName(className));
    setProperty("kzClassName", className);
    setWindowTitle(moduleName(className));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(placeholderLabel(className, this));
    auto *row = new QHBoxLayout;
    auto *close = new QPushButton(kzFrameText("KzPlaceholder_Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    resize(420, 200);
}
