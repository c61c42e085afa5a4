#pragma once

#include <QString>

// HTML from outside (a received mail, a knowledge-base page, a stored text)
// is bounded before Qt lays it out. Qt's table layout costs about twice as
// much for every level of nesting (25 nested tables never finish, a few
// thousand overflow the stack), deep nesting of any element costs the square
// of its depth, a word of 100,000 letters without a break costs seconds, and
// a cell padding of some 10^8 pixels loops for ever. So a page goes through
// kzBoundHtml first and the viewer shows what it returns:
//   - the page is written again from its own tokens, so that Qt reads exactly
//     the structure counted here (comments, scripts and stray '<' gone, every
//     element closed explicitly);
//   - an element nested deeper than `maxDepth`, and a table nested deeper
//     than `maxTableDepth` (with its rows and cells; a row becomes a line
//     break), are flattened: their tags are dropped, their text stays;
//   - numbers in layout attributes and styles are cut to `maxNumber`;
//   - a run of more than `longestWord` characters without a place to break
//     gets a zero-width space;
//   - a page longer than `maxCharacters`, or whose layout would cost more
//     than `layoutBudget` (a character counts 1, a tag 16, a cell 48 and a
//     table 64, each doubled for every table around it), is not laid out at
//     all as HTML: it is shown as its text, cut at `maxTextCharacters`.
// The defaults keep the worst page at about a second of layout.
struct KzHtmlBounds
{
    qsizetype maxCharacters = 1024 * 1024;
    qsizetype maxTextCharacters = 512 * 1024;
    int maxDepth = 64;
    int maxTableDepth = 8;
    qint64 layoutBudget = 1000000;
    int maxNumber = 10000;
    int longestWord = 1000;
};

struct KzBoundedHtml
{
    // The page to lay out; empty when asText.
    QString html;
    // True when the page must be shown as plain text (`text`) instead.
    bool asText = false;
    QString text;
    // True when tags beyond a bound were dropped.
    bool flattened = false;
};

KzBoundedHtml kzBoundHtml(const QString &html, const KzHtmlBounds &bounds = KzHtmlBounds());

// The text of a page: tags dropped (a line break for blocks, rows and <br>),
// scripts and styles left out, the common entities decoded, runs of blanks
// collapsed, long words given a place to break as above, cut at
// `maxTextCharacters`. Linear in the page's length whatever its nesting.
QString kzHtmlText(const QString &html, const KzHtmlBounds &bounds = KzHtmlBounds());
