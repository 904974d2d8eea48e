#pragma once

class TMyMenu;

// Registers with the hub every work window the program has.
void RegisterWorkWindows(TMyMenu& hub);
