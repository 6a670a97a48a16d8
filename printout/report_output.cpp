/*
 * Gathers report text in one shared buffer between output_start and output_flush.
 */
#include "report_output.h"

#include <cstring>

ReportOutput report_output = {nullptr, 0, {}};

// Bytes not yet flushed are dropped here, so flush before switching streams.
void output_start(std::FILE* out) {
    report_output.out = out;
    report_output.used = 0;
}

void output_flush() {
    if (report_output.used > 0) std::fwrite(report_output.bytes, 1, report_output.used, report_output.out);
    report_output.used = 0;
}

void put_text(const char* text) { put_bytes(text, std::strlen(text)); }
