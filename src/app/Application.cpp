/*
 * Keeps one termination flag, which Terminate sets before quitting any running Qt application;
 * ResetTermination clears it.
 */
#include "app/Application.h"

#include <QCoreApplication>

namespace {
bool g_terminated = false;
}

namespace Application {

void Terminate()
{
    g_terminated = true;
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

bool Terminated() { return g_terminated; }

void ResetTermination() { g_terminated = false; }

} // namespace Application
