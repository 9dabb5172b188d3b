#pragma once
// What a run did, from its tally: one line for the terminal after the status line, and the
// same as JSON for --report=FILE (build dashboards).
#include <string>
#include <string_view>

struct Run;
struct RunFailure;

// "velkar-optimiser: prog.LST: 14 placeholders (...), 3 bank selects dropped, ...", no line end.
std::string SummaryLine(const Run& run);

// One JSON object; `completed` tells whether the run completed, and a failed run names its
// failure. Ends without a line end.
std::string ReportJson(const Run& run, bool completed);

// Writes the report whole or not at all; false, with the reason in `failure`, when it cannot.
bool WriteReport(const std::string& path, const Run& run, bool completed, RunFailure& failure);

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// Writes one line of JSON to `path`, whole or not at all; false, with the reason in `failure`,
// when it cannot.
bool WriteJsonReport(const std::string& path, const std::string& json, RunFailure& failure);
