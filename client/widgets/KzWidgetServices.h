#pragma once

#include <QString>

#include <memory>

#include "client/core/KzClientMessages.h"

class QMessageBox;

// The widget faces of what client/core only asks for: message boxes and the
// busy notice (KzClientMessages), the progress dialog of long work
// (kzRunLongWork), the captions of windows (TDM_CustomFieldForm) and the
// keys of menus and buttons (kzInstallAccelerators). KzClient
// installs them once at start, after creating its QApplication; without them
// the core runs headless.
void kzInstallWidgetServices();

void kzInstallMessageBoxes();
// Labels show stored and received texts (UI texts from the database, names,
// subjects), and Qt lays a label's text out as HTML when it merely looks like
// HTML: one UI text of 30 nested tables would keep a window from ever
// showing. Installed once for the whole program, this makes every label that
// keeps Qt's automatic format a plain-text label before it is first laid
// out; a label whose text is the program's own markup says Qt::RichText.
void kzInstallPlainTextLabels();
// The box the application's messages show in: titled with `caption`, or with
// the application's display name (the product's caption) when it is empty.
std::unique_ptr<QMessageBox> kzMakeMessageBox(const QString &text, const QString &caption, KzClientMessages::Kind kind);
// The Yes/No box of a question (No the default), as wide as its title.
std::unique_ptr<QMessageBox> kzMakeQuestionBox(const QString &text, const QString &caption);
void kzInstallLongWorkDialog();
void kzInstallWindowCaptions();

// Chinese (China) whatever the system's locale says: the default locale (month
// and day names of calendars, numbers) and Qt's own texts (standard buttons,
// file and print dialogs, context menus) from qtbase_zh_CN. False, with a line
// in the log, when Qt's Chinese texts are not installed.
bool kzInstallChineseLocale();
