#include "text.h"

#include <cstring>

const char* substring(const char* s, int16_t k, int16_t c) {
    static char copy[substring_capacity];
    const int length = static_cast<int>(std::strlen(s));
    int start = k < 0 ? 0 : k;
    if (start > length) start = length;
    int count = c < 0 ? 0 : c;
    if (count > substring_capacity - 1) count = substring_capacity - 1;
    if (count > length - start) count = length - start;
    std::memcpy(copy, s + start, static_cast<std::size_t>(count));
    copy[count] = '\0';
    return copy;
}

char* copy_end(const char* source, char* destination) {
    while ((*destination = *source++) != '\0') ++destination;
    return destination;
}
