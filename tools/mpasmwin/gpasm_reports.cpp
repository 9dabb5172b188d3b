#include "tools/mpasmwin/gpasm_reports.h"

namespace {

struct KindLayout {
  std::string_view name;
  GpasmReport::Kind kind;
  std::string_view gap;  // what gpasm puts between "] " and the text
};

constexpr KindLayout Kinds[] = {
    {"Error", GpasmReport::Kind::Error, "  "},
    {"Warning", GpasmReport::Kind::Warning, ""},
    {"Message", GpasmReport::Kind::Message, ""},
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::size_t LeadingDigits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return n;
}

// "Error[113]   text": the kind, a code of three digits or more, "] ", the kind's gap, the text.
bool ParseTagAndText(std::string_view rest, GpasmReport& report) {
  for (const KindLayout& layout : Kinds) {
    if (!StartsWith(rest, layout.name) || rest.substr(layout.name.size(), 1) != "[") continue;
    std::string_view tail = rest.substr(layout.name.size() + 1);
    const std::size_t digits = LeadingDigits(tail);
    if (digits < 3) return false;
    const std::string_view code = tail.substr(0, digits);
    tail.remove_prefix(digits);
    if (!StartsWith(tail, "] ")) return false;
    tail.remove_prefix(2);
    if (!StartsWith(tail, layout.gap)) return false;
    tail.remove_prefix(layout.gap.size());
    report.kind = layout.kind;
    report.code = code;
    report.text = tail;
    return true;
  }
  return false;
}

std::string_view KindName(GpasmReport::Kind kind) {
  for (const KindLayout& layout : Kinds)
    if (layout.kind == kind) return layout.name;
  return "Error";
}

}  // namespace

bool ParseGpasmReport(std::string_view line, GpasmReport& report) {
  GpasmReport parsed;
  // The file name may itself hold colons and digits; the first ":LINE:" followed by a whole
  // tag ends it.
  for (std::size_t colon = line.find(':', 1); colon != std::string_view::npos; colon = line.find(':', colon + 1)) {
    const std::string_view rest = line.substr(colon + 1);
    const std::size_t digits = LeadingDigits(rest);
    if (digits == 0 || rest.substr(digits, 1) != ":") continue;
    if (!ParseTagAndText(rest.substr(digits + 1), parsed)) continue;
    parsed.file = line.substr(0, colon);
    parsed.line = rest.substr(0, digits);
    report = std::move(parsed);
    return true;
  }
  if (!ParseTagAndText(line, parsed)) return false;
  report = std::move(parsed);
  return true;
}

std::string FormatGpasmReport(const GpasmReport& report, const std::string& source) {
  std::string out = report.file.empty() ? source : report.file;
  if (!report.file.empty()) out.append(":").append(report.line);
  out.append(": ").append(KindName(report.kind)).append("[").append(report.code).append("] ");
  out.append(report.text);
  return out;
}

ShownReports ShowGpasmReports(std::string_view gpasmOutput, bool quiet, const std::string& source) {
  ShownReports shown;
  while (!gpasmOutput.empty()) {
    const std::size_t lf = gpasmOutput.find('\n');
    const std::string_view line = gpasmOutput.substr(0, lf);
    gpasmOutput.remove_prefix(lf == std::string_view::npos ? gpasmOutput.size() : lf + 1);
    GpasmReport report;
    if (!ParseGpasmReport(line, report)) {
      shown.text.append(line).append("\n");
      continue;
    }
    const bool isError = report.kind == GpasmReport::Kind::Error;
    shown.anyError = shown.anyError || isError;
    if (isError || !quiet) shown.text.append(FormatGpasmReport(report, source)).append("\n");
  }
  return shown;
}
