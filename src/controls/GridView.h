#pragma once
#include "controls/GridLayoutStore.h"
#include "controls/GridProxy.h"

#include <QTableView>
#include <vector>

class GridDelegate;
class GridHeader;
class GridModel;
class IniFile;

// The data grid of the windows: a read-only table over a GridModel with two-level titles, sorting
// by clicking titles (Ctrl/Shift-click adds a column), a filter row, a footer row with sums, and
// column layouts kept in varenstd.ini. model() is the GridProxy, so anything that walks a
// QTableView (export, printing) sees the rows as shown and the titles.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    void setGridModel(GridModel* model);
    GridModel* gridModel() const { return model_; }
    GridProxy* proxy() const { return proxy_; }
    GridHeader* gridHeader() const { return header_; }

    // Source row of a view row, and of the current row (-1 when none).
    int sourceRow(int viewRow) const;
    int currentSourceRow() const;
    // Makes the view row showing this source row current (false when the filter hides it).
    bool setCurrentSourceRow(int sourceRow);

    void setFilterRowVisible(bool on);
    bool filterRowVisible() const;
    void setColumnFilter(int column, const QString& text) { proxy_->setColumnFilter(column, text); }
    void clearFilters() { proxy_->clearFilters(); }

    // Shown when any column has a footer.
    bool footerVisible() const;
    QWidget* footerWidget() const;

    void setSortKeys(const QList<GridSortKey>& keys) { proxy_->setSortKeys(keys); }
    void clearSort() { proxy_->clearSort(); }

    // "필드 감추기": hides the current column; the current cell moves to the nearest shown column
    // on its left, or to the first shown one.
    void hideCurrentColumn();
    // "숨긴 필드 보기": shows every hidden column except those never shown.
    void showHiddenColumns();
    // Width of a column as the user left it, hidden or not.
    int savedColumnWidth(int column) const;

    GridLayout columnLayout() const;
    // Columns of the layout that no longer exist are skipped; columns missing from it keep their
    // place after the column that precedes them in the model.
    void applyColumnLayout(const GridLayout& layout);
    // varenstd.ini (ConfigFiles::varenIni()). restore: false when the file or the section is missing.
    bool saveLayout(const QString& section) const;
    bool restoreLayout(const QString& section);
    bool saveLayout(IniFile& ini, const QString& section) const;
    bool restoreLayout(const IniFile& ini, const QString& section);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void onAboutToReset();
    void onReset();
    void applyColumnDefaults();
    void syncColumnSettings();
    int defaultWidth(int column) const;
    int footerHeight() const;
    void placeFooter();
    void fitHeaderHeight();

    GridModel* model_ = nullptr;
    GridProxy* proxy_ = nullptr;
    GridHeader* header_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    QWidget* footer_ = nullptr;
    std::vector<int> widths_;        // by column: the last width shown
    std::vector<char> lastVisible_;  // by column: the model's visibility last applied
    GridLayout kept_;                // the layout across a reload of the same columns
    quint64 keptGeneration_ = 0;
    bool keep_ = false;
};
