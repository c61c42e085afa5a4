#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The areas by which the UI-text editor groups the texts: a tree that
// follows the client's modules, windows and dialogs. Each area has a caption
// key ("CustomFieldManagerForm_" + its name), a default caption (that key's
// default text) and a key list: items separated by "," that are whole keys
// or key prefixes closed by "*". Fixed data of the program, read from the
// built-in resource folder ":/kz/uitextareas".
struct KzUiTextArea
{
    QString name;
    QString parent; // empty for the root
    QString defaultCaption;
    // The list the area selects with: a leaf's own, a parent's joined from its
    // areas' lists as its row says; empty for the root.
    QString keyList;
};

// Every area in tree order (a parent before its children, children in order).
// Throws KzError when the built-in table is malformed.
const QList<KzUiTextArea> &kzUiTextAreas();
// Reads area tables given as (source name, text) pairs, one after the other;
// throws KzError "<source>:<line>: <reason>" at the first malformed row.
QList<KzUiTextArea> kzParseUiTextAreas(const QList<QPair<QString, QString>> &files);
// The caption key of an area.
QString kzUiTextAreaCaptionKey(const QString &area);
// The key list an area selects with; empty for the root and for a name that
// is no area.
QString kzUiTextAreaKeyList(const QString &area);
// Adds `more` behind `list` with a "," (an empty one changes nothing).
void kzAppendKeyList(QString &list, const QString &more);
// Whether a key list shows the key: case-sensitive, "X*" by prefix, an empty
// list shows every key.
bool kzKeyListMatches(const QString &list, const QString &key);
