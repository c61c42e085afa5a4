#include "client/widgets/KzLookAndFeel.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

const char *const kKindProperty = "kzLookAndFeel";

int normalKind(int kind)
{
    return kind >= lfFlat && kind <= lfOffice11 ? kind : lfOffice11;
}

QStyle *fusionStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
        style->setParent(qApp);
    }
    return style;
}

QPalette presetPalette(int kind)
{
    // Colours after the look of each kind: grey flat faces, white ultra-flat
    // faces with a strong selection, the blue faces of Office 2003.
    QPalette p = fusionStyle()->standardPalette();
    switch (kind) {
    case lfFlat:
        p.setColor(QPalette::Window, QColor(0xec, 0xe9, 0xd8));
        p.setColor(QPalette::Button, QColor(0xec, 0xe9, 0xd8));
        p.setColor(QPalette::Highlight, QColor(0x31, 0x6a, 0xc5));
        break;
    case lfUltraFlat:
        p.setColor(QPalette::Window, QColor(0xf7, 0xf7, 0xf7));
        p.setColor(QPalette::Button, QColor(0xff, 0xff, 0xff));
        p.setColor(QPalette::Highlight, QColor(0x0a, 0x24, 0x6a));
        break;
    default: // lfOffice11
        p.setColor(QPalette::Window, QColor(0xd5, 0xe4, 0xf7));
        p.setColor(QPalette::Button, QColor(0xc3, 0xda, 0xf9));
        p.setColor(QPalette::Highlight, QColor(0xff, 0xc0, 0x6f));
        p.setColor(QPalette::HighlightedText, Qt::black);
        p.setColor(QPalette::AlternateBase, QColor(0xea, 0xf2, 0xfb));
        break;
    }
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::Text, Qt::black);
        p.setColor(group, QPalette::WindowText, Qt::black);
        p.setColor(group, QPalette::ButtonText, Qt::black);
    }
    // A disabled box must look it: the face's colour and grey text, as the
    // login dialog's boxes while it waits after a failure.
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Window));
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x8c, 0x8c, 0x8c));
    return p;
}

void setStyleDeep(QWidget *window, QStyle *style)
{
    // A widget's style does not pass to its children, so the preset walks
    // the window; widgets added later take the application's style.
    window->setStyle(style);
    for (QWidget *child : window->findChildren<QWidget *>())
        child->setStyle(style);
}

} // namespace

bool kzNativeStyle(int kind)
{
    return normalKind(kind) == lfStandard;
}

void kzApplyLookAndFeel(QWidget *window, int kind)
{
    if (!window)
        return;
    kind = normalKind(kind);
    window->setProperty(kKindProperty, kind);
    if (kzNativeStyle(kind)) {
        setStyleDeep(window, QApplication::style());
        window->setPalette(QApplication::palette());
        return;
    }
    setStyleDeep(window, fusionStyle());
    window->setPalette(presetPalette(kind));
}

int kzLookAndFeelOf(const QWidget *window)
{
    const QVariant v = window ? window->property(kKindProperty) : QVariant();
    return v.isValid() ? v.toInt() : int(lfOffice11);
}

QFont kzClientFont(int pointSize)
{
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC"));
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}
