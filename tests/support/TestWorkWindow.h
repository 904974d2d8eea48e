#pragma once
#include "shell/Reopenable.h"
#include "shell/WindowArgs.h"
#include "shell/WorkWindow.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class QStatusBar;

// A stand-in work window for the hub's tests, shaped like a customer window: the controls the hub's
// rules reach, set the way a real window sets them (from its arguments, its grade, a repeated
// request). It counts the hub's calls.
class TestWorkWindow : public QWidget, public TWorkWindow, public TReopenable<TViewCustomerArgs> {
    Q_OBJECT
public:
    explicit TestWorkWindow(const QString& name, QWidget* parent = nullptr);
    // A customer window opened with `args`; a customer that was not found leaves its controls alone.
    TestWorkWindow(const QString& name, const TViewCustomerArgs& args, bool found, QWidget* parent = nullptr);

    // Delete buttons for grade 1 (Rights::MayDeleteRecords).
    void ApplyGrade(qint32 level) override;
    // The card lies in the terminal now, or no more.
    void Reopen(const TViewCustomerArgs& args) override;

    QPushButton* btnCustDelete = nullptr;
    QCheckBox* PetCardIN = nullptr;
    QStatusBar* StatusBar = nullptr;

    int gradeCalls = 0;
    qint32 lastGrade = 0;
    int reopenCalls = 0;
};
