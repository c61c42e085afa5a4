#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The areas by which the UI-text editor groups the texts: a tree that
// follows the client's modules, windows and dialogs. Each area has a caption
// key ("CustomFieldManagerForm_" + its name), a default caption and a key
// list: items separated by "," that are whole keys or key prefixes closed by
// "*". Fixed data of the program.
struct KzUiTextArea
{
    QString name;
    QString parent; // empty for the root
    QString defaultCaption;
    // The area's own list (a leaf's; empty for a parent).
    QString ownList;
};

// Every area in tree order (a parent before its children, children in order).
const QList<KzUiTextArea> &kzUiTextAreas();
// The caption key of an area.
QString kzUiTextAreaCaptionKey(const QString &area);
// The key list an area selects with (a parent joins its children's as its
// rules say); empty for the root and for a name that is no area.
QString kzUiTextAreaKeyList(const QString &area);
// Adds `more` behind `list` with a "," (an empty one changes nothing).
void kzAppendKeyList(QString &list, const QString &more);
// Whether a key list shows the key: case-sensitive, "X*" by prefix, an empty
// list shows every key.
bool kzKeyListMatches(const QString &list, const QString &key);
