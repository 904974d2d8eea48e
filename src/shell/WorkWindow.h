#pragma once
#include <QtGlobal>
#include <optional>

// What the navigation hub may ask of a window it opened, besides its arguments (shell/WindowArgs.h),
// which a window receives at creation and applies to its own controls. A window implements it next
// to its widget base class; the hub finds it with dynamic_cast, never by control or slot names.
class TWorkWindow {
public:
    virtual ~TWorkWindow() = default;

    // The operator's grade (1 master, 2 staff, 3 nobody): once when the hub opened the window for
    // a record that exists, and again after every new login while it stays open. Grade-bound
    // controls follow the rules of shell/Rights.h (delete buttons: Rights::MayDeleteRecords).
    virtual void ApplyGrade(qint32 level) { Q_UNUSED(level) }

    // A window that picks a record (customer search, supplier choice): the chosen record's key
    // once it closed with OK; nothing when no row was chosen.
    virtual std::optional<qint64> ChosenKey() const { return std::nullopt; }
};
