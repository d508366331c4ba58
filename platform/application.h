#pragma once
// Application-wide services: processing pending events inside a wait loop, termination,
// the screen cursor and the beep. Tests replace termination and count beeps.
#include <QString>
#include <functional>

namespace platform {

// Processes pending window, timer and serial events once (a wait loop calls it per turn).
void processMessages();
// The same, but when nothing is pending it sleeps until an event arrives or maxWaitMs have
// passed: a wait loop built on it does not spin the processor.
void waitMessages(int maxWaitMs = 10);

// Asks the application to end: the event loop quits and terminated() becomes true.
// Tests install a handler instead, so the test program goes on.
void terminate();
bool terminated();
void resetTerminated();  // tests
std::function<void()> setTerminateHandler(std::function<void()> handler);

enum class Cursor { Default, Hourglass };
void setScreenCursor(Cursor c);
Cursor screenCursor();

void beep();
int beepCount();  // beeps since start (tests)

// The user's data folder (created when missing): logs and per-user files go there.
QString userDataDir();

}  // namespace platform
