// krvmap's command line: options the usual way (getopt), and the words that
// are not options.
#pragma once

#include <string>
#include <vector>

struct MapOptions {
    std::string output;  // -o: the picture's path, or "-" for standard output
    int z;               // -z: the side of a map square in pixels, 0 when not given
    bool owners;         // -w: the owners' map
    bool trial;          // -t: the words are trial worlds' sector files
    // A page instead of a picture: --html, or an output name ending in
    // ".html" or ".htm" (in any case).
    bool page;
    // The words that are not options, in their order: the country choice
    // reads the last of them, as krvprt reads its last argument; with -t,
    // the files.
    std::vector<std::string> operands;
};

// The picture goes to standard output.
constexpr char to_standard_output[] = "-";

// Reads the command line into options.  Values may be attached (-z4,
// -ofile.png) or the next word (-z 4, -o file.png); "--" ends the options;
// where an option is given more than once the last one counts.  --html
// makes the default output krvmap.html.  Returns ""
// or, for a command line that cannot be taken, what is wrong with it.
std::string read_map_options(int argc, char** argv, MapOptions& options);
