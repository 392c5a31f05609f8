// main.h -- the demonstration's entry, called by the host once the stand-in PC is ready
#pragma once

namespace y3d {
// The whole run, from the scene report to the credits; the exit status.
int main();
}
