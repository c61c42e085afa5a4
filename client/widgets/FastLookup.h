#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QLineEdit;
class QTimer;
class TKzGrid;

enum TFastLookupType { fltCustomer, fltChannel, fltProvide };

// The type-ahead popup under a name box: while the user types a customer,
// channel or supplier name, a frameless list 50 pixels under the box shows
// the matching names the user may see; Enter or a double-click writes the
// chosen name into the box's field. One popup at most exists. While it
// lives it watches the box (changes, Down, leaving the box) and its own
// grid (Up, Enter, double-click); CloseSelf ends every watch, so the box
// behaves as before whichever way the popup goes.
class TFastLookupForm : public TSetForm
{
    Q_OBJECT
public:
    ~TFastLookupForm() override;

    // Called from a name box's change handler: opens the popup for the box
    // and searches its text; does nothing while a popup exists.
    static void SetType(QLineEdit *bn, TFastLookupType type);
    // Closes the popup, if any, and gives the box its own behaviour back.
    static void CloseSelf();
    // The popup that exists, or null.
    static TFastLookupForm *Instance() { return s_instance; }

    // The box's text has changed (or Down while closed): show the popup and
    // arm the search.
    void ShowAndSearch();
    // Runs the pending search (Timer1's tick).
    void Timer1Timer();
    // Takes the current row (Timer2's tick).
    void Timer2Timer();
    // Writes the current row's name into the box's field and closes.
    void TakeRow();

    QPointer<QLineEdit> bn;
    QString FieldName;
    QString QueryName;
    QString key;
    bool CanSearch = false;
    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QTimer *Timer1 = nullptr; // 200 ms after the last change: search
    QTimer *Timer2 = nullptr; // 10 ms after Enter: take the row

    // The open mark a served box carries.
    static const char *const OpenMark;

Q_SIGNALS:
    // A search ran for this text.
    void Searched(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;

private:
    TFastLookupForm(QLineEdit *box, TFastLookupType type);
    // Places the popup under the box and shows it without taking the focus.
    void Popup();
    // Removes every watch on the box and on the grid.
    void RestoreHandlers();

    QMetaObject::Connection m_boxChange;
    QMetaObject::Connection m_boxGone;
    static TFastLookupForm *s_instance;
};
