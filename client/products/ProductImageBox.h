#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class KzDataSource;
class KzField;
class QLabel;
class QPushButton;

// The picture of a product, bound to a blob field: shown stretched over the
// box, loaded from a file (stored as JPEG) or cleared by its buttons, which a
// read-only box hides.
class KzProductImageBox : public QWidget
{
    Q_OBJECT
public:
    explicit KzProductImageBox(QWidget *parent = nullptr);

    void setDataBinding(KzDataSource *source, const QString &fieldName);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Reads a picture file and stores it as JPEG in the field; KzError with
    // "SetProductForm_ImageError" when the file holds no picture.
    void loadFromFile(const QString &fileName);
    void clear();
    // The bytes the field holds now.
    QByteArray imageBytes() const;
    // Whether the box shows a picture.
    bool showsPicture() const;

    QLabel *Picture = nullptr;
    QPushButton *Button_LoadImage = nullptr;
    QPushButton *Button_ClearImage = nullptr;

    void InitUI();

private:
    KzField *field() const;
    void write(const QByteArray &bytes);
    void refresh();
    void chooseFile();

    KzDataSource *m_source = nullptr;
    QString m_fieldName;
    bool m_readOnly = false;
};
