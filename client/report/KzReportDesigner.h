#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointF>
#include <QRectF>

#include <functional>

#include "client/kit/KzModuleCommands.h"
#include "client/report/KzReportTemplate.h"

class KzReport;
class KzReportCanvas;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The report designer: edits a copy of the report's template (bands and
// their data source, texts, lines, frames and images with their properties),
// offers the dictionary (the datasets' fields under their aliases, the
// variables and the functions) for inserting references, and saves through
// OnSaveReport. Modal; what was not saved is dropped on close.
class KzReportDesigner : public QDialog
{
    Q_OBJECT
public:
    explicit KzReportDesigner(KzReport *report, QWidget *parent = nullptr);
    ~KzReportDesigner() override;

    // The save event: told after the report holds the saved template.
    std::function<bool()> OnSaveReport;
    // The Yes/No/Cancel question when closing with unsaved changes.
    std::function<QMessageBox::StandardButton(const QString &text, const QString &caption)> askSave;

    const KzReportTemplate &workTemplate() const { return m_work; }
    bool isModified() const { return m_modified; }

    // ---- editing, as the tool bar, the canvas and the panels do it
    // Adds a band of a kind (placed among the others by kind) and selects it.
    int addBand(KzBandKind kind);
    // Adds an object to the selected band and selects it; -1 without a band.
    int addObject(KzReportObjectKind kind, const QByteArray &imageData = QByteArray());
    void selectBand(int band);
    void selectObject(int band, int object);
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    // The selected object's box (mm, band coordinates).
    void setSelectedRect(const QRectF &rect);
    void moveSelected(const QPointF &deltaMm);
    void deleteSelected();
    // Declares a report variable that a print fills (letters, digits, "_").
    void addVariable(const QString &name);
    // Puts a reference ("[Alias."Field"]", "[Name]", "[SMALL2BIG()]") into the
    // selected text, or a new text of the selected band.
    void insertReference(const QString &reference);
    // The reference the dictionary item stands for; empty for a heading.
    static QString referenceOf(const QTreeWidgetItem *item);
    // The words the dictionary shows for a function's category ("Money":
    // 金额) and the hint of a function.
    static QString functionCategoryCaption(const QString &category);
    static QString functionHint(const QString &name);
    // Writes the edited template into the report and fires OnSaveReport.
    bool save();

    KzReportObject *selected();
    void changed(); // the work template was edited

    QToolBar *ToolBar1 = nullptr;
    QTreeWidget *Dictionary = nullptr;
    KzReportCanvas *Canvas = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Asks for an image file and adds it to the selected band.
    void addImage();
    void buildDictionary();
    void buildProperties(QWidget *panel);
    void makeCommands();
    void makeToolBar();
    QWidget *makeDictionaryPanel();
    QGroupBox *makePageBox();
    QGroupBox *makeBandBox();
    QGroupBox *makeObjectBox();
    void storeOnEveryChange();
    QAction *command(const char *name) const;
    void loadProperties();
    void storeProperties();

    KzReport *m_report;
    KzModuleCommands m_commands; // the tool bar's
    KzReportTemplate m_work;
    bool m_modified = false;
    bool m_loading = false;
    int m_band = -1;
    int m_object = -1;

    // property editors
    QGroupBox *m_pageBox = nullptr;
    QComboBox *m_paper = nullptr;
    QCheckBox *m_landscape = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
    QGroupBox *m_bandBox = nullptr;
    QComboBox *m_bandKind = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QComboBox *m_bandDataSet = nullptr;
    QSpinBox *m_rowsPerPage = nullptr;
    QGroupBox *m_objectBox = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QDoubleSpinBox *m_rect[4] = {};
    QComboBox *m_fontFamily = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
    QCheckBox *m_underline = nullptr;
    QComboBox *m_align = nullptr;
    QComboBox *m_valign = nullptr;
    QCheckBox *m_wrap = nullptr;
    QLineEdit *m_format = nullptr;
    QLineEdit *m_borders = nullptr;
    QDoubleSpinBox *m_lineWidth = nullptr;
};

// The design surface: the page's bands one under the other, each with its
// caption strip, and their objects; click selects, dragging moves, dragging
// the lower right corner resizes.
class KzReportCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit KzReportCanvas(KzReportDesigner *designer);

    static constexpr double PixelsPerMm = 3.78;
    static constexpr int CaptionHeight = 18;
    static constexpr int Gap = 4;

    // Where a band's body starts, in pixels.
    QPointF bandOrigin(int band) const;
    // The pixel box of an object of a band.
    QRectF objectBox(int band, int object) const;
    QSize sizeHint() const override;
    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag { None, Move, Resize };
    KzReportDesigner *m_designer;
    Drag m_drag = Drag::None;
    QPointF m_pressAt;
    QRectF m_startRect;
};
