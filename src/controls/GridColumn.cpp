/*
 * Splits a title at its first "|" into a trimmed group part and a trimmed leaf part, and picks the
 * alignment: the column's own if set, otherwise one chosen by type.
 */
#include "controls/GridColumn.h"

QString GridColumn::groupTitle() const
{
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? QString() : title.left(bar).trimmed();
}

QString GridColumn::leafTitle() const
{
    const qsizetype bar = title.indexOf(u'|');
    // Without a bar the whole title is the leaf, left untrimmed.
    return bar < 0 ? title : title.mid(bar + 1).trimmed();
}

Qt::Alignment GridColumn::effectiveAlignment() const
{
    if (alignment)
        return alignment;
    if (isNumeric(type))
        return Qt::AlignRight | Qt::AlignVCenter;
    if (type == GridType::Flag)
        return Qt::AlignCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}
