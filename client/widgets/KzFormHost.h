#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QMdiArea;
class QWidget;
class KzWindowTabStrip;

// A control that takes part in the window bases' walks over a form: the batch
// update, the money formats and the copy restriction. Grids, bars and other
// composite controls implement it; plain Qt widgets are handled by kind.
class IKzFormControl
{
public:
    virtual ~IKzFormControl() = default;
    // Bracket of bulk changes: the control repaints once, at EndUpdate.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    // Money formats of the system options for the control's currency columns
    // or editors; those showing "0.0000%" or bound to "Cust_Integral" keep
    // their design (see kzKeepsDesignMoneyFormat).
    virtual void ApplyMoneyFormat(int decimals, const QString &editFormat, const QString &displayFormat)
    {
        (void)decimals;
        (void)editFormat;
        (void)displayFormat;
    }
    // The copy restriction is on: the control locks the context menus of its
    // editors (in-place editors included, KzCopyGuard) and stops copying out.
    virtual void RestrictCopy() {}
    // Every column of the view read-only (true) or editable (false).
    virtual void SetColumnsReadOnly(bool readOnly) { (void)readOnly; }
};

// What the window bases read from the client services module, the system
// options and the main window. The client services module and the main window
// fill it; until then forms see no services (no copy restriction, no tab).
struct KzFormHost
{
    // The client services module exists (forms made before login, such as the
    // login dialog, see no copy restriction).
    bool servicesPresent = false;
    // System option CanCopy.
    bool canCopy = true;
    // The money formats of the current decimals and currency string, from the
    // money formatter (tests may put others in).
    std::function<QString()> currentEditFormat;
    std::function<QString()> currentDisplayFormat;
    // Text of a money value in a format, by the money formatter. The currency
    // editors show the plain value while it is empty.
    std::function<QString(double value, const QString &format)> formatMoney;
    // The main window's strip of open windows and its document area.
    QPointer<KzWindowTabStrip> tabStrip;
    QPointer<QMdiArea> mdiArea;
    // Look-and-feel kind of all windows (the data-access module's FUISetting).
    std::function<int()> lookAndFeelKind;
    // The user's font size (the data-access module's SysFontSize, 8 by default).
    std::function<int()> sysFontSize;
};

// The one host of the process.
KzFormHost &kzFormHost();

// Money properties that keep their design whatever the system options say:
// percentages ("0.0000%") and customer points ("Cust_Integral").
bool kzKeepsDesignMoneyFormat(const QString &displayFormat, const QString &fieldName);
