#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <utility>

#include "client/core/KzClientMessages.h"

class QAction;
class KzWindowTabStrip;

// What a form does when it is closed (the Action argument of FormClose).
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The base of every window and dialog of the client: the client's font at the
// user's size, the user's look and feel, the money formats of the system
// options, its tab in the main window's strip of open windows, a batch-update
// bracket over its grids and bars, the copy restriction, a Yes/No question and
// the system-log entries of module windows. It declares the hooks through
// which every window loads its data, applies rights, sets its texts and keeps
// its grid layouts.
//
// Life of a form: the constructors run (font, tab), then AfterConstruction
// applies the copy restriction and runs FormCreate (look and feel, money
// formats) once the whole object exists; create forms with CreateForm<T>()
// so that this happens at once (a form shown or run without it catches up
// before its first show). Showing runs FormShow (RestoreUI) once per opening
// (the first show and the first after each close), activation
// FormActivate (RepaintCaption), closing FormClose (StoreUI) and destruction
// FormDestroy (RemoveTab). Free forms with deleteLater(): then the
// descendants' FormDestroy runs while the whole object still exists; a form
// deleted directly still loses its tab.
class TRootForm : public QDialog
{
    Q_OBJECT
public:
    enum TFormStyle { fsNormal, fsMDIChild };

    explicit TRootForm(QWidget *AOwner = nullptr);
    ~TRootForm() override;

    // ---- hooks, in slot order
    virtual void InitData();
    virtual void ApplyRight();
    // Opens a batch update over the form's grids, bars, navigation bars, list
    // and tree views and check boxes: each repaints once, at Endupdate.
    virtual void Beginupdate();
    // Closes it; does nothing without an open batch update.
    virtual void Endupdate();
    virtual void InitUI();
    virtual void StoreUI();
    virtual void RestoreUI();
    virtual void FindData();
    virtual void RefreshData();
    // Applies a look-and-feel kind (TKzLookAndFeelKind) to the form.
    virtual void SetUIStyle(int AKind);

    // ---- event handlers; overrides call the inherited handler first
    // (FormCreate, FormShow, FormActivate, FormClose) or last (FormDestroy).
    virtual void FormCreate(QObject *Sender);
    virtual void FormActivate(QObject *Sender);
    virtual void FormDestroy(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    virtual void FormClose(QObject *Sender, TCloseAction &Action);

    // Adds, selects or renames the form's tab in the strip of open windows.
    void RepaintCaption();
    // Deletes the tab of Sender.
    void RemoveTab(QObject *Sender);
    // System-log entries of a module window ("InsertLog_" + area); errors of
    // the data-access module propagate.
    void SetSystemLogByOpen(const QString &Logname);
    void SetSystemLogByClose(const QString &Logname);
    // Gives the font the form font's family and size.
    void SetFont(QFont &AFont) const;
    // Every column of a grid view read-only (AEnabled true) or editable; the
    // view is a control implementing IKzFormControl.
    void SetEnableColumns(QWidget *TableView, bool AEnabled);
    // Yes/No, question icon, No preselected, caption "RootForm_QueryMessageCaption".
    KzClientMessages::Answer QueryMessage(const QString &Msg);

    // Applies the copy restriction and runs FormCreate; once per form.
    void AfterConstruction();
    bool Created() const { return m_created; }
    TFormStyle FormStyle() const { return m_style; }

    // The copy action (Ctrl+C): copies the selection of the focused editor;
    // does nothing under the copy restriction.
    QAction *EditCopy1 = nullptr;
    // A batch update is open.
    bool IsUpdateing = false;
    // The main window's strip for module windows; null for every other form.
    QPointer<KzWindowTabStrip> Tab;

protected:
    TRootForm(QWidget *AOwner, TFormStyle style);
    // Run by AfterConstruction after FormCreate: module windows show here.
    virtual void ShowOnCreation() {}
    // Whether Esc and Enter act as in a dialog (TSetForm).
    virtual bool IsDialog() const { return false; }
    // The action FormClose starts from.
    virtual TCloseAction DefaultCloseAction() const { return caHide; }
    // Carries out a close that FormClose let through.
    virtual void FinishClose(TCloseAction Action);

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public:
    void done(int r) override;

private:
    void copyFocusedSelection();
    void applyCopyRestriction();
    void applyMoneyFormats();
    void runFormDestroy();

    TFormStyle m_style = fsNormal;
    bool m_created = false;
    bool m_destroyed = false;
    bool m_closing = false;
    bool m_showPending = true; // the next show opens the form

    QList<QPointer<QWidget>> m_updating;
};

// Creates a form and completes it (AfterConstruction) at once.
template <class T, class... Args>
T *CreateForm(Args &&...args)
{
    T *form = new T(std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}
