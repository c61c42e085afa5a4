#pragma once

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

#include "client/kit/KzModuleCommands.h"

class KzReport;
class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QToolBar;
class QToolButton;

// The print preview window: a prepared report on pages, a zoom menu, page
// buttons and a page box, print, save and export. Shown modally, maximised.
class Tprintview : public QDialog
{
    Q_OBJECT
public:
    explicit Tprintview(QWidget *parent = nullptr);
    ~Tprintview() override;

    // Shows the report's prepared pages (after its PrepareReport).
    void setReport(KzReport *report);
    KzReport *report() const { return m_report; }
    bool hasReport() const;
    // Goes back to the report for its pages again (after its PrepareReport).
    void ShowPreparedReport();

    // Optional events set by the caller.
    std::function<void()> InitVarint;
    std::function<void(KzReport *report)> FOnSaveReport;
    // The Yes/No/Cancel question of closing a modified report; replaceable
    // for programs without a screen.
    std::function<QMessageBox::StandardButton(const QString &text, const QString &caption)> askSave;

    // Texts of the messages (built-in defaults; InitPrintViewUI puts the UI
    // texts in).
    QString printview_pagenumbertoobig;
    QString printview_pagenumbererror;
    QString printview_hintinfo;
    QString printview_SaveQuestion;
    QString printview_question;
    QString printview_Caption;

    // ---- commands
    void SpeedButton3Click(); // save
    void SpeedButton4Click(); // print through the print dialog
    void SpeedButton6Click(); // export
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void Edit1Enter(); // go to the typed page
    // Prints every page on a printer set up by the caller (no dialog).
    void printTo(QPrinter &printer);
    // Writes the shown pages as an .xlsx file.
    void exportTo(const QString &fileName);

    // Esc: closes as the close button does.
    void reject() override;

    int currentPage() const;
    int pageCount() const;

    // Controls, by the names the window's users know them by.
    QToolBar *ToolBar1 = nullptr;
    QToolButton *SpeedButton1 = nullptr; // display mode
    QAction *SpeedButton2 = nullptr;     // open (never shown)
    QAction *SpeedButton3 = nullptr;     // save
    QAction *SpeedButton4 = nullptr;     // print
    QAction *SpeedButton5 = nullptr;     // design
    QAction *SpeedButton6 = nullptr;     // export
    QAction *SpeedButton7 = nullptr;     // close
    QAction *SpeedButton8 = nullptr;     // first page
    QAction *SpeedButton9 = nullptr;     // previous page
    QAction *SpeedButton10 = nullptr;    // next page
    QAction *SpeedButton11 = nullptr;    // last page
    QLineEdit *Edit1 = nullptr;          // page box
    QMenu *ProcMenu = nullptr;           // zoom menu
    QList<QAction *> ZoomItems;          // 200% .. 10%, page width (N1), whole page (N2), two pages (N3)
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;
    QPrintPreviewWidget *frPreview1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void paintPages(QPrinter *printer);
    void zoomTo(QAction *item);
    void updatePageButtons();
    void scrollToPageTop();

    KzReport *m_report = nullptr;
    std::unique_ptr<QPrinter> m_previewPrinter;
    QActionGroup *m_zoomGroup = nullptr;
    KzModuleCommands m_commands; // the tool bar's
    bool m_shownOnce = false;
};
