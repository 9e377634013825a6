#pragma once
// The check sheet for the timing light as a document of A4 pages: the
// project, for each curve and the SELECT inputs that choose it a table of rpm
// against the advance the bench saw and the dwell and a line per transient
// case, the plot, and a note on what the figures assume. Printed on a PDF
// writer for the file, or on a printer.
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

// The first page of the sheet as the screen would show it (96 dots per inch).
QImage CheckSheetFirstPage(const BenchProject& project, const BenchRun& run, const std::tm& date);

// The sheet as a PDF file at `path`; fails with a message when the file
// cannot be written.
platform::Expected<void> WriteCheckSheetPdf(const std::filesystem::path& path, const BenchProject& project,
                                            const BenchRun& run, const std::tm& date);

}  // namespace bench
