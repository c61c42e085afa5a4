#pragma once

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QSplitter>
#include <QStringList>
#include <QWidget>

// What a user sees of an office list window, as text a test compares: the
// rows of its layout top to bottom (the filter row's boxes left to right,
// the splitter's panes top to bottom) and each menu's items in order ("-" a
// separator), by object name and caption.
inline QStringList kzOfficeWindowShape(QWidget *window)
{
    QStringList rows;
    QLayout *top = window->layout();
    for (int i = 0; top && i < top->count(); ++i) {
        QStringList names;
        if (QLayout *row = top->itemAt(i)->layout()) {
            for (int j = 0; j < row->count(); ++j)
                if (QWidget *w = row->itemAt(j)->widget())
                    names << w->objectName();
        } else if (auto *splitter = qobject_cast<QSplitter *>(top->itemAt(i)->widget())) {
            for (int j = 0; j < splitter->count(); ++j)
                names << splitter->widget(j)->objectName();
        }
        rows << names.join(QLatin1Char(' '));
    }
    return rows;
}

inline QStringList kzOfficeMenuShape(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-")
                                        : action->objectName() + QLatin1Char('=') + action->text());
    return items;
}
