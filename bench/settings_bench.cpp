// Reading a large ChartCaptureSetting and building its report, beside
// libexpat's bare parse of the same document.

#include "capture/report.h"
#include "core/text/utf.h"
#include "core/xml/xml_reader.h"
#include "settings/capture_settings.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

namespace {

using namespace zerka;

std::u16string MakeDocument(int trades, int texts) {
    std::string xml =
        "<ChartCaptureSetting SaveMode='0' SaveFolder='{Desktop}\\Journal' FileNameBase='{Symbol}-'"
        " PrintDescription='true' ChartViewportStart='2023.11.01 00:00' ChartViewportEnd='2023.11.30 23:00'"
        " CursorTime='2023.11.20 13:45:00'>\n<Trades>\n";
    for (int i = 0; i < trades; ++i) {
        const int day = 1 + i % 28, hour = i % 24;
        xml += "<Trade IsBuy='" + std::string(i % 2 ? "true" : "false") + "' EntryTime='2023.11." +
               std::to_string(day) + " " + (hour < 10 ? "0" : "") + std::to_string(hour) + ":15' ExitTime='2023.11." +
               std::to_string(day) + " 23:40:30' EntryPrice='1.0" + std::to_string(9000 + i % 999) +
               "' ExitPrice='1.09375' ProfitInPips='" + std::to_string(i % 97) + ".5'/>\n";
    }
    xml +=
        "</Trades>\n<Target Symbol='EURUSD' TimeframeText='H1' Window='131072' Background='16777215'"
        " ChartAreaHeight='0.8'>\n<Texts>\n";
    for (int i = 0; i < texts; ++i) {
        xml += "<Text Time='2023.11.20 10:" + std::string(i % 60 < 10 ? "0" : "") + std::to_string(i % 60) +
               "' Content='Breakout above the range, note " + std::to_string(i) + "'/>\n";
    }
    xml += "</Texts>\n</Target>\n</ChartCaptureSetting>\n";
    return text::Utf8ToUtf16(xml);
}

const std::u16string& Document() {
    static const std::u16string document = MakeDocument(10000, 10000);
    return document;
}

void FullRead(benchmark::State& state) {
    const std::u16string& document = Document();
    const settings::ReadOptions options{Culture{}, 32};
    for (auto _ : state) {
        auto setting = settings::ChartCaptureSetting::FromXml(xml::ParseDocument(document), options);
        benchmark::DoNotOptimize(setting);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document.size() * 2));
}
BENCHMARK(FullRead)->Unit(benchmark::kMillisecond);

void ExpatParse(benchmark::State& state) {
    const std::u16string& document = Document();
    const char* bytes = reinterpret_cast<const char*>(document.data());
    const int length = static_cast<int>(document.size() * 2);
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreateNS("UTF-16LE", '\x01');
        const bool ok = XML_Parse(parser, bytes, length, 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        if (!ok) state.SkipWithError("libexpat refused the document");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}
BENCHMARK(ExpatParse)->Unit(benchmark::kMillisecond);

void BuildReport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const settings::ReadOptions options{Culture{}, 32};
    const auto setting =
        *settings::ChartCaptureSetting::FromXml(xml::ParseDocument(MakeDocument(count, count)), options);
    settings::ReportFormat format;
    format.Configure(0, 2, 0, 0, 5, true);
    for (auto _ : state) {
        // The report sorts the trades in place: each run starts from the document's order.
        state.PauseTiming();
        settings::ChartCaptureSetting copy = setting;
        state.ResumeTiming();
        capture::ChartReportDocument document(format, options.culture, copy);
        for (const auto& target : copy.Targets) document.AppendTarget(target);
        benchmark::DoNotOptimize(document.Text());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BuildReport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
