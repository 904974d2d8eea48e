/*
 * Paints a grid's column titles as up to three stacked rows (group band, titles with sort marks,
 * filter row) and turns mouse input into sort requests and filter typing. Titles and group names
 * come from the model's header data. Sort keys and filter texts come from the GridProxy given to
 * setProxy, whose changes trigger repaints. A left press on a sortable title is remembered and
 * emitted as titleClicked on release only if the mouse barely moved. One QLineEdit child, placed
 * over one filter cell at a time, writes each keystroke to the proxy's column filter.
 */
#include "controls/GridHeader.h"

#include "controls/GridModel.h"
#include "controls/GridProxy.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionHeader>

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Titles sort through titleClicked; the base class must not select columns or flip its own
    // single sort indicator.
    setSectionsClickable(false);
    setSortIndicatorShown(false);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);

    // The editor lives on the viewport so its coordinates match sectionViewportPosition; the event
    // filter catches its Escape and Enter keys.
    editor_ = new QLineEdit(viewport());
    editor_->setObjectName(QStringLiteral("edtGridFilter"));
    editor_->setFrame(false);
    editor_->hide();
    editor_->installEventFilter(this);
    // textEdited fires only for typing, so the setText in editFilter loads the current filter
    // without applying it again.
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (proxy_ && editing_ >= 0)
            proxy_->setColumnFilter(editing_, text);
    });
    connect(editor_, &QLineEdit::editingFinished, this, &GridHeader::closeFilterEditor);

    // A group band spans several sections; any change of one of them repaints the whole band.
    auto repaint = [this] {
        viewport()->update();
        placeEditor();
    };
    connect(this, &QHeaderView::sectionResized, this, repaint);
    connect(this, &QHeaderView::sectionMoved, this, repaint);
    connect(this, &QHeaderView::geometriesChanged, this, repaint);
}

void GridHeader::setProxy(GridProxy* proxy)
{
    proxy_ = proxy;
    auto repaint = [this] { viewport()->update(); };
    connect(proxy, &GridProxy::sortKeysChanged, this, repaint);
    connect(proxy, &GridProxy::filtersChanged, this, repaint);
    // Group titles decide bandHeight, so header data changes and model resets may change the
    // header's height.
    connect(proxy, &QAbstractItemModel::headerDataChanged, this, &GridHeader::heightChanged);
    connect(proxy, &QAbstractItemModel::modelReset, this, &GridHeader::heightChanged);
    // The edited column index could be stale after a reset, so the editor closes first.
    connect(proxy, &QAbstractItemModel::modelAboutToBeReset, this, &GridHeader::closeFilterEditor);
}

void GridHeader::heightChanged()
{
    // updateGeometry makes the layout ask sizeHint again for the new number of rows.
    updateGeometry();
    viewport()->update();
}

void GridHeader::setFilterRowVisible(bool on)
{
    if (filterRow_ == on)
        return;
    filterRow_ = on;
    if (!on)
        closeFilterEditor();
    heightChanged();
}

int GridHeader::rowHeight() const
{
    // Adds eight pixels of padding to one line of text, so a 16-pixel font gives 24-pixel rows.
    return fontMetrics().height() + 8;
}

int GridHeader::bandHeight() const
{
    const QAbstractItemModel* m = model();
    if (!m)
        return 0;
    // Any visible section with a non-empty group title gives the whole header a band one row high;
    // hidden sections do not count.
    for (int i = 0; i < count(); ++i) {
        if (!isSectionHidden(i) && !m->headerData(i, Qt::Horizontal, GridModel::GroupTitleRole).toString().isEmpty())
            return rowHeight();
    }
    return 0;
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // With a band, a filter row and 24-pixel rows, the header is 72 pixels high.
    s.setHeight(bandHeight() + rowHeight() + (filterRow_ ? rowHeight() : 0));
    return s;
}

QSize GridHeader::minimumSizeHint() const
{
    QSize s = QHeaderView::minimumSizeHint();
    // The minimum height equals the preferred one, so the rows are never squeezed.
    s.setHeight(sizeHint().height());
    return s;
}

QString GridHeader::groupOf(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, Qt::Horizontal, GridModel::GroupTitleRole).toString() : QString();
}

// Extends from the section across visually adjacent sections with the same group title, skipping
// hidden ones. For example, with A, B, hidden C and D in one group and then E in another, the band
// runs from A's left edge to D's right edge. The rectangle is in viewport coordinates, starting at
// y 0.
QRect GridHeader::groupRect(int logical) const
{
    const QString group = groupOf(logical);
    const int visual = visualIndex(logical);
    int first = logical;
    int last = logical;
    for (int v = visual - 1; v >= 0; --v) {
        const int l = this->logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (groupOf(l) != group)
            break;
        first = l;
    }
    for (int v = visual + 1; v < count(); ++v) {
        const int l = this->logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (groupOf(l) != group)
            break;
        last = l;
    }
    const int x0 = sectionViewportPosition(first);
    const int x1 = sectionViewportPosition(last) + sectionSize(last);
    return QRect(x0, 0, x1 - x0, bandHeight());
}

void GridHeader::drawCell(QPainter* painter, const QRect& rect, int logicalIndex, const QString& text) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text = text;
    opt.textAlignment = Qt::AlignCenter;
    // The style's own indicator stays off; drawSortMark draws a mark for each sort key.
    opt.sortIndicator = QStyleOptionHeader::None;
    opt.position = QStyleOptionHeader::Middle;
    if (isEnabled())
        opt.state |= QStyle::State_Enabled;
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
}

void GridHeader::drawSortMark(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!proxy_)
        return;
    const QList<GridSortKey>& keys = proxy_->sortKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].column != logicalIndex)
            continue;
        // Only the first key for the column is drawn. The triangle is a quarter of the row height,
        // at least 4 pixels, placed 4 pixels from the right edge; ascending points up.
        const int size = qMax(4, rect.height() / 4);
        const int x = rect.right() - size - 4;
        const int y = rect.center().y();
        QPainterPath arrow;
        if (keys[i].order == Qt::AscendingOrder) {
            arrow.moveTo(x, y + size / 2);
            arrow.lineTo(x + size, y + size / 2);
            arrow.lineTo(x + size / 2.0, y - size / 2);
        } else {
            arrow.moveTo(x, y - size / 2);
            arrow.lineTo(x + size, y - size / 2);
            arrow.lineTo(x + size / 2.0, y + size / 2);
        }
        arrow.closeSubpath();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, palette().color(QPalette::ButtonText));
        // The rank (1 for the first key) appears only when more than one key sorts. It sits in a
        // 13-pixel box just left of the triangle, at 70% of the font size and at least 5 points.
        if (keys.size() > 1) {
            QFont f = font();
            f.setPointSizeF(qMax(5.0, f.pointSizeF() * 0.7));
            painter->setFont(f);
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->drawText(QRect(x - 14, rect.top(), 13, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                              QString::number(i + 1));
        }
        painter->restore();
        return;
    }
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    const int rh = rowHeight();
    const int band = bandHeight();
    const QString group = groupOf(logicalIndex);
    QString leaf = model()->headerData(logicalIndex, Qt::Horizontal, GridModel::LeafTitleRole).toString();
    // The display title is used only when there is neither a leaf nor a group title.
    if (leaf.isEmpty() && group.isEmpty())
        leaf = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();

    // Without a group, the title also fills the band's height, so ungrouped columns beside a band
    // reach the top.
    QRect title(rect.x(), rect.y(), rect.width(), band + rh);
    if (!group.isEmpty()) {
        // Each section paints its own slice of the band that spans the whole group.
        painter->save();
        painter->setClipRect(QRect(rect.x(), rect.y(), rect.width(), band), Qt::IntersectClip);
        // The full group rectangle is drawn but clipped to this section, so neighbouring slices
        // join into one cell with the group text centred over the whole span.
        QRect whole = groupRect(logicalIndex);
        whole.moveTop(rect.y());
        drawCell(painter, whole, logicalIndex, group);
        painter->restore();
        title = QRect(rect.x(), rect.y() + band, rect.width(), rh);
    }
    drawCell(painter, title, logicalIndex, leaf);
    drawSortMark(painter, title, logicalIndex);

    if (filterRow_) {
        const QRect cell(rect.x(), rect.y() + band + rh, rect.width(), rh);
        painter->save();
        painter->fillRect(cell, palette().color(QPalette::Base));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
        // The cell shows the stored filter text, elided to fit; the editor covers it while that
        // column is being typed.
        const QString text = proxy_ ? proxy_->columnFilter(logicalIndex) : QString();
        if (!text.isEmpty()) {
            painter->setPen(palette().color(QPalette::Text));
            painter->drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 8));
        }
        painter->restore();
    }
}

// True within the style's grip margin of either edge of the section under the point, where the
// base class resizes rather than sorting.
bool GridHeader::nearHandle(const QPoint& pos) const
{
    const int l = logicalIndexAt(pos);
    if (l < 0)
        return false;
    const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(l);
    const int right = left + sectionSize(l);
    return pos.x() < left + margin || pos.x() > right - margin;
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    pressed_ = -1;
    // A left press in the filter row opens that column's editor and stops there, so the base class
    // neither moves nor resizes from that row.
    if (filterRow_ && pos.y() >= filterTop() && event->button() == Qt::LeftButton) {
        const int l = logicalIndexAt(pos);
        if (l >= 0)
            editFilter(l);
        event->accept();
        return;
    }
    closeFilterEditor();
    const int l = logicalIndexAt(pos);
    const bool onBand = pos.y() < bandHeight() && l >= 0 && !groupOf(l).isEmpty();
    // The logical index is checked against the model's column count before its column description
    // is read.
    const bool sortable = l >= 0 && proxy_ && proxy_->gridModel() && l < proxy_->gridModel()->columnCount() &&
                          proxy_->gridModel()->column(l).sortable;
    // Only the press is remembered here. Presses on the group band or on a resize grip never sort,
    // and the base class still handles column moves and resizing.
    if (event->button() == Qt::LeftButton && sortable && !onBand && !nearHandle(pos)) {
        pressed_ = l;
        pressPos_ = pos;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class runs first to finish any move or resize. A drag of startDragDistance or more,
    // or a release over another section, cancels the sort click, so moving a column does not also
    // sort it.
    QHeaderView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const int l = pressed_;
    pressed_ = -1;
    if (l < 0 || event->button() != Qt::LeftButton)
        return;
    if ((pos - pressPos_).manhattanLength() >= QApplication::startDragDistance() || logicalIndexAt(pos) != l)
        return;
    emit titleClicked(l, event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on a title is two sorting clicks; in the filter row it opens the editor.
    const QPoint pos = event->position().toPoint();
    // The first press already opened the editor, so a double click in the filter row is only
    // accepted.
    if (filterRow_ && pos.y() >= filterTop()) {
        event->accept();
        return;
    }
    if (nearHandle(pos)) {
        QHeaderView::mouseDoubleClickEvent(event);  // fits the column to its contents
        return;
    }
    // Otherwise it is handled as a new press, whose release emits a second titleClicked.
    mousePressEvent(event);
}

void GridHeader::editFilter(int logicalIndex)
{
    // Ignored for an out-of-range column or while the filter row is hidden.
    if (logicalIndex < 0 || logicalIndex >= count() || !filterRow_)
        return;
    editing_ = logicalIndex;
    editor_->setText(proxy_ ? proxy_->columnFilter(logicalIndex) : QString());
    placeEditor();
    editor_->show();
    editor_->setFocus();
}

void GridHeader::closeFilterEditor()
{
    if (!editor_ || editing_ < 0)
        return;
    // editing_ is cleared before hiding, so a nested call, for example from editingFinished when
    // the editor loses focus, returns at the guard.
    editing_ = -1;
    editor_->hide();
    viewport()->update();
}

void GridHeader::placeEditor()
{
    if (editing_ < 0 || !editor_)
        return;
    // A column that disappeared or was hidden ends the editing, rather than leaving the editor
    // over the wrong cell.
    if (editing_ >= count() || isSectionHidden(editing_)) {
        closeFilterEditor();
        return;
    }
    // The editor sits one pixel inside the filter cell on each side, so the cell's border stays
    // visible.
    editor_->setGeometry(sectionViewportPosition(editing_) + 1, filterTop() + 1, sectionSize(editing_) - 2,
                         rowHeight() - 2);
}

bool GridHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        // Escape, Return and Enter all close the editor and are consumed. Escape does not restore
        // the earlier text, since each keystroke was already applied to the filter.
        if (ke->key() == Qt::Key_Escape || ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            closeFilterEditor();
            if (parentWidget())
                parentWidget()->setFocus();
            return true;
        }
    }
    return QHeaderView::eventFilter(watched, event);
}
