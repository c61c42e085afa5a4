/*
 * Lays out a three-panel status bar and draws its default person icons in code. The labels are
 * kept in m_panels by index, and an index outside the list is ignored or reads as empty text. The
 * image shown is remembered as an index into m_images, with -1 for none.
 */
#include "client/widgets/KzStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

QIcon personIcon(const QColor &colour, bool skirt)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before the figure is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(5, 1, 6, 6));
    QPainterPath body;
    if (skirt) {
        body.moveTo(8, 7.5);
        body.lineTo(13.5, 15);
        body.lineTo(2.5, 15);
    } else {
        body.addRoundedRect(QRectF(3.5, 8, 9, 7), 2.5, 2.5);
    }
    p.drawPath(body);
    return QIcon(pixmap);
}

} // namespace

KzStatusBar::KzStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("dxStatusBar1"));
    setSizeGripEnabled(false);
    m_images = {personIcon(QColor(0x2a, 0x5c, 0xaa), false), personIcon(QColor(0xc8, 0x3c, 0x78), true)};

    auto *first = new QWidget(this);
    auto *firstLayout = new QHBoxLayout(first);
    firstLayout->setContentsMargins(2, 0, 2, 0);
    firstLayout->setSpacing(3);
    m_imageLabel = new QLabel(first);
    m_imageLabel->setFixedSize(16, 16);
    firstLayout->addWidget(m_imageLabel);
    for (int i = 0; i < PanelCount; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        // The last panel has no minimum width, so a narrow window can shrink it.
        label->setMinimumWidth(i == 2 ? 0 : 160);
        m_panels.append(label);
    }
    // Adding the label to this layout moves it from the bar into the first widget, beside the
    // image.
    firstLayout->addWidget(m_panels.at(0), 1);
    addWidget(first);
    addWidget(m_panels.at(1));
    addWidget(m_panels.at(2), 1);
}

void KzStatusBar::setPanelText(int panel, const QString &text)
{
    if (QLabel *label = m_panels.value(panel))
        label->setText(text);
}

QString KzStatusBar::panelText(int panel) const
{
    const QLabel *label = m_panels.value(panel);
    return label ? label->text() : QString();
}

void KzStatusBar::setImages(const QList<QIcon> &images)
{
    m_images = images;
    // Checks the index against the new list: with image 1 shown and a list of one icon, it becomes
    // -1 and the image disappears.
    setPanelImage(m_image);
}

void KzStatusBar::setPanelImage(int index)
{
    m_image = index >= 0 && index < m_images.size() ? index : -1;
    m_imageLabel->setPixmap(m_image >= 0 ? m_images.at(m_image).pixmap(16, 16) : QPixmap());
}
