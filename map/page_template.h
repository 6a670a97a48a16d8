// The page around its data, as bytes: made at build time from the files of
// map/page/ (page.html with page.css and page.js put into it, and the
// sha256 of each in the page's Content-Security-Policy) by
// map/page/embed_page.cmake, into page_template.cpp of the build tree.
#pragma once

#include <cstddef>

// Everything before the data (the frame's head with its style, the markup
// up to the data's element) and everything after it (the end of that
// element, the script, the end of the frame).
extern const unsigned char page_before_data[];
extern const std::size_t page_before_data_size;
extern const unsigned char page_after_data[];
extern const std::size_t page_after_data_size;
