/*
 * One process-wide instance; Announce emits changed on it for every connected window.
 */
#include "app/Changes.h"

TChanges& TChanges::instance()
{
    static TChanges changes;
    return changes;
}

void TChanges::Announce(Kind kind, qint64 key) { emit instance().changed(kind, key); }
