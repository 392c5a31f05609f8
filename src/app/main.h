// main.h -- the demonstration's entry, called by the host once the stand-in PC is ready
#pragma once

// `main` and the frame loop's state keep the system's own names, and two of them cannot sit
// in the global namespace: `main` there is the host's process entry (src/y3d_demo.cpp), which
// sets up the stand-in PC before it calls this one, and the loop's Esc flag `exit` would
// clash with the C library's exit(). Inside namespace y3d both keep their names.
namespace y3d {
// The whole run, from the scene report to the credits; the exit status.
int main();
}
