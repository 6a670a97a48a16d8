/*
 * Keeps one shared input state in which the unread bytes run from start up to end, and the met end
 * and first error last until everything is forgotten.
 */
#include <platform/portable/key_input.h>

#include <platform/keyboard.h>

#include <algorithm>
#include <cstring>

KeyInput key_input = {};

// Overwrites the buffer from its front and leaves start and end for the caller to set; 5000 bytes
// of text arrive as 4096, then 904, then 0.
int key_input_fill_from_text() {
    const std::size_t left = key_input.text_size - key_input.text_read;
    const std::size_t got = std::min(left, sizeof key_input.buffer);
    std::memcpy(key_input.buffer, key_input.text + key_input.text_read, got);
    key_input.text_read += got;
    return static_cast<int>(got);
}

int key_input_ended(int error) {
    key_input.met_end = true;
    if (key_input.read_error == 0) key_input.read_error = error;
    return keyboard_end_of_input;
}

bool keyboard_met_end() { return key_input.met_end; }

int keyboard_read_error() { return key_input.read_error; }

void key_input_discard_line() {
    const unsigned char* const from = key_input.buffer + key_input.start;
    const unsigned char* const to = key_input.buffer + key_input.end;
    const unsigned char* const line_end = std::find(from, to, static_cast<unsigned char>('\n'));
    // A line feed at index 5 moves start to 6; with none, the buffer is left empty.
    key_input.start = line_end == to ? key_input.end : static_cast<int>(line_end - key_input.buffer) + 1;
}

void key_input_forget() {
    key_input.start = 0;
    key_input.end = 0;
    key_input.at_end = false;
    key_input.met_end = false;
    key_input.read_error = 0;
    key_input.text = nullptr;
    key_input.text_size = 0;
    key_input.text_read = 0;
}

void key_input_use_text(const char* bytes, std::size_t count) {
    // Must come first, since it also clears the text fields set below.
    key_input_forget();
    static const char nothing[1] = {};
    // The bytes are not copied, so they must outlive their reading.
    key_input.text = reinterpret_cast<const unsigned char*>(bytes != nullptr ? bytes : nothing);
    key_input.text_size = count;
}
