// The picture as a PNG stream: 8-bit RGB, no interlace.
#pragma once

#include <cstdio>

#include "picture.h"

// Writes picture to out.  0 when libpng has handed every byte to the stream,
// otherwise the errno of the failed write (EIO when libpng itself gave up).
// Whether the stream delivered the bytes is for its caller to check.
int write_png(const Picture& picture, std::FILE* out);
