#include "bench/plot/check_sheet_document.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include "bench/core/check_sheet.h"
#include "bench/plot/sweep_chart.h"
#include "platform/format.h"
#include "platform/output_file.h"

namespace bench {
namespace {

constexpr int kPdfResolution = 300;
// Laid out at about the width it is printed at, so that its texts keep their
// size on paper; drawn three times as fine.
const QSize kPlotSize(760, 500);
constexpr double kPlotScale = 3;
constexpr double kMarginMm = 15;

QString Escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

QString AdvanceCell(const SheetRow& row)
{
    if (!row.advance)
        return QStringLiteral("нет искры");
    const QString degrees = QString::fromStdString(platform::Format("%.1f", *row.advance));
    return row.atExit ? degrees + QStringLiteral(" (при выходе элемента)") : degrees;
}

QString Html(const BenchProject& project, const BenchRun& run, const std::tm& date)
{
    QString html = QStringLiteral("<h2>Лист проверки зажигания стробоскопом</h2><table cellpadding='2'>");
    for (const auto& [name, value] : RunFacts(project, run.settings, date))
        html += QStringLiteral("<tr><td>%1:</td><td><b>%2</b></td></tr>").arg(Escaped(name), Escaped(value));
    html += QStringLiteral("</table><p><img src='plot.png' width='640'></p>");
    for (const SheetCurve& curve : CheckSheetCurves(run)) {
        html += QStringLiteral("<h3>%1 — %2</h3>")
                    .arg(QString::fromUtf8(CurveName(curve.role)), QString::fromUtf8(SelectState(curve.role)));
        html += QStringLiteral(
            "<table border='1' cellspacing='0' cellpadding='3'><tr><th>Обороты, об/мин</th>"
            "<th>Метка кривой, °</th><th>УОЗ по стробоскопу, °</th><th>Накопление, мс</th></tr>");
        for (const SheetRow& row : curve.rows) {
            const QString dwell =
                row.dwellMs ? QString::fromStdString(platform::Format("%.2f", *row.dwellMs)) : QString();
            html += QStringLiteral(
                        "<tr><td align='right'>%1</td><td align='right'>%2</td><td align='right'>%3</td>"
                        "<td align='right'>%4</td></tr>")
                        .arg(row.rpm)
                        .arg(Escaped(row.label), AdvanceCell(row), dwell);
        }
        html += QStringLiteral("</table>");
        if (!curve.transients.empty()) {
            html += QStringLiteral("<p>%1:</p><ul>").arg(Escaped(SheetTransientHeading(run.settings.tolerances)));
            for (const SheetTransient& transient : curve.transients)
                html += QStringLiteral("<li>%1</li>").arg(Escaped(SheetTransientText(transient)));
            html += QStringLiteral("</ul>");
        }
    }
    html += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(kSheetNote));
    return html;
}

// The sheet's text with its plot.
void FillSheet(QTextDocument& document, const BenchProject& project, const BenchRun& run, const std::tm& date)
{
    document.addResource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("plot.png")),
        RenderSweepChart(run, QString::fromStdString(RunTitle(project, run.settings)), nullptr, kPlotSize, kPlotScale));
    document.setHtml(Html(project, run, date));
}

}  // namespace

void PrintCheckSheet(QPagedPaintDevice& device, const BenchProject& project, const BenchRun& run, const std::tm& date)
{
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    QTextDocument document;
    FillSheet(document, project, run, date);
    document.print(&device);
}

QImage CheckSheetFirstPage(const BenchProject& project, const BenchRun& run, const std::tm& date)
{
    constexpr double kDotsPerMm = 96 / 25.4;
    const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Millimeter) * kDotsPerMm;
    QTextDocument document;
    document.setDocumentMargin(kMarginMm * kDotsPerMm);
    document.setPageSize(page);
    FillSheet(document, project, run, date);
    QImage image(page.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter, QRectF(QPointF(0, 0), page));
    return image;
}

platform::Expected<void> WriteCheckSheetPdf(const std::filesystem::path& path, const BenchProject& project,
                                            const BenchRun& run, const std::tm& date)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("IgnitionBench"));
        writer.setTitle(QStringLiteral("Лист проверки зажигания"));
        PrintCheckSheet(writer, project, run, date);
    }
    platform::OutputFile file;
    if (!file.Open(path.string()) || !file.Write(std::string_view(buffer.data().constData(), buffer.data().size())) ||
        !file.Close())
        return platform::Unexpected("не удалось записать лист проверки в " + path.string());
    return {};
}

}  // namespace bench
