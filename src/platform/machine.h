// machine.h -- the whole stand-in PC at once, above its parts: back to power-on
#pragma once

// Power-on, for a run or a test: memory cleared and no port log, the adapter in text mode 3
// with the BIOS's cursor at the top and an empty log, an empty key queue, and no host
// attached (every hook of the keyboard, the adapter and the BIOS unset), so that the reset
// itself reports nothing to a host of an earlier run.
void pc_reset();
