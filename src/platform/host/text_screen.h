// text_screen.h -- the host terminal following the text screen
#pragma once

// While standard output is a terminal it follows the text screen: a blanked window is
// cleared there in the attribute's colours, and the cursor moves with the BIOS's. host_run
// calls it once the PC is reset.
void text_screen_follow();
// After the program, while its console is still the host's: the terminal's own colours
// back, when the program changed them (at exit otherwise, should the program not return).
void text_screen_stop();
