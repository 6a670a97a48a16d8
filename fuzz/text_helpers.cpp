// The text helpers on arbitrary texts: parse_numbers on the whole input as
// one text; substring and copy_end on the input after its first four bytes,
// which give the start and the count of the substring.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <kravon/coordinates.h>
#include <kravon/text.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // ends at its first zero for the helpers

    int16_t numbers[parse_numbers_capacity];
    if (parse_numbers(text.c_str(), numbers) != static_cast<int>(std::strlen(text.c_str()))) std::abort();

    if (size < 4) return 0;
    const auto k = static_cast<int16_t>(data[0] | data[1] << 8);
    const auto c = static_cast<int16_t>(data[2] | data[3] << 8);
    const std::string rest = text.substr(4);
    const char* piece = substring(rest.c_str(), k, c);
    const std::size_t length = std::strlen(piece);
    if (length >= substring_capacity || (c <= 0 && length != 0)) std::abort();
    if (length > 0 && std::strstr(rest.c_str(), piece) == nullptr) std::abort();

    std::string copy(std::strlen(rest.c_str()) + 1, 'x');
    char* end = copy_end(rest.c_str(), copy.data());
    if (*end != '\0' || static_cast<std::size_t>(end - copy.data()) != std::strlen(rest.c_str())) std::abort();
    return 0;
}
