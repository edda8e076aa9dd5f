// Any text as a settings or note document: the reader, the documents and the
// report built from them must end in a result or an Error, nothing else.

#include "capture/report.h"
#include "core/error.h"
#include "core/xml/xml_reader.h"
#include "notes/note_document.h"
#include "settings/capture_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

    zerka::settings::ReportFormat format;
    format.Configure(size > 0 ? data[0] % 8 : 0, 2, 1, 3, 5, true);
    const zerka::settings::ReadOptions options{zerka::Culture{}, 32};
    try {
        const zerka::xml::XmlElement root = zerka::xml::ParseDocument(text);
        if (auto chart = zerka::settings::ChartCaptureSetting::FromXml(root, options)) {
            zerka::capture::ChartReportDocument report(format, options.culture, *chart);
            for (const auto& target : chart->Targets) report.AppendTarget(target);
        }
        if (auto terminal = zerka::settings::TerminalCaptureSetting::FromXml(root, options)) {
            zerka::capture::TerminalReportDocument(format, options.culture, *terminal);
        }
    } catch (const zerka::Error&) {
    }
    try {
        zerka::notes::ReadNoteDocument(text, options.culture);
    } catch (const zerka::Error&) {
    }
    return 0;
}
