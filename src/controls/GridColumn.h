#pragma once
#include <QString>
#include <Qt>
#include <utility>

// What a grid column holds. Auto takes the type of the first value that is not NULL.
enum class GridType { Auto, Text, Integer, Money, Double, Date, DateTime, Time, Flag };

// What the footer row shows under a column.
enum class GridFooter {
    None,
    Sum,    // sum of the rows the filter leaves (NULLs skipped), in the column's display format
    Count,  // number of rows the filter leaves
    Text,   // footerText as it stands ("합계", "소계")
};

// One column of a grid: the field it shows, its title and how its values look.
struct GridColumn {
    QString field;             // data set field name (compared without regard to case)
    QString title;             // "입금액 | 현금": a group title over the column title
    GridType type = GridType::Auto;
    // Display format in the data sets' notation: "##,###,##0", ",0", "0.00" for numbers;
    // "yyyy-MM-dd hh:mm:ss", "yyyy.mm.dd hh:mm:ss", "mm.dd hh:mm:ss" for dates and times.
    // Empty: money grouped in thousands, other numbers plain, dates by the process formats.
    QString format;
    Qt::Alignment alignment;   // empty: numbers right, flags centred, the rest left
    int width = 0;             // pixels; 0 chooses by type and title
    bool visible = true;       // shown when the data is first shown; the user may change it
    bool neverShown = false;   // fetched for the window's use, never shown (not even by "show all")
    bool editable = false;     // flags only: the check box may be toggled in the grid
    bool sortable = true;      // a click on the title sorts by it
    GridFooter footer = GridFooter::None;
    QString footerText;

    GridColumn() = default;
    GridColumn(QString fieldName, QString titleText, GridType t = GridType::Auto, QString fmt = {})
        : field(std::move(fieldName)), title(std::move(titleText)), type(t), format(std::move(fmt)) {}

    // "입금액 | 현금" → "입금액" and "현금"; a title without "|" has no group.
    QString groupTitle() const;
    QString leafTitle() const;

    static bool isNumeric(GridType t) { return t == GridType::Integer || t == GridType::Money || t == GridType::Double; }
    Qt::Alignment effectiveAlignment() const;
};
