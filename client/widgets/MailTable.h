#pragma once

#include <QColor>
#include <QString>

#include "client/widgets/TRootForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// What a table the HTML editor inserts looks like.
struct KzTableParams
{
    QString rows = QStringLiteral("4");
    QString columns = QStringLiteral("5");
    QString width = QStringLiteral("100");
    QString border = QStringLiteral("1");
    bool transparent = true;
    QColor color;
    QString name;
    bool noWrap = true;
    QString padding = QStringLiteral("1");
    QString spacing = QStringLiteral("1");
};

// The HTML of the table; the numbers must be whole numbers (checked by the
// dialog).
QString kzTableHtml(const KzTableParams &p);
// The message for the first number missing or not a whole number; empty when
// all are good.
QString kzCheckTableParams(const KzTableParams &p);

// The editor's insert-table dialog.
class TMailTableForm : public TRootForm
{
    Q_OBJECT

public:
    explicit TMailTableForm(QWidget *AOwner = nullptr);

    QLineEdit *Table_TD = nullptr; // rows
    QLineEdit *Table_TR = nullptr; // columns
    QLineEdit *Table_Width = nullptr;
    QLineEdit *Table_border = nullptr;
    QCheckBox *TableTransparent = nullptr;
    // The cells' colour: a list of usual colours; SelectColor adds any other.
    QComboBox *Table_Color = nullptr;
    QPushButton *SelectColor = nullptr;
    QLineEdit *Table_Name = nullptr;
    QCheckBox *TablenoWrap = nullptr;
    QLineEdit *Table_CellPadding = nullptr;
    QLineEdit *Table_CellSpacing = nullptr;
    QPushButton *bn_OK = nullptr;
    QPushButton *bn_Cancel = nullptr;

    bool IsPost = false;
    QString insertTableParam;

    KzTableParams params() const;
    // Shows the colour in the colour box, adding it when the list lacks it.
    void setColor(const QColor &color);
    void InitUI() override;
    void OKClick();
};
