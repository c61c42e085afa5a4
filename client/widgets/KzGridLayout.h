#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The stored arrangement of a grid's columns: what a user changes and the
// client keeps between runs. Filter and summaries are never part of it.
// Byte format: docs/grid-layout-format.md.
struct KzGridLayoutColumn
{
    QString name;     // the column's component name
    int position = 0; // visual position among the stored columns
    int width = 0;
    bool visible = true;
    int sortIndex = -1;
    bool descending = false;
    int groupIndex = -1;
    friend bool operator==(const KzGridLayoutColumn &, const KzGridLayoutColumn &) = default;
};

struct KzGridLayoutData
{
    QList<KzGridLayoutColumn> columns;
};

QByteArray kzWriteGridLayout(const KzGridLayoutData &layout);
// Reads layout bytes; KzError with the UI text "KzGrid_LayoutDamaged" for
// bytes that are not a layout of a version this program reads.
KzGridLayoutData kzReadGridLayout(const QByteArray &bytes);
