/*
 * Shows the image held in one dataset field and lets the user replace or remove it. The field is
 * looked up again through the data source on each use, so no field pointer is kept across a change
 * of dataset. Loading and clearing both end in write(), which puts the row into edit state,
 * changes the field and redraws; the row is not posted here. Signals of the data source lead to
 * refresh(), which redraws from the field's current bytes.
 */
#include "client/products/ProductImageBox.h"

#include <QBuffer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

KzProductImageBox::KzProductImageBox(QWidget *parent) : QWidget(parent)
{
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setScaledContents(true);
    Picture->setFrameShape(QFrame::StyledPanel);
    Picture->setMinimumSize(320, 240);
    Picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Button_LoadImage = new QPushButton(this);
    Button_LoadImage->setObjectName(QStringLiteral("Button_LoadImage"));
    Button_ClearImage = new QPushButton(this);
    Button_ClearImage->setObjectName(QStringLiteral("Button_ClearImage"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button_LoadImage);
    buttons->addWidget(Button_ClearImage);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Picture, 1);
    layout->addLayout(buttons);

    kzConnectCommand(Button_LoadImage, &QPushButton::clicked, this, [this] { chooseFile(); });
    kzConnectCommand(Button_ClearImage, &QPushButton::clicked, this, [this] { clear(); });
    InitUI();
}

void KzProductImageBox::InitUI()
{
    Button_LoadImage->setText(kzUiText(QStringLiteral("SetProductForm_LoadImage")));
    Button_ClearImage->setText(kzUiText(QStringLiteral("SetProductForm_ClearImage")));
}

void KzProductImageBox::setDataBinding(KzDataSource *source, const QString &fieldName)
{
    m_source = source;
    m_fieldName = fieldName;
    // The signals in this list must share one signature, because auto deduces a single pointer
    // type for the whole list. A signal with other parameters needs a connect of its own.
    for (auto signal : {&KzDataSource::dataSetReplaced, &KzDataSource::dataSetChanged, &KzDataSource::stateChanged})
        connect(source, signal, this, &KzProductImageBox::refresh);
    connect(source, &KzDataSource::currentChanged, this, &KzProductImageBox::refresh);
    connect(source, &KzDataSource::recordChanged, this, &KzProductImageBox::refresh);
    refresh();
}

void KzProductImageBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    Button_LoadImage->setVisible(!readOnly);
    Button_ClearImage->setVisible(!readOnly);
}

// Null means there is nothing to show or edit: no source, no dataset, or one that is closed or
// empty. Callers test for it before use.
KzField *KzProductImageBox::field() const
{
    KzDataSet *ds = m_source ? m_source->DataSet() : nullptr;
    return ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

QByteArray KzProductImageBox::imageBytes() const
{
    const KzField *f = field();
    return f && !f->IsNull() ? f->AsBytes() : QByteArray();
}

bool KzProductImageBox::showsPicture() const
{
    return !Picture->pixmap().isNull();
}

void KzProductImageBox::loadFromFile(const QString &fileName)
{
    QImageReader reader(fileName);
    // Applies the orientation stored in the file's metadata, so a photo taken sideways is stored
    // upright in its pixels.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw KzError(kzUiText(QStringLiteral("SetProductForm_ImageError")));
    // RGB32 carries no alpha channel, which JPEG cannot hold either, and 90 is the quality on Qt's
    // scale of 0 to 100. Encoding into memory first means a failure throws before the field is
    // touched.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The stored picture is always a JPEG stream: other readers of the column expect one.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 90))
        throw KzError(kzUiText(QStringLiteral("SetProductForm_ImageError")));
    write(jpeg);
}

void KzProductImageBox::clear()
{
    write(QByteArray());
}

void KzProductImageBox::write(const QByteArray &bytes)
{
    KzField *f = field();
    if (!f || m_readOnly)
        return;
    KzDataSet *ds = f->DataSet();
    if (!kzEditing(*ds))
        ds->Edit();
    // No bytes are stored as null, not as an empty blob; imageBytes() reads null back as an empty
    // array.
    if (bytes.isEmpty())
        f->Clear();
    else
        f->setAsBytes(bytes);
    refresh();
}

void KzProductImageBox::refresh()
{
    QPixmap picture;
    const QByteArray bytes = imageBytes();
    // Bytes that cannot be decoded leave the pixmap null, so the box goes blank and does not keep
    // the previous picture.
    if (!bytes.isEmpty())
        picture.loadFromData(bytes);
    Picture->setPixmap(picture);
}

void KzProductImageBox::chooseFile()
{
    if (m_readOnly || !field())
        return;
    const QString fileName = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          kzUiText(QStringLiteral("SetProductForm_ImageFilter")));
    if (!fileName.isEmpty())
        loadFromFile(fileName);
}
