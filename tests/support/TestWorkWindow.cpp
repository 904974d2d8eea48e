/*
 * Builds a small window: a delete button, then a status bar holding a checkbox, each with an
 * object name so it can be found by name. ApplyGrade and Reopen change these controls and count
 * their calls.
 */
#include "support/TestWorkWindow.h"

#include "shell/Rights.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TestWorkWindow::TestWorkWindow(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    btnCustDelete = new QPushButton(QStringLiteral("삭제"), this);
    btnCustDelete->setObjectName(QStringLiteral("btnCustDelete"));
    // Disabled until the hub gives the grade.
    btnCustDelete->setEnabled(false);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    PetCardIN = new QCheckBox(StatusBar);
    PetCardIN->setObjectName(QStringLiteral("PetCardIN"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(btnCustDelete);
    layout->addStretch();
    layout->addWidget(StatusBar);
    resize(200, 150);
}

TestWorkWindow::TestWorkWindow(const QString& name, const TViewCustomerArgs& args, bool found, QWidget* parent)
    : TestWorkWindow(name, parent)
{
    // A customer that was not found keeps the defaults: the checkbox is unchecked and the status
    // bar's visibility is left as it is.
    if (!found)
        return;
    PetCardIN->setChecked(args.isPet);
    StatusBar->setVisible(args.isPet);
}

void TestWorkWindow::ApplyGrade(qint32 level)
{
    ++gradeCalls;
    lastGrade = level;
    // Set from the grade on every call, so a later, lower grade disables the button again.
    btnCustDelete->setEnabled(Rights::MayDeleteRecords(level));
}

void TestWorkWindow::Reopen(const TViewCustomerArgs& args)
{
    ++reopenCalls;
    // Unlike the opening constructor, this leaves the status bar's visibility as it is.
    PetCardIN->setChecked(args.isPet);
}
