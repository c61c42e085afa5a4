#pragma once

#include <QString>
#include <QStringList>

#include "client/core/DM_Root.h"
#include "common/dataset/KzDataSet.h"

// The knowledge base: categories and articles, each an HTML page with its
// pictures and other attachments, kept in the document store's tables
// (Folder_Type 2). Loads, shows, saves, moves, deletes and searches items.
// One instance, "InfoManagerDMForm".
class TInfoManagerDMForm : public TDM_RootForm
{
    Q_OBJECT

public:
    explicit TInfoManagerDMForm(QObject *owner = nullptr);

    static inline const QString kRootKey = QStringLiteral("ftInfoRoot");
    static inline const QString kFolderKind = QStringLiteral("Info_Folder");
    static inline const QString kArticleKind = QStringLiteral("Info_Article");

    // The items shown: all of them, or those a search found.
    KzDataSet FolderDataSet;
    void InitData() override;
    // Every item's folder row, whatever FolderDataSet holds.
    KzDataPacket AllItems();
    // The items whose title or page contains the trimmed keyword; all of
    // them for an empty one.
    void InitDataEx(const QString &kw);

    // The item's page written as UTF-8 (saying so) with its attachments into
    // a fresh owner-only folder under the temp folder; the page's path, or
    // "" for an item without a page (the root).
    QString WritePage(const QString &key);
    // The item's title ("" when there is none).
    QString Title(const QString &key);
    int AttachmentCount(const QString &key);

    // A new item's page: an empty paragraph, UTF-8.
    static QString NewItemPage();

    // Saves an item in one unit: its row, its page row and its attachments
    // (those listed replace all it had). A new item (no row yet) is stored
    // under `parent` with the kind; the key, or "" when nothing was saved.
    QString SaveItem(const QString &key, const QString &parent, const QString &kind, const QString &title,
                     const QString &html, const QStringList &files);
    // Deletes the item with everything below it as the database holds it.
    void DeleteItem(const QString &key);
    // Moves the item under the category `parent` (kRootKey: the top); false
    // after a message when that is the item itself or lies below it.
    bool MoveItem(const QString &key, const QString &parent);
};
