// The console readers on arbitrary key streams.  The first bytes of the input
// choose a dialogue (which readers, in which order, with which buffer sizes);
// the rest is what arrives on standard input, given through the keyboard's
// text seam.  Every buffer is exactly as large as the reader is told, so a
// byte written past it is found, and every reader must end: a run that does
// not is a hang the fuzzer reports.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <kravon/console_input.h>
#include <platform/seams.h>
#include <platform/keyboard.h>

namespace {

constexpr int most_readers = 8;

void require(bool holds) {
    if (!holds) std::abort();
}

// One reader of the dialogue, chosen by a control byte: two bits for the
// reader, the rest for its buffer size (-2 .. 61, sizes below 1 included).
void run_reader(uint8_t control) {
    const int16_t size = static_cast<int16_t>((control >> 2) - 2);
    switch (control & 3) {
    case 0: {
        const std::size_t room = size > 0 ? static_cast<std::size_t>(size) : 1;
        std::unique_ptr<char[]> buffer(new char[room]);
        const int16_t taken = input_line(buffer.get(), size);
        require(taken >= 0 && taken <= (size > 0 ? size : 0));
        if (size > 0) {
            const std::size_t length = strnlen(buffer.get(), room);
            require(length < room && length <= static_cast<std::size_t>(taken));
            require(std::memchr(buffer.get(), '\n', length) == nullptr);
        }
        break;
    }
    case 1: {
        const std::size_t room = size > 0 ? static_cast<std::size_t>(size) : 1;
        std::unique_ptr<char[]> buffer(new char[room]);
        const int16_t taken = input_password(buffer.get(), size);
        require(taken >= 0 && taken <= (size > 0 ? size : 0));
        if (size > 0) require(strnlen(buffer.get(), room) < room);
        break;
    }
    case 2: {
        std::unique_ptr<char[]> buffer(new char[6]);
        read_password(buffer.get());
        require(strnlen(buffer.get(), 6) <= 5);
        break;
    }
    default: {
        const int16_t key = key_wait();
        require(key == key_end_of_input || (key >= -128 && key <= 127));
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The stars and cursor shapes would only slow the run down.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int readers = 1 + data[0] % most_readers;
    const std::size_t controls = static_cast<std::size_t>(readers) < size - 1 ? readers : size - 1;
    const char* keys = reinterpret_cast<const char*>(data + 1 + controls);
    keyboard_use_text(keys, size - 1 - controls);
    for (std::size_t i = 0; i < controls; ++i) run_reader(data[1 + i]);
    keyboard_use_standard_input();
    return 0;
}
