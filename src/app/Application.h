#pragma once

// Ending the program from anywhere: start-up may ask for it before the message loop runs (a failed
// connection), in which case the loop is never entered; while it runs, the loop ends.
namespace Application {

void Terminate();
bool Terminated();
// For tests that run several start-ups in one process.
void ResetTermination();

} // namespace Application

// The application title shown in the task bar and in message boxes that name the program.
inline constexpr const char16_t* kAppTitle = u"Varen 고객관리";
