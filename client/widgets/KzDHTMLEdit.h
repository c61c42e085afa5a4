#pragma once

#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QFontComboBox;
class QToolBar;

// The rich-text area of the HTML editor: images and style sheets come only
// from the page's folder and from files inserted in this session; copying
// out is refused when the embedding window forbids it.
class TKzDHTMLTextArea : public QTextEdit
{
    Q_OBJECT

public:
    using QTextEdit::QTextEdit;
    QString folder;         // canonical folder of the page loaded ("" none)
    QSet<QString> inserted; // canonical paths inserted in this session
    bool canCopy = true;

    // Whether a local file may be shown or shipped with the page.
    bool isOwnFile(const QString &canonicalPath) const;
    QVariant loadResource(int type, const QUrl &name) override;

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

// An HTML editor: a toolbar over a rich-text area. It loads a page from a
// file (HtmlFile), shows its state at the caret on the toolbar, and gives
// back the edited page with the local files it refers to (GetHtml). Only
// files inserted through the editor in this session and files in the folder
// of the loaded page go with the page; other local references are removed
// and named in one notice, and remote ones (any scheme but file:) are left
// as they are.
class TKzDHTMLEdit : public QWidget
{
    Q_OBJECT

public:
    explicit TKzDHTMLEdit(QWidget *parent = nullptr);

    // The default document text, built at creation.
    const QString &DefaultHtml() const { return m_defaultHtml; }

    QString HtmlFile() const { return m_htmlFile; }
    // Loads the file ("about:blank" clears); the page is decoded with
    // CurrentCharset when set, else with the charset its meta names.
    void setHtmlFile(const QString &file);

    QString CurrentCharset() const { return m_charset; }
    // Decodes the loaded page's bytes again with the charset.
    void setCurrentCharset(const QString &charset);

    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Whether Ctrl+C may copy out of the editor; when off it empties the
    // clipboard instead.
    bool IsCanCopy() const { return m_area->canCopy; }
    void setIsCanCopy(bool canCopy) { m_area->canCopy = canCopy; }

    // The text the embedding window keeps with the editor.
    QString HTML_ID;

    // Changed since the last load.
    bool Modified() const;

    // The page as UTF-8 HTML (saying so), local references rewritten to bare
    // file names; Files receives the full paths of the files that go with it.
    // KzError "文件%s不存在,请检查!" for an own file that is missing.
    QString GetHtml(QStringList &Files);

    // Inserts an image file at the caret; it goes with the page.
    void insertImageFile(const QString &path);

    TKzDHTMLTextArea *Editor() const { return m_area; }
    QToolBar *ToolBar() const { return m_toolbar; }
    QAction *Action(const QString &name) const;

    // Tests and scripted runs choose the image file instead of the dialog.
    using FilePicker = std::function<QString()>;
    static void setImagePicker(FilePicker picker);
    // Tests act in the table dialog instead of its modal loop.
    using TableRunner = std::function<void(class TMailTableForm &dialog)>;
    static void setTableRunner(TableRunner runner);
    // Tests act in the music dialog instead of its modal loop.
    using MusicRunner = std::function<void(class TMusicForm &dialog)>;
    static void setMusicRunner(MusicRunner runner);
    // Tests choose colours (invalid: cancelled) and link addresses (empty:
    // cancelled) instead of the dialogs.
    using ColorPicker = std::function<QColor(const QColor &initial)>;
    static void setColorPicker(ColorPicker picker);
    using TextPicker = std::function<QString()>;
    static void setLinkPicker(TextPicker picker);

    // The font, size and paragraph lists of the toolbar.
    QFontComboBox *HtmlFontName = nullptr;
    QComboBox *HtmlFontSize = nullptr;
    QComboBox *HtmlFormatBlock = nullptr;
    // Without action; the knowledge base hides it.
    QComboBox *cbCharset = nullptr;

    // Kept beside the document, which cannot hold them: the page's
    // background picture and background sound (its loop value, "-1" for
    // looping); empty when the page has none.
    QString BackgroundImage() const { return m_background; }
    QString BackgroundSound() const { return m_sound; }
    QString BackgroundSoundLoop() const { return m_soundLoop; }

    // The HTML font sizes 1 to 7 in points ("8" is taken as 7).
    static int pointSizeOfHtmlSize(int htmlSize);

private:
    // The bare name a local picture goes with the page under (its path added
    // to Files), or "" for a stranger's file (named in `foreign`).
    QString localize(const QString &src, QStringList &Files, QStringList &foreign) const;
    void buildToolbar();
    void buildLists();
    void applyFormatBlock(int entry);
    void insertLink();
    void chooseMusic();
    void chooseBackground();
    void readKeptParts(const QString &page);
    // The kept parts written into the page's body tag, their local files
    // going with the page as the pictures do.
    QString withKeptParts(const QString &page, QStringList &Files, QStringList &foreign) const;
    void updateToolbarState();
    void render();

    QToolBar *m_toolbar = nullptr;
    TKzDHTMLTextArea *m_area = nullptr;
    QString m_defaultHtml;
    QString m_htmlFile;
    QString m_charset;
    QByteArray m_bytes;
    bool m_readOnly = false;
    QString m_background;
    QString m_sound;
    QString m_soundLoop;
};
