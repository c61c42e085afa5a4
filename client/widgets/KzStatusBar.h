#pragma once

#include <QIcon>
#include <QList>
#include <QStatusBar>

class QLabel;

// The main window's status bar: three panels (the user with an image, the
// clock, the company line); the last takes the remaining width.
class KzStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit KzStatusBar(QWidget *parent = nullptr);

    static constexpr int PanelCount = 3;
    void setPanelText(int panel, const QString &text);
    QString panelText(int panel) const;
    // The images panel 0 can show; by default a man's and a woman's figure.
    void setImages(const QList<QIcon> &images);
    // Shows image `index` in panel 0 (-1: none).
    void setPanelImage(int index);
    int panelImage() const { return m_image; }
    QLabel *panel(int index) const { return m_panels.value(index); }

private:
    QList<QLabel *> m_panels;
    QLabel *m_imageLabel = nullptr;
    QList<QIcon> m_images;
    int m_image = -1;
};
