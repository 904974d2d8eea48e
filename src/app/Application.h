#pragma once

// Ending the program from anywhere: start-up may ask for it before the message loop runs (a failed
// connection), in which case the loop is never entered; while it runs, the loop ends.
namespace Application {

void Terminate();
bool Terminated();
// For tests that run several start-ups in one process.
void ResetTermination();

} // namespace Application
