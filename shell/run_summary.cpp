#include "shell/run_summary.h"

#include <cstdio>
#include <string_view>

#include "listing/run.h"
#include "passes/instruction_writer.h"
#include "platform/named_output.h"

namespace {

std::uint32_t PlaceholderTotal(const RunTally& tally) {
  std::uint32_t total = 0;
  for (std::uint32_t count : tally.PlaceholdersByForm) total += count;
  return total;
}

std::string Counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The placeholders by form, the forms that do not occur left out: "4 RCALL, 1 CALL".
std::string FormsText(const RunTally& tally) {
  std::string text;
  for (std::size_t form = 0; form < tally.PlaceholdersByForm.size(); ++form) {
    if (tally.PlaceholdersByForm[form] == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(tally.PlaceholdersByForm[form]) + " " +
            std::string(FormName(static_cast<PlaceholderForm>(form)));
  }
  return text;
}

std::string CodeText(const RunTally& tally) {
  if (tally.CodeBytesBefore < 0 || tally.CodeBytesAfter < 0) return "code size not known";
  std::string text =
      "code " + std::to_string(tally.CodeBytesBefore) + " -> " + std::to_string(tally.CodeBytesAfter) + " bytes";
  const std::int64_t longForms = tally.CodeBytesBefore + tally.LongFormGrowth;
  if (tally.LongFormGrowth > 0)
    text += ", " + std::to_string(longForms) + " in long forms (" +
            std::to_string(longForms - tally.CodeBytesAfter) + " saved)";
  return text;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

// The form as a report's key: a name a dashboard can use as it stands.
std::string_view JsonKey(PlaceholderForm form) {
  switch (form) {
    case PlaceholderForm::RelativeCall: return "rcall";
    case PlaceholderForm::LongCall: return "call";
    case PlaceholderForm::RelativeJump: return "bra";
    case PlaceholderForm::LongJump: return "goto";
    case PlaceholderForm::SingleSkip: return "skip";
    case PlaceholderForm::ConditionalBranch: return "conditional_branch";
    case PlaceholderForm::DigitCarrySkipAndBra: return "digit_carry_skip_and_bra";
    case PlaceholderForm::SkipAndBra: return "skip_and_bra";
    case PlaceholderForm::SkipAndGoto: return "skip_and_goto";
  }
  return "unknown";
}

std::string JsonNumberOrNull(std::int64_t value) { return value < 0 ? "null" : std::to_string(value); }

std::string PlaceholdersJson(const RunTally& tally) {
  std::string json = "{\"total\":" + std::to_string(PlaceholderTotal(tally));
  for (std::size_t form = 0; form < PlaceholderFormCount; ++form) {
    const std::uint32_t count = form < tally.PlaceholdersByForm.size() ? tally.PlaceholdersByForm[form] : 0;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of "," + a string in Release.
    json.append(",").append(JsonString(JsonKey(static_cast<PlaceholderForm>(form)))).append(":");
    json.append(std::to_string(count));
  }
  return json + "}";
}

}  // namespace

std::string SummaryLine(const Run& run) {
  const RunTally& tally = run.Tally;
  std::string line = "velkar-optimiser: " + run.ListingFileName + ": ";
  line += Counted(PlaceholderTotal(tally), "placeholder", "placeholders");
  std::string detail = FormsText(tally);
  // The reach check's work: lengthenings made because a label would not have been reached.
  if (run.FormsLengthened > 0 || run.RelaxToReach) {
    if (!detail.empty()) detail += "; ";
    detail += Counted(run.FormsLengthened, "lengthening", "lengthenings") + " in " +
              Counted(run.ReachRounds, "round", "rounds");
  }
  if (!detail.empty()) line += " (" + detail + ")";
  line += ", " + Counted(tally.BankSelectsDropped, "bank select", "bank selects") + " dropped";
  if (run.SecondStage) line += ", " + Counted(tally.ConditionsFolded, "condition", "conditions") + " folded";
  line += ", " + Counted(tally.Assemblies, "assembly", "assemblies");
  return line + "; " + CodeText(tally);
}

std::string ReportJson(const Run& run, bool completed) {
  const RunTally& tally = run.Tally;
  const bool ran = run.OptimiseLevel != 255;
  std::string json = "{\"program\":\"velkar-optimiser\",\"version\":" + JsonString(VELKAR_VERSION);
  json += ",\"listing\":" + JsonString(run.ListingFileName) + ",\"source\":" + JsonString(run.SourceFileName);
  json += ",\"level\":" + std::to_string(run.OptimiseLevel);
  json += std::string(",\"relax_to_reach\":") + (run.RelaxToReach ? "true" : "false");
  json += std::string(",\"completed\":") + (completed ? "true" : "false");
  json += ",\"failure\":" + (completed ? std::string("null") : JsonString(FailureLine(run.Failure)));
  json += ",\"placeholders\":" + PlaceholdersJson(tally);
  json += ",\"forms_lengthened\":" + std::to_string(ran ? run.FormsLengthened : 0);
  json += ",\"reach_rounds\":" + std::to_string(ran ? run.ReachRounds : 0);
  json += ",\"bank_selects_dropped\":" + std::to_string(tally.BankSelectsDropped);
  json += ",\"conditions_folded\":" + std::to_string(tally.ConditionsFolded);
  json += ",\"assemblies\":" + std::to_string(tally.Assemblies);
  const std::int64_t longForms = tally.CodeBytesBefore < 0 ? -1 : tally.CodeBytesBefore + tally.LongFormGrowth;
  json += ",\"code_bytes\":{\"before\":" + JsonNumberOrNull(tally.CodeBytesBefore) +
          ",\"after\":" + JsonNumberOrNull(tally.CodeBytesAfter) + ",\"long_forms\":" + JsonNumberOrNull(longForms) +
          "}}";
  return json;
}

bool WriteJsonReport(const std::string& path, const std::string& json, RunFailure& failure) {
  if (const int error = WriteNamedOutput(ResolveNamedOutput(path), json + "\r\n"); error != 0) {
    failure.Note(path, "cannot write the report", error);
    return false;
  }
  return true;
}

bool WriteReport(const std::string& path, const Run& run, bool completed, RunFailure& failure) {
  return WriteJsonReport(path, ReportJson(run, completed), failure);
}
