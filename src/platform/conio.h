// conio.h -- the DOS console keyboard: a test for a waiting key and a wait for one
#pragma once

// Nonzero when a key is waiting; never waits.
int kbhit();
// Waits for one key and returns its code 0..255 without echo. An extended key arrives as
// 0 followed by its scan code on the next call.
int getch();
