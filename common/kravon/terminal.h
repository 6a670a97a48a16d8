// Messages on fixed screen lines of a 25 x 80 text screen, and display
// control through ANSI escape sequences on standard output.  Rows and columns
// count from 1; values outside the screen are pulled onto its edge.
#pragma once

#include <cstdint>

void move_cursor(int16_t row, int16_t column);
// move_cursor, then erase from the cursor to the end of the line.
void move_and_clear(int16_t row, int16_t column);
void clear_screen();
void set_attribute(int16_t a);
void set_attributes(int16_t a, int16_t b);
void reset_attributes();
