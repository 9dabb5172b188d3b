#include "shorten/shorten_report.h"

#include "passes/pic18.h"
#include "shell/run_summary.h"

namespace {

std::string Where(const ShortenOutcome& outcome, std::size_t line) {
  return outcome.source + ":" + std::to_string(line + 1) + ": ";
}

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string WrittenName(const Candidate& c) { return std::string(WrittenFormName(c.written, c.test.skipIfSet)); }

std::string IncludedReason(const IncludedJumps& in) {
  return in.count == 1 ? "1 call or jump of " + in.file + " stays as written: it stands in an included file"
                       : std::to_string(in.count) + " calls and jumps of " + in.file +
                             " stay as written: they stand in an included file";
}

std::string Bytes(std::int64_t bytes) { return bytes < 0 ? std::string("null") : std::to_string(bytes); }

}  // namespace

std::vector<std::string> SummaryLines(const ShortenOutcome& outcome) {
  std::vector<std::string> lines;
  std::size_t changed = 0, left = 0, folded = outcome.pairsFolded.size();
  for (std::size_t i = 0; i < outcome.candidates.size(); ++i) {
    const Candidate& c = outcome.candidates[i];
    if (!c.Converted()) {
      ++left;
      lines.push_back(Where(outcome, c.line) + "left as written (" + WrittenName(c) + "): " + c.keptBecause);
    } else if (i < outcome.formGot.size() && !outcome.formGot[i].empty()) {
      // A bit test and its jump made one conditional branch is a fold, made with the forms.
      ++(IsConditionalBranch(outcome.formGot[i]) ? folded : changed);
      lines.push_back(Where(outcome, c.line) + WrittenName(c) + " -> " + outcome.formGot[i]);
    }
  }
  for (const IncludedJumps& in : outcome.included) {
    ++left;
    lines.push_back(Where(outcome, in.line) + "left as written (INCLUDE): " + IncludedReason(in));
  }
  for (const std::size_t line : outcome.bankSelectsDropped)
    lines.push_back(Where(outcome, line) + "MOVLB dropped: the next bank select overrides it");
  for (const std::size_t line : outcome.pairsFolded)
    lines.push_back(Where(outcome, line) + "BTFSx STATUS + BRA -> one conditional branch");
  std::string sum = "velkar-shorten: " + outcome.source + ": " + Counted(changed, "instruction", "instructions") +
                    " shortened, " + Counted(outcome.bankSelectsDropped.size(), "bank select", "bank selects") +
                    " dropped, " + Counted(folded, "pair", "pairs") + " folded, " +
                    Counted(left, "candidate", "candidates") + " left as written";
  if (outcome.bytesBefore >= 0 && outcome.bytesAfter >= 0)
    sum += "; code " + std::to_string(outcome.bytesBefore) + " -> " + std::to_string(outcome.bytesAfter) + " bytes (" +
           std::to_string(outcome.bytesBefore - outcome.bytesAfter) + " saved)";
  sum += "; written to " + outcome.output;
  lines.push_back(sum);
  return lines;
}

std::string ShortenReportJson(const ShortenOutcome& outcome) {
  std::string changed, left;
  for (std::size_t i = 0; i < outcome.candidates.size(); ++i) {
    const Candidate& c = outcome.candidates[i];
    const std::string line = std::to_string(c.line + 1);
    if (!c.Converted()) {
      left += std::string(left.empty() ? "" : ",") + "{\"line\":" + line + ",\"form\":" + JsonString(WrittenName(c)) +
              ",\"reason\":" + JsonString(c.keptBecause) + "}";
    } else if (i < outcome.formGot.size() && !outcome.formGot[i].empty()) {
      changed += std::string(changed.empty() ? "" : ",") + "{\"line\":" + line + ",\"from\":" +
                 JsonString(WrittenName(c)) + ",\"to\":" + JsonString(outcome.formGot[i]) + "}";
    }
  }
  for (const IncludedJumps& in : outcome.included)
    left += std::string(left.empty() ? "" : ",") + "{\"line\":" + std::to_string(in.line + 1) +
            ",\"form\":\"INCLUDE\",\"reason\":" + JsonString(IncludedReason(in)) + "}";
  const auto lineList = [](const std::vector<std::size_t>& lines) {
    std::string list;
    for (const std::size_t line : lines) list += std::string(list.empty() ? "" : ",") + std::to_string(line + 1);
    return "[" + list + "]";
  };
  std::string json = "{\"program\":\"velkar-shorten\",\"version\":" + JsonString(VELKAR_VERSION);
  json += ",\"source\":" + JsonString(outcome.source) + ",\"output\":" + JsonString(outcome.output);
  json += ",\"level\":" + std::to_string(outcome.level);
  json += std::string(",\"relax_to_reach\":") + (outcome.relaxToReach ? "true" : "false");
  json += std::string(",\"completed\":") + (outcome.completed ? "true" : "false");
  json += ",\"failure\":" + (outcome.completed ? std::string("null") : JsonString(outcome.failure));
  json += ",\"assemblies\":" + std::to_string(outcome.assemblies);
  json += ",\"changed\":[" + changed + "]";
  json += ",\"bank_selects_dropped\":" + lineList(outcome.bankSelectsDropped);
  json += ",\"pairs_folded\":" + lineList(outcome.pairsFolded);
  json += ",\"left_as_written\":[" + left + "]";
  json += ",\"code_bytes\":{\"before\":" + Bytes(outcome.bytesBefore) + ",\"after\":" + Bytes(outcome.bytesAfter) + "}}";
  return json;
}
