/*
 * Shows a read-only table over a GridModel through a GridProxy, with a custom header and delegate,
 * and a footer strip drawn in a bottom margin kept free under the viewport. The widths_ and
 * lastVisible_ vectors mirror the last shown width and the model's last applied visibility of each
 * column. With them, hidden columns keep their width, and model changes touch only the columns
 * that changed. A proxy reset is bracketed by onAboutToReset, which takes a snapshot of the column
 * layout, and onReset. onReset applies that snapshot again only when the model reports the same
 * column-set generation, and otherwise falls back to the model's defaults. Layouts pass through
 * columnLayout and applyColumnLayout, keyed by field name, and are stored in an ini section
 * through GridLayoutStore.
 */
#include "controls/GridView.h"

#include "app/ConfigFiles.h"
#include "app/ErrorDisplay.h"
#include "app/IniFile.h"
#include "controls/GridDelegate.h"
#include "controls/GridHeader.h"
#include "controls/GridModel.h"

#include <QPainter>

namespace {

// The footer row under the rows, cell by cell under the column titles.
class GridFooterBar : public QWidget {
public:
    GridFooterBar(GridView* view, QWidget* parent) : QWidget(parent), view_(view)
    {
        setObjectName(QStringLiteral("gridFooter"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    // Walks the header in visual order, so footer cells follow moved sections. Hidden sections and
    // cells wholly outside the bar are skipped. Each visible cell gets a frame even when it has no
    // footer text.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QHeaderView* header = view_->horizontalHeader();
        const GridProxy* proxy = view_->proxy();
        const GridModel* model = view_->gridModel();
        if (!model)
            return;
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        const QColor line = palette().color(QPalette::Mid);
        for (int v = 0; v < header->count(); ++v) {
            const int l = header->logicalIndex(v);
            if (header->isSectionHidden(l))
                continue;
            const QRect cell(header->sectionViewportPosition(l), 0, header->sectionSize(l), height());
            if (cell.right() < 0 || cell.left() > width())
                continue;
            p.setPen(line);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            const QString text = proxy->footerText(l);
            if (text.isEmpty())
                continue;
            const GridColumn& c = model->column(l);
            // A scratch column carries the configured alignment and the model's resolved type, so
            // effectiveAlignment decides from the type the cells actually hold. A Text footer
            // overrides this with centring.
            GridColumn typed;
            typed.alignment = c.alignment;
            typed.type = model->columnType(l);
            Qt::Alignment align = typed.effectiveAlignment();
            if (c.footer == GridFooter::Text)
                align = Qt::AlignCenter;
            p.setPen(palette().color(QPalette::ButtonText));
            // Left elision keeps the end of a long value visible. The width minus 8 matches the
            // 4-pixel insets on each side.
            p.drawText(cell.adjusted(4, 0, -4, 0), int(align | Qt::AlignVCenter),
                       fontMetrics().elidedText(text, Qt::ElideLeft, cell.width() - 8));
        }
    }

private:
    GridView* view_;
};

} // namespace

GridView::GridView(QWidget* parent) : QTableView(parent)
{
    footer_ = new GridFooterBar(this, this);
    footer_->hide();
    // The proxy is created after the footer; updateGeometries can run while proxy_ is still null
    // and returns early then.
    proxy_ = new GridProxy(this);
    header_ = new GridHeader(this);
    header_->setProxy(proxy_);
    setHorizontalHeader(header_);
    delegate_ = new GridDelegate(this);
    setItemDelegate(delegate_);
    QTableView::setModel(proxy_);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed row heights: the view never measures 100,000 rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    connect(header_, &GridHeader::titleClicked, proxy_, &GridProxy::toggleSort);
    // Only positive sizes are recorded. Hiding a section resizes it to 0, so skipping that keeps
    // its last shown width for savedColumnWidth and showHiddenColumns.
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical >= 0 && size > 0) {
            if (size_t(logical) >= widths_.size())
                widths_.resize(size_t(logical) + 1, 0);
            widths_[size_t(logical)] = size;
        }
        footer_->update();
        // Hiding the last column of a group drops the band; the header marks a section hidden
        // only after resizing it, so look once it is done.
        QMetaObject::invokeMethod(this, &GridView::fitHeaderHeight, Qt::QueuedConnection);
    });
    connect(proxy_, &QAbstractItemModel::headerDataChanged, this, &GridView::fitHeaderHeight);
    connect(header_, &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
    connect(proxy_, &GridProxy::footerChanged, footer_, qOverload<>(&QWidget::update));
    connect(proxy_, &QAbstractItemModel::modelAboutToBeReset, this, &GridView::onAboutToReset);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &GridView::onReset);
    // Inserted columns are treated like a reset. keep_ is false outside a reset bracket, so the
    // model's defaults are applied again.
    connect(proxy_, &QAbstractItemModel::columnsInserted, this, &GridView::onReset);
}

GridView::~GridView() = default;

void GridView::setGridModel(GridModel* model)
{
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    // No layout carries over from another model: the proxy's reset runs without one.
    model_ = nullptr;
    keep_ = false;
    proxy_->setGridModel(model);
    model_ = model;
    if (model)
        connect(model, &GridModel::columnsChangedInPlace, this, &GridView::syncColumnSettings);
    // The proxy's own reset ran while model_ was null and sized everything to zero columns; this
    // second pass applies the new model's defaults.
    onReset();
}

int GridView::sourceRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= proxy_->rowCount())
        return -1;
    return proxy_->sourceRow(viewRow);
}

int GridView::currentSourceRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? proxy_->mapToSource(i).row() : -1;
}

bool GridView::setCurrentSourceRow(int row)
{
    if (!model_ || row < 0 || row >= model_->rowCount())
        return false;
    // The current column is kept when there is one, else the leftmost visual column is used; qMax
    // keeps the column non-negative.
    const int column = qMax(0, currentIndex().isValid() ? currentIndex().column() : header_->logicalIndex(0));
    const QModelIndex i = proxy_->mapFromSource(model_->index(row, column));
    // An invalid proxy index means the filter hides this source row.
    if (!i.isValid())
        return false;
    setCurrentIndex(i);
    scrollTo(i);
    return true;
}

void GridView::setFilterRowVisible(bool on)
{
    header_->setFilterRowVisible(on);
    updateGeometries();
}

bool GridView::filterRowVisible() const
{
    return header_->filterRowVisible();
}

bool GridView::footerVisible() const
{
    return proxy_->hasFooter();
}

QWidget* GridView::footerWidget() const
{
    return footer_;
}

int GridView::footerHeight() const
{
    // The footer is one row tall plus 2 pixels, e.g. 22 for 20-pixel rows. 0 hides the bar and
    // removes the bottom margin.
    return footerVisible() ? verticalHeader()->defaultSectionSize() + 2 : 0;
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    if (!proxy_)
        return;  // still being built
    const QMargins m = viewportMargins();
    const int fh = footerHeight();
    // The bottom viewport margin reserves the strip the footer occupies, so rows never scroll
    // under it.
    if (m.bottom() != fh)
        setViewportMargins(m.left(), m.top(), m.right(), fh);
    placeFooter();
}

void GridView::fitHeaderHeight()
{
    // A relayout happens only when the header's height no longer matches its size hint, as when
    // the filter row or a title band appears or goes.
    if (header_->isVisible() && header_->height() != header_->sizeHint().height())
        updateGeometries();
}

void GridView::placeFooter()
{
    const int fh = footerHeight();
    footer_->setVisible(fh > 0);
    if (fh > 0) {
        const QRect vp = viewport()->geometry();
        // The bar sits in the reserved margin just below the viewport and spans its width, so its
        // cells line up with sectionViewportPosition.
        footer_->setGeometry(vp.x(), vp.bottom() + 1, vp.width(), fh);
        footer_->update();
    }
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves footer cells; vertical scrolling leaves them where they are.
    if (dx != 0)
        footer_->update();
}

void GridView::onAboutToReset()
{
    // A reload of the same columns keeps what the user did with them.
    keep_ = model_ && model_->columnCount() > 0;
    if (keep_) {
        // The snapshot and the generation are compared in onReset to tell a reload of the same
        // columns from a new column set.
        kept_ = columnLayout();
        keptGeneration_ = model_->columnSetGeneration();
    }
}

void GridView::onReset()
{
    const int n = model_ ? model_->columnCount() : 0;
    widths_.resize(size_t(n), 0);
    // Defaults go first: they put sections back in model order and give model widths and
    // visibility to columns the snapshot lacks. The snapshot follows. The proxy's sort keys are
    // read before and set again after, so the sort in force wins over the one saved in kept_.
    if (keep_ && model_ && model_->columnSetGeneration() == keptGeneration_) {
        keep_ = false;
        applyColumnDefaults();
        const QList<GridSortKey> keys = proxy_->sortKeys();
        applyColumnLayout(kept_);
        proxy_->setSortKeys(keys);
    } else {
        keep_ = false;
        // A new column set forgets every remembered width, so widths come from the model's width
        // or defaultWidth.
        std::fill(widths_.begin(), widths_.end(), 0);
        applyColumnDefaults();
    }
    updateGeometries();
    viewport()->update();
}

int GridView::defaultWidth(int column) const
{
    const GridColumn& c = model_->column(column);
    // Takes the wider of a per-type width and the title plus 24 pixels. For example, an Integer
    // column with a 60-pixel title gets max(70, 84) = 84. Date and time widths are measured on a
    // zero-filled sample in the view's font, plus 12.
    int typeWidth = 100;
    switch (model_->columnType(column)) {
    case GridType::Integer:
        typeWidth = 70;
        break;
    case GridType::Money:
    case GridType::Double:
        typeWidth = 90;
        break;
    case GridType::Date:
        typeWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12;
        break;
    case GridType::DateTime:
        typeWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12;
        break;
    case GridType::Time:
        typeWidth = fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 12;
        break;
    case GridType::Flag:
        typeWidth = 40;
        break;
    default:
        break;
    }
    const int titleWidth = header_->fontMetrics().horizontalAdvance(c.leafTitle()) + 24;
    return qMax(typeWidth, titleWidth);
}

void GridView::applyColumnDefaults()
{
    if (!model_)
        return;
    const int n = model_->columnCount();
    // Each column's model visibility is recorded here so syncColumnSettings can tell later which
    // ones the model changed.
    lastVisible_.assign(size_t(n), 1);
    for (int c = 0; c < n; ++c) {
        if (header_->visualIndex(c) != c)
            header_->moveSection(header_->visualIndex(c), c);  // the model's order
    }
    for (int c = 0; c < n; ++c) {
        const GridColumn& col = model_->column(c);
        const int w = col.width > 0 ? col.width : defaultWidth(c);
        header_->resizeSection(c, w);
        widths_[size_t(c)] = w;
        setColumnHidden(c, !col.visible || col.neverShown);
        lastVisible_[size_t(c)] = col.visible ? 1 : 0;
    }
}

void GridView::syncColumnSettings()
{
    if (!model_)
        return;
    const int n = model_->columnCount();
    lastVisible_.resize(size_t(n), 1);
    // Only columns whose model visibility changed since the last pass are shown or hidden, so a
    // column the user hid or showed by hand keeps that state. neverShown columns are hidden on
    // every pass.
    for (int c = 0; c < n; ++c) {
        const GridColumn& col = model_->column(c);
        if (col.neverShown) {
            setColumnHidden(c, true);
        } else if ((col.visible ? 1 : 0) != lastVisible_[size_t(c)]) {
            setColumnHidden(c, !col.visible);
        }
        lastVisible_[size_t(c)] = col.visible ? 1 : 0;
    }
    header_->updateGeometry();
    header_->viewport()->update();
    updateGeometries();
}

void GridView::hideCurrentColumn()
{
    if (!model_)
        return;
    const QModelIndex cur = currentIndex();
    const int column = cur.isValid() ? cur.column() : -1;
    if (column < 0 || isColumnHidden(column))
        return;
    setColumnHidden(column, true);
    int target = -1;
    // Looks first for the nearest shown column to the left in visual order, else for the first
    // shown one. With visual order A B C and B already hidden, hiding A makes C current.
    for (int v = header_->visualIndex(column) - 1; v >= 0 && target < 0; --v) {
        if (!header_->isSectionHidden(header_->logicalIndex(v)))
            target = header_->logicalIndex(v);
    }
    for (int v = 0; v < header_->count() && target < 0; ++v) {
        if (!header_->isSectionHidden(header_->logicalIndex(v)))
            target = header_->logicalIndex(v);
    }
    // When every column is now hidden, the current index stays as it was.
    if (target >= 0)
        setCurrentIndex(proxy_->index(cur.row(), target));
}

void GridView::showHiddenColumns()
{
    if (!model_)
        return;
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (!model_->column(c).neverShown && isColumnHidden(c)) {
            setColumnHidden(c, false);
            // A section shown again with no size gets the width remembered for it.
            if (header_->sectionSize(c) <= 0)
                header_->resizeSection(c, savedColumnWidth(c));
        }
    }
}

int GridView::savedColumnWidth(int column) const
{
    // Fallbacks in order: the live size of a shown section, then the last positive width seen,
    // then defaultWidth.
    if (column < 0 || !model_ || column >= model_->columnCount())
        return 0;
    if (!header_->isSectionHidden(column) && header_->sectionSize(column) > 0)
        return header_->sectionSize(column);
    if (size_t(column) < widths_.size() && widths_[size_t(column)] > 0)
        return widths_[size_t(column)];
    return defaultWidth(column);
}

GridLayout GridView::columnLayout() const
{
    GridLayout layout;
    if (!model_)
        return layout;
    // Columns are listed in visual order with their field names. Sort keys are also stored by
    // field, so the layout survives columns being added or reordered in the model.
    for (int v = 0; v < header_->count(); ++v) {
        const int l = header_->logicalIndex(v);
        if (l < 0 || l >= model_->columnCount())
            continue;
        layout.columns.append({model_->column(l).field, savedColumnWidth(l), !header_->isSectionHidden(l)});
    }
    for (const GridSortKey& k : proxy_->sortKeys())
        layout.sort.append({model_->column(k.column).field, k.order == Qt::DescendingOrder});
    return layout;
}

void GridView::applyColumnLayout(const GridLayout& layout)
{
    if (!model_)
        return;
    const int n = model_->columnCount();
    std::vector<int> order;
    std::vector<bool> placed(size_t(n), false);
    // Widths under 8 leave the column's current width. Larger ones are capped, e.g. 5000 becomes
    // 4000.
    constexpr int kMinWidth = 8;
    constexpr int kMaxWidth = 4000;
    for (const GridLayout::Column& entry : layout.columns) {
        const int c = model_->columnIndex(entry.field);
        // Fields no longer in the model and repeated fields are skipped; the first entry for a
        // field wins.
        if (c < 0 || placed[size_t(c)])
            continue;
        placed[size_t(c)] = true;
        order.push_back(c);
        if (entry.width >= kMinWidth) {
            const int w = qMin(entry.width, kMaxWidth);
            header_->resizeSection(c, w);  // kept for later when the section is hidden
            widths_[size_t(c)] = w;
        }
        setColumnHidden(c, !entry.visible || model_->column(c).neverShown);
    }
    if (order.empty() && !layout.columns.isEmpty())
        return;  // nothing of the layout fits these columns
    // Columns the layout does not know go right after the column before them in the model.
    for (int c = 0; c < n; ++c) {
        if (placed[size_t(c)])
            continue;
        // Example: with model columns 0 to 3 and a layout of [2, 0], column 1 follows 0, giving
        // [2, 0, 1]. Column 3 follows 2, giving [2, 3, 0, 1]. A column with no earlier placed
        // column goes first.
        auto at = order.begin();
        for (int p = c - 1; p >= 0; --p) {
            const auto found = std::find(order.begin(), order.end(), p);
            if (found != order.end()) {
                at = found + 1;
                break;
            }
        }
        order.insert(at, c);
        placed[size_t(c)] = true;
    }
    // Moving each column into its slot from left to right never disturbs slots already filled,
    // because every move comes from a later visual position.
    for (size_t v = 0; v < order.size(); ++v) {
        const int from = header_->visualIndex(order[v]);
        if (from != int(v))
            header_->moveSection(from, int(v));
    }
    // Sort marks on unknown fields are dropped; an empty result clears sorting.
    QList<GridSortKey> keys;
    for (const GridLayout::SortMark& s : layout.sort) {
        const int c = model_->columnIndex(s.field);
        if (c >= 0)
            keys.append({c, s.descending ? Qt::DescendingOrder : Qt::AscendingOrder});
    }
    proxy_->setSortKeys(keys);
    header_->viewport()->update();
    footer_->update();
}

bool GridView::saveLayout(IniFile& ini, const QString& section) const
{
    return GridLayoutStore::write(ini, section, columnLayout());
}

bool GridView::restoreLayout(const IniFile& ini, const QString& section)
{
    // Without the file nothing is read, and the current layout stays.
    if (!ini.exists())
        return false;
    const std::optional<GridLayout> layout = GridLayoutStore::read(ini, section);
    if (!layout)
        return false;
    applyColumnLayout(*layout);
    return true;
}

bool GridView::saveLayout(const QString& section) const
{
    IniFile ini = ConfigFiles::varenIni();
    const bool ok = saveLayout(ini, section);
    // A layout file that cannot be written is said once per run, not at every window that closes.
    if (const auto f = ini.failureOncePerRun())
        ShowError(*f);
    return ok;
}

bool GridView::restoreLayout(const QString& section)
{
    const IniFile ini = ConfigFiles::varenIni();
    const bool ok = restoreLayout(ini, section);
    // Read failures are reported through the same once-per-run check as write failures.
    if (const auto f = ini.failureOncePerRun())
        ShowError(*f);
    return ok;
}
