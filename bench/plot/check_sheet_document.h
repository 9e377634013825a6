#pragma once
// The check sheet for the timing light as a document of A4 pages: the
// verdict's first line, the project, the plot, for each curve and the SELECT
// inputs that choose it a table of rpm against the advance the bench saw,
// a blank column for the reading and the dwell (its head repeated on every
// page it runs over) and a line per transient case, and a note on what the
// figures assume. Every page carries its number and, when the ignition is
// not to be set by its figures, a warning at its top. Printed on a PDF writer for the file,
// or on a printer.
#include <QByteArray>
#include <QImage>
#include <QPagedPaintDevice>
#include <ctime>
#include <filesystem>

#include "bench/core/bench_project.h"
#include "bench/core/bench_run.h"
#include "platform/expected.h"

namespace bench {

// Prints the sheet on the device (its pages are set to A4).
void PrintCheckSheet(QPagedPaintDevice& device, const BenchProject& project, const BenchRun& run, const std::tm& date);

// The sheet as the bytes of a PDF file.
QByteArray CheckSheetPdf(const BenchProject& project, const BenchRun& run, const std::tm& date);

// The sheet as a PDF file at `path`, written as a new file renamed over the
// name. Refuses, with a message and leaving it as it is, anything at `path`
// but a PDF file or an empty one: a link, a pipe, a folder, another document.
platform::Expected<void> WriteCheckSheetPdf(const std::filesystem::path& path, const BenchProject& project,
                                            const BenchRun& run, const std::tm& date);

}  // namespace bench
