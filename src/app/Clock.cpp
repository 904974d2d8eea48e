/*
 * The current clock lives in one shared pointer and is the system clock until install replaces it;
 * null restores the system clock.
 */
#include "app/Clock.h"

namespace {
std::shared_ptr<Clock>& current()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

Clock& Clock::instance() { return *current(); }

void Clock::install(std::shared_ptr<Clock> clock)
{
    current() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}
