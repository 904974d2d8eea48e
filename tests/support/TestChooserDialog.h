#pragma once
#include "shell/WorkWindow.h"

#include <QDialog>
#include <optional>

// A stand-in for a modal window that picks a record (customer search, supplier choice): as soon as
// its loop runs it closes with `result`, having chosen `chosen`.
class TestChooserDialog : public QDialog, public TWorkWindow {
    Q_OBJECT
public:
    TestChooserDialog(int result, std::optional<qint64> chosen, QWidget* parent = nullptr);

    std::optional<qint64> ChosenKey() const override { return chosen_; }

private:
    std::optional<qint64> chosen_;
};
